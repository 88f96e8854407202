// Grace-note marking over one working model.
//
// Before the rules run, the editor bridge finds groups of note-ons that start within a margin
// of the group's first note in the selected tracks, and marks every note of a group that holds
// a grace note (a note shorter than the longest grace length and than the ratio of the group's
// longest gate) with the graced flag, which a rule search step reads. No note is deleted.
#pragma once

#include "base/Object.h"

#include <cstdint>

class CArticWrk;

class CDelGrace : public qv::Object {
    QV_DECLARE_CLASS(CDelGrace)

public:
    CDelGrace();
    CDelGrace(const CDelGrace&) = delete;
    CDelGrace& operator=(const CDelGrace&) = delete;
    ~CDelGrace() override = default;

    virtual CArticWrk* GetWrk() const { return m_wrk; }
    virtual std::int64_t GetMergine() const { return m_mergine; }
    virtual std::int64_t GetLongestGrace() const { return m_longestGrace; }
    virtual double GetMaxGraceRatio() const { return m_maxGraceRatio; }
    virtual void SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
    virtual void SetMergine(std::int64_t mergine) { m_mergine = mergine; }
    virtual void SetLongestGrace(std::int64_t ticks) { m_longestGrace = ticks; }
    virtual void SetMaxGraceRatio(double ratio) { m_maxGraceRatio = ratio; }
    // Marks the groups of every selected track: 0, or 1 without a model or track list or when
    // an empty entry was passed over on the way.
    virtual int DelGrace();
    // No model, margin 20.
    virtual void Init();

private:
    CArticWrk* m_wrk = nullptr;  // not owned
    std::int64_t m_mergine = 20;
    std::int64_t m_longestGrace = 0;
    double m_maxGraceRatio = 0.4;
};
