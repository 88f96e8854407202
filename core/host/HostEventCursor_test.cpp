/*
 * Holds the event reads that go through a HostEventCursor to the results of the same reads without
 * one. One test walks random songs while they are edited and compares both reads at each position.
 * Another counts the full checks of a walk through CPluginManager, before and after a removal and
 * an added track. The last plants false memories in a cursor and expects the cache audit to report
 * them. All of them drive a real document built by HostSongBuilder, so the versions that make a
 * cursor doubt its memory move as the document's own edits move them.
 */
#include "host/HostEventCursor.h"

#include "base/CacheAudit.h"
#include "host/CBlock.h"
#include "host/CPluginManager.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/CacheAuditCatch.h"
#include "testing/HostSongBuilder.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using qvtest::HostSongBuilder;

// The kinds the walks of the second test ask for; the control events it inserts are among them,
// since its walk has to meet all 500.
constexpr std::uint32_t kCursorAllEvents = 0x3F0FFF;

// A block named as the host names it, by bare positions. It owns nothing and may outlive its
// block, which the random test relies on to ask for dead blocks.
struct BlockPos {
    qv::Position track;
    qv::Position block;
};

// Field by field equality of two reads of one event. data is compared as a pointer, so both reads
// must hand out the same bytes in place; an equal copy elsewhere would count as a difference.
bool SameRecord(const SongEventRecord& a, const SongEventRecord& b)
{
    return a.time == b.time && a.kind == b.kind && a.channel == b.channel && a.data1 == b.data1 &&
           a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4 && a.gate == b.gate &&
           a.dataLength == b.dataLength && a.data == b.data && a.ext1 == b.ext1;
}

// Two MIDI tracks of two blocks each, the second block of the second track a reference to the
// first block of the first.
struct RandomSong {
    explicit RandomSong(std::mt19937& rng)
    {
        b.TimeSig(0, 4, 2);
        b.Tempo(0, 500000);
        CTrack* t1 = b.AddTrack(0);
        CTrack* t2 = b.AddTrack(1);
        CBlock* a = b.AddBlock(t1, 0, 1920);
        CBlock* c = b.AddBlock(t1, 1920, 3840);
        CBlock* d = b.AddBlock(t2, 0, 1920);
        // Gives the random walks a block that refers to the content of another one; no events are
        // inserted into it below.
        CBlock* ref = b.AddReference(t2, 1920, 3840, t1, a);
        b.BuildMaps();
        // Times are drawn within the 1920 ticks of a block, and equal times may occur.
        for (CBlock* blk : {a, c, d})
            for (int i = 0; i < 6; ++i)
                b.Cc(blk, static_cast<std::int32_t>(rng() % 1920), 0, 7, static_cast<std::uint8_t>(rng() % 128));
        for (CTrack* t : {t1, t2})
            for (CBlock* blk : t->GetBlockList()) {
                // The reference is collected as well, so walks and edits are also aimed at it.
                blocks.push_back({b.PosOf(t), HostSongBuilder::PosOf(t, blk)});
                for (qv::LivePtrList<CSongEvent>::const_iterator it = blk->GetEventList().begin();
                     it != blk->GetEventList().end(); ++it)
                    events.push_back(it.position());
            }
        (void)ref;
    }
    HostSongBuilder b;
    std::vector<BlockPos> blocks;      // live and dead
    std::vector<qv::Position> events;  // live and dead, of any block
};

// One random edit of the song through the document, inside its own undo group.
void RandomEdit(RandomSong& s, std::mt19937& rng)
{
    CQuorvelDoc& doc = s.b.Doc();
    const BlockPos at = s.blocks[rng() % s.blocks.size()];
    // Drawn without regard to the block above, so a removal may name a dead event or one of
    // another block. The results of the edits are not asserted; only the reads after them are
    // compared.
    const qv::Position ev = s.events[rng() % s.events.size()];
    const int op = static_cast<int>(rng() % 8);
    // Undo and redo return before the group below is opened, as they replay whole groups
    // themselves. Of the eight values two insert an event; the others stand for one operation
    // each.
    if (op == 6) {
        doc.Undo();
        return;
    }
    if (op == 7) {
        doc.Redo();
        return;
    }
    // A fatal assertion leaves only this function, so the caller has to look at HasFatalFailure
    // afterwards.
    ASSERT_TRUE(doc.BeginUndoGroup("edit"));
    switch (op) {
    case 0:
    case 1: {
        const auto rec = HostSongBuilder::ShortRecord(kSongControl, static_cast<std::int32_t>(rng() % 1920), 0, 7,
                                                      static_cast<std::uint8_t>(rng() % 128));
        // New positions are added and old ones are not taken out when their event goes, which is
        // how the pool comes to hold dead positions.
        if (const qv::Position p = doc.InsertEvent(at.track, at.block, rec, 0, 0)) s.events.push_back(p);
        break;
    }
    case 2: doc.RemoveEvent(at.track, at.block, ev, 1); break;
    case 3: doc.RemoveBlock(at.track, at.block); break;
    case 4: {
        BlockInfo info;
        info.start = static_cast<std::int32_t>(rng() % 4000);
        info.end = info.start + 960;
        if (const qv::Position p = doc.InsertBlock(at.track, info, 0, 0)) s.blocks.push_back({at.track, p});
        break;
    }
    default: {
        const BlockPos to = s.blocks[rng() % s.blocks.size()];
        if (const qv::Position p = doc.MoveBlock(at.track, at.block, to.track, static_cast<std::int32_t>(rng() % 4000)))
            s.blocks.push_back({to.track, p});
        break;
    }
    }
    doc.EndUndoGroup();
}

} // namespace

