#include "work/CArticWrk.h"

// Crosses to edit: the navigation index is kept here, but some of its answers are reached only
// through the toolkit (GetPrevRest, GetWrkEvntListParam), checked against the plain walks.
#include "edit/CArticWrkUtil.h"
#include "base/CacheAudit.h"
#include "testing/CacheAuditCatch.h"
#include "testing/WrkEvntSilentEdit.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

using qvtest::WrkModelBuilder;
using EvntList = CArticWrk::EvntList;

bool IsNote(const CArticWrkEvnt* e)
{
    return (e->GetStatus() & 0xF0) == 0x90;
}

bool IsSel(CArticWrkEvnt* e)
{
    CArticWrkBlk* blk = e->GetOwner();
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    return trk && trk->GetSelTrk() != 0;
}

bool Passes(const CArticWrkEvnt* e, int filter)
{
    return !filter || IsNote(e);
}

std::uint32_t MeasOf(const CArticWrkEvnt* e)
{
    std::uint32_t m = 0;
    e->GetMeas(&m, nullptr, nullptr);
    return m;
}

// The navigation walks written the plain way, over the model's public registration.
class PlainWalks {
public:
    explicit PlainWalks(CArticWrk& wrk) : w(wrk) {}

    std::int64_t Size() const { return w.GetEvntPosArray()->GetSize(); }
    CArticWrkEvnt* At(std::int64_t i) const { return w.GetEvntInEvntPosArray(static_cast<std::uint32_t>(i), 1); }

    int PrevRest(std::uint32_t no, std::int64_t* rest) const
    {
        *rest = 0;
        CArticWrkEvnt* e = At(no);
        if (!e || !IsNote(e)) return 1;
        std::int64_t start = e->GetTime();
        bool any = false;
        std::int64_t best = 0;
        for (std::int64_t i = std::min<std::int64_t>(no, Size()) - 1; i >= 0; --i) {
            CArticWrkEvnt* p = At(i);
            if (!p || !IsNote(p) || !IsSel(p) || p->GetTime() >= start) continue;
            std::int64_t gap = start - (p->GetTime() + p->GetGateTime());
            if (gap <= 0) {
                best = 0;
                any = true;
                break;
            }
            if (!any || gap < best) best = gap;
            any = true;
        }
        *rest = any ? best : 0;
        return 0;
    }

    CArticWrkEvnt* PrevChord(std::uint32_t no, std::int64_t minOverlap) const
    {
        CArticWrkEvnt* e = At(no);
        if (minOverlap <= 0 || !e || !IsNote(e)) return nullptr;
        std::int64_t start = e->GetTime();
        std::int64_t end = start + e->GetGateTime();
        for (std::int64_t i = std::min<std::int64_t>(no, Size()) - 1; i >= 0; --i) {
            CArticWrkEvnt* p = At(i);
            if (!p || !IsNote(p) || !IsSel(p) || p->GetTime() > start) continue;
            std::int64_t pEnd = p->GetTime() + p->GetGateTime();
            std::int64_t overlap = pEnd >= start ? std::min(pEnd, end) - start : 0;
            if (overlap > minOverlap) return p;
        }
        return nullptr;
    }

    CArticWrkEvnt* NextChord(std::uint32_t no, std::int64_t minOverlap) const
    {
        CArticWrkEvnt* e = At(no);
        if (minOverlap <= 0 || !e || !IsNote(e)) return nullptr;
        std::int64_t start = e->GetTime();
        std::int64_t end = start + e->GetGateTime();
        for (std::int64_t i = std::int64_t{no} + 1; i < Size(); ++i) {
            CArticWrkEvnt* p = At(i);
            if (!p || !IsNote(p) || !IsSel(p) || p->GetTime() < start || p->GetTime() > end) continue;
            if (std::min(p->GetTime() + p->GetGateTime(), end) - p->GetTime() > minOverlap) return p;
        }
        return nullptr;
    }

    // Notes sounding in [a, b], from number 0 to the first other note starting after b.
    std::vector<CArticWrkEvnt*> Harmo(std::int64_t a, std::int64_t b) const
    {
        std::vector<CArticWrkEvnt*> out;
        for (std::int64_t i = 0; b >= a && i < Size(); ++i) {
            CArticWrkEvnt* n = At(i);
            if (!n || !IsNote(n) || !IsSel(n)) continue;
            std::int64_t s = n->GetTime(), e = s + n->GetGateTime();
            if ((a <= s && s <= b) || (a <= e && e <= b) || (s < a && e > b)) out.push_back(n);
            else if (s > b) break;
        }
        return out;
    }

