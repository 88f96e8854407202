/*
 * These tests run the list operations on loose events and on small models built in memory, and
 * mostly compare the resulting lists by pointer, so a copied pointer and a clone are told apart.
 * LooseList owns its events and destroys them at the end, while a plain List only borrows
 * pointers. Blocks, event numbers and registration come from WrkModelBuilder or from models put
 * together in the test. Outputs are often preloaded with a recognisable value, which shows whether
 * a call wrote to them.
 */
#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;
using Evs = std::vector<CArticWrkEvnt*>;

namespace {

// Events without block or model; the list deletes what is still in it at the end.
struct LooseList {
    // Owns its events. Tests that copy pointers out of it use a plain List, since a second owner
    // would delete them twice.
    List list;
    ~LooseList()
    {
        // Destroying comes before clearing; the other way round the pointers would be gone and the
        // events would leak.
        U::DelEvntList(&list);
        U::ClearEvntList(&list);
    }
    CArticWrkEvnt* Add(std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                       std::int64_t gate = 0)
    {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(status);
        e->SetTime(t, 0);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetGateTime(gate);
        list.AddTail(e);
        return e;
    }
    CArticWrkEvnt* Text(std::int64_t t, const char* text)
    {
        CArticWrkEvnt* e = Add(0xFF, t);
        // The terminator is not stored, so "SOD" has exactly the three bytes a marker needs.
        e->SetMeta(0x01, reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
        return e;
    }
};

} // namespace

TEST(CArticWrkUtilEvntList, RangeDeletionRemovesOnlyControllerChangesOfTheController)
{
    LooseList l;
    // Times 99 and 201 lie just outside the window, 100 and 200 exactly on its ends, which checks
    // that both ends are included.
    l.Add(0xB0, 99, 11);
    CArticWrkEvnt* pb = l.Add(0xE0, 150);
    l.Add(0xB0, 100, 11);
    CArticWrkEvnt* vol = l.Add(0xB0, 150, 7);
    l.Add(0xB0, 200, 11);
    CArticWrkEvnt* after = l.Add(0xB0, 201, 11);
    CArticWrkEvnt* before = l.list.GetHead();

    // A status other than 0xB0 is accepted but deletes nothing, so the pitch bend at 150 and the
    // other five events stay.
    EXPECT_EQ(U::DelEvntList(&l.list, 100, 200, 0xE0, 0), 0);
    EXPECT_EQ(l.list.GetCount(), 6);
    EXPECT_EQ(U::DelEvntList(&l.list, 100, 200, 0xB0, 11), 0);
    // The two changes at 100 and 200 are gone; the volume change at 150 is in the window but has
    // another controller.
    EXPECT_EQ(Events(l.list), (Evs{before, pb, vol, after}));
    EXPECT_EQ(U::DelEvntList(nullptr, 0, 1, 0xB0, 11), 1);

    // By position: everything after it goes, from the tail.
    U::DelEvntList(&l.list, l.list.FindIndex(1));
    // Index 1 is the pitch bend, so the event at 201 goes first and then the volume change.
    EXPECT_EQ(Events(l.list), (Evs{before, pb}));
}

// In a long part, each deletion over a window of a block's own list takes the same events as
// the whole walk would, and once the block keeps its time index it looks only at the window.
TEST(CArticWrkUtilEvntList, RangeDeletionInABlockWalksTheWindowOnly)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
    constexpr int kNotes = 600;
    for (int i = 0; i < kNotes; ++i) {
        const std::int64_t t = std::int64_t{i} * 120;
        m.Note(blk, t, static_cast<std::uint8_t>(40 + i % 30), 100);
        // The expression changes fall at t + 25, t + 50 and t + 75, so the window from t + 20 to t
        // + 60 takes two of the three.
        for (int k = 1; k <= 3; ++k) m.Cc(blk, t + 25 * k, 11, static_cast<std::uint8_t>(40 + k));
        // Shares its time with a deleted event and differs only in the controller number.
        m.Cc(blk, t + 50, 7, 90);
    }
    const auto count = [blk](std::uint8_t controller) {
        int n = 0;
        // Counts with a full walk of its own, independent of the deletion under test.
        for (CArticWrkEvnt* e : *blk->GetEvntList()) n += e->GetStatus() == 0xB0 && e->GetPost1() == controller;
        return n;
    };
    // Window [t + 20, t + 60] of every note: its first two expression changes, not the volume.
    std::uint64_t lateSteps = 0;
    for (int i = 0; i < kNotes; ++i) {
        const std::int64_t t = std::int64_t{i} * 120;
        const std::uint64_t before = m.Wrk().GetListSteps();
        ASSERT_EQ(U::DelEvntList(blk->GetEvntList(), t + 20, t + 60, 0xB0, 11), 0);
        // Steps are added up for the second half alone, leaving out the early deletions made
        // before the index is in use.
        if (i >= kNotes / 2) lateSteps += m.Wrk().GetListSteps() - before;
        // Each round removes two of the 1,800 changes: 1,798 are left after the first and 600
        // after the last.
        ASSERT_EQ(count(11), kNotes * 3 - 2 * (i + 1)) << "note " << i;
    }
    EXPECT_EQ(count(7), kNotes);
    // Per note, the note itself, one expression change and the volume change remain, 1,800 events
    // in total.
    EXPECT_EQ(blk->GetCount(), kNotes * 3);
    for (CArticWrkEvnt* e : *blk->GetEvntList()) {
        if (e->GetStatus() == 0xB0 && e->GetPost1() == 11) {
            // The survivor of each note is the change at t + 75.
            EXPECT_EQ(e->GetTime() % 120, 75);
        }
    }
    // The whole walk would look at 1,800 or more events per deletion.
    EXPECT_LT(lateSteps, static_cast<std::uint64_t>(kNotes / 2) * 12);
}

