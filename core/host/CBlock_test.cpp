/*
 * Exercises a block's event list, record, locking, serialization, span cursor and the caches kept
 * beside the list. Small cases build a CBlock with no document, whose AddEvent takes the in-line
 * path; the others let HostSongBuilder make a document, so the same calls go through the
 * document's lock. Events pass in through a unique_ptr that AddEvent empties on success, and are
 * then found again by list position or 0-based place. Several cases compare two routes to one
 * result: stored against loaded, live positions against a walk of the list, and a record given at
 * construction against one given by SetRecord.
 */
#include "host/CBlock.h"

#include "base/Archive.h"
#include "base/CacheAudit.h"
#include "host/CQuorvelDoc.h"
#include "testing/CacheAuditCatch.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
#include <vector>

using qvtest::HostSongBuilder;

namespace {

// Walks the list from head to tail, so the result shows the order of the list as well as its
// times.
std::vector<std::int32_t> Times(const CBlock& blk)
{
    std::vector<std::int32_t> out;
    for (const CSongEvent* ev : blk.GetEventList()) out.push_back(ev->GetTime());
    return out;
}

// Makes the event in two steps, an empty one and then SetRecord. InitEventRecord fills the fields
// that are not set here. The caller owns the result until AddEvent takes it.
std::unique_ptr<CSongEvent> EventAt(std::int32_t time, std::uint32_t kind = kSongControl)
{
    std::unique_ptr<CSongEvent> ev;
    EXPECT_EQ(CBlock::NewEvent(ev), 1);
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = time;
    ev->SetRecord(rec, 0);
    return ev;
}

} // namespace

TEST(CBlock, EventsGoInTimeOrderAndEqualTimesKeepTheirArrivalOrder)
{
    CBlock blk;
    auto first = EventAt(100);
    CSongEvent* firstRaw = first.get();
    // AddEvent takes the pointer by reference and empties it, so the raw pointer for the later
    // identity checks has to be saved first.
    qv::Position head = blk.AddEvent(first);
    EXPECT_EQ(head, blk.GetEventList().GetHeadPosition());  // into an empty block: the head
    EXPECT_EQ(first, nullptr);                                // taken over
    auto early = EventAt(50);
    blk.AddEvent(early);
    auto second = EventAt(100);
    CSongEvent* secondRaw = second.get();
    blk.AddEvent(second);
    // Event times count from the block's start and may be negative: -10 sorts before 50 and
    // becomes the new head.
    auto earliest = EventAt(-10);
    qv::Position pos = blk.AddEvent(earliest);
    // Added as 100, 50, 100, -10. The two events at 100 look alike here, so the pointer checks
    // below tell which of them came first.
    EXPECT_EQ(Times(blk), (std::vector<std::int32_t>{-10, 50, 100, 100}));
    EXPECT_EQ(pos, blk.GetEventList().GetHeadPosition());
    EXPECT_EQ(blk.GetEventList().GetAt(blk.FindEventByIndex(2)), firstRaw);
    EXPECT_EQ(blk.GetEventList().GetAt(blk.FindEventByIndex(3)), secondRaw);
    // Four events take the places 0 to 3, so 4 is the first place beyond the end and gives null.
    EXPECT_EQ(blk.FindEventByIndex(4), nullptr);
}

TEST(CBlock, AReferenceBlockTakesNoEvents)
{
    CBlock blk;
    BlockInfo info;
    info.type = kBlockReference;
    // A new block has type 2; the type has to change before AddEvent, which tests it ahead of
    // anything else and returns without touching the event.
    blk.SetInfo(info, 1);
    auto ev = EventAt(0);
    EXPECT_EQ(blk.AddEvent(ev), nullptr);
    EXPECT_NE(ev, nullptr);  // still the caller's
    EXPECT_TRUE(blk.GetEventList().IsEmpty());
}

