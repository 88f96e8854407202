/*
 * Checks that events are copied independently and that a track keeps its order through insertion,
 * removal, sorting, copying and the repair of its end. TrackAt numbers the notes by position, so
 * events of equal time can be told apart in the text that Describe returns, and the expected order
 * can be read from the note bytes.
 */
#include "song/CTrk.h"

#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Describe;
using qvtest::MakeEvnt;
using qvtest::MakeMeta;

namespace {

// A track of note-ons (note = position) at the given times.
std::unique_ptr<CTrk> TrackAt(std::initializer_list<std::uint32_t> times)
{
    auto track = std::make_unique<CTrk>();
    std::uint8_t note = 0;
    for (const std::uint32_t t : times)
        track->Append(MakeEvnt(0x90, t, 0, note++, 100));
    return track;
}

// The source's payload is replaced after the copy; if the two shared a buffer, the copy would show
// the new byte instead of the old name.
TEST(CEvntTest, CopyHasItsOwnPayloadAndEveryField)
{
    CEvnt a;
    a.SetStatus(0xFF);
    a.SetMetaType(0x03);
    a.SetTime(480);
    const std::uint8_t name[] = {'G', 't'};
    ASSERT_EQ(0, a.SetPayload(name, 2));

    CEvnt b(a);
    const std::uint8_t other[] = {'X'};
    a.SetPayload(other, 1);
    EXPECT_EQ("480 M03", Describe(b));
    std::uint8_t buffer[2] = {0, 0};
    std::uint32_t n = 0;
    ASSERT_EQ(0, b.GetPayload(buffer, n));
    EXPECT_EQ(2u, n);
    EXPECT_EQ('G', buffer[0]);
    EXPECT_EQ('t', buffer[1]);
}

// A null pointer is accepted with length 0, where it empties the payload, and refused with code 1
// when bytes are promised.
TEST(CEvntTest, PayloadArguments)
{
    CEvnt e;
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(0, e.SetPayload(bytes, 3));
    EXPECT_EQ(0, e.SetPayload(nullptr, 0));
    std::uint32_t n = 99;
    e.GetPayloadLength(n);
    EXPECT_EQ(0u, n);
    EXPECT_EQ(static_cast<std::int32_t>(0x80000001), e.SetPayload(nullptr, 3));
    EXPECT_EQ(static_cast<std::int32_t>(0x80000001), e.GetPayload(nullptr, n));
}

// The inserted note is 7F, which stands out from the numbered ones. At 10 it must follow both
// notes already there.
TEST(CTrkTest, InsertGoesBehindEqualTimes)
{
    struct Case {
        std::initializer_list<std::uint32_t> times;
        std::uint32_t insert;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 10, 10, 20}, 10, {"0 90 c0 00 64", "10 90 c0 01 64", "10 90 c0 02 64", "10 90 c0 7F 64", "20 90 c0 03 64"}},
        {{7, 9}, 5, {"5 90 c0 7F 64", "7 90 c0 00 64", "9 90 c0 01 64"}},
        {{}, 3, {"3 90 c0 7F 64"}},
        {{1, 2}, 2, {"1 90 c0 00 64", "2 90 c0 01 64", "2 90 c0 7F 64"}},
    };
    for (const Case& c : cases) {
        const auto track = TrackAt(c.times);
        ASSERT_EQ(0, track->Insert(MakeEvnt(0x90, c.insert, 0, 0x7F, 100)));
        EXPECT_EQ(c.expected, Describe(*track)) << "insert at " << c.insert;
    }
    CTrk track;
    EXPECT_EQ(static_cast<std::int32_t>(0x80000001), track.Insert(nullptr));
    EXPECT_EQ(static_cast<std::int32_t>(0x80000001), track.Append(nullptr));
}

TEST(CTrkTest, RemoveFindsTheVeryObject)
{
    const auto owner = TrackAt({0, 10, 10, 20});
    CTrk& track = *owner;
    const CEvnt* second = track.GetEvents()[1].get();
    // Same time and contents as the third event but another address. The search passes both events
    // at 10, meets 20 and gives up with code 4.
    const CEvnt lookalike(*track.GetEvents()[2]);
    EXPECT_EQ(static_cast<std::int32_t>(0x80000004), track.Remove(&lookalike)) << "an equal copy is not the event";
    ASSERT_EQ(0, track.Remove(second));
    EXPECT_EQ((std::vector<std::string>{"0 90 c0 00 64", "10 90 c0 02 64", "20 90 c0 03 64"}), Describe(track));

    // Time 30 lies behind the last event, so the search runs out and reports 0; the event at time
    // 5 below meets 10 first and gets code 4.
    const auto stranger = MakeEvnt(0x90, 30, 0, 1, 1);
    EXPECT_EQ(0, track.Remove(stranger.get())) << "no later event: the end of the list is reached";
    const auto early = MakeEvnt(0x90, 5, 0, 1, 1);
    EXPECT_EQ(static_cast<std::int32_t>(0x80000004), track.Remove(early.get()));
    EXPECT_EQ(static_cast<std::int32_t>(0x80000001), track.Remove(nullptr));
    EXPECT_EQ(3u, track.GetEvents().size());
}

TEST(CTrkTest, SortByTimeKeepsArrivalOrderOfEqualTimes)
{
    const auto owner = TrackAt({20, 10, 0, 10});
    CTrk& track = *owner;
    track.SortByTime();
    // The notes show the original positions: 2 was at time 0, then 1 and 3 at time 10 in their old
    // order, then 0 at time 20.
    EXPECT_EQ((std::vector<std::string>{"0 90 c0 02 64", "10 90 c0 01 64", "10 90 c0 03 64", "20 90 c0 00 64"}),
              Describe(track));
}

TEST(CTrkTest, FixEndOfTrackLeavesOneAtTheLargestTime)
{
    CTrk track;
    track.Append(MakeMeta(100, 0x2F));
    track.Append(MakeEvnt(0x90, 300, 0, 60, 100));
    track.Append(MakeMeta(480, 0x2F));
    track.Append(MakeEvnt(0x90, 960, 0, 62, 100));
    track.Append(MakeEvnt(0x80, 960, 0, 60, 0));
    ASSERT_EQ(0, track.FixEndOfTrack());
    // The ends at 100 and 480 are both removed. The new one goes to 960, behind the note-on and
    // the note-off that share that tick.
    EXPECT_EQ((std::vector<std::string>{"300 90 c0 3C 64", "960 90 c0 3E 64", "960 80 c0 3C 00", "960 M2F"}),
              Describe(track));

    // Without events the end of track is placed at 0.
    CTrk empty;
    ASSERT_EQ(0, empty.FixEndOfTrack());
    EXPECT_EQ(std::vector<std::string>{"0 M2F"}, Describe(empty));
}

TEST(CTrkTest, AppendCopiesInsertsCopiesInTimeOrder)
{
    const auto ownerA = TrackAt({0, 20});
    const auto ownerB = TrackAt({10, 20});
    CTrk& a = *ownerA;
    const CTrk& b = *ownerB;
    ASSERT_EQ(0, a.AppendCopies(b));
    // The track's own event at 20 comes before the copy, but both are note 1, so the text cannot
    // tell them apart.
    EXPECT_EQ((std::vector<std::string>{"0 90 c0 00 64", "10 90 c0 00 64", "20 90 c0 01 64", "20 90 c0 01 64"}),
              Describe(a));
    // Different addresses show that the event was copied and not shared between the tracks.
    EXPECT_NE(a.GetEvents()[1].get(), b.GetEvents()[0].get());
}

} // namespace
