/*
 * Converts between tick times and measure positions and writes the results to rule variables. The
 * offset steps ask the rule set's model for the measure of a note, then for the tick where that
 * measure starts, and subtract. The file-local helpers return status 1 when the set or its model
 * is absent, and the steps pass that on. A failure found after the output variable is known still
 * writes 0.0 or an empty text, so the result of an earlier note does not linger.
 */
#include "search/CArticSrchMeas.h"

#include "base/ByteString.h"
#include "base/CacheAudit.h"
#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"

namespace {

CArticWrk* ModelOf(const CArticSrchEvnt& step)
{
    CArticRulSet* set = step.GetRulSet();
    return set ? set->GetWrk() : nullptr;
}

// Shared by CArticSrchTimeToMeas and CArticSrchNoteInfoTimeFromMeas, which have no common GetMeas
// to inherit. Without a model the three results stay as the caller set them.
int MeasOf(const CArticSrchEvnt& step, std::int64_t time, std::uint32_t* measure, std::uint32_t* beat,
           std::uint32_t* tick)
{
    CArticWrk* wrk = ModelOf(step);
    return wrk ? wrk->GetEvntMeas(time, measure, beat, tick) : 1;
}

int TimeOf(const CArticSrchEvnt& step, std::uint32_t measure, std::uint32_t beat, std::uint32_t tick,
           std::int64_t* time)
{
    CArticWrk* wrk = ModelOf(step);
    return wrk ? wrk->GetEvntTime(measure, beat, tick, time) : 1;
}

// time - the start of its measure on the low 32 bits, 0 when negative.
double FromMeasStart(std::int64_t time, std::int64_t start)
{
    // Both operands are cut to 32 signed bits, but the subtraction is done in 64, so values far
    // apart cannot overflow it. 2000 - 1920 gives 80; 1000 - 1920 gives -920 and so 0.0.
    const std::int64_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(time)) -
                           static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(start)));
    return d < 0 ? 0.0 : static_cast<double>(d);
}

} // namespace

int CArticSrchMeas::SearchPart(int part)
{
    qv::ByteString text;
    if (!ReadTextI(1, &text)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    std::uint32_t parts[3] = {};
    if (CArticUtil::GetMeas(CExString(text), &parts[0], &parts[1], &parts[2]) != 0) {
        out->Write(0.0);
        return 1;
    }
    out->Write(static_cast<double>(parts[part]));
    return 0;
}

int CArticSrchTimeToMeas::GetMeas(std::int64_t time, std::uint32_t* measure, std::uint32_t* beat,
                                  std::uint32_t* tick)
{
    return MeasOf(*this, time, measure, beat, tick);
}

int CArticSrchTimeToMeas::Search()
{
    double time = 0.0;
    if (!ReadNumI(1, &time)) return 1;
    CArticRulDataStr* out = FindStrO(1);
    if (!out) return 1;
    qv::ByteString text;
    int r = 1;
    // A negative or NaN time skips the conversion with r still 1, and the empty text then replaces
    // whatever the variable held.
    if (time >= 0.0) {
        std::uint32_t measure = 0, beat = 0, tick = 0;
        r = GetMeas(qv::Numbers::TruncToInt64(time), &measure, &beat, &tick);
        if (r == 0) {
            text = qv::Format("%d/%d/%d", static_cast<int>(measure), static_cast<int>(beat), static_cast<int>(tick));
        }
    }
    out->SetData(&text);
    return r;
}

int CArticSrchTimeFromMeas::GetTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick,
                                    std::int64_t* time)
{
    return TimeOf(*this, measure, beat, tick, time);
}

[[gnu::hot]] int CArticSrchTimeFromMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    if (!found || !evnt) {
        out->Write(0.0);
        return 1;
    }
    const std::int64_t time = evnt->GetTime();
    std::uint32_t measure = 0, beat = 0, tick = 0;
    std::int64_t start = 0;
    int r = GetMeas(time, &measure, &beat, &tick);
    if (r == 0) {
        CArticWrk* wrk = ModelOf(*this);
        const CArticWrkBlk* blk = wrk ? wrk->GetMeasBlk() : nullptr;
        // The measure itself is asked afresh for each note; its start can come from the memo, and
        // a miss asks GetTime and keeps a successful answer. In four-four with 480 ticks to the
        // beat, time 2000 lies in measure 2, which starts at 1920, so 80 is written.
        if (!m_measStart.Find(wrk, blk, measure, &start)) {
            r = MeasStart(wrk, blk, measure, &start);
        } else if constexpr (qv::audit::kOn) {
            // The audit compares the kept start with a fresh answer and reports a difference, but
            // the kept one is still used.
            static thread_local std::uint32_t uses = 0;
            std::int64_t slow = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery) && (GetTime(measure, 1, 0, &slow) != 0 || slow != start))
                qv::audit::Mismatch("CArticSrchMeasStartMemo", "start of a measure");
        }
    }
    out->Write(r == 0 ? FromMeasStart(time, start) : 0.0);
    return r;
}

int CArticSrchTimeFromMeas::MeasStart(const CArticWrk* wrk, const CArticWrkBlk* blk, std::uint32_t measure,
                                      std::int64_t* start)
{
    const int r = GetTime(measure, 1, 0, start);
    if (r == 0) m_measStart.Keep(wrk, blk, measure, *start);
    return r;
}

int CArticSrchNoteInfoTimeFromMeas::GetTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick,
                                            std::int64_t* time)
{
    return TimeOf(*this, measure, beat, tick, time);
}

int CArticSrchNoteInfoTimeFromMeas::GetMeas(std::int64_t time, std::uint32_t* measure, std::uint32_t* beat,
                                            std::uint32_t* tick)
{
    return MeasOf(*this, time, measure, beat, tick);
}

int CArticSrchNoteInfoTimeFromMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    double slot = 0.0;
    if (!ReadNumI(2, &slot)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    // Zero goes out before the checks, so the failing returns below need no write of their own.
    out->Write(0.0);
    if (!found || !evnt) return 1;
    const std::int64_t index = qv::Numbers::TruncToInt64(slot);
    if (index < 0 || index >= CArticWrkEvnt::kNoteInfoCount) return 1;
    const std::int32_t stored = evnt->GetNoteInfo(static_cast<int>(index));
    if (stored < 0) return 1;
    std::uint32_t measure = 0, beat = 0, tick = 0;
    std::int64_t start = 0;
    // The measure comes from the note's time, not from the stored one: a note at 2000 with 2500 in
    // the slot gives 2500 - 1920 = 580. A stored time before that measure gives 0.0 with status 0.
    int r = GetMeas(evnt->GetTime(), &measure, &beat, &tick);
    if (r == 0) r = GetTime(measure, 1, 0, &start);
    if (r == 0) out->Write(FromMeasStart(stored, start));
    return r;
}

int CArticSrchTime::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    double from = 0.0, to = 0.0;
    if (!ReadInsI<NumRun::ToFail>(2, &from, &to)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(0.0);
    if (!found || !evnt || from < 0.0 || to < 0.0) return 1;
    CArticWrkBlk* blk = evnt->GetOwner();
    if (!blk) return 1;
    // An empty or reversed window is a success with 0.0, but it is tested last: a negative bound
    // or a note without a block fails even then.
    if (from >= to) return 0;
    int flags = 0;
    CArticWrkUtil::CheckNoteEvnt(blk, qv::Numbers::TruncToInt64(from), qv::Numbers::TruncToInt64(to), 1, &flags);
    out->Write(static_cast<double>(flags));
    return 0;
}
