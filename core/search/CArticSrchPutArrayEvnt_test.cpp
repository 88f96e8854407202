// Filling the shared event array, run from "#func" lines.
#include "search/CArticSrchPutArrayEvnt.h"

#include "rules/CArticRulEvntArray.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Adds a third part track, selected.
class FillSteps : public srchtest::SrchStepFixture {
protected:
    // The expected arrays of the Wrk steps depend on this track being selected. Its notes are
    // numbered as the tests create them, so one that starts early but is added late comes late in
    // event-number order.
    CArticWrkBlk* blk3 = qvtest::WrkModelBuilder::Blk(model.AddTrk(3, 1));

    // A set of one step line, numbered anew.
    CArticRulSet* Step(const std::string& line)
    {
        // The number is raised before use, so the first set is 101 and clear of the sets the tests
        // number 1, 2, ... by hand. Distinct numbers let a test hold several loaded sets at once
        // and run them in turn.
        return Load({"#set:" + std::to_string(++m_setNo), "#func1:" + line, "#prob:1"});
    }
    // Enough area queries that the model's navigation index answers the walks by number.
    void IndexTheModel()
    {
        for (int i = 0; i < 8; ++i) {
            qv::PtrList<CArticWrkEvnt> list;
            model.Wrk().GetAreaWrkEvntInEvntPosArray(0, 100, 1, &list);
        }
        std::int64_t at = 0;
        CArticWrkEvnt* near = nullptr;
        // A result below 0 means the index did not answer. Without this check an "indexed" pass
        // could walk the notes again and still agree with the first pass. ASSERT_GE leaves only
        // this helper: the test is marked as failed, but its body goes on.
        ASSERT_GE(model.Wrk().GetSelNotesNear(&at, true, 1, &near), 0);
    }
    // The shared array's slots up to its tail, read without handing out entry objects.
    std::vector<CArticWrkEvnt*> PlainSlots() const
    {
        // EvntAt is used because GetRulDataEvnt hands out an entry object, which stays with its
        // index and turns later fills to storing note by note. Reading that way would change what
        // the next fill does. The tail is -1 for an empty array, so the loop then gives no slots.
        const CArticRulEvntArray* array = rul.GetRulDataEvntArray();
        std::vector<CArticWrkEvnt*> out;
        for (int i = 0; i <= array->GetTailElmNo(); ++i) out.push_back(array->EvntAt(i, 0));
        return out;
    }

private:
    int m_setNo = 100;
};
using Evs = std::vector<CArticWrkEvnt*>;

// What a fill leaves: the slots up to the tail, the array's size, the length written, the status.
struct FillResult {
    Evs slots;
    // Can exceed the number of slots listed, as the array grows by fives: eight notes stored in an
    // empty array leave size 10.
    int size;
    double length;
    int status;
    // Compares the slots by event pointer, so two notes with equal contents are still different
    // results.
    bool operator==(const FillResult&) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails. It
    // gives the number of slots, since the pointers would say little.
    friend void PrintTo(const FillResult& r, std::ostream* os)
    {
        *os << r.slots.size() << " slots, size " << r.size << ", length " << r.length << ", status " << r.status;
    }
};

// Runs the step again and returns its status, so whatever the step stores or reports happens once
// more. Check the array and the reports of an earlier Run before calling this. The set needs its
// working event, from Run or SetWrkEvnt. An absent step gives -1, which matches neither status 0
// nor 1; EXPECT_NE is used because an ASSERT cannot stand in a function that returns a value.
int PutArrayStatus(CArticRulSet* set, int no)
{
    CArticSrchEvnt* step = set->GetSrchEvnt(no);
    EXPECT_NE(step, nullptr);
    return step ? step->Search() : -1;
}

} // namespace

