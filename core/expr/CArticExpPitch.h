// Pitch expressions: the pitch-bend curves and slides drawn in stage 1.
//
// CArticExpPitch is the base of every pitch expression (curves, slides, guitar bends and
// slides): processing bits (Type), a placement by positions (Meas to EndMeas, or Meas and a
// width) or by target notes, and the target list. CArticExpPitchNote adds the arguments of the
// note-anchored forms (Start and End ticks from each target's note-on, the two offsets, curve
// shape and point spacing) and their per-target walk. CArticExpPitchCrv2 draws one smooth
// curve per target (the built-in scripts' scoops, offsets and resets to the centre);
// CArticExpPitchSlide2 draws a semitone staircase per target (the guitar scripts' fret slides)
// with the two-point slide, CArticExpPitchSlide one with the slide steps of the pitch-bend
// pipeline.
// Built by the expression loader from their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpTargetList.h"
#include "work/CArticMeas.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticExpPitch : public CArticExpTargetEvnt, public CArticExpMeasWnd<> {
    QV_DECLARE_CLASS(CArticExpPitch)

public:
    // Event type 1: Meas to EndMeas (each copied when given).
    CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas,
                   const CArticMeas* endMeas);
    // Event type 2: Meas and a width.
    CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas,
                   std::uint32_t timeW);
    // Event type 3: the target notes (every non-null entry).
    CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, std::uint8_t type);
    CArticExpPitch& operator=(const CArticExpPitch& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

protected:
    // The block form's frame: blk, its model and list and an owner of the expression exist.
    bool Usable(CArticWrkBlk* blk) const;
    // draw(builder end) for a curve ending at to (held false: the builder end is to) or held to
    // the next note (held true: the builder end is the nearest note-on at or after to, else
    // the note end there, at least 0). With restore, the pitch-bend level in force at that end
    // before drawing is set again there (held: only when a note-on was found).
    template <class Draw>
    int Restoring(CArticWrkBlk* blk, std::int64_t to, bool held, bool restore, Draw draw) const;

private:
    std::uint8_t m_type;
};

class CArticExpPitchNote : public CArticExpPitch {
    QV_DECLARE_CLASS(CArticExpPitchNote)

public:
    CArticExpPitchNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::int32_t start = 0, std::int32_t end = 0, short startAdd = 0,
                       short endAdd = 0, std::int8_t curve = 0, std::uint16_t devide = 0);
    CArticExpPitchNote& operator=(const CArticExpPitchNote& src) = default;

    virtual std::int32_t GetStart() const;
    virtual std::int32_t GetEnd() const;
    virtual short GetStartAdd() const;
    virtual short GetEndAdd() const;
    virtual std::int8_t GetCurve() const;
    virtual std::uint16_t GetDevide() const;
    virtual void SetStart(std::int32_t start);
    virtual void SetEnd(std::int32_t end);
    virtual void SetStartAdd(short startAdd);
    virtual void SetEndAdd(short endAdd);
    virtual void SetCurve(std::int8_t curve);
    virtual void SetDevide(std::uint16_t devide);

protected:
    // perTarget(block, from, to, note time) for every usable target in order, from and to being
    // the low 32 bits of its note-on plus Start and End (each at least 0); from >= to or a
    // failure stops the walk. 1 for no list or no target taken.
    template <class PerTarget>
    int ForTargets(PerTarget perTarget) const
    {
        return Targets().ForPlaced(*this, [&](CArticWrkEvnt* e, CArticWrkBlk* blk) {
            const std::int64_t from = CArticExpTargetList::RangeTime(NoteTime(e), m_start);
            const std::int64_t to = CArticExpTargetList::RangeTime(NoteTime(e), m_end);
            if (from >= to) return 1;
            return perTarget(blk, from, to, NoteTime(e));
        });
    }
private:
    static std::int64_t NoteTime(const CArticWrkEvnt* e);

    std::int32_t m_start;
    std::int32_t m_end;
    short m_startAdd;
    short m_endAdd;
    std::int8_t m_curve;
    std::uint16_t m_devide;
};

