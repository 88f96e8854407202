// Packed parameter expressions: an RPN or NRPN parameter set at each target note in stage 1.
//
// The working model keeps one parameter setting as one packed event (status 0x10 NRPN, 0x20
// RPN; MSB, LSB, value). At each target's note-on plus Time the Abs classes set Val and the Rel
// classes the value in force plus Add; other settings of the parameter up to the next note are
// cleared (or, Rel, shifted), and the value in force before comes back 5 ticks before the next
// note-on. RPN 0/0 settings move the block's pitch-bend-range conditions with them.
// CArticExpPack is the base; CArticExpPackAbs and CArticExpPackRel hold the work of each kind
// for the NRPN and RPN leaves, which differ only in the status and the names of their texts.
// Built by the expression loader (from each class's description), cloned by the class registry.
#pragma once

#include "expr/CArticExpStres.h"

#include <cstdint>

class CArticWrkBlk;

class CArticExpPack : public CArticExpStres {
    QV_DECLARE_CLASS(CArticExpPack)

public:
    CArticExpPack(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                  std::uint8_t type = 0, std::uint8_t msb = 0, std::uint8_t lsb = 0, std::uint8_t val = 0);
    CArticExpPack& operator=(const CArticExpPack& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::uint8_t GetMSB() const;
    virtual std::uint8_t GetLSB() const;
    virtual std::uint8_t GetVal() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetMSB(std::uint8_t msb);
    virtual void SetLSB(std::uint8_t lsb);
    virtual void SetVal(std::uint8_t val);

protected:
    // The packed status of the leaf (0x10 NRPN, 0x20 RPN).
    virtual std::uint8_t Kind() const = 0;
    // perTarget(block, at, note time) for each usable target with an owner block, at = its
    // note-on + time (0 when negative); stops at a failure. 1 without a list or when nothing
    // was processed.
    template <class PerTarget>
    int ForTargets(std::int32_t time, PerTarget perTarget);
    // The setting's frame: the next note-on strictly after noteTime (*found; else the greatest
    // time) and the restore point 5 ticks before it (0 when it is nearer than 6). 1 when the
    // owner, the block, its model or its list is missing.
    int Frame(CArticWrkBlk* blk, std::int64_t noteTime, int* found, std::int64_t* back) const;
    // The setting at at: the settings exactly there replaced by one of value v.
    int SetAt(CArticWrkBlk* blk, std::int64_t at, std::uint8_t v);
    // The value of the parameter in force at t (a setting at t counts).
    std::uint8_t ValueAt(CArticWrkBlk* blk, std::int64_t t) const;
    // ConvToWrk's report when r is non-zero.
    int Reported(int r);

private:
    std::uint8_t m_type;
    std::uint8_t m_msb;
    std::uint8_t m_lsb;
    std::uint8_t m_val;
};

class CArticExpPackAbs : public CArticExpPack {
public:
    CArticExpPackAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::uint8_t type = 0, std::uint8_t msb = 0, std::uint8_t lsb = 0, std::int32_t time = 0,
                     std::uint8_t val = 0);
    CArticExpPackAbs& operator=(const CArticExpPackAbs& src) = default;

    virtual std::int32_t GetTime() const;
    virtual void SetTime(std::int32_t time);
    // Type bit 1: no restore; bit 2: no clearing.
    int ConvToWrk() override;

protected:
    int CreWrkPack(CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime, std::uint8_t restore,
                   std::uint8_t clear);
    int CreWrkPack(std::uint8_t restore, std::uint8_t clear);

private:
    std::int32_t m_time;
};

class CArticExpPackRel : public CArticExpPack {
public:
    CArticExpPackRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::uint8_t type = 0, std::uint8_t msb = 0, std::uint8_t lsb = 0, std::int32_t time = 0,
                     std::int8_t add = 0);
    CArticExpPackRel& operator=(const CArticExpPackRel& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::int8_t GetAdd() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetAdd(std::int8_t add);
    // Type bit 1: no restore; bit 2: no clearing; bit 4: no shifting.
    int ConvToWrk() override;

protected:
    int CreWrkPack(CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime, std::uint8_t restore,
                   std::uint8_t clear, std::uint8_t shift);
    int CreWrkPack(std::uint8_t restore, std::uint8_t clear, std::uint8_t shift);

private:
    std::int32_t m_time;
    std::int8_t m_add;
};

// The leaves: one status and the names of their drawing operation.
#define QV_PACK_LEAF(Name, Base, status, Draw)                                                        \
    class Name : public Base {                                                                         \
        QV_DECLARE_CLASS(Name)                                                                         \
                                                                                                       \
    public:                                                                                            \
        static const qv::desc::ExpDesc kDesc; /* its expression line */                                \
        using Base::Base;                                                                              \
        Name& operator=(const Name& src) = default;                                                    \
        template <class... A>                                                                          \
        int Draw(A... a)                                                                               \
        {                                                                                              \
            return CreWrkPack(a...);                                                                   \
        }                                                                                              \
                                                                                                       \
    protected:                                                                                         \
        std::uint8_t Kind() const override { return status; }                                          \
    }

QV_PACK_LEAF(CArticExpPackNrpnNoteCreAbs, CArticExpPackAbs, 0x10, CreWrkPackNrpn);
QV_PACK_LEAF(CArticExpPackNrpnNoteCreRel, CArticExpPackRel, 0x10, CreWrkPackNrpn);
QV_PACK_LEAF(CArticExpPackRpnNoteCreAbs, CArticExpPackAbs, 0x20, CreWrkPackRpn);
QV_PACK_LEAF(CArticExpPackRpnNoteCreRel, CArticExpPackRel, 0x20, CreWrkPackRpn);

#undef QV_PACK_LEAF
