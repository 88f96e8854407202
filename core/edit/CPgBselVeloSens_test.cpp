/*
 * Tests the two time-ordered lists that hold a part's settings from the song, one for bank and
 * program messages and one for velocity sensitivity. List handling is checked on both side by
 * side, since they promise the same ordering, copying and ownership. The time queries run on lists
 * built by hand, while the deletion tests need a served host song, with the facade set before
 * entries are inserted and the write lock held while events are removed.
 */
#include "edit/CPgBsel.h"
#include "edit/CVeloSens.h"
#include "testing/ServedHostSong.h"
#include "work/CArticMpLock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Works for both entry types, as they share the three setters. The entry is allocated with new and
// belongs to the list it is then inserted into, so a test never deletes it.
template <class Entry>
Entry* MakeEntry(std::int8_t kind, std::int64_t time, std::uint8_t value)
{
    auto* e = new Entry();
    e->SetKind(kind);
    e->SetTime(time);
    e->SetValue(value);
    return e;
}

// Writes a list as "time:value" texts in list order, so order and content are compared at once.
// The list must not be null.
template <class List>
std::vector<std::string> Entries(const List* list)
{
    std::vector<std::string> out;
    for (const auto* e : *list) out.push_back(std::to_string(e->GetTime()) + ":" + std::to_string(e->GetValue()));
    return out;
}

} // namespace

TEST(CPgBselVeloSens, EntriesOfEqualTimeKeepTheirOrder)
{
    CPgBsel pg;
    CVeloSens vs;
    // The two entries at 100 have different values, so the expected text shows that the second
    // went behind the first, and that 50 moved to the front.
    for (auto [time, value] : {std::pair{100, 1}, {50, 2}, {100, 3}}) {
        pg.InsertEvnt(MakeEntry<CPgBselEvnt>(1, time, value));
        vs.InsertEvnt(MakeEntry<CVeloSensEvnt>(0, time, value));
    }
    // A null entry is ignored: the expected lists below hold just the three real ones.
    pg.InsertEvnt(nullptr);
    vs.InsertEvnt(nullptr);
    const std::vector<std::string> expected = {"50:2", "100:1", "100:3"};
    EXPECT_EQ(Entries(pg.GetPgBselList()), expected);
    EXPECT_EQ(Entries(vs.GetVeloSensList()), expected);

    // Copies are deep; the source stays.
    CPgBsel pgCopy;
    // Declared first and assigned afterwards, because the copy constructor is deleted.
    pgCopy = pg;
    CVeloSens vsCopy;
    vsCopy = vs;
    EXPECT_EQ(Entries(pgCopy.GetPgBselList()), expected);
    EXPECT_EQ(Entries(vsCopy.GetVeloSensList()), expected);
    // Equal texts would also result from shared entries; different heads show that the entries
    // were duplicated.
    EXPECT_NE(pgCopy.GetPgBselList()->GetHead(), pg.GetPgBselList()->GetHead());
    // Copying from null leaves an empty list, not a null one, so IsEmpty can be called on it.
    pgCopy.CopyPgBselList(nullptr);
    vsCopy.CopyVeloSensList(nullptr);
    EXPECT_TRUE(pgCopy.GetPgBselList()->IsEmpty());
    EXPECT_TRUE(vsCopy.GetVeloSensList()->IsEmpty());

    // An installed list replaces the held one and goes with the object.
    auto* installed = new CPgBsel::EvntList();
    installed->AddTail(MakeEntry<CPgBselEvnt>(3, 7, 9));
    // From here the object owns the list and its entry; the three entries held before are deleted.
    pg.SetPgBselList(installed);
    EXPECT_EQ(Entries(pg.GetPgBselList()), std::vector<std::string>{"7:9"});
    pg.ClearPgBselList();
    EXPECT_TRUE(pg.GetPgBselList()->IsEmpty());
}