    std::vector<CArticWrkEvnt*> Area(std::int64_t t1, std::int64_t t2, int filter) const
    {
        std::vector<CArticWrkEvnt*> out;
        for (std::int64_t i = 0; i < Size(); ++i) {
            CArticWrkEvnt* e = At(i);
            if (e && IsSel(e) && Passes(e, filter) && e->GetTime() >= t1 && e->GetTime() <= t2) out.push_back(e);
        }
        return out;
    }

    // Events of measure meas, up to the first event of a later one (all of them when all is set,
    // else the first match only).
    std::vector<CArticWrkEvnt*> InMeas(std::uint32_t meas, int filter, bool all) const
    {
        std::vector<CArticWrkEvnt*> out;
        for (std::int64_t i = 0; i < Size(); ++i) {
            CArticWrkEvnt* e = At(i);
            if (!e || !IsSel(e)) continue;
            if (MeasOf(e) > meas) break;
            if (MeasOf(e) == meas && Passes(e, filter)) {
                out.push_back(e);
                if (!all) break;
            }
        }
        return out;
    }

    CArticWrkEvnt* LastInMeas(std::uint32_t meas, int filter) const
    {
        for (std::int64_t i = Size() - 1; i >= 0; --i) {
            CArticWrkEvnt* e = At(i);
            if (!e || !IsSel(e)) continue;
            if (MeasOf(e) < meas) return nullptr;
            if (MeasOf(e) == meas && Passes(e, filter)) return e;
        }
        return nullptr;
    }

    bool Window(std::int64_t t, std::int64_t offset, std::int64_t* start, std::int64_t* end) const
    {
        std::uint32_t meas = 0;
        if (w.GetEvntMeas(t, &meas, nullptr, nullptr) || w.GetEvntTime(meas, 1, 0, start) ||
            w.GetEvntTime(meas + 1, 1, 0, end))
            return false;
        if (*end > 0) *end -= 1;
        if (*start >= offset) *start -= offset;
        if (*end >= offset) *end -= offset;
        return true;
    }

    CArticWrkEvnt* FirstInWindow(std::int64_t t, std::int64_t offset, int filter) const
    {
        std::int64_t start = 0, end = 0;
        if (!Window(t, offset, &start, &end)) return nullptr;
        for (std::int64_t i = 0; i < Size(); ++i) {
            CArticWrkEvnt* e = At(i);
            if (!e || !IsSel(e)) continue;
            if (e->GetTime() > end) return nullptr;
            if (e->GetTime() >= start && Passes(e, filter)) return e;
        }
        return nullptr;
    }

    CArticWrkEvnt* LastInWindow(std::int64_t t, std::int64_t offset, int filter) const
    {
        std::int64_t start = 0, end = 0;
        if (!Window(t, offset, &start, &end)) return nullptr;
        for (std::int64_t i = Size() - 1; i >= 0; --i) {
            CArticWrkEvnt* e = At(i);
            if (!e || !IsSel(e)) continue;
            if (e->GetTime() < start) return nullptr;
            if (e->GetTime() <= end && Passes(e, filter)) return e;
        }
        return nullptr;
    }

    CArticWrkEvnt* NextTime(std::int64_t t, int filter, bool selectedOnly) const
    {
        for (std::int64_t i = 0; i < Size(); ++i) {
            CArticWrkEvnt* e = nullptr;
            w.GetEvntPos(static_cast<std::uint32_t>(i), &e);
            if (!e || !Passes(e, filter) || (selectedOnly && !IsSel(e))) continue;
            if (e->GetTime() > t) return e;
        }
        return nullptr;
    }

private:
    CArticWrk& w;
};

std::vector<CArticWrkEvnt*> Items(const EvntList& list)
{
    return std::vector<CArticWrkEvnt*>(list.begin(), list.end());
}

class CArticWrkNavTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override { CArticErr::Delete(); }
};

// The notes under a melody: on a second track (selected or not), one with this key and gate at
// every `every`-th melody note.
struct Under {
    int every;
    std::uint8_t key;
    std::int64_t gate;
    int sel;
};

// A melody of notes every 240 ticks with the given gate over the notes under it; returns the
// melody notes, numbered.
std::vector<CArticWrkEvnt*> AddMelodyOver(WrkModelBuilder& b, int count, std::int64_t gate, const Under& under)
{
    CArticWrkBlk* melody = WrkModelBuilder::Blk(b.AddTrk(1));
    CArticWrkBlk* accomp = WrkModelBuilder::Blk(b.AddTrk(2, under.sel));
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < count; ++i) {
        notes.push_back(b.Note(melody, i * 240, static_cast<std::uint8_t>(60 + i % 12), gate));
        if (i % under.every == 0) b.Note(accomp, i * 240, under.key, under.gate);
    }
    EXPECT_EQ(b.Wrk().Renumber(), 0);
    return notes;
}

