#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;
using Evs = std::vector<CArticWrkEvnt*>;

namespace {

// Three part tracks: 1 and 3 selected, 2 not. After Renumber the event numbers follow time:
// 0 a0 (t1, 0) · 1 cc (t1, 0) · 2 b0 (t2, 240) · 3 a1 (t1, 480) · 4 c0 (t3, 600) ·
// 5 b1 (t2, 720) · 6 a2 (t1, 960)
class NavModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        t1 = m.AddTrk(1, 1);
        t2 = m.AddTrk(2, 0);
        t3 = m.AddTrk(3, 1);
        blk1 = WrkModelBuilder::Blk(t1);
        blk2 = WrkModelBuilder::Blk(t2);
        blk3 = WrkModelBuilder::Blk(t3);
        a0 = m.Note(blk1, 0, 60, 240);
        cc = m.Cc(blk1, 0, 11, 100);
        a1 = m.Note(blk1, 480, 62, 240);
        a2 = m.Note(blk1, 960, 64, 480);
        b0 = m.Note(blk2, 240, 50, 240);
        b1 = m.Note(blk2, 720, 52, 240);
        c0 = m.Note(blk3, 600, 70, 120);
        ASSERT_EQ(m.Wrk().Renumber(), 0);
        ASSERT_EQ((Evs{a0, cc, b0, a1, c0, b1, a2}), Numbered());
    }

    Evs Numbered()
    {
        Evs out;
        for (std::uint32_t n = 0; n < 7; ++n) out.push_back(m.Wrk().GetEvntInEvntPosArray(n, 1));
        return out;
    }

    WrkModelBuilder m;
    CArticWrkTrk *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
    CArticWrkBlk *blk1 = nullptr, *blk2 = nullptr, *blk3 = nullptr;
    CArticWrkEvnt *a0 = nullptr, *cc = nullptr, *a1 = nullptr, *a2 = nullptr;
    CArticWrkEvnt *b0 = nullptr, *b1 = nullptr, *c0 = nullptr;
};

} // namespace

TEST_F(NavModel, BlockWalksStayInTheBlockAndOnTheString)
{
    EXPECT_EQ(U::GetNextNoteEvnt(a0), a1);  // no fingering on either: same string
    EXPECT_EQ(U::GetPrevNoteEvnt(a2), a1);
    EXPECT_EQ(U::GetNextNoteEvnt(a2), nullptr);
    EXPECT_EQ(U::GetPrevNoteEvnt(a0), nullptr);
    EXPECT_EQ(U::GetNextNoteEvnt(cc), a1);  // the start need not be a note

    // Strings 2 and 3: the walk from the first skips the second.
    a0->SetFngrInfo(0, 2, 0, 0);
    a1->SetFngrInfo(0, 3, 0, 0);
    a2->SetFngrInfo(0, 2, 0, 0);
    EXPECT_EQ(U::GetNextNoteEvnt(a0), a2);
    EXPECT_EQ(U::GetPrevNoteEvnt(a2), a0);
    EXPECT_EQ(U::GetNextNoteEvnt(a1), nullptr);

    CArticWrkEvnt loose;
    loose.SetStatus(0x90);
    EXPECT_EQ(U::GetNextNoteEvnt(&loose), nullptr);
    EXPECT_EQ(U::GetNextNoteEvnt(nullptr), nullptr);
}

TEST_F(NavModel, BlockListWalksAppendNearestFirst)
{
    List list;
    EXPECT_EQ(U::GetNextNote(a0, 3, &list), 1);  // only two later notes: both kept
    EXPECT_EQ(Events(list), (Evs{a1, a2}));
    list.RemoveAll();
    EXPECT_EQ(U::GetNextNote(a0, 2, &list), 0);
    EXPECT_EQ(Events(list), (Evs{a1, a2}));
    list.RemoveAll();
    EXPECT_EQ(U::GetPrevNote(a2, 1, &list), 0);
    EXPECT_EQ(U::GetPrevNote(a2, 5, &list), 1);
    EXPECT_EQ(Events(list), (Evs{a1, a1, a0}));

    list.RemoveAll();
    EXPECT_EQ(U::GetNextNote(a0, 0, &list), 1);
    EXPECT_EQ(U::GetNextNote(nullptr, 1, &list), 1);
    EXPECT_EQ(U::GetNextNote(a0, 1, static_cast<List*>(nullptr)), 1);
    EXPECT_EQ(U::GetNextNote(a0, 1, static_cast<U::NoteSink*>(nullptr)), 1);
    EXPECT_TRUE(list.IsEmpty());
}

