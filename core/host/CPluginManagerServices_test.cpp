// The event-list, time and client-information services on hand-built songs, and the engine's
// facade over them.
#include "host/CPluginManager.h"

#include "base/TaskMemory.h"
#include "host/CQuorvelDoc.h"
#include "testing/HostSongBuilder.h"
#include "work/CKPXManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvtest::HostSongBuilder;

// Bit 64, which the walks below use alone to pick out note-ons, is part of this mask. The sign bit
// is not, so MP_MASK_SELECTEDONLY can be OR-ed in to narrow a walk without changing the kinds
// asked for.
constexpr std::uint32_t kAllEvents = 0x3F0FFF;

// A song with a services object and the facade over it.
struct ServedSong {
    // The order of these members matters. Members are built from top to bottom and each one takes
    // the address of an earlier one: the document feeds pm, pm feeds the four parts, and the parts
    // feed the facade. The object points into itself, so a copy would still refer to the
    // original's members; the tests keep it as a local.
    HostSongBuilder b;
    CPluginManager pm{&b.Doc(), 0};
    CMPEventList events{&pm};
    CMPTimeInfo time{&pm};
    CMPClientInfo client{&pm};
    CMPClientServices services{&pm};
    CKPXManager facade{&events, &time, &client, &services};
};

// Every walk reuses the same ev, rec and next, so the next that one call leaves behind is where
// the following GetNextEvent or GetPrevEvent starts. Reordering the calls changes what the later
// ones check.
TEST(CPluginManagerServices, WalksStopAtPassingItemsAndEndWithNullPositions)
{
    ServedSong s;
    // Added before the MIDI track, so it sits between the conductor and that track. A forward walk
    // for kind 2 must step over it, and a backward walk for kind 4 must first step over the MIDI
    // track.
    CTrack* other = s.b.AddTrack(TrackInfo{4, 1, 0, 0, 0, 0, 0, 1, "Other", {}});
    CTrack* midi = s.b.AddTrack(3);
    CBlock* empty = s.b.AddBlock(midi, 0, 0);
    CBlock* blk = s.b.AddBlock(midi, 100, 4000);
    // The note-on lies between two controllers, so a note-only walk has something to skip before
    // and after its one hit, in both directions.
    CSongEvent* cc1 = s.b.Cc(blk, 0, 3, 7, 100);
    CSongEvent* note = s.b.Note(blk, 10, 3, 60, 480);
    CSongEvent* cc2 = s.b.Cc(blk, 20, 3, 10, 64);
    const qv::Position trk = s.b.PosOf(midi);
    const qv::Position bpos = HostSongBuilder::PosOf(midi, blk);
    CPluginManager& pm = s.pm;

    // An empty block: S_OK with both positions null.
    qv::Position ev = bpos;
    // Both positions start out non-null, so the null results below show that the call cleared
    // them.
    qv::Position next = bpos;
    tagMPEVENT rec;
    MpClear(rec);
    EXPECT_EQ(pm.GetFirstEvent(trk, HostSongBuilder::PosOf(midi, empty), &ev, &rec, &next, kAllEvents), qv::hr::Ok);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(next, nullptr);

    // Request 64 stops at the note-on; the next walk ends the list.
    EXPECT_EQ(pm.GetFirstEvent(trk, bpos, &ev, &rec, &next, 64), qv::hr::Ok);
    EXPECT_EQ(ev, HostSongBuilder::PosOf(blk, note));
    // next is the plain neighbour in the list, not the next event that passes the mask. The
    // controller at 20 is tested against the mask only when the walk resumes there.
    EXPECT_EQ(next, HostSongBuilder::PosOf(blk, cc2));
    // The time is the one given to the event, 10; the block's start of 100 is not added.
    EXPECT_EQ(rec.time, 10);
    EXPECT_EQ(rec.timeFormat, MPTF_TICKS);
    EXPECT_EQ(rec.shortMsg.gate, 480);
    EXPECT_EQ(rec.shortMsg.data1, 60);
    // Resumes at the controller at 20, which does not pass, and then runs off the end of the list.
    // Reaching the end is still Ok; only the null positions tell the caller that the walk is over.
    EXPECT_EQ(pm.GetNextEvent(trk, bpos, &ev, &rec, &next, 64), qv::hr::Ok);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(next, nullptr);
    // Backwards the same: from the last event to the note-on, then past the first event.
    EXPECT_EQ(pm.GetLastEvent(trk, bpos, &ev, &rec, &next, 64), qv::hr::Ok);
    EXPECT_EQ(ev, HostSongBuilder::PosOf(blk, note));
    // For the backward calls next holds the preceding neighbour, so here it is the controller at
    // 0.
    EXPECT_EQ(next, HostSongBuilder::PosOf(blk, cc1));
    EXPECT_EQ(pm.GetPrevEvent(trk, bpos, &ev, &rec, &next, 64), qv::hr::Ok);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(next, nullptr);

    // A null next, or null parents, is a bad position.
    EXPECT_EQ(pm.GetNextEvent(trk, bpos, &ev, &rec, &next, kAllEvents), MP_E_POSITION);
    // A null next is an input error only for the calls that resume a walk. The calls that start
    // one take their place from the parent positions, so there it is the null block that is
    // refused.
    EXPECT_EQ(pm.GetFirstEvent(trk, nullptr, &ev, &rec, &next, kAllEvents), MP_E_POSITION);
    EXPECT_EQ(pm.GetFirstBlock(nullptr, &ev, nullptr, &next, 6), MP_E_POSITION);

    // With the sign bit and nothing selected the walk ends with both null; a bad position is
    // still one.
    EXPECT_EQ(pm.GetFirstEvent(trk, bpos, &ev, &rec, &next, kAllEvents | MP_MASK_SELECTEDONLY), qv::hr::Ok);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(next, nullptr);
    // The walk has just left next null, so a block's position is put in as an event position that
    // this block's list does not hold. The refusal shows that the position is checked even though
    // no selected event could be found.
    next = bpos;
    EXPECT_EQ(pm.GetNextEvent(trk, bpos, &ev, &rec, &next, kAllEvents | MP_MASK_SELECTEDONLY), MP_E_POSITION);
    s.b.Select(midi, blk, cc2);
    EXPECT_EQ(pm.GetFirstEvent(trk, bpos, &ev, &rec, &next, kAllEvents | MP_MASK_SELECTEDONLY), qv::hr::Ok);
    EXPECT_EQ(ev, HostSongBuilder::PosOf(blk, cc2));
    // Compares the whole flags field, so no other flag may come along with the selection.
    EXPECT_EQ(rec.flags, MP_FLAG_SELECTED);
    // Both must hold: a selected event of another kind does not pass.
    EXPECT_EQ(pm.GetFirstEvent(trk, bpos, &ev, &rec, &next, 64 | MP_MASK_SELECTEDONLY), qv::hr::Ok);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(next, nullptr);

    // Request 2 skips the kind-4 track; the conductor is a MIDI track too.
    _MPPOSITION pos{};
    _MPTRACKINFO t;
    MpClear(t);
    ASSERT_EQ(pm.GetFirstTrack(&pos, &t, &next, 2), qv::hr::Ok);
    // Index 0 is the conductor, which sits ahead of the tracks the test added.
    EXPECT_EQ(t.index, 0u);
    // next stands at the kind-4 track here. The call steps over it and stops at the MIDI track,
    // whose channel 3 was given when it was added.
    ASSERT_EQ(pm.GetNextTrack(&pos, &t, &next, 2), qv::hr::Ok);
    EXPECT_EQ(pos.track, trk);
    EXPECT_EQ(t.channel, 3u);
    EXPECT_NE(s.b.PosOf(other), nullptr);
    // Walking back from the last track.
    ASSERT_EQ(pm.GetLastTrack(&pos, &t, &next, 4), qv::hr::Ok);
    // The MIDI track is last in the list and does not match request 4, so the walk has to go back
    // one more to reach this one.
    EXPECT_EQ(pos.track, s.b.PosOf(other));
}

