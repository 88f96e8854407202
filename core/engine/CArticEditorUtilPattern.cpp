// Pattern mode of the host-to-work conversion: measures of the selection that hold no event
// are filled with a stroke pattern (the current chord's strings, or one fixed note).
#include "engine/CArticEditorUtil.h"

#include "edit/CArticWrkUtil.h"
#include "engine/CArticEditorMgr.h"
#include "work/CArticPos.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <array>
#include <cstdint>
#include <set>

namespace {

// Fills gaps between events with strokes and can refill or empty the same measures later. The
// CreatePattern for the whole work sorts the event times of each block in the selected tracks,
// looks for measures between them that lie in the manager's time ranges, and hands each to the
// CreatePattern for one measure. It also stores the measure numbers in the manager's pattern
// position list. ResetPattern and DeleteStrokePattern work from that list and change nothing while
// it is empty.
constexpr int kChordTypes = 35;
constexpr int kPatternStrings = 6;
constexpr std::uint8_t kStrokeNote = 54;
constexpr std::uint8_t kStrokeVelocity = 64;

// Note of each string for a chord type and root (negative: the string is silent). Nothing
// switches pattern mode on, so every string is silent.
using ChordTable = std::array<std::array<std::array<std::int8_t, kPatternStrings>, 12>, kChordTypes>;
const ChordTable& ChordStrings()
{
    static const ChordTable table = [] {
        ChordTable t{};
        for (auto& type : t)
            for (auto& root : type) root.fill(-1);
        return t;
    }();
    return table;
}

// The measure of an engine time (0 when the model has no measure block).
std::uint32_t MeasOf(CArticWrk* wrk, std::int64_t t)
{
    std::uint32_t meas = 0, beat = 0, tick = 0;
    return wrk->GetEvntMeas(t, &meas, &beat, &tick) == 0 ? meas : 0;
}

// A measure number kept in a pattern position's track slot (never dereferenced).
qv::Position MeasHandle(std::uint32_t meas)
{
    return reinterpret_cast<qv::Position>(static_cast<std::uintptr_t>(meas));
}

// Reads the numbers back out of the track slots. The set drops repeats: measure 5 filled in two
// blocks is recorded twice but returned once, so ResetPattern fills it once per block.
std::set<std::uint32_t> PatternMeasures(const CArticEditorMgr::PosList* list)
{
    std::set<std::uint32_t> out;
    if (list)
        for (CArticPos* p : *list)
            if (p) out.insert(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p->GetTrk())));
    return out;
}

} // namespace

// Changes the first range that meets the new one and stops there; later ranges are not compared
// with the widened one.
void CArticEditorUtil::SetTimeRangeList(TimeRangeList* list, std::int64_t start, std::int64_t end)
{
    if (!list) return;
    for (_TIME_RANGE& r : *list) {
        if (r.start == start && r.end == end) return;
        if (start >= r.start && end <= r.end) return;  // inside: nothing new
        if (r.start >= start && r.end <= end) {        // the new range holds it
            r.start = start;
            r.end = end;
            return;
        }
        // Ranges that just touch count as overlapping: 0 to 100 and 100 to 150 become 0 to 150.
        if (start <= r.end && end >= r.start) {  // overlapping: extended
            r.start = std::min(r.start, start);
            r.end = std::max(r.end, end);
            return;
        }
    }
    list->AddTail(_TIME_RANGE{start, end});
}

// Inserts each time before the first larger one, so dst must be ascending on entry. Times 480, 0,
// 480, 240 leave an empty dst as 0, 240, 480, and src is emptied.
void CArticEditorUtil::SortTimeList(TimeList* src, TimeList* dst)
{
    if (!src || !dst) return;
    for (std::int64_t t : *src) {
        qv::Position at = nullptr;
        bool same = false;
        for (qv::Position p = dst->GetHeadPosition(); p;) {
            const qv::Position here = p;
            const std::int64_t v = dst->GetNext(p);
            if (v == t) {
                same = true;
                break;
            }
            if (v > t) {
                at = here;
                break;
            }
        }
        if (same) continue;
        if (at)
            dst->InsertBefore(at, t);
        else
            dst->AddTail(t);
    }
    src->RemoveAll();
}

// Tests the ranges, not the events; the caller has already found the gap. The end measure is left
// out: a range from measure 3 into measure 6 covers 3, 4 and 5, and one within a single measure
// covers none.
int CArticEditorUtil::IsEmptyMeas(CArticWrk* wrk, std::uint32_t measure, const TimeRangeList* list)
{
    if (!wrk || !list) return 0;
    for (const _TIME_RANGE& r : *list)
        if (MeasOf(wrk, r.start) <= measure && measure < MeasOf(wrk, r.end)) return 1;
    return 0;
}

