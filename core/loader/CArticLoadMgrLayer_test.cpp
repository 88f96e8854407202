// Text forms of the layer expressions: loading, printing, cloning, and the new events of the
// second list on the staged road.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpLayer.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "rules/CArticRul.h"
#include "testing/ExpLineTestFixture.h"
#include "testing/ExpStagedRun.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticWrk.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Track 1 with note A at 0, and a loader on the model.
using LayerText = qvtest::ExpLineTestFixture;

// Each row pairs a line with the outcome expected from reading it. A kBuilt row also gives the
// argument text that printing must return, which shows which argument took which number. The text
// t is the target list holding note A.
TEST_F(LayerText, ArgumentRules)
{
    const qv::ByteString b1 = "CArticExpLayerBow1(" + t;
    const qv::ByteString b2 = "CArticExpLayerBow2(" + t;
    const qv::ByteString n1 = "CArticExpLayerNote1(" + t;
    const qv::ByteString n2 = "CArticExpLayerNote2(" + t;
    // Note A's number is already in use in the model, so a CArticExpLayerNote2 line that offers it
    // as a new event has to be refused.
    const qv::ByteString taken = std::to_string(a->GetEvntNo());
    // The pairs around a limit fix the ranges: 65535 is built and 65536 refused, 255 is built and
    // 256 refused. A surplus argument is left unread, but a missing one refuses the line. In the
    // "7:240" row the 7 is dropped because no comma follows it, and 240 still lands in the next
    // argument. The count in front of a second list governs how many entries are taken:
    // 1{:w9003,:w9003} keeps one event, while 2{:w9004,:w9004} names the same number twice and is
    // refused.
    const std::vector<Line> lines = {
        {b1 + ",1,240)", kBuilt, t + ", 1, 240"},
        {b1 + ",255,65535)", kBuilt, t + ", 255, 65535"},
        {b1 + ",1,65536)", kRefused},
        {b1 + ",1,-1)", kRefused},
        {b1 + ",1)", kRefused},
        {b1 + ",7:240)", kBuilt, t + ", 0, 240"},  // Type passed over by the comma rule
        {b1 + ",1,240,9)", kBuilt, t + ", 1, 240"},
        {"CArticExpLayerBow1(0{},1,240)", kBuilt, "0{}, 1, 240"},
        {b2 + ",1,2,480)", kBuilt, t + ", 1, 2, 480"},
        {b2 + ",1,256,480)", kRefused},
        {n1 + ",0,3,-30,120,60,90,8,0,41)", kBuilt, t + ", 0, 3, -30, 120, 60, 90, 8, 0, 41"},
        {n1 + ",0,3,-30,-1,60,90,8,0,41)", kRefused},
        {n1 + ",0,3,-30,120,256,90,8,0,41)", kRefused},
        {n1 + ",0,3,-30,120,60,90,8,0,300)", kRefused},
        {n1 + ",0,3,-30,120,60,90,8,0)", kRefused},
        {n1 + ",0,3,-30,120,60,90,8,0,41,5)", kBuilt, t + ", 0, 3, -30, 120, 60, 90, 8, 0, 41"},
        {n2 + ",0,3,-30,120,60,90,8,0,41,2{:w9001,:w9002})", kBuilt,
         t + ", 0, 3, -30, 120, 60, 90, 8, 0, 41, 2{:w9001,:w9002}"},
        {n2 + ",0,3,-30,120,60,90,8,0,41,0{})", kBuilt, t + ", 0, 3, -30, 120, 60, 90, 8, 0, 41, 0{}"},
        {n2 + ",0,3,-30,120,60,90,8,0,41,1{:w" + taken + "})", kRefused},  // the number is taken
        {n2 + ",0,3,-30,120,60,90,8,0,41,1{:w9003,:w9003})", kBuilt,
         t + ", 0, 3, -30, 120, 60, 90, 8, 0, 41, 1{:w9003}"},
        {n2 + ",0,3,-30,120,60,90,8,0,41,2{:w9004,:w9004})", kRefused},
        {n2 + ",0,3,-30,120,60,90,8,0,41,1{:wx})", kRefused},
        {n2 + ",0,3,-30,120,60,90,8,0,41,1:w9005)", kRefused},
        {n2 + ",0,3,-30,120,60,90,8,0,41)", kRefused},
    };
    // The rows hold one target or none, yet 2 is expected throughout: the need belongs to the kind
    // of expression, not to the length of its target list.
    Check(lines, [](CArticExpEvnt& evnt) { EXPECT_EQ(evnt.GetTgNeed(), 2); });
}

