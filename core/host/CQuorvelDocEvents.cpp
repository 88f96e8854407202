// CQuorvelDoc: navigation, event editing, load completion and the conductor clean-ups.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"
#include "host/OwnedSongRecord.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// ext2 is an array, so its bytes are compared; the other parts are plain values. ReplaceEvent uses
// the result to decide whether its notice reports a change of colour.
bool ExtensionsDiffer(const SongEventRecord& a, const SongEventRecord& b)
{
    return a.ext1 != b.ext1 || std::memcmp(a.ext2, b.ext2, sizeof a.ext2) != 0 || a.ext3 != b.ext3 ||
           a.ext4 != b.ext4;
}

} // namespace

// ---- Shared helpers

DocChangeNotice CQuorvelDoc::EditNotice(std::uint32_t level, std::uint32_t flags, const NoticePositions& before,
                                        const NoticePositions& after)
{
    // An added object has nothing in before, a removed one nothing in after, and a move fills
    // both.
    DocChangeNotice n;
    n.kind = MpGuid(MPGUID_NOTICE_SONGDATA);
    n.level = level;
    n.flags = flags;
    n.oldTrack = before.track;
    n.oldBlock = before.block;
    n.oldEvent = before.event;
    n.newTrack = after.track;
    n.newBlock = after.block;
    n.newEvent = after.event;
    return n;
}

// Returns null when either the new event or its data cannot be made; a half-filled copy is freed
// on the way out.
std::unique_ptr<CSongEvent> CQuorvelDoc::CopyEvent(const CSongEvent& ev)
{
    std::unique_ptr<CSongEvent> copy;
    if (!CBlock::NewEvent(copy) || !SetWholeRecord(*copy, ev)) return nullptr;
    return copy;
}

bool CQuorvelDoc::SetWholeRecord(CSongEvent& ev, const CSongEvent& from)
{
    // A text item keeps its time through SetRecord, so the time is set on its own.
    if (!ev.SetRecord(from.GetRecord(), 1)) return false;
    ev.SetTime(from.GetTime());
    return true;
}

// Turns a plain song notice into a meter, tempo or key notice when the conductor track is
// concerned, and sets the matching change flag. For a replacement, a is the old record and b the
// new one, and either may decide the kind. Meter is tested first, so a tempo replaced by a time
// signature is reported as a meter change. The time given is that of a.
void CQuorvelDoc::MarkConductorEvent(qv::Position track, const SongEventRecord& a, const SongEventRecord* b,
                                     DocChangeNotice& notice)
{
    if (!IsConductor(track)) return;
    auto either = [&](bool (*test)(const SongEventRecord&)) { return test(a) || (b && test(*b)); };
    if (either(IsMeterEvent)) {
        notice.kind = MpGuid(MPGUID_NOTICE_METER);
        m_changeFlags |= kChangedMeter;
    } else if (either(IsTempoEvent)) {
        notice.kind = MpGuid(MPGUID_NOTICE_TEMPO);
        m_changeFlags |= kChangedTempo;
    } else if (either(IsKeySigEvent)) {
        notice.kind = MpGuid(MPGUID_NOTICE_KEY);
        m_changeFlags |= kChangedKey;
    } else {
        // Other conductor events stay ordinary song edits, without a time.
        return;
    }
    notice.time = a.time;
}

const CBlock* CQuorvelDoc::ResolvedBlock(qv::Position track, qv::Position block) const
{
    return ResolvedBlock(BlockAt(track, block));
}

// Leads from a reference to the block whose events it shows, and returns any other block as it is.
// One step is enough, as InsertBlock accepts only ordinary targets.
const CBlock* CQuorvelDoc::ResolvedBlock(const CBlock* named) const
{
    if (named && named->GetInfo().type == kBlockReference)
        return BlockAt(named->GetInfo().refTrack, named->GetInfo().refBlock);
    return named;
}

// ---- Navigation

int CQuorvelDoc::GetBlock(qv::Position track, qv::Position block, CBlock*& out) const
{
    // The output is written only on success, so after a 0 the caller's pointer still has its old
    // value.
    CBlock* blk = BlockAt(track, block);
    if (!blk) return 0;
    out = blk;
    return 1;
}

int CQuorvelDoc::GetBlockInfo(qv::Position track, qv::Position block, BlockInfo& out) const
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk) return 0;
    blk->GetInfo(out);
    return 1;
}

// Reads the block at the given position and then moves the position on, so a loop can run until it
// becomes null. The last block is still returned together with success.
int CQuorvelDoc::GetNextBlockInfo(qv::Position track, qv::Position& block, BlockInfo& out) const
{
    if (!GetBlockInfo(track, block, out)) return 0;
    TrackAt(track)->GetBlockList().GetNext(block);
    return 1;
}