// Uses one MIDI track with a data event in a plain block and a second block that refers to the
// first, so the track, block and event reads can each be checked against known values.
TEST(CPluginManagerServices, ReadsFillTheRecordsOfEachLevel)
{
    ServedSong s;
    CTrack* midi = s.b.AddTrack(TrackInfo{2, 1, 5, 0, -2, 0, 1, 1, "Bass", {}});
    CBlock* blk = s.b.AddBlock(midi, 960, 3840);
    s.b.Meta(blk, 0, 0x51, {0x07, 0xA1, 0x20});
    // The reference has its own place, 7680 to 10560, but its events come from the block at 960.
    CBlock* ref = s.b.AddReference(midi, 7680, 10560, midi, blk);
    const qv::Position trk = s.b.PosOf(midi);
    CPluginManager& pm = s.pm;

    _MPTRACKINFO t;
    MpClear(t);
    ASSERT_EQ(pm.GetTrackInfo(trk, &t, 2), qv::hr::Ok);
    // Request 2 alone leaves the name null, so there is nothing for the caller to free.
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(t.flags, MP_FLAG_MUTE);
    EXPECT_EQ(t.keyShift, -2);
    // The added high bit asks for the name too. It comes back as a wide string that the caller
    // owns and must release with TaskMemory::Free.
    ASSERT_EQ(pm.GetTrackInfo(trk, &t, 0x10000002), qv::hr::Ok);
    ASSERT_NE(t.name, nullptr);
    EXPECT_EQ(std::wstring(t.name), L"Bass");
    qv::TaskMemory::Free(t.name);

    _MPBLOCKINFO bi;
    MpClear(bi);
    const qv::Position refPos = HostSongBuilder::PosOf(midi, ref);
    ASSERT_EQ(pm.GetBlockInfo(trk, refPos, &bi, 6), qv::hr::Ok);
    // Type 4 marks a reference block. Its start is its own, while refBlock gives the position of
    // the block it draws its events from.
    EXPECT_EQ(bi.type, 4u);
    EXPECT_EQ(bi.start, 7680);
    EXPECT_EQ(bi.refBlock, HostSongBuilder::PosOf(midi, blk));

    // An event reached through the reference block: the referenced block's time and list.
    qv::Position ev = nullptr;
    qv::Position next = nullptr;
    tagMPEVENT rec;
    MpClear(rec);
    ASSERT_EQ(pm.GetFirstEvent(trk, refPos, &ev, &rec, &next, kAllEvents), qv::hr::Ok);
    // The position returned belongs to the source block's list, although the parent passed in was
    // the reference block.
    EXPECT_EQ(ev, blk->GetEventList().GetHeadPosition());
    EXPECT_EQ(rec.time, 0);
    // One kind byte, 0x51, followed by the three bytes given above makes a length of 4.
    ASSERT_EQ(rec.dataBlock.length, 4u);
    EXPECT_EQ(rec.dataBlock.data[0], 0x51);
    // The read hands over the data bytes with the record, so each filled record has to be released
    // by the caller.
    MpFreeEventData(rec);

    // Missing or foreign positions.
    EXPECT_EQ(pm.GetTrackInfo(nullptr, &t, 2), MP_E_POSITION);
    // refPos is a real block position, but it is looked up under the conductor track, whose list
    // does not hold it.
    EXPECT_EQ(pm.GetBlockInfo(s.b.PosOf(s.b.CondTrack()), refPos, &bi, 6), MP_E_POSITION);
    // A missing output record is reported as an argument error, distinct from the error for a
    // position. A manager with no document, just below, fails even when both are good.
    EXPECT_EQ(pm.GetTrackInfo(trk, nullptr, 2), qv::hr::InvalidArg);
    CPluginManager none;
    EXPECT_EQ(none.GetTrackInfo(trk, &t, 2), qv::hr::Fail);
}