TEST_F(FillSteps, PutArrayEvntAppendsForANegativeIndexAndReplacesOtherwise)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticRulSet* append = Load({"#set:1", "#func1:CArticSrchPutArrayEvnt( -1, _thisEvnt)", "#prob:1"});
    CArticRulSet* atZero = Load({"#set:2", "#func1:CArticSrchPutArrayEvnt( 0.9, _thisEvnt)", "#prob:1"});
    CArticRulSet* atFour = Load({"#set:3", "#func1:CArticSrchPutArrayEvnt( 4, _thisEvnt)", "#prob:1"});
    Run(append, a);
    EXPECT_EQ(SharedArray(), (Evs{a}));
    Run(append, a);
    EXPECT_EQ(SharedArray(), (Evs{a, a}));
    // 0.9 is truncated to 0, so b replaces the note in slot 0 and the array does not get longer.
    Run(atZero, b);
    EXPECT_EQ(SharedArray(), (Evs{b, a}));
    // The tail is at 1, so storing at 4 leaves slots 2 and 3 empty rather than closing up to index
    // 2.
    Run(atFour, b);
    EXPECT_EQ(SharedArray(), (Evs{b, a, nullptr, nullptr, b}));
    Run(append, a);  // after the last index that holds a note
    EXPECT_EQ(SharedArray(), (Evs{b, a, nullptr, nullptr, b, a}));
    EXPECT_EQ(PutArrayStatus(append, 1), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, PutArrayEvntStoresNothingForAnAbsentEventAndLeavesNoMark)
{
    CArticWrkEvnt* last = Note(0, 60);
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt.Next", "#func1:CArticSrchPutArrayEvnt( -1, _evnt1)",
                              "#func2:CArticSrchPutArrayEvntType( 1, -1, _evnt1)", "#prob:1"});
    // The only note has no next one, so _evnt1 is unbound in both steps. The status is 1 for each
    // of them, yet the note's error value stays 0 and nothing is reported: an absent event is a
    // quiet failure.
    Run(set, last);
    EXPECT_TRUE(SharedArray().empty());
    EXPECT_EQ(PutArrayStatus(set, 1), 1);
    EXPECT_EQ(PutArrayStatus(set, 2), 1);
    EXPECT_EQ(Err(last, set), 0);
    EXPECT_TRUE(Reports().empty());
}

// An index from a rule value beyond what the container holds is named and stores nothing (it
// once asked for billions of slots).
TEST_F(FillSteps, PutArrayEvntNamesAnIndexTheContainerRefuses)
{
    CArticWrkEvnt* a = Note(0, 60);
    struct Case {
        const char* index;
        bool stored;
    };
    // The largest index is 1048575. 1048575.5 is truncated to it and stored, while 1048576 is
    // refused. 3000000000 does not fit a signed 32-bit int; it must be refused and not wrap to a
    // negative index, which would append the note at slot 0. The product, about 1e22, is beyond
    // 64-bit integers as well.
    const Case cases[] = {
        {"3000000000", false},
        {"1048576", false},  // one beyond the largest index the container holds
        {"99999999999 * 99999999999", false},
        {"1048575.5", true},
    };
    int setNo = 0;
    for (const char* step : {"#func1:CArticSrchPutArrayEvnt( _val3, _thisEvnt)",
                             "#func1:CArticSrchPutArrayEvntType( 1, _val3, _thisEvnt)"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(step) + " " + k.index);
            // Starting from an empty array makes a tail of -1 prove that nothing was stored. The
            // reports are cleared too, because the status call at the end of the previous case ran
            // its step a second time.
            rul.ClearRulDataEvntArray();
            ClearReports();
            const std::string val = std::string("#val3:") + k.index;
            const std::string set = "#set:" + std::to_string(++setNo);
            CArticRulSet* s = Load({set, val, step, "#prob:1"});
            Run(s, a);
            EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), k.stored ? static_cast<int>(CArticRulEvntArray::kMaxIndex) : -1);
            // The argument is reported under the variable's name without its underscore, not by
            // its value.
            const std::vector<std::string> named =
                k.stored ? std::vector<std::string>() : std::vector<std::string>{"val3"};
            EXPECT_EQ(Reports(), named);
            EXPECT_EQ(PutArrayStatus(s, 1), k.stored ? 0 : 1);
            // The margin allows for the array growing by fives: a note at the largest index leaves
            // a few slots beyond it. A refused index must not have enlarged the array at all.
            EXPECT_LT(rul.GetRulDataEvntArray()->GetSize(), static_cast<int>(CArticRulEvntArray::kMaxIndex) + 10);
        }
    }
}

