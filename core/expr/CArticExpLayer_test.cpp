// The layer expressions on a model of two part blocks A (track 1) and B (track 2), each with
// its expression block and part assignment.
#include "expr/CArticExpLayer.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/WrkModelBuilder.h"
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
using Note = std::tuple<std::int64_t, int, int, std::int64_t>;  // time, key, velocity, gate
using Voice = std::tuple<std::int64_t, int, int, int>;        // time, bank MSB, LSB, program

class LayerRun {
public:
    LayerRun()
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        a = m.AddTrk(1)->Get(0);
        b = m.AddTrk(2)->Get(0);
        a->SetBlkName("A");
        b->SetBlkName("B");
        blkA = AddExpBlk(1, a);
        AddExpBlk(2, b);
    }
    ~LayerRun()
    {
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }
    LayerRun(const LayerRun&) = delete;
    LayerRun& operator=(const LayerRun&) = delete;

    // Stage 1 of each expression, appended in order to A's expression block after the part
    // assignment of both blocks; the results.
    std::vector<int> Run(std::initializer_list<CArticExpEvnt*> evnts)
    {
        for (CArticExpEvnt* e : evnts) blkA->AddTail(e);
        if (assign) exp.PasnExp(&pasn);
        std::vector<int> results;
        for (CArticExpEvnt* e : evnts) {
            CArticWrkUtil::SetExpEvnt(e);
            results.push_back(e->ConvToWrk());
        }
        CArticWrkUtil::SetExpEvnt(nullptr);
        return results;
    }
    int Run(CArticExpEvnt* e) { return Run({e}).front(); }

    static LayerTargets List(std::initializer_list<CArticWrkEvnt*> events)
    {
        LayerTargets list;
        for (CArticWrkEvnt* e : events) list.AddTail(e);
        return list;
    }
    // The notes of blk, each with that created mark.
    static std::vector<Note> Notes(const CArticWrkBlk* blk, int created = 1)
    {
        std::vector<Note> out;
        for (CArticWrkEvnt* e : Events(blk)) {
            if (e->GetStatus() != 0x90) continue;
            EXPECT_EQ(e->GetCreate(), created);
            out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime());
        }
        return out;
    }
    // The voice records of blk, each marked created and in force from its time.
    static std::vector<Voice> Voices(CArticWrkBlk* blk)
    {
        std::vector<Voice> out;
        for (CArticWrkEvnt* e : Events(blk)) {
            if (e->GetStatus() != 0x30) continue;
            EXPECT_EQ(e->GetCreate(), 1);
            std::uint8_t v[3] = {};
            CArticWrkUtil::GetVoice(blk, e->GetTime(), &v[0], &v[1], &v[2]);
            EXPECT_EQ(std::make_tuple(v[0], v[1], v[2]), std::make_tuple(e->GetPost1(), e->GetPost2(), e->GetPost3()));
            out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetPost3());
        }
        return out;
    }
    // The block named name on a track other than A's and B's; null when none.
    CArticWrkBlk* Named(const char* name)
    {
        for (CArticWrkTrk* t : *m.Wrk().GetTrkList())
            for (int i = 0; t->GetTrkNo() > 2 && i < t->GetCount(); ++i)
                if (t->Get(i)->GetBlkName() == name) return t->Get(i);
        return nullptr;
    }
    int TrkCount() { return m.Wrk().GetTrkList()->GetCount(); }
    // Tracks 3 to 15 but 10: no track number is left for a layer.
    void FillTracks()
    {
        for (std::uint32_t n = 3; n < 16; ++n)
            if (n != 10) m.AddTrk(n);
    }
    static bool Reported(const qv::ByteString& text)
    {
        return CArticErr::GetErrDlg()->GetAllMsg().find(text) != qv::ByteString::npos;
    }

    qvtest::WrkModelBuilder m;
    CArticWrkBlk* a = nullptr;
    CArticWrkBlk* b = nullptr;
    CArticExp exp;
    CArticExpBlk* blkA = nullptr;
    CArticPasn pasn{nullptr};
    bool assign = true;  // Run assigns the parts first

private:
    CArticExpBlk* AddExpBlk(std::uint32_t trkNo, CArticWrkBlk* wblk)
    {
        auto* trk = new CArticExpTrk(&exp, trkNo, 0, 0);
        exp.AddTail(trk);
        auto* blk = new CArticExpBlk(trk, 0);
        trk->AddTail(blk);
        blk->SetWrkBlk(wblk);
        return blk;
    }
};

