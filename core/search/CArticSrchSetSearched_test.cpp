// Searched marks set from "#func" lines: on one note, on a range of event numbers, on the notes
// of an array; refused set numbers; the rule loop passing over marked notes; a copied set holding
// every note-info, fingering and mark step.
#include "search/CArticSrchSetSearched.h"

#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulSub.h"
#include "testing/SrchTestKit.h"
#include "work/CArticFngrInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using SearchedSteps = srchtest::SrchStepFixture;

// The notes whose mark for setNo is set, among notes.
std::vector<CArticWrkEvnt*> Marked(const std::vector<CArticWrkEvnt*>& notes, std::uint32_t setNo)
{
    // The result follows the order of notes, not the order of marking, so an expected list must
    // name its notes in the order of the list passed in.
    std::vector<CArticWrkEvnt*> out;
    for (CArticWrkEvnt* e : notes)
        if (e->GetSearch(setNo) != 0) out.push_back(e);
    return out;
}

// A step that makes _ary1 (an array variable exists once a step writes it) and leaves it empty.
constexpr const char* kSearchedMakeAry1 = "#func99:CArticSrchGetCc( _thisEvnt, 0, 0, 0, &_ary1)";

// Runs the steps of set on note in line order as the rule loop does, _ary1 holding events from
// the moment step 99 (which makes it) has run; the error texts the steps left, in order.
std::vector<std::string> RunWithAry1(CArticRulSet* set, CArticWrkEvnt* note, const std::vector<CArticWrkEvnt*>& events)
{
    // The return codes of the steps are dropped here; a test that needs one calls Search on that
    // step again.
    EXPECT_EQ(set->SetWrkEvnt(note), 0);
    set->ClearOnlyEvntOfDataAryArray();
    std::vector<std::string> texts;
    for (CArticSrchEvnt* step : *set->GetSrchEvntList()) {
        // Clearing the text before each step ties a text found afterwards to this step and not to
        // an earlier one.
        set->SetErrInfo("");
        step->Search();
        // The array is filled only now because step 99 writes _ary1 itself and leaves it empty.
        // Its line must therefore stand before the steps that read the array.
        if (step->GetEvntNo() == 99) {
            std::uint32_t i = 0;
            for (CArticWrkEvnt* e : events) set->GetDataAry(1)->SetDataEvnt(i++, e);
        }
        if (set->IsErrInfo()) texts.push_back(set->GetErrInfo());
    }
    return texts;
}

} // namespace

// One note is shared by seven sets, one for each condition, numbered 1 to 7. The values on both
// sides of the limit are 0.99, which leaves no mark, and 1, which sets all three.
TEST_F(SearchedSteps, TheConditionActsFromOne)
{
    CArticWrkEvnt* n = Note(0, 60);
    const char* const conds[] = {"0", "0.5", "0.99", "-1", "1", "1.5", "200"};
    int setNo = 0;
    for (const char* c : conds) {
        SCOPED_TRACE(c);
        ++setNo;
        const std::string cond = c;
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(setNo),
            "#func1:CArticSrchSetSearched( " + cond + ", _thisEvnt, 456)",
            "#func2:CArticSrchSetSearchedThis( " + cond + ", _thisEvnt)",
            "#func3:CArticSrchSetSearchedArea( " + cond + ", _thisEvnt, _thisEvnt, 457)",
            "#func4:CArticSrchSetSearchedAreaThis( " + cond + ", _thisEvnt, _thisEvnt)",
            "#prob:1"});
        // Marks 456 and 457 are used in every round, so without clearing, those left by one
        // condition would still be there for the next.
        n->ClearSearchArray();
        ASSERT_EQ(set->SetWrkEvnt(n), 0);
        // The steps return 0 for the idle conditions as well, because not acting counts as
        // success.
        for (int no = 1; no <= 4; ++no) EXPECT_EQ(set->GetSrchEvnt(no)->Search(), 0) << no;
        const int expected = std::stod(cond) >= 1.0 ? 1 : 0;
        EXPECT_EQ(n->GetSearch(456), expected);
        EXPECT_EQ(n->GetSearch(457), expected);
        EXPECT_EQ(n->GetSearch(static_cast<std::uint32_t>(setNo)), expected);
    }
    EXPECT_TRUE(Reports().empty());
}