// A melody over an unselected accompaniment note every four melody notes.
std::vector<CArticWrkEvnt*> AddLongPart(WrkModelBuilder& b, int count, std::int64_t gate)
{
    return AddMelodyOver(b, count, gate, Under{4, 48, 960, 0});
}

// Every walk of the model against its plain form, for every event number and a few arguments.
void ExpectSameAsPlainWalks(CArticWrk& w, const std::vector<CArticWrkEvnt*>& foreign, std::mt19937& rnd)
{
    PlainWalks plain(w);
    const std::int64_t size = plain.Size();
    const std::int64_t overlaps[] = {-5, 0, 1, 5, 40, 95, 300};
    // In random order: the first queries after an edit walk the cells, the others use the index.
    std::vector<std::int64_t> numbers;
    for (std::int64_t i = 0; i <= size; ++i) numbers.push_back(i);
    std::shuffle(numbers.begin(), numbers.end(), rnd);
    for (std::int64_t i : numbers) {
        auto no = static_cast<std::uint32_t>(i);
        SCOPED_TRACE(testing::Message() << "number " << no);
        std::int64_t rest = -1, expectRest = -1;
        int r = plain.PrevRest(no, &expectRest);
        EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(no, &rest), r);
        EXPECT_EQ(rest, expectRest);
        std::int64_t minOverlap = overlaps[rnd() % 7];
        EXPECT_EQ(w.GetWrkPrevChordInEvntPosArray(no, minOverlap), plain.PrevChord(no, minOverlap));
        EXPECT_EQ(w.GetWrkNextChordInEvntPosArray(no, minOverlap), plain.NextChord(no, minOverlap));

        CArticWrkEvnt* e = plain.At(i);
        std::int64_t t = e ? e->GetTime() : static_cast<std::int64_t>(rnd() % 7000);
        if (rnd() % 4 == 0) t += static_cast<std::int64_t>(rnd() % 3) - 1;
        int filter = static_cast<int>(rnd() % 2);
        std::int64_t reach = rnd() % 700;
        EvntList list;
        EXPECT_EQ(w.GetAreaWrkEvntInEvntPosArray(t - reach, t + reach, filter, &list), 0);
        EXPECT_EQ(Items(list), plain.Area(t - reach, t + reach, filter));

        list.RemoveAll();
        const std::int64_t margin = static_cast<std::int64_t>(rnd() % 5) * 50 - 50;
        EXPECT_EQ(w.GetWrkHarmoInEvntPosArray(t + margin, t + reach - margin, &list), 0);
        EXPECT_EQ(Items(list), plain.Harmo(t + margin, t + reach - margin));

        std::uint32_t meas = e ? MeasOf(e) : static_cast<std::uint32_t>(rnd() % 8);
        list.RemoveAll();
        std::vector<CArticWrkEvnt*> same = plain.InMeas(meas, filter, true);
        EXPECT_EQ(w.GetSameMeasWrkEvntInEvntPosArray(meas, filter, &list), same.empty() ? 1 : 0);
        EXPECT_EQ(Items(list), same);
        std::vector<CArticWrkEvnt*> first = plain.InMeas(meas, filter, false);
        if (e) {
            EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(e, filter), first.empty() ? nullptr : first[0]);
            EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(e, filter), plain.LastInMeas(meas, filter));
        }
        std::uint32_t tMeas = 0;
        w.GetEvntMeas(t, &tMeas, nullptr, nullptr);
        std::vector<CArticWrkEvnt*> firstOfT = plain.InMeas(tMeas, filter, false);
        EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(t, filter), firstOfT.empty() ? nullptr : firstOfT[0]);
        EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(t, filter), plain.LastInMeas(tMeas, filter));
        std::int64_t offset = rnd() % 4 ? static_cast<std::int64_t>(rnd() % 600) : 1500;
        EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(t, offset, filter), plain.FirstInWindow(t, offset, filter));
        EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(t, offset, filter), plain.LastInWindow(t, offset, filter));

        // The nearest notes of the selected tracks from a cell, as the plain walk finds them
        // (answered only while the index stands).
        for (const bool forward : {true, false}) {
            std::int64_t from = i - 1 + static_cast<std::int64_t>(rnd() % 3);
            const int count = 1 + static_cast<int>(rnd() % 6);
            std::int64_t at = from;
            CArticWrkEvnt* near[6] = {};
            const int got = w.GetSelNotesNear(&at, forward, count, near);
            if (got < 0) continue;
            std::vector<CArticWrkEvnt*> expected;
            std::int64_t to = from;
            if (from >= 0 && from < size)
                for (; static_cast<int>(expected.size()) < count && to >= 0 && to < size; to += forward ? 1 : -1)
                    if (CArticWrkEvnt* n = plain.At(to); n && IsNote(n) && IsSel(n)) expected.push_back(n);
            EXPECT_EQ(std::vector<CArticWrkEvnt*>(near, near + got), expected) << (forward ? "forward" : "backward");
            EXPECT_EQ(at, to) << (forward ? "forward" : "backward");
        }

        EXPECT_EQ(w.GetNextTimeInEvntPosArray(t, filter), plain.NextTime(t, filter, true));
        EXPECT_EQ(w.GetWrkNextTimeInEvntPosArray(t, filter), plain.NextTime(t, filter, false));
        if (e) {
            EXPECT_EQ(w.IsEvntPos(e), 1);
        }
    }
    for (CArticWrkEvnt* f : foreign) EXPECT_EQ(w.IsEvntPos(f), 0);
}

} // namespace

