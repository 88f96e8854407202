/*
 * Checks the preference defaults, the open-string tables, port grouping and ranking, slot lookup
 * and copying, all through public methods. Each test builds its own objects, so the tests need no
 * order among themselves. Port results are flattened into rows of id, device and rank, which lets
 * one expectation cover a whole list.
 */
#include "work/CArticPref.h"

#include "base/Cp932.h"
#include "work/CArticPortInfo.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

qv::StringList Names(std::initializer_list<const char*> names)
{
    qv::StringList list;
    for (const char* n : names) list.AddTail(n);
    return list;
}

// The defaulted == compares all three fields, which lets EXPECT_EQ work on whole vectors of rows.
struct PortRow {
    std::uint32_t id, device, rank;
    bool operator==(const PortRow&) const = default;
};

// Rows come out in list order, which is the order the names were given in.
std::vector<PortRow> Ports(CArticPrefSep& sep)
{
    std::vector<PortRow> out;
    for (CArticPortInfo* info : *sep.GetPortInfoList())
        out.push_back({info->GetPortID(), info->GetDevice(), info->GetRank()});
    return out;
}

} // namespace

TEST(CArticPref, NewRootHoldsTheDefaults)
{
    CArticPref pref;
    CArticPrefSetting* s = pref.GetSetting();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDelGrace(), 1);
    EXPECT_EQ(s->GetPbWhiten(), 0);
    EXPECT_EQ(s->GetVelo(), 10);
    EXPECT_EQ(s->GetWrkReNum(), 1);
    EXPECT_EQ(s->GetKeepCont(), 1);
    EXPECT_EQ(s->GetDefBlkName(), "ZadIziriz");
    EXPECT_EQ(s->GetWrkPath(), "");
    EXPECT_EQ(s->GetLibPath(), "");
    EXPECT_EQ(s->GetPref(), &pref);
    CArticPrefFngr* f = pref.GetFngr();
    EXPECT_EQ(f->GetMode(), 1);
    EXPECT_EQ(f->GetHiPos(), 10);
    EXPECT_EQ(f->GetPile(), 10);
    EXPECT_EQ(f->GetPhsLen(), 230);
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(f->GetKey(i));
    // Mode 1 has six open strings; slots 6 and 7 stay zero from the clearing in Initialize.
    EXPECT_EQ(keys, (std::vector<int>{64, 59, 55, 50, 45, 40, 0, 0}));
    EXPECT_EQ(pref.GetSep()->GetGen(), 0);
    CArticPrefSep* out = nullptr;
    EXPECT_EQ(pref.GetSep(&out), 1);
    EXPECT_EQ(out, pref.GetSep());
}

TEST(CArticPref, OpenStringSetsOverwriteFromTheFirstSlot)
{
    CArticPrefFngr f;
    f.InitOpenKey(0);
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(f.GetKey(i));
    // Mode 0 writes four notes, so 45 and 40 remain from the mode 1 set of the constructor.
    EXPECT_EQ(keys, (std::vector<int>{57, 50, 43, 36, 45, 40, 0, 0}));
    f.InitOpenKey(9);  // unknown mode: nothing changes
    EXPECT_EQ(f.GetKey(0), 57);
    f.SetMode(3);
    f.InitOpenKey();
    EXPECT_EQ(f.GetKey(0), 43);
}

TEST(CArticPref, SetLibPathFollowsTheProcessWideFolder)
{
    CArticPref pref;
    pref.GetSetting()->SetLibPath("C:\\Quorvel\\Lib\\");
    EXPECT_EQ(CArticUtil::GetLibPath(), "C:\\Quorvel\\Lib\\");
    pref.GetSetting()->Initialize();  // clears the field only
    EXPECT_EQ(pref.GetSetting()->GetLibPath(), "");
    EXPECT_EQ(CArticUtil::GetLibPath(), "C:\\Quorvel\\Lib\\");
    // The folder is shared by the process, so it is emptied for whatever runs after.
    CArticUtil::SetLibPath("");
}

