// The legato by pitch bend: a run of target notes played as one struck note whose pitch is
// bent to the pitches of the others (one of the most used expressions of the built-in
// scripts). Type bit 0 clear keeps the first note, held to the end of the last one, the later
// notes becoming pitch-bend steps; set keeps the last note, moved back to the first one's
// start, the earlier notes becoming offsets before its own pitch. Bit 1 gives the kept note
// the last target's velocity (clear: the first's). The pair steps are CArticExpPbJoin's;
// this class gives the bend: a step of whole semitones at each later note.
// Built by the expression loader from its description, cloned by the class registry.
#pragma once

#include "expr/CArticExpJoin.h"

class CArticExpArraySlurPb : public CArticExpPbJoin<CArticExpArraySlur> {
    QV_DECLARE_CLASS(CArticExpArraySlurPb)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpArraySlurPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                         std::uint8_t type = 0);
    CArticExpArraySlurPb& operator=(const CArticExpArraySlurPb& src) = default;

    // The level at c's start set again there, then c's step from p (in units of the range at
    // the later note) added from there to HoldEnd.
    int CreWrkPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* p, CArticWrkEvnt* c, bool last) override;
    // The level at later's start set again there; earlier's pitch as an offset (GetPitchSft
    // at earlier's start) added from earlier's start to one tick before later's.
    int CreWrkPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later, CArticWrkEvnt* earlier,
                         bool first) override;

protected:
    CArticWrkBlk* JoinBlk() const override { return GetWrkBlk(); }
    int IsSameBlk(bool fromTail) const override { return fromTail ? IsSameWrkBlkType1() : IsSameWrkBlkType0(); }
};