TEST(CBlock, LatestEventEnd)
{
    HostSongBuilder song;
    CTrack* trk = song.AddTrack(0);
    const struct {
        const char* what;
        void (*fill)(HostSongBuilder&, CBlock*);
        std::int32_t end;
    } cases[] = {
        {"empty", [](HostSongBuilder&, CBlock*) {}, 0},
        {"note", [](HostSongBuilder& s, CBlock* b) { s.Note(b, 480, 0, 60, 240); }, 720},
        {"control change", [](HostSongBuilder& s, CBlock* b) { s.Cc(b, 960, 0, 7, 100); }, 960},
        {"packed note",
         [](HostSongBuilder& s, CBlock* b) { s.Data(b, kSongHostVar, 100, {0, 60, 90, 0, 0x2C, 0x01, 0, 0, 0xF7}); },
         400},
        {"long note before a later event",
         [](HostSongBuilder& s, CBlock* b) {
             // The note ends at 0 + 3000, past the control change at 1920. An answer taken from
             // the last event of the list would give 1920, so the end must be the largest over the
             // events.
             s.Note(b, 0, 0, 60, 3000);
             s.Cc(b, 1920, 0, 1, 0);
         },
         3000},
    };
    for (const auto& c : cases) {
        // Each case gets a block of its own, so a late end in one cannot hide a wrong result in
        // the next. The expected ends are block-relative: the note gives 480 + 240 = 720.
        CBlock* blk = song.AddBlock(trk, 0, 0);
        c.fill(song, blk);
        EXPECT_EQ(blk->GetLatestEventEnd(), c.end) << c.what;
    }
}

TEST(CBlock, SetInfoKeepsTheColourUnlessAsked)
{
    CBlock blk;
    BlockInfo info;
    info.start = 960;
    info.end = 1920;
    info.mute = 1;
    info.name = "Block1";
    info.colour = 0x112233;
    // With withColour 0 the other fields are copied, while the colour stays at the default of a
    // new BlockInfo.
    blk.SetInfo(info, 0);
    EXPECT_EQ(blk.GetInfo().colour, 0xCDCDCDu);
    EXPECT_EQ(blk.GetInfo().start, 960);
    EXPECT_EQ(blk.GetInfo().end, 1920);
    EXPECT_EQ(blk.GetInfo().mute, 1);
    EXPECT_EQ(blk.GetName(), "Block1");
    EXPECT_EQ(blk.SetInfo(info, 1), 1);
    EXPECT_EQ(blk.GetInfo().colour, 0x112233u);
    blk.SetName("Intro");
    BlockInfo out;
    blk.GetInfo(out);
    EXPECT_EQ(out.name, "Intro");
    // SetName replaces the name alone; the start set earlier must survive it.
    EXPECT_EQ(out.start, 960);
}

TEST(CBlock, RemovedAndForeignPositionsAreNotLive)
{
    HostSongBuilder song;
    CTrack* trk = song.AddTrack(0);
    CBlock* a = song.AddBlock(trk, 0, 1920);
    CBlock* b = song.AddBlock(trk, 0, 1920);
    CSongEvent* ev = song.Cc(a, 0, 0, 7, 100);
    song.Cc(a, 10, 0, 7, 90);
    CSongEvent* other = song.Cc(b, 0, 0, 7, 100);
    // Positions are looked up while both events are still linked, since the checks below need the
    // old value of pos after its event has left the list.
    const qv::Position pos = HostSongBuilder::PosOf(a, ev);
    const qv::Position foreign = HostSongBuilder::PosOf(b, other);

    // A position of b means nothing to a, even though both blocks belong to the same track. The
    // call must return null and leave b's list as it was.
    EXPECT_EQ(a->RemoveEventAt(foreign), nullptr);
    EXPECT_EQ(b->GetEventList().GetCount(), 1);
    std::unique_ptr<CSongEvent> removed = a->RemoveEventAt(pos);
    EXPECT_EQ(removed.get(), ev);  // unlinked, not deleted
    EXPECT_FALSE(a->GetEventList().IsLive(pos));
    // Removing twice by the same position is harmless: the second call finds it no longer live and
    // returns null, and the count stays at 1.
    EXPECT_EQ(a->RemoveEventAt(pos), nullptr);
    EXPECT_EQ(a->GetEventList().GetCount(), 1);

    // Put back, it gets a position of a again.
    qv::Position back = a->AddEvent(removed);
    EXPECT_TRUE(a->GetEventList().IsLive(back));
    a->DeleteAllEvents();
    EXPECT_TRUE(a->GetEventList().IsEmpty());
    // Deleting the events ends the life of their positions too, so a position kept across
    // DeleteAllEvents must be asked for with IsLive before use.
    EXPECT_FALSE(a->GetEventList().IsLive(back));
}