TEST(CArticWrkUtilEvntList, ByteListsHoldTheirOwnBytes)
{
    U::ByteList bytes;
    EXPECT_EQ(U::AddNoteList(&bytes, 60), 0);
    EXPECT_EQ(U::AddNoteList(&bytes, 64), 0);
    EXPECT_EQ(U::AddNoteList(nullptr, 1), 1);
    ASSERT_EQ(bytes.GetCount(), 2);
    EXPECT_EQ(*bytes.GetHead(), 60);
    EXPECT_EQ(*bytes.GetTail(), 64);
    // This frees the two cells and nulls the entries; the list has to be emptied separately.
    U::DelObList(&bytes);
    bytes.RemoveAll();
}

TEST(CArticWrkUtilEvntList, CopiesByStatusWindowAndClone)
{
    LooseList l;
    CArticWrkEvnt* cc11 = l.Add(0xB0, 100, 11, 90);
    CArticWrkEvnt* cc7 = l.Add(0xB0, 200, 7, 80);
    CArticWrkEvnt* pb = l.Add(0xE0, 300, 0, 64);
    CArticWrkEvnt* late11 = l.Add(0xB0, 400, 11, 70);
    // The tempo event at 250 comes after the one at 400, so the list is not in time order and the
    // copies must not rely on it.
    CArticWrkEvnt* tempo = l.Add(0xFF, 250);
    const std::uint8_t body[3] = {7, 0xA1, 0x20};
    tempo->SetMeta(0x51, body, 3);

    List all;
    U::CopyEvntList(&l.list, &all);
    EXPECT_EQ(Events(all), Events(l.list));

    List pointers;
    // The window ends one tick before the second change of controller 11 at 400, so one pointer is
    // expected.
    U::CopyEvntList(&l.list, &pointers, 0xB0, 11, 0, 399, 0);
    EXPECT_EQ(Events(pointers), (Evs{cc11}));
    // The window is a single tick, and the result is appended to what the list already holds.
    U::CopyMetaEvntList(&l.list, &pointers, 0xFF, 0x51, 250, 250);
    EXPECT_EQ(Events(pointers), (Evs{cc11, tempo}));

    // Clones belong to the caller, hence a LooseList that destroys them.
    LooseList clones;
    U::CopyEvntList(&l.list, &clones.list, 0xB0, 11);
    U::CopyEvntList(&l.list, &clones.list, 0xE0, 99);  // the controller only counts for 0xB0
    U::CopyEvntList(&l.list, &clones.list, 0xFF, 0, 0, 1000, 1);
    const Evs c = Events(clones.list);
    ASSERT_EQ(c.size(), 4u);
    // The three calls append one after the other, so the clones follow the order of the calls and,
    // within a call, that of the source.
    const Evs sources{cc11, late11, pb, tempo};
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NE(c[i], sources[i]);
        // A clone belongs to no block, whatever its source.
        EXPECT_EQ(c[i]->GetOwner(), nullptr);
        EXPECT_EQ(c[i]->GetStatus(), sources[i]->GetStatus());
        EXPECT_EQ(c[i]->GetTime(), sources[i]->GetTime());
        EXPECT_EQ(c[i]->GetPost2(), sources[i]->GetPost2());
    }
    std::uint8_t* data = nullptr;
    std::uint8_t type = 0;
    ASSERT_EQ(c[3]->GetMeta(&type, &data), 3u);
    EXPECT_EQ(type, 0x51);
    // The bytes must be equal but stored elsewhere than in the array they were set from.
    EXPECT_NE(data, body);
    EXPECT_EQ(std::memcmp(data, body, 3), 0);
    (void)cc7;
}

