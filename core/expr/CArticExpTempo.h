// Tempo expressions: changes of the tempo events of the intermediate model, in stage 1, on the
// expression's first intermediate block.
//
// CArticExpTempo is their base: Type (a placement mode: 0 at the position, 1 at the head of its
// measure, 2 at the head of its beat) and a position, as measure/beat/tick (event type 1) or
// as a tick (event type 2). TempoAbs sets an absolute tempo from its point up to one tick
// before the next tempo condition and records the point as one; TempoAbsRel brings the tempo
// back to the last tempo condition before its point; TempoRelFix scales it by Mag percent.
// CArticExpTempoRel (never made from text) adds a range: start and end positions (event type
// 1), a start position and a length (2) or a start tick and a length (3); TempoRelCrv draws a
// percentage curve over it. TempoFermata and TempoBreath scale the tempo by Mag percent over a
// stretch at or after each target note and restore it at the stretch's end; their Type says
// how the stretch is measured. Only those two fill the target list the base family shape
// holds. Built by the expression loader from their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpTargetList.h"
#include "work/CArticMeas.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticExpTempo : public CArticExpTargetEvnt, public CArticExpWndStart {
    QV_DECLARE_CLASS(CArticExpTempo)

public:
    // Event type 1: at a position (1/1/0 when null).
    CArticExpTempo(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0, const CArticMeas* meas = nullptr);
    // Event type 2: at a tick.
    CArticExpTempo(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::int64_t time);
    CArticExpTempo& operator=(const CArticExpTempo& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::int64_t GetTime() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetTime(std::int64_t time);
    // The position as the lines write it: a position sets event type 1, a tick type 2.
    qv::desc::TimeValue GetPosArg() const;
    void SetPosArg(const qv::desc::TimeValue& time);

protected:
    // Event type 1 at 1/1/0 with the targets (the note-anchored classes).
    CArticExpTempo(const EvntList* targets, CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type);
    // The block edited (intermediate block 0) and its model; false when one (or the owner) is
    // missing.
    bool Target(CArticWrkBlk** blk, CArticWrk** wrk) const;
    // Reports under the stage-1 title; returns r.
    int Report(int r, const char* message, const char* function, const qv::ByteString& detail = {});
    // 1, reported as an unsupported (or, with undefined, an undefined) processing number.
    int Unsupported(const char* message);
    // The stage of a single-point class: the point by Type, then create(model, block, t); a
    // failure is reported with texts[Type]. refused: a value the class cannot use (nothing
    // changes, 1, reported as a failure of its Type).
    template <class Create>
    int ConvAtPoint(const char* const (&texts)[3], bool refused, Create create);

private:
    std::uint8_t m_type;
    std::int64_t m_time = 0;
};

class CArticExpTempoAbs : public CArticExpTempo {
    QV_DECLARE_CLASS(CArticExpTempoAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTempoAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                      const CArticMeas* meas = nullptr, std::uint16_t tickPerBeat = 0, std::uint16_t tempo = 0);
    CArticExpTempoAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::uint32_t time,
                      std::uint16_t tickPerBeat, std::uint16_t tempo);
    CArticExpTempoAbs& operator=(const CArticExpTempoAbs& src) = default;

    virtual std::uint16_t GetTickPerBeat() const;
    virtual std::uint16_t GetTempo() const;
    virtual void SetTickPerBeat(std::uint16_t tickPerBeat);
    virtual void SetTempo(std::uint16_t tempo);
    virtual int CreWrkTempoAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t tickPerBeat,
                               std::uint16_t tempo);
    // TickPerBeat or Tempo 0 is refused.
    int ConvToWrk() override;

private:
    std::uint16_t m_tickPerBeat;
    std::uint16_t m_tempo;
};

class CArticExpTempoAbsRel : public CArticExpTempo {
    QV_DECLARE_CLASS(CArticExpTempoAbsRel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpTempo::CArticExpTempo;
    CArticExpTempoAbsRel& operator=(const CArticExpTempoAbsRel& src) = default;

    virtual int CreWrkTempoAbsRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t);
    int ConvToWrk() override;
};

class CArticExpTempoRelFix : public CArticExpTempo {
    QV_DECLARE_CLASS(CArticExpTempoRelFix)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTempoRelFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                         const CArticMeas* meas = nullptr, std::uint16_t mag = 0);
    CArticExpTempoRelFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::uint32_t time,
                         std::uint16_t mag);
    CArticExpTempoRelFix& operator=(const CArticExpTempoRelFix& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual void SetMag(std::uint16_t mag);
    virtual int CreWrkTempoRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t mag);
    // Mag 0 is refused.
    int ConvToWrk() override;