// Runs each number through the single-note, area and array forms. A refused number must give one
// error text, a return of 1 and no new cell in either note's table of marks; an accepted one must
// leave no text and set the marks.
TEST_F(SearchedSteps, ASetNumberNoSetCanCarryIsReportedAndStoresNoCell)
{
    CArticWrkEvnt* n = Note(0, 60);
    CArticWrkEvnt* m = Note(480, 62);
    struct Row {
        const char* setNo;
        const char* report;  // empty: accepted
    };
    // The highest number accepted is 100000: 100000.9 truncates to it, while 100001 is refused.
    // The expected report is the text of the number as the step prints it, so -0.5 shows as 0 and
    // 4294967296 as 2147483647. A variable is reported by its name, here val9, which is defined as
    // 0 / 0.
    const Row rows[] = {
        {"-1", "-1"}, {"100001", "100001"}, {"4294967296", "2147483647"}, {"_val9", "val9"}, {"-0.5", "0"},
        {"100000.9", ""}, {"0", ""},
    };
    // The percent sign holds the place of the set number, which is the last argument in two forms
    // and the middle one in the array form.
    const std::string forms[] = {
        "CArticSrchSetSearched( 1, _thisEvnt, %)",
        "CArticSrchSetSearchedArea( 1, _thisEvnt, _evnt1, %)",
        "CArticSrchSetSearchedAry( 1, %, _ary1)",
    };
    int setNo = 0;
    for (const Row& r : rows) {
        for (const std::string& form : forms) {
            std::string line = form;
            line.replace(line.find('%'), 1, r.setNo);
            SCOPED_TRACE(line);
            n->ClearSearchArray();
            m->ClearSearchArray();
            // The sizes are taken after the clearing and before the run, so a difference later
            // means that the steps made room for a mark.
            const std::uint32_t sizeN = n->GetSearchCells()->GetSize();
            const std::uint32_t sizeM = m->GetSearchCells()->GetSize();
            CArticRulSet* set = Load(std::vector<std::string>{"#set:" + std::to_string(++setNo), "#val9:0 / 0",
                                                              "#evnt1:_thisEvnt.Next", kSearchedMakeAry1, "#func1:" + line,
                                                              "#prob:1"});
            const std::vector<std::string> texts = RunWithAry1(set, n, {m});
            // Step 1 runs a second time to get its return code, which RunWithAry1 does not hand
            // out. Repeating it is harmless to the checks below, as a mark is set to 1 and not
            // counted up.
            EXPECT_EQ(set->GetSrchEvnt(1)->Search(), *r.report ? 1 : 0);
            if (*r.report) {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_NE(texts[0].find(r.report), std::string::npos) << texts[0];
                EXPECT_EQ(n->GetSearchCells()->GetSize(), sizeN);
                EXPECT_EQ(m->GetSearchCells()->GetSize(), sizeM);
                EXPECT_EQ(n->GetSearchCells()->GetExist() + m->GetSearchCells()->GetExist(), 0);
            } else {
                EXPECT_TRUE(texts.empty());
                const std::uint32_t no = std::string(r.setNo) == "0" ? 0 : 100000;
                // The area runs from n to m and marks both, which sums to 2. The single form marks
                // only n and the array form only m, the sole member of _ary1, so each sums to 1.
                EXPECT_EQ(n->GetSearch(no) + m->GetSearch(no), line.find("Area") != std::string::npos ? 2 : 1);
            }
        }
    }
}