// Random models, edited between sweeps over every number: the walks answered from the cells and
// those answered from the index must give what the plain walks give.
TEST_F(CArticWrkNavTest, WalksMatchThePlainWalksOnRandomModelsAndEdits)
{
    WrkModelBuilder other;
    CArticWrkBlk* otherBlk = WrkModelBuilder::Blk(other.AddTrk(1));
    std::vector<CArticWrkEvnt*> foreign = {other.Note(otherBlk, 0, 60, 100), other.Note(otherBlk, 50, 62, 100)};

    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rnd(seed);
        WrkModelBuilder b;
        CArticWrk& w = b.Wrk();
        b.TimeSig(0, 3, 4);
        b.TimeSig(2880, 6, 8);  // measure 3
        std::vector<CArticWrkTrk*> trks = {b.AddTrk(1), b.AddTrk(2), b.AddTrk(3, 0)};
        b.AddBlk(trks[0]);
        std::vector<CArticWrkBlk*> blks;
        for (CArticWrkTrk* trk : trks)
            for (CArticWrkBlk* blk : *trk->GetBlkList()) blks.push_back(blk);
        // Times on a coarse grid and gates near it, so that starts and ends meet or just miss.
        const std::int64_t gates[] = {0, 90, 100, 110, 200, 390, 400, 800};
        auto addEvent = [&]() {
            CArticWrkBlk* blk = blks[rnd() % blks.size()];
            std::int64_t t = static_cast<std::int64_t>(rnd() % 60) * 100;
            std::int64_t gate = gates[rnd() % 8];
            unsigned kind = rnd() % 10;
            std::uint8_t key = static_cast<std::uint8_t>(48 + rnd() % 24);
            if (kind < 7) b.Note(blk, t, key, gate);
            else if (kind < 9) b.Cc(blk, t, 7, 100);
            else b.Event(blk, 0x80, t, key, 0, 0, gate);
        };
        for (int i = 0; i < 55; ++i) addEvent();
        if (seed % 2) w.Renumber();

        // Every kind of edit once per seed, in an order of its own.
        for (unsigned round = 0; round < 9; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            std::vector<CArticWrkEvnt*> events = qvtest::PartEvents(w);
            CArticWrkEvnt* e = events[rnd() % events.size()];
            switch ((round * 4 + seed) % 9) {
            case 0: e->SetTime(static_cast<std::int64_t>(rnd() % 60) * 100, 1); break;
            case 1: e->SetGateTime(gates[rnd() % 8]); break;
            case 2: e->SetStatus(IsNote(e) ? 0x80 : 0x90); break;
            case 3: {
                CArticWrkTrk* trk = trks[rnd() % trks.size()];
                trk->SetSelTrk(!trk->GetSelTrk());
                break;
            }
            case 4: w.DeleteEvnt(e); break;
            case 5: addEvent(); break;
            case 6: EXPECT_EQ(w.Renumber(), 0); break;
            case 7: EXPECT_EQ(w.SortTrkList(), 0); break;
            default: EXPECT_EQ(w.MergeBlk(), 0); break;
            }
            ExpectSameAsPlainWalks(w, foreign, rnd);
        }
    }
}

TEST_F(CArticWrkNavTest, IsEvntPosFollowsEveryCellThatHoldsTheEvent)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
    CArticWrkEvnt* a = b.Note(blk, 0, 60, 100);
    CArticWrkEvnt* c = b.Note(blk, 10, 62, 100);
    const std::uint32_t first = a->GetEvntNo();
    // Registered a second time under another number: two cells hold it.
    a->SetEvntNo(w.GetFreeEvntNo());
    const std::uint32_t second = a->GetEvntNo();
    ASSERT_EQ(w.SetEvntPos(a), 0);
    ASSERT_NE(first, second);

    EvntList list;
    list.AddTail(a);
    list.AddTail(c);
    qv::ByteString text;
    EXPECT_EQ(w.IsEvntPos(a), 1);
    EXPECT_EQ(w.ResetEvntPos(first), 0);  // blanks one of the two
    EXPECT_EQ(w.IsEvntPos(a), 1);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&w, &list, text), 0);
    EXPECT_EQ(text, qv::Format("2{:w%u,:w%u}", second, c->GetEvntNo()));
    EXPECT_EQ(w.DeleteEvntPos(a), 0);  // frees the other
    EXPECT_EQ(w.IsEvntPos(a), 0);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&w, &list, text), 0);
    EXPECT_EQ(text, qv::Format("2{:w??,:w%u}", c->GetEvntNo()));
    EXPECT_EQ(w.ResetEvntPos(c), 0);
    EXPECT_EQ(w.IsEvntPos(c), 1);
    EXPECT_EQ(w.IsEvntPos(nullptr), 0);
}