int CQuorvelDoc::GetPrevBlockInfo(qv::Position track, qv::Position& block, BlockInfo& out) const
{
    if (!GetBlockInfo(track, block, out)) return 0;
    TrackAt(track)->GetBlockList().GetPrev(block);
    return 1;
}

qv::Position CQuorvelDoc::GetFirstBlockPosition(qv::Position track) const
{
    const CTrack* t = TrackAt(track);
    return t ? t->GetBlockList().GetHeadPosition() : nullptr;
}

qv::Position CQuorvelDoc::GetLastBlockPosition(qv::Position track) const
{
    const CTrack* t = TrackAt(track);
    return t ? t->GetBlockList().GetTailPosition() : nullptr;
}

int CQuorvelDoc::GetBlockIndex(qv::Position track, qv::Position block, int& index) const
{
    if (!BlockAt(track, block)) return 0;
    index = TrackAt(track)->GetBlockList().IndexOf(block);
    return 1;
}

qv::Position CQuorvelDoc::FindBlockByIndex(qv::Position track, int index) const
{
    const CTrack* t = TrackAt(track);
    return t ? t->GetBlockList().FindIndex(index) : nullptr;
}

// For a reference this is a position in the target's list. The other event calls resolve the link
// in the same way, so it can be passed back to them with the reference's own position.
qv::Position CQuorvelDoc::GetFirstEventPosition(qv::Position track, qv::Position block) const
{
    const CBlock* blk = ResolvedBlock(track, block);
    return blk ? blk->GetEventList().GetHeadPosition() : nullptr;
}

qv::Position CQuorvelDoc::GetLastEventPosition(qv::Position track, qv::Position block) const
{
    const CBlock* blk = ResolvedBlock(track, block);
    return blk ? blk->GetEventList().GetTailPosition() : nullptr;
}

int CQuorvelDoc::GetEventCount(qv::Position track, qv::Position block) const
{
    const CBlock* blk = ResolvedBlock(track, block);
    // A missing block and an empty one both give 0.
    return blk ? blk->GetEventList().GetCount() : 0;
}

int CQuorvelDoc::GetEventIndex(qv::Position track, qv::Position block, qv::Position event, int& index) const
{
    const CBlock* blk = ResolvedBlock(track, block);
    // The position is checked against the resolved list, since a reference shows events that it
    // does not own.
    if (!blk || !blk->GetEventList().IsLive(event)) return 0;
    index = blk->GetEventList().IndexOf(event);
    return 1;
}

qv::Position CQuorvelDoc::FindEventByIndex(qv::Position track, qv::Position block, int index) const
{
    const CBlock* blk = ResolvedBlock(track, block);
    return blk ? blk->FindEventByIndex(index) : nullptr;
}

// Finds an event and hands back two blocks: named is the one asked for, whose start places the
// event in the song, and blk is the one whose list holds it. They differ only for a reference.
// Without a cursor, all checks are made on the lists themselves.
inline const CSongEvent* CQuorvelDoc::EventAt(qv::Position track, qv::Position block, qv::Position event,
                                               HostEventCursor* cursor, const CBlock*& named,
                                               const CBlock*& blk) const
{
    // Each position is checked once: the track, the named block, the read block, the event;
    // a cursor answers for those it has seen checked in lists unchanged since.
    named = cursor ? cursor->Recall(m_tracks, track, block) : nullptr;
    // A reference block's type or target may change without any list changing: all is checked.
    if (named && named->GetInfo().type == kBlockReference) {
        named = nullptr;
        // Dropping the cursor also sends the event check below to the list itself.
        cursor = nullptr;
    }
    blk = named;
    if (!named) {
        named = BlockAt(track, block);
        blk = ResolvedBlock(named);
        if (!blk) return nullptr;
        // Only an ordinary block is remembered; a reference has to be resolved again on each call.
        if (cursor && blk == named && named->GetInfo().type != kBlockReference)
            cursor->Remember(m_tracks, track, TrackAt(track)->GetBlockList(), block, named);
    }
    const auto& events = blk->GetEventList();
    // An event position from another list or of a removed event ends here and is never
    // dereferenced.
    if (!(cursor ? cursor->IsLive(events, event) : events.IsLive(event))) return nullptr;
    return events.GetAt(event);
}

// Returns the block that the event was read from, or null when a position does not check out; the
// output is then untouched.
const CBlock* CQuorvelDoc::ReadEventRecord(qv::Position track, qv::Position block, qv::Position event,
                                           SongEventRecord& out, int songTime, HostEventCursor* cursor) const
{
    const CBlock* named = nullptr;
    const CBlock* blk = nullptr;
    const CSongEvent* ev = EventAt(track, block, event, cursor, named, blk);
    if (!ev) return nullptr;
    ev->GetRecord(out);
    // The start added is that of the named block. An event at 960, seen through a reference at
    // 3840, has song time 4800.
    if (songTime) out.time = ClampToTick(static_cast<std::int64_t>(out.time) + named->GetInfo().start);
    return blk;
}

