// The layer expressions on a model of two part blocks A (track 1) and B (track 2), each with
// its expression block and part assignment.
#include "expr/CArticExpLayer.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/ExpStageTestFixture.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticPasn.h"
#include "work/CArticWrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

using qvtest::Events;
using LayerTargets = CArticExpLayer::EvntList;
using LayerNoteRow = std::tuple<std::int64_t, int, int, std::int64_t>;  // time, key, velocity, gate
using Voice = std::tuple<std::int64_t, int, int, int>;        // time, bank MSB, LSB, program

// A and B (the stage fixture's track 1 and a track 2), each with its expression block; one
// model per case (Fresh).
class ExpLayerRun : public qvtest::ExpStageTestFixture {
protected:
    void SetUp() override { Fresh(); }
    // Rebuilds everything, so a test that loops over cases calls it at the top of each one and
    // must fetch its pointers anew. A is the block the base fixture already made on track 1, with
    // its expression block; B and its expression block are added here. The assign flag goes back
    // to true, so a test that wants it false sets it after this call.
    void Fresh()
    {
        ExpStageTestFixture::Fresh();
        a = wblk;
        b = m->AddTrk(2)->Get(0);
        a->SetBlkName("A");
        b->SetBlkName("B");
        blkA = blk;
        AddExpBlk(2, b);
        assign = true;
    }

    // Stage 1 of each expression, appended in order to A's expression block after the part
    // assignment of both blocks; the results.
    std::vector<int> Run(std::initializer_list<CArticExpEvnt*> evnts)
    {
        // All expressions are in the block before the parts are assigned and before the first one
        // runs, so a later expression of the list is already in place while an earlier one
        // converts.
        for (CArticExpEvnt* e : evnts) blkA->AddTail(e);
        if (assign) exp->PasnExp(&pasn);
        std::vector<int> results;
        for (CArticExpEvnt* e : evnts) {
            // The current expression is shared static state of CArticWrkUtil. It is set before
            // each conversion and cleared after the loop, so no pointer to an expression of this
            // case is left for the next one.
            CArticWrkUtil::SetExpEvnt(e);
            results.push_back(e->ConvToWrk());
        }
        CArticWrkUtil::SetExpEvnt(nullptr);
        return results;
    }
    int Run(CArticExpEvnt* e) { return Run({e}).front(); }

    // The notes of part, each with that created mark.
    static std::vector<LayerNoteRow> Notes(const CArticWrkBlk* part, int created = 1)
    {
        std::vector<LayerNoteRow> out;
        for (CArticWrkEvnt* e : Events(part)) {
            if (e->GetStatus() != 0x90) continue;
            // The mark is checked here, not returned in the row, so a wrong mark fails the calling
            // test even when the rows match. The check does not end the loop, and the list is
            // still complete.
            EXPECT_EQ(e->GetCreate(), created);
            out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime());
        }
        return out;
    }
    // The voice records of part, each marked created and in force from its time.
    static std::vector<Voice> Voices(CArticWrkBlk* part)
    {
        std::vector<Voice> out;
        for (CArticWrkEvnt* e : Events(part)) {
            if (e->GetStatus() != 0x30) continue;
            EXPECT_EQ(e->GetCreate(), 1);
            std::uint8_t v[3] = {};
            // Looking the voice up again at the record's own time proves that the record takes
            // effect there; comparing the three stored bytes alone would not show that.
            CArticWrkUtil::GetVoice(part, e->GetTime(), &v[0], &v[1], &v[2]);
            EXPECT_EQ(std::make_tuple(v[0], v[1], v[2]), std::make_tuple(e->GetPost1(), e->GetPost2(), e->GetPost3()));
            out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetPost3());
        }
        return out;
    }
    // The block named name on a track other than A's and B's; null when none.
    CArticWrkBlk* Named(const char* name)
    {
        for (CArticWrkTrk* t : *m->Wrk().GetTrkList())
            for (int i = 0; t->GetTrkNo() > 2 && i < t->GetCount(); ++i)
                if (t->Get(i)->GetBlkName() == name) return t->Get(i);
        return nullptr;
    }
    int TrkCount() { return m->Wrk().GetTrkList()->GetCount(); }
    // Tracks 3 to 15 but 10: no track number is left for a layer.
    void FillTracks()
    {
        for (std::uint32_t n = 3; n < 16; ++n)
            if (n != 10) m->AddTrk(n);
    }

    CArticWrkBlk* a = nullptr;
    CArticWrkBlk* b = nullptr;
    CArticExpBlk* blkA = nullptr;
    bool assign = true;  // Run assigns the parts first

