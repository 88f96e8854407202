// A musical position: measure, beat and tick.
//
// Measures and beats count from 1, ticks from 0. Every work event owns one; the work model's
// measure arithmetic (CArticWrk::GetEvntMeas / GetEvntTime) fills and reads it, and the
// editing toolkit passes one to place an edit at a position.
#pragma once

#include "base/Object.h"

#include <cstdint>

class CArticMeas : public qv::Object {
    QV_DECLARE_CLASS(CArticMeas)

public:
    explicit CArticMeas(std::uint32_t meas = 1, std::uint32_t beat = 1, std::uint32_t tick = 0)
        : m_meas(meas), m_beat(beat), m_tick(tick) {}
    CArticMeas(const CArticMeas&) = default;
    CArticMeas& operator=(const CArticMeas&) = default;
    ~CArticMeas() override = default;

    // Null out-pointers are skipped.
    virtual void Get(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const;
    virtual std::uint32_t GetMeas() const { return m_meas; }
    virtual std::uint32_t GetBeat() const { return m_beat; }
    virtual std::uint32_t GetTick() const { return m_tick; }
    virtual void Set(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    virtual void SetMeas(std::uint32_t meas) { m_meas = meas; }
    virtual void SetBeat(std::uint32_t beat) { m_beat = beat; }
    virtual void SetTick(std::uint32_t tick) { m_tick = tick; }

private:
    std::uint32_t m_meas;
    std::uint32_t m_beat;
    std::uint32_t m_tick;
};