// Looks from the given event, that one included, for the first of the wanted kinds. False means
// that the starting position was not valid; true with a null found means that the walk ended
// without a match. On success event is left one place beyond the match, or null at the end of the
// list, ready for the next call.
bool CQuorvelDoc::SeekEvent(qv::Position track, qv::Position block, qv::Position& event, qv::Position& at,
                            const CSongEvent*& found, std::uint32_t kinds, HostEventCursor* cursor,
                            bool backwards) const
{
    at = nullptr;
    found = nullptr;
    const CBlock* named = nullptr;
    const CBlock* blk = nullptr;
    const CSongEvent* ev = EventAt(track, block, event, cursor, named, blk);
    if (!ev) return false;
    // The rest of the walk follows the links of a live list: no position needs a check. A block
    // known to hold none of the kinds ends it at once; a walk over the whole list tells the block
    // the kinds it met.
    const auto& events = blk->GetEventList();
    qv::Position pos = blk->LacksEventKinds(kinds) ? nullptr : event;
    // Worked out now because event is overwritten further down.
    const bool whole = event == (backwards ? events.GetTailPosition() : events.GetHeadPosition());
    std::uint32_t met = 0;
    while (pos) {
        const qv::Position here = pos;
        ev = backwards ? events.GetPrev(pos) : events.GetNext(pos);
        met |= ev->GetKind();
        if (ev->GetKind() & kinds) {
            at = here;
            found = ev;
            break;
        }
    }
    // The block learns only from a walk that began at one end and found nothing, as only then have
    // all its events been met. met stays 0 when the block was already known to lack the kinds and
    // nothing was visited.
    if (whole && !found && met) blk->LearnEventKinds(met);
    event = pos;
    // The cursor is told which position comes next, for a caller that goes on from there.
    if (cursor) cursor->Expect(events, event);
    return true;
}

int CQuorvelDoc::GetEventRecord(qv::Position track, qv::Position block, qv::Position event, SongEventRecord& out,
                                int songTime) const
{
    return ReadEventRecord(track, block, event, out, songTime, nullptr) ? 1 : 0;
}

// Reads the event at the given position and steps to its neighbour, forwards or backwards. With
// the last event the record is still delivered and the position becomes null, so success and the
// end of the list can come together.
int CQuorvelDoc::ReadEventAndMove(qv::Position track, qv::Position block, qv::Position& event,
                                  SongEventRecord& out, int songTime, HostEventCursor* cursor, bool backwards) const
{
    qv::Position at = nullptr;
    const CSongEvent* ev = nullptr;
    if (!SeekEvent(track, block, event, at, ev, ~0u, cursor, backwards) || !ev) return 0;
    ev->GetRecord(out);
    // SeekEvent does not hand back the named block, so its start is looked up again here. For a
    // reference this is the reference's own start and not that of its target.
    if (songTime) out.time = ClampToTick(static_cast<std::int64_t>(out.time) + BlockAt(track, block)->GetInfo().start);
    return 1;
}

int CQuorvelDoc::GetNextEventRecord(qv::Position track, qv::Position block, qv::Position& event,
                                    SongEventRecord& out, int songTime, HostEventCursor* cursor) const
{
    return ReadEventAndMove(track, block, event, out, songTime, cursor, false);
}

int CQuorvelDoc::GetPrevEventRecord(qv::Position track, qv::Position block, qv::Position& event,
                                    SongEventRecord& out, int songTime, HostEventCursor* cursor) const
{
    return ReadEventAndMove(track, block, event, out, songTime, cursor, true);
}

// ---- Event editing

std::int32_t CQuorvelDoc::EventEnd(const BlockInfo& info, const CSongEvent& ev)
{
    // Added up in 64 bits and then clamped, so a long duration late in the song cannot wrap to an
    // early tick.
    return ClampToTick(static_cast<std::int64_t>(info.start) + ev.GetTime() +
                       static_cast<std::int64_t>(ev.GetDuration()));
}

