/*
 * Checks name matching, growth and storage of a single map, then the transfer from ports to a list
 * of maps. The storage test writes a map into a byte vector, reads it back into a second map, and
 * then shortens the same bytes to reach the end-of-file error.
 */
#include "host/CTGMapData.h"

#include "base/Archive.h"
#include "host/CMidiPortMap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CTGMapData, NamesCompareWithoutCaseButByLength)
{
    // The trail byte 0x41 is also the code of ASCII A, so folding byte by byte would wrongly match
    // it with 0x61.
    const CTGMapData map("Port \x83\x41 out");
    struct Case {
        const char* name;
        bool same;
    } cases[] = {
        {"Port \x83\x41 out", true},
        {"PORT \x83\x41 OUT", true},
        {"Port \x83\x41 out ", false},  // a trailing blank
        {"Port \x83\x61 out", false},   // the trail byte of a two-byte character is not folded
        {"Port", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.IsName(c.name), c.same);
    }
}

TEST(CTGMapData, IdentifiersGrowOnSetAndSurviveStorage)
{
    CTGMapData map("Out");
    for (int ch = 0; ch < 16; ++ch) map.SetGUID(ch, qv::Guid{static_cast<std::uint32_t>(ch), 1, 2, {}});
    qv::Guid g;
    EXPECT_FALSE(map.GetGUID(16, g));
    EXPECT_FALSE(map.GetGUID(-1, g));
    ASSERT_TRUE(map.GetGUID(15, g));
    EXPECT_EQ(g.data1, 15u);
    map.SetGUID(20, qv::Guid{20, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_EQ(map.GetSize(), 21);

    std::vector<std::uint8_t> bytes;
    qv::Archive out(qv::Archive::Store, bytes);
    map.Serialize(out);
    // The name takes 4 bytes of length and 3 letters, the count 4, and the 21 identifiers 336,
    // which makes 347.
    EXPECT_EQ(bytes.size(), 4 + 3 + 4 + 21 * 16u);
    qv::Archive in(qv::Archive::Load, bytes);
    CTGMapData loaded("");
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetName(), "Out");
    ASSERT_EQ(loaded.GetSize(), 21);
    ASSERT_TRUE(loaded.GetGUID(20, g));
    EXPECT_TRUE(g == (qv::Guid{20, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}}));

    // A count beyond the bytes left is an end of file before anything is allocated.
    bytes.resize(bytes.size() - 1);
    qv::Archive cut(qv::Archive::Load, bytes);
    CTGMapData broken("");
    // After the 11 bytes of name and count, 335 remain: room for 20 whole identifiers, one fewer
    // than the count says.
    EXPECT_THROW(broken.Serialize(cut), qv::ArchiveException);
}

TEST(ToneMapList, MapsTakeTheChannelRecordsOfTheirPorts)
{
    ToneMapList list;
    EXPECT_EQ(list.GetName(), "Tone Map");
    list.Add(std::make_unique<CTGMapData>("synth"));
    list.Add(std::make_unique<CTGMapData>("other"));
    CMidiPortMap ports;
    auto port = std::make_unique<CMidiPort>();
    port->SetName("SYNTH");
    port->SetChannelInfo(3, 0xABCD, 0, 0, 0);
    ports.AddPort(std::move(port));
    list.UpdateFromPorts(ports);
    qv::Guid g;
    // The port set channel 3 only, yet all sixteen records are copied, so the empty map grows to
    // 16.
    ASSERT_EQ(list.GetMaps()[0]->GetSize(), 16);
    ASSERT_TRUE(list.GetMaps()[0]->GetGUID(3, g));
    EXPECT_EQ(g.data1, 0xABCDu);
    EXPECT_EQ(list.GetMaps()[1]->GetSize(), 0);
    EXPECT_EQ(list.Save("anything"), 0);
}