TEST(CArticWrkUtilEvntList, TemplateCopyMeasuresThePhraseWithItsMarkers)
{
    struct Case {
        const char* name;
        bool sod;        // "SOD" at 240
        bool eod;        // "EOD" at 1500
        std::int64_t start, end;
    };
    // The end of 2080 is the last note's 1600 plus its gate of 480. The notes are copied in each
    // case; the markers change just the measured range.
    const Case cases[] = {
        {"notes alone", false, false, 0, 2080},
        {"SOD overrides the first note", true, false, 240, 2080},
        {"EOD fixes the end", false, true, 0, 1500},
        {"both markers", true, true, 240, 1500},
    };
    for (const Case& c : cases) {
        LooseList l;
        CArticWrkEvnt* n0 = l.Add(0x90, 0, 60, 100, 480);
        if (c.sod) l.Text(240, "SOD");
        l.Add(0xB0, 300, 11);
        CArticWrkEvnt* n1 = l.Add(0x90, 960, 62, 100, 480);
        if (c.eod) l.Text(1500, "EOD");
        CArticWrkEvnt* n2 = l.Add(0x90, 1600, 64, 100, 480);  // after an "EOD" no longer extends
        // Four bytes make no marker, so the start must not move to 1700.
        l.Text(1700, "SODX");
        List out;
        // The value -1 is no possible result here, so it would show an output that was not
        // written.
        std::int64_t start = -1;
        std::int64_t end = -1;
        // The last note begins inside the window and ends beyond it, and still counts with its
        // full gate.
        U::CopyEvntList(&l.list, &out, 0x90, 0, 0, 1700, &start, &end, 0);
        EXPECT_EQ(Events(out), (Evs{n0, n1, n2})) << c.name;
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }

    // Only an "EOD" in the window: it gives both ends; nothing copied.
    LooseList l;
    l.Add(0x90, 0, 60, 100, 480);
    l.Text(960, "EOD");
    List out;
    std::int64_t start = -1, end = -1;
    // The window starts at 100 and so leaves out the note at 0; even inside, it would not match
    // the wanted 0xB0.
    U::CopyEvntList(&l.list, &out, 0xB0, 11, 100, 2000, &start, &end, 1);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(start, 960);
    EXPECT_EQ(end, 960);
}

TEST(CArticWrkUtilEvntList, StoreCreatesShiftedCopiesInTheBlock)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
    // An event already in the block at time 0, to show where a stored event of equal time goes.
    m.Note(blk, 0, 40, 10);
    LooseList l;
    l.Add(0x90, 200, 60, 100, 120);
    // This meta event and the null entry further down have to be skipped without making the call
    // fail.
    l.Add(0xFF, 300);
    CArticWrkEvnt* sys = l.Add(0xF0, 2000);
    const std::uint8_t body[4] = {0x43, 0x10, 0x4C, 0xF7};
    sys->SetSys(body, 4);
    l.list.AddTail(nullptr);

    // The offset moves 200 to -300, which is raised to 0, and 2000 to 1500.
    EXPECT_EQ(U::StoreEvntList(&m.Wrk(), blk, &l.list, -500), 0);
    const Evs evs = Events(blk);
    ASSERT_EQ(evs.size(), 3u);
    CArticWrkEvnt* note = evs[1];  // raised to 0, after the lower note already there
    EXPECT_EQ(note->GetTime(), 0);
    EXPECT_EQ(note->GetPost1(), 60);
    EXPECT_EQ(note->GetGateTime(), 120);
    EXPECT_EQ(note->GetCreate(), 1);
    EXPECT_EQ(evs[2]->GetTime(), 1500);
    std::uint32_t meas = 0, beat = 0, tick = 0;
    // Measure and beat count from 1. With 480 ticks to a beat, 1500 is three full beats plus 60
    // ticks, hence beat 4, tick 60.
    evs[2]->GetMeas(&meas, &beat, &tick);
    EXPECT_EQ(meas, 1u);
    EXPECT_EQ(beat, 4u);
    EXPECT_EQ(tick, 60u);
    std::uint8_t* data = nullptr;
    ASSERT_EQ(evs[2]->GetSys(&data), 4u);
    EXPECT_NE(data, nullptr);
    // The data bytes have to survive the way through the record into the new event.
    EXPECT_EQ(std::memcmp(data, body, 4), 0);
    for (CArticWrkEvnt* e : {evs[1], evs[2]})
        EXPECT_EQ(m.Wrk().GetEvntInEvntPosArray(e->GetEvntNo(), 1), e);
    // New events get numbers of their own instead of sharing one.
    EXPECT_NE(evs[1]->GetEvntNo(), evs[2]->GetEvntNo());

    LooseList metas;
    metas.Add(0xFF, 0);
    // With nothing but a meta event no copy is made, which is reported as failure.
    EXPECT_EQ(U::StoreEvntList(&m.Wrk(), blk, &metas.list, 0), 1);
    List empty;
    EXPECT_EQ(U::StoreEvntList(&m.Wrk(), blk, &empty, 0), 1);
    EXPECT_EQ(U::StoreEvntList(nullptr, blk, &l.list, 0), 1);
    // The three failed calls must have left the block as it was: one old event and two stored
    // ones.
    EXPECT_EQ(blk->GetCount(), 3);
}