// Lets a block grow to cover an event, never shrink. An event at 1800 lasting 480 moves the end of
// a block at 0..1920 to 2280, and a reference to it at 3840 then ends at 6120.
void CQuorvelDoc::ExtendBlockEnd(qv::Position track, qv::Position block, CBlock& blk, const CSongEvent& ev)
{
    // The record is copied only when the end moves.
    const BlockInfo& current = blk.GetInfo();
    const std::int32_t end = EventEnd(current, ev);
    if (end <= current.end) return;
    BlockInfo info = current;
    // Without a recorded step the end stays as it is, because undo could not restore it.
    if (!AddUndoStep({kUndoBlockEnd, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(info.refTrack),
                      UndoRecord::Pos(info.refBlock), 0, info.end}))
        return;
    info.end = end;
    blk.SetInfo(info, 0);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeFields | kFieldEnd, {track, block}));
    SetReferenceLengths(track, block, ClampToTick(static_cast<std::int64_t>(end) - info.start));
}

qv::Position CQuorvelDoc::InsertEvent(qv::Position track, qv::Position block, const SongEventRecord& rec,
                                      int withExtension, int flags)
{
    CBlock* blk = BlockAt(track, block);
    return blk ? InsertEvent(track, block, *blk, rec, withExtension, flags) : nullptr;
}

// Works in three stages: the event is checked and built aside, then placed in the list, then
// recorded and announced. A refusal in the first stage leaves the block untouched.
qv::Position CQuorvelDoc::InsertEvent(qv::Position track, qv::Position block, CBlock& blk, const SongEventRecord& rec,
                                      int withExtension, int flags)
{
    std::unique_ptr<CSongEvent> created = MakeInsertedEvent(blk, rec, withExtension);
    if (!created) return nullptr;
    const qv::Position pos = blk.AddEvent(created);
    if (!pos || !RecordInsertedEvent(track, block, blk, pos, flags)) return nullptr;
    return pos;
}

// A reference owns no events, so adding to one is refused and the change flags say why. With no
// undo group open, the refusal sets no flag.
bool CQuorvelDoc::TakesInsertedEvent(const CBlock& blk)
{
    if (m_undoLevel <= 0) return false;
    if (blk.GetInfo().type == kBlockReference) {
        m_changeFlags |= kRefusedReference;
        return false;
    }
    return true;
}

// A shorter way than MakeInsertedEvent, for records without data. The caller must pass a short
// kind: no data is copied and the tempo lock is not consulted. The record comes by value, so
// raising its time leaves the caller's copy alone.
std::unique_ptr<CSongEvent> CQuorvelDoc::MakeInsertedShortEvent(const CBlock& blk, SongEventRecord rec)
{
    if (!TakesInsertedEvent(blk)) return nullptr;
    rec.time = std::max<std::int32_t>(rec.time, 0);
    // The non-throwing form gives null when memory runs out, which callers get like any other
    // refusal.
    return std::unique_ptr<CSongEvent>(new (std::nothrow) CSongEvent(rec, CSongEvent::WholeShortRecord{}));
}

std::unique_ptr<CSongEvent> CQuorvelDoc::MakeInsertedEvent(const CBlock& blk, const SongEventRecord& rec,
                                                           int withExtension)
{
    if (!TakesInsertedEvent(blk)) return nullptr;
    std::unique_ptr<CSongEvent> created;
    if (CSongEvent::IsShortKind(rec.kind)) {
        // No data to copy, and never a tempo.
        if (!CBlock::NewEvent(created, rec, withExtension)) return nullptr;
        created->SetTime(std::max<std::int32_t>(rec.time, 0));
        return created;
    }
    // An owned copy is needed because limiting the tempo writes into the data, and the caller's
    // record is const.
    OwnedSongRecord r(rec);
    if (IsTempoEvent(r.rec)) {
        // The lock refuses the insertion outright, before any event is made.
        if (m_settings.tempoLock) {
            m_changeFlags |= kRefusedTempoLock;
            return nullptr;
        }
        r.LimitTempoData();
    }
    if (r.rec.time < 0) r.rec.time = 0;
    if (!CBlock::NewEvent(created, r.rec, withExtension)) return nullptr;
    created->SetTime(r.rec.time);  // a text item keeps its time through SetRecord
    return created;
}

bool CQuorvelDoc::RecordInsertedEvent(qv::Position track, qv::Position block, CBlock& blk, qv::Position pos, int flags)
{
    return RecordInsertedRun(track, block, blk, &pos, 1, flags) == 1;
}

