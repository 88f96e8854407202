/*
 * Checks the drum channel pass of CSmf on small songs built in memory. The removal tests load a
 * track, run RemoveDrumEdits once and compare what is left, by count for controllers and by full
 * event text for system exclusive messages. The others probe the NRPN number ranges at their edges
 * and the note bit sets, where one output array is passed to two calls in turn to show that bits
 * add up.
 */
#include "song/CSmf.h"

#include "song/VoiceNoteTable.h"
#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Bytes;
using qvtest::Describe;
using qvtest::LoadTracks;
using qvtest::SmfBytes;
using qvtest::ToQByteArray;
using qvtest::TrackBytes;

namespace {

// Controllers on channel 9 (MIDI channel 10), one tick apart, then a note.
TrackBytes DrumControllers(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> controllers)
{
    // Each controller gets its own tick, so sorting by time cannot change the order given. The
    // note and the end of track at tick 100 add two events that are not controllers.
    TrackBytes t;
    std::uint32_t tick = 0;
    for (const auto& [k, v] : controllers)
        t.Control(tick++, 9, k, v);
    return t.NoteOn(100, 9, 36).End(100);
}

TEST(CSmfDrumTest, RemoveDrumEditsDeletesDrumInstrumentNrpns)
{
    struct Case {
        const char* name;
        TrackBytes track;
        std::size_t remaining; // controllers left
    };
    // In the RPN case, controller 101 deletes the pending 99 and 98, leaving 101, 100 and 6. In
    // the kept MSB case, the first data entry falls under LSB 127 and frees the MSB event from
    // deletion; the later LSB 0x24 and its data entry go, so three of five stay.
    const Case cases[] = {
        {"level of drum note 36", DrumControllers({{99, 0x1A}, {98, 0x24}, {6, 0x40}}), 0},
        {"part parameter MSB 1", DrumControllers({{99, 0x01}, {98, 0x08}, {6, 0x50}}), 3},
        {"two drum edits in a row", DrumControllers({{99, 0x1A}, {98, 0x24}, {6, 1}, {99, 0x1A}, {98, 0x26}, {6, 2}}), 0},
        {"LSB 127 addresses no drum note", DrumControllers({{99, 0x1A}, {98, 0x7F}, {6, 0x40}}), 3},
        {"RPN with its data entry", DrumControllers({{101, 0}, {100, 0}, {6, 2}}), 3},
        {"drum selection without data entry", DrumControllers({{99, 0x30}, {98, 0x10}}), 0},
        {"pending drum selection ended by an RPN", DrumControllers({{99, 0x30}, {98, 0x10}, {101, 0}, {100, 1}, {6, 64}}), 3},
        {"a later drum LSB under the kept MSB", DrumControllers({{99, 0x1A}, {98, 0x7F}, {6, 1}, {98, 0x24}, {6, 2}}), 3},
        {"each drum MSB", DrumControllers({{99, 0x14}, {98, 1}, {6, 1}, {99, 0x1F}, {98, 1}, {6, 1}, {99, 0x24}, {98, 1}, {6, 1},
                                           {99, 0x37}, {98, 1}, {6, 1}, {99, 0x41}, {98, 1}, {6, 1}}), 0},
        {"MSBs outside the drum ranges", DrumControllers({{99, 0x1B}, {98, 1}, {6, 1}, {99, 0x26}, {98, 1}, {6, 1},
                                                          {99, 0x42}, {98, 1}, {6, 1}}), 9},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {c.track});
        const std::size_t before = song.GetTracks()[0]->GetEvents().size();
        // Takes off the note and the end of track.
        const std::size_t controllers = before - 2;
        ASSERT_EQ(0, song.RemoveDrumEdits(9, 2)) << c.name;
        EXPECT_EQ(c.remaining, song.GetTracks()[0]->GetEvents().size() - 2) << c.name << " of " << controllers;
    }

    // Another channel's edits stay.
    CSmf other;
    LoadTracks(other, {DrumControllers({{99, 0x1A}, {98, 0x24}, {6, 0x40}})});
    ASSERT_EQ(0, other.RemoveDrumEdits(8, 2));
    // Three controllers, the note and the end of track.
    EXPECT_EQ(5u, other.GetTracks()[0]->GetEvents().size());
}