TEST(CBlock, ChangesTakeTheOwnerDocumentsReentrantLock)
{
    CBlock loose;
    EXPECT_EQ(loose.GetDocument(), nullptr);
    auto ev = EventAt(0);
    EXPECT_NE(loose.AddEvent(ev), nullptr);

    // The test thread already holds the lock: the block's changes still go through.
    HostSongBuilder song;
    CBlock* blk = song.AddBlock(song.AddTrack(0), 0, 0);
    EXPECT_EQ(blk->GetDocument(), &song.Doc());
    // AddEvent on a block with a document takes this same mutex again. It is recursive, so the
    // same thread may do so; with a plain mutex the calls below would deadlock.
    std::lock_guard<std::recursive_mutex> held(song.Doc().GetCriticalSection());
    auto owned = EventAt(5);
    qv::Position pos = blk->AddEvent(owned);
    ASSERT_NE(pos, nullptr);
    BlockInfo info = blk->GetInfo();
    info.end = 100;
    blk->SetInfo(info, 1);
    EXPECT_NE(blk->RemoveEventAt(pos), nullptr);
    blk->DeleteAllEvents();

    // AddEventHeld wants the document's lock in hand; a block of no document needs none.
    const std::unique_lock<std::recursive_mutex> none;
    auto refused = EventAt(7);
    // A default-constructed unique_lock holds no mutex, so for a block with a document the call
    // refuses and leaves both the event and the list alone.
    EXPECT_EQ(blk->AddEventHeld(refused, none), nullptr);
    EXPECT_NE(refused, nullptr);  // still the caller's
    EXPECT_TRUE(blk->GetEventList().IsEmpty());
    const auto lock = CQuorvelDoc::LockOf(&song.Doc());
    EXPECT_NE(blk->AddEventHeld(refused, lock), nullptr);
    auto looseEv = EventAt(1);
    EXPECT_NE(loose.AddEventHeld(looseEv, none), nullptr);
    // Only the event at 7 is in the list: the one at 5 was removed, and the refused attempt added
    // nothing.
    EXPECT_EQ(blk->GetEventList().GetCount(), 1);
}

TEST(CBlock, StoredAndLoadedBlockKeepsRecordAndEvents)
{
    HostSongBuilder song;
    CTrack* trk = song.AddTrack(1);
    CBlock* blk = song.AddBlock(trk, 960, 2880);
    BlockInfo info = blk->GetInfo();
    info.mute = 1;
    info.name = "Verse";
    info.colour = 0x00FF00;
    blk->SetInfo(info, 1);
    song.Note(blk, 0, 1, 60, 480);
    song.Note(blk, 0, 1, 64, 480);
    song.TextItem(blk, 0, L"Verse", 10, 20);
    song.Meta(blk, 960, 0x06, {'A'});

    // A reference block stores the places of what it refers to.
    CBlock* ref = song.AddBlock(trk, 3840, 5760, kBlockReference);
    BlockInfo refInfo = ref->GetInfo();
    // In memory a reference is a pair of list positions, which mean nothing in another run;
    // Serialize writes 0-based places in their stead.
    refInfo.refTrack = song.Doc().GetTrackList().Find(trk);
    refInfo.refBlock = trk->GetBlockList().Find(blk);
    ref->SetInfo(refInfo, 1);

    std::vector<std::uint8_t> buf;
    qv::Archive store(qv::Archive::Store, buf);
    blk->Serialize(store);
    ref->Serialize(store);

    CBlock loaded, loadedRef;
    qv::Archive load(qv::Archive::Load, buf);
    loaded.Serialize(load);
    loadedRef.Serialize(load);
    // Nothing left over means that two loads took exactly the bytes two stores wrote. The blocks
    // must be loaded in the order stored, as they lie one after the other in buf.
    EXPECT_EQ(load.Remaining(), 0u);
    EXPECT_EQ(loaded.GetInfo().start, 960);
    EXPECT_EQ(loaded.GetInfo().end, 2880);
    EXPECT_EQ(loaded.GetInfo().mute, 1);
    EXPECT_EQ(loaded.GetName(), "Verse");
    EXPECT_EQ(loaded.GetInfo().colour, 0x00FF00u);
    EXPECT_EQ(loaded.GetLoadedRefTrackPlace(), 0);
    EXPECT_EQ(Times(loaded), (std::vector<std::int32_t>{0, 0, 0, 960}));
    qv::Position p = loaded.FindEventByIndex(1);
    // Three events share time 0, so the times alone cannot show their order. The note 64 at place
    // 1 and the text at place 2 prove that loading keeps it.
    EXPECT_EQ(loaded.GetEventList().GetAt(p)->GetRecord().data1, 64);
    EXPECT_EQ(std::wstring(loaded.GetEventList().GetAt(loaded.FindEventByIndex(2))->GetText()), L"Verse");
    EXPECT_EQ(loadedRef.GetInfo().type, kBlockReference);
    EXPECT_EQ(loadedRef.GetLoadedRefTrackPlace(), 1);
    // blk is the first block of its track, hence place 0. The positions in the record stay null
    // after loading until the document resolves these places.
    EXPECT_EQ(loadedRef.GetLoadedRefBlockPlace(), 0);
    EXPECT_EQ(loadedRef.GetInfo().refTrack, nullptr);

    // An event count beyond the bytes left fails before anything is made: six integers,
    // the name "Verse" (4 + 5 bytes) and the colour come first.
    std::vector<std::uint8_t> bad = buf;
    // Six 4-byte integers, 9 bytes of name and 4 of colour make 24 + 9 + 4 = 37, so the event
    // count fills bytes 37 to 40. Another name length or a new field ahead of the events moves
    // this offset.
    std::fill(bad.begin() + 37, bad.begin() + 41, 0xFF);
    CBlock none;
    qv::Archive badLoad(qv::Archive::Load, bad);
    try {
        none.Serialize(badLoad);
        ADD_FAILURE() << "no exception";
    } catch (const qv::ArchiveException& e) {
        EXPECT_EQ(e.GetCause(), qv::ArchiveException::EndOfFile);
    }
    EXPECT_TRUE(none.GetEventList().IsEmpty());
}