// An earlier note whose end lies below the 64-bit range leaves a gap too wide to subtract: the
// rest is held at the top, as the block's own rest query does.
TEST_F(CArticWrkNavTest, PrevRestAfterAnEndHeldAtTheLowerLimitIsHeldAtTheTop)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
    b.Note(blk, -100, 60, INT64_MIN);  // ends at the lower limit
    CArticWrkEvnt* n = b.Note(blk, 100, 62, 10);
    // Asked often enough that the index answers too.
    for (int i = 0; i < 50; ++i) {
        std::int64_t rest = 0;
        EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(n->GetEvntNo(), &rest), 0);
        EXPECT_EQ(rest, INT64_MAX);
    }
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n), INT64_MAX);
}

// A measure whose next one starts at tick 0 (measure 1 placed a bar before the song start)
// keeps that tick in its window: only a later bar line is lowered by one.
TEST_F(CArticWrkNavTest, AMeasureWindowEndingAtTick0KeepsTick0)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    CArticWrkEvnt* sig = b.TimeSig(-1920, 4, 4);
    _WRK_EVNT rec;
    sig->Get(rec);
    rec.Meas = 1;
    rec.Beat = 1;
    rec.Tick = 0;
    sig->Set(rec);
    CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
    CArticWrkEvnt* n = b.Note(blk, 0, 60, 10);
    std::int64_t next = -1;
    ASSERT_EQ(w.GetEvntTime(2, 1, 0, &next), 0);
    ASSERT_EQ(next, 0);
    // Asked often enough that the index answers too.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(std::int64_t{-1}, std::int64_t{0}, 1), n);
        EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(std::int64_t{-1}, std::int64_t{0}, 1), n);
    }
}

// The n-th match walks count the cells they look at as navigation work, as the other walks do.
TEST_F(CArticWrkNavTest, NthMatchWalksCountTheCellsTheyLookAt)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < 20; ++i) notes.push_back(b.Note(blk, 100 * i, 60, 10));
    const std::uint32_t first = notes.front()->GetEvntNo();
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when the walk found what it should
        std::uint64_t atLeast;      // cells it must have looked at
    };
    const Case cases[] = {
        {"next 5th", [&] { return w.GetNextEvntInEvntPosArray(first, 5u, 0) == notes[5]; }, 5},
        {"next none", [&] { return w.GetNextEvntInEvntPosArray(notes[1]->GetEvntNo(), 19u, 1) == nullptr; }, 18},
        {"prev 3rd", [&] { return w.GetPrevEvntInEvntPosArray(notes.back()->GetEvntNo(), 3u, 0) == notes[16]; }, 3},
        {"next list",
         [&] {
             EvntList list;
             return w.GetNextEvntInEvntPosArray(first, 4u, 0, &list) == 0 && list.GetCount() == 4;
         },
         4},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = w.GetNavSteps();
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_GE(w.GetNavSteps() - before, c.atLeast) << c.what;
    }
}