TEST(CSmfDrumTest, RemoveDrumEditsDeletesTheDrumSetupOfThePartMode)
{
    // The two messages differ in the low nibble of the fourth byte, 0 or 1, which is compared with
    // the part mode less 2.
    const Bytes setup0 = {0x43, 0x10, 0x4C, 0x30, 0x24, 0x0B, 0x40, 0xF7};
    const Bytes setup1 = {0x43, 0x10, 0x4C, 0x31, 0x24, 0x0B, 0x40, 0xF7};
    struct Case {
        std::uint8_t partMode;
        std::vector<std::string> expected;
    };
    const std::string s0 = "0 F0 43104C30240B40F7", s1 = "0 F0 43104C31240B40F7", xg = "0 F0 43104C00007E00F7";
    const std::string empty = "0 F0 ";
    // Modes 0 and 1 compare as -2 and -1, which no nibble equals, so both messages stay.
    const Case cases[] = {
        {0, {xg, s0, s1, empty, "0 M2F"}},
        {1, {xg, s0, s1, empty, "0 M2F"}},
        {2, {xg, s1, empty, "0 M2F"}},
        {3, {xg, s0, empty, "0 M2F"}},
    };
    for (const Case& c : cases) {
        CSmf song;
        // The empty message exercises the check for an empty payload that comes before its fourth
        // byte is read; it must survive in every mode.
        LoadTracks(song, {TrackBytes().XgSystemOn(0).SysEx(0, setup0).SysEx(0, setup1).SysEx(0, {}).End(0)});
        ASSERT_EQ(0, song.RemoveDrumEdits(9, c.partMode));
        EXPECT_EQ(c.expected, Describe(*song.GetTracks()[0])) << "part mode " << int(c.partMode);
    }
}

TEST(CSmfDrumTest, DrumInstrumentNrpnNumbers)
{
    int drumMsbs = 0;
    for (int msb = 0; msb < 128; ++msb)
        drumMsbs += CSmf::IsDrumInstrumentNrpn(static_cast<std::uint8_t>(msb), 0) ? 1 : 0;
    // One term for each accepted range or pair: 0x14 to 0x1A, 0x1C to 0x1F, 0x24 and 0x25, 0x30 to
    // 0x37, 0x40 and 0x41.
    EXPECT_EQ(7 + 4 + 2 + 8 + 2, drumMsbs);
    EXPECT_TRUE(CSmf::IsDrumInstrumentNrpn(0x1A, 126));
    EXPECT_FALSE(CSmf::IsDrumInstrumentNrpn(0x1A, 127));
    EXPECT_FALSE(CSmf::IsDrumInstrumentNrpn(0x1B, 36));
}

TEST(CSmfDrumTest, CollectDeletedNotes)
{
    VoiceNoteTable table;
    table.insert(VoiceNoteTable::DeletedNotes, 25);
    table.insert(VoiceNoteTable::DeletedNotes, 26);
    table.insert(VoiceNoteTable::DeletedNotes, 127);

    CSmf song;
    // Notes 25 and 36 on channel 9; 26 with velocity 0; 26 on another channel; data bytes 153
    // (25 + 128) and 255 as the reader takes them.
    LoadTracks(song, {TrackBytes()
                        .NoteOn(0, 9, 25)
                        .NoteOn(0, 9, 36)
                        .NoteOn(10, 8, 26)
                        .NoteOff(20, 9, 26)
                        .At(30, {0x99, 0x99, 0x40})
                        .At(40, {0x99, 0xFF, 0x40})
                        .End(40)});
    // The preset bit in the last word stands for note 100, which no event plays, so it can survive
    // only if the call leaves old bits alone.
    std::uint32_t out[4] = {0, 0, 0, 0x10};
    ASSERT_EQ(0, song.CollectDeletedNotes(9, &table, out));
    EXPECT_EQ((1u << 25), out[0]) << "25 only: a note-off is no note-on";
    // Cutting 255 down to seven bits would give 127, which is in the table, and would set bit 31
    // here.
    EXPECT_EQ(0x10u, out[3]) << "out is not cleared, and note 255 is in no set";

    // Velocity 0 still counts as a note-on here. Note 127 is bit 31 of out[3], which joins the
    // preset 0x10 to give 0x80000010; bit 25 of out[0] remains from the first call.
    LoadTracks(song, {TrackBytes().NoteOn(0, 9, 26, 0).NoteOn(0, 9, 127).End(0)});
    ASSERT_EQ(0, song.CollectDeletedNotes(9, &table, out));
    EXPECT_EQ((1u << 25) | (1u << 26), out[0]);
    EXPECT_EQ(0x80000010u, out[3]);

    // A table without notes is valid input and adds no bits, unlike a null table, which fails.
    const VoiceNoteTable empty;
    std::uint32_t unchanged[4] = {1, 2, 3, 4};
    ASSERT_EQ(0, song.CollectDeletedNotes(9, &empty, unchanged));
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4}), std::vector<std::uint32_t>(unchanged, unchanged + 4));
}

} // namespace