TEST(CBlock, LivePositionsFollowRandomAddsAndRemovalsOfEventsAndBlocks)
{
    HostSongBuilder song;
    CTrack* trk = song.AddTrack(0);
    CBlock* blk = song.AddBlock(trk, 0, 0);
    std::vector<std::unique_ptr<CSongEvent>> outEvents;
    std::vector<std::unique_ptr<CBlock>> outBlocks;
    std::vector<qv::Position> eventPositions, blockPositions;
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 rng(150);

    // Checks that exactly the list's positions among those ever handed out are live.
    auto check = [](const auto& list, const std::vector<qv::Position>& seen) {
        // The set is built by walking the list, independently of IsLive. Positions of removed
        // elements stay in seen, so both answers are checked: live for those in the list, not live
        // for the rest.
        std::set<qv::Position> elements;
        for (qv::Position p = list.GetHeadPosition(); p; list.GetNext(p)) elements.insert(p);
        for (qv::Position p : seen) ASSERT_EQ(list.IsLive(p), elements.count(p) == 1);
    };
    for (int step = 0; step < 400; ++step) {
        // An event removal drawn while the list is empty falls through to the last branch and
        // removes a block instead, if there is more than blk.
        const unsigned op = rng() % 4;
        if (op == 0) {
            // Only 50 different times are drawn over 400 steps, so many events share a time and
            // insertion among equals is covered as well.
            auto ev = EventAt(static_cast<std::int32_t>(rng() % 50));
            eventPositions.push_back(blk->AddEvent(ev));
        } else if (op == 1 && !blk->GetEventList().IsEmpty()) {
            const int i = static_cast<int>(rng() % blk->GetEventList().GetCount());
            outEvents.push_back(blk->RemoveEventAt(blk->FindEventByIndex(i)));
            ASSERT_NE(outEvents.back(), nullptr);
        } else if (op == 2) {
            std::unique_ptr<CBlock> b;
            ASSERT_EQ(trk->NewBlock(b), 1);
            BlockInfo info;
            info.start = static_cast<std::int32_t>(rng() % 50);
            b->SetInfo(info, 1);
            blockPositions.push_back(trk->AddBlock(b));
        } else if (trk->GetBlockList().GetCount() > 1) {
            // With 5 blocks this draws 1 to 4. It relies on blk standing at place 0: it starts at
            // 0 and came first, and the drawn starts are not negative.
            const int i = 1 + static_cast<int>(rng() % (trk->GetBlockList().GetCount() - 1));  // keep blk
            outBlocks.push_back(trk->RemoveBlockAt(trk->GetBlockList().FindIndex(i)));
            ASSERT_NE(outBlocks.back(), nullptr);
        }
        check(blk->GetEventList(), eventPositions);
        check(trk->GetBlockList(), blockPositions);
    }
    // Without these two checks the test could pass having removed nothing.
    EXPECT_FALSE(outEvents.empty());
    EXPECT_FALSE(outBlocks.empty());
}

