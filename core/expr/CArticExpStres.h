// Stress expressions: the shared target-list base and the note-anchored controller changes.
//
// CArticExpStres owns the target list of every stress and packed-parameter expression;
// CArticExpStresCont, CArticExpStresContCc (controller number) and CArticExpStresContCcNote
// (option bits) are bases that are never made from text. The five note-anchored classes act in
// stage 1 on the block of each target note, changing only the changes of their controller:
// CreAbs / CreAbs2 set a fixed value, CreRel / CreRel2 add to the value in force (the "2"
// forms place the restore point apart from the following note), Crv draws a curve over a
// range relative to the note. Built by the expression loader, cloned by the class registry.
#pragma once

#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTargetList.h"
#include "work/CArticMeas.h"

#include <cstdint>
#include <memory>

class CArticWrkBlk;
class CArticWrkEvnt;

namespace qv::desc {
// A position member as the expression lines write it.
inline TimeValue MeasArg(const CArticMeas& meas)
{
    TimeValue time;
    time.isMeas = true;
    meas.Get(&time.meas, &time.beat, &time.tick);
    return time;
}
} // namespace qv::desc

class CArticExpStres : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpStres)

public:
    // The target list takes every non-null entry of targets (none for null).
    CArticExpStres(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpStres& operator=(const CArticExpStres& src) = default;
};

class CArticExpStresCont : public CArticExpStres {
    QV_DECLARE_CLASS(CArticExpStresCont)

public:
    CArticExpStresCont(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpStresCont& operator=(const CArticExpStresCont& src) = default;
};

class CArticExpStresContCc : public CArticExpStresCont {
    QV_DECLARE_CLASS(CArticExpStresContCc)

public:
    CArticExpStresContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                         std::uint8_t contNo = 0);
    CArticExpStresContCc& operator=(const CArticExpStresContCc& src) = default;

    virtual std::uint8_t GetContNo() const;
    virtual void SetContNo(std::uint8_t contNo);

private:
    std::uint8_t m_contNo;
};

class CArticExpStresContCcNote : public CArticExpStresContCc {
    QV_DECLARE_CLASS(CArticExpStresContCcNote)

public:
    CArticExpStresContCcNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                             std::uint8_t type = 0, std::uint8_t contNo = 0);
    CArticExpStresContCcNote& operator=(const CArticExpStresContCcNote& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

protected:
    // The stage frame: runs perTarget(target's block, target) over the targets that the
    // expression's model still holds and that have an owner block (null entries, loose and
    // deleted events skipped), stops at the first failure; 1 when there is no list or model or
    // nothing was processed. A failure is reported with message.
    template <class PerTarget>
    int ForTargets(const char* message, PerTarget perTarget);
    // The restore point after base (with fromEnd the note's end): the following note start
    // plus timeR, at least 0; *found = 0 and kNoTime when no note follows.
    static std::int64_t RestorePoint(CArticWrkBlk* blk, std::int64_t base, std::int64_t timeR, int* found);
    // The set forms' steps at t with value v: restore, clear or shift up to r (Add for shift).
    int SetAt(CArticWrkBlk* blk, std::int64_t t, std::int64_t r, int found, std::uint8_t v, int restore, int clear,
              int shift, std::int8_t add);

private:
    std::uint8_t m_type;
};

class CArticExpStresContCcNoteCreAbs : public CArticExpStresContCcNote {
    QV_DECLARE_CLASS(CArticExpStresContCcNoteCreAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcNoteCreAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                                   std::uint8_t type = 0, std::uint8_t contNo = 0, std::int32_t time = 0,
                                   std::uint8_t val = 0);
    CArticExpStresContCcNoteCreAbs& operator=(const CArticExpStresContCcNoteCreAbs& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::uint8_t GetVal() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetVal(std::uint8_t val);

    // Type bit 1: no restore; bit 2: no clearing.
    int ConvToWrk() override;

protected:
    virtual int CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime, int restore, int clear);
    virtual int CreWrkContCc(int restore, int clear);

private:
    std::int32_t m_time;
    std::uint8_t m_val;
};

class CArticExpStresContCcNoteCreAbs2 : public CArticExpStresContCcNoteCreAbs {
    QV_DECLARE_CLASS(CArticExpStresContCcNoteCreAbs2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcNoteCreAbs2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                                    std::uint8_t type = 0, std::uint8_t contNo = 0, std::int32_t time = 0,
                                    std::int32_t timeR = 0, std::uint8_t val = 0);
    CArticExpStresContCcNoteCreAbs2& operator=(const CArticExpStresContCcNoteCreAbs2& src) = default;