// Per-note walks over a song of tens of thousands of notes stay far from quadratic.
TEST_F(CArticWrkNavTest, PerNoteWalksStayFastOnALongSong)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    const int kNotes = 10000;
    const std::vector<CArticWrkEvnt*> notes = AddLongPart(b, kNotes, 200);  // rests of 40
    ASSERT_FALSE(HasFailure());
    EvntList foreign;
    WrkModelBuilder other;
    foreign.AddTail(other.Note(WrkModelBuilder::Blk(other.AddTrk(1)), 0, 60, 10));

    const std::uint64_t stepsBefore = w.GetNavSteps();
    std::int64_t rests = 0;
    int partners = 0, found = 0;
    for (CArticWrkEvnt* e : notes) {
        std::int64_t rest = 0;
        w.GetWrkPrevRestInEvntPosArray(e->GetEvntNo(), &rest);
        rests += rest;
        partners += w.GetWrkPrevChordInEvntPosArray(e->GetEvntNo(), 10) != nullptr;
        partners += w.GetWrkNextChordInEvntPosArray(e->GetEvntNo(), 10) != nullptr;
        EvntList list;
        w.GetAreaWrkEvntInEvntPosArray(e->GetTime() - 240, e->GetTime() + 240, 1, &list);
        w.GetSameMeasWrkEvntInEvntPosArray(e->GetEvntNo() / 8 + 1, 1, &list);
        found += list.GetCount();
        found += w.GetFirstMeasEvntInEvntPosArray(e, 1) != nullptr;
        found += w.GetLastMeasEvntInEvntPosArray(e->GetTime(), std::int64_t{0}, 1) != nullptr;
        found += w.GetNextTimeInEvntPosArray(e->GetTime(), 1) != nullptr;
        qv::ByteString text;
        CArticWrkUtil::GetWrkEvntListParam(&w, &foreign, text);
    }
    const std::uint64_t steps = w.GetNavSteps() - stepsBefore;
    EXPECT_EQ(rests, std::int64_t{40} * (kNotes - 1));  // the accompaniment is not selected
    EXPECT_EQ(partners, 0);
    EXPECT_GT(found, 3 * kNotes);
    // Plain walks would look at about a cell per event for each query of each note (over a
    // billion); the indexed ones at a few hundred nodes per note.
    EXPECT_LT(steps, std::uint64_t{1000} * kNotes) << steps;
}

// The rest and the earlier chord partner of each note start at the cells just below the note:
// where a nearby note answers, a query touches a few nodes and leaves, not a path from the
// root; where the whole part must be looked at (a rest), one range per level.
TEST_F(CArticWrkNavTest, PrevRestAndPrevChordStartNextToTheNote)
{
    struct Case {
        const char* name;
        std::int64_t gate;  // notes every 240 ticks
        std::int64_t rests;
        int partners;
        std::uint64_t stepsPerNote;
    };
    const Case cases[] = {
        {"legato", 240, 0, 0, 20},
        {"overlapping", 300, 0, 9999, 16},
        {"with rests", 200, 40 * 9999, 0, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder b;
        CArticWrk& w = b.Wrk();
        const int kNotes = 10000;
        const std::vector<CArticWrkEvnt*> notes = AddLongPart(b, kNotes, c.gate);
        ASSERT_FALSE(HasFailure());
        PlainWalks plain(w);
        auto round = [&](std::int64_t* rests, int* partners) {
            for (CArticWrkEvnt* e : notes) {
                std::int64_t rest = -1;
                ASSERT_EQ(w.GetWrkPrevRestInEvntPosArray(e->GetEvntNo(), &rest), 0);
                *rests += rest;
                *partners += w.GetWrkPrevChordInEvntPosArray(e->GetEvntNo(), 10) != nullptr;
            }
        };
        std::int64_t rests = 0;
        int partners = 0;
        round(&rests, &partners);  // the first queries walk plainly until the index pays
        for (std::size_t i = 0; i < notes.size(); i += 997) {
            const std::uint32_t no = notes[i]->GetEvntNo();
            std::int64_t rest = -1, expectRest = -1;
            EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(no, &rest), plain.PrevRest(no, &expectRest));
            EXPECT_EQ(rest, expectRest);
            EXPECT_EQ(w.GetWrkPrevChordInEvntPosArray(no, 10), plain.PrevChord(no, 10));
        }
        rests = 0;
        partners = 0;
        const std::uint64_t stepsBefore = w.GetNavSteps();
        round(&rests, &partners);
        const std::uint64_t steps = w.GetNavSteps() - stepsBefore;
        EXPECT_EQ(rests, c.rests);
        EXPECT_EQ(partners, c.partners);
        EXPECT_LT(steps, c.stepsPerNote * kNotes) << steps;
    }
}