TEST_F(LayerText, PrintedLinesReadBackAndClonesPrintTheSame)
{
    // src is filled by hand and kept apart from the fixture's exp, where the lines read back are
    // looked up further down.
    CArticExp src;
    CArticExpBlk* blk = NewBlk(src);
    CArticExpLayer::EvntList one;
    one.AddTail(a);
    CArticExpLayer::EvntList fresh;
    // These two events stand for the new events of a second list: they have a number in the model
    // but no block.
    for (std::uint32_t no : {800u, 801u}) {
        auto* e = new CArticWrkEvnt(nullptr, no);
        ASSERT_EQ(model.Wrk().SetEvntPos(e), 0);  // the model owns it
        fresh.AddTail(e);
    }
    // 255 and 65535 are the largest values the text form accepts here, so the round trip also
    // covers the upper limits.
    blk->AddTail(new CArticExpLayerBow1(blk, 1, &one, 255, 65535));
    blk->AddTail(new CArticExpLayerBow2(blk, 2, &one, 1, 255, 1));
    // The lowest 32-bit value is written as a subtraction because 2147483648 by itself does not
    // fit an int.
    blk->AddTail(new CArticExpLayerNote1(blk, 3, &one, 2, 9, -2147483647 - 1, 2147483647, 255, 0, 8, 3, 41));
    blk->AddTail(new CArticExpLayerNote2(blk, 4, &one, 0, 0, 30, 0, 60, 90, 0, 0, 0, &fresh));
    // Reading the text drops the model's blockless events first, so the numbers are new again.
    const Lines lines = ExpectReadBack(src);
    // The whole line is compared, blanks included. The "e4:" comes from the 4 given to the
    // constructor, and the second list prints as its count followed by the event numbers.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "e4:CArticExpLayerNote2( " + t + ", 0, 0, 30, 0, 60, 90, 0, 0, 0, 2{:w800,:w801} )"),
              lines.end());

    CArticExpBlk* read = exp.Get(1u)->Get(0u);
    ASSERT_EQ(read->GetCount(), 4);
    ExpectClonesPrintTheSame(read, [](CArticExpEvnt&, CArticExpEvnt& clone) { EXPECT_EQ(clone.GetTgNeed(), 2); });
}

// A layer-note clone into its own model keeps its second list: the model's placeholders.
TEST_F(LayerText, ACloneIntoItsOwnModelKeepsTheSecondList)
{
    CArticExpEvnt* read = ReadOne("CArticExpLayerNote2(" + t + ",0,3,-30,120,60,90,8,0,41,2{:w9001,:w9002})");
    // The cast gives null both for a line that was refused and for an event of another class, so
    // the one assertion covers both.
    auto* original = dynamic_cast<CArticExpLayerNote2*>(read);
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->GetWrkEvntList2()->GetCount(), 2);
    CArticExpEvnt* clone = nullptr;
    // The 7 matches the "e7:" that a line from ReadOne prints with; the comparison of the two
    // printed texts below needs the numbers to agree.
    ASSERT_EQ(CArticExpUtil::CopyEvnt(original, &clone, original->GetOwner(), 7, &model.Wrk()), 0);
    auto* copy = dynamic_cast<CArticExpLayerNote2*>(clone);
    ASSERT_NE(copy, nullptr);
    // The lists are compared by pointer: the clone has to refer to the very same events in the
    // same order, and equal copies would fail.
    std::vector<CArticWrkEvnt*> kept;
    for (CArticWrkEvnt* e : *copy->GetWrkEvntList2()) kept.push_back(e);
    std::vector<CArticWrkEvnt*> loaded;
    for (CArticWrkEvnt* e : *original->GetWrkEvntList2()) loaded.push_back(e);
    EXPECT_EQ(kept, loaded);
    EXPECT_EQ(Printed(clone), Printed(original));
    // The clone was not added to any block here, so the test deletes it itself.
    delete clone;
}

