/*
 * Runs small hand-written event plans through the transfer manager's tidy-up and compares each
 * resulting block, rendered as short strings, with the expected one, so list order counts as much
 * as times do. Plans handed to ForBothWalks run twice, because EditToWrk takes another path
 * through a list whose time index reports it as ordered. Lists out of time order are built
 * separately by changing one event's time in place. The range gathered on the way is checked
 * against a separate walk of the tidied model. The last test needs no model and exercises the
 * position lists with made-up handles.
 */
#include "engine/CArticTransMgr.h"

#include "engine/CArticEditorUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticPos.h"
#include "work/CKPXManager.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using qvtest::WrkModelBuilder;

// An event as "kind number@time": "9:60@480" note-on 60, "B:7@475" controller 7, "C@480"
// program change, "E@475" pitch bend.
std::vector<std::string> Render(const CArticWrkBlk* blk)
{
    std::vector<std::string> out;
    for (const CArticWrkEvnt* e : qvtest::Events(blk)) {
        static const char* const kHex = "0123456789ABCDEF";
        const int kind = e->GetStatus() >> 4;
        std::string s(1, kHex[kind]);
        // Only notes and controllers show their number, so two program changes on one tick look
        // alike, and a case cannot tell from the strings whether they swapped places.
        if (kind == 0x9 || kind == 0xB) s += ":" + std::to_string(e->GetPost1());
        out.push_back(s + "@" + std::to_string(e->GetTime()));
    }
    return out;
}

// Events added in this order: (status, number, time).
using Plan = std::vector<std::tuple<std::uint8_t, std::uint8_t, std::int64_t>>;

// Note-ons go in through Note with a fixed 240 as last argument, other events with 64 as second
// data value. The plan's order matters for events of one tick, since the sorts under test depend
// on which of them comes first in the list.
void Fill(WrkModelBuilder& m, CArticWrkBlk* blk, const Plan& plan)
{
    for (const auto& [status, number, t] : plan) {
        if (status == 0x90)
            m.Note(blk, t, number, 240);
        else
            m.Event(blk, status, t, number, 64);
    }
}

struct Case {
    const char* name;
    Plan plan;
    // The rendering without padding; RunCases appends the padding's strings for the indexed pass.
    std::vector<std::string> expected;
};

// Builds the plan into a part track's block, walked plainly and again, padded with channel
// pressures after every other event, with its time index built (the single walk of a list in
// order); check sees the model and the padded plan's extra rendering.
template <class Check>
void ForBothWalks(const Plan& base, Check check)
{
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        WrkModelBuilder m;
        CArticWrkTrk* trk = m.AddTrk(1);
        CArticWrkBlk* blk = WrkModelBuilder::Blk(trk);
        Plan plan = base;
        std::vector<std::string> padding;
        if (indexed) {
            // The padding starts at 100000, far behind the planned ticks, and channel pressures
            // are neither moved nor sorted. It therefore stays at the end of the list unchanged,
            // and its strings can simply follow the expected ones.
            for (int i = 0; i < 80; ++i) {
                plan.emplace_back(std::uint8_t{0xD0}, std::uint8_t{0}, 100000 + i);
                padding.push_back("D@" + std::to_string(100000 + i));
            }
        }
        Fill(m, blk, plan);
        int ordered = 0;
        // One request may not be enough for the index to report the order, so it is asked up to 64
        // times. The assertion below ends the pass if the order is still not reported; otherwise
        // the indexed case would quietly test the plain walk again.
        for (int i = 0; indexed && !ordered && i < 64; ++i) blk->GetTimePos(0, &ordered);
        ASSERT_EQ(ordered != 0, indexed);
        check(m, blk, padding);
    }
}

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForBothWalks(c.plan, [&](WrkModelBuilder& m, CArticWrkBlk* blk, const std::vector<std::string>& padding) {
            std::vector<std::string> expected = c.expected;
            expected.insert(expected.end(), padding.begin(), padding.end());
            // The tidy-up works on the model alone, so the facade and the preferences can be null
            // here.
            CArticTransMgr mgr(&m.Wrk(), nullptr, nullptr);
            EXPECT_EQ(mgr.EditToWrk(), 0);
            EXPECT_EQ(Render(blk), expected);
        });
    }
}

} // namespace

