// Trills: the first target note replaced by an optional front ornament, the trill proper (the
// note alternating with its upper neighbour every TrillTime ticks) and an optional back
// ornament. Stage 1 writes the notes into part-assignment block 0; stage 2 deletes the target
// once stage 1 wrote them (CArticExpArrayOrnament).
//
// CArticExpArrayTrill holds the arguments and the patterns (front 1 to 3, back 1 to 14, as
// data); CArticExpArrayTrill1 takes the neighbours TrillNote and DownNote semitones away,
// CArticExpArrayTrill2 the diatonic neighbours in the key in force (CArticWrkUtil::
// GetDia1Note with Temp, UpShift, DownShift). A note not longer than BackTime (with a back
// pattern) or without length gets no trill and stays; a trill span needing more notes than
// CArticWrkUtil::kMaxStepEvnt writes nothing and fails. Built by the expression loader from
// their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpArrayOrnament.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpArrayTrill : public CArticExpArrayOrnament {
    QV_DECLARE_CLASS(CArticExpArrayTrill)

public:
    CArticExpArrayTrill(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                        std::uint32_t trillTime = 0, std::int8_t trillNote = 0, std::int8_t downNote = 0,
                        std::uint8_t front = 0, std::uint32_t frontTime = 0, std::uint8_t back = 0,
                        std::uint32_t backTime = 0);
    CArticExpArrayTrill& operator=(const CArticExpArrayTrill& src) = default;

    virtual std::uint32_t GetTrillTime() const;
    virtual std::int8_t GetTrillNote() const;
    virtual std::int8_t GetDownNote() const;
    virtual std::uint8_t GetFront() const;
    virtual std::uint32_t GetFrontTime() const;
    virtual std::uint8_t GetBack() const;
    virtual std::uint32_t GetBackTime() const;
    virtual void SetTrillTime(std::uint32_t trillTime);
    virtual void SetTrillNote(std::int8_t trillNote);
    virtual void SetDownNote(std::int8_t downNote);
    virtual void SetFront(std::uint8_t front);
    virtual void SetFrontTime(std::uint32_t frontTime);
    virtual void SetBack(std::uint8_t back);
    virtual void SetBackTime(std::uint32_t backTime);
    // 1 unless evnt is a note-on; else its start, gate, note number and velocity.
    virtual int CreWrkEvntInfo(CArticWrkEvnt* evnt, std::int64_t* time, std::int64_t* gate, std::uint8_t* note,
                               std::uint8_t* velocity);
    // The trill proper on [t1, t2) (CArticWrkUtil::CreTrillNote).
    virtual int CreWrkOnlyTrill(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                std::uint8_t note, std::uint8_t velocity);
    // The whole ornament for evnt: 0 also when the note is too short for one (nothing made);
    // 1 for a front above 3, a back above 14 (front and trill written) or a trill span above
    // the step bound (nothing made); else the first failure of a note.
    virtual int CreWrkTrillFrontBack(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt, std::uint8_t front,
                                     std::uint8_t back);

    // Stage 1; 1 unreported without the frame, a failure reported with both pattern numbers.
    int ConvToWrk() override;

protected:
    // The upper / lower neighbour of note at t, clamped to 0..127; 0 or a failure.
    virtual int Upper(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out);
    virtual int Lower(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out);
    // The note of front pattern 1.
    virtual int FrontNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out);

private:
    // One ornament part from t of pattern (a row of the pattern tables) over len ticks.
    int CrePart(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int64_t len, const char* kinds,
                const std::uint8_t* weights, std::uint8_t note, std::uint8_t velocity);

    std::uint32_t m_trillTime;
    std::int8_t m_trillNote;
    std::int8_t m_downNote;
    std::uint8_t m_front;
    std::uint32_t m_frontTime;
    std::uint8_t m_back;
    std::uint32_t m_backTime;
};

class CArticExpArrayTrill1 : public CArticExpArrayTrill {
    QV_DECLARE_CLASS(CArticExpArrayTrill1)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpArrayTrill::CArticExpArrayTrill;
    CArticExpArrayTrill1& operator=(const CArticExpArrayTrill1& src) = default;
};

class CArticExpArrayTrill2 : public CArticExpArrayTrill {
    QV_DECLARE_CLASS(CArticExpArrayTrill2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // TrillNote and DownNote are 1.
    CArticExpArrayTrill2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                         std::uint32_t trillTime = 0, std::int8_t temp = 0, std::int8_t upShift = 0,
                         std::int8_t downShift = 0, std::uint8_t front = 0, std::uint32_t frontTime = 0,
                         std::uint8_t back = 0, std::uint32_t backTime = 0);
    CArticExpArrayTrill2& operator=(const CArticExpArrayTrill2& src) = default;

    // The interval is the upper neighbour at t1 minus the note.
    int CreWrkOnlyTrill(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t note,
                        std::uint8_t velocity) override;
    virtual std::int8_t GetTemp() const;
    virtual std::int8_t GetUpShift() const;
    virtual std::int8_t GetDownShift() const;
    virtual void SetTemp(std::int8_t temp);
    virtual void SetUpShift(std::int8_t upShift);
    virtual void SetDownShift(std::int8_t downShift);

protected:
    int Upper(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out) override;
    int Lower(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out) override;
    int FrontNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note, std::uint8_t* out) override;

private:
    std::int8_t m_temp;
    std::int8_t m_upShift;
    std::int8_t m_downShift;
};
