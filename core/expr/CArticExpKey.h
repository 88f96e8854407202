// Transposition of target notes in stage 1.
//
// CArticExpKey is the family base (the target list and the block it writes into); it is not
// made from text. CArticExpKeySft shifts each target note-on by Shift semitones (clamped to
// 0..127), writes the new key as key tail and key head along the note's reference chain in the
// intermediate model (the pitch the joining expressions of stage 1-2 read) and adds Shift to
// the key shift of the working-model note the target was made from. A target that is not a
// note-on is reported and passed over. Built by the expression loader from its description,
// cloned by the class registry.
#pragma once

#include "expr/CArticExpTargetList.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpKey : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpKey)

public:
    CArticExpKey(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpKey& operator=(const CArticExpKey& src) = default;

    // Null for an empty list or without part-assignment block 0 or its model; else the block
    // of the first target that model registers (null when none is).
    virtual CArticWrkBlk* GetWrkBlk() const;
};

class CArticExpKeySft : public CArticExpKey {
    QV_DECLARE_CLASS(CArticExpKeySft)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpKeySft(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                    std::int8_t shift = 0);
    CArticExpKeySft& operator=(const CArticExpKeySft& src) = default;

    virtual std::int8_t GetShift() const;
    virtual void SetShift(std::int8_t shift);

    // 0 at once for Shift 0; 1 without a list (not reported); 1 when a target was not a
    // note-on (reported once, the others still shifted); else 0.
    int ConvToWrk() override;

protected:
    // The key walks of the editing toolkit (CArticWrkUtil::SetKeyHead / SetKeyTail).
    virtual int SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);
    virtual int SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);

private:
    std::int8_t m_shift;
};