TEST(ExpLayerBow1, ReStrikesEachNoteEveryDevSizeTicks)
{
    struct Case {
        std::int64_t start;
        std::int64_t gate;
        std::uint16_t devSize;
        bool voiced;  // A has a voice of its own
        std::vector<Note> strokes;
        std::vector<Voice> voices;
    };
    const Case cases[] = {
        {960, 1000, 240, true,
         {{960, 60, 90, 240}, {1200, 60, 90, 240}, {1440, 60, 90, 240}, {1680, 60, 90, 240}, {1920, 60, 90, 40}},
         {{955, 8, 1, 25}}},
        {960, 100, 240, true, {{960, 60, 90, 100}}, {{955, 8, 1, 25}}},
        {960, 480, 240, false, {{960, 60, 90, 240}, {1200, 60, 90, 240}}, {}},
        {3, 20, 65535, true, {{3, 60, 90, 20}}, {{0, 8, 1, 25}}},
    };
    for (const Case& c : cases) {
        LayerRun r;
        if (c.voiced) r.m.Packed(r.a, 0, 0x30, 8, 1, 25);
        CArticWrkEvnt* note = r.m.Note(r.a, c.start, 60, c.gate, 90);
        const LayerTargets list = LayerRun::List({note, r.m.Cc(r.a, c.start, 11, 100)});
        auto* e = new CArticExpLayerBow1(r.blkA, 1, &list, 7, c.devSize);
        const int tracks = r.TrkCount();
        EXPECT_EQ(r.Run(e), 0) << c.gate;
        // The layer block is the expression's part block 1, on a new track.
        CArticWrkBlk* layer = e->GetMidWrkBlk(1);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(r.TrkCount(), tracks + 1);
        EXPECT_EQ(layer->GetOwner()->GetTrkNo(), 3u);
        EXPECT_EQ(LayerRun::Notes(layer), c.strokes) << c.gate;
        EXPECT_EQ(LayerRun::Voices(layer), c.voices) << c.gate;
        // The target stays as it was.
        EXPECT_EQ(std::make_tuple(note->GetTime(), note->GetGateTime(), note->GetOwner()),
                  std::make_tuple(c.start, c.gate, r.a));
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

TEST(ExpLayerBow1, ASecondOfTheSameBlockWritesIntoTheSameLayerBlock)
{
    LayerRun r;
    r.m.Packed(r.a, 0, 0x30, 0, 0, 48);
    const LayerTargets first = LayerRun::List({r.m.Note(r.a, 960, 60, 240, 90)});
    const LayerTargets second = LayerRun::List({r.m.Note(r.a, 1920, 62, 120, 80)});
    const int tracks = r.TrkCount();
    auto* e1 = new CArticExpLayerBow1(r.blkA, 1, &first, 0, 240);
    auto* e2 = new CArticExpLayerBow1(r.blkA, 2, &second, 0, 240);
    EXPECT_EQ(r.Run({e1, e2}), (std::vector<int>{0, 0}));
    CArticWrkBlk* layer = e1->GetMidWrkBlk(1);
    EXPECT_EQ(e2->GetMidWrkBlk(1), layer);
    EXPECT_EQ(r.TrkCount(), tracks + 1);
    EXPECT_EQ(LayerRun::Notes(layer), (std::vector<Note>{{960, 60, 90, 240}, {1920, 62, 80, 120}}));
    // The voice is in force in the layer by then: written once.
    EXPECT_EQ(LayerRun::Voices(layer), (std::vector<Voice>{{955, 0, 0, 48}}));
}

TEST(ExpLayerBow2, PerBlockAndSharedLayerBlocksAreNamedAndReused)
{
    LayerRun r;
    const LayerTargets both = LayerRun::List({r.m.Note(r.a, 480, 60, 240, 90), r.m.Note(r.b, 960, 64, 100, 70)});
    // Type 0 layer 0 twice (the second finds the blocks), then type 1 layer 2.
    EXPECT_EQ(r.Run({new CArticExpLayerBow2(r.blkA, 1, &both, 0, 0, 120),
                     new CArticExpLayerBow2(r.blkA, 2, &both, 2, 0, 240),
                     new CArticExpLayerBow2(r.blkA, 3, &both, 3, 2, 240)}),
              (std::vector<int>{0, 0, 0}));
    CArticWrkBlk* aL1 = r.Named("A-L1");
    CArticWrkBlk* bL1 = r.Named("B-L1");
    CArticWrkBlk* l2 = r.Named("L2");
    ASSERT_TRUE(aL1 && bL1 && l2);
    EXPECT_EQ(r.TrkCount(), 3 + 3);
    EXPECT_EQ(LayerRun::Notes(aL1), (std::vector<Note>{{480, 60, 90, 120}, {480, 60, 90, 240}, {600, 60, 90, 120}}));
    EXPECT_EQ(LayerRun::Notes(bL1), (std::vector<Note>{{960, 64, 70, 100}, {960, 64, 70, 100}}));
    EXPECT_EQ(LayerRun::Notes(l2), (std::vector<Note>{{480, 60, 90, 240}, {960, 64, 70, 100}}));
    // Registered: block 1 of each part's data; shared block 2 used by both parts.
    EXPECT_EQ(r.pasn.Get(r.a)->Get(1u), aL1);
    EXPECT_EQ(r.pasn.Get(r.b)->Get(1u), bL1);
    EXPECT_EQ(r.pasn.GetCommon()->Get(2u), l2);
    const CArticPasnCommon::BlkList* users = r.pasn.GetCommon()->GetWrkBlkList(2);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(std::vector<CArticWrkBlk*>(users->begin(), users->end()), (std::vector<CArticWrkBlk*>{r.a, r.b}));
}

TEST(ExpLayerNote1, OneNoteWithItsVoicePerNoteOnTarget)
{
    LayerRun r;
    CArticWrkEvnt* early = r.m.Note(r.a, 10, 60, 240);
    CArticWrkEvnt* late = r.m.Note(r.a, 960, 62, 240);
    const LayerTargets list = LayerRun::List({early, late});
    auto* e = new CArticExpLayerNote1(r.blkA, 1, &list, 0, 4, -30, 200, 72, 99, 8, 0, 41);
    EXPECT_EQ(r.Run(e), 0);
    CArticWrkBlk* layer = r.Named("A-L5");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(LayerRun::Notes(layer), (std::vector<Note>{{0, 72, 99, 200}, {930, 72, 99, 200}}));
    EXPECT_EQ(LayerRun::Voices(layer), (std::vector<Voice>{{0, 8, 0, 41}}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST(ExpLayerNote1, ALastTargetThatIsNoNoteFailsAfterTheOthersAndDurZeroWritesNoNote)
{
    {
        LayerRun r;
        const LayerTargets list = LayerRun::List({r.m.Note(r.a, 480, 60, 240), r.m.Cc(r.a, 960, 11, 90)});
        EXPECT_EQ(r.Run(new CArticExpLayerNote1(r.blkA, 1, &list, 1, 0, 0, 100, 60, 90, 0, 0, 1)), 1);
        ASSERT_NE(r.Named("L0"), nullptr);
        EXPECT_EQ(LayerRun::Notes(r.Named("L0")).size(), 1u);
        EXPECT_TRUE(LayerRun::Reported(qv::txt::kExpLayerNoteAddMsg));
        EXPECT_TRUE(LayerRun::Reported("ConvToWrk"));
    }
    {
        LayerRun r;
        const LayerTargets list = LayerRun::List({r.m.Note(r.a, 480, 60, 240)});
        EXPECT_EQ(r.Run(new CArticExpLayerNote1(r.blkA, 1, &list, 0, 0, 0, 0, 60, 90, 0, 0, 1)), 0);
        EXPECT_TRUE(LayerRun::Notes(r.Named("A-L1")).empty());
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

TEST(ExpLayerNote2, MovesPairedEventsIntoTheLayerUntilEitherListEnds)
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
        LayerRun r;
        LayerTargets targets;
        for (int i = 0; i < c.targets; ++i) targets.AddTail(r.m.Note(r.a, 480 * (i + 1), 60, 240));
        // New events as the loader makes them: registered, in no block, owned by the model.
        LayerTargets pairs;
        for (int i = 0; i < c.pairs; ++i) {
            auto* e = new CArticWrkEvnt(nullptr, 100 + i);
            ASSERT_EQ(r.m.Wrk().SetEvntPos(e), 0);
            pairs.AddTail(e);
        }
        auto* e = new CArticExpLayerNote2(r.blkA, 1, &targets, 0, 0, 5, c.dur, 72, 99, 0, 0, 41, &pairs);
        EXPECT_EQ(r.Run(e), 0) << c.targets << c.pairs << c.dur;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
        CArticWrkBlk* layer = r.Named("A-L1");
        ASSERT_NE(layer, nullptr);
        const std::vector<CArticWrkEvnt*> placed = Events(layer);
        int moved = 0;
        for (int i = 0; i < c.pairs; ++i) {
            CArticWrkEvnt* p = e->GetWrkEvntList2()->GetAt(e->GetWrkEvntList2()->FindIndex(i));
            EXPECT_EQ(r.m.Wrk().IsEvntPos(p), 1);
            if (p->GetOwner() != layer) {
                EXPECT_EQ(p->GetOwner(), nullptr);  // still the model's
                continue;
            }
            ++moved;
            EXPECT_NE(std::find(placed.begin(), placed.end(), p), placed.end());
            EXPECT_EQ(std::make_tuple(p->GetStatus(), p->GetTime(), p->GetPost1(), p->GetGateTime()),
                      std::make_tuple(std::uint8_t{0x90}, std::int64_t{480 * (i + 1) + 5}, std::uint8_t{72}, std::int64_t{100}));
        }
        EXPECT_EQ(moved, c.moved);
        // A moved event keeps its created mark (none).
        EXPECT_EQ(LayerRun::Notes(layer, 0).size(), static_cast<std::size_t>(c.moved));
        // The tree goes first, then the model with its blocks and its blockless events.
        r.exp.Clear();
    }
}

TEST(ExpLayer, FailuresReportOnceAndWriteNothing)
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
        LayerRun r;
        if (c.setup == kNoFreeTrack) r.FillTracks();
        r.assign = c.setup != kNoAssignment;
        const LayerTargets list = LayerRun::List({r.m.Note(r.a, 480, 60, 240)});
        auto* extra = new CArticWrkEvnt(nullptr, 900);
        ASSERT_EQ(r.m.Wrk().SetEvntPos(extra), 0);  // the model owns it
        const LayerTargets pairs = LayerRun::List({extra});
        const std::uint16_t devSize = c.setup == kDevSizeZero ? 0 : 120;
        CArticExpLayer* e = nullptr;
        switch (c.kind) {
        case kBow1: e = new CArticExpLayerBow1(r.blkA, 1, &list, 0, devSize); break;
        case kBow2: e = new CArticExpLayerBow2(r.blkA, 1, &list, 1, 3, devSize); break;
        case kNote1: e = new CArticExpLayerNote1(r.blkA, 1, &list, 1, 3, 0, 100, 60, 90, 0, 0, 1); break;
        case kNote2: e = new CArticExpLayerNote2(r.blkA, 1, &list, 1, 3, 0, 100, 60, 90, 0, 0, 1, &pairs); break;
        }
        EXPECT_EQ(e->GetTgNeed(), 2);
        if (c.setup == kOneTgPart) e->SetTgNeed(1);
        const int tracks = r.TrkCount();
        const int events = r.m.Wrk().GetEvntNum();
        EXPECT_EQ(r.Run(e), 1) << c.kind << " " << c.setup;
        EXPECT_EQ(r.TrkCount(), tracks) << c.kind << " " << c.setup;
        EXPECT_EQ(r.m.Wrk().GetEvntNum(), events) << c.kind << " " << c.setup;
        EXPECT_EQ(extra->GetOwner(), nullptr);
        EXPECT_TRUE(LayerRun::Reported(c.message)) << c.kind << " " << c.setup;
        EXPECT_TRUE(LayerRun::Reported(qv::ByteString(kErrMsgFuncLabel) + c.function + "\r")) << c.kind << " " << c.setup;
        EXPECT_TRUE(LayerRun::Reported(qv::ByteString(kErrMsgDetailLabel) + c.detail + "\r")) << c.kind << " " << c.setup;
        EXPECT_EQ(CArticErr::GetMsgCount(), 2) << c.kind << " " << c.setup;
    }
}

}  // namespace
