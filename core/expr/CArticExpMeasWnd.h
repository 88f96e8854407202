// The measure window of an expression event, in parts: its start position (Meas), its end
// position (EndMeas) and its width in ticks (TimeW). A window class derives from the parts it
// has (the phrase files, the pitch curves, the stops, the duration over a range, the velocity
// and controller time classes, the tempo classes); its description reads and writes them
// through the window argument kinds (MeasWndStart, MeasWndEndPos, MeasWndEnd). A position
// starts at 1/1/0, a width at 0; the parts copy with their class.
#pragma once

#include "work/CArticMeas.h"

#include <cstdint>

class CArticExpWndStart {
public:
    void GetMeas(std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick) const
    {
        m_meas.Get(measure, beat, tick);
    }
    void SetMeas(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick) { m_meas.Set(measure, beat, tick); }

protected:
    const CArticMeas& Meas() const { return m_meas; }

    CArticMeas m_meas;
};

class CArticExpWndEndPos {
public:
    void GetEndMeas(std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick) const
    {
        m_endMeas.Get(measure, beat, tick);
    }
    void SetEndMeas(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick)
    {
        m_endMeas.Set(measure, beat, tick);
    }

protected:
    const CArticMeas& EndMeas() const { return m_endMeas; }

    CArticMeas m_endMeas;
};

// The width in the class's width type W.
template <class W>
class CArticExpWndWidth {
public:
    W GetTimeW() const { return m_timeW; }
    void SetTimeW(W timeW) { m_timeW = timeW; }

protected:
    W m_timeW = 0;
};

// The end of a window given as a position or a width (event type 1 or 2).
template <class W = std::uint32_t>
class CArticExpWndEnd : public CArticExpWndEndPos, public CArticExpWndWidth<W> {};

// A whole window: start, end position and width.
template <class W = std::uint32_t>
class CArticExpMeasWnd : public CArticExpWndStart, public CArticExpWndEnd<W> {};
