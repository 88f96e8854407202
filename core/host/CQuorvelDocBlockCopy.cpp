// CQuorvelDoc: block copy, merge and split, the direct block setters and the fitting of
// timed-item blocks.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CEventSortList.h"
#include "host/CTrack.h"
#include "host/OwnedSongRecord.h"
#include "work/MpRecords.h"

#include <cstring>

namespace {

// The timed item of a text event; false when the event holds none.
bool ReadTimedItem(const CSongEvent& ev, MPEVENT_TEXT& item)
{
    // The length is checked first because the copy below reads a whole item from the event's data.
    if (ev.GetKind() != kSongText || ev.GetDataLength() < sizeof item) return false;
    std::memcpy(&item, ev.GetData(), sizeof item);
    return true;
}

// The record of ev with the timed item's start and end replaced.
OwnedSongRecord WithSpan(const CSongEvent& ev, const MPEVENT_TEXT& item, std::int64_t start, std::int64_t end)
{
    // Only the leading item bytes are overwritten, so data after them stays. The event must have
    // passed ReadTimedItem, which proves that its data is long enough for the item.
    OwnedSongRecord r(ev.GetRecord());
    MPEVENT_TEXT span = item;
    span.start = start;
    span.end = end;
    std::memcpy(r.bytes.data(), &span, sizeof span);
    return r;
}

} // namespace

// Builds the copy completely before handing it to the target track, so a failed event copy adds no
// block. Returns the new block's position, or null when the copy is refused or fails. Conductor
// tracks are refused on both sides, and so is any copy while the undo level is zero or less.
qv::Position CQuorvelDoc::CopyBlock(qv::Position srcTrack, qv::Position block, qv::Position dstTrack,
                                    std::int32_t newStart)
{
    const CTrack* src = TrackAt(srcTrack);
    CTrack* dst = TrackAt(dstTrack);
    const CBlock* from = BlockAt(srcTrack, block);
    if (!from || !dst || IsConductor(srcTrack) || IsConductor(dstTrack) || m_undoLevel <= 0) return nullptr;
    const std::int32_t srcType = src->GetInfo().type;
    const std::int32_t typeBefore = dst->GetInfo().type;
    // A track that already holds blocks accepts only its own type; an empty one takes over the
    // source's type further down.
    if (typeBefore != srcType && !dst->GetBlockList().IsEmpty()) return nullptr;
    if (newStart < 0) newStart = 0;

    BlockInfo info = from->GetInfo();
    info.name.clear();
    // The length is kept and the sum is done in 64 bits before clamping: a block from 480 to 960
    // copied to 1920 ends at 2400.
    info.end = ClampToTick(static_cast<std::int64_t>(info.end) + newStart - info.start);
    info.start = newStart;
    std::unique_ptr<CBlock> copy;
    if (!dst->NewBlock(copy)) return nullptr;
    copy->SetInfo(info, 1);
    // Other block types carry no events over; their copy consists of the block info alone,
    // including its reference track and block.
    if (info.type == kBlockOrdinary) {
        for (const CSongEvent* ev : from->GetEventList()) {
            std::unique_ptr<CSongEvent> e;
            if (!CBlock::NewEvent(e) || !e->SetRecord(ev->GetRecord(), 0)) return nullptr;
            e->SetTime(ev->GetTime());  // a text item keeps its time through SetRecord
            if (!copy->AddEvent(e)) return nullptr;
        }
    }
    if (typeBefore != srcType) {
        TrackInfo ti = dst->GetInfo();
        ti.type = srcType;
        dst->SetInfo(ti, 0);
        UpdateNotice(EditNotice(kNoticeLevelTrack, kFieldType, {dstTrack}));
    }
    // The plain pointer is taken before AddBlock receives the owning one, because the block is
    // still needed for naming and fitting.
    CBlock* blk = copy.get();
    const qv::Position pos = dst->AddBlock(copy);
    if (!pos) return nullptr;
    EnsureBlockName(*blk);
    // The step carries both the new and the former track type, since the insertion may have
    // changed the type as well.
    if (!AddUndoStep({kUndoBlockInsert, UndoRecord::Pos(dstTrack), UndoRecord::Pos(pos), UndoRecord::Pos(info.refTrack),
                      UndoRecord::Pos(info.refBlock), srcType, typeBefore}))
        return nullptr;
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeCopied, {srcTrack, block}, {dstTrack, pos}));
    FitBlockToTimedItem(dstTrack, pos, *blk);
    return pos;
}

