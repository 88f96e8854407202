#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticPos.h"

#include <gtest/gtest.h>

#include <cstdint>

using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

namespace {

class CArticWrkUtilKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blk = m.AddTrk(1)->Get(0);
        a = m.Note(blk, 0, 60, 480);
        b = m.Note(blk, 480, 62, 480);
        c = m.Note(blk, 960, 64, 480);
    }
    CArticPos* Rec(CArticWrkEvnt* e)
    {
        CArticPos* rec = nullptr;
        m.Wrk().GetEvntPos(e, &rec);
        return rec;
    }
    std::uint8_t Head(CArticWrkEvnt* e)
    {
        std::uint8_t k = 0;
        U::GetKeyHead(&m.Wrk(), e, &k);
        return k;
    }
    std::uint8_t Tail(CArticWrkEvnt* e)
    {
        std::uint8_t k = 0;
        U::GetKeyTail(&m.Wrk(), e, &k);
        return k;
    }

    WrkModelBuilder m;
    CArticWrkBlk* blk = nullptr;
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    CArticWrkEvnt* c = nullptr;
};

TEST_F(CArticWrkUtilKeyTest, KeysStartAsTheNoteAndAWalkReachesTheRootOnly)
{
    EXPECT_EQ(Head(a), 60);
    EXPECT_EQ(Tail(c), 64);
    // a -> b -> b: a's walk writes a and b, never c.
    ASSERT_EQ(U::SetRefWrkEvnt(&m.Wrk(), a, b), 0);
    EXPECT_EQ(U::SetKeyHead(&m.Wrk(), a, 70), 0);
    EXPECT_EQ(U::SetKeyTail(&m.Wrk(), a, 71), 0);
    EXPECT_EQ(Head(a), 70);
    EXPECT_EQ(Head(b), 70);
    EXPECT_EQ(Tail(a), 71);
    EXPECT_EQ(Tail(b), 71);
    EXPECT_EQ(Head(c), 64);
    CArticWrkEvnt* root = nullptr;
    EXPECT_EQ(U::GetRefWrkEvnt(&m.Wrk(), a, &root), 0);
    EXPECT_EQ(root, b);
    EXPECT_EQ(U::GetRefWrkEvnt(&m.Wrk(), c, &root), 0);
    EXPECT_EQ(root, c);
    // Setting the root's key writes its own record only.
    EXPECT_EQ(U::SetKeyHead(&m.Wrk(), b, 50), 0);
    EXPECT_EQ(Head(a), 70);
    EXPECT_EQ(Head(b), 50);
}

TEST_F(CArticWrkUtilKeyTest, BrokenChainsFailWithoutTouchingWhatTheModelDoesNotHold)
{
    CArticWrkEvnt* root = a;
    std::uint8_t key = 0;
    // No model, no event.
    EXPECT_EQ(U::GetRefWrkEvnt(nullptr, a, &root), 1);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(U::SetKeyHead(nullptr, a, 1), 1);
    EXPECT_EQ(U::SetKeyTail(&m.Wrk(), nullptr, 1), 1);
    EXPECT_EQ(U::GetKeyHead(&m.Wrk(), nullptr, &key), 1);
    EXPECT_EQ(key, 255);
    EXPECT_EQ(U::SetRefWrkEvnt(&m.Wrk(), nullptr, a), 1);

    // A reference to an event that is gone: the walk writes a, then stops at the dead link.
    ASSERT_EQ(U::SetRefWrkEvnt(&m.Wrk(), a, c), 0);
    ASSERT_EQ(U::DelEvnt(c), 0);
    EXPECT_EQ(U::SetKeyHead(&m.Wrk(), a, 40), 1);
    EXPECT_EQ(Head(a), 40);
    EXPECT_EQ(U::GetRefWrkEvnt(&m.Wrk(), a, &root), 1);
    EXPECT_EQ(root, nullptr);

    // A null reference.
    Rec(b)->SetRefWrkEvnt(nullptr);
    EXPECT_EQ(U::SetKeyTail(&m.Wrk(), b, 41), 1);
    EXPECT_EQ(Tail(b), 41);

    // A loop ends instead of running for ever.
    ASSERT_EQ(U::SetRefWrkEvnt(&m.Wrk(), a, b), 0);
    ASSERT_EQ(U::SetRefWrkEvnt(&m.Wrk(), b, a), 0);
    EXPECT_EQ(U::SetKeyHead(&m.Wrk(), a, 42), 1);
    EXPECT_EQ(U::GetRefWrkEvnt(&m.Wrk(), b, &root), 1);
}

TEST_F(CArticWrkUtilKeyTest, AnEventOfAnotherModelHasNoRecordHere)
{
    WrkModelBuilder other;
    CArticWrkEvnt* x = other.Note(other.AddTrk(1)->Get(0), 0, 60, 10);
    std::uint8_t key = 0;
    EXPECT_EQ(U::GetKeyTail(&m.Wrk(), x, &key), 1);
    EXPECT_EQ(key, 255);
    EXPECT_EQ(U::SetKeyTail(&m.Wrk(), x, 3), 1);
    // Nor is the record of m that has x's number written.
    EXPECT_EQ(x->GetEvntNo(), a->GetEvntNo());
    EXPECT_EQ(Tail(a), 60);
}

} // namespace