// Records and announces events that are already in the block's list. The return value is the
// number of events recorded, so anything below count means that the history failed at that index.
std::size_t CQuorvelDoc::RecordInsertedRun(qv::Position track, qv::Position block, CBlock& blk,
                                           const qv::Position* events, std::size_t count, int flags)
{
    // Without an observer a notice is seen only while it is the last: the added-event notices of
    // the run are counted as they come, and the last of them is made only when nothing followed.
    const bool quiet = !m_observer && !(flags & 4) && !IsConductor(track);
    std::uint64_t counted = 0;  // since the last notice made; the last of them is that of events[done - 1]
    // Stands in for the notices held back so far. After five quiet events the generation rises by
    // four here, and the notice for the fifth accounts for the last.
    auto flush = [&](std::size_t done) {
        if (counted == 0) return;
        m_editGeneration += counted - 1;
        UpdateNotice(EditNotice(kNoticeLevelEvent, kNoticeAdded, {}, {track, block, events[done - 1]}));
        counted = 0;
    };
    // The open group is looked up again only after a change that may close it.
    CUndo* group = OpenUndoGroup();
    for (std::size_t i = 0; i < count; ++i) {
        const qv::Position pos = events[i];
        const UndoRecord rec{kUndoEventInsert, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(pos)};
        if (!AddUndoStepTo(group, rec)) {
            // The event at i has no step, so only those before it are announced.
            flush(i);
            DropUndoAfterFailure();
            return i;
        }
        const CSongEvent* ev = blk.GetEventList().GetAt(pos);
        if (quiet) {
            ++counted;
        } else {
            // Selecting comes before the notice, so an observer already finds the event selected.
            if (flags & 4) SelectEvent(track, block, pos);
            DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeAdded, {}, {track, block, pos});
            MarkConductorEvent(track, ev->GetRecord(), nullptr, n);
            UpdateNotice(n);
            group = OpenUndoGroup();
        }
        if (EventEnd(blk.GetInfo(), *ev) > blk.GetInfo().end) {
            // Held-back notices have to go out before the block's end changes, or the end notice
            // would come ahead of the event that caused it.
            flush(i + 1);
            ExtendBlockEnd(track, block, blk, *ev);
            group = OpenUndoGroup();
        }
    }
    flush(count);
    return count;
}

// Moves an event to the kept ones and records the step. Its result is 1 as well when a meter or
// tempo event at time 0 is left in place, so only kRefusedTimeZero in the change flags tells that
// case from a real removal.
int CQuorvelDoc::RemoveEvent(qv::Position track, qv::Position block, qv::Position event, int force)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk || m_undoLevel <= 0 || !blk->GetEventList().IsLive(event)) return 0;
    if (blk->GetInfo().type == kBlockReference) {
        m_changeFlags |= kRefusedReference;
        return 0;
    }
    // The event is moved and not destroyed below, so this pointer still serves for the notice at
    // the end.
    CSongEvent* ev = blk->GetEventList().GetAt(event);
    const SongEventRecord& rec = ev->GetRecord();
    if (rec.time == 0 && !force && (IsMeterEvent(rec) || IsTempoEvent(rec))) {
        m_changeFlags |= kRefusedTimeZero;
        return 1;
    }
    // Force does not get past the tempo lock; it lifts only the rule for time 0.
    if (m_settings.tempoLock && IsTempoEvent(rec)) {
        m_changeFlags |= kRefusedTempoLock;
        return 0;
    }
    // Has to be counted while the event is still in the list. The step stores it, since the time
    // alone would not tell its place among events at the same time.
    const std::intptr_t sameTimeBefore = blk->CountSameTimeBefore(event);
    const qv::Position kept = UnlinkToKept(*blk, event);
    if (!kept) return 0;
    if (!AddUndoStep({kUndoEventRemove, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(event),
                      sameTimeBefore}))
        return 0;
    // The step names the old position, so the remap comes after it.
    RemapEventPosition(event, kept);
    DeselectEvent(event);
    DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeRemoved, {track, block, event});
    MarkConductorEvent(track, ev->GetRecord(), nullptr, n);
    UpdateNotice(n);
    return 1;
}

