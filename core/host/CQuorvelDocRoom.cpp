// The document's pass that keeps room for the converted block's set-up events before its
// first note.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CSongEvent.h"
#include "host/CTrack.h"
#include "host/HostMaps.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// At most this many measures go in before the notes.
constexpr int kMaxInsertedMeasures = 480;
// After a reset: 50 ms (in 100-ns units) and 25 engine ticks.
constexpr std::int64_t kResetRealTime = 500000;
// Counted in engine ticks, so MakeRoomBeforeFirstNote multiplies it by beatMul: with a multiplier
// of 2 it is 50 song ticks.
constexpr std::int64_t kResetEngineTicks = 25;

// Note-ons with data2 of 0 count here as well, while IsSoundingNoteOn leaves them out.
bool IsNoteOn(const SongEventRecord& rec) { return rec.kind == kSongNoteOn; }
bool IsSoundingNoteOn(const SongEventRecord& rec) { return IsNoteOn(rec) && rec.data2 > 0 && rec.dataLength == 0; }
bool IsLyric(const SongEventRecord& rec)
{
    return rec.kind == kSongMeta && rec.dataLength > 0 && rec.data && rec.data[0] == 0x05;
}
// Notes and lyrics inside a run of set-up events keep their places.
bool StaysInRun(const SongEventRecord& rec) { return IsSoundingNoteOn(rec) || IsLyric(rec); }

// The bytes are compared from the one after the sysex status. A length above 6 means that at least
// one byte must follow the compared head.
bool IsXgReset(const SongEventRecord& rec)
{
    static constexpr std::uint8_t kHead[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E};
    return rec.kind == kSongSysex && rec.dataLength > 6 && rec.data && std::equal(kHead, kHead + 6, rec.data);
}

bool IsGmReset(const SongEventRecord& rec)
{
    // data[1], the device id, is not compared, so a reset addressed to any device matches.
    return rec.kind == kSongSysex && rec.dataLength > 4 && rec.data && rec.data[0] == 0x7E && rec.data[2] == 0x09 &&
           rec.data[3] == 0x01;
}

// Multiplies without wrapping: an overflowing product becomes the largest value when the signs
// agree and the smallest when they differ. The largest int64 value doubled therefore stays the
// largest, and later comparisons with it still hold.
std::int64_t SaturatingMul(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t SongTime(const CBlock& blk, const CSongEvent& ev)
{
    // Event times are relative to the block's start. The start is widened first so that the sum
    // can't overflow 32 bits.
    return static_cast<std::int64_t>(blk.GetInfo().start) + ev.GetTime();
}

// An event taken out of its block, to go back in at songTime.
struct HeldEvent {
    std::unique_ptr<CSongEvent> copy;  // the record without extensions
    std::int64_t songTime;
};

// Copies the event at pos and removes it (with force); false, with nothing held, when either
// fails.
bool TakeOut(CQuorvelDoc& doc, qv::Position track, qv::Position block, qv::Position pos, const CSongEvent& ev,
             std::int64_t songTime, std::vector<HeldEvent>& held)
{
    std::unique_ptr<CSongEvent> copy;
    // The copy is made before the removal, so a failed copy leaves the event in its block.
    if (!CBlock::NewEvent(copy) || !copy->SetRecord(ev.GetRecord(), 0)) return false;
    if (!doc.RemoveEvent(track, block, pos, 1)) return false;
    held.push_back({std::move(copy), songTime});
    return true;
}

// Inserts the held events in their order, each at its song time.
void PutBack(CQuorvelDoc& doc, qv::Position track, qv::Position block, std::int64_t blockStart,
             const std::vector<HeldEvent>& held)
{
    for (const HeldEvent& h : held) {
        SongEventRecord rec = h.copy->GetRecord();
        // blockStart must be the start the block has now, because the stored time is relative to
        // it. MoveSetupRunEarlier passes 0 once it has moved the block.
        rec.time = ClampToTick(h.songTime - blockStart);
        doc.InsertEvent(track, block, rec, 0, 0);
    }
}

// Takes out the events of the block from pos to its end (those that keep) and puts them back
// shift ticks later.
template <class Keep>
void DelayFrom(CQuorvelDoc& doc, qv::Position track, qv::Position block, const CBlock& blk, qv::Position pos,
               std::int64_t shift, Keep keep)
{
    const std::int64_t start = blk.GetInfo().start;
    std::vector<HeldEvent> held;
    // All the events are taken out before any goes back in; otherwise the walk could meet a
    // delayed event again and shift it twice. GetNext advances pos before the event at here is
    // removed. When TakeOut fails the walk ends, and the events held so far are still put back.
    while (pos) {
        const qv::Position here = pos;
        const CSongEvent* ev = blk.GetEventList().GetNext(pos);
        const std::int64_t t = SongTime(blk, *ev);
        if (!keep(*ev, t) && !TakeOut(doc, track, block, here, *ev, t + shift, held)) break;
    }
    PutBack(doc, track, block, start, held);
}

} // namespace