TEST(CArticTransMgr, ControllersAndBendsOnANoteOnsTickMoveFiveTicksEarlier)
{
    // For a note-on at tick t, events of the same kind from t - 5 to t - 1 are deleted before the
    // current one moves to t - 5. At 480 that is 475 to 479, so the bend at 474 survives. At 3 the
    // start is cut off at 0 and the window is 0 to 2. At 1 or 0 start and end are both 0, the
    // window is empty and the bend is left alone. With two bends on 480, the first has already
    // moved to 475 when the second clears the window, so one remains.
    RunCases({
        {"a bend on the note's tick replaces the bends of the five ticks before",
         {{0xE0, 0, 474}, {0xE0, 0, 475}, {0xE0, 0, 479}, {0x90, 60, 480}, {0xE0, 0, 480}, {0xE0, 0, 481}},
         {"E@474", "E@475", "9:60@480", "E@481"}},
        {"near the start the window begins at 0",
         {{0xE0, 0, 0}, {0xE0, 0, 2}, {0x90, 60, 3}, {0xE0, 0, 3}},
         {"E@0", "9:60@3"}},
        {"a note at tick 1 or 0 leaves its bends",
         {{0x90, 60, 0}, {0xE0, 0, 0}, {0xE0, 0, 1}, {0x90, 62, 1}},
         {"9:60@0", "E@0", "E@1", "9:62@1"}},
        {"only the same controller is deleted",
         {{0xB0, 7, 477}, {0xB0, 11, 477}, {0x90, 60, 480}, {0xB0, 7, 480}},
         {"B:7@475", "B:11@477", "9:60@480"}},
        {"of two bends on the tick the second deletes the first",
         {{0x90, 60, 480}, {0xE0, 0, 480}, {0xE0, 0, 480}},
         {"E@475", "9:60@480"}},
        {"events of other kinds stay, and a bend off any note's tick",
         {{0x90, 60, 480}, {0xD0, 0, 480}, {0xE0, 0, 490}, {0x90, 64, 960}, {0xE0, 0, 960}},
         {"9:60@480", "D@480", "E@490", "E@955", "9:64@960"}},
    });
}

TEST(CArticTransMgr, AListOutOfTimeOrderIsTidiedAsItsWalkMeetsTheNoteTicks)
{
    // The event at `stray` is given the time `at` in place, leaving the list out of time order.
    struct StrayCase {
        const char* name;
        Plan plan;
        std::size_t stray;
        std::int64_t at;
        std::vector<std::string> expected;
    };
    // Out of order, the walk steps through the note-ons in list order beside the events and never
    // turns back. In the first case the controller at 300 is passed over as earlier than 480, then
    // the note at 960 advances the walk to the second note-on. In the second case both note-ons
    // read 480, so the controller at 960 is later than either, uses up both and stays where it is.
    const std::vector<StrayCase> cases = {
        {"an early controller between the ticks stays, and the moves land after it",
         {{0xE0, 0, 476}, {0x90, 60, 480}, {0xE0, 0, 480}, {0xB0, 7, 700}, {0x90, 62, 960}, {0xE0, 0, 960}},
         3,
         300,
         {"9:60@480", "B:7@300", "E@475", "E@955", "9:62@960"}},
        {"a note-on moved back in place does not bring the ticks before it back",
         {{0x90, 60, 480}, {0xB0, 7, 960}, {0x90, 62, 960}},
         2,
         480,
         {"9:60@480", "B:7@960", "9:62@480"}},
    };
    for (const StrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder m;
        CArticWrkTrk* trk = m.AddTrk(1);
        CArticWrkBlk* blk = WrkModelBuilder::Blk(trk);
        Fill(m, blk, c.plan);
        // SetTime alone leaves the event at its place in the list; the manager calls Move after it
        // to put an event where its new time belongs. Leaving that out is what breaks the time
        // order here.
        qvtest::Events(blk).at(c.stray)->SetTime(c.at, 0);
        CArticTransMgr mgr(&m.Wrk(), nullptr, nullptr);
        EXPECT_EQ(mgr.EditToWrk(), 0);
        EXPECT_EQ(Render(blk), c.expected);
    }
}