private:
    std::uint16_t m_mag;
};

class CArticExpTempoRel : public CArticExpTempo, public CArticExpWndEnd<std::int64_t> {
    QV_DECLARE_CLASS(CArticExpTempoRel)

public:
    // Event type 1: start to end position (each 1/1/0 when null).
    CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                      const CArticMeas* start = nullptr, const CArticMeas* end = nullptr, std::uint16_t startMag = 0);
    // Event type 2: a start position and a length.
    CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* start,
                      std::int64_t timeW, std::uint16_t startMag);
    // Event type 3: a start tick and a length.
    CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::int64_t time,
                      std::int64_t timeW, std::uint16_t startMag);
    CArticExpTempoRel& operator=(const CArticExpTempoRel& src) = default;

    virtual std::uint16_t GetStartMag() const;
    virtual void SetStartMag(std::uint16_t startMag);
    // Start and end as the lines write them: a start position gives event type 2 (a length of
    // 0 until an end is read), a start tick type 3; then an end position makes a start position
    // type 1, an end tick is the length (an end position after a start tick is not used).
    qv::desc::TimeValue GetStartArg() const;
    void SetStartArg(const qv::desc::TimeValue& time);

protected:

private:
    std::uint16_t m_startMag;
};

class CArticExpTempoRelCrv : public CArticExpTempoRel {
    QV_DECLARE_CLASS(CArticExpTempoRelCrv)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                         const CArticMeas* start = nullptr, const CArticMeas* end = nullptr, std::uint16_t startMag = 0,
                         std::uint16_t endMag = 0, std::int8_t curve = 0, std::uint16_t devide = 0);
    CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* start,
                         std::int64_t timeW, std::uint16_t startMag, std::uint16_t endMag, std::int8_t curve,
                         std::uint16_t devide);
    CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::int64_t time,
                         std::int64_t timeW, std::uint16_t startMag, std::uint16_t endMag, std::int8_t curve,
                         std::uint16_t devide);
    CArticExpTempoRelCrv& operator=(const CArticExpTempoRelCrv& src) = default;

    virtual std::uint16_t GetEndMag() const;
    virtual std::int8_t GetCurve() const;
    virtual std::uint16_t GetDevide() const;
    virtual void SetEndMag(std::uint16_t endMag);
    virtual void SetCurve(std::int8_t curve);
    virtual void SetDevide(std::uint16_t devide);
    // The range by event type, its start placed by mode; then the curve over it. 0 for
    // another event type.
    virtual int CreWrkTempoRelCrv(std::uint8_t mode);
    // A Type above 2 and Devide 0 are refused.
    int ConvToWrk() override;

private:
    std::uint16_t m_endMag;
    std::int8_t m_curve;
    std::uint16_t m_devide;
};

class CArticExpTempoFermata : public CArticExpTempo {
    QV_DECLARE_CLASS(CArticExpTempoFermata)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTempoFermata(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                          const EvntList* targets = nullptr, std::uint16_t mag = 0, std::uint32_t fermataTime = 0);
    CArticExpTempoFermata& operator=(const CArticExpTempoFermata& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual std::uint32_t GetFermataTime() const;
    virtual void SetMag(std::uint16_t mag);
    virtual void SetFermataTime(std::uint32_t fermataTime);
    virtual int CreWrkTempoFermata(std::int64_t start, std::int64_t end);
    // Type 0: [note, note + FermataTime]; 1: [note, note end]. Every target is treated; the
    // last one's result counts. Mag 0 is refused.
    int ConvToWrk() override;

private:
    std::uint16_t m_mag;
    std::uint32_t m_fermataTime;
};

class CArticExpTempoBreath : public CArticExpTempo {
    QV_DECLARE_CLASS(CArticExpTempoBreath)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTempoBreath(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                         const EvntList* targets = nullptr, std::uint16_t mag = 0, std::uint32_t breathTime = 0);
    CArticExpTempoBreath& operator=(const CArticExpTempoBreath& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual std::uint32_t GetBreathTime() const;
    virtual void SetMag(std::uint16_t mag);
    virtual void SetBreathTime(std::uint32_t breathTime);
    virtual int CreWrkTempoBreath(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end);
    // One breath after note, with its own report.
    virtual int CreWrkTempoBreath(CArticWrkEvnt* note);
    // From each target's end: Type 0 for BreathTime ticks, 1 to the head of the next measure,
    // 2 to the head of the next beat. Stops at the first failure. Mag 0 is refused.
    int ConvToWrk() override;

private:
    std::uint16_t m_mag;
    std::uint32_t m_breathTime;
};