    virtual std::int32_t GetTimeR() const;
    virtual void SetTimeR(std::int32_t timeR);

    // As the base; bit 4: the restore point counts from the note's end.
    int ConvToWrk() override;

protected:
    virtual int CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime, std::int64_t noteGate,
                             int restore, int clear, int fromEnd);
    virtual int CreWrkContCc(int restore, int clear, int fromEnd);
    using CArticExpStresContCcNoteCreAbs::CreWrkContCc;

private:
    std::int32_t m_timeR;
};

class CArticExpStresContCcNoteCreRel : public CArticExpStresContCcNote {
    QV_DECLARE_CLASS(CArticExpStresContCcNoteCreRel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcNoteCreRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                                   std::uint8_t type = 0, std::uint8_t contNo = 0, std::int32_t time = 0,
                                   std::int8_t add = 0);
    CArticExpStresContCcNoteCreRel& operator=(const CArticExpStresContCcNoteCreRel& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::int8_t GetAdd() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetAdd(std::int8_t add);

    // Type bit 1: no restore; bit 2: no clearing; bit 4: no shifting.
    int ConvToWrk() override;

protected:
    virtual int CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime, int restore, int clear,
                             int shift);
    virtual int CreWrkContCc(int restore, int clear, int shift);
    // The value in force at t plus Add, clamped to 0..127.
    std::uint8_t RelValue(CArticWrkBlk* blk, std::int64_t t) const;

private:
    std::int32_t m_time;
    std::int8_t m_add;
};

class CArticExpStresContCcNoteCreRel2 : public CArticExpStresContCcNoteCreRel {
    QV_DECLARE_CLASS(CArticExpStresContCcNoteCreRel2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcNoteCreRel2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                                    std::uint8_t type = 0, std::uint8_t contNo = 0, std::int32_t time = 0,
                                    std::int32_t timeR = 0, std::int8_t add = 0);
    CArticExpStresContCcNoteCreRel2& operator=(const CArticExpStresContCcNoteCreRel2& src) = default;

    virtual std::int32_t GetTimeR() const;
    virtual void SetTimeR(std::int32_t timeR);

    // As the base; bit 8: the restore point counts from the note's end.
    int ConvToWrk() override;

protected:
    virtual int CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime, std::int64_t noteGate,
                             int restore, int clear, int shift, int fromEnd);
    virtual int CreWrkContCc(int restore, int clear, int shift, int fromEnd);
    using CArticExpStresContCcNoteCreRel::CreWrkContCc;

private:
    std::int32_t m_timeR;
};

class CArticExpStresContCcNoteCrv : public CArticExpStresContCcNote {
    QV_DECLARE_CLASS(CArticExpStresContCcNoteCrv)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcNoteCrv(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                                std::uint8_t type = 0, std::uint8_t contNo = 0, std::int32_t start = 0,
                                std::int32_t end = 0, std::int16_t startAdd = 0, std::int16_t endAdd = 0,
                                std::int8_t curve = 0, std::uint16_t devide = 0);
    CArticExpStresContCcNoteCrv& operator=(const CArticExpStresContCcNoteCrv& src) = default;

    virtual std::int32_t GetStart() const;
    virtual std::int32_t GetEnd() const;
    virtual std::int16_t GetStartAdd() const;
    virtual std::int16_t GetEndAdd() const;
    virtual std::int8_t GetCurve() const;
    virtual std::uint16_t GetDevide() const;
    virtual void SetStart(std::int32_t start);
    virtual void SetEnd(std::int32_t end);
    virtual void SetStartAdd(std::int16_t startAdd);
    virtual void SetEndAdd(std::int16_t endAdd);
    virtual void SetCurve(std::int8_t curve);
    virtual void SetDevide(std::uint16_t devide);

    // Type bit 1: replace instead of add; bit 2: the curve ends at End, not at the next note;
    // bit 4: no lead-in from the note; bit 8: levels centred on 64.
    int ConvToWrk() override;

protected:
    virtual int CreWrkContCc(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::int64_t noteTime, int add,
                             int toNext, int noteAnchor, int centre);
    virtual int CreWrkContCc(int add, int toNext, int noteAnchor, int centre);

private:
    std::int32_t m_start;
    std::int32_t m_end;
    std::int16_t m_startAdd;
    std::int16_t m_endAdd;
    std::int8_t m_curve;
    std::uint16_t m_devide;
};
