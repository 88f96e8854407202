/*
 * Checks the defaults, field copies and bounds of five small record classes, one test for each.
 * Four of them are plain value holders; the pattern type also goes through an archive, so its test
 * fixes the stored size and the failure on short data.
 */
#include "base/Archive.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticMeas.h"
#include "work/CArticPatternType.h"
#include "work/CArticPortInfo.h"
#include "work/CArticWrkEvntRel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(CArticMeas, DefaultsAndCopy)
{
    CArticMeas m;
    std::uint32_t a = 0, b = 0, t = 9;
    m.Get(&a, &b, &t);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(t, 0u);
    CArticMeas n(3, 2, 10);
    m = n;
    EXPECT_EQ(m.GetMeas(), 3u);
    EXPECT_EQ(m.GetBeat(), 2u);
    EXPECT_EQ(m.GetTick(), 10u);
    EXPECT_STREQ(m.GetRuntimeClassName(), "CArticMeas");
}

TEST(CArticFngrInfo, ConstructAndCopy)
{
    CArticFngrInfo f(5, 2, 1, -3);
    EXPECT_EQ(f.GetOrgTrkID(), 0u);
    // The constructor takes four values and leaves this one 0, so it is set apart to show that
    // assignment copies it too.
    f.SetOrgTrkID(42);
    CArticFngrInfo g;
    g = f;
    EXPECT_EQ(g.GetPos(), 5);
    EXPECT_EQ(g.GetGen(), 2);
    EXPECT_EQ(g.GetFng(), 1);
    EXPECT_EQ(g.GetCho(), -3);
    EXPECT_EQ(g.GetOrgTrkID(), 42u);
}

TEST(CArticWrkEvntRel, Fields)
{
    CArticWrkEvntRel r;
    EXPECT_EQ(r.GetEvntNo(), 0u);
    EXPECT_EQ(r.GetWrkEvnt(), nullptr);
    r.SetEvntNo(12);
    EXPECT_EQ(r.GetEvntNo(), 12u);
}

TEST(CArticPortInfo, AssignCopiesAllFour)
{
    CArticPortInfo a;
    EXPECT_EQ(a.GetPortID(), 0u);
    a.SetName("Port A");
    a.SetPortID(7);
    a.SetDevice(2);
    a.SetRank(1);
    CArticPortInfo b;
    b = a;
    EXPECT_EQ(b.GetName(), "Port A");
    EXPECT_EQ(b.GetPortID(), 7u);
    EXPECT_EQ(b.GetDevice(), 2u);
    EXPECT_EQ(b.GetRank(), 1u);
}

TEST(CArticPatternType, ValueIndexesAndArchive)
{
    CArticPatternType p;
    // Only indexes 0 to 11 exist: writes at -1 and 12 are dropped, and reads there give 0.
    p.SetValue(7, -1);
    p.SetValue(7, 12);
    EXPECT_EQ(p.GetValue(12), 0);
    EXPECT_EQ(p.GetValue(-1), 0);
    // The values run from -5 to 105, all different, so a swapped slot or a lost sign would show
    // after loading.
    for (int i = 0; i < 12; ++i) p.SetValue(i * 10 - 5, i);
    p.SetName("Strum");
    p.SetFlag1(1);
    p.SetFlag2(0xFF);

    std::vector<std::uint8_t> buf;
    {
        qv::Archive ar(qv::Archive::Store, buf);
        p.Serialize(ar);
    }
    // 4 bytes of length, 5 of "Strum", 12 values of 4 bytes and 2 flags make 59.
    EXPECT_EQ(buf.size(), 4u + 5u + 12u * 4u + 2u);
    CArticPatternType q;
    qv::Archive ar(qv::Archive::Load, buf);
    q.Serialize(ar);
    EXPECT_EQ(q.GetName(), "Strum");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(q.GetValue(i), i * 10 - 5);
    EXPECT_EQ(q.GetFlag1(), 1);
    EXPECT_EQ(q.GetFlag2(), 0xFF);

    // With 58 bytes left everything up to the first flag still loads; the second flag runs out of
    // data and must throw.
    buf.pop_back();  // one flag short
    CArticPatternType r;
    qv::Archive ar2(qv::Archive::Load, buf);
    EXPECT_THROW(r.Serialize(ar2), qv::ArchiveException);
}