// Gives the song time of the first note-on in list order, even one with data2 of 0, or kNoNoteOn
// when the block is missing or has none.
std::int64_t CQuorvelDoc::GetFirstNoteOnTime(qv::Position track, qv::Position block) const
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk) return kNoNoteOn;
    for (const CSongEvent* ev : blk->GetEventList())
        if (IsNoteOn(ev->GetRecord())) return SongTime(*blk, *ev);
    return kNoNoteOn;
}

// Finds the last event in list order that is not a note-on and lies at or before t. With a reset
// at 400, a program change at 479 and t = 480, the program change is the result. rec.time comes
// back as song time rather than block time; rec and pos stay untouched when 0 is returned.
int CQuorvelDoc::FindLastSetupEvent(qv::Position track, qv::Position block, std::int64_t t, SongEventRecord& rec,
                                    qv::Position& pos) const
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk) return 0;
    int found = 0;
    for (qv::Position p = blk->GetEventList().GetHeadPosition(); p;) {
        const qv::Position here = p;
        const CSongEvent* ev = blk->GetEventList().GetNext(p);
        const SongEventRecord& r = ev->GetRecord();
        const std::int64_t songTime = SongTime(*blk, *ev);
        if (IsNoteOn(r)) {
            // Only a sounding note after t ends the search. Other note-ons are passed over, since
            // they are never set-up events.
            if (r.data2 > 0 && songTime > t) break;
            continue;
        }
        if (songTime <= t) {
            rec = r;
            rec.time = ClampToTick(songTime);
            pos = here;
            found = 1;
        }
    }
    return found;
}

// Walks back from last to the nearest gap wider than distance; the events after that gap can all
// move by distance without reaching the one before it. With set-up events at 0, 12 and 20 and a
// distance of 8, the gap 12 to 20 is too small but 0 to 12 is enough, so the run starts at 12.
// Returns 0 when there is no such room.
int CQuorvelDoc::FindSetupRun(qv::Position track, qv::Position block, qv::Position last, std::int64_t distance,
                              qv::Position& first) const
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk || !blk->GetEventList().IsLive(last)) return 0;
    const auto& events = blk->GetEventList();
    qv::Position pos = last;
    // GetPrev returns the event at pos and steps pos back, so a null pos now means that last is
    // the head of the list and is a run by itself.
    const CSongEvent* later = events.GetPrev(pos);
    qv::Position laterPos = last;
    if (!pos) {
        first = last;
        return 1;
    }
    while (pos) {
        const qv::Position here = pos;
        const CSongEvent* ev = events.GetPrev(pos);
        if (StaysInRun(ev->GetRecord())) continue;
        if (SongTime(*blk, *later) - SongTime(*blk, *ev) > distance) {
            first = laterPos;
            return 1;
        }
        later = ev;
        laterPos = here;
    }
    // No gap was wide enough, so the run must start at the head, which needs more than distance
    // ticks between song time 0 and its own time.
    if (SongTime(*blk, *events.GetHead()) > distance) {
        first = events.GetHeadPosition();
        return 1;
    }
    return 0;
}

