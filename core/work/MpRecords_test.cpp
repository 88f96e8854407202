/*
 * Pins down the binary layout and the helper functions of the protocol records. Offsets and sizes
 * are compared with fixed numbers for the pointer width of the build, so a field that is moved,
 * added or resized shows up by name. The other tests cover clearing a record, the GUID table in
 * both directions, the result codes, the sorting of event types and the freeing of owned blocks.
 */
#include "work/MpRecords.h"

#include "base/TaskMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

// Selects the column of expected numbers; a single build checks only its own pointer width.
constexpr bool k32 = sizeof(void*) == 4;

// Field offsets as the host and the engine both read them; handles and pointers widen the
// records of a 64-bit build.
TEST(MpRecords, FieldOffsetsFollowThePointerWidth)
{
    struct Case {
        const char* field;
        std::size_t offset;
        std::size_t expected32;
        std::size_t expected64;
    };
    // The variant starts at 40 in both builds. In it, the data pointer follows a 4-byte length: at
    // 44 with 4-byte pointers, but at 48 with 8-byte ones, which need alignment to 8. The same
    // padding moves refTrack from 36 to 40.
    const Case cases[] = {
        {"event.type", offsetof(tagMPEVENT, type), 0, 0},
        {"event.flags", offsetof(tagMPEVENT, flags), 4, 4},
        {"event.control", offsetof(tagMPEVENT, control), 8, 8},
        {"event.channel", offsetof(tagMPEVENT, channel), 16, 16},
        {"event.time", offsetof(tagMPEVENT, time), 24, 24},
        {"event.timeFormat", offsetof(tagMPEVENT, timeFormat), 32, 32},
        {"event.gate", offsetof(tagMPEVENT, shortMsg) + offsetof(MPEVENT_SHORT, gate), 40, 40},
        {"event.data1", offsetof(tagMPEVENT, shortMsg) + offsetof(MPEVENT_SHORT, data1), 44, 44},
        {"event.data4", offsetof(tagMPEVENT, shortMsg) + offsetof(MPEVENT_SHORT, data4), 47, 47},
        {"event.length", offsetof(tagMPEVENT, dataBlock) + offsetof(MPEVENT_DATA, length), 40, 40},
        {"event.data", offsetof(tagMPEVENT, dataBlock) + offsetof(MPEVENT_DATA, data), 44, 48},
        {"event.text", offsetof(tagMPEVENT, textItem) + offsetof(MPEVENT_TEXT, text), 40, 40},
        {"event.start", offsetof(tagMPEVENT, textItem) + offsetof(MPEVENT_TEXT, start), 48, 56},
        {"event.end", offsetof(tagMPEVENT, textItem) + offsetof(MPEVENT_TEXT, end), 56, 64},
        {"track.port", offsetof(_MPTRACKINFO, port), 12, 12},
        {"track.channel", offsetof(_MPTRACKINFO, channel), 16, 16},
        {"track.keyShift", offsetof(_MPTRACKINFO, keyShift), 24, 24},
        {"track.index", offsetof(_MPTRACKINFO, index), 28, 28},
        {"track.name", offsetof(_MPTRACKINFO, name), 32, 32},
        {"block.start", offsetof(_MPBLOCKINFO, start), 16, 16},
        {"block.end", offsetof(_MPBLOCKINFO, end), 24, 24},
        {"block.timeFormat", offsetof(_MPBLOCKINFO, timeFormat), 32, 32},
        {"block.refTrack", offsetof(_MPBLOCKINFO, refTrack), 36, 40},
        {"block.refBlock", offsetof(_MPBLOCKINFO, refBlock), 40, 48},
        {"block.name", offsetof(_MPBLOCKINFO, name), 44, 56},
        {"port.driverId", offsetof(_MPPORTINFO, driverId), 4, 4},
        {"port.name", offsetof(_MPPORTINFO, name), 20, 24},
        {"list.ports", offsetof(_MPPORTLIST, ports), 4, 8},
        {"tempo.tempo", offsetof(_MPTEMPOINFO, tempo), 8, 8},
        {"range.timeFormat", offsetof(_MPTIMERANGE, timeFormat), 16, 16},
        {"channel.map", offsetof(_MPCHANNELINFO, map), 8, 8},
        {"undo.name", offsetof(_MPUNDOGROUP, name), 4, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(c.offset, k32 ? c.expected32 : c.expected64) << c.field;

    // 40 bytes come before the variant, which takes 24 bytes with 4-byte pointers and 32 with
    // 8-byte ones.
    EXPECT_EQ(sizeof(tagMPEVENT), k32 ? 64u : 72u);
    EXPECT_EQ(sizeof(_MPTRACKINFO), k32 ? 36u : 40u);
    EXPECT_EQ(sizeof(_MPBLOCKINFO), k32 ? 48u : 64u);
    EXPECT_GE(sizeof(MpInfoBuffer), sizeof(tagMPEVENT));
}

// "tagMPEVENT rec{}" is how callers clear a record: every byte of the variant part must be 0,
// whichever member a later read uses.
TEST(MpRecords, BraceInitialisationClearsTheWholeRecord)
{
    // The storage is filled with 0xFF first, so a byte that the initialisation skips stays
    // visible. The alignas is needed because a plain byte array may not be aligned for the record
    // built in it.
    alignas(tagMPEVENT) unsigned char storage[sizeof(tagMPEVENT)];
    std::memset(storage, 0xFF, sizeof storage);
    auto* ev = new (storage) tagMPEVENT{};
    for (std::size_t i = 0; i < sizeof storage; ++i) ASSERT_EQ(storage[i], 0) << "byte " << i;
    // Both members lie over the same cleared bytes, so each must read as null or 0.
    EXPECT_EQ(ev->dataBlock.data, nullptr);
    EXPECT_EQ(ev->textItem.end, 0);

    _MPBLOCKINFO block;
    // The non-zero fill makes sure that the nulls and the 0 below come from MpClear.
    std::memset(&block, 0xAB, sizeof block);
    MpClear(block);
    EXPECT_EQ(block.refTrack, nullptr);
    EXPECT_EQ(block.name, nullptr);
    EXPECT_EQ(block.start, 0);
}

TEST(MpRecords, GuidTableMatchesItsTextForms)
{
    // The order must follow MpGuidEntry, since position is the only link between a text and its
    // entry. A surplus text would not compile; a missing one would leave a null pointer at the
    // end.
    const char* texts[MPGUID_COUNT] = {
        "{9DD48DD0-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DD1-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DD2-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DD5-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DD6-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DD7-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DD8-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DE0-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DE3-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DE4-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DE5-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DE7-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DE8-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DE9-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DEA-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DEB-9F3F-4E80-BCB5-4482A5B5240A}", "{9DD48DEC-9F3F-4E80-BCB5-4482A5B5240A}",
        "{9DD48DEE-9F3F-4E80-BCB5-4482A5B5240A}", "{D9AB8261-755A-11D5-BB24-00B0D0D2CEA4}",
        "{FF3E2F61-6BD1-11D5-BB24-00B0D0D2CEA4}", "{9F896321-6BED-11D5-BB24-00B0D0D2CEA4}",
        "{9F896322-6BED-11D5-BB24-00B0D0D2CEA4}", "{210C1F41-8071-11D5-BB24-00B0D0D2CEA4}",
        "{5CF98221-B26E-11D5-BB24-00B0D0D2CEA4}", "{74754761-B2B7-11D5-BB24-00B0D0D2CEA4}",
        "{C2188B21-C46F-11D5-92D4-00B0D0D2CEA4}", "{F22745E1-C49C-11D5-92D4-00B0D0D2CEA4}",
        "{24064801-C573-11D5-92D4-00B0D0D2CEA4}", "{24064802-C573-11D5-92D4-00B0D0D2CEA4}",
        "{EF742C81-EFCD-11D5-92D4-00B0D0D2CEA4}", "{A6AF6AA1-0396-11D6-92D4-00B0D0D2CEA4}",
    };
    for (int i = 0; i < MPGUID_COUNT; ++i) {
        EXPECT_EQ(kMpGuidTable[i].ToString(), texts[i]) << "entry " << i;
        // The search returns the first match, so getting i back for each entry also proves that
        // the table holds no duplicates.
        EXPECT_EQ(MpGuidIndex(kMpGuidTable[i]), i);
    }
    EXPECT_EQ(MpGuid(MPGUID_INFO_METER).ToString(), texts[1]);
    EXPECT_EQ(MpGuid(MPGUID_INFO_UNDOGROUP).ToString(), texts[31]);

    // Differing only in the last byte selects nothing.
    qv::Guid meter = MpGuid(MPGUID_INFO_METER);
    // Flipping the lowest bit always changes the byte, here from 0x0A to 0x0B, while the rest
    // still equals a table entry.
    meter.data4[7] ^= 1;
    EXPECT_EQ(MpGuidIndex(meter), -1);
    EXPECT_EQ(MpGuidIndex(qv::Guid{}), -1);
}

TEST(MpRecords, HostCodesAreSuccessOrFailureAsTheirNamesSay)
{
    EXPECT_TRUE(qv::Succeeded(MP_S_UNLOCKED));
    // A success code other than Ok: callers that compare with Ok instead of using Succeeded would
    // take it for a failure.
    EXPECT_NE(MP_S_UNLOCKED, qv::hr::Ok);
    for (qv::HResult r : {MP_E_TIMEFORMAT, MP_E_TIMECONVERT, MP_E_FORMATOPTION, MP_E_POSITION, MP_E_PORTKIND})
        EXPECT_TRUE(qv::Failed(r));
    // The cast back to unsigned shows that the constant kept its bit pattern, including the top
    // bit that marks failure in an HRESULT.
    EXPECT_EQ(static_cast<std::uint32_t>(MP_E_POSITION), 0x80041200u);
}

TEST(MpRecords, VariantKindOfEveryEventKind)
{
    // Doubling k visits each single bit of a range: 11 short kinds from 0x2 to 0x800, then 5 data
    // kinds from 0x10000 to 0x100000.
    for (std::uint32_t k = 2; k <= 0x800; k <<= 1) EXPECT_EQ(MpEventVariantKind(k), MpVariantKind::Short) << k;
    for (std::uint32_t k = 0x10000; k <= 0x100000; k <<= 1) EXPECT_EQ(MpEventVariantKind(k), MpVariantKind::Data) << k;
    EXPECT_EQ(MpEventVariantKind(0x200000), MpVariantKind::Text);
    // Two sorts of refusal are mixed here. 0x30, 0x10800 and 0x210000 combine valid bits, within
    // one group or across two; 0x1, 0x1000, 0x8000 and 0x400000 are single bits that lie outside
    // the groups.
    for (std::uint32_t k : {0u, 1u, 3u, 0x30u, 0x1000u, 0x8000u, 0x10800u, 0x210000u, 0x400000u, 0x80000000u, 0x3F0FFFu})
        EXPECT_EQ(MpEventVariantKind(k), MpVariantKind::None) << k;
}

TEST(MpRecords, FreeEventDataReleasesDataAndTextOnly)
{
    tagMPEVENT data{};
    data.type = 0x100000;
    // The type must be set before the call, because it alone decides which union member is freed.
    data.dataBlock.length = 4;
    data.dataBlock.data = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(4));
    MpFreeEventData(data);
    EXPECT_EQ(data.dataBlock.data, nullptr);  // ASan reports a leak if it was not freed

    tagMPEVENT text{};
    text.type = 0x200000;
    text.textItem.text = qv::TaskMemory::DupWide(L"abc");
    text.textItem.start = 5;
    MpFreeEventData(text);
    EXPECT_EQ(text.textItem.text, nullptr);
    // start lies in the same variant as the text pointer; its unchanged 5 shows that only the
    // pointer is cleared, not the whole variant.
    EXPECT_EQ(text.textItem.start, 5);

    tagMPEVENT note{};
    note.type = 0x40;
    // gate shares its bytes with the text pointer, so treating the note as a text would pass 480
    // to Free as part of an address and then wipe it.
    note.shortMsg.gate = 480;
    note.shortMsg.data1 = 60;
    MpFreeEventData(note);
    EXPECT_EQ(note.shortMsg.gate, 480);
    EXPECT_EQ(note.shortMsg.data1, 60);
}

} // namespace