TEST(HostEventCursor, ReadsAsThePlainChecksOnRandomSongsUnderEdits)
{
    std::uint64_t reads = 0;
    std::uint64_t fullChecks = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        RandomSong s(rng);
        CQuorvelDoc& doc = s.b.Doc();
        // One cursor serves all 400 steps of a song and Forget is not called, so only its own
        // comparison of identities and versions keeps it from answering with stale facts after an
        // edit.
        HostEventCursor cursor;
        BlockPos walk = s.blocks[0];
        qv::Position event = s.events[0];
        for (int step = 0; step < 400; ++step) {
            // Of 100 rolls, 8 edit the song, 8 choose another block, 4 jump to another event, and
            // the remaining 80 go on from where the last read ended. The walk is also started anew
            // when it has no event left.
            const unsigned roll = rng() % 100;
            if (roll < 8) {
                RandomEdit(s, rng);
                if (HasFatalFailure()) return;
            } else if (roll < 16 || !event) {
                walk = s.blocks[rng() % s.blocks.size()];
                // Half of the new starts take the block's first event, the other half any
                // collected position, so that refused reads are compared too.
                event = rng() % 2 ? doc.GetFirstEventPosition(walk.track, walk.block)
                                  : s.events[rng() % s.events.size()];
            } else if (roll < 20) {
                event = s.events[rng() % s.events.size()];  // maybe dead, maybe another block's
            }
            // The chosen block may yield no first event; the next step then starts over.
            if (!event) continue;
            const bool backwards = rng() % 5 == 0;
            const int songTime = static_cast<int>(rng() % 2);
            // Each read moves the position it is given, so the two reads start from separate
            // copies of the same one.
            qv::Position plainPos = event;
            qv::Position cursorPos = event;
            SongEventRecord plain{};
            SongEventRecord read{};
            const int plainOk = backwards ? doc.GetPrevEventRecord(walk.track, walk.block, plainPos, plain, songTime)
                                          : doc.GetNextEventRecord(walk.track, walk.block, plainPos, plain, songTime);
            // Only the checks of this one read are added. A block check and an event check count
            // one each, and the final bound asks for fewer than one check per two reads on
            // average.
            const std::uint64_t before = cursor.GetFullChecks();
            const int cursorOk =
                backwards ? doc.GetPrevEventRecord(walk.track, walk.block, cursorPos, read, songTime, &cursor)
                          : doc.GetNextEventRecord(walk.track, walk.block, cursorPos, read, songTime, &cursor);
            ++reads;
            fullChecks += cursor.GetFullChecks() - before;
            ASSERT_EQ(cursorOk, plainOk) << "seed " << seed << " step " << step;
            // The position is compared for refused reads as well; the record only for reads that
            // succeeded.
            ASSERT_EQ(cursorPos, plainPos) << "seed " << seed << " step " << step;
            if (plainOk) {
                ASSERT_TRUE(SameRecord(read, plain)) << "seed " << seed << " step " << step;
                s.events.push_back(cursorPos);
            }
            event = cursorPos;
        }
    }
    // The walks did go through the remembered positions.
    EXPECT_LT(fullChecks * 2, reads);
}