TEST(CArticTransMgr, ProgramBankAndParameterNumbersAreOrderedWithinATick)
{
    // Tick 1 keeps controllers in place, since its window is empty, so those cases show the sorts
    // alone. Where a move comes first, the sorts work on its result: with a program change at 475
    // and bank selects at 476 and 480, the move deletes the one at 476 and puts the other at 475,
    // where it then goes before the program change. Groups are runs of adjacent members, so a
    // foreign event between them on the same tick separates them.
    RunCases({
        {"a program change moves before the first of two notes",
         {{0x90, 60, 480}, {0x90, 64, 480}, {0xC0, 5, 480}},
         {"C@480", "9:60@480", "9:64@480"}},
        {"a controller between program change and notes ends the group (tick 1: it stays)",
         {{0x90, 60, 1}, {0xB0, 10, 1}, {0xC0, 5, 1}},
         {"9:60@1", "B:10@1", "C@1"}},
        {"bank LSB, program, bank MSB become LSB, MSB, program",
         {{0xB0, 32, 240}, {0xC0, 5, 240}, {0xB0, 0, 240}},
         {"B:32@240", "B:0@240", "C@240"}},
        {"on a note's tick the bank selects first move five ticks earlier",
         {{0xB0, 32, 480}, {0xC0, 5, 480}, {0xB0, 0, 480}, {0x90, 60, 480}},
         {"B:32@475", "B:0@475", "C@480", "9:60@480"}},
        {"data entry, RPN LSB, RPN MSB become LSB, MSB, data entry",
         {{0xB0, 6, 240}, {0xB0, 100, 240}, {0xB0, 101, 240}},
         {"B:100@240", "B:101@240", "B:6@240"}},
        {"a data entry without parameter number, and numbers of another tick, stay",
         {{0xB0, 99, 230}, {0xB0, 6, 240}, {0xB0, 98, 250}},
         {"B:99@230", "B:6@240", "B:98@250"}},
        {"a controller splits one tick into two groups, each sorted on its own",
         {{0x90, 60, 1}, {0xC0, 5, 1}, {0xB0, 10, 1}, {0x90, 64, 1}, {0xC0, 6, 1}},
         {"C@1", "9:60@1", "B:10@1", "C@1", "9:64@1"}},
        {"both bank selects of a group after its program move before it, in order",
         {{0xC0, 5, 240}, {0xB0, 0, 240}, {0xB0, 32, 240}},
         {"B:0@240", "B:32@240", "C@240"}},
        {"the group reaches back over the members before a parameter number",
         {{0xB0, 6, 240}, {0xB0, 38, 240}, {0xB0, 101, 240}},
         {"B:101@240", "B:6@240", "B:38@240"}},
        {"a bank select moved five ticks earlier joins the group it lands in",
         {{0xB0, 0, 475}, {0xC0, 5, 475}, {0x90, 60, 480}, {0xB0, 32, 480}},
         {"B:0@475", "B:32@475", "C@475", "9:60@480"}},
        {"a bank select deleted by a later tick's move is sorted no more",
         {{0xC0, 5, 475}, {0xB0, 0, 476}, {0x90, 60, 480}, {0xB0, 0, 480}},
         {"B:0@475", "C@475", "9:60@480"}},
    });
}

TEST(CArticTransMgr, TheTidyUpGathersTheSpanTheWriteBackWalksFor)
{
    struct SpanCase {
        const char* name;
        Plan plan;
        bool conductorTempo;  // a tempo at 0 in the conductor track
        bool dropsVceSet;     // the block writes no voice set; its first note is a voice-set note
    };
    // The span has to be that of the tidied events. In the first case the controller goes from 300
    // to 295 and becomes the earliest event; in the second the one at 476 is deleted and the one
    // from 480 lands at 475. In the last case the block's span begins with the bend moved to 475
    // and not with the note at 10.
    const std::vector<SpanCase> cases = {
        {"a controller moved before every other event starts the span",
         {{0xB0, 7, 300}, {0x90, 60, 300}, {0x90, 62, 400}},
         false,
         false},
        {"an event the moves delete, and a long note ending last",
         {{0xB0, 7, 476}, {0x90, 60, 480}, {0xB0, 7, 480}, {0x90, 64, 490}},
         false,
         false},
        {"the conductor's events count though it is not tidied",
         {{0x90, 60, 480}, {0xE0, 0, 480}},
         true,
         false},
        {"a voice-set note of a block writing no voice set is left out",
         {{0x90, 30, 10}, {0x90, 60, 480}, {0xE0, 0, 480}},
         false,
         true},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForBothWalks(c.plan, [&](WrkModelBuilder& m, CArticWrkBlk* blk, const std::vector<std::string>&) {
            if (c.conductorTempo) m.Tempo(0, 500000);
            if (c.dropsVceSet) {
                blk->SetOutVceSet(0);
                // The front event is the note at 10, the earliest of that plan, in both passes.
                CArticWrkEvnt* first = qvtest::Events(blk).front();
                first->SetVceSet(1);
                first->SetSelVce(1);
            }
            CArticTransMgr mgr(&m.Wrk(), nullptr, nullptr);
            CArticTransMgr::WrkTimeRange range;
            EXPECT_EQ(mgr.EditToWrk(&range), 0);
            // The flag is set after the last track, so a tidy-up that returns early with a failure
            // leaves it unset.
            EXPECT_TRUE(range.gathered);
            std::int64_t first = 0;
            std::int64_t last = 0;
            // This walk must come after EditToWrk, as it reads the model as it stands. The final
            // comparison of first and last keeps two empty ranges from passing as equal.
            ASSERT_EQ(CArticEditorUtil::GetWrkTimeRange(&m.Wrk(), &first, &last), 0);
            EXPECT_EQ(range.first, first);
            EXPECT_EQ(range.last, last);
            EXPECT_LT(first, last);
        });
    }
}