TEST(CBlock, TheSpanCursorFollowsTheTimedItemAtTheBlockStart)
{
    HostSongBuilder song;
    song.Tempo(0, 500000);  // 960 ticks: 5000000
    CTrack* trk = song.AddTrack(1);
    CBlock* blk = song.AddBlock(trk, 960, 4800);
    song.TextItem(blk, 0, L"Take", 10000000, 30000000);
    song.Cc(blk, 480, 1, 7, 100);
    song.Cc(blk, 1920, 1, 7, 90);
    song.BuildMaps();
    const qv::Position item = blk->GetEventList().GetHeadPosition();
    const qv::Position last = blk->GetEventList().GetTailPosition();

    // At 960 ticks to 5000000 units, tick 2000 lies at 10416666 (rounded down) and the block start
    // at 5000000. The cursor is the item's start plus the difference, 15416666.
    blk->FindTimedItem(2000);
    EXPECT_EQ(blk->GetSpanItem(), item);
    EXPECT_EQ(blk->GetSpanText(), "Take");
    EXPECT_EQ(blk->GetSpanStart(), 10000000);
    EXPECT_EQ(blk->GetSpanEnd(), 30000000);
    EXPECT_EQ(blk->GetSpanCursor(), 10000000 + 10416666 - 5000000);
    EXPECT_EQ(blk->GetSpanNextEvent(), last);  // song time 2880; the one at 1440 is earlier
    blk->SetSpanCursor(0, 500000);             // inside the item: unchanged
    EXPECT_EQ(blk->GetSpanCursor(), 15416666);

    // Before the block the cursor lies before the item; it goes back by the ticks before the
    // block at the given tempo.
    blk->FindTimedItem(0);
    // Time 0 is 5000000 units before the block start, so the cursor falls below the item's start
    // of 10000000. SetSpanCursor acts only in such a case, with the cursor outside the item.
    EXPECT_EQ(blk->GetSpanCursor(), 5000000);
    EXPECT_EQ(blk->GetSpanNextEvent(), blk->FindEventByIndex(1));
    blk->SetSpanCursor(1000, 500000);  // not before the block: unchanged
    EXPECT_EQ(blk->GetSpanCursor(), 5000000);
    blk->SetSpanCursor(480, 500000);
    // From 480 to the block start at 960 are 480 ticks, half a quarter: 250000 microseconds or
    // 2500000 units. They are taken from the item's start, not from the cursor's previous 5000000.
    EXPECT_EQ(blk->GetSpanCursor(), 10000000 - 2500000);

    // A reference block reads the external list, and has none here; a block without
    // document does nothing.
    CBlock* ref = song.AddReference(trk, 5760, 9600, trk, blk);
    ref->FindTimedItem(0);
    EXPECT_EQ(ref->GetSpanItem(), nullptr);
    ref->SetExternalEventList(&blk->GetEventList());
    // The events are blk's but their times count from the reference block's own start: 5760 + 480
    // = 6240 is the first at or after 6000.
    ref->FindTimedItem(6000);
    EXPECT_EQ(ref->GetSpanItem(), item);
    EXPECT_EQ(ref->GetSpanNextEvent(), blk->FindEventByIndex(1));  // 5760 + 480
    CBlock loose;
    loose.FindTimedItem(0);
    EXPECT_EQ(loose.GetSpanItem(), nullptr);
}

