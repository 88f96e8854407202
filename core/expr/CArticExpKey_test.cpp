// Transposition on the stage fixture's block.
#include "expr/CArticExpKey.h"

#include "testing/ExpStageTestFixture.h"
#include "work/CArticPos.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Reads an event's key head and key tail back through the toolkit, so that the tests see what the
// walks wrote and not just the note's own key.
class ExpKey : public qvtest::ExpStageTestFixture {
protected:
    std::uint8_t Head(CArticWrkEvnt* e)
    {
        std::uint8_t k = 0;
        CArticWrkUtil::GetKeyHead(&m->Wrk(), e, &k);
        return k;
    }
    std::uint8_t Tail(CArticWrkEvnt* e)
    {
        std::uint8_t k = 0;
        CArticWrkUtil::GetKeyTail(&m->Wrk(), e, &k);
        return k;
    }
};

TEST_F(ExpKey, ShiftsClampedAndWritesTheKeysAlongTheChain)
{
    struct Case {
        int key, shift, want;
    };
    // 126 + 5 and 3 - 12 leave the key range and stop at its ends; 60 - 12 stays inside; 0 + 127
    // lands exactly on the upper limit.
    for (const Case& c : {Case{126, 5, 127}, Case{3, -12, 0}, Case{60, -12, 48}, Case{0, 127, 127}}) {
        Fresh();
        CArticWrkEvnt* n = Note(0, static_cast<std::uint8_t>(c.key), 100);
        const Targets t = List({n});
        EXPECT_EQ(Run(new CArticExpKeySft(blk, 1, &t, static_cast<std::int8_t>(c.shift))), 0);
        EXPECT_EQ(n->GetPost1(), c.want) << c.key << " + " << c.shift;
        EXPECT_EQ(Head(n), c.want);
        EXPECT_EQ(Tail(n), c.want);
    }

    // A note joined to another (which refers to itself): both records take the new key.
    Fresh();
    CArticWrkEvnt* a = Note(0, 60, 100);
    CArticWrkEvnt* root = Note(200, 64, 100);
    CArticWrkEvnt* other = Note(400, 67, 100);
    // Only a is a target, so a changed key on root can come only from the walk along this
    // reference. The note other is joined to nothing and must keep 67.
    ASSERT_EQ(CArticWrkUtil::SetRefWrkEvnt(&m->Wrk(), a, root), 0);
    const Targets t = List({a});
    EXPECT_EQ(Run(new CArticExpKeySft(blk, 1, &t, 2)), 0);
    EXPECT_EQ(a->GetPost1(), 62);
    EXPECT_EQ(root->GetPost1(), 64);  // only its records
    EXPECT_EQ(Head(a), 62);
    EXPECT_EQ(Tail(root), 62);
    EXPECT_EQ(Head(root), 62);
    EXPECT_EQ(Head(other), 67);
}

TEST_F(ExpKey, SourceKeyShiftSaturatesAndShiftsAddUp)
{
    qvtest::WrkModelBuilder source;
    CArticWrkEvnt* src = source.Note(source.AddTrk(1)->Get(0), 0, 60, 100);
    src->SetKeyShift(120);
    CArticWrkEvnt* n = Note(0, 60, 100);
    n->SetProcWrkEvnt(src);
    const Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpKeySft(blk, 1, &t, 12)), 0);
    // 120 + 12 = 132 is held at 127, and the excess is lost: the next shift gives 127 - 100 = 27,
    // not 32. The note itself goes 60, 72, then 72 - 100 = -28, held at 0.
    EXPECT_EQ(src->GetKeyShift(), 127);
    EXPECT_EQ(Run(new CArticExpKeySft(blk, 2, &t, -100)), 0);
    EXPECT_EQ(src->GetKeyShift(), 27);
    EXPECT_EQ(n->GetPost1(), 0);
    // The source builder is local to this test and is destroyed before the fixture, so the note
    // must not keep pointing into it.
    n->SetProcWrkEvnt(nullptr);
}

TEST_F(ExpKey, AControllerIsReportedWhileTheNotesStillShift)
{
    CArticWrkEvnt* cc = m->Cc(wblk, 0, 11, 100);
    CArticWrkEvnt* n = Note(10, 60, 100);
    // The controller stands first, which shows that the loop goes on to the note after its report.
    const Targets t = List({cc, n});
    EXPECT_EQ(Run(new CArticExpKeySft(blk, 1, &t, 0)), 0);  // Shift 0 looks at nothing
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(Run(new CArticExpKeySft(blk, 2, &t, 3)), 1);
    EXPECT_EQ(n->GetPost1(), 63);
    EXPECT_EQ(cc->GetPost1(), 11);
    EXPECT_TRUE(Reported(qv::txt::kExpKeyNotNoteMsg));
    EXPECT_TRUE(Reported((qv::ByteString(qv::txt::kExpKeyNoteLabel) + std::to_string(cc->GetEvntNo())).c_str()));
    // No list: 1 without a report.
    CArticExpKeySft bare(blk, 3, nullptr, 3);
    // Removes the list itself. An empty list would run the loop zero times and give 0 instead of
    // 1.
    bare.DeleteEvntList();
    EXPECT_EQ(bare.ConvToWrk(), 1);
}

TEST_F(ExpKey, WithoutPartAssignmentTheNoteShiftsButNoKeyWalks)
{
    CArticWrkEvnt* n = Note(0, 60, 100);
    const Targets t = List({n});
    // With no owner there is no part assignment to lead to a block. The note's own key still
    // becomes 65, while head and tail stay at 60.
    CArticExpKeySft key(nullptr, 1, &t, 5);
    EXPECT_EQ(key.GetWrkBlk(), nullptr);
    EXPECT_EQ(key.ConvToWrk(), 0);
    EXPECT_EQ(n->GetPost1(), 65);
    EXPECT_EQ(Head(n), 60);
    EXPECT_EQ(Tail(n), 60);
}

} // namespace