// Gives an event a new record and returns its position, which may be another one when the time
// changed. The checks, the copy and the undo step all come before the first change to the event,
// so a refusal up to that point leaves the block as it was.
qv::Position CQuorvelDoc::ReplaceEvent(qv::Position track, qv::Position block, qv::Position event,
                                       const SongEventRecord& rec, int withExtension)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk || m_undoLevel <= 0 || !blk->GetEventList().IsLive(event)) return nullptr;
    if (blk->GetInfo().type == kBlockReference) {
        m_changeFlags |= kRefusedReference;
        return nullptr;
    }
    CSongEvent* ev = blk->GetEventList().GetAt(event);
    // This refers to the event's own record, so its values must be read before the contents are
    // exchanged below.
    const SongEventRecord& old = ev->GetRecord();
    // A copy whose tempo may be limited; rec may also point into the event's own data.
    OwnedSongRecord r(rec);
    // Raised before the times are compared: a request for -10 on an event at 0 counts as no change
    // of time.
    if (r.rec.time < 0) r.rec.time = 0;

    DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeContent | kNoticeFields, {track, block, event});
    if (IsConductor(track)) {
        // A time signature or tempo at 0 may get new content but must stay there, as the song's
        // start depends on it.
        const bool timeFromZero = old.time == 0 && r.rec.time != old.time;
        if (IsMeterEvent(old) || IsMeterEvent(r.rec)) {
            if (timeFromZero) {
                m_changeFlags |= kRefusedTimeZero;
                return nullptr;
            }
        } else if (IsTempoEvent(old) || IsTempoEvent(r.rec)) {
            // Applies when either record is a tempo, so an event cannot be turned into or out of
            // one while the lock is on.
            if (m_settings.tempoLock) {
                m_changeFlags |= kRefusedTempoLock;
                return nullptr;
            }
            if (timeFromZero) {
                m_changeFlags |= kRefusedTimeZero;
                return nullptr;
            }
            r.LimitTempoData();
        }
        MarkConductorEvent(track, old, &r.rec, n);
    }
    // Decides the kind of step and whether the event has to be taken out of the list and added
    // again.
    const bool retimed = old.time != r.rec.time;
    if (retimed) n.flags |= kFieldStart;
    if (withExtension && ExtensionsDiffer(old, r.rec)) n.flags |= kFieldColour;

    // The new content is made aside first: when its data cannot be copied, the event, its place
    // and the history stay as they were. The exchange then hands the old content to the
    // history's copy.
    std::unique_ptr<CSongEvent> copy = ev->WithRecord(r.rec, withExtension);
    if (!copy) return nullptr;
    // The step carries the address of the copy, which after the exchange holds the old content,
    // and the event's place among those at the same time.
    UndoRecord undo{retimed ? kUndoEventRetime : kUndoEventChange, UndoRecord::Pos(track), UndoRecord::Pos(block),
                    UndoRecord::Pos(event), old.time, reinterpret_cast<std::intptr_t>(copy.get()),
                    blk->CountSameTimeBefore(event)};
    if (!AddUndoStep(undo)) return nullptr;
    // Ownership passes on only once the step was accepted; before that the pointer would free the
    // copy on return.
    CSongEvent* saved = copy.release();

    qv::Position pos = event;
    if (retimed) {
        std::unique_ptr<CSongEvent> taken = blk->RemoveEventAt(event);
        // Exchanged while the event is out of the list, so that AddEvent places it by its new
        // time.
        taken->SwapContent(*saved);
        pos = blk->AddEvent(taken);
        if (!pos) {
            // Kept aside so that nothing is lost; the history still names it.
            const qv::Position kept = KeepEvent(ev);
            if (kept) taken.release();
            RemapEventPosition(event, kept);
            DeselectEvent(event);
            return nullptr;
        }
        RemapEventPosition(event, pos);
        // The selection follows the event to its new position instead of being dropped.
        RekeyEventSelection(event, pos);
        n.newTrack = track;
        n.newBlock = block;
        n.newEvent = pos;
    } else {
        auto lock = LockOf(this);
        ev->SwapContent(*saved);
        // The list itself did not change, so the block has to be told that the content of an event
        // did.
        blk->MarkEventsChanged();
    }
    UpdateNotice(n);
    // A later time or a longer duration may reach past the block's end. This runs after the
    // event's notice, so the notice for the end follows it.
    ExtendBlockEnd(track, block, *blk, *ev);
    return pos;
}

// ---- Load completion and the conductor clean-ups

void CQuorvelDoc::DropSongForLoad()
{
    // The history names objects of the song being replaced.
    ClearUndo();
    RemoveAllTracks();
    ClearBlockSelection();
    ClearEventSelection();
}

// Replaces the whole song by the given tracks. The vector comes back empty either way, and if a
// track cannot be added the document is emptied, so no half-loaded song remains.
int CQuorvelDoc::FinishLoad(std::vector<std::unique_ptr<CTrack>>& tracks)
{
    DropSongForLoad();
    for (auto& track : tracks) {
        if (!AddTrack(track)) {
            tracks.clear();
            EmptyDocument();
            return 0;
        }
    }
    tracks.clear();
    return SettleLoadedTracks();
}

// For tracks that are already in the document: the history and the selections go, the tracks stay.
int CQuorvelDoc::SettleSongForLoad()
{
    ClearUndo();
    ClearBlockSelection();
    ClearEventSelection();
    return SettleLoadedTracks();
}

