/*
 * Hands a position out or takes one in as a whole, storing the three numbers exactly as given.
 */
#include "work/CArticMeas.h"

void CArticMeas::Get(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const
{
    if (meas) *meas = m_meas;
    if (beat) *beat = m_beat;
    if (tick) *tick = m_tick;
}

void CArticMeas::Set(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
{
    m_meas = meas;
    m_beat = beat;
    m_tick = tick;
}