// The new events of a layer-note line belong to the working model, their placeholders to the
// intermediate model, and a moved one to its layer block; more new events than targets leave
// the rest to their models.
TEST(LayerRoad, PairedEventsBecomeLayerNotesOnTheIntermediateModel)
{
    // Messages are counted through static calls, not per model, so the count has to start from
    // zero for the checks inside the loop to mean anything.
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    // The duration decides the outcome: with 120 the paired events are moved into the layer block,
    // with 0 none is. Each pass builds its own models.
    for (const std::uint32_t dur : {120u, 0u}) {
        qvtest::WrkModelBuilder model;
        CArticWrkTrk* trk1 = model.AddTrk(1);
        trk1->Get(0)->SetBlkName("Vn");
        const std::string wa = std::to_string(model.Note(trk1->Get(0), 480, 60, 240)->GetEvntNo());
        const std::string wb = std::to_string(model.Note(trk1->Get(0), 960, 62, 240)->GetEvntNo());
        CArticExp exp;
        CArticRul rul(&model.Wrk(), nullptr);
        CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
        // exp starts out empty; its track 1 and first block are fetched only after CheckExp has
        // succeeded.
        ASSERT_EQ(loader.CheckExp(), 0);
        CArticExpTrk* expTrk = exp.Get(1u);
        // Two targets face three new events, so 700 pairs with the first note, 701 with the
        // second, and 702 is left without a partner.
        CExString line("CArticExpLayerNote2(2{:w" + wa + ",:w" + wb + "},0,0,10," + std::to_string(dur) +
                       ",72,99,0,0,41,3{:w700,:w701,:w702})");
        ASSERT_EQ(loader.LoadExpEvnt(line, 0, expTrk, expTrk->Get(0u)), 0);
        ASSERT_EQ(CArticErr::GetMsgCount(), 0);

        qvtest::ExpStagedRun run(model.Wrk(), exp);
        for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
            EXPECT_EQ(run.Result(static_cast<qvtest::ExpStagedRun::Step>(step)), 0) << step;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);

        CArticWrk& mid = run.Mid();
        // The layer block is recognised by its name, "Vn" from the source block with "-L1" added.
        // It must exist for duration 0 as well, where it holds no notes.
        const CArticWrkBlk* layer = nullptr;
        for (CArticWrkTrk* t : *mid.GetTrkList())
            for (int i = 0; i < t->GetCount(); ++i)
                if (t->Get(i)->GetBlkName() == "Vn-L1") layer = t->Get(i);
        ASSERT_NE(layer, nullptr);
        std::vector<std::tuple<std::uint32_t, std::int64_t, int>> notes;
        // Only note-on events (status 0x90) are collected, so other events in the block do not
        // disturb the comparison.
        for (CArticWrkEvnt* e : qvtest::Events(layer))
            if (e->GetStatus() == 0x90) notes.emplace_back(e->GetEvntNo(), e->GetTime(), e->GetPost1());
        using Notes = std::vector<std::tuple<std::uint32_t, std::int64_t, int>>;
        // The new notes take their time from their targets plus the shift of 10: 480 becomes 490
        // and 960 becomes 970. Both carry the line's pitch 72 instead of the targets' 60 and 62.
        const Notes moved = dur ? Notes{{700, 490, 72}, {701, 970, 72}} : Notes{};
        EXPECT_EQ(notes, moved) << dur;
        for (std::uint32_t no : {700u, 701u, 702u}) {
            // Registered in both models; only a moved one sits in a block.
            CArticWrkEvnt* placed = nullptr;
            ASSERT_EQ(mid.GetEvntPos(no, &placed), 0);
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->GetOwner(), dur && no != 702 ? layer : nullptr) << no;
            CArticWrkEvnt* loaded = nullptr;
            // The working model's own events of the same numbers must still be without a block
            // after the run, whatever happened on the intermediate model.
            ASSERT_EQ(model.Wrk().GetEvntPos(no, &loaded), 0);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->GetOwner(), nullptr) << no;
        }
    }
    CArticErr::Delete();
}

} // namespace