// Turns freshly loaded tracks into a usable song. All tracks must be present first, because a
// reference may point to a track further down the list. It fails when there is no conductor block.
int CQuorvelDoc::SettleLoadedTracks()
{
    // Done directly, without undo steps, and before the tempo list is built, so that the list is
    // made from one tempo per time.
    if (!RemoveDuplicateTempos(1)) return 0;
    for (CTrack* track : m_tracks) {
        track->SetDocument(this);
        for (CBlock* blk : track->GetBlockList()) {
            if (blk->GetInfo().type == kBlockReference) {
                BlockInfo info = blk->GetInfo();
                // A loaded reference holds places counted from the head of the lists; here they
                // become the positions that the rest of the code works with.
                info.refTrack = m_tracks.FindIndex(blk->GetLoadedRefTrackPlace());
                const CTrack* refTrack = TrackAt(info.refTrack);
                info.refBlock = refTrack ? refTrack->GetBlockList().FindIndex(blk->GetLoadedRefBlockPlace()) : nullptr;
                blk->SetInfo(info, 0);
            }
            blk->SetDocument(this);
        }
    }
    RenumberTracks();
    // The maps are read from the conductor's events, so they follow the removal of duplicates.
    BuildMeterMap();
    BuildTempoList();
    BuildKeySigList();
    ClearBlockSelection();
    ClearEventSelection();
    return 1;
}

// Of several tempos at one time, the last in list order stays. Walking from the tail, the first
// one met at a time is kept and the rest go: of tempos at 0, 960 and 960, the middle one is
// removed. With direct set they are freed without a step; otherwise RemoveEvent records them and
// needs an open undo group.
int CQuorvelDoc::RemoveDuplicateTempos(int direct)
{
    ++m_editGeneration;
    CBlock* conductor = GetConductorBlock();
    if (!conductor) return 0;
    const qv::Position track = m_tracks.GetHeadPosition();
    const qv::Position block = TrackAt(track)->GetBlockList().GetHeadPosition();
    bool haveLater = false;
    std::int32_t laterTime = 0;
    for (qv::Position pos = conductor->GetEventList().GetTailPosition(); pos;) {
        const qv::Position here = pos;
        // GetPrev moves pos on before anything is removed, so the walk survives the loss of the
        // event at here.
        const SongEventRecord& rec = conductor->GetEventList().GetPrev(pos)->GetRecord();
        if (!IsTempoEvent(rec)) continue;
        if (!haveLater || rec.time != laterTime) {
            haveLater = true;
            laterTime = rec.time;
            continue;
        }
        if (direct) {
            // The returned pointer is dropped, which frees the event.
            conductor->RemoveEventAt(here);
        } else if (!RemoveEvent(track, block, here, 1)) {
            return 0;
        }
    }
    return 1;
}

// Puts time signatures on measure lines. A first pass removes duplicates at the same time; a
// second goes through the rest from the start of the song, counting measures with the signature
// before, which may itself have just been moved. Changes are recorded, so an undo group must be
// open.
int CQuorvelDoc::NormalizeMeters()
{
    ++m_editGeneration;
    CBlock* conductor = GetConductorBlock();
    if (!conductor) return 0;
    const qv::Position track = m_tracks.GetHeadPosition();
    const qv::Position block = TrackAt(track)->GetBlockList().GetHeadPosition();

    // Of time signatures at one time the last in list order stays.
    std::vector<qv::Position> meters;
    bool haveLater = false;
    std::int32_t laterTime = 0;
    for (qv::Position pos = conductor->GetEventList().GetTailPosition(); pos;) {
        const qv::Position here = pos;
        const SongEventRecord& rec = conductor->GetEventList().GetPrev(pos)->GetRecord();
        if (!IsMeterEvent(rec)) continue;
        if (!haveLater || rec.time != laterTime) {
            haveLater = true;
            laterTime = rec.time;
            // The walk runs backwards, so adding at the front leaves the positions in ascending
            // time.
            meters.insert(meters.begin(), here);
        } else if (!RemoveEvent(track, block, here, 1)) {
            return 0;
        }
    }

    // Until a signature at time 0 is met, the defaults of MeterData set the measure length.
    MeterData current;
    for (qv::Position pos : meters) {
        const SongEventRecord& rec = conductor->GetEventList().GetAt(pos)->GetRecord();
        // A signature with a zero beat or measure length stays where it is.
        const std::uint8_t numerator = rec.data[1];
        const std::uint8_t exponent = rec.data[2];
        // The exponent is tested first because shifting a 32-bit value by 32 or more is undefined.
        // With 3840 ticks in a whole note, an exponent of 2 gives a beat of 960, while 12 gives 0.
        if (numerator != 0 && (exponent >= 32 || (static_cast<std::uint32_t>(kTicksPerWhole) >> exponent) == 0 ||
                               ((numerator * static_cast<std::uint32_t>(kTicksPerWhole)) >> exponent) == 0))
            continue;
        MeterData meter;
        MeterDataFromEvent(rec, meter);
        const std::int32_t time = rec.time;
        // The signature at time 0 is the base for counting and is never moved.
        if (time == 0) {
            current = meter;
            continue;
        }
        const std::int64_t length = current.measureLength;
        // A measure without length would make the division below impossible.
        if (length <= 0) return 0;
        const std::int64_t delta = static_cast<std::int64_t>(time) - current.tick;
        std::int64_t measure = current.measure + delta / length;
        const std::int64_t rest = delta % length;
        std::int64_t newTime = time;
        if (rest != 0) {
            // Moves back to the measure line before. In 4/4 with measures of 3840 ticks from tick
            // 0, a signature at 5000 leaves a rest of 1160 and goes to 3840.
            newTime = time - rest;
            // A signature must not land on the one before it. From 1000 the step back gives 0, so
            // a measure is added and it goes to 3840. One at 2000 that follows it then has a delta
            // of -1840, comes to 3840 as well and is raised to 7680.
            while (measure <= current.measure) {
                ++measure;
                newTime += length;
            }
            OwnedSongRecord moved(rec);
            moved.rec.time = ClampToTick(newTime);
            if (!ReplaceEvent(track, block, pos, moved.rec, 0)) return 0;
        }
        // The moved time is used, so the next signature is measured from where this one now
        // stands.
        meter.tick = ClampToTick(newTime);
        meter.measure = static_cast<std::int32_t>(measure);
        current = meter;
    }
    return 1;
}

