/*
 * Judges whether the pitch bends between two times swing up and down evenly. Search reads the
 * arguments into members, SearchMain collects the bends and repeats SearchCorner until a pass asks
 * for no restart, and EvaCyclic then measures the turning points found. Results travel through
 * members that both SearchCorner and EvaCyclic reset and that Search writes out at the end, also
 * after a failure. The outputs therefore show the state of the last step that ran.
 */
#include "search/CArticSrchPbCyclic.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

namespace {

// b - a without overflow.
std::int64_t Diff(std::int64_t b, std::int64_t a)
{
    // Unsigned subtraction wraps where signed overflow would be undefined behaviour.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a));
}

} // namespace

std::int16_t CArticSrchPbCyclic::Level(CArticWrkEvnt* bend)
{
    // The two 7-bit halves form a value centred on 0: a high half of 80 and a low half of 0 give
    // 16 * 128 = 2048, which is 50 cents under a range of 2.
    const std::int64_t value = ((bend->GetPost2() & 0x7F) - 64) * 128 + (bend->GetPost1() & 0x7F);
    const std::int64_t range = CArticWrkUtil::GetPbRangeWrk(bend, bend->GetTime());
    return static_cast<std::int16_t>(value * range * 100 / 8192);
}

// The window must be cleared before InitOutVal, which derives the shortest period and the corner
// times from it. If an argument fails, these zeros are what gets written.
void CArticSrchPbCyclic::Init()
{
    m_anchor = nullptr;
    m_slide = m_from = m_to = m_driftLimit = m_minGap = 0.0;
    m_ratioLimit = 1.0;
    InitOutVal();
}

void CArticSrchPbCyclic::InitOutVal()
{
    m_cyclic = 0;
    m_periods = 0;
    m_longest = 0;
    m_shortest = Diff(Time(m_to), Time(m_from));
    // Reversed extremes let the first centre replace both.
    m_highest = -32768;
    m_lowest = 32767;
    m_firstTime = Time(m_from);
    m_lastTime = Time(m_to);
}

int CArticSrchPbCyclic::Search()
{
    Init();
    bool ok = ReadEvntI(1, &m_anchor, false);
    double n[6] = {};  // slide, from, to, ratio limit, drift limit, minimum gap
    ok = ReadNumsI(2, n) && ok;
    if (ok) {
        m_slide = n[0];
        m_from = n[1];
        m_to = n[2];
        m_ratioLimit = n[3];
        m_driftLimit = n[4];
        m_minGap = n[5];
    }
    CArticRulDataVal* out[8] = {};
    // The lookup stands before && ok so that it runs for all eight outputs; one missing output
    // must not keep the others from being written.
    for (int k = 1; k <= 8; ++k) ok = (out[k - 1] = FindValO(k)) != nullptr && ok;
    const int r = ok ? SearchMain() : 1;
    const double values[8] = {double(m_cyclic),    double(m_periods), double(m_longest),   double(m_shortest),
                              double(m_highest),   double(m_lowest),  double(m_firstTime), double(m_lastTime)};
    for (int k = 0; k < 8; ++k)
        if (out[k]) out[k]->Write(values[k]);
    return r;
}

int CArticSrchPbCyclic::SearchMain()
{
    EvntList bends;
    int err = CArticWrkUtil::GetAreaPb(m_anchor, Time(m_from), Time(m_to), &bends) != 0 ? 1 : 0;
    EvntList corners;
    EvntList excluded;
    int restart = 0;
    // A failed collection still gets one pass, and any corners found are still evaluated; the
    // error only reaches the return value.
    do {
        if (SearchCorner(&bends, &corners, &excluded, &restart) != 0) err = 1;
    } while (err == 0 && restart);

    int cyclic = 0;
    // Five corners are the least that hold two periods, 1 to 3 and 3 to 5. Dropping one corner
    // swaps odd and even, so periods are then measured between the opposite turns: corners at 70,
    // 90, 106, 154, 202, 250, 298 first give 36, 96, 96, then 64, 96, then 96, 96.
    while (corners.GetCount() >= 5) {
        EvaCyclic(&corners, &cyclic);
        if (cyclic || m_slide == 0.0) break;
        corners.RemoveHead();
    }
    m_cyclic = cyclic ? 1 : 0;
    return err;
}