// Moves the set-up events from first to last earlier by distance, leaving notes and lyrics where
// they are. block is a reference because moving the block's start can give it a new position,
// which the caller must use from then on.
void CQuorvelDoc::MoveSetupRunEarlier(qv::Position track, qv::Position& block, std::int64_t distance,
                                      qv::Position first, qv::Position last)
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk || !blk->GetEventList().IsLive(first) || !blk->GetEventList().IsLive(last)) return;
    const BlockInfo info = blk->GetInfo();
    std::vector<HeldEvent> held;
    bool beforeStart = false;
    for (qv::Position pos = first; pos;) {
        const qv::Position here = pos;
        const CSongEvent* ev = blk->GetEventList().GetNext(pos);
        if (!StaysInRun(ev->GetRecord())) {
            const std::int64_t t = std::max<std::int64_t>(0, SongTime(*blk, *ev) - distance);
            if (!TakeOut(*this, track, block, here, *ev, t, held)) break;
            // An event can't be stored before its block's start, so one such time is enough to
            // require moving the start to 0.
            beforeStart = beforeStart || t < info.start;
        }
        if (here == last) break;
    }

    std::int64_t start = info.start;
    if (beforeStart) {
        BlockInfo moved = info;
        moved.start = 0;
        if (const qv::Position pos = SetBlockInfo(track, block, moved, 0)) {
            block = pos;
            start = 0;
            // Front to back: an event goes back in after those of its new time, so events of one
            // time keep their order.
            const CBlock* at = BlockAt(track, block);
            // The positions are collected first because ReplaceEvent puts events back in by time,
            // which would disturb a walk over the live list.
            std::vector<qv::Position> events;
            for (qv::Position p = at->GetEventList().GetHeadPosition(); p; at->GetEventList().GetNext(p))
                events.push_back(p);
            for (qv::Position p : events) {
                SongEventRecord rec = at->GetEventList().GetAt(p)->GetRecord();
                // Adding the old start keeps the song time: an event at 100 in a block that began
                // at 960 is now stored at 1060.
                rec.time = ClampToTick(static_cast<std::int64_t>(rec.time) + info.start);
                ReplaceEvent(track, block, p, rec, 1);
            }
        }
    }
    PutBack(*this, track, block, start, held);
}

// Delays the notes by one measure and returns the song time that t has moved to, or t itself when
// nothing was inserted.
std::int64_t CQuorvelDoc::InsertMeasureBeforeNotes(qv::Position track, qv::Position block, std::int64_t t)
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk) return t;
    MeasureBeatTick mbt;
    // Starting from t - 1 makes a t on a bar line use the measure that ends there. In 4/4 with
    // 3840 ticks a measure, t = 20 looks up 19, finds 3859 one measure on, and ends at 3860.
    m_meterMap.TickToMeasure(ClampToTick(t - 1), mbt);
    mbt.measure = ClampToTick(static_cast<std::int64_t>(mbt.measure) + 1);
    const std::int64_t end = static_cast<std::int64_t>(m_meterMap.MeasureToTick(mbt)) + 1;
    const std::int64_t length = end - t;
    if (length <= 0) return t;  // the tick range has no later measure
    // Note-ons move wherever they are, other events only from t on. Set-up events before t thus
    // stay while the gap opens behind them.
    DelayFrom(*this, track, block, *blk, blk->GetEventList().GetHeadPosition(), length,
              [t](const CSongEvent& ev, std::int64_t songTime) { return !IsNoteOn(ev.GetRecord()) && songTime < t; });
    return end;
}

std::int64_t CQuorvelDoc::ShiftOtherTrackNotes(qv::Position track, qv::Position block, std::int64_t shift)
{
    // kNoNoteOn is the starting value for the minimum. If it is returned, ShiftConductorEvents
    // gets it as its lower bound.
    std::int64_t earliest = kNoNoteOn;
    if (shift <= 0) return earliest;
    for (qv::Position tp = m_tracks.GetHeadPosition(); tp;) {
        const qv::Position trackPos = tp;
        const CTrack* trk = m_tracks.GetNext(tp);
        // The track with index 0 is left to ShiftConductorEvents, which has its own rule for what
        // stays.
        if (trk->GetInfo().index == 0) continue;
        for (qv::Position bp = trk->GetBlockList().GetHeadPosition(); bp;) {
            const qv::Position blockPos = bp;
            const CBlock* blk = trk->GetBlockList().GetNext(bp);
            if (trackPos == track && blockPos == block) break;
            const auto& events = blk->GetEventList();
            qv::Position note = events.GetHeadPosition();
            while (note && !IsNoteOn(events.GetAt(note)->GetRecord())) events.GetNext(note);
            if (!note) continue;
            // Read before the delay, so the returned time is the note's old one, which
            // ShiftConductorEvents needs to compare with times not yet shifted.
            const std::int64_t noteTime = SongTime(*blk, *events.GetAt(note));
            earliest = std::min(earliest, noteTime);
            // Events of the note's time just before it go with it.
            qv::Position from = note;
            // GetPrev is called only to step p back. With controllers at 0 and 480 and a note at
            // 480, from ends on the controller at 480 and the one at 0 stays.
            for (qv::Position p = note; p;) {
                events.GetPrev(p);
                if (!p || SongTime(*blk, *events.GetAt(p)) != noteTime) break;
                from = p;
            }
            DelayFrom(*this, trackPos, blockPos, *blk, from, shift, [](const CSongEvent&, std::int64_t) { return false; });
        }
    }
    return earliest;
}