// The next note of a on its own track is b, so the area runs from a to b by event number. It takes
// in x on the other track, passes over cc, which is no note-on, and stops before c.
TEST_F(SearchedSteps, AnAreaMarksTheNoteOnsBetweenTwoEventNumbersInEitherOrderAcrossTracks)
{
    // Event numbers in creation order: a, x (track 2), cc, b, c.
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* x = Note(240, 61, 240, 100, blk2);
    CArticWrkEvnt* cc = model.Cc(blk1, 300, 1, 10);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    const std::vector<CArticWrkEvnt*> all{a, x, cc, b, c};
    // Steps 1 and 2 give the same two events in opposite order and must mark the same notes. Step
    // 3 asks for the note before a, the first of its track, so only a is left to it. Each step
    // uses its own set number, which keeps the results apart.
    CArticRulSet* set = Load({"#set:7", "#evnt1:_thisEvnt.Next",
                              "#func1:CArticSrchSetSearchedArea( 1, _evnt1, _thisEvnt, 488)",
                              "#func2:CArticSrchSetSearchedArea( 1, _thisEvnt, _evnt1, 489)",
                              "#func3:CArticSrchSetSearchedArea( 1, _thisEvnt.Pre, _thisEvnt, 490)",
                              "#func4:CArticSrchSetSearchedAreaThis( 1, _evnt1, _thisEvnt)",
                              "#func5:CArticSrchSetSearchedArea( 0.5, _evnt1, _thisEvnt, 491)", "#prob:1"});
    Run(set, a);
    const std::vector<CArticWrkEvnt*> between{a, x, b};
    EXPECT_EQ(Marked(all, 488), between);
    EXPECT_EQ(Marked(all, 489), between);
    EXPECT_EQ(Marked(all, 490), std::vector<CArticWrkEvnt*>{a});  // one event alone
    EXPECT_EQ(Marked(all, 7), between);
    EXPECT_TRUE(Marked(all, 491).empty());
    // Step 3 returns 1 for its missing event, yet neither the error value nor the reports may show
    // anything.
    EXPECT_EQ(Err(a, set), 0);
    EXPECT_TRUE(Reports().empty());
}

// The steps are called one at a time and step 99 is left out, because it would empty the array
// filled by hand here. Its line only serves to make _ary1 exist.
TEST_F(SearchedSteps, ArrayFormsMarkTheNoteOnsOfTheArray)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    const std::vector<CArticWrkEvnt*> all{a, b, c};
    CArticRulSet* set = Load({"#set:5", kSearchedMakeAry1,
                              "#func1:CArticSrchSetSearchedAry( 1, 456, _ary1)",
                              "#func2:CArticSrchSetSearchedAryThis( 0, _ary1)",
                              "#func3:CArticSrchSetSearchedAryThis( 1, _ary1)", "#prob:1"});
    // The current note is b, which is not in the array, so its missing mark shows that the steps
    // mark the members and not the current note.
    ASSERT_EQ(set->SetWrkEvnt(b), 0);
    CArticRulDataAry* ary = set->GetDataAry(1);
    ASSERT_NE(ary, nullptr);
    // Index 1 stays unfilled, so the steps also meet a gap between two members.
    ary->SetDataEvnt(0, c);
    ary->SetDataEvnt(2, a);
    ary->SetDataEvnt(3, model.Cc(blk1, 500, 1, 10));  // not a note-on
    EXPECT_EQ(set->GetSrchEvnt(1)->Search(), 0);
    EXPECT_EQ(Marked(all, 456), (std::vector<CArticWrkEvnt*>{a, c}));
    // The step with condition 0 has to come before step 3, since both would mark for set 5 and a
    // mark from step 3 would hide the difference.
    EXPECT_EQ(set->GetSrchEvnt(2)->Search(), 0);
    EXPECT_TRUE(Marked(all, 5).empty());
    EXPECT_EQ(set->GetSrchEvnt(3)->Search(), 0);
    EXPECT_EQ(Marked(all, 5), (std::vector<CArticWrkEvnt*>{a, c}));
    EXPECT_TRUE(Reports().empty());
}

// The step in subroutine 20 is called from set 12, and the mark must carry the number 12.
TEST_F(SearchedSteps, InsideASubroutineTheOwnSetIsTheCallers)
{
    CArticWrkEvnt* n = Note(0, 60);
    auto sub = std::make_unique<CArticRulSub>(&rul, &model.Wrk());
    ASSERT_EQ(sub->Load(rultest::Lines({"#sub:20", "#in1:_val1", "#func1:CArticSrchSetSearchedThis( _val1, _thisEvnt)",
                                        "#out1:_val1"})),
              0);
    rul.AddSubTail(std::move(sub));
    // The 1 handed to the subroutine arrives there as _val1, which is the condition of the marking
    // step.
    CArticRulSet* set = Load({"#set:12", "#sub20(1, &_val2)", "#prob:1"});
    Run(set, n);
    EXPECT_EQ(n->GetSearch(12), 1);
    EXPECT_EQ(n->GetSearch(20), 0);
    EXPECT_TRUE(Reports().empty());
}