int CArticSrchPbCyclic::SearchCorner(EvntList* bends, EvntList* corners, EvntList* excluded, int* restart)
{
    *restart = 0;
    if (!bends || bends->IsEmpty() || !bends->GetHead() || !bends->GetHead()->GetOwner()) return 1;
    // Unit 1 asks for cents, the unit of Level, so the first bend can be compared with it and may
    // already set a direction.
    const std::int16_t reference = CArticWrkUtil::GetPbLevel(bends->GetHead(), Time(m_from), 1);
    m_longest = 0;
    // With fewer than five corners EvaCyclic is not called, and these values become the outputs.
    m_shortest = Diff(Time(m_to), Time(m_from));
    m_highest = -32768;
    m_lowest = 32767;

    enum { kUnset, kRising, kFalling } direction = kUnset;
    bool firstFound = false;
    // True when the bend before this one completed a corner. A turn right after it is then
    // measured from that bend to the current one: with bends at 50, 90 and 100, a peak at 50 and a
    // gap of 30, the 10 ticks from 90 to 100 exclude the bend at 50.
    bool cornerAtPrev = false;
    int previous = reference;
    std::int64_t previousTime = 0;
    CArticWrkEvnt* previousEvnt = nullptr;
    EvntList candidates;
    int err = 0;
    for (CArticWrkEvnt* bend : *bends) {
        if (!bend) {
            err = 1;
            continue;
        }
        if (excluded->Find(bend)) continue;
        const int level = Level(bend);
        bool appended = false;
        if (direction == kUnset) {
            if (level > previous) direction = kRising;
            else if (level < previous) direction = kFalling;
        } else if ((direction == kFalling && level > previous) || (direction == kRising && level < previous)) {
            // The previous bend is a trough or a peak.
            if (firstFound && cornerAtPrev
                && static_cast<double>(Diff(bend->GetTime(), previousTime)) < m_minGap) {
                // A zigzag: drop the last corner and search again without it.
                if (candidates.IsEmpty()) return 1;
                excluded->AddTail(candidates.GetTail());
                *restart = 1;
                return err;
            }
            candidates.AddTail(previousEvnt);
            firstFound = true;
            appended = true;
            direction = direction == kFalling ? kRising : kFalling;
        }
        // Equal levels keep the direction but still move the previous bend on, so the corner of a
        // plateau is its last bend.
        previous = level;
        previousTime = bend->GetTime();
        previousEvnt = bend;
        cornerAtPrev = appended;
    }
    // The caller passes the same list to every pass, so corners of an abandoned pass must not
    // reach it.
    for (CArticWrkEvnt* corner : candidates) corners->AddTail(corner);
    return err;
}

int CArticSrchPbCyclic::EvaCyclic(EvntList* corners, int* cyclic)
{
    InitOutVal();
    *cyclic = 0;
    if (!corners || corners->IsEmpty()) return 1;
    int pairLow = 32767;
    int pairHigh = -32768;
    std::int64_t reference = corners->GetHead()->GetTime();
    int position = 0;
    for (CArticWrkEvnt* corner : *corners) {
        ++position;
        const int level = Level(corner);
        if (position == 1) {
            ++m_periods;
            reference = corner->GetTime();
        } else if (position % 2 == 0) {
            // An even corner opens a pair and the next odd one closes it, adding one centre: -30
            // and 70 give 20.
            pairLow = pairHigh = level;
        } else {
            pairLow = std::min(pairLow, level);
            pairHigh = std::max(pairHigh, level);
            if (m_periods > 0) {
                const std::int64_t period = Diff(corner->GetTime(), reference);
                m_longest = std::max(m_longest, period);
                m_shortest = std::min(m_shortest, period);
                const int centre = (pairLow + pairHigh) / 2;
                m_highest = static_cast<std::int16_t>(std::max<int>(m_highest, centre));
                m_lowest = static_cast<std::int16_t>(std::min<int>(m_lowest, centre));
            }
            ++m_periods;
            reference = corner->GetTime();
        }
    }
    // Odd corners were counted, which is one more than the periods between them: five corners
    // count 3 and leave 2.
    --m_periods;
    if (m_periods > 0) {
        const auto drift = static_cast<std::int16_t>(qv::Numbers::TruncToInt32(m_driftLimit));
        // A longest period of 0 (every odd corner at one tick) is not cyclic.
        const bool regular = m_longest > 0
                             && static_cast<double>(m_shortest) / static_cast<double>(m_longest) >= m_ratioLimit;
        *cyclic = regular && !(m_highest - m_lowest > drift) ? 1 : 0;
        m_firstTime = corners->GetHead()->GetTime();
        m_lastTime = corners->GetTail()->GetTime();
    }
    return 0;
}
