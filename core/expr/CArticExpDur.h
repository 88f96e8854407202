// Duration changes: the gate times of notes in the intermediate model, in stage 1.
//
// CArticExpDur is the family base (the target list); it is not made from text. For each target
// CArticExpDurAbs sets the gate to Dur, CArticExpDurRel scales it by Mag percent (fixed point,
// 1024 = 100 %), CArticExpDurRel2 adds Add ticks (never below 0) and CArticExpDurBp shortens
// it by the beat-unit rule; CArticExpDurAll applies the beat-unit rule to every note-on of its
// part-assignment block that starts between two positions, whatever target list it holds.
// The per-note rules do not look at the event's status. Built by the expression loader from
// their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpTargetList.h"
#include "work/CArticMeas.h"

#include <cstdint>

class CArticWrkEvnt;

class CArticExpDur : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpDur)

public:
    CArticExpDur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpDur& operator=(const CArticExpDur& src) = default;

protected:
    // Stage 1: DurWrkNote for every target through the per-target frame.
    int RunPerTarget();
    // Changes one note's gate: 0, or 1 for a null event.
    virtual int DurWrkNote(CArticWrkEvnt* e) = 0;
    // The beat-unit rule: a gate above beatUnit loses (100 - mag) % of beatUnit, another
    // becomes mag % of itself; never below 0.
    static std::int64_t BeatUnitGate(std::int64_t gate, std::uint32_t beatUnit, std::uint16_t mag);
};

class CArticExpDurAbs : public CArticExpDur {
    QV_DECLARE_CLASS(CArticExpDurAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDurAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                    std::uint32_t dur = 0);
    CArticExpDurAbs& operator=(const CArticExpDurAbs& src) = default;

    virtual std::uint32_t GetDur() const;
    virtual void SetDur(std::uint32_t dur);
    int ConvToWrk() override;

protected:
    int DurWrkNote(CArticWrkEvnt* e) override;

private:
    std::uint32_t m_dur;
};

class CArticExpDurRel : public CArticExpDur {
    QV_DECLARE_CLASS(CArticExpDurRel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDurRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                    std::uint16_t mag = 0);
    CArticExpDurRel& operator=(const CArticExpDurRel& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual void SetMag(std::uint16_t mag);
    int ConvToWrk() override;

protected:
    int DurWrkNote(CArticWrkEvnt* e) override;

private:
    std::uint16_t m_mag;
};

class CArticExpDurRel2 : public CArticExpDur {
    QV_DECLARE_CLASS(CArticExpDurRel2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDurRel2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::int32_t add = 0);
    CArticExpDurRel2& operator=(const CArticExpDurRel2& src) = default;

    virtual std::int32_t GetAdd() const;
    virtual void SetAdd(std::int32_t add);
    int ConvToWrk() override;

protected:
    int DurWrkNote(CArticWrkEvnt* e) override;

private:
    std::int32_t m_add;
};

class CArticExpDurBp : public CArticExpDur {
    QV_DECLARE_CLASS(CArticExpDurBp)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDurBp(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                   std::uint32_t beatUnit = 0, std::uint16_t mag = 0);
    CArticExpDurBp& operator=(const CArticExpDurBp& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual std::uint32_t GetBeatUnit() const;
    virtual void SetMag(std::uint16_t mag);
    virtual void SetBeatUnit(std::uint32_t beatUnit);
    int ConvToWrk() override;

protected:
    int DurWrkNote(CArticWrkEvnt* e) override;

private:
    std::uint32_t m_beatUnit;
    std::uint16_t m_mag;
};

class CArticExpDurAll : public CArticExpDur, public CArticExpWndStart, public CArticExpWndEndPos {
    QV_DECLARE_CLASS(CArticExpDurAll)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // Null positions stay at 1/1/0; the target list stays empty.
    CArticExpDurAll(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas* meas = nullptr,
                    const CArticMeas* endMeas = nullptr, std::uint32_t beatUnit = 480, std::uint16_t mag = 0);
    CArticExpDurAll& operator=(const CArticExpDurAll& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual std::uint32_t GetBeatUnit() const;
    virtual void SetMag(std::uint16_t mag);
    virtual void SetBeatUnit(std::uint32_t beatUnit);

    // Stage 1: the beat-unit rule on every note-on of part-assignment block 0 starting from
    // Meas to EndMeas (both included). 1, reported, without that block, its model or list; a
    // failing time conversion's code (reported by the toolkit).
    int ConvToWrk() override;

protected:
    int DurWrkNote(CArticWrkEvnt* e) override;

private:
    std::uint32_t m_beatUnit;
    std::uint16_t m_mag;
};
