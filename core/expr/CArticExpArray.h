// Base of the expressions that act on a fixed list of target notes, and the legato by gate
// times.
//
// CArticExpArray owns the target list (CArticExpTargetList) and keeps it pointing into the
// model the stages edit (ReLinkWrkEvntList, called by the cloner). The stops, trills, turns,
// the deletion CArticExpDel and the set-up expressions with target lists derive from it.
// CArticExpArraySlur is the base of the legato family (processing mode Type, one-block tests);
// CArticExpArraySlurDur holds each target note until the next one starts, less Gap ticks.
#pragma once

#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTargetList.h"

#include <cstdint>
#include <memory>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpArray : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpArray)

public:
    // The target list takes every non-null entry of targets (none for null).
    CArticExpArray(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpArray& operator=(const CArticExpArray& src) = default;
};

class CArticExpArraySlur : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpArraySlur)

public:
    CArticExpArraySlur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0);
    CArticExpArraySlur& operator=(const CArticExpArraySlur& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);
    // 1 when the list holds at least two entries, none null, all in the first entry's block
    // (walked from the head / from the tail); else 0.
    virtual int IsSameWrkBlkType0() const;
    virtual int IsSameWrkBlkType1() const;
    // The block of the first target the part-assignment model has registered; null for fewer
    // than two targets or without that model.
    virtual CArticWrkBlk* GetWrkBlk() const;

private:
    std::uint8_t m_type;
};

class CArticExpArraySlurDur : public CArticExpArraySlur {
    QV_DECLARE_CLASS(CArticExpArraySlurDur)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpArraySlurDur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                          std::uint8_t type = 0, std::int32_t gap = 0);
    CArticExpArraySlurDur& operator=(const CArticExpArraySlurDur& src) = default;

    virtual std::int32_t GetGap() const;
    virtual void SetGap(std::int32_t gap);
    // Each target's gate becomes the next target's start minus Gap. 1 for fewer than two
    // targets, a null entry, starts not strictly rising or a gate of 0 or less; gates set
    // before the failure stay.
    virtual int CreWrkSlurDur();

    // Stage 1 on the part-assignment model; reports its failures once.
    int ConvToWrk() override;

private:
    std::int32_t m_gap;
};