void CQuorvelDoc::ShiftConductorEvents(std::int64_t from, std::int64_t shift)
{
    if (shift <= 0) return;
    for (qv::Position tp = m_tracks.GetHeadPosition(); tp;) {
        const qv::Position trackPos = tp;
        const CTrack* trk = m_tracks.GetNext(tp);
        if (trk->GetInfo().index != 0) continue;
        for (qv::Position bp = trk->GetBlockList().GetHeadPosition(); bp;) {
            const qv::Position blockPos = bp;
            const CBlock* blk = trk->GetBlockList().GetNext(bp);
            DelayFrom(*this, trackPos, blockPos, *blk, blk->GetEventList().GetHeadPosition(), shift,
                      [from](const CSongEvent& ev, std::int64_t songTime) {
                          const SongEventRecord& r = ev.GetRecord();
                          // Meter, key and tempo at time 0 stay even when from is 0, so the song
                          // still has them from its beginning.
                          const bool timeZeroMap = IsMeterEvent(r) || IsKeySigEvent(r) || IsTempoEvent(r);
                          return songTime < from || (songTime == 0 && timeZeroMap);
                      });
        }
    }
}

void CQuorvelDoc::MakeRoomBeforeFirstNote(qv::Position track, qv::Position block, std::int64_t firstNoteOn,
                                          int beatMul)
{
    if (!track || !block || m_undoLevel <= 0) return;
    // firstNoteOn is in engine ticks; beatMul turns it into song ticks.
    const std::int64_t noteOn = SaturatingMul(beatMul, firstNoteOn);
    std::int64_t firstNote = GetFirstNoteOnTime(track, block);
    if (firstNote == kNoNoteOn || firstNote > noteOn) return;
    SongEventRecord setup{};
    qv::Position setupPos = nullptr;
    if (!FindLastSetupEvent(track, block, noteOn, setup, setupPos)) return;

    // Set-up must end at least one engine tick before the note: for a note at 480 and a multiplier
    // of 2, at 478 or earlier.
    std::int64_t latest = firstNote - beatMul;
    if (IsXgReset(setup) || IsGmReset(setup)) {
        // The reset's margin is time plus ticks, so it depends on the tempo. At 120 bpm, 50 ms are
        // 96 ticks; with 50 more, a note at 480 gives 334.
        const std::int64_t realTime = TickToRealTime(ClampToTick(firstNote)) - kResetRealTime;
        latest = static_cast<std::int64_t>(RealTimeToTick(realTime)) - kResetEngineTicks * beatMul;
    }
    if (setup.time <= latest) return;
    const std::int64_t distance = setup.time - latest;
    qv::Position runStart = nullptr;
    if (FindSetupRun(track, block, setupPos, distance, runStart)) {
        MoveSetupRunEarlier(track, block, distance, runStart, setupPos);
        return;
    }
    if (setup.time <= firstNote) return;

    // The set-up events lie after the first note: measures go in before the notes.
    std::int64_t measuresEnd = noteOn;
    // Each pass adds one measure at measuresEnd and tries again with the same distance. It ends
    // when the run fits, no later measure exists, the limit is reached or the set-up no longer
    // lies after the first note.
    for (int inserted = 1;; ++inserted) {
        const std::int64_t next = InsertMeasureBeforeNotes(track, block, measuresEnd);
        if (next <= measuresEnd) break;
        measuresEnd = next;
        firstNote = GetFirstNoteOnTime(track, block);
        if (!FindLastSetupEvent(track, block, measuresEnd, setup, setupPos)) return;
        if (FindSetupRun(track, block, setupPos, distance, runStart)) {
            MoveSetupRunEarlier(track, block, distance, runStart, setupPos);
            break;
        }
        if (inserted >= kMaxInsertedMeasures || setup.time <= firstNote) break;
    }
    const std::int64_t shift = measuresEnd - noteOn;
    // The inner call runs first and returns the other tracks' earliest old note time, from which
    // the conductor's events move. A shift of 0 makes both calls do nothing.
    ShiftConductorEvents(ShiftOtherTrackNotes(track, block, shift), shift);
}