// ---- Insertion at a song time

qv::Position CQuorvelDoc::InsertEventAtSongTime(qv::Position track, qv::Position block, const SongEventRecord& rec,
                                                int withExtension)
{
    // Here rec.time counts from the start of the song and not of the block. When it lies before
    // the block, the block grows to the left to the start of that measure. The whole change is
    // made without an undo step, although a group must be open.
    CBlock* blk = BlockAt(track, block);
    if (!blk || m_undoLevel <= 0) return nullptr;
    if (blk->GetInfo().type == kBlockReference) {
        m_changeFlags |= kRefusedReference;
        return nullptr;
    }
    std::unique_ptr<CSongEvent> created;
    // Built before anything is moved, so a failure here leaves the block unchanged.
    if (!CBlock::NewEvent(created) || !created->SetRecord(rec, withExtension)) return nullptr;
    BlockInfo info = blk->GetInfo();
    auto lock = LockOf(this);
    if (rec.time < info.start) {
        MeasureBeatTick mbt;
        m_meterMap.TickToMeasure(rec.time, mbt);
        // Beats count from 1, so beat 1 with tick 0 is the start of the measure.
        mbt.beat = 1;
        mbt.tick = 0;
        const std::int32_t start = std::max(0, m_meterMap.MeasureToTick(mbt));
        if (start < info.start) {
            // Events are timed from the block's start, so they move later by as much as the start
            // moves earlier and keep their song time. For a block at 7680 and a record at 5000 in
            // 4/4, the start becomes 3840, the old events move by 3840 and the new one gets 1160.
            const std::int32_t shift = info.start - start;
            for (CSongEvent* ev : blk->GetEventList()) ev->SetTime(ClampToTick(static_cast<std::int64_t>(ev->GetTime()) + shift));
            blk->MarkEventsChanged();
            info.start = start;
        }
    }
    // A negative song time ends up at the block's start.
    created->SetTime(ClampToTick(std::max<std::int64_t>(0, static_cast<std::int64_t>(rec.time) - info.start)));
    // The raw pointer is kept because AddEvent takes over the owner, and the end and the notice
    // still need the event.
    CSongEvent* ev = created.get();
    const qv::Position pos = blk->AddEvent(created);
    if (!pos) {
        blk->SetInfo(info, 0);  // the events were shifted
        return nullptr;
    }
    std::uint32_t flags = 0x80000000u | kNoticeContent | kNoticeFields | kFieldStart;
    const std::int32_t end =
        ClampToTick(static_cast<std::int64_t>(info.start) + ev->GetTime() + static_cast<std::int64_t>(ev->GetDuration()));
    // The end only grows, as in ExtendBlockEnd, but here no step stores the old one.
    if (end > info.end) {
        info.end = end;
        flags |= kNoticeFields | kFieldEnd;
    }
    // Start and end are written while the lock is still held, so nobody who takes it sees shifted
    // events with the old start.
    blk->SetInfo(info, 0);
    // Released before the notices go out, so they are not sent under this lock.
    lock.unlock();
    // The history holds nothing of this change, so the document is marked as changed by other
    // means.
    m_unrecordedChange = true;
    UpdateNotice(EditNotice(kNoticeLevelBlock, flags, {track, block}));
    DocChangeNotice n = EditNotice(kNoticeLevelEvent, 0x80000000u | kNoticeAdded, {}, {track, block, pos});
    MarkConductorEvent(track, ev->GetRecord(), nullptr, n);
    UpdateNotice(n);
    return pos;
}