// The chord partner below each note of a melody over held notes of another selected track: a
// partner far below (a note held under many) and none (a held note that overlaps too little, or
// has ended) answer as the plain walk does, and the work per note stays small.
TEST_F(CArticWrkNavTest, PrevChordUnderHeldNotesAnswersAsThePlainWalk)
{
    struct Case {
        const char* name;
        std::int64_t heldGate;  // one held note every 64 melody notes
        std::int64_t minOverlap;
    };
    const Case cases[] = {
        {"held under the whole bar", 64 * 240, 10},
        {"held too briefly over most", 64 * 240 - 7000, 150},
        {"ended before most", 40 * 240, 10},
        {"overlap just below the gate", 64 * 240, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder b;
        CArticWrk& w = b.Wrk();
        const int kNotes = 2000;
        const std::vector<CArticWrkEvnt*> notes = AddMelodyOver(b, kNotes, 200, Under{64, 40, c.heldGate, 1});
        ASSERT_FALSE(HasFailure());
        PlainWalks plain(w);
        for (CArticWrkEvnt* e : notes) w.GetWrkPrevChordInEvntPosArray(e->GetEvntNo(), c.minOverlap);  // the index pays
        const std::uint64_t stepsBefore = w.GetNavSteps();
        int partners = 0;
        for (CArticWrkEvnt* e : notes) {
            const std::uint32_t no = e->GetEvntNo();
            CArticWrkEvnt* found = w.GetWrkPrevChordInEvntPosArray(no, c.minOverlap);
            partners += found != nullptr;
            ASSERT_EQ(found, plain.PrevChord(no, c.minOverlap)) << "number " << no;
        }
        const std::uint64_t steps = w.GetNavSteps() - stepsBefore;
        EXPECT_GT(partners, 0);
        EXPECT_LT(steps, std::uint64_t{120} * kNotes) << steps;
    }
}

// The notes sounding during each note of a long part, asked per note as the rule loop does:
// the walk from number 0 passes over the ranges that end before the note.
TEST_F(CArticWrkNavTest, NotesSoundingDuringEachNoteOfALongSongStayFast)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    const int kNotes = 10000;
    // A bass note sounds under four melody notes.
    const std::vector<CArticWrkEvnt*> notes = AddMelodyOver(b, kNotes, 200, Under{4, 48, 950, 1});
    ASSERT_FALSE(HasFailure());

    const std::uint64_t stepsBefore = w.GetNavSteps();
    std::int64_t found = 0;
    for (CArticWrkEvnt* e : notes) {
        EvntList list;
        ASSERT_EQ(CArticWrkUtil::GetWrkHarmoNote(e, 0, &list), 0);
        found += list.GetCount();
    }
    const std::uint64_t steps = w.GetNavSteps() - stepsBefore;
    EXPECT_EQ(found, 2 * kNotes);  // the note and the bass note under it
    // The plain walk would look at half the model per note (over fifty million cells).
    EXPECT_LT(steps, std::uint64_t{300} * kNotes) << steps;
}

// Time, gate, status and measure edits of registered events rewrite their leaves: the index
// stays (the work per note stays small) and answers as the plain walks do. Edits in another
// model and of a detached event leave it alone.
TEST_F(CArticWrkNavTest, ValueEditsKeepTheIndexAndItsAnswers)
{
    WrkModelBuilder b;
    CArticWrk& w = b.Wrk();
    CArticWrkBlk* melody = WrkModelBuilder::Blk(b.AddTrk(1));
    CArticWrkBlk* accomp = WrkModelBuilder::Blk(b.AddTrk(2, 0));
    std::vector<CArticWrkEvnt*> notes;
    const int kNotes = 1500;
    for (int i = 0; i < kNotes; ++i) {
        notes.push_back(b.Note(melody, i * 240, static_cast<std::uint8_t>(60 + i % 12), 200));
        if (i % 4 == 0) b.Note(accomp, i * 240, 48, 960);
    }
    ASSERT_EQ(w.Renumber(), 0);
    WrkModelBuilder other;
    CArticWrkEvnt* foreign = other.Note(WrkModelBuilder::Blk(other.AddTrk(1)), 0, 60, 10);
    CArticWrkEvnt detached;
    for (CArticWrkEvnt* e : notes) {  // enough plain walks that the index is built
        EvntList list;
        w.GetAreaWrkEvntInEvntPosArray(e->GetTime() - 240, e->GetTime() + 240, 1, &list);
    }

    PlainWalks plain(w);
    std::mt19937 rnd(7);
    std::uint64_t steps = 0;
    for (int i = 0; i < kNotes; ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        CArticWrkEvnt* e = notes[static_cast<std::size_t>(i)];
        switch (i % 6) {
        case 0: e->SetTime(e->GetTime() + static_cast<std::int64_t>(rnd() % 480) - 240, 1); break;
        case 1: e->SetGateTime(static_cast<std::int64_t>(rnd() % 600)); break;
        case 2: e->SetStatus(rnd() % 2 ? 0x80 : 0x90); break;
        case 3: e->SetMeas(static_cast<std::uint32_t>(i / 8 + 1 + rnd() % 2), 1 + rnd() % 4, 0); break;
        case 4:
            foreign->SetTime(static_cast<std::int64_t>(rnd() % 1000), 1);
            foreign->SetEvntNo(static_cast<std::uint32_t>(rnd() % 50));
            break;
        default:
            detached.SetTime(i, 0);
            detached.SetEvntNo(static_cast<std::uint32_t>(i));
            break;
        }
        const std::int64_t t = e->GetTime(), reach = static_cast<std::int64_t>(rnd() % 700);
        const int filter = i % 2;
        const std::uint32_t no = e->GetEvntNo();
        const std::uint64_t stepsBefore = w.GetNavSteps();
        EvntList list;
        ASSERT_EQ(w.GetAreaWrkEvntInEvntPosArray(t - reach, t + reach, filter, &list), 0);
        std::int64_t rest = -1;
        const int restFound = w.GetWrkPrevRestInEvntPosArray(no, &rest);
        steps += w.GetNavSteps() - stepsBefore;
        EXPECT_EQ(Items(list), plain.Area(t - reach, t + reach, filter));
        std::int64_t expectRest = -1;
        EXPECT_EQ(restFound, plain.PrevRest(no, &expectRest));
        EXPECT_EQ(rest, expectRest);
    }
    // A dropped index would send each query over the cells (thousands per note).
    EXPECT_LT(steps, std::uint64_t{500} * kNotes) << steps;
}