// The sink forms hand over the notes the list forms append, in the same order.
TEST_F(NavModel, SinkFormsTakeTheNotesOfTheListForms)
{
    struct Collect final : U::NoteSink {
        Evs got;
        void Add(CArticWrkEvnt* e) override { got.push_back(e); }
    };
    using ListForm = int (*)(CArticWrkEvnt*, int, List*);
    using SinkForm = int (*)(CArticWrkEvnt*, int, U::NoteSink*);
    struct Case {
        ListForm list;
        SinkForm sink;
        CArticWrkEvnt* from;
        int count;
    };
    const Case cases[] = {
        {&U::GetNextNote, &U::GetNextNote, a0, 3},       {&U::GetPrevNote, &U::GetPrevNote, a2, 1},
        {&U::GetWrkNextNote, &U::GetWrkNextNote, a0, 5}, {&U::GetWrkPrevNote, &U::GetWrkPrevNote, a2, 2},
        {&U::GetWrkNextNote, &U::GetWrkNextNote, a0, 0},
    };
    for (const Case& c : cases) {
        List list;
        Collect sink;
        EXPECT_EQ(c.sink(c.from, c.count, &sink), c.list(c.from, c.count, &list));
        EXPECT_EQ(sink.got, Events(list));
    }
}

TEST_F(NavModel, ProbWalksTakeOnlyNotesWithAPositiveResult)
{
    a2->SetProb(3, 0.5);
    c0->SetProb(3, 0.25);
    b1->SetProb(3, 1.0);
    a1->SetProb(4, 1.0);
    EXPECT_EQ(U::GetNextProbNote(a0, 3), a2);
    EXPECT_EQ(U::GetPrevProbNote(a2, 4), a1);
    EXPECT_EQ(U::GetNextProbNote(a0, -1), nullptr);
    EXPECT_EQ(U::GetWrkNextProbNote(a0, 3), c0);  // b1 lies in the unselected track
    EXPECT_EQ(U::GetAllPrevProbNote(a2, 3), b1);
    EXPECT_EQ(U::GetAllNextProbNote(a0, 3), c0);
    EXPECT_EQ(U::GetWrkPrevProbNote(a2, 3), c0);
    EXPECT_EQ(U::GetWrkPrevProbNote(a2, -1), nullptr);
}

TEST_F(NavModel, SelectedTrackWalksSkipUnselectedTracksAndAllTrackWalksDoNot)
{
    EXPECT_EQ(U::GetWrkNextNoteEvnt(a0), a1);
    EXPECT_EQ(U::GetAllNextNoteEvnt(a0), b0);
    EXPECT_EQ(U::GetWrkPrevNoteEvnt(a2), c0);
    EXPECT_EQ(U::GetAllPrevNoteEvnt(a2), b1);
    EXPECT_EQ(U::GetWrkNextNoteEvnt(b0), a1);  // from an unselected note
    EXPECT_EQ(U::GetWrkNextNoteEvnt(a2), nullptr);
    EXPECT_EQ(U::GetAllPrevNoteEvnt(a0), nullptr);

    EXPECT_EQ(U::GetWrkNextNumNote(a0, 2), c0);
    EXPECT_EQ(U::GetAllNextNumNote(a0, 2), a1);
    EXPECT_EQ(U::GetWrkPrevNumNote(a2, 3), a0);
    EXPECT_EQ(U::GetAllPrevNumNote(a2, 3), a1);
    EXPECT_EQ(U::GetWrkNextNumNote(a0, 4), nullptr);
    EXPECT_EQ(U::GetWrkNextNumNote(a0, 0), nullptr);
    EXPECT_EQ(U::GetAllNextNumNote(a0, 0), nullptr);
    const int size = m.Wrk().GetEvntPosArray()->GetSize();
    EXPECT_EQ(U::GetAllNextNumNote(a0, size), nullptr);

    List list;
    EXPECT_EQ(U::GetWrkNextNote(a0, 5, &list), 1);
    EXPECT_EQ(Events(list), (Evs{a1, c0, a2}));
    list.RemoveAll();
    EXPECT_EQ(U::GetAllNextNote(a0, 3, &list), 0);
    EXPECT_EQ(Events(list), (Evs{b0, a1, c0}));
    list.RemoveAll();
    EXPECT_EQ(U::GetWrkPrevNote(a2, 2, &list), 0);
    EXPECT_EQ(Events(list), (Evs{c0, a1}));
    list.RemoveAll();
    EXPECT_EQ(U::GetAllPrevNote(a2, 2, &list), 0);
    EXPECT_EQ(Events(list), (Evs{b1, c0}));
    EXPECT_EQ(U::GetWrkNextNote(a0, -1, &list), 1);
    EXPECT_EQ(U::GetWrkNextNote(nullptr, 1, &list), 1);

    // An event outside any block has no model to walk.
    CArticWrkEvnt loose;
    EXPECT_EQ(U::GetWrkNextNoteEvnt(&loose), nullptr);
    EXPECT_EQ(U::GetAllNextNote(&loose, 1, &list), 1);
}