// The first set marks b and c for set 488, then the rule loop runs set 488 over the whole block.
// That set writes 1 into slot 5 of each note it visits, so the slots tell which notes were passed
// over.
TEST_F(SearchedSteps, TheRuleLoopPassesOverTheNotesMarkedForItsSet)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    CArticWrkEvnt* d = Note(1440, 65);
    CArticRulSet* marker = Load({"#set:1", "#evnt1:_thisEvnt.Next",
                                 "#func1:CArticSrchSetSearchedArea( 1, _evnt1, _thisEvnt, 488)", "#prob:0"});
    CArticRulSet* visitor = Load({"#set:488", "#func1:CArticSrchPutNoteInfo( _thisEvnt, 5, 1)", "#prob:0"});
    // This must come before the loop, which looks at the marks when it reaches a note.
    Run(marker, b);  // marks b and c for set 488
    CArticCreExpMgr mgr(&model.Wrk(), nullptr, &rul);
    EXPECT_EQ(mgr.SearchWrkBlk(blk1, visitor), 0);
    // Only a and d were visited; the zeros belong to the two marked notes.
    EXPECT_EQ((std::vector<int>{a->GetNoteInfo(5), b->GetNoteInfo(5), c->GetNoteInfo(5), d->GetNoteInfo(5)}),
              (std::vector<int>{1, 0, 0, 1}));
}