TEST(CArticWrkUtilEvntList, BracketsATimeOrAKey)
{
    // Times rise while keys fall, so the same list serves both searches.
    LooseList l;
    CArticWrkEvnt* a = l.Add(0x90, 100, 72);
    CArticWrkEvnt* b = l.Add(0x90, 200, 64);
    CArticWrkEvnt* c = l.Add(0x90, 300, 60);
    struct Case {
        std::int64_t t;
        CArticWrkEvnt* a;
        CArticWrkEvnt* b;
    };
    // An exact match gives a alone, a value in between gives both neighbours, and a value outside
    // gives b alone, the last event, even for 50, which lies before the first.
    for (const Case& k : {Case{200, b, nullptr}, Case{150, a, b}, Case{100, a, nullptr}, Case{300, c, nullptr},
                          Case{400, nullptr, c}, Case{50, nullptr, c}}) {
        // Both outputs start as a, so a null result proves that the call reset them.
        CArticWrkEvnt* x = a;
        CArticWrkEvnt* y = a;
        U::SearchWrkEvntList(&l.list, k.t, &x, &y);
        EXPECT_EQ(x, k.a) << k.t;
        EXPECT_EQ(y, k.b) << k.t;
    }
    // Keys of a descending list.
    CArticWrkEvnt* x = nullptr;
    CArticWrkEvnt* y = nullptr;
    // The cast selects the key overload. Key 70 lies between 72 and 64, a falling pair that only
    // the key search accepts.
    U::SearchWrkEvntList(&l.list, static_cast<std::uint8_t>(70), &x, &y);
    EXPECT_EQ(x, a);
    EXPECT_EQ(y, b);
    // Key 60 belongs to the last event and is found as the second of its pair.
    U::SearchWrkEvntList(&l.list, static_cast<std::uint8_t>(60), &x, &y);
    EXPECT_EQ(x, c);
    EXPECT_EQ(y, nullptr);

    // One event: no pair, so only b is set.
    LooseList one;
    CArticWrkEvnt* only = one.Add(0x90, 100);
    // The time matches exactly, yet a single event has no neighbour to be compared with.
    U::SearchWrkEvntList(&one.list, static_cast<std::int64_t>(100), &x, &y);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, only);
    // y still holds the event of the previous search, so null shows that it is reset for a missing
    // list too.
    U::SearchWrkEvntList(nullptr, static_cast<std::int64_t>(100), &x, &y);
    EXPECT_EQ(y, nullptr);

    // Only the key bracket accepts a descending pair; a time between descending times is not found.
    LooseList down;
    down.Add(0x90, 300, 60);
    CArticWrkEvnt* low = down.Add(0x90, 100, 72);
    U::SearchWrkEvntList(&down.list, static_cast<std::int64_t>(200), &x, &y);
    // 200 lies between 300 and 100, but the time search wants a rising pair, so it ends with the
    // last event in b.
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, low);
}

TEST(CArticWrkUtilEvntList, SortByKeyIsStableAscendingAndNewestFirstDescending)
{
    LooseList src;
    CArticWrkEvnt* k60a = src.Add(0x90, 0, 60);
    CArticWrkEvnt* k64 = src.Add(0x90, 0, 64);
    CArticWrkEvnt* k60b = src.Add(0x90, 0, 60);

    List desc;
    // Single insertions: going down, the newer 60 is placed before the older one.
    for (CArticWrkEvnt* e : {k60a, k64, k60b}) U::SortByKey(&desc, e, 0);
    EXPECT_EQ(Events(desc), (Evs{k64, k60b, k60a}));
    List asc;
    for (CArticWrkEvnt* e : {k60a, k64, k60b}) U::SortByKey(&asc, e, 1);
    EXPECT_EQ(Events(asc), (Evs{k60a, k60b, k64}));

    List whole;
    U::CopyEvntList(&src.list, &whole);
    EXPECT_EQ(U::SortByKey(&whole, 0), 0);
    EXPECT_EQ(Events(whole), (Evs{k64, k60b, k60a}));
    EXPECT_EQ(U::SortByKey(&whole, 1), 0);
    // The order of equal keys comes from the list as it was, here 60b before 60a after the
    // descending sort, not from the first insertion.
    EXPECT_EQ(Events(whole), (Evs{k60b, k60a, k64}));
    EXPECT_EQ(U::SortByKey(nullptr, 1), 1);
    // A null event is not inserted, and no position comes back.
    EXPECT_EQ(U::SortByKey(&whole, nullptr, 1), nullptr);
}