TEST(CArticTransMgr, TracksNumberedZeroAreNeverTidied)
{
    // The plan gives both stages work: a bank select behind its program change at 240 and a bend
    // on the note's tick at 480. An unchanged rendering thus shows that neither stage ran.
    const Plan plan = {{0xB0, 32, 240}, {0xC0, 5, 240}, {0xB0, 0, 240}, {0x90, 60, 480}, {0xE0, 0, 480}};
    WrkModelBuilder m;
    CArticWrkBlk* cond = m.AddBlk(m.CondTrk());
    Fill(m, cond, plan);
    CArticWrkTrk* part = m.AddTrk(1);
    Fill(m, WrkModelBuilder::Blk(part), plan);
    CArticWrkTrk* zero = m.AddTrk(0);  // numbered 0 though not first
    Fill(m, WrkModelBuilder::Blk(zero), plan);

    CArticTransMgr mgr(&m.Wrk(), nullptr, nullptr);
    EXPECT_EQ(mgr.EditToWrk(), 0);
    const std::vector<std::string> untouched = {"B:32@240", "C@240", "B:0@240", "9:60@480", "E@480"};
    EXPECT_EQ(Render(cond), untouched);
    EXPECT_EQ(Render(WrkModelBuilder::Blk(zero)), untouched);
    EXPECT_EQ(Render(WrkModelBuilder::Blk(part)),
              (std::vector<std::string>{"B:32@240", "B:0@240", "C@240", "E@475", "9:60@480"}));

    // Without a model there is nothing to tidy, which counts as success.
    EXPECT_EQ(CArticTransMgr(nullptr, nullptr, nullptr).EditToWrk(), 0);
}

TEST(CArticTransMgr, PositionLists)
{
    int handles[4];
    // The handles are just distinct non-null addresses. DelOutPos compares them and tests them for
    // null, and they must not be followed as list nodes.
    auto h = [&](int i) { return reinterpret_cast<qv::Position>(&handles[i]); };
    CKPXManager facade;
    CArticTransMgr mgr(nullptr, &facade, nullptr);

    // Copies are appended, never shared.
    CArticTransMgr::PosList selection;
    // This position lives on the stack, so the selection list must not be given to ClearPosList,
    // which deletes what the list holds.
    CArticPos a(h(0), h(1), nullptr);
    selection.AddTail(&a);
    mgr.CopyPosList(&selection);
    mgr.CopyPosList(&selection);
    mgr.CopyPosList(nullptr);
    ASSERT_EQ(mgr.GetPosList()->GetCount(), 2);
    EXPECT_NE(mgr.GetPosList()->GetHead(), &a);
    EXPECT_EQ(mgr.GetPosList()->GetHead()->GetBlk(), h(1));

    // The first output position of the track and block goes.
    CArticTransMgr::PosList* out = mgr.GetOutPosList();
    out->AddTail(new CArticPos(h(0), h(2), nullptr));
    // Two positions match the track and block; the third handle plays no part in the match. The
    // one added first must go and the search must stop there, leaving the other as the tail.
    CArticPos* second = new CArticPos(h(0), h(1), h(3));
    out->AddTail(second);
    out->AddTail(new CArticPos(h(0), h(1), nullptr));
    EXPECT_EQ(mgr.DelOutPos(h(0), h(1)), 0);
    ASSERT_EQ(out->GetCount(), 2);
    EXPECT_EQ(out->GetTail()->GetBlk(), h(1));
    // The position behind this pointer has been deleted by now, so it must not be read.
    EXPECT_NE(out->GetTail(), second);
    EXPECT_EQ(mgr.DelOutPos(h(1), h(1)), 0);  // none matches
    EXPECT_EQ(mgr.DelOutPos(nullptr, h(1)), 1);
    EXPECT_EQ(mgr.DelOutPos(h(0), nullptr), 1);
    EXPECT_EQ(out->GetCount(), 2);

    // Clear needs the facade.
    mgr.SetCEditor(nullptr);
    // Without a facade Clear returns before touching a list, so both copies remain until the
    // facade is set again.
    mgr.Clear();
    EXPECT_EQ(mgr.GetPosList()->GetCount(), 2);
    mgr.SetCEditor(&facade);
    mgr.Clear();
    EXPECT_TRUE(mgr.GetPosList()->IsEmpty());
    // Clear empties the list object and keeps it, so the pointer fetched earlier still refers to
    // the manager's output list.
    EXPECT_TRUE(out->IsEmpty());
}
