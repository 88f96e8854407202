/*
 * Looks up a same-key note near a given one, or computes a swung start and length, and writes the
 * outputs even when the step fails. The area search builds its window and leaves collecting the
 * notes to a virtual ListArea, so both search ranges share one Search. The swing steps clear their
 * members, read the inputs into them, then go through SimToWrk to a virtual SimWrkSwingType01 that
 * picks the start and duration. SwingFrom maps these and leaves the result in m_newStart and
 * m_newDur, from where Search writes it.
 */
#include "search/CArticSrchAreaType.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

using EvntList = qv::PtrList<CArticWrkEvnt>;

} // namespace

// The event needs an owner; Search checks that before it calls.
int CArticSrchAreaType::ListArea(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                                 EvntList* list)
{
    return CArticWrkUtil::GetAreaNote(evnt->GetOwner(), evnt, t1, t2, key, list);
}

int CArticSrchAreaTypeWrk::ListArea(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                                    EvntList* list)
{
    CArticWrk* wrk = evnt->GetOwner()->GetWrk();
    // Without a model the code is 1, and Search then writes an empty match.
    if (!wrk) return 1;
    EvntList all;
    if (int r = wrk->GetAreaWrkEvntInEvntPosArray(t1, t2, 1, &all); r != 0) return r;
    for (CArticWrkEvnt* e : all) {
        // The window may contain the note itself, which must not become its own match. Appending
        // keeps the order that Search relies on for head and tail.
        if (e && e != evnt && e->GetPost1() == key) list->AddTail(e);
    }
    return 0;
}

// Both outputs are looked up before anything is judged, so a failed run still overwrites what an
// earlier note left in them.
int CArticSrchAreaType::Search()
{
    double which = 0.0, from = 0.0, to = 0.0, keyIn = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadInsI(1, &which, &evnt, &from, &to, &keyIn);
    CArticRulDataEvnt* found = FindEvntO(1);
    CArticRulDataVal* flag = FindValO(2);
    CArticWrkEvnt* match = nullptr;
    int r = 1;
    // The range test works on the untruncated number: 0.5 passes and later counts as 0, while -0.5
    // and NaN fail.
    if (ok && found && flag && which >= 0.0 && which <= 1.0 && evnt && evnt->GetOwner()) {
        const std::int64_t start = evnt->GetTime();
        // A note at 960 with from -2000 would start its window at -1040; the clamp makes that 0.
        const std::int64_t t1 = std::max<std::int64_t>(WrkTime::Add(start, qv::Numbers::TruncToInt64(from)), 0);
        const std::int64_t t2 = std::max<std::int64_t>(WrkTime::Add(start, qv::Numbers::TruncToInt64(to)), 0);
        // Clamping comes before the narrowing to 8 bits, so 300 becomes 127 and does not wrap to
        // 44.
        const auto key = static_cast<std::uint8_t>(std::clamp<std::int64_t>(qv::Numbers::TruncToInt64(keyIn), 0, 127));
        EvntList list;
        r = ListArea(evnt, t1, t2, key, &list);
        // An empty list is no failure: the step returns 0 with an unbound event and flag 0.0.
        if (r == 0 && !list.IsEmpty()) match = static_cast<int>(which) == 0 ? list.GetHead() : list.GetTail();
    }
    if (found) found->SetEvnt(match, 1);
    if (flag) flag->Write(match ? 1.0 : 0.0);
    return r;
}

void CArticSrchSwing::SimInit()
{
    m_flags = 0;
    m_evnt = nullptr;
    m_group = 0;
    m_div = 0;
    m_index = 0;
    m_pos = 0;
    m_newStart = 0;
    m_newDur = 0;
}

int CArticSrchSwing::SimToWrk()
{
    // Bits 1 and 2 are inverted because they hold an end in place: flags 5 means type 1, start
    // moves, end stays.
    return SimWrkSwingType01(m_flags & 1, (m_flags & 2) == 0, (m_flags & 4) == 0);
}