TEST(CArticWrkUtilEvntList, ExtremesTakeTheFirstOfEqualCandidates)
{
    LooseList l;
    l.list.AddTail(nullptr);
    CArticWrkEvnt* a = l.Add(0x90, 100, 64);
    CArticWrkEvnt* b = l.Add(0x90, 300, 60);
    CArticWrkEvnt* c = l.Add(0x90, 300, 60);
    CArticWrkEvnt* d = l.Add(0x90, 100, 64);
    // Expected by mode: earliest, latest, lowest key, highest key. The later equals c and d must
    // never win.
    const Evs want{a, b, b, a};
    for (int mode = 0; mode < 4; ++mode) {
        CArticWrkEvnt* out = nullptr;
        U::GetEvnt(&l.list, mode, &out);
        EXPECT_EQ(out, want[static_cast<std::size_t>(mode)]) << mode;
    }
    // Starts as c, so an unknown mode and a list of nulls can both be seen to leave it alone.
    CArticWrkEvnt* out = c;
    U::GetEvnt(&l.list, 4, &out);
    EXPECT_EQ(out, c);
    List nulls;
    nulls.AddTail(nullptr);
    U::GetEvnt(&nulls, 0, &out);
    EXPECT_EQ(out, c);
    (void)d;
}

TEST(CArticWrkUtilEvntList, NoteTimeRangeWithMarkers)
{
    struct Case {
        const char* name;
        bool notes, sod, eod;
        int result;
        std::int64_t start, end;
    };
    const Case cases[] = {
        {"notes", true, false, false, 0, 0, 960},
        {"notes and EOD", true, false, true, 0, 0, 1920},
        {"notes and SOD", true, true, false, 0, 240, 960},
        {"EOD alone", false, false, true, 0, 0xFFFFFFFFLL, 1920},
        {"SOD alone", false, true, false, 1, -1, -1},
        {"nothing of use", false, false, false, 1, -1, -1},
    };
    for (const Case& c : cases) {
        LooseList l;
        l.Add(0xB0, 10, 11);
        if (c.notes) {
            l.Add(0x90, 480, 60, 100, 480);
            // This note starts earlier but ends sooner than the one before it, so start and end
            // come from different notes: 0 and 480 + 480 = 960.
            l.Add(0x90, 0, 62, 100, 240);
            // If it counted, the end would be 2240.
            l.Add(0x91, 2000, 62, 100, 240);  // only status 0x90 counts
        }
        if (c.sod) l.Text(240, "SOD");
        if (c.eod) {
            l.Text(1000, "EOD");
            l.Text(1920, "EOD");  // the last marker wins
        }
        // In the failing cases both outputs have to keep this -1.
        std::int64_t start = -1;
        std::int64_t end = -1;
        EXPECT_EQ(U::GetNoteTimeRange(&l.list, &start, &end), c.result) << c.name;
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
    List empty;
    std::int64_t s = 0, e = 0;
    EXPECT_EQ(U::GetNoteTimeRange(&empty, &s, &e), 1);
    EXPECT_EQ(U::GetNoteTimeRange(nullptr, &s, &e), 1);
}

TEST(CArticWrkUtilEvntList, SwapsExchangeAFieldWithANoteInformationSlot)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
    CArticWrkEvnt* e = m.Note(blk, 480, 60, 240, 100);

    // 200 is above the data byte range, so the velocity becomes 127 while the slot receives the
    // old 100.
    e->SetNoteInfo(9, 200);
    EXPECT_EQ(U::SwapVelo(e, 9), 0);
    EXPECT_EQ(e->GetPost2(), 127);
    EXPECT_EQ(e->GetNoteInfo(9), 100);
    // A negative value is raised to key 0, the other end of the range.
    e->SetNoteInfo(0, -5);
    EXPECT_EQ(U::SwapNote(e, 0), 0);
    EXPECT_EQ(e->GetPost1(), 0);
    EXPECT_EQ(e->GetNoteInfo(0), 60);
    // 2400 is one measure of 1920 ticks plus one beat of 480, so the event lands on measure 2,
    // beat 2.
    e->SetNoteInfo(1, 1920 + 480);
    EXPECT_EQ(U::SwapOnTime(e, 1), 0);
    EXPECT_EQ(e->GetTime(), 2400);
    std::uint32_t meas = 0, beat = 0;
    e->GetMeas(&meas, &beat, nullptr);
    EXPECT_EQ(meas, 2u);
    EXPECT_EQ(beat, 2u);
    EXPECT_EQ(e->GetNoteInfo(1), 480);
    // A gate time cannot be negative either and ends as 0.
    e->SetNoteInfo(2, -1);
    EXPECT_EQ(U::SwapGateTime(e, 2), 0);
    EXPECT_EQ(e->GetGateTime(), 0);
    EXPECT_EQ(e->GetNoteInfo(2), 240);

    // The slots just outside 0 to 9, on either side.
    for (int slot : {10, -1}) {
        EXPECT_EQ(U::SwapVelo(e, slot), 1);
        EXPECT_EQ(U::SwapOnTime(e, slot), 1);
    }
    EXPECT_EQ(U::SwapGateTime(nullptr, 0), 1);
    // The rejected calls must not have touched the velocity set by the first swap.
    EXPECT_EQ(e->GetPost2(), 127);
}