// Runs a series of edits inside one write lock, so the later steps depend on the handles and
// contents the earlier ones leave.
TEST(CPluginManagerServices, ChangesUnderTheWriteLockAndStaleHandles)
{
    ServedSong s;
    CTrack* a = s.b.AddTrack(1);
    CTrack* b2 = s.b.AddTrack(2);
    CBlock* blk = s.b.AddBlock(a, 0, 1920);
    CSongEvent* note = s.b.Note(blk, 0, 1, 60, 240);
    s.b.Note(blk, 480, 1, 62, 240);
    const qv::Position trk = s.b.PosOf(a);
    qv::Position bpos = HostSongBuilder::PosOf(a, blk);
    CPluginManager& pm = s.pm;
    ASSERT_EQ(pm.Lock(1, L""), qv::hr::Ok);

    // Selection only.
    _MPBLOCKINFO bi;
    MpClear(bi);
    bi.flags = MP_FLAG_SELECTED;
    // Set to a value the block does not have, so the check on start shows that a selection-only
    // mask ignores the other fields.
    bi.start = 5000;
    ASSERT_EQ(pm.SetBlockInfo(trk, &bpos, &bi, MP_MASK_SELECT), qv::hr::Ok);
    EXPECT_TRUE(s.b.Doc().IsBlockSelected(bpos));
    EXPECT_EQ(blk->GetInfo().start, 0);

    // Mask 0x1 still replaces the whole event.
    qv::Position ev = HostSongBuilder::PosOf(blk, note);
    tagMPEVENT rec;
    MpClear(rec);
    rec.type = kSongNoteOn;
    // The builder's note had channel 1, time 0, key 60 and gate 240. Each of these differs in the
    // new record, so the checks below can tell a full replacement from a change of type alone.
    rec.channel = 5;
    rec.time = 120;
    rec.shortMsg = MPEVENT_SHORT{100, 64, 90, 0, 0, {}};
    ASSERT_EQ(pm.SetEventInfo(trk, bpos, &ev, &rec, MP_MASK_TYPE), qv::hr::Ok);
    SongEventRecord got;
    // Reads the record straight from the document rather than through the manager, so the write is
    // not checked by the manager's own read.
    ASSERT_TRUE(s.b.Doc().GetEventRecord(trk, bpos, ev, got, 0));
    EXPECT_EQ(got.channel, 5u);
    EXPECT_EQ(got.time, 120);
    EXPECT_EQ(got.data1, 64);
    EXPECT_EQ(got.gate, 100);

    // Moving to the block's own track; inserting kind 4 or into the conductor track.
    _MPPOSITION from{trk, bpos, nullptr};
    _MPPOSITION to{trk, nullptr, nullptr};
    // Source and target name the same track, which is refused as a bad position rather than as a
    // bad argument.
    EXPECT_EQ(pm.MoveBlock(&from, &to, 0), MP_E_POSITION);
    to.track = s.b.PosOf(b2);
    MpClear(bi);
    bi.type = 4;
    bi.end = 960;
    qv::Position added = nullptr;
    EXPECT_EQ(pm.InsertBlock(to.track, &added, &bi), qv::hr::Fail);
    bi.type = 2;
    EXPECT_EQ(pm.InsertBlock(s.b.PosOf(s.b.CondTrack()), &added, &bi), qv::hr::Fail);
    ASSERT_EQ(pm.InsertBlock(to.track, &added, &bi), qv::hr::Ok);
    // The first refused insert aimed at this same track, so a count of 1 also shows that it left
    // no block behind.
    EXPECT_EQ(b2->GetBlockList().GetCount(), 1);

    // A removed event's old handle is a bad position everywhere.
    const qv::Position old = ev;
    // The position is passed by value, so ev still holds the removed handle afterwards and serves
    // as the stale input for SetEventInfo.
    ASSERT_EQ(pm.RemoveEvent(trk, bpos, old), qv::hr::Ok);
    EXPECT_EQ(pm.GetEventInfo(trk, bpos, old, &rec, 0), MP_E_POSITION);
    EXPECT_EQ(pm.SetEventInfo(trk, bpos, &ev, &rec, 0xFFFF), MP_E_POSITION);
    EXPECT_EQ(pm.RemoveEvent(trk, bpos, old), MP_E_POSITION);
    // A stale next is refused as well; a walk must not go on from an event removed since the last
    // call.
    qv::Position next = old;
    EXPECT_EQ(pm.GetNextEvent(trk, bpos, &ev, &rec, &next, kAllEvents), MP_E_POSITION);
    EXPECT_EQ(pm.Unlock(1), qv::hr::Ok);
    // The whole write is one undo step.
    EXPECT_EQ(s.b.Doc().GetUndoGroupCount(), 1);
}