int CArticSrchSwing::SwingFrom(std::int64_t s, std::int64_t d, std::uint8_t type, bool moveStart, bool moveEnd)
{
    // Cleared first, so that each early return leaves zeros.
    m_newStart = 0;
    m_newDur = 0;
    if (m_group < 1 || s < 0 || d < 0) return 1;
    // With group 480 and start 1200, type 1 puts the origin at 960 and type 0 at 1200. The check
    // above keeps the modulo away from a zero group.
    const std::int64_t origin = type ? s - s % m_group : s;
    const std::int64_t e = WrkTime::Add(s, d);
    std::int64_t newStart = s, newEnd = e;
    std::int64_t a1 = 0, a2 = 0;
    const auto g = static_cast<std::uint32_t>(m_group);
    // A step fails without a message: no expression event answers for it.
    const CArticWrkUtil::ExpEvntScope silent(nullptr);
    // Start and end get their own group, since a long note can end in a later one than it starts
    // in.
    if (CArticWrkUtil::GetMathGroupTime(origin, g, s, &a1) != 0) return 1;
    if (CArticWrkUtil::GetMathGroupTime(origin, g, e, &a2) != 0) return 1;
    if (moveStart && CArticWrkUtil::GetMathCopyFig(a1, WrkTime::Add(a1, m_group), s, m_div, m_index, m_pos, &newStart) != 0)
        return 1;
    if (moveEnd && CArticWrkUtil::GetMathCopyFig(a2, WrkTime::Add(a2, m_group), e, m_div, m_index, m_pos, &newEnd) != 0)
        return 1;
    m_newStart = newStart;
    // A moved start can pass an end that stays: 1280 against 1260 gives 0, not -20.
    m_newDur = std::max<std::int64_t>(newEnd - newStart, 0);
    return 0;
}

int CArticSrchSwing::SimWrkSwingType01(std::uint8_t type, bool moveStart, bool moveEnd)
{
    if (!m_evnt) return 1;
    return SwingFrom(m_evnt->GetTime(), m_evnt->GetGateTime(), type, moveStart, moveEnd);
}

// The members are set even when an input failed, so only the return value tells whether they may
// be used.
bool CArticSrchSwing::ReadSwingArgs()
{
    double flags = 0.0, group = 0.0, div = 0.0, index = 0.0, pos = 0.0;
    const bool ok = ReadInsI(1, &flags, &m_evnt, &group, &div, &index, &pos);
    m_flags = Byte(flags);
    m_group = qv::Numbers::TruncToInt32(group);
    m_div = Byte(div);
    m_index = Byte(index);
    m_pos = qv::Numbers::TruncToInt32(pos);
    return ok && m_evnt;
}

int CArticSrchSwing::Search()
{
    SimInit();
    const bool ok = ReadSwingArgs();
    CArticRulDataVal* start = FindValO(1);
    CArticRulDataVal* dur = FindValO(2);
    const int r = ok && start && dur ? SimToWrk() : 1;
    if (r != 0) {
        m_newStart = 0;
        m_newDur = 0;
    }
    if (start) start->Write(static_cast<double>(m_newStart));
    if (dur) dur->Write(static_cast<double>(m_newDur));
    // The pointer is valid for one run only, so it is dropped before returning.
    m_evnt = nullptr;
    return r;
}

void CArticSrchNoteInfoSwing::SimInit()
{
    CArticSrchSwing::SimInit();
    m_startSlot = 0;
    m_durSlot = 0;
}

// Both slot numbers are checked before they index the note info; the start and duration found
// there replace the note's own time and gate.
int CArticSrchNoteInfoSwing::SimWrkSwingType01(std::uint8_t type, bool moveStart, bool moveEnd)
{
    const auto valid = [](std::int32_t slot) { return slot >= 0 && slot < CArticWrkEvnt::kNoteInfoCount; };
    if (!m_evnt || !valid(m_startSlot) || !valid(m_durSlot)) return 1;
    const std::int32_t s = m_evnt->GetNoteInfo(m_startSlot);
    const std::int32_t d = m_evnt->GetNoteInfo(m_durSlot);
    if (s < 0 || d < 0) return 1;
    return SwingFrom(s, d, type, moveStart, moveEnd);
}

int CArticSrchNoteInfoSwing::Search()
{
    SimInit();
    bool ok = ReadSwingArgs();
    double startSlot = 0.0, durSlot = 0.0;
    // The six swing inputs come first, so the slots are inputs 7 and 8. They are read even when an
    // earlier input failed.
    ok = ReadInsI(7, &startSlot, &durSlot) && ok;
    m_startSlot = qv::Numbers::TruncToInt32(startSlot);
    m_durSlot = qv::Numbers::TruncToInt32(durSlot);
    CArticRulDataVal* start = FindValO(1);
    CArticRulDataVal* dur = FindValO(2);
    // SimToWrk is inherited and reaches this class's SimWrkSwingType01 through the virtual call.
    const int r = ok && start && dur ? SimToWrk() : 1;
    if (r != 0) {
        m_newStart = 0;
        m_newDur = 0;
    }
    if (start) start->Write(static_cast<double>(m_newStart));
    if (dur) dur->Write(static_cast<double>(m_newDur));
    m_evnt = nullptr;
    return r;
}