TEST(CPgBselVeloSens, BankAndProgramAfterATime)
{
    CPgBsel pg;
    // Starting at 9 shows that the outputs are written even when the list has no entries.
    std::uint8_t msb = 9, lsb = 9, program = 9;
    pg.GetPgBselByTime(0, &msb, &lsb, &program, 1);
    EXPECT_EQ(std::vector<int>({msb, lsb, program}), std::vector<int>({127, 0, 0}));
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(1, 10, 5));     // at the time: passed over
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(2, 20, 6));
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(3, 30, 24));
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(3, 40, 25));    // the last of a kind wins
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(2, 50, 200));   // above 127: never an output
    pg.InsertEvnt(MakeEntry<CPgBselEvnt>(4, 60, 1));     // unknown kind
    // Of the entries after 10, LSB 6 and program 25 remain: 200 is rejected and so does not
    // replace 6, and 25 follows 24. MSB keeps its default 0, as its one entry lies exactly at 10.
    pg.GetPgBselByTime(10, &msb, &lsb, &program, 0);
    EXPECT_EQ(std::vector<int>({msb, lsb, program}), std::vector<int>({0, 6, 25}));
    pg.GetPgBselByTime(10, nullptr, nullptr, nullptr, 0);

    CPgBselEvnt e;
    // The addresses serve as distinct position values; they are compared but never dereferenced.
    int marker[3];
    e.SetEventIDs(nullptr, reinterpret_cast<qv::Position>(&marker[1]), reinterpret_cast<qv::Position>(&marker[2]));
    qv::Position t = nullptr, b = nullptr, ev = nullptr;
    e.GetEventIDs(&t, &b, &ev);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(b, e.GetBlockID());
    EXPECT_EQ(ev, e.GetEventID());
}

TEST(CPgBselVeloSens, DeletesTheListedSongEventsUnderTheWriteLock)
{
    qvtest::ServedHostSong song;
    qvtest::HostSongBuilder& b = song.b;
    CTrack* trk = song.AddTrack(11, 0);
    CBlock* blk = b.AddBlock(trk, 0, 1920);
    const std::vector<std::uint8_t> program = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x03, 0x18, 0xF7};
    CSongEvent* listed = b.Data(blk, kSongSysex, 0, program);
    CSongEvent* noEventId = b.Data(blk, kSongSysex, 10, program);
    CSongEvent* note = b.Note(blk, 480, 0, 60, 240);
    const qv::Position trkPos = b.PosOf(trk);
    const qv::Position blkPos = qvtest::HostSongBuilder::PosOf(trk, blk);
    auto fill = [&](CPgBsel& pg) {
        // Lists two of the three events, the second without an event position, which DeleteAllEvnt
        // must skip. The note is not listed at all.
        for (auto [ev, eventId] : {std::pair{listed, true}, {noEventId, false}}) {
            auto* e = MakeEntry<CPgBselEvnt>(3, ev->GetTime(), 0x18);
            e->SetEventIDs(trkPos, blkPos, eventId ? qvtest::HostSongBuilder::PosOf(blk, ev) : nullptr);
            pg.InsertEvnt(e);
        }
    };

    // Without a facade nothing can reach the song, so all three events remain.
    CPgBsel withoutFacade;
    fill(withoutFacade);
    {
        CArticMpLock lock(&song.facade, 1);
        withoutFacade.DeleteAllEvnt();
    }
    EXPECT_EQ(blk->GetEventList().GetCount(), 3);

    CPgBsel pg;
    pg.SetKPXManager(&song.facade);
    // With no entries the host is not touched, so this call needs no lock.
    pg.DeleteAllEvnt();  // an empty list
    // Filled after SetKPXManager, so InsertEvnt can read the serial of the listed event.
    fill(pg);
    {
        CArticMpLock lock(&song.facade, 1);
        pg.DeleteAllEvnt();
    }
    EXPECT_EQ(qvtest::HostSongBuilder::PosOf(blk, listed), nullptr);
    EXPECT_NE(qvtest::HostSongBuilder::PosOf(blk, noEventId), nullptr);
    EXPECT_NE(qvtest::HostSongBuilder::PosOf(blk, note), nullptr);
    EXPECT_EQ(blk->GetEventList().GetCount(), 2);
    EXPECT_EQ(b.Doc().GetUndoGroupCount(), 1);  // one undo step
}