TEST_F(FillSteps, PutArrayEvntTypeStoresOnlyWhenItsSwitchIsSet)
{
    CArticWrkEvnt* a = Note(0, 60);
    int setNo = 0;
    // The switch is compared with 0.0 and is neither truncated nor tested for its sign: 0.1 and -2
    // both store the note. Only the first value, which runs as set 1, leaves the array empty, and
    // that still counts as status 0.
    for (const char* sw : {"0", "0.1", "0 - 2"}) {
        SCOPED_TRACE(sw);
        rul.ClearRulDataEvntArray();
        const std::string val = std::string("#val1:") + sw;
        const std::string no = "#set:" + std::to_string(++setNo);
        CArticRulSet* set = Load({no, val, "#func1:CArticSrchPutArrayEvntType( _val1, -1, _thisEvnt)", "#prob:1"});
        Run(set, a);
        EXPECT_EQ(SharedArray(), setNo == 1 ? Evs{} : Evs{a});
        EXPECT_EQ(PutArrayStatus(set, 1), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, TheNNoteStepsStoreTheEventAndItsNeighboursNearestFirst)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 2);
    CArticWrkEvnt* x = Note(600, 40, 240, 100, blk2);  // deselected track
    CArticWrkEvnt* c = FngNote(960, 64, 1);
    CArticWrkEvnt* y = Note(1200, 41, 240, 100, blk3);
    CArticWrkEvnt* d = FngNote(1440, 65, 1);
    struct Case {
        const char* line;
        CArticWrkEvnt* note;
        Evs before;
        Evs after;
        double length;
    };
    // The length is the index after the last slot written, not the number of notes added: two
    // slots before and three notes give 5, even though the first slot is empty. 3.9 is truncated
    // to 3, but only two notes exist from b back to the start. The forms without Wrk stay on the
    // note's string, so going on from a skips b, which has fingering on string 2, and the Wrk
    // forms skip x on its deselected track but take y.
    const Case cases[] = {
        {"CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 3, &_val1)", d, {}, {d, y, c}, 3},
        {"CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 3.9, &_val1)", b, {}, {b, a}, 2},  // the song's start
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 10, &_val1)", b, {d}, {d, b, c, y, d}, 5},
        {"CArticSrchPutArrayEvntNumNext( _thisEvnt, 3, &_val1)", a, {nullptr, x}, {nullptr, x, a, c, d}, 5},
        {"CArticSrchPutArrayEvntNumPre( _thisEvnt, 2, &_val1)", d, {}, {d, c}, 2},
        {"CArticSrchPutArrayEvntNumPre( _thisEvnt, 1, &_val1)", d, {a, a}, {a, a, d}, 3},
        {"CArticSrchPutArrayEvntNumNext( _thisEvnt, 0.9, &_val1)", a, {b}, {b}, 0},  // below 1 fails
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        SetSharedArray(k.before);
        CArticRulSet* set = Step(k.line);
        Run(set, k.note);
        EXPECT_EQ(SharedArray(), k.after);
        EXPECT_EQ(Val(set, 1), k.length);
    }
    EXPECT_TRUE(Reports().empty());
}

// The fills store what they find in runs: a fill longer than a run, and one that reaches past
// the largest index the container holds, store what storing each note in turn stores (nothing
// from the first refused slot on, which fails the step).
TEST_F(FillSteps, LongFillsAndFillsAtTheLargestIndexStoreAsNoteByNote)
{
    Evs notes;
    // The notes start 10 ticks apart, from 0 to 390, so the chord width of 390 used below takes in
    // exactly these 40 notes.
    for (int i = 0; i < 40; ++i) notes.push_back(Note(10 * i, static_cast<std::uint8_t>(40 + i)));
    CArticWrkEvnt* first = notes.front();
    CArticWrkEvnt* last = notes.back();
    constexpr std::size_t kTop = CArticRulEvntArray::kMaxIndex;
    // Just the last slot needs a note, since appending starts after the last index that holds one.
    // The next free slot is kTop - 1. Storing at kTop then grows the array to kTop + 5 slots,
    // which take the notes up to kTop + 4: one and five make the six notes expected below. The
    // seventh would need slot kTop + 5 and is refused.
    Evs nearTop(kTop - 1);  // the tail at kTop - 2
    nearTop.back() = first;
    // The last slot, kTop + 4, lies beyond the largest index and exists only because the array
    // grew when slot kTop was stored. With the tail there, even a single further note is refused.
    Evs atTop(kTop + 5);  // grown to kTop + 5 slots, the tail in the last
    atTop[kTop] = first;
    atTop.back() = first;
    const auto forward = [&](std::size_t n) { return Evs(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(n)); };
    const auto reversed = [&](std::size_t n) { return Evs(notes.rbegin(), notes.rbegin() + static_cast<std::ptrdiff_t>(n)); };
    struct Case {
        const char* line;
        CArticWrkEvnt* note;
        const Evs* before;
        Evs appended;  // stored from the old tail + 1 on
        int status;
    };
    const Evs none;
    const Case cases[] = {
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 40, &_val1)", first, &none, notes, 0},
        {"CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 45, &_val1)", last, &none, reversed(40), 0},
        {"CArticSrchPutArrayEvntNumPre( _thisEvnt, 37, &_val1)", last, &none, reversed(37), 0},
        {"CArticSrchPutArrayEvntChord( _thisEvnt, 390, &_val1)", first, &none, notes, 0},
        // The array grows by fives to kTop + 5 slots: the sixth slot on is the first refused.
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 8, &_val1)", first, &nearTop, forward(6), 1},
        {"CArticSrchPutArrayEvntNumPre( _thisEvnt, 8, &_val1)", last, &nearTop, reversed(6), 1},
        {"CArticSrchPutArrayEvntChord( _thisEvnt, 390, &_val1)", first, &nearTop, forward(6), 1},
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 1, &_val1)", first, &atTop, {}, 1},
    };
    // The walking pass has to come first: once the area queries have made the index answer, later
    // fills use it. The same expectations apply to both passes.
    for (bool indexed : {false, true}) {
        if (indexed) IndexTheModel();
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.line << " over " << k.before->size() << (indexed ? ", indexed" : ""));
            SetSharedArray(*k.before);
            CArticRulSet* set = Step(k.line);
            // The event is set directly and the step run once through PutArrayStatus. Using Run as
            // well would append the notes twice.
            set->SetWrkEvnt(k.note);
            EXPECT_EQ(PutArrayStatus(set, 1), k.status);
            Evs want = *k.before;
            want.insert(want.end(), k.appended.begin(), k.appended.end());
            EXPECT_EQ(SharedArray(), want);
            // The length is written even when the step fails on a refused slot. It then counts up
            // to the last note that was stored, or stays at the old tail + 1 when not even the
            // first one fitted.
            EXPECT_EQ(Val(set, 1), static_cast<double>(want.size()));
        }
    }
    EXPECT_TRUE(Reports().empty());
}