TEST(CPluginManagerServices, FacadeRefusesChangesWithoutTheWriteLock)
{
    ServedSong s;
    CTrack* a = s.b.AddTrack(1);
    CBlock* blk = s.b.AddBlock(a, 0, 1920);
    s.b.Note(blk, 0, 1, 60, 240);
    _MPPOSITION pos{s.b.PosOf(a), HostSongBuilder::PosOf(a, blk), blk->GetEventList().GetHeadPosition()};
    MpInfoBuffer buf;
    MpClear(buf);
    // Reading needs no lock; only the changes below do.
    ASSERT_EQ(s.facade.GetInfo(&pos, MP_LEVEL_EVENT, &buf, 0), qv::hr::Ok);
    // Differs from the stored channel 1, so a change that slipped through would show in the check
    // on the record.
    buf.event.channel = 9;

    // Tries each kind of change and then checks that the block still holds its one event on
    // channel 1. It works on a copy of pos because the calls take the position by address and may
    // alter it.
    auto refused = [&] {
        _MPPOSITION p = pos;
        EXPECT_EQ(s.facade.SetInfo(&p, MP_LEVEL_EVENT, &buf, 0xFFFF), qv::hr::Fail);
        EXPECT_EQ(s.facade.Insert(&p, MP_LEVEL_EVENT, &buf), qv::hr::Fail);
        EXPECT_EQ(s.facade.Remove(MP_LEVEL_EVENT, &p), qv::hr::Fail);
        EXPECT_EQ(blk->GetEventList().GetCount(), 1);
        EXPECT_EQ(blk->GetEventList().GetHead()->GetRecord().channel, 1u);
    };
    refused();
    ASSERT_EQ(s.facade.Lock(1, L"write"), qv::hr::Ok);
    _MPPOSITION p = pos;
    EXPECT_EQ(s.facade.SetInfo(&p, MP_LEVEL_EVENT, &buf, 0xFFFF), qv::hr::Ok);
    // The levels are track, block and event; 4 is none of them, and holding the lock does not
    // help.
    EXPECT_EQ(s.facade.SetInfo(&p, 4, &buf, 0xFFFF), qv::hr::InvalidArg);
    // Puts the event back on channel 1, because refused() runs again after the unlock and expects
    // that value.
    buf.event.channel = 1;
    EXPECT_EQ(s.facade.SetInfo(&p, MP_LEVEL_EVENT, &buf, 0xFFFF), qv::hr::Ok);
    // SetInfo takes the position by address, so the one it leaves is carried on for the later
    // calls.
    pos = p;
    ASSERT_EQ(s.facade.Unlock(1), qv::hr::Ok);
    // The buffer must differ from the stored event again, or the second round of refusals could
    // not show an unwanted write.
    buf.event.channel = 9;
    refused();

    // Lock arguments.
    EXPECT_EQ(s.facade.Lock(1, nullptr), qv::hr::Pointer);
    EXPECT_EQ(s.facade.Lock(2, L""), qv::hr::InvalidArg);
    // Move converts the time first and refuses level 1.
    ASSERT_EQ(s.facade.Lock(1, L""), qv::hr::Ok);
    _MPPOSITION to{};
    EXPECT_EQ(s.facade.Move(MP_LEVEL_TRACK, &pos, &to, 0, MPTF_TICKS), qv::hr::InvalidArg);
    // The target position is all null, yet the answer is Fail and not MP_E_POSITION, because the
    // conversion to MPTF_OTHER is refused before any position is looked at.
    EXPECT_EQ(s.facade.Move(MP_LEVEL_BLOCK, &pos, &to, 0, MPTF_OTHER), qv::hr::Fail);
    // Unlock with 0 answers MP_S_UNLOCKED, where Unlock(1) answers Ok.
    EXPECT_EQ(s.facade.Unlock(0), MP_S_UNLOCKED);
}