// The model's indexes of its cells, each asked while the cells are as it saw them (no report)
// and after a change made behind its back (the audit reports it). Each change is put back before
// the model goes.
TEST_F(CArticWrkNavTest, AuditReportsCellsChangedBehindEachIndex)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct Case {
        const char* cache;
        void (*run)(WrkModelBuilder& b, bool changed);
    };
    const Case cases[] = {
        {"CArticWrkNavIndex",
         [](WrkModelBuilder& b, bool changed) {
             CArticWrk& w = b.Wrk();
             const std::vector<CArticWrkEvnt*> notes = AddLongPart(b, 100, 200);
             for (CArticWrkEvnt* e : notes) {  // enough plain walks that the index is built
                 EvntList list;
                 w.GetAreaWrkEvntInEvntPosArray(e->GetTime() - 240, e->GetTime() + 240, 1, &list);
             }
             const std::int64_t was = notes[50]->GetTime();
             if (changed) CArticWrkEvntSilentEdit::Move(notes[50], was + 100);
             for (int i = 0; i < 64; ++i) {  // the checks go over the leaves a few at a time
                 std::int64_t rest = 0;
                 w.GetWrkPrevRestInEvntPosArray(notes[60]->GetEvntNo(), &rest);
             }
             CArticWrkEvntSilentEdit::Move(notes[50], was);
         }},
        {"CArticWrkCcIndex",
         [](WrkModelBuilder& b, bool changed) {
             CArticWrk& w = b.Wrk();
             CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
             std::vector<CArticWrkEvnt*> ccs;
             for (int i = 0; i < 100; ++i) ccs.push_back(b.Cc(blk, i * 10, i % 2 ? 7 : 1, 64));
             const auto size = static_cast<std::uint32_t>(w.GetEvntPosArray()->GetSize());
             // A change of controller 7 becomes one of controller 1 unheard.
             if (changed) CArticWrkEvntSilentEdit::SetPost1(ccs[99], 1);
             for (int i = 0; i < 16; ++i) w.GetPrevCcInEvntPosArray(size, 5000, 1);
             CArticWrkEvntSilentEdit::SetPost1(ccs[99], 7);
         }},
        {"CArticWrkRegSet",
         [](WrkModelBuilder& b, bool changed) {
             CArticWrk& w = b.Wrk();
             CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
             std::vector<CArticWrkEvnt*> notes;
             for (int i = 0; i < 10; ++i) notes.push_back(b.Note(blk, i * 240, 60, 100));
             CArticPos* rec = nullptr;
             ASSERT_EQ(w.GetEvntPos(notes[5], &rec), 0);
             // The record of one note takes another note, the model not told.
             if (changed) rec->SetWrkEvnt(notes[6]);
             for (int i = 0; i < 16; ++i) w.IsEvntPos(notes[6]);
             rec->SetWrkEvnt(notes[5]);
         }},
        {"CArticWrkRenumberMemo",
         [](WrkModelBuilder& b, bool changed) {
             CArticWrk& w = b.Wrk();
             CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
             std::vector<CArticWrkEvnt*> notes;
             for (int i = 0; i < 10; ++i) notes.push_back(b.Note(blk, i * 240, 60, 100));
             ASSERT_EQ(w.Renumber(), 0);
             const std::uint32_t was = notes[3]->GetEvntNo();
             if (changed) CArticWrkEvntSilentEdit::Renumber(notes[3], was + 4);
             for (int i = 0; i < 16; ++i) w.Renumber();
             CArticWrkEvntSilentEdit::Renumber(notes[3], was);
         }},
    };
    for (const Case& c : cases) {
        for (const bool changed : {false, true}) {
            qvtest::AuditCatch caught;
            {
                WrkModelBuilder b;
                c.run(b, changed);
            }
            EXPECT_EQ(caught.Caught(c.cache), changed) << c.cache << (changed ? " after" : " before") << " the change: "
                                                       << caught.Caches();
        }
    }
}
