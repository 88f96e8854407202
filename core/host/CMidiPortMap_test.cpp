/*
 * Checks how a port map numbers, replaces, copies and merges its ports, and how a single port
 * keeps its channel records and passes through an archive. The map tests add ports in a fixed
 * order and rely on ids being given from 1 upwards, so moving an AddPort call changes the expected
 * ids after it. Ports are told apart by name, or by a device number where the names are equal.
 */
#include "host/CMidiPortMap.h"

#include "base/Archive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets both flags together, since a port needs both to count as active.
std::unique_ptr<CMidiPort> Port(const char* name, std::int32_t kind = kPortDevice, bool active = true)
{
    auto port = std::make_unique<CMidiPort>();
    port->Info().name = name;
    port->Info().kind = kind;
    port->Info().enabled = port->Info().available = active ? 1 : 0;
    return port;
}

} // namespace

TEST(CMidiPortMap, IndexingCountsActivePortsInIdOrder)
{
    CMidiPortMap map;
    ASSERT_EQ(map.AddPort(Port("A")), 1u);
    // Inactive, so B holds id 2 but has no index.
    ASSERT_EQ(map.AddPort(Port("B", kPortDevice, false)), 2u);
    ASSERT_EQ(map.AddPort(Port("C", kPortAdded)), 3u);
    EXPECT_EQ(map.GetCount(), 3);
    // Mask 3 takes in both kinds (1 and 2) and finds A and C; mask 1 takes in device ports only
    // and finds A.
    EXPECT_EQ(map.CountActive(3), 2);
    EXPECT_EQ(map.CountActive(1), 1);
    EXPECT_EQ(map.GetPortIdByIndex(1, 3), 3u);
    EXPECT_EQ(map.GetPortIdByIndex(1, 1), 0u);
    EXPECT_EQ(map.GetPortIdByIndex(-1, 3), 0u);
    int index = -1;
    EXPECT_TRUE(map.GetIndexOfPortId(3, 3, index));
    // Only A is active below id 3; B is not counted.
    EXPECT_EQ(index, 1);
    // Three ways to fail: the port is inactive, its kind is outside the mask, or the id is
    // unknown.
    EXPECT_FALSE(map.GetIndexOfPortId(2, 3, index));
    EXPECT_FALSE(map.GetIndexOfPortId(3, 1, index));
    EXPECT_FALSE(map.GetIndexOfPortId(9, 3, index));
    MidiPortInfo info;
    EXPECT_EQ(map.GetInfoByIndex(1, 3, info), 3u);
    EXPECT_EQ(info.name, "C");
    EXPECT_EQ(map.GetInfoByIndex(2, 3, info), 0u);
    // Lookup by id does not ask whether the port is active, so B is found here.
    EXPECT_TRUE(map.GetInfo(2, info));
    EXPECT_EQ(info.name, "B");
    EXPECT_FALSE(map.GetInfo(4, info));
    EXPECT_TRUE(map.IsPortActive(1, 1));
    EXPECT_FALSE(map.IsPortActive(3, 1));
}

TEST(CMidiPortMap, AddingReplacesDeviceNamesAndFillsTheLowestFreeId)
{
    CMidiPortMap map;
    map.AddPort(Port("A"));
    map.AddPort(Port("B"));
    map.AddPort(Port("C"));
    // A device port of an existing name replaces it under its id; an added port does not.
    auto replacement = Port("B");
    // Marks the new port, as its name equals that of the one it replaces.
    replacement->Info().device = 7;
    EXPECT_EQ(map.AddPort(std::move(replacement)), 2u);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.Lookup(2)->Info().device, 7);
    EXPECT_EQ(map.AddPort(Port("b")), 4u);  // names compare byte for byte
    EXPECT_EQ(map.AddPort(Port("A", kPortAdded)), 5u);

    EXPECT_TRUE(map.RemovePort(2, true));
    // Ids 1, 3, 4 and 5 are in use, so the gap at 2 is filled before 6 is tried.
    EXPECT_EQ(map.AddPort(Port("new")), 2u);
    EXPECT_TRUE(map.RemovePort(1, false));
    EXPECT_EQ(map.Lookup(1)->Info().available, 0);
    EXPECT_EQ(map.Lookup(1)->Info().enabled, 1);
    EXPECT_FALSE(map.RemovePort(42, true));
    EXPECT_EQ(map.AddPort(nullptr), 0u);
}