// The neighbour fills write the notes straight past the end of an array that has the room for
// them (no entry objects, the storage holding the grown array), as the index or the walk finds
// them. What they leave (slots, size, length, status) is what the same fills leave over an array
// holding entry objects, which stores note by note; so do the fills that room does not serve
// (the last slot empty, beyond the storage, an event that is no note).
TEST_F(FillSteps, FillsWrittenPastTheArraysEndStoreAsNoteByNote)
{
    Evs notes;
    for (int i = 0; i < 12; ++i) notes.push_back(Note(10 * i, static_cast<std::uint8_t>(40 + i)));
    // Starts at 35, between notes[3] and notes[4]. As the starting event of a fill it takes an
    // index, but its slot holds no event.
    CArticWrkEvnt* cc = model.Cc(blk1, 35, 7, 100);
    // Five notes fill an array of five slots exactly, so the next note has to enlarge it.
    const Evs full(notes.begin() + 5, notes.begin() + 10);
    struct Case {
        const char* line;
        CArticWrkEvnt* note;
        Evs before;
    };
    const Case cases[] = {
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 8, &_val1)", notes[2], {}},
        {"CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 8, &_val1)", notes[9], {}},
        {"CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 8, &_val1)", notes[3], {}},  // the song's start
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 5, &_val1)", notes[0], {}},  // five notes in five slots
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 3, &_val1)", notes[0], full},  // right after a full array
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 3, &_val1)", notes[0], {notes[5], nullptr, notes[6]}},
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 40, &_val1)", notes[1], {}},  // beyond the storage
        {"CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 3, &_val1)", cc, {}},
        {"CArticSrchPutArrayEvntNumPre( _thisEvnt, 8, &_val1)", notes[9], {}},
        {"CArticSrchPutArrayEvntNumNext( _thisEvnt, 3, &_val1)", notes[10], full},  // the block's end
        {"CArticSrchPutArrayEvntNumNext( _thisEvnt, 3, &_val1)", cc, full},
    };
    // The sets are loaded once and reused, so the three passes differ only in the state of the
    // index and of the array, not in the steps.
    std::vector<CArticRulSet*> sets;
    for (const Case& k : cases) sets.push_back(Step(k.line));
    const auto runAll = [&] {
        std::vector<FillResult> results;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            // Filling twenty slots first and then setting the shorter array leaves storage for the
            // fill to grow into. Without it the fills would not find room past the end, and the
            // direct writes would go untested. Twenty also sets the limit that the request for 40
            // notes goes beyond.
            SetSharedArray(Evs(20, notes[11]));  // storage for twenty slots
            SetSharedArray(cases[i].before);
            sets[i]->SetWrkEvnt(cases[i].note);
            // The step has to run before the result is put together, as the slots, the size and
            // the length are what this call leaves.
            const int status = PutArrayStatus(sets[i], 1);
            results.push_back({PlainSlots(), rul.GetRulDataEvntArray()->GetSize(), Val(sets[i], 1), status});
        }
        return results;
    };
    // This pass is the reference and must run before IndexTheModel. Comparing it with the second
    // pass shows that the two ways agree; the literal results after that show that they are also
    // right, as two equally wrong passes would compare equal.
    const std::vector<FillResult> walked = runAll();  // before the index answers, the fills walk
    IndexTheModel();
    const std::vector<FillResult> inPlace = runAll();
    EXPECT_EQ(inPlace, walked);
    EXPECT_EQ(inPlace[0], (FillResult{Evs(notes.begin() + 2, notes.begin() + 10), 10, 8.0, 0}));
    // Eight notes are asked for, but only four exist from notes[3] back to the start. The length
    // is 4 and the size 5, so the array is not enlarged for notes that were not found.
    EXPECT_EQ(inPlace[2], (FillResult{{notes[3], notes[2], notes[1], notes[0]}, 5, 4.0, 0}));
    EXPECT_EQ(inPlace[3].size, 5);
    EXPECT_EQ(inPlace[4].size, 10);
    EXPECT_EQ(inPlace[8], (FillResult{{notes[9], notes[8], notes[7], notes[6], notes[5], notes[4], notes[3], notes[2]}, 10, 8.0, 0}));
    // Two notes remain in the block from notes[10] on. After the five already there they make
    // length 7, and the size goes from 5 to 10.
    EXPECT_EQ(inPlace[9], (FillResult{{notes[5], notes[6], notes[7], notes[8], notes[9], notes[10], notes[11]}, 10, 7.0, 0}));
    // An entry object handed out stays with its index: from then on the fills store note by note.
    SetSharedArray({notes[0]});
    ASSERT_NE(rul.GetRulDataEvnt(0), nullptr);
    // The entry object for index 0 outlives the arrays set inside runAll, so this pass stores note
    // by note with the index answering, and must still leave the same results.
    EXPECT_EQ(runAll(), inPlace);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, PutArrayEvntAryAppendsRepeatsAndGivesTheNewLength)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    CArticWrkEvnt* cc = model.Cc(blk1, 1000, 7, 100);
    // Only #func1 is run here. The array variable that #func11 names is filled by hand below,
    // which allows a hole and a controller in it.
    CArticRulSet* set = Load({"#set:1", "#func11:CArticSrchGetArrayEvntAry( &_ary1, &_val11)",
                              "#func1:CArticSrchPutArrayEvntAry( _ary1, &_val2)", "#prob:1"});
    SetSharedArray({a, b});
    set->SetWrkEvnt(a);
    CArticRulDataAry* ary = set->GetDataAry(1);
    ary->ClearRulDataEvntArray();
    // Index 1 is left empty and is skipped when the events are collected, so c, cc and c are
    // appended at 2, 3 and 4. The one empty slot in the result is the controller's, not the
    // hole's, and the new length is 4 + 1 = 5.
    ary->SetDataEvnt(0, c);
    ary->SetDataEvnt(2, cc);  // a controller takes its index but the slot holds no event
    ary->SetDataEvnt(3, c);
    ASSERT_EQ(PutArrayStatus(set, 1), 0);
    EXPECT_EQ(SharedArray(), (Evs{a, b, c, nullptr, c}));
    EXPECT_EQ(Val(set, 2), 5.0);
    ASSERT_EQ(PutArrayStatus(set, 1), 0);  // from after the last note on
    EXPECT_EQ(SharedArray(), (Evs{a, b, c, nullptr, c, c, nullptr, c}));
    EXPECT_EQ(Val(set, 2), 8.0);
}