// Inserts copies of the source block's events into the target block and leaves the source as it
// was. Returns 1 on success and 0 otherwise.
int CQuorvelDoc::MergeBlock(qv::Position srcTrack, qv::Position srcBlock, qv::Position dstTrack,
                            qv::Position dstBlock, std::int32_t time)
{
    if (srcBlock == dstBlock) return 0;
    const CTrack* src = TrackAt(srcTrack);
    const CTrack* dst = TrackAt(dstTrack);
    const CBlock* from = BlockAt(srcTrack, srcBlock);
    const CBlock* into = BlockAt(dstTrack, dstBlock);
    if (!from || !into || IsConductor(srcTrack) || IsConductor(dstTrack)) return 0;
    if (time < 0) time = 0;
    if (m_undoLevel <= 0) return 0;
    const BlockInfo& fromInfo = from->GetInfo();
    const BlockInfo& intoInfo = into->GetInfo();
    const std::int32_t type = src->GetInfo().type;
    // Both blocks must be ordinary, on tracks of one type that is not timed items, and the merge
    // point may not precede the target's start. This refusal alone is also reported through the
    // change flags.
    if (type != dst->GetInfo().type || type == kTrackTimedItems || fromInfo.type != kBlockOrdinary ||
        intoInfo.type != kBlockOrdinary || time < intoInfo.start) {
        m_changeFlags |= kRefusedMerge;
        return 0;
    }
    auto lock = LockOf(this);
    // The target grows only if the merged length passes its end: a source from 200 to 700 merged
    // at 1000 reaches 1500, so a target ending at 1200 is extended and one ending at 2000 is not.
    const std::int64_t covered = static_cast<std::int64_t>(time) + fromInfo.end - fromInfo.start;
    if (covered > intoInfo.end && !SetBlockEnd(dstTrack, dstBlock, ClampToTick(covered))) return 0;
    // Event times count from their block's start, so the shift does too: merging at 1000 into a
    // block starting at 960 moves an event from 10 to 50.
    const std::int64_t shift = static_cast<std::int64_t>(time) - intoInfo.start;
    for (const CSongEvent* ev : from->GetEventList()) {
        SongEventRecord rec = ev->GetRecord();
        rec.time = ClampToTick(rec.time + shift);
        if (!InsertEvent(dstTrack, dstBlock, rec, 0, 0)) return 0;
    }
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeContent, {dstTrack, dstBlock}));
    return 1;
}