// A listed event that went before the deletion is not taken for a later event made at its
// freed position.
TEST(CPgBselVeloSens, DeletionLeavesALaterEventMadeAtAListedEventsFreedPosition)
{
    qvtest::ServedHostSong song;
    CTrack* trk = song.AddTrack(11, 0);
    CBlock* blk = song.b.AddBlock(trk, 0, 1920);
    CSongEvent* listed = song.b.Data(blk, kSongSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x03, 0x18, 0xF7});
    const _MPPOSITION pos{song.b.PosOf(trk), qvtest::HostSongBuilder::PosOf(trk, blk),
                          qvtest::HostSongBuilder::PosOf(blk, listed)};
    CPgBsel pg;
    pg.SetKPXManager(&song.facade);
    auto* e = MakeEntry<CPgBselEvnt>(3, 0, 0x18);
    e->SetEventIDs(pos.track, pos.block, pos.event);
    pg.InsertEvnt(e);
    // Held to the end of the test, covering both the remaking of the event and the deletion.
    CArticMpLock lock(&song.facade, 1);
    // The new event must sit at exactly the listed position. Only the serial then tells the two
    // apart, and the count of 1 below shows that the new one survived.
    ASSERT_TRUE(song.RemakeAtFreedPosition(MP_LEVEL_EVENT, pos));
    pg.DeleteAllEvnt();
    EXPECT_EQ(blk->GetEventList().GetCount(), 1);
}

TEST(CPgBselVeloSens, ConvertedVelocity)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<std::int8_t, std::int64_t, std::uint8_t>> settings;  // kind, time, value
        std::int64_t time;
        std::uint8_t velocity;
        int expected;
    };
    // The result is depth * velocity / 64 + (offset - 64) * 2, held to 1-127. Depth 127 gives 127
    // * 100 / 64 = 198, cut to 127; offset 0 gives 100 - 128 = -28, raised to 1; depth 96 gives 96
    // * 60 / 64 = 90; offset 70 gives 60 + 12 = 72.
    const Case cases[] = {
        {"empty list: the velocity itself", {}, 0, 100, 100},
        {"empty list: velocity 0 gives 1", {}, 0, 0, 1},
        {"depth 127", {{0, 0, 127}}, 10, 100, 127},
        {"offset 0", {{1, 0, 0}}, 10, 100, 1},
        {"depth at the note's time is not yet in force", {{0, 480, 32}}, 480, 100, 100},
        {"depth just before the note", {{0, 480, 32}}, 481, 100, 50},
        {"the later of two depths", {{0, 0, 32}, {0, 10, 96}}, 20, 60, 90},
        {"offset raises", {{1, 0, 70}}, 20, 60, 72},
        {"other kinds are passed over", {{2, 0, 0}}, 20, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVeloSens vs;
        for (const auto& [kind, time, value] : c.settings) vs.InsertEvnt(MakeEntry<CVeloSensEvnt>(kind, time, value));
        EXPECT_EQ(vs.GetConvVal(c.time, c.velocity), c.expected);
    }
    CVeloSens none;
    // No list differs from an empty one: velocity 0 is returned as it is and not raised to 1.
    none.SetVeloSensList(nullptr);
    EXPECT_EQ(none.GetConvVal(0, 0), 0);
    EXPECT_EQ(none.GetConvVal(0, 100), 100);
    // 64 is neutral both as depth and as offset, so an entry with its default value changes
    // nothing.
    EXPECT_EQ(CVeloSensEvnt().GetValue(), 64);
}