private:
    // Builds the track and its block in the tree and ties the block to the part it writes for.
    // Nothing here deletes the new objects, as they are handed to the tree by AddTail.
    CArticExpBlk* AddExpBlk(std::uint32_t trkNo, CArticWrkBlk* part)
    {
        auto* trk = new CArticExpTrk(exp.get(), trkNo, 0, 0);
        exp->AddTail(trk);
        auto* expBlk = new CArticExpBlk(trk, 0);
        trk->AddTail(expBlk);
        expBlk->SetWrkBlk(part);
        return expBlk;
    }
};
using ExpLayer = ExpLayerRun;
using ExpLayerBow1 = ExpLayerRun;
using ExpLayerBow2 = ExpLayerRun;
using ExpLayerNote1 = ExpLayerRun;
using ExpLayerNote2 = ExpLayerRun;

// Covers how one held note is cut into strokes, where the voice is put before the first stroke,
// and that the target itself is left alone.
TEST_F(ExpLayerBow1, ReStrikesEachNoteEveryDevSizeTicks)
{
    struct Case {
        std::int64_t start;
        std::int64_t gate;
        std::uint16_t devSize;
        bool voiced;  // A has a voice of its own
        std::vector<LayerNoteRow> strokes;
        std::vector<Voice> voices;
    };
    // With start 960, gate 1000 and size 240, four full strokes start at 960, 1200, 1440 and 1680,
    // and the last at 1920 gets the 40 ticks left up to 1960. Gate 480 divides evenly, so no
    // stroke of length zero may follow. The voice goes 5 ticks ahead, 960 - 5 = 955, and is held
    // at 0 where it would be negative, as for start 3. Size 65535 is the largest the type holds
    // and must still give one stroke of the note's own 20 ticks.
    const Case cases[] = {
        {960, 1000, 240, true,
         {{960, 60, 90, 240}, {1200, 60, 90, 240}, {1440, 60, 90, 240}, {1680, 60, 90, 240}, {1920, 60, 90, 40}},
         {{955, 8, 1, 25}}},
        {960, 100, 240, true, {{960, 60, 90, 100}}, {{955, 8, 1, 25}}},
        {960, 480, 240, false, {{960, 60, 90, 240}, {1200, 60, 90, 240}}, {}},
        {3, 20, 65535, true, {{3, 60, 90, 20}}, {{0, 8, 1, 25}}},
    };
    for (const Case& c : cases) {
        Fresh();
        // The voice is put in A from tick 0, so it is in force at each note. Without it the layer
        // is expected to get no voice record at all.
        if (c.voiced) m->Packed(a, 0, 0x30, 8, 1, 25);
        CArticWrkEvnt* note = m->Note(a, c.start, 60, c.gate, 90);
        // The controller event at the same time must add no stroke and must not make the call
        // fail, unlike in ExpLayerNote1 below, where a last target that is no note gives 1.
        const LayerTargets list = List({note, m->Cc(a, c.start, 11, 100)});
        // The 7 has no effect on which block is used: the layer is still found as part block 1,
        // just as with the 0 passed in the next test.
        auto* e = new CArticExpLayerBow1(blkA, 1, &list, 7, c.devSize);
        const int tracks = TrkCount();
        EXPECT_EQ(Run(e), 0) << c.gate;
        // The layer block is the expression's part block 1, on a new track.
        CArticWrkBlk* layer = e->GetMidWrkBlk(1);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(TrkCount(), tracks + 1);
        // Tracks 1 and 2 belong to A and B, so 3 is the first number free for the layer.
        EXPECT_EQ(layer->GetOwner()->GetTrkNo(), 3u);
        EXPECT_EQ(Notes(layer), c.strokes) << c.gate;
        EXPECT_EQ(Voices(layer), c.voices) << c.gate;
        // The target stays as it was.
        EXPECT_EQ(std::make_tuple(note->GetTime(), note->GetGateTime(), note->GetOwner()),
                  std::make_tuple(c.start, c.gate, a));
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

// The second expression must find the layer block through the part assignment instead of making
// another track. Each note is no longer than the size of 240, so each gives one stroke with its
// own gate, 240 and 120.
TEST_F(ExpLayerBow1, ASecondOfTheSameBlockWritesIntoTheSameLayerBlock)
{
    m->Packed(a, 0, 0x30, 0, 0, 48);
    const LayerTargets first = List({m->Note(a, 960, 60, 240, 90)});
    const LayerTargets second = List({m->Note(a, 1920, 62, 120, 80)});
    const int tracks = TrkCount();
    auto* e1 = new CArticExpLayerBow1(blkA, 1, &first, 0, 240);
    auto* e2 = new CArticExpLayerBow1(blkA, 2, &second, 0, 240);
    EXPECT_EQ(Run({e1, e2}), (std::vector<int>{0, 0}));
    CArticWrkBlk* layer = e1->GetMidWrkBlk(1);
    EXPECT_EQ(e2->GetMidWrkBlk(1), layer);
    EXPECT_EQ(TrkCount(), tracks + 1);
    EXPECT_EQ(Notes(layer), (std::vector<LayerNoteRow>{{960, 60, 90, 240}, {1920, 62, 80, 120}}));
    // The voice is in force in the layer by then: written once.
    EXPECT_EQ(Voices(layer), (std::vector<Voice>{{955, 0, 0, 48}}));
}

// The type argument chooses between a layer block for each target's own block and one shared by
// all of them. A block of its own is named with the layer number plus one, so layer 0 of A is
// A-L1; a shared one takes the number as it is, so layer 2 is L2.
TEST_F(ExpLayerBow2, PerBlockAndSharedLayerBlocksAreNamedAndReused)
{
    const LayerTargets both = List({m->Note(a, 480, 60, 240, 90), m->Note(b, 960, 64, 100, 70)});
    // Type 0 layer 0 twice (the second finds the blocks), then type 1 layer 2.
    EXPECT_EQ(Run({new CArticExpLayerBow2(blkA, 1, &both, 0, 0, 120),
                     new CArticExpLayerBow2(blkA, 2, &both, 2, 0, 240),
                     new CArticExpLayerBow2(blkA, 3, &both, 3, 2, 240)}),
              (std::vector<int>{0, 0, 0}));
    // The types passed are 0, 2 and 3. By the names and notes expected here, 2 writes to the same
    // blocks as 0, while 3 writes to the shared block.
    CArticWrkBlk* aL1 = Named("A-L1");
    CArticWrkBlk* bL1 = Named("B-L1");
    CArticWrkBlk* l2 = Named("L2");
    ASSERT_TRUE(aL1 && bL1 && l2);
    EXPECT_EQ(TrkCount(), 3 + 3);
    // A's note of 240 ticks is cut at 120 into 480 and 600, then written again whole by the second
    // expression. At the same time 480 the row written first comes first. B's note of 100 ticks is
    // shorter than both sizes, so it appears twice unchanged.
    EXPECT_EQ(Notes(aL1), (std::vector<LayerNoteRow>{{480, 60, 90, 120}, {480, 60, 90, 240}, {600, 60, 90, 120}}));
    EXPECT_EQ(Notes(bL1), (std::vector<LayerNoteRow>{{960, 64, 70, 100}, {960, 64, 70, 100}}));
    EXPECT_EQ(Notes(l2), (std::vector<LayerNoteRow>{{480, 60, 90, 240}, {960, 64, 70, 100}}));
    // Registered: block 1 of each part's data; shared block 2 used by both parts.
    EXPECT_EQ(pasn.Get(a)->Get(1u), aL1);
    EXPECT_EQ(pasn.Get(b)->Get(1u), bL1);
    EXPECT_EQ(pasn.GetCommon()->Get(2u), l2);
    // The shared block keeps a list of the parts that write to it, in the order of the targets. B
    // must be in it although the expression stands in A's expression block.
    const CArticPasnCommon::BlkList* users = pasn.GetCommon()->GetWrkBlkList(2);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(std::vector<CArticWrkBlk*>(users->begin(), users->end()), (std::vector<CArticWrkBlk*>{a, b}));
}

// The targets give only their times; key, velocity, gate and voice come from the expression. With
// an offset of -30 the note at 960 goes to 930, and the one at 10 would go to -20 and is held at
// 0. The voice written at 0 is still in force for the second note, so there is one record for two
// notes.
TEST_F(ExpLayerNote1, OneNoteWithItsVoicePerNoteOnTarget)
{
    CArticWrkEvnt* early = m->Note(a, 10, 60, 240);
    CArticWrkEvnt* late = m->Note(a, 960, 62, 240);
    const LayerTargets list = List({early, late});
    auto* e = new CArticExpLayerNote1(blkA, 1, &list, 0, 4, -30, 200, 72, 99, 8, 0, 41);
    EXPECT_EQ(Run(e), 0);
    CArticWrkBlk* layer = Named("A-L5");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Notes(layer), (std::vector<LayerNoteRow>{{0, 72, 99, 200}, {930, 72, 99, 200}}));
    EXPECT_EQ(Voices(layer), (std::vector<Voice>{{0, 8, 0, 41}}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// A failure at the last target does not undo the work before it: the note for the target at 480
// stays in the layer although the result is 1. A duration of 0 is no failure; it only leaves the
// layer without notes.
TEST_F(ExpLayerNote1, ALastTargetThatIsNoNoteFailsAfterTheOthersAndDurZeroWritesNoNote)
{
    {
        Fresh();
        const LayerTargets list = List({m->Note(a, 480, 60, 240), m->Cc(a, 960, 11, 90)});
        EXPECT_EQ(Run(new CArticExpLayerNote1(blkA, 1, &list, 1, 0, 0, 100, 60, 90, 0, 0, 1)), 1);
        ASSERT_NE(Named("L0"), nullptr);
        EXPECT_EQ(Notes(Named("L0")).size(), 1u);
        EXPECT_TRUE(Reported(qv::txt::kExpLayerNoteAddMsg));
        EXPECT_TRUE(Reported("ConvToWrk"));
    }
    {
        Fresh();
        const LayerTargets list = List({m->Note(a, 480, 60, 240)});
        EXPECT_EQ(Run(new CArticExpLayerNote1(blkA, 1, &list, 0, 0, 0, 0, 60, 90, 0, 0, 1)), 0);
        EXPECT_TRUE(Notes(Named("A-L1")).empty());
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

// Event i of the second list is moved to target i's time plus 5. It is not copied: the same object
// must turn up in the layer, still registered in the model.
TEST_F(ExpLayerNote2, MovesPairedEventsIntoTheLayerUntilEitherListEnds)
{
    struct Case {
        int targets;
        int pairs;
        std::uint32_t dur;
        int moved;
    };
    const Case cases[] = {
        {3, 2, 100, 2},  // the third target has no pair
        {2, 3, 100, 2},  // the third pair has no target
        {2, 2, 0, 0},    // Dur 0: nothing moved
    };
    for (const Case& c : cases) {
        Fresh();
        LayerTargets targets;
        for (int i = 0; i < c.targets; ++i) targets.AddTail(m->Note(a, 480 * (i + 1), 60, 240));
        // New events as the loader makes them: registered, in no block, owned by the model.
        LayerTargets pairs;
        for (int i = 0; i < c.pairs; ++i) {
            auto* e = new CArticWrkEvnt(nullptr, 100 + i);
            ASSERT_EQ(m->Wrk().SetEvntPos(e), 0);
            pairs.AddTail(e);
        }
        // The offset 5 and duration c.dur give the values checked below: the targets at 480 and
        // 960 place their events at 485 and 965, each with gate 100 when moved.
        auto* e = new CArticExpLayerNote2(blkA, 1, &targets, 0, 0, 5, c.dur, 72, 99, 0, 0, 41, &pairs);
        EXPECT_EQ(Run(e), 0) << c.targets << c.pairs << c.dur;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
        CArticWrkBlk* layer = Named("A-L1");
        // The layer block is made even for duration 0, where nothing is moved into it.
        ASSERT_NE(layer, nullptr);
        const std::vector<CArticWrkEvnt*> placed = Events(layer);
        int moved = 0;
        for (int i = 0; i < c.pairs; ++i) {
            // The events are read back from the expression's own second list by position, so the
            // test also shows that the list keeps its order and still holds the events left over.
            CArticWrkEvnt* p = e->GetWrkEvntList2()->GetAt(e->GetWrkEvntList2()->FindIndex(i));
            EXPECT_EQ(m->Wrk().IsEvntPos(p), 1);
            if (p->GetOwner() != layer) {
                EXPECT_EQ(p->GetOwner(), nullptr);  // still the model's
                continue;
            }
            ++moved;
            // The owner pointer and the block's list are checked separately, since a move has to
            // change both.
            EXPECT_NE(std::find(placed.begin(), placed.end(), p), placed.end());
            EXPECT_EQ(std::make_tuple(p->GetStatus(), p->GetTime(), p->GetPost1(), p->GetGateTime()),
                      std::make_tuple(std::uint8_t{0x90}, std::int64_t{480 * (i + 1) + 5}, std::uint8_t{72}, std::int64_t{100}));
        }
        EXPECT_EQ(moved, c.moved);
        // A moved event keeps its created mark (none).
        EXPECT_EQ(Notes(layer, 0).size(), static_cast<std::size_t>(c.moved));
        // The tree goes first, then the model with its blocks and its blockless events.
        exp->Clear();
    }
}

// Each row pairs a class with one obstacle and names the function that has to report it. Bow1
// reports from ConvToWrk itself; the others look up their block in GetLayerWrkBlk, so only a size
// of 0, which Bow2 finds on its own, is reported from ConvToWrk there.
TEST_F(ExpLayer, FailuresReportOnceAndWriteNothing)
{
    using namespace qv::txt;
    enum Kind { kBow1, kBow2, kNote1, kNote2 };
    enum Setup { kDevSizeZero, kOneTgPart, kNoFreeTrack, kNoAssignment };
    struct Case {
        Kind kind;
        Setup setup;
        const char* message;
        const char* function;
        qv::ByteString detail;
    };
    // The 1 and the 3 are the type and layer number passed to the constructors in the switch
    // below; change them together.
    const qv::ByteString noPart = qv::ByteString(kExpLayerTypeLabel) + "1  " + kExpLayerNoLabel + "3";
    const Case cases[] = {
        {kBow1, kDevSizeZero, kExpLayerNoteAddMsg, "ConvToWrk", ""},
        {kBow2, kDevSizeZero, kExpLayerNoteAddMsg, "ConvToWrk", ""},
        {kBow1, kOneTgPart, kExpLayerNoteAddMsg, "ConvToWrk", ""},
        {kBow2, kOneTgPart, kExpLayerNoteAddMsg, "GetLayerWrkBlk", ""},
        {kNote1, kOneTgPart, kExpLayerNoteAddMsg, "GetLayerWrkBlk", ""},
        {kNote2, kOneTgPart, kExpLayerNoteAddMsg, "GetLayerWrkBlk", ""},
        {kBow1, kNoFreeTrack, kExpLayerNoPartMsg, "ConvToWrk", qv::ByteString(kExpLayerPasnLabel) + "1"},
        {kBow2, kNoFreeTrack, kExpLayerNoPartMsg, "GetLayerWrkBlk", noPart},
        {kNote1, kNoFreeTrack, kExpLayerNoPartMsg, "GetLayerWrkBlk", noPart},
        // Without a part assignment no layer block could be found again: none is made.
        {kBow1, kNoAssignment, kExpLayerNoPartMsg, "ConvToWrk", qv::ByteString(kExpLayerPasnLabel) + "1"},
        {kBow2, kNoAssignment, kExpLayerNoPartMsg, "GetLayerWrkBlk", noPart},
        {kNote2, kNoAssignment, kExpLayerNoPartMsg, "GetLayerWrkBlk", noPart},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.setup == kNoFreeTrack) FillTracks();
        // Set only after Fresh, which turns the flag back on. The tracks above are likewise filled
        // after it, as it builds a new model.
        assign = c.setup != kNoAssignment;
        const LayerTargets list = List({m->Note(a, 480, 60, 240)});
        // Only Note2 takes this event, but it is made for each case, so the event count and the
        // owner check below mean the same for all four classes.
        auto* extra = new CArticWrkEvnt(nullptr, 900);
        ASSERT_EQ(m->Wrk().SetEvntPos(extra), 0);  // the model owns it
        const LayerTargets pairs = List({extra});
        const std::uint16_t devSize = c.setup == kDevSizeZero ? 0 : 120;
        CArticExpLayer* e = nullptr;
        switch (c.kind) {
        case kBow1: e = new CArticExpLayerBow1(blkA, 1, &list, 0, devSize); break;
        case kBow2: e = new CArticExpLayerBow2(blkA, 1, &list, 1, 3, devSize); break;
        case kNote1: e = new CArticExpLayerNote1(blkA, 1, &list, 1, 3, 0, 100, 60, 90, 0, 0, 1); break;
        case kNote2: e = new CArticExpLayerNote2(blkA, 1, &list, 1, 3, 0, 100, 60, 90, 0, 0, 1, &pairs); break;
        }
        // New layer expressions need 2 target parts; lowering that to 1 is what makes the
        // kOneTgPart cases fail.
        EXPECT_EQ(e->GetTgNeed(), 2);
        if (c.setup == kOneTgPart) e->SetTgNeed(1);
        // Both counts are taken after the setup, so they include the filled tracks and the extra
        // event, and any difference afterwards comes from the run.
        const int tracks = TrkCount();
        const int events = m->Wrk().GetEvntNum();
        EXPECT_EQ(Run(e), 1) << c.kind << " " << c.setup;
        EXPECT_EQ(TrkCount(), tracks) << c.kind << " " << c.setup;
        EXPECT_EQ(m->Wrk().GetEvntNum(), events) << c.kind << " " << c.setup;
        EXPECT_EQ(extra->GetOwner(), nullptr);
        EXPECT_TRUE(Reported(c.message)) << c.kind << " " << c.setup;
        EXPECT_TRUE(Reported(qv::ByteString(kErrMsgFuncLabel) + c.function + "\r")) << c.kind << " " << c.setup;
        // The label is checked with its line end even when the detail is empty, so a detail that
        // should not be there fails the case.
        EXPECT_TRUE(Reported(qv::ByteString(kErrMsgDetailLabel) + c.detail + "\r")) << c.kind << " " << c.setup;
        EXPECT_EQ(CArticErr::GetMsgCount(), 2) << c.kind << " " << c.setup;
    }
}

}  // namespace