// A record made straight into a new event holds what a new event given the record by
// SetRecord holds, with and without the extensions, for every kind of the table and others.
TEST(CBlock, NewEventOfARecordHoldsWhatSetRecordGives)
{
    std::vector<std::uint8_t> bytes{0x43, 0x10, 0x4C, 0x08, 0x00, 0x0C, 0x40};
    const std::vector<std::uint32_t> kinds{kSongInvalid, kSongNrpn, kSongRpn, kSongBankProgram, kSongHostShort,
                                           kSongNoteOff, kSongNoteOn, kSongKeyPressure, kSongControl, kSongProgram,
                                           kSongChanPressure, kSongPitchBend, kSongSysex, kSongSysexCont, kSongHostData,
                                           kSongHostVar, kSongMeta, 0u, 3u, 0x1000u, 0x400000u};
    // IsShortKind sends a kind either to the in-line constructor or to NewDataEvent. Both routes
    // must agree with SetRecord, so a field added to the record needs a value in rec and a place
    // in fields below.
    for (std::uint32_t kind : kinds) {
        for (int withExtensions : {0, 1}) {
            // Every field set, none to the value a new event holds.
            const SongEventRecord rec{.time = 480, .kind = kind, .channel = 7, .gate = 120,
                                      .dataLength = static_cast<std::uint32_t>(bytes.size()), .ext1 = 42, .ext3 = -8,
                                      .data1 = 60, .data2 = 100, .data3 = 64, .data4 = 3, .readOpen = 1,
                                      .ext2 = {1, 2, 3, 4, 9}, .data = bytes.data(), .ext4 = 0x1122334455667788ULL};

            std::unique_ptr<CSongEvent> expected;
            ASSERT_EQ(CBlock::NewEvent(expected), 1);
            const int set = expected->SetRecord(rec, withExtensions);
            std::unique_ptr<CSongEvent> made;
            // The return values are compared too: where SetRecord refuses the record, NewEvent
            // must return 0 and leave its out pointer null.
            ASSERT_EQ(CBlock::NewEvent(made, rec, withExtensions), set) << kind << ' ' << withExtensions;
            if (!set) {
                EXPECT_EQ(made, nullptr);
                continue;
            }
            SongEventRecord a = expected->GetRecord();
            SongEventRecord b = made->GetRecord();
            const std::vector<std::uint8_t> dataA(a.data, a.data + a.dataLength);
            const std::vector<std::uint8_t> dataB(b.data, b.data + b.dataLength);
            EXPECT_EQ(dataA, dataB) << kind;
            // The data pointer is left out, as the bytes were compared by content above. The array
            // ext2 is copied into a vector so that the tuple compares its elements.
            const auto fields = [](const SongEventRecord& r) {
                return std::make_tuple(r.time, r.kind, r.channel, r.gate, r.dataLength, r.ext1, r.ext3, r.data1, r.data2,
                                       r.data3, r.data4, r.readOpen,
                                       std::vector<std::uint8_t>(std::begin(r.ext2), std::end(r.ext2)), r.ext4);
            };
            EXPECT_EQ(fields(a), fields(b)) << kind << ' ' << withExtensions;
            EXPECT_EQ(made->GetDuration(), expected->GetDuration()) << kind;
        }
    }
}

// An event's kind changed in place without the notice the block needs (MarkEventsChanged): the
// kinds the block claims to lack are stale, and the audit reports it; nothing before.
TEST(CBlock, AuditReportsAKindChangedBehindTheBlock)
{
    // The audit is chosen at build time: without it LacksEventKinds skips AuditLacks, and the
    // changed case would have nothing to catch.
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        CBlock blk;
        auto ev = EventAt(100, kSongControl);
        CSongEvent* raw = ev.get();
        blk.AddEvent(ev);
        // The answer must be true before the change, because only a true answer is audited.
        ASSERT_TRUE(blk.LacksEventKinds(kSongProgram));
        qvtest::AuditCatch caught;
        if (changed) {
            SongEventRecord rec;
            InitEventRecord(rec);
            rec.kind = kSongProgram;
            rec.time = 100;
            // Changing the event through its raw pointer leaves the block's kind mask as it was,
            // so the block goes on claiming to lack kSongProgram.
            raw->SetRecord(rec, 0);
        }
        for (int i = 0; i < 16; ++i) blk.LacksEventKinds(kSongProgram);
        // The unchanged round expects no report, which shows that the audit does not complain
        // about a correct answer.
        EXPECT_EQ(caught.Caught("EventKindMask"), changed) << caught.Caches();
    }
}
