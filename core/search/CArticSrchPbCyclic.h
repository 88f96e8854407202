// Cyclic pitch-bend detection: do the bends of a window oscillate regularly enough to be a
// vibrato already?
//
// (event, slide, from, to, ratio limit, drift limit, minimum gap, &cyclic, &periods, &longest,
// &shortest, &highest centre, &lowest centre, &first corner time, &last corner time), on
// CArticSrchPbExist's event, from, to, exists. Each bend's level is bend x range x 100 / 8192
// cents, truncated and taken as 16 bits, the range being the one in effect at the bend. The
// turning points of the curve (corners) are found from the level in effect at from; a turn that
// follows a corner less than minimum gap ticks later is a zigzag: the last corner found is
// excluded and the search restarts (each restart excludes one more bend, so it ends). With at
// least five corners, the periods (odd corner to odd corner) and the centres of the pairs
// (even, odd) are judged: cyclic when shortest / longest reaches the ratio limit and the
// centres drift no more than the drift limit; a longest period of 0 is not cyclic. With slide
// not 0, the first corners are dropped one by one until the rest is cyclic or fewer than five
// remain. The working values are members, set afresh by every run.
#pragma once

#include "base/List.h"
#include "search/CArticSrchPbExist.h"

#include <cstdint>

class CArticSrchPbCyclic : public CArticSrchShape<CArticSrchPbExist, 4, 7> {
    QV_DECLARE_CLASS(CArticSrchPbCyclic)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    // The members' start values, then InitOutVal.
    void Init();
    // The outputs' start values (shortest = to - from, corner times from and to).
    void InitOutVal();
    // Corners of the window and their evaluation; 1 when the walk or a corner pass failed.
    int SearchMain();
    // One corner pass over bends, skipping excluded; appends the corners when it needs no
    // restart. 1 on an error.
    int SearchCorner(EvntList* bends, EvntList* corners, EvntList* excluded, int* restart);
    // Periods and centres of corners into the outputs; *cyclic = the verdict.
    int EvaCyclic(EvntList* corners, int* cyclic);

    // A bend's level in cents under the range in effect at it, as 16 bits.
    static std::int16_t Level(CArticWrkEvnt* bend);

private:
    CArticWrkEvnt* m_anchor = nullptr;
    double m_slide = 0.0;
    double m_from = 0.0;
    double m_to = 0.0;
    double m_ratioLimit = 1.0;
    double m_driftLimit = 0.0;
    double m_minGap = 0.0;
    std::uint8_t m_cyclic = 0;
    int m_periods = 0;
    std::int64_t m_longest = 0;
    std::int64_t m_shortest = 0;
    std::int16_t m_highest = -32768;
    std::int16_t m_lowest = 32767;
    std::int64_t m_firstTime = 0;
    std::int64_t m_lastTime = 0;
};