TEST(CArticWrkUtilEvntList, RelinkFindsTheEventsOfTheSameNumbersInAnotherModel)
{
    WrkModelBuilder a;
    CArticWrkBlk* ba = WrkModelBuilder::Blk(a.AddTrk(1));
    CArticWrkEvnt* a0 = a.Note(ba, 0, 60, 10);
    CArticWrkEvnt* a1 = a.Note(ba, 480, 62, 10);
    CArticWrkEvnt* a2 = a.Note(ba, 960, 64, 10);

    WrkModelBuilder b;
    CArticWrkBlk* bb = WrkModelBuilder::Blk(b.AddTrk(1));
    CArticWrkEvnt* b0 = b.Note(bb, 0, 60, 10);
    CArticWrkEvnt* b1 = b.Note(bb, 480, 62, 10);
    // The rest depends on both models giving out the same numbers, so this is checked first; the
    // third number exists in the first model alone.
    ASSERT_EQ(b0->GetEvntNo(), a0->GetEvntNo());
    ASSERT_EQ(b1->GetEvntNo(), a1->GetEvntNo());

    List src;
    // The order differs from time and number order, so the result shows that relinking follows the
    // source list.
    for (CArticWrkEvnt* e : {a1, a2, a0}) src.AddTail(e);
    List dst;
    U::ReLinkEvntList(&b.Wrk(), &src, &dst);
    EXPECT_EQ(Events(dst), (Evs{b1, b0}));
    // In place: the same events in the same order, the missing number and a null dropped.
    List inPlace;
    for (CArticWrkEvnt* e : {a1, a2, static_cast<CArticWrkEvnt*>(nullptr), a0}) inPlace.AddTail(e);
    U::ReLinkEvntList(&b.Wrk(), &inPlace, &inPlace);
    EXPECT_EQ(Events(inPlace), (Evs{b1, b0}));

    List dst2;
    // Unlike the plain relink, the unknown number gets a placeholder in the middle instead of
    // being dropped.
    U::ReLinkEvntList2(&b.Wrk(), &src, &dst2);
    const Evs got = Events(dst2);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], b1);
    EXPECT_EQ(got[2], b0);
    CArticWrkEvnt* holder = got[1];
    EXPECT_EQ(holder->GetOwner(), nullptr);
    EXPECT_EQ(holder->GetEvntNo(), a2->GetEvntNo());
    CArticWrkEvnt* stored = nullptr;
    // The placeholder has to be registered in the second model, not merely listed.
    EXPECT_EQ(b.Wrk().GetEvntPos(a2->GetEvntNo(), &stored), 0);
    EXPECT_EQ(stored, holder);
    // The plain re-link now finds the placeholder through its registration.
    List again;
    U::ReLinkEvntList(&b.Wrk(), &src, &again);
    EXPECT_EQ(Events(again), (Evs{b1, holder, b0}));
    // Unregistered before it is deleted, so that the model keeps no pointer to a dead event.
    b.Wrk().DeleteEvntPos(holder);
    delete holder;
    // Without a model nothing is appended, and the three entries stay.
    U::ReLinkEvntList(nullptr, &src, &again);
    EXPECT_EQ(again.GetCount(), 3);
}

