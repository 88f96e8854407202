// Velocity expressions: how hard notes are struck in the intermediate model, changed in stage 1.
//
// The note classes set (NoteAbs) or shift (NoteRel) the velocity of their target notes. The
// position classes (TimeAbs, TimeRel) change the note-ons from a position, or the note-on
// nearest to it, up to the block's next Note condition; TimeAbs records a condition there, so
// several of them give one result in any order. TimeRelCrv adds a curve to, or sets a curve on,
// the note-ons of a range in the block of its first target. CArticExpStresVelo,
// CArticExpStresVeloNote and CArticExpStresVeloTime are bases never made from text. Built by
// the expression loader (from each class's description), cloned by the class registry.
#pragma once

#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpStres.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpStresVelo : public CArticExpStres {
    QV_DECLARE_CLASS(CArticExpStresVelo)

public:
    CArticExpStresVelo(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpStresVelo& operator=(const CArticExpStresVelo& src) = default;
};

class CArticExpStresVeloNote : public CArticExpStresVelo {
    QV_DECLARE_CLASS(CArticExpStresVeloNote)

public:
    CArticExpStresVeloNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpStresVeloNote& operator=(const CArticExpStresVeloNote& src) = default;

    // Every target through ModWrkNoteVel in order, stopping at a null or unusable target or a
    // failure, which is reported once; 1 for a missing or empty list.
    int ConvToWrk() override;
    // Changes the velocity of one note-on: 0, or 1 (nothing changed) for a null event or one
    // whose status is not 0x90.
    virtual int ModWrkNoteVel(CArticWrkEvnt* evnt) = 0;
};

class CArticExpStresVeloNoteAbs : public CArticExpStresVeloNote {
    QV_DECLARE_CLASS(CArticExpStresVeloNoteAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresVeloNoteAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              std::uint8_t velo = 0);
    CArticExpStresVeloNoteAbs& operator=(const CArticExpStresVeloNoteAbs& src) = default;

    virtual std::uint8_t GetVelo() const;
    virtual void SetVelo(std::uint8_t velo);
    // The velocity becomes Velo, unchanged (the write-back limits data bytes to 0..127).
    int ModWrkNoteVel(CArticWrkEvnt* evnt) override;

private:
    std::uint8_t m_velo;
};

class CArticExpStresVeloNoteRel : public CArticExpStresVeloNote {
    QV_DECLARE_CLASS(CArticExpStresVeloNoteRel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresVeloNoteRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              std::int8_t add = 0);
    CArticExpStresVeloNoteRel& operator=(const CArticExpStresVeloNoteRel& src) = default;

    virtual std::int8_t GetAdd() const;
    virtual void SetAdd(std::int8_t add);
    // Add 0 succeeds at once, touching nothing (even without targets).
    int ConvToWrk() override;
    // The velocity plus Add, clamped to 0..127.
    int ModWrkNoteVel(CArticWrkEvnt* evnt) override;

private:
    std::int8_t m_add;
};

class CArticExpStresVeloTime : public CArticExpStresVelo, public CArticExpWndStart {
    QV_DECLARE_CLASS(CArticExpStresVeloTime)

public:
    // A null meas keeps 1/1/0. No targets.
    CArticExpStresVeloTime(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                           const CArticMeas* meas = nullptr);
    CArticExpStresVeloTime& operator=(const CArticExpStresVeloTime& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

    // Type 0: ResetWrkVeloType0, 1: ResetWrkVeloType1; any other Type is reported unsupported.
    int ConvToWrk() override;
    // The change at the position itself (0) or at the note-on nearest to it (1, which fails
    // without a note-on); 1 without owner, intermediate block 0 or its model.
    virtual int ResetWrkVeloType0();
    virtual int ResetWrkVeloType1();

protected:
    // The change at t in blk.
    virtual int Apply(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) = 0;

private:
    int ResetWrkVelo(bool nearest);

    std::uint8_t m_type;
};

class CArticExpStresVeloTimeAbs : public CArticExpStresVeloTime {
    QV_DECLARE_CLASS(CArticExpStresVeloTimeAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresVeloTimeAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                              const CArticMeas* meas = nullptr, std::uint8_t velo = 0);
    CArticExpStresVeloTimeAbs& operator=(const CArticExpStresVeloTimeAbs& src) = default;

    virtual std::uint8_t GetVelo() const;
    virtual void SetVelo(std::uint8_t velo);

protected:
    int Apply(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) override;

private:
    std::uint8_t m_velo;
};

class CArticExpStresVeloTimeRel : public CArticExpStresVeloTime {
    QV_DECLARE_CLASS(CArticExpStresVeloTimeRel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresVeloTimeRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                              const CArticMeas* meas = nullptr, std::int8_t add = 0);
    CArticExpStresVeloTimeRel& operator=(const CArticExpStresVeloTimeRel& src) = default;

    virtual std::int8_t GetAdd() const;
    virtual void SetAdd(std::int8_t add);

protected:
    int Apply(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) override;

private:
    std::int8_t m_add;
};

class CArticExpStresVeloTimeRelCrv : public CArticExpStresVelo, public CArticExpMeasWnd<> {
    QV_DECLARE_CLASS(CArticExpStresVeloTimeRelCrv)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // Range by end position (event type 1; a null position keeps 1/1/0).
    CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                 const EvntList* targets = nullptr, const CArticMeas* meas = nullptr,
                                 const CArticMeas* endMeas = nullptr, std::int8_t startAdd = 0,
                                 std::int8_t endAdd = 0, std::int8_t curve = 0);
    // Range by width in ticks (event type 2).
    CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                 const EvntList* targets, const CArticMeas* meas, std::uint32_t timeW,
                                 std::int8_t startAdd, std::int8_t endAdd, std::int8_t curve);
    CArticExpStresVeloTimeRelCrv& operator=(const CArticExpStresVeloTimeRelCrv& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::int8_t GetStartAdd() const;
    virtual std::int8_t GetEndAdd() const;
    virtual std::int8_t GetCurve() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetStartAdd(std::int8_t startAdd);
    virtual void SetEndAdd(std::int8_t endAdd);
    virtual void SetCurve(std::int8_t curve);

    // Type bit 0: snap both ends to the nearest note-ons; bit 1: replace instead of add; bit 2:
    // the end value holds after the range up to the next Note condition. Works in the block of
    // the first target.
    int ConvToWrk() override;
    // The range (bit 0 clear / set) and AddVeloCrv (mode 0) or ReplaceVeloCrv (mode 1); another
    // mode does nothing.
    virtual int CreWrkVeloType0(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t tail);
    virtual int CreWrkVeloType1(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t tail);
    // The curve over the note-ons of blk in [start, end]; 1 for a null block.
    virtual int AddVeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::uint8_t tail);
    virtual int ReplaceVeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::uint8_t tail);

private:
    int CreWrkVelo(CArticWrkBlk* blk, bool nearest, std::uint8_t mode, std::uint8_t tail);
    // The walk shared by the two modes: inRange(velocity, level) and inTail(velocity).
    template <class InRange, class InTail>
    int VeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::uint8_t tail, InRange inRange,
                InTail inTail);

    std::uint8_t m_type;
    std::int8_t m_startAdd;
    std::int8_t m_endAdd;
    std::int8_t m_curve;
};
