// The tie: a run of target notes (normally repeats of one pitch) joined into one note, the
// first or the last spanning the whole run (one of the most used expressions of the built-in
// scripts). Type bits 0 and 1 as CArticExpJoin's; bit 2 set lets notes of different pitch be
// joined, bit 3 notes of different blocks. The merge is recorded on the notes' position
// records like the legato's, without pitch-bend work.
// Built by the expression loader from its description, cloned by the class registry.
#pragma once

#include "expr/CArticExpJoin.h"

class CArticExpArrayTie : public CArticExpJoin<CArticExpArraySlur> {
    QV_DECLARE_CLASS(CArticExpArrayTie)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpArrayTie(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                      std::uint8_t type = 0);
    CArticExpArrayTie& operator=(const CArticExpArrayTie& src) = default;

    virtual int CreWrkTieType0() { return JoinPairs(false); }
    virtual int CreWrkTieType1() { return JoinPairs(true); }
    virtual int CreWrkTieType0Twin(CArticWrk* wrk);
    virtual int CreWrkTieType1Twin(CArticWrk* wrk);
    virtual int GrowWrkNote0() { return GrowFirst(); }
    virtual int GrowWrkNote1() { return GrowLast(); }

    // Silent 1 without target block or model (fewer than two targets); then the note, pitch
    // and block checks (the last two unless Type bits 2 and 3) and the mode's preparation,
    // each failure reported once.
    int ConvToWrkCombine() override;

protected:
    CArticWrkBlk* JoinBlk() const override { return GetWrkBlk(); }
    int JoinTwin(CArticWrk* wrk, CArticWrkBlk*, bool keepLast) override
    {
        return keepLast ? CreWrkTieType1Twin(wrk) : CreWrkTieType0Twin(wrk);
    }
};