TEST(CArticWrkUtilEvntList, ReLinkPlaceholdersBelongToTheModelThatRegistersThem)
{
    // Lives outside the model's scope. Its partner link goes to null when the partner is
    // destroyed, so it shows whether the placeholder is still alive.
    CArticWrkEvnt watcher;
    List src;
    // These two live on the stack and the list merely points at them, so nothing may delete them
    // through it.
    CArticWrkEvnt a(nullptr, 5);
    CArticWrkEvnt b(nullptr, 6);
    src.AddTail(&a);
    src.AddTail(&b);
    List dst;
    {
        CArticErr::DispErrDlg(0);
        WrkModelBuilder m;
        // Number 6 is taken by an event without a place: that placeholder is linked, and no
        // second one is made.
        auto* taken = new CArticWrkEvnt(nullptr, 6);
        ASSERT_EQ(m.Wrk().SetEvntPos(taken), 0);
        U::ReLinkEvntList2(&m.Wrk(), &src, &dst);
        // Number 5 gets a new placeholder, number 6 the one registered above.
        ASSERT_EQ(dst.GetCount(), 2);
        EXPECT_EQ(dst.GetTail(), taken);
        watcher.SetSeqWrkEvnt(dst.GetHead());
        EXPECT_EQ(dst.GetHead()->GetRegWrk(), &m.Wrk());
        U::ClearEvntList(&dst);  // the list holder lets go; the model still owns the placeholder
        EXPECT_NE(watcher.GetSeqWrkEvnt(), nullptr);
        CArticErr::Delete();
    }
    EXPECT_EQ(watcher.GetSeqWrkEvnt(), nullptr);  // deleted with its model
}

TEST(CArticWrkUtilEvntList, MergeCopiesTheSelectedTracksIntoOneBlock)
{
    WrkModelBuilder m;
    CArticWrkBlk* b1 = WrkModelBuilder::Blk(m.AddTrk(1, 1));
    // This track is not selected, so its note must not appear in the merge.
    CArticWrkBlk* b2 = WrkModelBuilder::Blk(m.AddTrk(2, 0));
    CArticWrkBlk* b3 = WrkModelBuilder::Blk(m.AddTrk(3, 1));
    CArticWrkEvnt* x = m.Note(b1, 480, 60, 10);
    CArticWrkEvnt* y = m.Cc(b3, 480, 7, 1);
    CArticWrkEvnt* z = m.Note(b3, 0, 50, 10);
    m.Note(b2, 0, 40, 10);

    // The target is a model of its own: sources come from one model and the copies are registered
    // in the other.
    CArticWrk target;
    auto* trk = new CArticWrkTrk(&target, 5, 0, 0);
    target.AddTail(trk);
    EXPECT_EQ(U::MergeTrkEvnt(&m.Wrk(), trk, 1), 0);
    // The track had no block, so the block made by the merge is its first and is found at index 0.
    ASSERT_EQ(trk->GetCount(), 1);
    CArticWrkBlk* blk = trk->Get(0);
    EXPECT_EQ(blk->GetBlkNo(), 0u);
    const Evs evs = Events(blk);
    ASSERT_EQ(evs.size(), 3u);
    // Inserted before the events already at their time: y goes before x.
    const Evs sources{z, y, x};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(evs[i]->GetEvntNo(), sources[i]->GetEvntNo());
        EXPECT_EQ(evs[i]->GetTime(), sources[i]->GetTime());
        // With link set, each source points to its copy and the copy to nothing.
        EXPECT_EQ(sources[i]->GetSeqWrkEvnt(), evs[i]);
        EXPECT_EQ(evs[i]->GetSeqWrkEvnt(), nullptr);
        EXPECT_EQ(target.GetEvntInEvntPosArray(evs[i]->GetEvntNo(), 1), evs[i]);
    }
    EXPECT_EQ(U::MergeTrkEvnt(nullptr, trk, 0), 1);
    EXPECT_EQ(U::MergeTrkEvnt(&m.Wrk(), nullptr, 0), 1);

    // The partner's number passes to the events whose partner lies in the given model.
    List list;
    for (CArticWrkEvnt* e : evs) list.AddTail(e);
    // The partners are crossed on purpose, so the copy of z has to take the number of y and the
    // other way round. The third copy has no partner and keeps its number.
    evs[0]->SetSeqWrkEvnt(y);
    evs[1]->SetSeqWrkEvnt(z);
    EXPECT_EQ(U::UpdateEvntNoByArticSuite(&m.Wrk(), &target, &list), 0);
    EXPECT_EQ(evs[0]->GetEvntNo(), y->GetEvntNo());
    EXPECT_EQ(evs[1]->GetEvntNo(), z->GetEvntNo());
    EXPECT_EQ(evs[2]->GetEvntNo(), x->GetEvntNo());
    EXPECT_EQ(U::UpdateEvntNoByArticSuite(&m.Wrk(), nullptr, &list), 1);
    // Put the numbers back so that the model's registration stays consistent.
    evs[0]->SetEvntNo(z->GetEvntNo());
    evs[1]->SetEvntNo(y->GetEvntNo());
}