// Puts a stroke every step ticks from the measure's first tick up to, but not including, the next
// measure's. A measure of 1920 ticks with step 480 gets strokes at 0, 480, 960 and 1440 from its
// start. A zero step is refused because the loop would never advance. After a failure the strokes
// already made remain.
int CArticEditorUtil::CreatePattern(CArticWrk* wrk, CArticWrkTrk*, CArticWrkBlk* blk, CKPXManager* facade, int kind,
                                    std::uint32_t measure, std::uint32_t step)
{
    if (!wrk || !blk || step == 0) return 1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (wrk->GetEvntTime(measure, 1, 0, &start) != 0 || wrk->GetEvntTime(measure + 1, 1, 0, &end) != 0) return 1;
    auto addNote = [&](std::int64_t t, std::uint8_t note, int string) {
        CArticWrkEvnt* e = nullptr;
        if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e) != 0 || !e) return 1;
        e->SetStatus(0x90);
        e->SetTime(t, 1);
        e->SetGateTime(step);
        e->SetPost1(note);
        e->SetPost2(kStrokeVelocity);
        if (string >= 0) e->SetFngrInfo(0, static_cast<std::uint8_t>(string), 0, 0);
        blk->Sort(e, 1);
        return 0;
    };
    for (std::int64_t t = start; t < end; t += step) {
        if (kind == 4) {
            if (addNote(t, kStrokeNote, -1) != 0) return 1;
            continue;
        }
        if (kind != 0) continue;
        std::uint8_t root = 0, type = 0, bassRoot = 0, bassType = 0;
        GetCurChord(facade, static_cast<std::uint32_t>(t), &root, &type, &bassRoot, &bassType);
        if (type >= kChordTypes) continue;
        const int pitch = CArticUtil::GetNoteFromChord(root);
        for (int s = 0; s < kPatternStrings; ++s) {
            // pitch is used as an index and must be 0 to 11; a negative entry adds no note.
            const std::int8_t note = ChordStrings()[type][static_cast<std::size_t>(pitch)][static_cast<std::size_t>(s)];
            if (note >= 0 && addNote(t, static_cast<std::uint8_t>(note), s) != 0) return 1;
        }
    }
    return 0;
}

int CArticEditorUtil::CreatePattern(CArticWrk* wrk, CKPXManager* facade, int kind, std::uint32_t step)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!wrk || !mgr || !mgr->GetPatternPosList()) return 1;
    CArticEditorMgr::PosList* measures = mgr->GetPatternPosList();
    CArticEditorMgr::ClearPosList(measures);
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || !trk->GetSelTrk()) continue;
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            TimeList found;
            for (qv::Position ep = blk->GetHeadPos(); ep;) {
                CArticWrkEvnt* e = blk->GetNext(ep);
                found.AddTail(e->GetTime());
                // A note also counts at its last tick: starting at 0 with gate 1920 it gives 1919,
                // which does not reach into a measure beginning at 1920.
                if (e->GetStatus() == 0x90 && e->GetGateTime() > 1) found.AddTail(e->GetTime() + e->GetGateTime() - 1);
            }
            found.AddTail(blk->GetMaxTime());
            TimeList times;
            SortTimeList(&found, &times);
            bool first = true;
            std::uint32_t previous = 0;
            // The times were gathered beforehand, so the strokes added to blk here do not disturb
            // the scan. Nothing before the first time's measure is filled.
            for (std::int64_t t : times) {
                const std::uint32_t meas = MeasOf(wrk, t);
                if (!first) {
                    // Times in measures 2 and 5 make 3 and 4 candidates; times in the same or
                    // neighbouring measures make none.
                    for (std::uint32_t m = previous + 1; m < meas; ++m) {
                        if (!IsEmptyMeas(wrk, m, mgr->GetTimeRangeList())) continue;
                        CreatePattern(wrk, trk, blk, facade, kind, m, step);
                        measures->AddTail(new CArticPos(MeasHandle(m), nullptr, nullptr));
                    }
                }
                first = false;
                previous = meas;
            }
        }
    }
    return 0;
}

// Adds strokes to the recorded measures in each block of the selected tracks, without removing
// earlier ones. Both returns give 1.
int CArticEditorUtil::ResetPattern(CArticWrk* wrk, CArticEditorMgr* mgr, int kind, std::uint32_t step)
{
    if (!wrk || !mgr) return 1;
    const std::set<std::uint32_t> measures = PatternMeasures(mgr->GetPatternPosList());
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || !trk->GetSelTrk()) continue;
        for (qv::Position bp = trk->GetHeadPos(); bp;)
            if (CArticWrkBlk* blk = trk->GetNext(bp))
                for (std::uint32_t m : measures) CreatePattern(wrk, trk, blk, mgr->GetCEditor(), kind, m, step);
    }
    return 1;
}

// Deletes all events that start in the recorded measures of the selected tracks, not strokes
// alone.
int CArticEditorUtil::DeleteStrokePattern(CArticWrk* wrk)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!wrk || !mgr) return 1;
    const std::set<std::uint32_t> measures = PatternMeasures(mgr->GetPatternPosList());
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || !trk->GetSelTrk()) continue;
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            for (qv::Position ep = blk ? blk->GetHeadPos() : nullptr; ep;) {
                // GetNext has moved ep on before e is deleted.
                CArticWrkEvnt* e = blk->GetNext(ep);
                if (measures.count(MeasOf(wrk, e->GetTime()))) CArticWrkUtil::DelEvnt(e);
            }
        }
    }
    return 1;
}