TEST_F(NavModel, AreaQueriesOfABlock)
{
    List list;
    EXPECT_EQ(U::GetAreaNote(blk1, 1, 960, &list), 0);  // a note at t1 - 1 stays out, t1 and t2 are in
    EXPECT_EQ(Events(list), (Evs{a1, a2}));
    list.RemoveAll();
    EXPECT_EQ(U::GetAreaNote(blk1, 0, 959, &list), 0);
    EXPECT_EQ(Events(list), (Evs{a0, a1}));

    CArticWrkEvnt* again = m.Note(blk1, 600, 62, 60);
    list.RemoveAll();
    EXPECT_EQ(U::GetAreaNote(blk1, a1, 0, 2000, 62, &list), 0);
    EXPECT_EQ(Events(list), (Evs{again}));
    EXPECT_EQ(U::GetAreaNote(nullptr, 0, 1, &list), 1);
    EXPECT_EQ(U::GetAreaNote(blk1, 0, 1, nullptr), 1);
    EXPECT_EQ(U::GetAreaNote(blk1, nullptr, 0, 1, 60, nullptr), 1);
}

TEST_F(NavModel, AreaWalksAroundAnEventCoverAllTracksInNumberOrder)
{
    CArticWrkEvnt* pb1 = m.Pb(blk2, 500, 100);
    CArticWrkEvnt* pb2 = m.Pb(blk3, 200, -100);
    CArticWrkEvnt* pbOut = m.Pb(blk1, 1200, 0);
    CArticWrkEvnt* cc2 = m.Cc(blk3, 700, 11, 90);
    m.Cc(blk3, 710, 7, 90);
    ASSERT_EQ(m.Wrk().Renumber(), 0);

    // From a note: earlier finds first (farthest first), the note, later finds. The walk covers
    // every track: b0 and b1 of the deselected track 2 are in it.
    ASSERT_EQ(t2->GetSelTrk(), 0);
    List list;
    EXPECT_EQ(U::GetAreaNoteByEvnt(a1, 200, 720, &list), 0);
    EXPECT_EQ(Events(list), (Evs{b0, a1, c0, b1}));

    // From a controller change: the notes around it, not the event itself.
    list.RemoveAll();
    EXPECT_EQ(U::GetAreaNoteByEvnt(cc, 0, 240, &list), 0);
    EXPECT_EQ(Events(list), (Evs{a0, b0}));

    list.RemoveAll();
    EXPECT_EQ(U::GetAreaPb(cc, 0, 1000, &list), 0);
    EXPECT_EQ(Events(list), (Evs{pb2, pb1}));
    list.RemoveAll();
    EXPECT_EQ(U::GetAreaCc(a2, 0, 960, 11, &list), 0);
    EXPECT_EQ(Events(list), (Evs{cc, cc2}));

    int found = -1;
    EXPECT_EQ(U::GetAreaPbExist(a0, 501, 1199, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(U::GetAreaPbExist(a0, 501, 1200, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(U::GetAreaPbExist(pbOut, 1200, 1200, &found), 0);  // the event itself counts
    EXPECT_EQ(found, 1);
    EXPECT_EQ(U::GetAreaCcExist(a0, 701, 2000, 11, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(U::GetAreaCcExist(a2, 700, 700, 11, &found), 0);
    EXPECT_EQ(found, 1);

    CArticWrkEvnt loose;
    EXPECT_EQ(U::GetAreaPbExist(&loose, 0, 2000, &found), 1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(U::GetAreaPb(&loose, 0, 2000, &list), 0);
    EXPECT_EQ(U::GetAreaPb(nullptr, 0, 2000, &list), 1);
    EXPECT_EQ(U::GetAreaCc(a0, 0, 2000, 11, nullptr), 1);
}

TEST(CArticWrkUtilNav, RestBeforeANoteInItsBlock)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> earlier;  // (time, gate)
        std::int64_t rest;
    };
    const Case cases[] = {
        {"first note of the block", {}, 0},
        {"single gap", {{0, 240}}, 240},
        {"smallest gap wins", {{0, 100}, {240, 120}}, 120},
        {"legato after an earlier gap", {{0, 360}, {360, 120}}, 0},
        {"earlier note still sounds", {{0, 600}, {400, 10}}, 0},
        {"same start is passed over", {{0, 240}, {480, 960}}, 240},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
        for (const auto& [t, gate] : c.earlier) m.Note(blk, t, 60, gate);
        m.Cc(blk, 470, 11, 1);
        CArticWrkEvnt* e = m.Note(blk, 480, 64, 100);
        EXPECT_EQ(U::GetPrevRest(e), c.rest) << c.name;
    }
    EXPECT_EQ(U::GetPrevRest(nullptr), 0);
}

TEST(CArticWrkUtilNav, RestBeforeANoteOverTheSelectedTracks)
{
    WrkModelBuilder m;
    CArticWrkBlk* sel = WrkModelBuilder::Blk(m.AddTrk(1, 1));
    CArticWrkBlk* other = WrkModelBuilder::Blk(m.AddTrk(2, 1));
    CArticWrkBlk* off = WrkModelBuilder::Blk(m.AddTrk(3, 0));
    m.Note(sel, 0, 60, 300);
    m.Note(off, 100, 60, 1000);  // unselected: still sounding, but not counted
    CArticWrkEvnt* e = m.Note(other, 480, 62, 100);
    CArticWrkEvnt* cc = m.Cc(other, 500, 7, 1);
    ASSERT_EQ(m.Wrk().Renumber(), 0);
    EXPECT_EQ(U::GetWrkPrevRest(e), 180);
    EXPECT_EQ(U::GetPrevRest(e), 0);  // first note of its own block
    EXPECT_EQ(U::GetWrkPrevRest(cc), 0);
    EXPECT_EQ(U::GetWrkPrevRest(nullptr), 0);
}

TEST(CArticWrkUtilNav, NotesOfTheSameMeasure)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1, 1));
    CArticWrkBlk* other = WrkModelBuilder::Blk(m.AddTrk(2, 1));
    CArticWrkBlk* off = WrkModelBuilder::Blk(m.AddTrk(3, 0));
    m.Note(blk, 960, 60, 100);                          // measure 1
    CArticWrkEvnt* first = m.Note(blk, 1920, 60, 100);  // measure 2
    m.Cc(blk, 2000, 11, 1);
    CArticWrkEvnt* e = m.Note(blk, 2400, 62, 100);
    CArticWrkEvnt* last = m.Note(blk, 3839, 64, 1);
    m.Note(blk, 3840, 65, 100);                          // measure 3
    CArticWrkEvnt* there = m.Note(other, 2000, 40, 100);
    m.Note(off, 2000, 41, 100);
    ASSERT_EQ(m.Wrk().Renumber(), 0);

    List list;
    EXPECT_EQ(U::GetSameMeasNote(e, &list), 0);
    EXPECT_EQ(Events(list), (Evs{first, e, last}));
    list.RemoveAll();
    EXPECT_EQ(U::GetSameWrkMeasNote(e, &list), 0);
    EXPECT_EQ(Events(list), (Evs{first, there, e, last}));
    EXPECT_EQ(U::GetSameMeasNote(nullptr, &list), 0);
    EXPECT_EQ(U::GetSameWrkMeasNote(e, nullptr), 1);

    // A block out of time order: every note of the measure counts, wherever it stands.
    CArticWrkEvnt* stray = m.Note(blk, 0, 70, 10);  // measure 1 ...
    blk->MoveAfter(blk->GetTailPos(), stray, 1);     // ... after the notes of measure 3
    stray->SetMeas(2, 3, 0);                         // now in measure 2
    list.RemoveAll();
    EXPECT_EQ(U::GetSameMeasNote(e, &list), 0);
    EXPECT_EQ(Events(list), (Evs{first, e, last, stray}));
    CArticWrkEvnt loose;
    EXPECT_EQ(U::GetSameWrkMeasNote(&loose, &list), 1);
}

namespace {

// The plain walk the prob queries answer as: the nearest note of e's block list in a direction
// on e's string (no fingering here) whose result of set is above 0.
CArticWrkEvnt* PlainProbWalk(CArticWrkEvnt* e, int set, bool forward)
{
    List* list = e->GetOwner()->GetEvntList();
    qv::Position pos = list->Find(e);
    if (forward) list->GetNext(pos); else list->GetPrev(pos);
    while (pos) {
        CArticWrkEvnt* ev = forward ? list->GetNext(pos) : list->GetPrev(pos);
        if (CArticWrkOrder::IsNoteOn(ev) && ev->GetProb(static_cast<std::uint32_t>(set)) > 0.0) return ev;
    }
    return nullptr;
}

} // namespace

TEST_F(NavModel, ProbWalksAnswerAsThePlainWalkWhetherTheSetFiredOrNot)
{
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing fired", [] {}},
        {"a note of another block fired", [this] { b0->SetProb(5, 1.0); }},
        {"a controller fired", [this] { cc->SetProb(5, 1.0); }},
        {"the first note fired", [this] { a0->SetProb(5, 0.5); }},
        {"the last note fired another set", [this] { a2->SetProb(6, 0.5); }},
        {"results cleared", [this] {
             a0->ClearProbArray();
             cc->ClearProbArray();
         }},
        {"a fired note of another owner listed", [this] {
             CArticWrkEvnt* guest = m.Note(blk2, 700, 66, 120);
             guest->SetProb(5, 1.0);
             blk2->Remove(guest, nullptr);
             guest->SetOwner(blk2);
             blk1->InsertAfter(a1->GetPosEvnt(), guest, 0);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        for (CArticWrkEvnt* e : {a0, a1, a2})
            for (int set = 4; set <= 6; ++set) {
                EXPECT_EQ(U::GetNextProbNote(e, set), PlainProbWalk(e, set, true)) << step.name << ", set " << set;
                EXPECT_EQ(U::GetPrevProbNote(e, set), PlainProbWalk(e, set, false)) << step.name << ", set " << set;
            }
    }
    EXPECT_NE(U::GetNextProbNote(a1, 5), nullptr);  // the guest is found though its owner differs
}

namespace {

// The selected note-ons by number from e's, nearest first, up to count: the walk over the cells.
Evs PlainSelNotes(CArticWrk& w, CArticWrkEvnt* e, bool forward, int count)
{
    Evs out;
    const auto size = static_cast<std::int64_t>(w.GetEvntPosArray()->GetSize());
    for (std::int64_t i = static_cast<std::int64_t>(e->GetEvntNo()) + (forward ? 1 : -1);
         i >= 0 && i < size && static_cast<int>(out.size()) < count; i += forward ? 1 : -1) {
        CArticPos* rec = w.GetEvntPosArray()->GetAt(static_cast<int>(i));
        CArticWrkEvnt* ev = rec ? rec->GetWrkEvnt() : nullptr;
        if (ev && ev->GetSelTrk() && CArticWrkOrder::IsNoteOn(ev)) out.push_back(ev);
    }
    return out;
}

// Takes the notes in order; every offerEvery-th request for room is answered (the query writes
// in place), the others are not (the query adds).
class RoomSink final : public CArticWrkUtil::NoteSink {
public:
    explicit RoomSink(int offerEvery) : m_offerEvery(offerEvery) {}
    void Add(CArticWrkEvnt* e) override { evnts.push_back(e); }
    CArticWrkEvnt** Room(int count) override
    {
        if (++m_asked % m_offerEvery != 0) return nullptr;
        m_before = evnts.size();
        evnts.resize(m_before + static_cast<std::size_t>(count), nullptr);
        return evnts.data() + m_before;
    }
    void Took(int count) override { evnts.resize(m_before + static_cast<std::size_t>(count)); }

    Evs evnts;

private:
    int m_offerEvery;
    int m_asked = 0;
    std::size_t m_before = 0;
};

} // namespace

// The n-note walks by number over a model big enough that its navigation index answers them,
// in chunks (into a sink's room or added) or in one piece: counts across several chunks and
// past either end, after a time edit the index follows, and after a selection change that
// drops it. The walks along the block hand a sink's room the notes they append.
TEST(NavIndexedWalks, NNoteWalksMatchTheCellWalk)
{
    WrkModelBuilder m;
    CArticWrkBlk* melody = WrkModelBuilder::Blk(m.AddTrk(1, 1));
    CArticWrkTrk* other = m.AddTrk(2, 0);
    CArticWrkBlk* accomp = WrkModelBuilder::Blk(other);
    Evs notes;
    for (int i = 0; i < 400; ++i) {
        notes.push_back(m.Note(melody, i * 120, static_cast<std::uint8_t>(60 + i % 7), 100));
        if (i % 3 == 0) m.Cc(melody, i * 120 + 10, 11, 90);
        if (i % 2 == 0) m.Note(accomp, i * 120 + 5, 40, 200);
    }
    ASSERT_EQ(m.Wrk().Renumber(), 0);
    for (CArticWrkEvnt* e : notes) {  // enough area queries that the index is built
        List list;
        m.Wrk().GetAreaWrkEvntInEvntPosArray(e->GetTime() - 120, e->GetTime() + 120, 1, &list);
    }
    const std::function<void()> changes[] = {
        [] {},
        [&] { notes[200]->SetTime(notes[200]->GetTime() + 7, 1); },
        [&] { other->SetSelTrk(1); },
    };
    int answered = 0;
    for (const auto& change : changes) {
        change();
        for (std::size_t k = 0; k < notes.size(); k += 13) {
            CArticWrkEvnt* e = notes[k];
            for (int count : {1, 5, 16, 17, 40, 900}) {
                const Evs next = PlainSelNotes(m.Wrk(), e, true, count);
                const Evs prev = PlainSelNotes(m.Wrk(), e, false, count);
                List list;
                EXPECT_EQ(U::GetWrkNextNote(e, count, &list), static_cast<int>(next.size()) == count ? 0 : 1);
                EXPECT_EQ(Events(list), next) << k << " next " << count;
                list.RemoveAll();
                EXPECT_EQ(U::GetWrkPrevNote(e, count, &list), static_cast<int>(prev.size()) == count ? 0 : 1);
                EXPECT_EQ(Events(list), prev) << k << " prev " << count;
                // The index's own answer, read off in one piece where it gives one.
                for (const bool forward : {true, false}) {
                    Evs near(static_cast<std::size_t>(count), nullptr);
                    const int got = U::GetWrkNotesNear(e, forward, count, near.data());
                    if (got < 0) continue;
                    ++answered;
                    near.resize(static_cast<std::size_t>(got));
                    EXPECT_EQ(near, forward ? next : prev) << k << " near " << forward << " " << count;
                }
                // A sink that offers room for some chunks and not for others gets the same, from
                // the walks by number and from the walks along the block.
                List blockNext;
                List blockPrev;
                const int blockNextStatus = U::GetNextNote(e, count, &blockNext);
                const int blockPrevStatus = U::GetPrevNote(e, count, &blockPrev);
                for (int offerEvery : {1, 2}) {
                    RoomSink sink(offerEvery);
                    EXPECT_EQ(U::GetWrkNextNote(e, count, &sink), static_cast<int>(next.size()) == count ? 0 : 1);
                    EXPECT_EQ(sink.evnts, next) << k << " next " << count << " into room";
                    RoomSink back(offerEvery);
                    EXPECT_EQ(U::GetWrkPrevNote(e, count, &back), static_cast<int>(prev.size()) == count ? 0 : 1);
                    EXPECT_EQ(back.evnts, prev) << k << " prev " << count << " into room";
                    RoomSink alongNext(offerEvery);
                    EXPECT_EQ(U::GetNextNote(e, count, &alongNext), blockNextStatus);
                    EXPECT_EQ(alongNext.evnts, Events(blockNext)) << k << " block next " << count;
                    RoomSink alongPrev(offerEvery);
                    EXPECT_EQ(U::GetPrevNote(e, count, &alongPrev), blockPrevStatus);
                    EXPECT_EQ(alongPrev.evnts, Events(blockPrev)) << k << " block prev " << count;
                }
            }
        }
    }
    EXPECT_GT(answered, 0);  // the built index answered in one piece
}