// Pins the cost of a walk in full checks: what is checked once stays proved until a list it rests
// on changes its version.
TEST(HostEventCursor, AWalkChecksItsBlockOnceAndAgainOnlyAfterAChange)
{
    HostSongBuilder b;
    CPluginManager pm{&b.Doc(), 0};
    CTrack* trk = b.AddTrack(0);
    CBlock* blk = b.AddBlock(trk, 0, 96000);
    b.BuildMaps();
    // Event i lies at tick 10 * i, so the walk can tell from the time alone that it skipped and
    // repeated nothing; the last one is at 4990.
    for (int i = 0; i < 500; ++i) b.Cc(blk, i * 10, 0, 7, static_cast<std::uint8_t>(i % 128));
    const qv::Position track = b.PosOf(trk);
    const qv::Position block = HostSongBuilder::PosOf(trk, blk);
    // The cursor is reached without the pm object and its counter keeps running, so each step
    // below measures the difference from a start value.
    HostEventCursor& cursor = CPluginManager::GetEventCursor();

    // The whole block: the block and the first event are checked, the rest follow the links.
    std::uint64_t start = cursor.GetFullChecks();
    qv::Position ev = nullptr;
    qv::Position next = nullptr;
    tagMPEVENT rec;
    MpClear(rec);
    int count = 0;
    for (qv::HResult r = pm.GetFirstEvent(track, block, &ev, &rec, &next, kCursorAllEvents); r == qv::hr::Ok && ev;
         r = pm.GetNextEvent(track, block, &ev, &rec, &next, kCursorAllEvents)) {
        ASSERT_EQ(rec.time, count * 10);
        ++count;
        // The last event has been counted by now, and without a next position there is nothing to
        // ask for.
        if (!next) break;
    }
    EXPECT_EQ(count, 500);
    EXPECT_LE(cursor.GetFullChecks() - start, 2u);

    // The event the walk goes to next is removed: the block's list changed, so the walk checks
    // again and refuses the dead position.
    ASSERT_EQ(pm.GetFirstEvent(track, block, &ev, &rec, &next, kCursorAllEvents), qv::hr::Ok);
    CQuorvelDoc& doc = b.Doc();
    ASSERT_TRUE(doc.BeginUndoGroup("remove"));
    ASSERT_EQ(doc.RemoveEvent(track, block, next, 1), 1);
    doc.EndUndoGroup();
    start = cursor.GetFullChecks();
    EXPECT_EQ(pm.GetNextEvent(track, block, &ev, &rec, &next, kCursorAllEvents), MP_E_POSITION);
    // The single check is the event's. The removal left the track list and the block list alone,
    // so the block was still recalled.
    EXPECT_EQ(cursor.GetFullChecks() - start, 1u);

    // A track added: the track list changed, so the block is checked again; the block's event
    // list did not, so the event the walk goes to stands.
    ASSERT_EQ(pm.GetFirstEvent(track, block, &ev, &rec, &next, kCursorAllEvents), qv::hr::Ok);
    b.AddTrack(1);
    start = cursor.GetFullChecks();
    ASSERT_EQ(pm.GetNextEvent(track, block, &ev, &rec, &next, kCursorAllEvents), qv::hr::Ok);
    // The event at tick 10 was removed above, so the one after tick 0 is now at 20.
    EXPECT_EQ(rec.time, 20);
    EXPECT_EQ(cursor.GetFullChecks() - start, 1u);  // the block again; the event is remembered
}

// Facts remembered that the lists no longer bear out (as a change that moved no version would
// leave them) are reported by the audit; true ones are not.
TEST(HostEventCursor, AuditReportsRememberedPositionsTheListsNoLongerHold)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    HostSongBuilder b;
    CTrack* trk = b.AddTrack(0);
    CBlock* first = b.AddBlock(trk, 0, 1920);
    CBlock* second = b.AddBlock(trk, 1920, 3840);
    b.BuildMaps();
    b.Cc(first, 0, 0, 7, 100);
    b.Cc(second, 0, 0, 7, 90);
    const auto& tracks = b.Doc().GetTrackList();
    const qv::Position track = b.PosOf(trk);
    const qv::Position block = HostSongBuilder::PosOf(trk, first);
    const auto& events = first->GetEventList();
    struct Case {
        const char* what;
        const CBlock* named;    // remembered for block
        qv::Position expected;  // remembered as the next event of first's list
        bool stale;
    };
    // The second case makes Recall report, the third makes IsLive report, and the first must keep
    // both quiet.
    const Case cases[] = {
        {"the block and event as they stand", first, events.GetHeadPosition(), false},
        {"another block named", second, events.GetHeadPosition(), true},
        {"an event of another list", first, second->GetEventList().GetHeadPosition(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostEventCursor cursor;
        // Remember takes the named block on trust and stores the current versions, so a false one
        // passes the comparisons in Recall and only the audit can notice it.
        cursor.Remember(tracks, track, trk->GetBlockList(), block, c.named);
        cursor.Expect(events, c.expected);
        qvtest::AuditCatch caught;
        // Even with a false memory the answer is the remembered one: the audit reports the
        // mismatch, which caught collects, and does not alter the result.
        EXPECT_EQ(cursor.Recall(tracks, track, block), c.named);
        EXPECT_TRUE(cursor.IsLive(events, c.expected));
        EXPECT_EQ(caught.Caught("HostEventCursor"), c.stale) << caught.Caches();
    }
}