TEST_F(FillSteps, MeasureFillsGiveTheAppendedCount)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(960, 62);
    CArticWrkEvnt* other = Note(480, 50, 240, 100, blk3);
    Note(1920, 64);  // the next measure
    CArticRulSet* meas = Step("CArticSrchPutArrayEvntMeas( _thisEvnt, &_val1)");
    CArticRulSet* measWrk = Step("CArticSrchPutArrayEvntMeasWrk( _thisEvnt, &_val1)");
    // The hole and the tail at 2 tell the two kinds of output apart: two notes are appended at 3
    // and 4, so the appended count is 2 where a new length would be 5.
    SetSharedArray({b, nullptr, b});
    Run(meas, b);
    EXPECT_EQ(SharedArray(), (Evs{b, nullptr, b, a, b}));
    EXPECT_EQ(Val(meas, 1), 2.0);
    SetSharedArray({});
    Run(measWrk, b);
    EXPECT_EQ(SharedArray(), (Evs{a, b, other}));  // event-number order
    EXPECT_EQ(Val(measWrk, 1), 3.0);
}

TEST_F(FillSteps, TickWindowsAreInclusiveAndCheckedBeforeCollecting)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* b2 = Note(480, 63);
    CArticWrkEvnt* other = Note(480, 50, 240, 100, blk3);
    CArticWrkEvnt* hidden = Note(480, 40, 240, 100, blk2);  // deselected
    CArticWrkEvnt* c = Note(481, 64);
    struct Case {
        const char* line;
        Evs after;
        double count;
        std::vector<std::string> reports;
    };
    // 4294967776 is 2^32 + 480, so its low 32 bits give the window [0, 480]. The case from 1 to
    // 481 leaves out a, which starts at 0, and takes the note on the deselected track too, unlike
    // the AreaWrk step. The expected arrays begin with the a stored beforehand, which the count
    // does not include. Type 1 fails without a report.
    const std::vector<Case> cases = {
        {"CArticSrchPutArrayEvntArea( 480, 480, &_val1)", {a, b, b2}, 2, {}},
        {"CArticSrchPutArrayEvntArea( 0, 4294967776, &_val1)", {a, a, b, b2}, 3, {}},  // the bounds' low 32 bits
        {"CArticSrchPutArrayEvntAreaWrk( 480, 480, &_val1)", {a, b, b2, other}, 3, {}},
        {"CArticSrchPutArrayEvntArea( 960, 480, &_val1)", {a}, 0, {"480"}},  // both named, the last shown
        {"CArticSrchPutArrayEvntAreaWrk( -1, 480, &_val1)", {a}, 0, {"-1"}},
        // Around the note over all tracks.
        {"CArticSrchPutArrayEvntAreaWrkByEvnt( _thisEvnt, 0, 1, 481, &_val1)", {a, b, b2, other, hidden, c}, 5, {}},
        {"CArticSrchPutArrayEvntAreaWrkByEvnt( _thisEvnt, 1, 0, 481, &_val1)", {a}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        ClearReports();
        SetSharedArray({a});
        CArticRulSet* set = Step(k.line);
        Run(set, a);
        EXPECT_EQ(SharedArray(), k.after);
        EXPECT_EQ(Val(set, 1), k.count);
        EXPECT_EQ(Reports(), k.reports);
    }
}