TEST(CArticWrkUtilEvntList, MergeGivesTheOrderOfOneSortBeforeAfterTheOther)
{
    // Equal times across tracks and blocks, and a target block (list index 1) that already
    // holds events at some of those times.
    WrkModelBuilder m;
    CArticWrkTrk* s1 = m.AddTrk(1, 1);
    CArticWrkBlk* b1 = WrkModelBuilder::Blk(s1);
    CArticWrkBlk* b1b = m.AddBlk(s1);
    CArticWrkBlk* b3 = WrkModelBuilder::Blk(m.AddTrk(3, 1));
    for (std::int64_t t : {0, 480, 480, 960}) m.Note(b1, t, static_cast<std::uint8_t>(60 + t / 480), 10);
    m.Cc(b1, 480, 7, 1);
    m.Note(b1b, 480, 40, 10);
    m.Pb(b1b, 1440, 5);
    m.Cc(b3, 0, 11, 3);
    m.Note(b3, 480, 30, 10);
    m.Note(b3, 2000, 30, 10);

    // Merged into a target, and by hand with SortBefore into a reference block.
    auto build = [](CArticWrk& wrk) {
        auto* trk = new CArticWrkTrk(&wrk, 5, 0, 0);
        wrk.AddTail(trk);
        // This first block stays empty, because the merge works on the block at index 1.
        trk->NewBlk();
        CArticWrkBlk* blk = trk->NewBlk();
        std::uint32_t no = 1000;
        for (std::int64_t t : {0, 480, 1440}) {
            auto* e = new CArticWrkEvnt(blk, no++);
            e->SetStatus(0xB0);
            e->SetTime(t, 0);
            blk->Sort(e, 1);
        }
        return trk;
    };
    CArticWrk target;
    CArticWrkTrk* trk = build(target);
    CArticWrk reference;
    // The second model starts out identical, so any difference comes from how the copies are
    // inserted.
    CArticWrkBlk* ref = build(reference)->Get(1);
    for (CArticWrkBlk* b : {b1, b1b, b3}) {
        for (CArticWrkEvnt* src : Events(b)) {
            auto* copy = new CArticWrkEvnt(ref, src->GetEvntNo());
            *copy = *src;
            // One insertion per copy, in source order, is the plain but slower way whose result
            // the merge has to match.
            ref->SortBefore(copy, 1);
        }
    }

    EXPECT_EQ(U::MergeTrkEvnt(&m.Wrk(), trk, 0), 0);
    ASSERT_EQ(trk->GetCount(), 2);
    CArticWrkBlk* got = trk->Get(1);
    const Evs want = Events(ref);
    const Evs have = Events(got);
    ASSERT_EQ(have.size(), want.size());
    // The two lists hold different objects, so numbers and times are compared instead of pointers.
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(have[i]->GetEvntNo(), want[i]->GetEvntNo()) << i;
        EXPECT_EQ(have[i]->GetTime(), want[i]->GetTime()) << i;
        // The position kept in each event has to be its real place in the list, also for events
        // inserted in the middle.
        EXPECT_EQ(have[i]->GetPosEvnt(), got->GetEvntList()->Find(have[i])) << i;
        EXPECT_EQ(target.GetEvntInEvntPosArray(have[i]->GetEvntNo(), 1), have[i]) << i;
    }
    // The block at index 0 must have stayed out of the merge.
    EXPECT_EQ(trk->Get(0)->GetCount(), 0);

    // A track with one block gets a second one, numbered 0.
    CArticWrk other;
    auto* one = new CArticWrkTrk(&other, 6, 0, 0);
    other.AddTail(one);
    one->NewBlk();
    EXPECT_EQ(U::MergeTrkEvnt(&m.Wrk(), one, 0), 0);
    ASSERT_EQ(one->GetCount(), 2);
    EXPECT_EQ(one->Get(0)->GetCount(), 0);
    EXPECT_EQ(one->Get(1)->GetBlkNo(), 0u);
    // The same ten copies, without the three events that the other target held beforehand.
    EXPECT_EQ(one->Get(1)->GetCount(), static_cast<int>(want.size()) - 3);
}
