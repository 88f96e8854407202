// Pitch-bend whitening: bends of a guitar string turned into real semitones.
//
// For every note of the selected tracks, CPbWhiten follows the bend curve of the note's string
// (fingering string number 0-11) up to the next note-on of that string, finds where the bent
// pitch crosses into another semitone (with a hysteresis margin), splits the note there and
// transposes each piece by the semitone offset in force on it; the new pieces carry the
// whitening flag. The bend events stay. The editor bridge runs it when the preference asks.
//
// CTimeVal is one point of a note's bend curve.
#pragma once

#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticPos;
class CArticWrk;
class CArticWrkEvnt;

class CTimeVal : public qv::Object {
    QV_DECLARE_CLASS(CTimeVal)

public:
    CTimeVal() = default;
    CTimeVal(std::int64_t time, int value, int range) : m_time(time), m_value(value), m_range(range) {}
    ~CTimeVal() override = default;

    virtual std::int64_t GetTime() const { return m_time; }
    virtual int GetValue() const { return m_value; }
    virtual int GetRange() const { return m_range; }
    virtual void SetTime(std::int64_t time) { m_time = time; }
    virtual void SetValue(int value) { m_value = value; }
    virtual void SetRange(int range) { m_range = range; }

private:
    std::int64_t m_time = 0;
    int m_value = 0;  // 14-bit bend value minus 8192
    int m_range = 2;  // bend range in semitones
};

class CPbWhiten : public qv::Object {
    QV_DECLARE_CLASS(CPbWhiten)

public:
    using Curve = std::vector<std::unique_ptr<CTimeVal>>;  // in time order
    using SplitList = std::vector<unsigned>;               // curve indexes, descending
    using PosList = qv::PtrList<CArticPos>;                // one string's events

    CPbWhiten();
    CPbWhiten(const CPbWhiten&) = delete;
    CPbWhiten& operator=(const CPbWhiten&) = delete;
    ~CPbWhiten() override = default;

    virtual CArticWrk* GetWrk() const { return m_wrk; }
    virtual std::int64_t GetMinSpritTime() const { return m_minSpritTime; }
    virtual double GetKeySftMargin() const { return m_keySftMargin; }
    virtual int GetInputMargin() const { return m_inputMargin; }
    virtual void SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
    virtual void SetMinSpritTime(std::int64_t ticks) { m_minSpritTime = ticks; }
    virtual void SetKeySftMargin(double semitones) { m_keySftMargin = semitones; }
    virtual void SetInputMargin(int ticks) { m_inputMargin = ticks; }

    // The whole pass: 0, or non-zero when something was missing or a note failed.
    virtual int WhitenPBtoKey();
    // No model, split length 85, key-shift margin 0.25, input margin 6.
    virtual void Init();
    // One note: its curve from the bend in force and the later bends of its string.
    virtual int WhitenPBtoKeyEachNote(PosList* list, CArticPos* notePos, int bend, int range);
    // The last point, the points where the rounded semitone offset changes, the first point.
    virtual int WhitenPB_MakePosListCrosHf(const Curve* curve, SplitList* split);
    virtual int WhitenPB_SeparateNote(CArticWrkEvnt* note, const Curve* curve, const SplitList* split);
    // Splits note at time; the later piece is transposed by shift and flagged.
    virtual int ExecSeparateNote(CArticWrkEvnt* note, std::int64_t time, int shift);
    // Where the approach to point `to` starts, looking back to `from`.
    virtual int CalcCrvStart(const Curve* curve, unsigned from, unsigned to, unsigned* out);

    // Semitone offset of a point (0 for a range of 0), and its rounded form with the margin.
    static double Offset(const CTimeVal& point);
    int Rounded(const Curve& curve, unsigned k) const;

private:
    CArticWrk* m_wrk = nullptr;  // not owned
    std::int64_t m_minSpritTime = 85;
    double m_keySftMargin = 0.25;
    int m_inputMargin = 6;
};