TEST(CArticPref, PortsAreGroupedIntoDevicesAndRankedByName)
{
    struct Row {
        std::vector<const char*> names;
        std::vector<PortRow> expected;
    };
    const std::uint32_t ids[] = {21, 22, 23};
    // With three ids for four names, "Solo" gets id 0. In the last row the two nameless ports get
    // devices 0 and 2 instead of sharing one.
    const Row rows[] = {
        {{"Dev 1", "Dev 2", "Other"}, {{21, 0, 0}, {22, 0, 1}, {23, 1, 0}}},
        {{"Dev 2", "Dev 1", "Dev 3", "Solo"}, {{21, 0, 1}, {22, 0, 0}, {23, 0, 2}, {0, 1, 0}}},
        {{"TAVELO ZHN-1 A", "TAVELO ZHN-2", "X"}, {{21, 0, 0}, {22, 0, 1}, {23, 1, 0}}},
        {{"", "A1", ""}, {{21, 0, 0}, {22, 1, 0}, {23, 2, 0}}},
    };
    for (const Row& r : rows) {
        CArticPref pref;
        CArticPrefSep* sep = pref.GetSep();
        qv::StringList names;
        for (const char* n : r.names) names.AddTail(n);
        sep->SetPortList(&names);
        sep->SetPortIDArray(ids, 3);
        sep->UpdatePortInfo();
        EXPECT_EQ(Ports(*sep), r.expected) << r.names[0];
    }
}

TEST(CArticPref, PortRankUsesTheMultibyteComparison)
{
    // One device (the ten-byte group prefix). A two-byte character ranks by its 16-bit code:
    // "ア" (0x8341) after the half-width "ｱ" (0xB1), although its first byte is lower.
    CArticPrefSep sep;
    qv::StringList names;
    names.AddTail(qv::Cp932::FromUtf8("TAVELO ZHNア"));
    names.AddTail(qv::Cp932::FromUtf8("TAVELO ZHNｱ"));
    sep.SetPortList(&names);
    // No ids were set, so both rows carry port id 0 and only the rank tells them apart.
    sep.UpdatePortInfo();
    EXPECT_EQ(Ports(sep), (std::vector<PortRow>{{0, 0, 1}, {0, 0, 0}}));
}

TEST(CArticPref, SlotsAndPortIds)
{
    CArticPrefSep sep;
    const std::uint32_t ids[] = {5, 9, 5, 7};
    sep.SetPortIDArray(ids, 4);
    EXPECT_EQ(sep.GetPortIDCount(), 4);
    EXPECT_EQ(sep.GetPort(5u), 2u);  // the last entry with that id
    EXPECT_EQ(sep.GetPort(8u), 0u);
    // Stores 2 in the slot, the position of the last 5.
    sep.SetPortID(1, 5);
    EXPECT_EQ(sep.GetPort(1), 2u);
    EXPECT_EQ(sep.GetPortID(1), 5u);
    EXPECT_EQ(sep.GetOnlyPortID(3), 7u);
    sep.SetCh(1, 9);
    EXPECT_EQ(sep.UsedPortCh2(5, 9), 0);  // Gen 0: no slot is in use
    sep.SetGen(2);
    EXPECT_EQ(sep.UsedPortCh1(2, 9), 1);
    EXPECT_EQ(sep.UsedPortCh2(5, 9), 1);
    // Id 9 is index 1, while the slots in use hold port 0 and port 2.
    EXPECT_EQ(sep.UsedPortCh2(9, 9), 0);
    // A null array clears the ids whatever the count. Slot 1 still holds index 2, which is now out
    // of range, so GetPortID gives 0.
    sep.SetPortIDArray(nullptr, 3);
    EXPECT_EQ(sep.GetPortIDArray(), nullptr);
    EXPECT_EQ(sep.GetPortID(1), 0u);
}

TEST(CArticPref, CopyAssignmentCopiesEveryPart)
{
    CArticPref a;
    a.GetSetting()->SetVelo(42);
    a.GetSetting()->SetRulPath("rules");
    a.GetFngr()->SetKey(7, 33);
    qv::StringList names = Names({"Out A", "Out B"});
    a.GetSep()->SetPortList(&names);
    a.GetSep()->UpdatePortInfo();
    a.GetSep()->SetGen(3);
    CArticPref b;
    b = a;
    EXPECT_EQ(b.GetSetting()->GetVelo(), 42);
    EXPECT_EQ(b.GetSetting()->GetRulPath(), "rules");
    EXPECT_EQ(b.GetFngr()->GetKey(7), 33);
    EXPECT_EQ(b.GetSep()->GetGen(), 3);
    EXPECT_EQ(b.GetSep()->GetPortList()->GetCount(), 2);
    // The port objects are copied too, without another UpdatePortInfo on b.
    EXPECT_EQ(b.GetSep()->GetPortInfoList()->GetCount(), 2);
    EXPECT_EQ(b.GetSetting()->GetPref(), &b);  // each part keeps its own root
    // The root takes ownership and deletes the part filled from a, so Gen is back at its default.
    b.SetSep(new CArticPrefSep(&b));
    EXPECT_EQ(b.GetSep()->GetGen(), 0);
}