// A run of events goes into the block as one insert after another does: same events in the
// same order, the first failure ending both, the same undo records, change count and last notice,
// and, with an observer, the same notices. Each row: the run, where it should stop, and whether
// the write lock is held.
TEST(CPluginManagerServices, ARunOfInsertsActsAsInsertsOneByOne)
{
    // Builds a short event. Only a note-on gets a gate, 120; d1 goes into data1 and serves as the
    // mark by which an inserted event is recognised later.
    const auto rec = [](std::uint32_t type, std::int64_t time, std::uint8_t d1) {
        tagMPEVENT r;
        MpClear(r);
        r.type = type;
        r.channel = 2;
        r.time = time;
        r.shortMsg = MPEVENT_SHORT{type == kSongNoteOn ? 120 : 0, d1, 100, 0, 0, {}};
        return r;
    };
    const auto selected = [](tagMPEVENT r) {
        r.flags |= MP_FLAG_SELECTED;
        return r;
    };
    const auto withExtensions = [](tagMPEVENT r) {
        r.control = 1;
        return r;
    };
    // The data records only point at these bytes, so the array must outlive every run. Being
    // static, it can also be used in the lambda below without a capture.
    static std::uint8_t meta[] = {0x01, 'a', 'b'};
    const auto text = [](std::int64_t time) {
        tagMPEVENT r;
        MpClear(r);
        r.type = kSongMeta;
        r.time = time;
        r.dataBlock.data = meta;
        r.dataBlock.length = sizeof meta;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<tagMPEVENT> run;
        std::size_t done;
        bool locked;
    };
    // In the second row, for example, the first note goes in, the event of kind 0 fails, and the
    // note at 20 is never tried although it is valid, so done is 1.
    const Case cases[] = {
        {"all go in, same-time ones in run order",
         {rec(kSongNoteOn, 240, 60), rec(kSongControl, 240, 7), rec(kSongNoteOn, 0, 62)}, 3, true},
        {"an unknown kind stops the run where it stands",
         {rec(kSongNoteOn, 0, 60), rec(0, 10, 1), rec(kSongNoteOn, 20, 64)}, 1, true},
        {"nothing without the write lock", {rec(kSongNoteOn, 0, 60)}, 0, false},
        {"events past the end stretch the block, selected ones are selected",
         {rec(kSongNoteOn, 1800, 60), selected(rec(kSongControl, 2400, 7)), rec(kSongNoteOn, 3000, 62)}, 3, true},
        {"a stretch inside the run, then events within the block",
         {rec(kSongNoteOn, 100, 60), rec(kSongNoteOn, 2400, 61), rec(kSongControl, 200, 7), rec(kSongNoteOn, 300, 62)},
         4, true},
        {"times before the block's start become its start, with or without extensions",
         {rec(kSongNoteOn, -30, 60), withExtensions(rec(kSongPitchBend, -1, 5)), withExtensions(rec(kSongControl, 0, 7))},
         3, true},
        {"data events among short ones",
         {rec(kSongNoteOn, 0, 60), text(0), withExtensions(text(-5)), rec(kSongProgram, 10, 3)}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block's events after the run, one way or the other.
        const auto song = [&](bool asRun, bool observed) {
            // Each call builds its own song, so nothing carries over between the two ways of
            // inserting and the returned rows can be compared directly.
            ServedSong s;
            CTrack* t = s.b.AddTrack(1);
            CBlock* blk = s.b.AddBlock(t, 0, 1920);
            // A note already in the block at 240 gives the runs something to sort before, beside
            // and after.
            s.b.Note(blk, 240, 1, 50, 240);
            // A notice as numbers: level, flags, time, whether it has a kind, the event's index
            // in the block after the run.
            const auto noticeOf = [blk](const DocChangeNotice& n) {
                // Positions differ from song to song, so an event is named by its place in the
                // list. A notice whose event is not in the list gives -1.
                std::int64_t index = 0;
                qv::Position p = blk->GetEventList().GetHeadPosition();
                for (; p && p != n.newEvent; ++index) blk->GetEventList().GetNext(p);
                return std::vector<std::int64_t>{n.level, n.flags, n.time, n.kind != qv::Guid{}, p ? index : -1};
            };
            std::vector<DocChangeNotice> seen;
            if (observed) s.b.Doc().SetNoticeObserver([&](const DocChangeNotice& n) { seen.push_back(n); });
            const std::uint64_t generation = s.b.Doc().GetEditGeneration();
            const _MPPOSITION at{s.b.PosOf(t), HostSongBuilder::PosOf(t, blk), nullptr};
            if (c.locked) {
                EXPECT_EQ(s.facade.Lock(1, L""), qv::hr::Ok);
            }
            std::vector<qv::Position> added(c.run.size());
            // An impossible count, so the check further down fails if InsertEvents does not write
            // it.
            std::size_t done = 99;
            if (asRun) {
                const qv::HResult r = s.facade.InsertEvents(at, c.run.data(), c.run.size(), added.data(), &done);
                // The call succeeds only if the whole run went in; a run that stops partway
                // reports failure along with the number inserted before it.
                EXPECT_EQ(qv::Succeeded(r), done == c.run.size());
            } else {
                for (done = 0; done < c.run.size(); ++done) {
                    MpInfoBuffer buf;
                    MpClear(buf);
                    buf.event = c.run[done];
                    // Insert takes the position by address and leaves the new event's handle in
                    // p.event, so each insert starts from a fresh copy of the parent positions.
                    _MPPOSITION p = at;
                    if (qv::Failed(s.facade.Insert(&p, MP_LEVEL_EVENT, &buf))) break;
                    added[done] = p.event;
                }
            }
            EXPECT_EQ(done, c.done);
            // Each returned handle must lead to its own event, even where sorting by time has put
            // the run in another order in the block.
            for (std::size_t i = 0; i < done; ++i)
                EXPECT_EQ(blk->GetEventList().GetAt(added[i])->GetRecord().data1, c.run[i].shortMsg.data1);
            // Everything worth comparing is flattened into rows of numbers, so a single equality
            // check covers notices, undo records, events, block end and selection.
            std::vector<std::vector<std::int64_t>> events;
            // Translated only after the run is complete, so that both ways take the event indices
            // from the finished list.
            for (const DocChangeNotice& n : seen) events.push_back(noticeOf(n));
            events.push_back(noticeOf(s.b.Doc().GetLastNotice()));
            // The change count is taken as a difference, which leaves out the edits made while
            // building the song.
            events.push_back({static_cast<std::int64_t>(s.b.Doc().GetEditGeneration() - generation)});
            // Read before the lock is released. Without the lock the run has no undo group of its
            // own, so no rows are added.
            if (const CUndo* group = s.b.Doc().GetUndoGroup(s.b.Doc().GetUndoIndex()); group && c.locked) {
                for (int i = 0; i < group->GetCount(); ++i) events.push_back({group->GetAt(i)->Record().type});
            }
            if (c.locked) {
                EXPECT_EQ(s.facade.Unlock(1), qv::hr::Ok);
            }
            // The observer refers to seen, which is destroyed before the song is, so it has to be
            // removed here. That also keeps the notices of the undo below out of it.
            s.b.Doc().SetNoticeObserver(nullptr);
            for (const CSongEvent* e : blk->GetEventList()) {
                const SongEventRecord& r = e->GetRecord();
                // For a data event the last byte stands for the content, and -1 means there is
                // none. Together with the length it shows that the data arrived whole.
                events.push_back({r.time, r.kind, r.channel, r.data1, r.data2, r.data3, r.data4, r.gate, r.readOpen,
                                  r.ext1, r.ext3, static_cast<std::int64_t>(r.ext4), r.ext2[0], r.ext2[4],
                                  r.dataLength, r.dataLength > 0 && r.data ? r.data[r.dataLength - 1] : -1});
            }
            events.push_back({static_cast<std::int64_t>(s.b.Doc().GetUndoGroupCount()), blk->GetInfo().end,
                              static_cast<std::int64_t>(s.b.Doc().GetEventSelection().size())});
            // Undo of the group gives back the song before it.
            s.b.Doc().Undo();
            // The end is compared as well as the count, because an undo has to take back a stretch
            // of the block along with the events.
            events.push_back({blk->GetEventList().GetCount(), blk->GetInfo().end});
            return events;
        };
        // Both ways are run first without and then with an observer, which makes four songs for
        // each row.
        EXPECT_EQ(song(true, false), song(false, false));
        EXPECT_EQ(song(true, true), song(false, true));
    }

    // A block position that is not the track's.
    ServedSong s;
    CTrack* t = s.b.AddTrack(1);
    CTrack* other = s.b.AddTrack(2);
    CBlock* blk = s.b.AddBlock(other, 0, 960);
    ASSERT_EQ(s.facade.Lock(1, L""), qv::hr::Ok);
    const tagMPEVENT one = rec(kSongNoteOn, 0, 60);
    qv::Position added = nullptr;
    // Starts at 5 to show that a refused call still sets the count, here to 0.
    std::size_t done = 5;
    // The track and the block both exist, but the block belongs to the other track.
    const _MPPOSITION elsewhere{s.b.PosOf(t), HostSongBuilder::PosOf(other, blk), nullptr};
    EXPECT_EQ(s.facade.InsertEvents(elsewhere, &one, 1, &added, &done), MP_E_POSITION);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(blk->GetEventList().GetCount(), 0);
    EXPECT_EQ(s.facade.Unlock(1), qv::hr::Ok);
}

TEST(CPluginManagerServices, TimeConversionsAndTheirRefusals)
{
    // A manager without a document can still copy a time whose format does not change; anything
    // that needs the song's tempo fails.
    CPluginManager none;
    std::int64_t out = -1;
    EXPECT_EQ(none.ConvertTime(12345, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), qv::hr::Ok);
    EXPECT_EQ(out, 12345);
    EXPECT_EQ(none.ConvertTime(1, MPTF_TICKS, 0, &out, MPTF_OTHER, 0), MP_E_TIMECONVERT);
    // These three calls differ only in the source option. Options 1 and 2 get their own errors,
    // while option 0 passes that check and then fails for lack of a document, so the options are
    // examined first.
    EXPECT_EQ(none.ConvertTime(1, MPTF_TICKS, 1, &out, MPTF_REALTIME, 0), MP_E_FORMATOPTION);
    EXPECT_EQ(none.ConvertTime(1, MPTF_TICKS, 2, &out, MPTF_REALTIME, 0), MP_E_TIMECONVERT);
    EXPECT_EQ(none.ConvertTime(1, MPTF_TICKS, 0, &out, MPTF_REALTIME, 0), qv::hr::Fail);
    EXPECT_EQ(none.ConvertTime(1, MPTF_TICKS, 0, nullptr, MPTF_TICKS, 0), qv::hr::InvalidArg);
    int base = 0;
    EXPECT_EQ(none.GetTimeBase(MPTF_REALTIME, &base), MP_E_TIMEFORMAT);
    EXPECT_EQ(none.GetTimeBase(MPTF_TICKS, &base), qv::hr::Ok);
    // The time base is 960 even with no document to ask.
    EXPECT_EQ(base, 960);

    HostSongBuilder b;
    b.BuildMaps();
    CPluginManager pm(&b.Doc(), 0);
    std::uint32_t m = 0, bt = 0, tk = 0;
    ASSERT_EQ(pm.TimeToMeas(0, MPTF_TICKS, 0, &m, &bt, &tk), qv::hr::Ok);
    EXPECT_EQ(std::make_tuple(m, bt, tk), std::make_tuple(1u, 1u, 0u));
    ASSERT_EQ(pm.TimeToMeas(4800, MPTF_TICKS, 0, &m, &bt, &tk), qv::hr::Ok);
    // Measures and beats count from 1 and ticks from 0. With 960 ticks to a beat and 3840 to a
    // measure, 4800 is one full measure plus one beat, which gives measure 2, beat 2, tick 0.
    EXPECT_EQ(std::make_tuple(m, bt, tk), std::make_tuple(2u, 2u, 0u));
    EXPECT_EQ(pm.TimeToMeas(0, MPTF_OTHER, 0, &m, &bt, &tk), MP_E_FORMATOPTION);
    ASSERT_EQ(pm.MeasToTime(2, 1, 0, &out, MPTF_TICKS, 0), qv::hr::Ok);
    EXPECT_EQ(out, 3840);
    ASSERT_EQ(pm.ConvertTime(960, MPTF_TICKS, 0, &out, MPTF_REALTIME, 0), qv::hr::Ok);
    EXPECT_EQ(out, 5000000);
    // out is passed by value as the input and by address as the result, so one variable can serve
    // for both. The 960 ticks come back with no rounding loss.
    ASSERT_EQ(pm.ConvertTime(out, MPTF_REALTIME, 0, &out, MPTF_TICKS, 0), qv::hr::Ok);
    EXPECT_EQ(out, 960);
}

TEST(CPluginManagerServices, ClientInfoByKind)
{
    struct Case {
        // Microseconds per beat, so the expected figure is 60000000 divided by it. For 700000 that
        // is 85.7, and the result is cut to 85, not rounded.
        std::uint32_t tempo;
        std::uint32_t bpm;
    };
    for (const Case c : {Case{500000, 120}, Case{600000, 100}, Case{700000, 85}}) {
        HostSongBuilder b;
        b.Tempo(0, c.tempo);
        b.BuildMaps();
        CPluginManager pm(&b.Doc(), 0);
        _MPTEMPOINFO t{};
        std::int64_t start = -1;
        ASSERT_EQ(pm.GetClientInfo(&MpGuid(MPGUID_INFO_TEMPO), 1000, &start, sizeof t, &t), qv::hr::Ok);
        EXPECT_EQ(t.tempo, c.bpm) << c.tempo;
        // start gives the time from which the returned tempo applies. The only tempo was set at 0,
        // so a query at 1000 answers 0.
        EXPECT_EQ(start, 0);
    }
    CPluginManager none;
    _MPMETERINFO meter{};
    // The size has to match the record: 16 is refused and 12 accepted. The start pointer may be
    // null, and without a document a default meter is returned.
    EXPECT_EQ(none.GetClientInfo(&MpGuid(MPGUID_INFO_METER), 0, nullptr, 16, &meter), qv::hr::InvalidArg);
    ASSERT_EQ(none.GetClientInfo(&MpGuid(MPGUID_INFO_METER), 0, nullptr, 12, &meter), qv::hr::Ok);
    EXPECT_EQ(std::make_tuple(meter.measure, meter.numerator, meter.denominator), std::make_tuple(1u, 4u, 2u));
    qv::Guid other = MpGuid(MPGUID_INFO_METER);
    // Changing one bit in the last byte is enough to make the id unknown, so the whole id is
    // compared.
    other.data4[7] ^= 1;
    EXPECT_EQ(none.GetClientInfo(&other, 0, nullptr, 12, &meter), qv::hr::InvalidArg);
    // This id is answered without a buffer or a document, whereas the status query after it fails
    // when there is no document.
    EXPECT_EQ(none.GetClientInfo(&MpGuid(MPGUID_INFO_READ28), 0, nullptr, 0, nullptr), qv::hr::Ok);
    EXPECT_EQ(none.GetClientInfo(&MpGuid(MPGUID_INFO_STATUS), 0, nullptr, 4, &meter), qv::hr::Fail);
}

TEST(CPluginManagerServices, DefaultFacadeAndPartsWithoutProvider)
{
    CKPXManager bare;
    _MPPOSITION pos{};
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    std::int64_t out = 0;
    int base = 0;
    _MPPORTLIST ports{};
    // With no parts behind it the facade answers Fail to each call here, whatever the arguments.
    EXPECT_EQ(bare.GetFirst(&pos, 1, &buf, &next, 2), qv::hr::Fail);
    EXPECT_EQ(bare.Lock(1, L""), qv::hr::Fail);
    EXPECT_EQ(bare.ConvertTime(0, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), qv::hr::Fail);
    EXPECT_EQ(bare.GetTimeBase(MPTF_TICKS, &base), qv::hr::Fail);
    EXPECT_EQ(bare.GetClientInfo(&MpGuid(MPGUID_INFO_METER), 0, nullptr, 12, &buf), qv::hr::Fail);
    EXPECT_EQ(bare.GetPortList(1, &ports), qv::hr::Fail);

    CMPEventList events;
    CMPTimeInfo time;
    CMPClientInfo client;
    CMPClientServices services;
    CKPXManager parts(&events, &time, &client, &services);
    // The parts exist here but have no manager. The event-list calls now answer InvalidArg instead
    // of the bare facade's Fail, while Lock and GetTimeBase still answer Fail.
    EXPECT_EQ(parts.GetFirst(&pos, 1, &buf, &next, 2), qv::hr::InvalidArg);
    EXPECT_EQ(parts.GetInfo(&pos, 1, &buf, 2), qv::hr::InvalidArg);
    EXPECT_EQ(parts.SetInfo(&pos, 3, &buf, 0xFFFF), qv::hr::InvalidArg);
    EXPECT_EQ(parts.Remove(3, &pos), qv::hr::InvalidArg);
    EXPECT_EQ(parts.Lock(1, L""), qv::hr::Fail);
    EXPECT_EQ(parts.GetTimeBase(MPTF_TICKS, &base), qv::hr::Fail);
    EXPECT_EQ(parts.Reserved1(0, nullptr, nullptr, nullptr, 0, 0), qv::hr::NotImpl);
}

TEST(CPluginManagerServices, TheDocumentBuildsItsFacade)
{
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    ASSERT_TRUE(doc);
    // Create can hand back a document whose set-up went wrong, so a non-null pointer alone is not
    // enough.
    EXPECT_EQ(doc->GetSetUpFailed(), 0);
    ASSERT_NE(doc->GetKPXManager(), nullptr);
    int base = 0;
    EXPECT_TRUE(doc->GetTimeBase(base));
    EXPECT_EQ(base, 960);
    _MPPOSITION pos{};
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    ASSERT_EQ(doc->GetKPXManager()->GetFirst(&pos, MP_LEVEL_TRACK, &buf, &next, 2), qv::hr::Ok);
    // The position comes from the document's own track list, which shows that the facade was built
    // over this document.
    EXPECT_EQ(pos.track, doc->GetTrackList().GetHeadPosition());
}

} // namespace