class CArticExpPitchCrv2 : public CArticExpPitchNote {
    QV_DECLARE_CLASS(CArticExpPitchCrv2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpPitchNote::CArticExpPitchNote;
    CArticExpPitchCrv2& operator=(const CArticExpPitchCrv2& src) = default;

    // One curve in blk over [from, to] (noteTime the note-on); mode 0 replaces, 1 adds.
    virtual int CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                            std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents, std::uint8_t startAtNote,
                            std::uint8_t keep);
    virtual int CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents, std::uint8_t startAtNote,
                            std::uint8_t keep);
    // Type bit 0 cents, 1 replace, 2 ends at End (else held to the next note-on), 3 clear with
    // Start > 0 keeps the levels from the note-on, 4 clear restores the level after the curve.
    int ConvToWrk() override;
};

class CArticExpPitchSlide2 : public CArticExpPitchNote {
    QV_DECLARE_CLASS(CArticExpPitchSlide2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpPitchNote::CArticExpPitchNote;
    CArticExpPitchSlide2& operator=(const CArticExpPitchSlide2& src) = default;

    // The offsets in cents rounded to whole semitones, halves away from zero, within 16 bits.
    static short RoundToSemitone(short cents);

    virtual int CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                            std::uint8_t mode, std::uint8_t nearNote, short startCents, short endCents);
    virtual int CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote);
    // Type bit 1 replace, 2 ends at End (else held to the next note-on); the level in force at
    // the end is always set again there.
    int ConvToWrk() override;
};

class CArticExpPitchSlide : public CArticExpPitchNote {
    QV_DECLARE_CLASS(CArticExpPitchSlide)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpPitchNote::CArticExpPitchNote;
    CArticExpPitchSlide& operator=(const CArticExpPitchSlide& src) = default;

    virtual int CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                            std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents, std::uint8_t startAtNote);
    virtual int CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents, std::uint8_t startAtNote);
    // Type bits 0 to 3 as CArticExpPitchCrv2's; the level in force at the end is always set
    // again there.
    int ConvToWrk() override;
};

// The curve by positions: Meas to EndMeas (event type 1) or Meas and a width (event type 2),
// optionally snapped to the nearest notes, drawn in the expression's intermediate block 0.
class CArticExpPitchCrv : public CArticExpPitch {
    QV_DECLARE_CLASS(CArticExpPitchCrv)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpPitchCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                      const CArticMeas* meas = nullptr, const CArticMeas* endMeas = nullptr, short startAdd = 0,
                      short endAdd = 0, std::int8_t curve = 0, std::uint16_t devide = 0);
    CArticExpPitchCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas,
                      std::uint32_t timeW, short startAdd, short endAdd, std::int8_t curve, std::uint16_t devide);
    CArticExpPitchCrv& operator=(const CArticExpPitchCrv& src) = default;

    virtual short GetStartAdd() const;
    virtual short GetEndAdd() const;
    virtual std::int8_t GetCurve() const;
    virtual std::uint16_t GetDevide() const;
    virtual void SetStartAdd(short startAdd);
    virtual void SetEndAdd(short endAdd);
    virtual void SetCurve(std::int8_t curve);
    virtual void SetDevide(std::uint16_t devide);
    // The positions as the line writes them; the end sets the event type (1 position, 2 width).

    // Between the positions; the level restored at the end or at the next note-on.
    virtual int CreWrkPitchType0(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents);
    // From the note-on nearest Meas to the next note-on (nearNote not read).
    virtual int CreWrkPitchType1(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents);
    // From the note-on nearest Meas to a note end.
    virtual int CreWrkPitchType3(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents);
    // Type bit 3 replace, 2 ends at the end (else held to the next note-on), 4 cents; bits 0
    // and 1 choose the variant. Event types other than 1 and 2 do nothing.
    int ConvToWrk() override;

private:
    // Intermediate block 0 and its model; false when either is missing.
    bool Block(CArticWrkBlk** blk, CArticWrk** wrk) const;
    int PosTime(CArticWrk* wrk, const CArticMeas& pos, std::int64_t* t) const;
    int Draw(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t cents, std::int64_t from, std::int64_t to,
             std::int64_t end) const;

    short m_startAdd;
    short m_endAdd;
    std::int8_t m_curve;
    std::uint16_t m_devide;
};