// Creates a second block from the split point to the old end, moves the later events there, cuts
// those that cross the point, and finally shortens the original. Returns 1 on success and 0
// otherwise.
int CQuorvelDoc::SplitBlock(qv::Position track, qv::Position block, std::int32_t time)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk || IsConductor(track)) return 0;
    if (time < 0) time = 0;
    if (m_undoLevel <= 0) return 0;
    // Taken by value, so the original start stays at hand while the edits below run.
    const BlockInfo info = blk->GetInfo();
    // A split point past the end would leave a block ending before it starts.
    if (info.type != kBlockOrdinary || info.start >= time || time > info.end) return 0;
    BlockInfo rest = info;
    rest.name.clear();
    rest.start = time;
    const qv::Position restPos = InsertBlock(track, rest, 1, 0);
    if (!restPos) return 0;
    // Event times are relative to the block: splitting a block that starts at 480 at time 1200
    // gives an offset of 720.
    const std::int32_t offset = ClampToTick(static_cast<std::int64_t>(time) - info.start);

    auto lock = LockOf(this);
    // The events from the split point on, taken from the last back and gathered in their order.
    CEventSortList moved;
    const auto& events = blk->GetEventList();
    // The walk stops at the first event before the offset, which relies on the list being in time
    // order.
    for (qv::Position pos = events.GetTailPosition(); pos && events.GetAt(pos)->GetTime() >= offset;) {
        const qv::Position here = pos;
        // GetPrev steps pos back before the event is removed, so the walk never continues from a
        // removed position.
        std::unique_ptr<CSongEvent> copy = CopyEvent(*events.GetPrev(pos));
        if (!copy) return 0;
        copy->SetTime(copy->GetTime() - offset);
        // Events arrive last to first, so putting each before those of equal time restores their
        // original order.
        if (!RemoveEvent(track, block, here, 1) || !moved.InsertBeforeSameTime(copy)) return 0;
    }
    for (const CSongEvent* ev : moved.GetList())
        if (!InsertEvent(track, restPos, ev->GetRecord(), 1, 0)) return 0;

    // Notes crossing the split point end there; a timed item crossing it is cut, its remainder
    // starting the new block.
    const std::int64_t splitReal = TickToRealTime(time);
    for (qv::Position pos = events.GetHeadPosition(); pos;) {
        const qv::Position here = pos;
        const CSongEvent* ev = events.GetNext(pos);
        const std::int64_t end = static_cast<std::int64_t>(ev->GetTime()) + ev->GetDuration();
        if (end > offset) {
            OwnedSongRecord r(ev->GetRecord());
            // An event at 600 lasting 300 ends at 900; with an offset of 720 its length becomes
            // 120.
            const std::int32_t gate = offset - ev->GetTime();
            // Notes keep their length in the gate field; the other events that have a duration get
            // it written to data bytes 4 to 7, lowest byte first, so 300 becomes 44, 1, 0, 0.
            if (r.rec.kind == kSongNoteOn) r.rec.gate = gate;
            else
                for (int i = 0; i < 4; ++i) r.bytes[4 + i] = static_cast<std::uint8_t>(gate >> (8 * i));
            if (!ReplaceEvent(track, block, here, r.rec, 0)) return 0;
            continue;
        }
        MPEVENT_TEXT item;
        if (!ReadTimedItem(*ev, item)) continue;
        const std::int64_t itemReal = TickToRealTime(ClampToTick(static_cast<std::int64_t>(info.start) + ev->GetTime()));
        // An item whose end does not lie after its start counts as having no length.
        const std::int64_t length = item.end > item.start ? item.end - item.start : 0;
        if (itemReal + length <= splitReal) continue;
        // The cut is carried from song time into the item's own range. An item spanning 1000 to
        // 4000, placed at 5000 and split at 7000, is cut at 3000: the head keeps 1000 to 3000 and
        // the remainder 3000 to 4000.
        const std::int64_t cut = item.start + (splitReal - itemReal);
        OwnedSongRecord remainder = WithSpan(*ev, item, cut, item.end);
        remainder.rec.time = 0;
        const OwnedSongRecord head = WithSpan(*ev, item, item.start, cut);
        // The remainder first: both records point to the item's string, which the cut renews.
        if (!InsertEvent(track, restPos, remainder.rec, 1, 0) || !ReplaceEvent(track, block, here, head.rec, 0))
            return 0;
    }
    lock.unlock();

    // The end moves last, once later events have left and crossing ones are cut. The info is read
    // afresh so that changes made by those edits are not overwritten with the earlier copy.
    BlockInfo shortened = blk->GetInfo();
    shortened.end = time;
    return SetBlockInfo(track, block, shortened, 0) ? 1 : 0;
}

// The member pointer selects which 32-bit field to write, so the direct setters share one path. No
// undo step is added here; the change is marked as unrecorded instead, and the value is stored
// without a range check.
int CQuorvelDoc::SetBlockFieldDirect(qv::Position track, qv::Position block, std::int32_t BlockInfo::*field,
                                     std::int32_t value, const DocChangeNotice& notice)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk) return 0;
    BlockInfo info = blk->GetInfo();
    info.*field = value;
    blk->SetInfo(info, 0);
    m_unrecordedChange = true;
    UpdateNotice(notice);
    return 1;
}

int CQuorvelDoc::SetBlockEndDirect(qv::Position track, qv::Position block, std::int32_t end)
{
    DocChangeNotice n = EditNotice(kNoticeLevelBlock, 0x80000000u | kNoticeFields | kFieldEnd, {track, block});
    // This setter replaces the notice's kind with the one for block ends, while the mute setter
    // sends the notice as EditNotice builds it.
    n.kind = MpGuid(MPGUID_NOTICE_BLOCKEND);
    return SetBlockFieldDirect(track, block, &BlockInfo::end, end, n);
}

int CQuorvelDoc::SetBlockMuteDirect(qv::Position track, qv::Position block, std::int32_t mute)
{
    return SetBlockFieldDirect(track, block, &BlockInfo::mute, mute,
                               EditNotice(kNoticeLevelBlock, kNoticeFields | kFieldMute, {track, block}));
}

void CQuorvelDoc::FitAllTimedItemBlocks()
{
    // Counted once for the whole pass, however many blocks are fitted.
    ++m_editGeneration;
    for (qv::Position t = m_tracks.GetHeadPosition(); t;) {
        const qv::Position trackPos = t;
        const CTrack* trk = m_tracks.GetNext(t);
        if (trk->GetInfo().type != kTrackTimedItems) continue;
        for (qv::Position b = trk->GetBlockList().GetHeadPosition(); b;) {
            // The position is saved because GetNext, called within the argument list below, moves
            // b on to the next block.
            const qv::Position blockPos = b;
            FitBlockToTimedItem(trackPos, blockPos, *trk->GetBlockList().GetNext(b), false);
        }
    }
}