TEST_F(FillSteps, AreaEvntTakesOneBoundEventForBoth)
{
    CArticWrkEvnt* a = Note(0, 60);
    model.Cc(blk1, 100, 7, 100);
    Note(200, 40, 240, 100, blk2);  // deselected
    CArticWrkEvnt* b = Note(480, 62);
    Note(240, 50, 240, 100, blk3);  // numbered after b
    CArticWrkEvnt* last = Note(960, 64);
    // The later event is passed first, so the step has to put the two numbers in order itself. For
    // the last note _evnt9 is unbound and _evnt8 alone gives both ends, which makes a range of one
    // note.
    CArticRulSet* set = Load({"#set:1", "#evnt8:_thisEvnt", "#evnt9:_thisEvnt.Next",
                              "#func1:CArticSrchPutArrayEvntAreaEvnt( _evnt9, _evnt8, &_val1)", "#prob:1"});
    Run(set, a);  // numbers from a to b: no controller, no deselected note
    EXPECT_EQ(SharedArray(), (Evs{a, b}));
    EXPECT_EQ(Val(set, 1), 2.0);
    SetSharedArray({});
    Run(set, last);  // _evnt9 unbound
    EXPECT_EQ(SharedArray(), Evs{last});
    EXPECT_EQ(Val(set, 1), 1.0);
    // The unbound event would leave a mark on the note if the step did not clear it once the other
    // event had taken its place.
    EXPECT_EQ(Err(last, set), 0);

    CArticRulSet* neither = Load({"#set:2", "#evnt9:_thisEvnt.Next",
                                  "#func1:CArticSrchPutArrayEvntAreaEvnt( _evnt9, _evnt9, &_val1)", "#prob:1"});
    SetSharedArray({});
    Run(neither, last);
    EXPECT_EQ(SharedArray(), Evs{});
    EXPECT_EQ(Val(neither, 1), 0.0);
    EXPECT_EQ(PutArrayStatus(neither, 1), 1);
    EXPECT_EQ(Err(last, neither), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, ChordAndHarmonyFillsKeepTheirCollectorsOrder)
{
    CArticWrkEvnt* pre = Note(0, 48, 20);
    CArticWrkEvnt* e = Note(10, 60, 480);
    CArticWrkEvnt* f = Note(10, 64, 480, 100, blk3);
    CArticWrkEvnt* g = Note(30, 67, 400);
    CArticWrkEvnt* late = Note(300, 72, 100);
    struct Case {
        const char* line;
        Evs after;
        double length;
    };
    // e starts at 10. A width of -30 would reach -20, which is held at 0, so pre is found as well;
    // 10 + 20.5 is read as 30, which just includes g. Chord2 gives the note last and Chord3 gives
    // it first. For a margin of 10 the window is [20, 480], and pre, which ends at 20, still
    // counts as sounding.
    const Case cases[] = {
        {"CArticSrchPutArrayEvntChord( _thisEvnt, -30, &_val1)", {pre, pre, e, f}, 4},  // starts in [0, 10]
        {"CArticSrchPutArrayEvntChord( _thisEvnt, 20.5, &_val1)", {pre, e, f, g}, 4},
        {"CArticSrchPutArrayEvntChord2( _thisEvnt, 30, 0.5, 480, &_val1)", {pre, g, f, e}, 4},
        {"CArticSrchPutArrayEvntChord3( _thisEvnt, 30, 0.5, 480, &_val1)", {pre, e, f, g}, 4},
        {"CArticSrchPutArrayEvntHarmo( _thisEvnt, 10, &_val1)", {pre, pre, e, f, g, late}, 6},  // [20, 480]
        {"CArticSrchPutArrayEvntHarmo( _thisEvnt, -1, &_val1)", {pre}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        SetSharedArray({pre});
        CArticRulSet* set = Step(k.line);
        Run(set, e);
        EXPECT_EQ(SharedArray(), k.after);
        EXPECT_EQ(Val(set, 1), k.length);
    }
    // The reports are not cleared between the cases, so this also shows that the negative chord
    // width was not reported.
    EXPECT_EQ(Reports(), std::vector<std::string>{"-1"});
}

TEST_F(FillSteps, ACopiedSetOfTheseStepsRunsTheSame)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 1);
    Note(480, 50, 240, 100, blk3);
    FngNote(960, 64, 1);
    srchtest::SrchTimeRange range(0, 1920);
    rul.SetTimeInfo(&range);
    const std::vector<std::string> lines = {
        "#set:1",
        "#evnt9:_thisEvnt.WrkPre",
        "#func1:CArticSrchPutArrayEvnt( -1, _thisEvnt)",
        "#func2:CArticSrchPutArrayEvntType( 1, 5, _evnt9)",
        "#func3:CArticSrchPutArrayEvntNumNext( _thisEvnt, 2, &_val3)",
        "#func4:CArticSrchPutArrayEvntNumPre( _thisEvnt, 2, &_val4)",
        "#func5:CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 2, &_val5)",
        "#func6:CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 2, &_val6)",
        "#func7:CArticSrchPutArrayEvntArea( 0, 480, &_val7)",
        "#func8:CArticSrchPutArrayEvntAreaWrk( 0, 480, &_val8)",
        "#func9:CArticSrchPutArrayEvntAreaEvnt( _thisEvnt, _evnt9, &_val9)",
        "#func10:CArticSrchPutArrayEvntAreaWrkByEvnt( _thisEvnt, 0, 0, 960, &_val10)",
        "#func11:CArticSrchPutArrayEvntChord( _thisEvnt, 10, &_val11)",
        "#func12:CArticSrchPutArrayEvntChord2( _thisEvnt, 10, 0.5, 480, &_val12)",
        "#func13:CArticSrchPutArrayEvntChord3( _thisEvnt, 10, 0.5, 480, &_val13)",
        "#func14:CArticSrchPutArrayEvntHarmo( _thisEvnt, 0, &_val14)",
        "#func15:CArticSrchPutArrayEvntMeas( _thisEvnt, &_val15)",
        "#func16:CArticSrchPutArrayEvntMeasWrk( _thisEvnt, &_val16)",
        "#func17:CArticSrchGetArrayEvntAry( &_ary1, &_val17)",
        "#func18:CArticSrchPutArrayEvntAry( _ary1, &_val18)",
        "#func19:CArticSrchGetDupArrayEvnt( &_ary2, &_val19)",
        "#func20:CArticSrchAddArrayEvntNoteInfo( 4, 1)",
        "#func21:CArticSrchGetArrayEvnt( 3, &_evnt1)",
        "#func22:CArticSrchGetArrayEvntType( 0, 62, &_evnt2)",
        "#func23:CArticSrchProcArea( &_val20, &_val21)",
        "#func24:CArticSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary3, &_val22)",
        "#func25:CArticSrchCmpAry( _ary1, _ary2, &_val23)",
        "#func26:CArticSrchGetDupAry( _ary1, _ary3, &_ary4, &_val24)",
        "#func27:CArticSrchGetExvAry( _ary1, _ary3, &_ary5, &_val25)",
        "#func28:CArticSrchSelAry( 1, _ary4, _ary5, &_ary6)",
        "#prob:1",
    };
    CArticRulSet* src = Load(lines);
    ASSERT_EQ(src->GetSrchEvntList()->GetCount(), 28);
    struct Outputs {
        std::vector<double> vals;
        std::vector<CArticWrkEvnt*> evnts;
        std::vector<Evs> arys;
        Evs shared;
        bool operator==(const Outputs&) const = default;
    };
    const auto runOn = [&](CArticRulSet* set) {
        // A run changes state outside the set: the shared array and note info 4 of the notes. Both
        // are put back here, otherwise the copy would start from what the source left and the
        // outputs could differ for that reason alone.
        SetSharedArray({});
        for (CArticWrkEvnt* n : {a, b}) n->SetNoteInfo(4, 0);
        Run(set, b);
        Outputs out;
        // The list starts at _val3, so vals[17] is _val20 and vals[18] is _val21, the two ends of
        // the time range.
        for (int i = 3; i <= 25; ++i) out.vals.push_back(Val(set, i));
        out.evnts = {Evnt(set, 1), Evnt(set, 2)};
        for (int i = 1; i <= 6; ++i) out.arys.push_back(Ary(set, i));
        out.shared = SharedArray();
        return out;
    };
    const Outputs before = runOn(src);
    EXPECT_EQ(before.vals[17], 0.0);  // _val20: the range's start
    EXPECT_EQ(before.vals[18], 1920.0);
    // Makes sure the steps really stored something, as two sets that both did nothing would
    // compare equal.
    EXPECT_GT(before.shared.size(), 20u);
    EXPECT_EQ(before.evnts[1], b);

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    // The source set is removed before the copy runs, so a step in the copy that still referred to
    // its source would show up here. src must not be used after this. The recorded outputs stay
    // usable, since they point to events of the model.
    rul.RemoveRulSetNo(1);
    EXPECT_EQ(runOn(&copy), before);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, ExtremeNumbersInEveryNumericPositionStayDefined)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    FngNote(480, 62, 1);
    Note(480, 50, 240, 100, blk3);
    int setNo = 0;
    for (const char* value : srchtest::kExtremeNumbers) {
        SCOPED_TRACE(value);
        // Clearing for each value keeps the bounds below meaningful, as the notes of earlier
        // values would otherwise add up.
        rul.ClearRulDataEvntArray();
        const std::string val = std::string("#val9:") + value;
        CArticRulSet* set = Load({"#set:" + std::to_string(++setNo), val,
                                  "#func1:CArticSrchPutArrayEvnt( _val9, _thisEvnt)",
                                  "#func2:CArticSrchPutArrayEvntType( _val9, _val9, _thisEvnt)",
                                  "#func3:CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, _val9, &_val1)",
                                  "#func4:CArticSrchPutArrayEvntArea( _val9, _val9, &_val2)",
                                  "#func5:CArticSrchPutArrayEvntAreaWrk( 0, _val9, &_val3)",
                                  "#func6:CArticSrchPutArrayEvntAreaWrkByEvnt( _thisEvnt, _val9, _val9, _val9, &_val4)",
                                  "#func7:CArticSrchPutArrayEvntChord( _thisEvnt, _val9, &_val5)",
                                  "#func8:CArticSrchPutArrayEvntChord3( _thisEvnt, _val9, _val9, _val9, &_val6)",
                                  "#func9:CArticSrchPutArrayEvntHarmo( _thisEvnt, _val9, &_val7)",
                                  "#func10:CArticSrchGetArrayEvnt( _val9, &_evnt1)",
                                  "#func11:CArticSrchGetArrayEvntType( _val9, _val9, &_evnt2)",
                                  "#func12:CArticSrchAddArrayEvntNoteInfo( _val9, _val9)",
                                  "#func13:CArticSrchGetArrayEvntAry( &_ary1, &_val8)",
                                  "#func14:CArticSrchSelAry( _val9, _ary1, _ary1, &_ary2)", "#prob:1"});
        Run(set, a);
        // The exact contents depend on the value and are not checked. With three notes in the
        // model the steps can append only a few each, so a longer array would mean that a number
        // had been taken as a far index. The size is checked as well, since an array can be
        // enlarged without its tail moving.
        EXPECT_LE(SharedArray().size(), 20u);
        EXPECT_LT(rul.GetRulDataEvntArray()->GetSize(), static_cast<int>(CArticRulEvntArray::kMaxIndex) + 10);
    }
}