TEST(CMidiPortMap, CopyKeepsIdsAndMergeRefreshesDevicePorts)
{
    CMidiPortMap app;
    app.AddPort(Port("A"));
    app.AddPort(Port("B"));
    CMidiPortMap doc;
    doc.CopyFrom(app);
    ASSERT_EQ(doc.GetCount(), 2);
    EXPECT_NE(doc.Lookup(1), app.Lookup(1));  // maps never share ports
    EXPECT_EQ(doc.Lookup(2)->Info().name, "B");
    doc.AddPort(Port("Added", kPortAdded));  // id 3

    // The application loses port A and gains port C.
    app.RemovePort(1, true);
    // C takes the freed id 1 here but becomes 4 in the document, where 1 to 3 are in use. Merging
    // matches device ports by name, not by id.
    app.AddPort(Port("C"));
    doc.MergeFrom(app);
    EXPECT_FALSE(doc.IsPortActive(1, 3));  // A stays, switched off
    EXPECT_TRUE(doc.IsPortActive(2, 3));   // B replaced in place
    EXPECT_TRUE(doc.IsPortActive(3, 3));   // the added port is untouched
    EXPECT_EQ(doc.Lookup(4)->Info().name, "C");
}

TEST(CMidiPort, ChannelRecordsAndStorage)
{
    CMidiPort port;
    qv::Guid g;
    EXPECT_TRUE(port.SetChannelInfo(15, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00));
    EXPECT_FALSE(port.SetChannelInfo(16, 1, 2, 3, 4));
    EXPECT_FALSE(port.SetChannelInfo(static_cast<std::uint32_t>(-1), 1, 2, 3, 4));
    EXPECT_FALSE(port.GetChannelInfo(static_cast<std::uint32_t>(-1), g));
    ASSERT_TRUE(port.GetChannelInfo(15, g));
    // The second word splits into 7788 and 5566; the third, 99AABBCC, appears as CC BB AA 99
    // because its lowest byte goes first.
    EXPECT_EQ(g.ToString(), "{11223344-7788-5566-CCBB-AA9900FFEEDD}");

    // Stored and loaded: a device port's flags are written as 0, channel records are not kept.
    for (std::int32_t kind : {kPortDevice, kPortAdded}) {
        SCOPED_TRACE(kind);
        CMidiPort stored;
        stored.Info().kind = kind;
        stored.Info().name = "Port \x83\x41";
        stored.Info().device = 3;
        stored.Info().second = 4;
        // Set to 1 for both kinds, so a 0 after loading can only come from the storing or loading.
        stored.Info().enabled = stored.Info().available = 1;
        ASSERT_TRUE(qv::Guid::FromString("{0123ABCD-4567-89EF-0123-456789ABCDEF}", stored.Info().driverId));
        stored.SetChannelInfo(0, 1, 2, 3, 4);
        std::vector<std::uint8_t> bytes;
        qv::Archive out(qv::Archive::Store, bytes);
        stored.Serialize(out);
        qv::Archive in(qv::Archive::Load, bytes);
        CMidiPort loaded;
        // Channel 0 is set in the stored port and channel 1 in the loading one, so the check below
        // shows both that records are not stored and that old ones are cleared.
        loaded.SetChannelInfo(1, 9, 9, 9, 9);
        loaded.Serialize(in);
        EXPECT_EQ(loaded.Info().kind, kind);
        EXPECT_EQ(loaded.Info().name, stored.Info().name);
        EXPECT_EQ(loaded.Info().device, 3);
        EXPECT_EQ(loaded.Info().second, 4);
        EXPECT_EQ(loaded.Info().enabled, kind == kPortDevice ? 0 : 1);
        EXPECT_EQ(loaded.Info().available, kind == kPortDevice ? 0 : 1);
        EXPECT_TRUE(loaded.Info().driverId == stored.Info().driverId);
        for (const qv::Guid& ch : loaded.Info().channels) EXPECT_TRUE(ch == qv::Guid{});
    }

    // A driver id that does not parse loads as zero.
    std::vector<std::uint8_t> bytes;
    {
        qv::Archive out(qv::Archive::Store, bytes);
        // Written by hand in the order Serialize reads; the explicit 32-bit types keep each number
        // at the width of its field.
        out << kPortAdded << qv::ByteString("x") << std::int32_t{0} << std::int32_t{0} << std::int32_t{1}
            << std::int32_t{1} << qv::ByteString("not a guid");
    }
    qv::Archive in(qv::Archive::Load, bytes);
    CMidiPort loaded;
    // Starts non-zero, so the check fails if a bad id merely left the old value in place.
    loaded.Info().driverId.data1 = 5;
    loaded.Serialize(in);
    EXPECT_TRUE(loaded.Info().driverId == qv::Guid{});
}