// Runs a set, records the outcome, puts the notes back to the same start, then runs a copy of the
// set after the source is destroyed. Equal records show that the copy holds working steps of its
// own.
TEST_F(SearchedSteps, ACopiedSetHoldingEveryStepOfTheseFamiliesGivesTheSameResults)
{
    CArticWrkEvnt* n = FngNote(480, 60, 1);
    CArticWrkEvnt* m = FngNote(960, 64, 1);
    // The slots start as 10 times their index, plus 1 on m, so slot 2 holds 20 on n and 21 on m. A
    // value read from the wrong slot or note therefore shows.
    const auto reset = [&] {
        for (CArticWrkEvnt* e : {n, m}) {
            for (int slot = 0; slot < 10; ++slot) e->SetNoteInfo(slot, 10 * slot + (e == m ? 1 : 0));
            e->ClearSearchArray();
            e->GetFngrInfo()->SetGen(1);
            e->GetFngrInfo()->SetPos(2);
        }
        // The swap steps overwrite time, gate, key and velocity, so fixed values are written back
        // for both runs.
        for (CArticWrkEvnt* e : {n, m}) {
            e->SetTime(e == n ? 480 : 960, 1);
            e->SetGateTime(240);
            e->SetPost1(e == n ? 60 : 64);
            e->SetPost2(100);
        }
        // Step 18 reads this flag, and step 15 works on the shared array set next.
        m->SetGraced(1);
        SetSharedArray({m});
    };
    // Numbers without a variable are skipped, so a variable lost in copying makes the record
    // shorter, which the size comparison at the end catches.
    const auto snapshot = [&](const CArticRulSet* set) {
        std::vector<double> out;
        for (int v = 1; v <= 19; ++v)
            if (set->GetDataVal(v)) out.push_back(Val(set, v));
        for (CArticWrkEvnt* e : {n, m}) {
            for (int slot = 0; slot < 10; ++slot) out.push_back(e->GetNoteInfo(slot));
            for (std::uint32_t no : {3u, 456u, 457u, 458u}) out.push_back(e->GetSearch(no));
            out.insert(out.end(), {static_cast<double>(e->GetTime()), static_cast<double>(e->GetGateTime()),
                                   static_cast<double>(e->GetPost1()), static_cast<double>(e->GetPost2()),
                                   static_cast<double>(e->GetFngrInfo()->GetGen()),
                                   static_cast<double>(e->GetFngrInfo()->GetPos())});
        }
        return out;
    };
    // The reading steps 1 to 4 stand before the writing ones and see the values of reset; step 12,
    // for instance, swaps away the 20 that step 1 reads from slot 2.
    const qv::StringList lines = rultest::Lines({
        "#set:3",
        "#evnt1:_thisEvnt.Next",
        kSearchedMakeAry1,
        "#func1:CArticSrchGetNoteInfo( _thisEvnt, 2, &_val1)",
        "#func2:CArticSrchGetNoteInfoBit( _thisEvnt, 9, 1, &_val2)",
        "#func3:CArticSrchGetNoteInfoType( 1, _evnt1, 2, &_val3)",
        "#func4:CArticSrchGetNoteInfoBitType( 1, _evnt1, 9, 0, &_val4)",
        "#func5:CArticSrchPutNoteInfo( _thisEvnt, 6, 66)",
        "#func6:CArticSrchPutNoteInfoBit( _thisEvnt, 9, 7, 1)",
        "#func7:CArticSrchPutNoteInfoType( 1, _evnt1, 6, 67)",
        "#func8:CArticSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
        "#func9:CArticSrchSetAryNoteInfoType( 1, _ary1, 7, 77)",
        "#func10:CArticSrchSetAryNoteInfoBitType( 1, _ary1, 8, 10, 1)",
        "#func11:CArticSrchNoteInfoSwapOnTime( _thisEvnt, 1, &_val11)",
        "#func12:CArticSrchNoteInfoSwapDur( _thisEvnt, 2, &_val12)",
        "#func13:CArticSrchNoteInfoSwapKey( _thisEvnt, 3, &_val13)",
        "#func14:CArticSrchNoteInfoSwapVelo( _thisEvnt, 4, &_val14)",
        "#func15:CArticSrchSwapArrayEvntNoteInfo( 2, 5, &_val15)",
        "#func16:CArticSrchGetGen( _thisEvnt, &_val16)",
        "#func17:CArticSrchGetPos( _evnt1, &_val17)",
        "#func18:CArticSrchGetGracedFlg( _evnt1, &_val18)",
        "#func19:CArticSrchGetPbWhitenFlg( _evnt1, &_val19)",
        "#func22:CArticSrchPutPos( _thisEvnt, 9)",
        "#func23:CArticSrchPutPosType( 1, _evnt1, 10)",
        "#func24:CArticSrchSetSearched( 1, _thisEvnt, 456)",
        "#func25:CArticSrchSetSearchedThis( 1, _evnt1)",
        "#func26:CArticSrchSetSearchedArea( 1, _thisEvnt, _evnt1, 457)",
        "#func27:CArticSrchSetSearchedAreaThis( 1, _thisEvnt, _thisEvnt)",
        "#func28:CArticSrchSetSearchedAry( 1, 458, _ary1)",
        "#func29:CArticSrchSetSearchedAryThis( 1, _ary1)",
        // Last: _evnt1 is the next note on n's string.
        "#func21:CArticSrchPutGenType( 1, _evnt1, 5)",
        "#func20:CArticSrchPutGen( _thisEvnt, 4)",
        "#prob:1",
    });
    // The source lives on the heap so that it can be destroyed before the copy runs.
    auto src = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(src->Load(lines, &dup), 0);
    // Steps 1 to 29 and step 99 make 30, so a line that failed to become a step would show here.
    ASSERT_EQ(src->GetSrchEvntList()->GetCount(), 30);
    reset();
    EXPECT_TRUE(RunWithAry1(src.get(), n, {m}).empty());
    const std::vector<double> before = snapshot(src.get());
    // Every step did something: spot checks across the families.
    EXPECT_EQ(Val(src.get(), 1), 20.0);
    EXPECT_EQ(Val(src.get(), 13), 1.0);
    EXPECT_EQ(Val(src.get(), 15), 1.0);
    EXPECT_EQ(Val(src.get(), 18), 1.0);
    // Step 11 swapped the note's time 480 with the 10 in its slot 1.
    EXPECT_EQ(n->GetTime(), 10);
    EXPECT_EQ(m->GetNoteInfo(7), 77);
    EXPECT_EQ(m->GetFngrInfo()->GetPos(), 10);
    EXPECT_EQ(m->GetFngrInfo()->GetGen(), 5);
    EXPECT_EQ(m->GetSearch(3), 1);
    EXPECT_EQ(m->GetSearch(458), 1);

    // Without this the copy would swap values that are already swapped: the time would go from 10
    // back to 480 and the records would differ.
    reset();
    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    // A copy that still pointed into the source's steps or variables would now use freed memory in
    // the run below.
    src.reset();
    EXPECT_TRUE(RunWithAry1(&copy, n, {m}).empty());
    const std::vector<double> after = snapshot(&copy);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
}
