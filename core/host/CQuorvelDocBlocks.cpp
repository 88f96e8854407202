// CQuorvelDoc: block editing and the upkeep of reference blocks.
#include "host/CQuorvelDoc.h"

#include "base/ByteString.h"
#include "base/Cp932.h"
#include "host/CBlock.h"
#include "host/CTrack.h"
#include "work/MpRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Both positions have to match, and the type has to say reference, so an ordinary block never
// counts as a link whatever its two reference fields hold.
bool RefersTo(const CBlock& blk, qv::Position track, qv::Position block)
{
    const BlockInfo& info = blk.GetInfo();
    return info.type == kBlockReference && info.refTrack == track && info.refBlock == block;
}

} // namespace

// ---- Internal operations

qv::Position CQuorvelDoc::AddBlockToTrack(CTrack& track, const BlockInfo& info, int withColour)
{
    std::unique_ptr<CBlock> block;
    if (!track.NewBlock(block)) return nullptr;
    // The record is set before the block joins the track, because the track places blocks by their
    // start.
    block->SetInfo(info, withColour);
    // No undo step, name or notice comes from here; InsertBlock adds those once it has the
    // position.
    return track.AddBlock(block);
}

// The counter moves on only when a name is handed out, so a block that arrives with its own name
// uses up no number. With the counter at 1, two unnamed blocks become Block1 and Block2.
void CQuorvelDoc::EnsureBlockName(CBlock& block)
{
    if (!block.GetName().empty()) return;
    block.SetName(qv::Format("Block%d", m_settings.blockNameCounter));
    ++m_settings.blockNameCounter;
}

// Only the live tracks are searched. A reference kept in a deleted track does not count here,
// although RetargetReferences still updates it.
int CQuorvelDoc::IsBlockReferenced(qv::Position track, qv::Position block) const
{
    for (const CTrack* t : m_tracks)
        for (const CBlock* blk : t->GetBlockList())
            if (RefersTo(*blk, track, block)) return 1;
    return 0;
}

// Gives the live references to one block a new length, measured from their own starts. A reference
// at 3840 with length 1440 ends at 5280. It stops with 0 when a step cannot be recorded;
// references handled before that keep their new end and their step.
int CQuorvelDoc::SetReferenceLengths(qv::Position track, qv::Position block, std::int32_t length)
{
    for (qv::Position t = m_tracks.GetHeadPosition(); t;) {
        // The position is saved because GetNext moves t on before the track is used; the inner
        // loop does the same for the block.
        const qv::Position owner = t;
        CTrack* ownerTrack = m_tracks.GetNext(t);
        for (qv::Position b = ownerTrack->GetBlockList().GetHeadPosition(); b;) {
            const qv::Position refPos = b;
            CBlock* blk = ownerTrack->GetBlockList().GetNext(b);
            if (!RefersTo(*blk, track, block)) continue;
            BlockInfo info = blk->GetInfo();
            // The step stores the end as it was, so it is taken before info.end is overwritten.
            if (!AddUndoStep({kUndoBlockEnd, UndoRecord::Pos(owner), UndoRecord::Pos(refPos), UndoRecord::Pos(track),
                              UndoRecord::Pos(block), ownerTrack->GetInfo().type, info.end}))
                return 0;
            // The sum is made in 64 bits and then clamped, so a late start with a great length
            // cannot wrap around.
            info.end = ClampToTick(static_cast<std::int64_t>(info.start) + std::max(length, blk->GetLatestEventEnd()));
            blk->SetInfo(info, 0);
        }
    }
    return 1;
}

// Moves the live references to one block into the kept blocks, with a remove step for each, so
// that undo can link them in again. With skipOwnTrack set, references lying in the same track as
// the block are left alone; RemoveBlock passes false and takes those too.
int CQuorvelDoc::RemoveReferencesTo(qv::Position track, qv::Position block, bool skipOwnTrack)
{
    for (qv::Position t = m_tracks.GetHeadPosition(); t;) {
        const qv::Position owner = t;
        CTrack* ownerTrack = m_tracks.GetNext(t);
        if (skipOwnTrack && owner == track) continue;
        for (qv::Position b = ownerTrack->GetBlockList().GetHeadPosition(); b;) {
            // GetNext has already moved b past this block, so unlinking refPos does not disturb
            // the walk.
            const qv::Position refPos = b;
            CBlock* blk = ownerTrack->GetBlockList().GetNext(b);
            if (!RefersTo(*blk, track, block)) continue;
            const qv::Position kept = UnlinkToKept(*ownerTrack, refPos);
            if (!kept) return 0;
            if (!AddUndoStep({kUndoBlockRemove, UndoRecord::Pos(owner), UndoRecord::Pos(refPos), UndoRecord::Pos(track),
                              UndoRecord::Pos(block), ownerTrack->GetInfo().type, 0}))
                return 0;
            // The step above was recorded under the old position, which is why the remap to the
            // kept one follows it.
            RemapBlockPosition(refPos, kept);
            ForgetBlockSelection(refPos, false);
            UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeRemoved, {owner, refPos}));
        }
    }
    return 1;
}

// The callback may rewrite the record of the block it is given, but must not add or remove blocks
// or tracks, since the loops are still walking those lists.
template <class Fn>
void CQuorvelDoc::ForEachTrackedReference(Fn fn)
{
    // A deleted track keeps its reference blocks for undo, so they follow too.
    for (const auto* list : {&m_tracks, &m_keptTracks})
        for (CTrack* t : *list)
            for (CBlock* blk : t->GetBlockList())
                if (blk->GetInfo().type == kBlockReference) fn(*blk);
}

// Points the links at a block's new place after a move. The references get no step of their own:
// the move step names both the old and the new place, and undoing it leads them back.
void CQuorvelDoc::RetargetReferences(qv::Position oldTrack, qv::Position oldBlock, qv::Position newTrack,
                                     qv::Position newBlock)
{
    ForEachTrackedReference([&](CBlock& blk) {
        if (!RefersTo(blk, oldTrack, oldBlock)) return;
        BlockInfo info = blk.GetInfo();
        info.refTrack = newTrack;
        info.refBlock = newBlock;
        blk.SetInfo(info, 0);
    });
}

// Rewrites only the track half of the links, for a track whose position changed while its blocks
// kept theirs. Testing refTrack alone covers references to any block of that track.
void CQuorvelDoc::RetargetReferenceTrack(qv::Position oldTrack, qv::Position newTrack)
{
    ForEachTrackedReference([&](CBlock& blk) {
        if (blk.GetInfo().refTrack != oldTrack) return;
        BlockInfo info = blk.GetInfo();
        info.refTrack = newTrack;
        blk.SetInfo(info, 0);
    });
}

// Makes the block end where its first text item ends in real time. For an item from 10000000 to
// 30000000 in a block at tick 960, with 500000 microseconds per beat, the end lies 2 s later, at
// 960 + 3840 = 4800.
void CQuorvelDoc::FitBlockToTimedItem(qv::Position track, qv::Position block, CBlock& blk, bool record)
{
    const qv::LivePtrList<CSongEvent>* list =
        blk.GetInfo().type == kBlockReference ? blk.GetExternalEventList() : &blk.GetEventList();
    if (!list) return;
    for (const CSongEvent* ev : *list) {
        // Data shorter than the structure is passed over, so the copy below never reads past its
        // end.
        if (ev->GetKind() != kSongText || ev->GetDataLength() < sizeof(MPEVENT_TEXT)) continue;
        MPEVENT_TEXT item;
        std::memcpy(&item, ev->GetData(), sizeof item);
        // An item whose end is not after its start counts as length 0, and the block then ends
        // where the item begins.
        const std::int64_t length = item.end > item.start ? item.end - item.start : 0;
        BlockInfo info = blk.GetInfo();
        const std::int64_t startTime = TickToRealTime(ClampToTick(static_cast<std::int64_t>(info.start) + ev->GetTime()));
        // Comparing with the room left below INT64_MAX avoids an addition that could overflow.
        const std::int64_t endTime = length > INT64_MAX - startTime ? INT64_MAX : startTime + length;
        const std::int32_t end = RealTimeToTick(endTime);
        if (end != info.end) {
            // Without a step the change cannot be undone, so the document is marked as changed
            // outside the history.
            if (!record)
                m_unrecordedChange = true;
            else if (!AddUndoStep({kUndoBlockEnd, UndoRecord::Pos(track), UndoRecord::Pos(block),
                                   UndoRecord::Pos(info.refTrack), UndoRecord::Pos(info.refBlock), 0, info.end}))
                return;
            info.end = end;
            blk.SetInfo(info, 0);
            UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeFields | kFieldEnd, {track, block}));
        }
        // The first usable item decides; later ones in the list are not looked at.
        return;
    }
}

// ---- Block operations

qv::Position CQuorvelDoc::InsertBlock(qv::Position track, const BlockInfo& info, int withColour, int flags)
{
    CTrack* t = TrackAt(track);
    if (!t || IsConductor(track)) return nullptr;
    // Only an ordinary block may be the target, so links are one step deep and ResolvedBlock needs
    // to follow just one.
    if (info.type == kBlockReference) {
        BlockInfo referenced;
        if (!GetBlockInfo(info.refTrack, info.refBlock, referenced) || referenced.type != kBlockOrdinary)
            return nullptr;
    }
    // A step has to be recorded, so an undo group must be open.
    if (m_undoLevel <= 0) return nullptr;
    const std::int32_t trackType = t->GetInfo().type;  // kept for undo when it changes below
    if (trackType != kTrackMidi && trackType != kTrackTimedItems) {
        // A track of another kind is turned into a MIDI track only while it is empty. The step
        // below carries both the new and the former type.
        if (!t->GetBlockList().IsEmpty()) return nullptr;
        TrackInfo ti = t->GetInfo();
        ti.type = kTrackMidi;
        t->SetInfo(ti, 0);
        UpdateNotice(EditNotice(kNoticeLevelTrack, kFieldType, {track}));
    }
    const qv::Position pos = AddBlockToTrack(*t, info, withColour);
    if (!pos) return nullptr;
    // Naming waits until the block has its place, so a failed insertion uses up no number.
    EnsureBlockName(*t->GetBlockList().GetAt(pos));
    if (!AddUndoStep({kUndoBlockInsert, UndoRecord::Pos(track), UndoRecord::Pos(pos), UndoRecord::Pos(info.refTrack),
                      UndoRecord::Pos(info.refBlock), t->GetInfo().type, trackType}))
        return nullptr;
    UpdateNotice(EditNotice(kNoticeLevelBlock, 0x80000000u | kNoticeAdded, {}, {track, pos}));
    // Bit 4 also selects the new block and sends a second notice of the selection kind, after the
    // one for the added block.
    if (flags & 4) {
        SelectBlock(track, pos);
        DocChangeNotice s;
        s.kind = MpGuid(MPGUID_NOTICE_SELECTION);
        s.level = kNoticeLevelBlock;
        s.flags = 0x80000000u;
        s.oldTrack = track;
        s.oldBlock = pos;
        UpdateNotice(s);
    }
    return pos;
}

// Takes a block out of its track but keeps the object for undo. References to it go first, each
// with its own step, so undo, which runs backwards, restores the block before the references that
// need it.
int CQuorvelDoc::RemoveBlock(qv::Position track, qv::Position block)
{
    CTrack* t = TrackAt(track);
    CBlock* blk = BlockAt(track, block);
    if (!blk || IsConductor(track) || m_undoLevel <= 0) return 0;
    // Copied, since the step still needs the reference fields after the block is unlinked.
    const BlockInfo info = blk->GetInfo();
    if (info.type == kBlockOrdinary && IsBlockReferenced(track, block)) {
        m_changeFlags |= kChangedReferencedRemoved;
        if (!RemoveReferencesTo(track, block, false)) return 0;
    }
    const qv::Position kept = UnlinkToKept(*t, block);
    if (!kept) return 0;
    if (!AddUndoStep({kUndoBlockRemove, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(info.refTrack),
                      UndoRecord::Pos(info.refBlock), t->GetInfo().type, 0}))
        return 0;
    RemapBlockPosition(block, kept);
    ForgetBlockSelection(block, true);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeRemoved, {track, block}));
    return 1;
}

// Returns the block's position in the destination, and callers must go on with that one: even a
// move within one track takes the block out and adds it again, as its place depends on its start.
qv::Position CQuorvelDoc::MoveBlock(qv::Position srcTrack, qv::Position block, qv::Position dstTrack,
                                    std::int32_t newStart)
{
    CTrack* src = TrackAt(srcTrack);
    CTrack* dst = TrackAt(dstTrack);
    if (!BlockAt(srcTrack, block) || !dst || IsConductor(srcTrack) || IsConductor(dstTrack)) return nullptr;
    if (newStart < 0) newStart = 0;
    if (m_undoLevel <= 0) return nullptr;
    std::unique_ptr<CBlock> moving = src->RemoveBlockAt(block);
    CBlock* blk = moving.get();
    BlockInfo info = blk->GetInfo();
    const std::int32_t oldStart = info.start;
    // The length is kept. A block at 3840..4800 moved to -500 starts at 0 and ends at 4800 + 0 -
    // 3840 = 960.
    info.end = ClampToTick(static_cast<std::int64_t>(info.end) + newStart - oldStart);
    info.start = newStart;
    blk->SetInfo(info, 0);
    const qv::Position pos = dst->AddBlock(moving);
    if (!pos) {
        // Kept aside so that nothing is lost.
        const qv::Position kept = KeepBlock(blk);
        // Ownership is given up only when the kept list took the block; otherwise the pointer
        // frees it on return.
        if (kept) moving.release();
        RemapBlockPosition(block, kept);
        ForgetBlockSelection(block, true);
        return nullptr;
    }
    if (!AddUndoStep({kUndoBlockMove, UndoRecord::Pos(srcTrack), UndoRecord::Pos(block), UndoRecord::Pos(dstTrack),
                      UndoRecord::Pos(pos), dst->GetInfo().type, oldStart}))
        return nullptr;
    RemapBlockPosition(block, pos);
    RetargetReferences(srcTrack, block, dstTrack, pos);
    RekeyBlockSelection(block, dstTrack, pos);
    MoveEventSelectionBlock(block, dstTrack, pos);
    // The tempo may differ at the new start, so the same real time can span another number of
    // ticks.
    FitBlockToTimedItem(dstTrack, pos, *blk);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeMovedTrack, {srcTrack, block}, {dstTrack, pos}));
    return pos;
}

int CQuorvelDoc::SetBlockEnd(qv::Position track, qv::Position block, std::int32_t end)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk || IsConductor(track) || m_undoLevel <= 0) return 0;
    BlockInfo info = blk->GetInfo();
    // A reference takes its length from its target through SetReferenceLengths, not from a caller.
    if (info.type == kBlockReference) return 0;
    if (!AddUndoStep({kUndoBlockEnd, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(info.refTrack),
                      UndoRecord::Pos(info.refBlock), 0, info.end}))
        return 0;
    // The end cannot fall before the last event's end: asking for 1000 when a note ends at 1440
    // gives 1440.
    info.end = std::max(end, ClampToTick(static_cast<std::int64_t>(info.start) + blk->GetLatestEventEnd()));
    blk->SetInfo(info, 0);
    SetReferenceLengths(track, block, ClampToTick(static_cast<std::int64_t>(info.end) - info.start));
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeFields | kFieldEnd, {track, block}));
    return 1;
}

// Splits a changed record into the edits that make it up and returns the block's final position,
// or null when a change is refused. Start, type and end go through the recorded operations; name,
// colour and mute are written directly.
qv::Position CQuorvelDoc::SetBlockInfo(qv::Position track, qv::Position block, const BlockInfo& info, int withColour)
{
    const CBlock* blk = BlockAt(track, block);
    if (!blk || IsConductor(track)) return nullptr;
    const BlockInfo cur = blk->GetInfo();
    std::uint32_t flags = 0;
    bool unlink = false;
    if (info.type != cur.type) {
        // The one change of type allowed is from reference to ordinary.
        if (cur.type != kBlockReference || info.type != kBlockOrdinary) return nullptr;
        flags |= kNoticeFields | kFieldType;
        unlink = true;
    }
    if (info.start != cur.start) flags |= kNoticeFields | kFieldStart;
    if (info.end != cur.end) flags |= kNoticeFields | kFieldEnd;
    if (info.mute != cur.mute) flags |= kNoticeFields | kFieldMute;
    if (!unlink && (info.refTrack != cur.refTrack || info.refBlock != cur.refBlock)) return nullptr;
    // An empty name stays empty: the replacement text is not among the resources.
    const bool renamed = qv::Cp932::Compare(info.name, cur.name) != 0;
    const bool recoloured = withColour && info.colour != cur.colour;
    if (renamed) flags |= kNoticeFields | kFieldName;
    if (recoloured) flags |= kNoticeFields | kFieldColour;

    qv::Position pos = block;
    // The move comes first because it shifts the end and may change the position. When only the
    // start differs, the length is kept: 0..1920 with start 960 becomes 960..2880.
    if (flags & kFieldStart) {
        pos = MoveBlock(track, pos, track, info.start);
        if (!pos) return nullptr;
    }
    // Unlinking has to precede the end, since SetBlockEnd refuses a reference.
    if (unlink && !UnlinkReferenceBlock(track, pos)) return nullptr;
    if ((flags & kFieldEnd) && !SetBlockEnd(track, pos, info.end)) return nullptr;

    if (flags & (kFieldName | kFieldColour | kFieldMute)) {
        // Only the fields that record no step; start, end and type are set above.
        CBlock* target = BlockAt(track, pos);
        // Read afresh, so the start and end that the steps above settled on are not overwritten by
        // the caller's values.
        BlockInfo next = target->GetInfo();
        next.name = info.name;
        next.mute = info.mute;
        next.colour = info.colour;
        target->SetInfo(next, withColour);
        if (renamed || recoloured) {
            m_nameOrColourChanged = true;
            m_unrecordedChange = true;
        }
        UpdateNotice(EditNotice(kNoticeLevelBlock, flags, {track, pos}));
    }
    return pos;
}

// Turns a reference into an ordinary block holding copies of its target's events. It returns 0 for
// a block that is not a reference or whose target is not an ordinary block.
int CQuorvelDoc::UnlinkReferenceBlock(qv::Position track, qv::Position block)
{
    CBlock* blk = BlockAt(track, block);
    if (!blk || IsConductor(track) || m_undoLevel <= 0) return 0;
    BlockInfo info = blk->GetInfo();
    const CBlock* referenced = info.type == kBlockReference ? BlockAt(info.refTrack, info.refBlock) : nullptr;
    if (!referenced || referenced->GetInfo().type != kBlockOrdinary) return 0;
    // Saved before the fields are cleared, because the step needs them to restore the link.
    const qv::Position oldRefTrack = info.refTrack;
    const qv::Position oldRefBlock = info.refBlock;
    info.type = kBlockOrdinary;
    info.refTrack = nullptr;
    info.refBlock = nullptr;
    // The type has to be ordinary before the copying starts: InsertEvent refuses to add to a
    // reference.
    blk->SetInfo(info, 0);
    if (!AddUndoStep({kUndoBlockUnlink, UndoRecord::Pos(track), UndoRecord::Pos(block), UndoRecord::Pos(oldRefTrack),
                      UndoRecord::Pos(oldRefBlock)}))
        return 0;
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeContent | kNoticeFields | kFieldType, {track, block}));
    auto lock = LockOf(this);
    // Each copy records its own insert step after the unlink step, so undo takes the events out
    // first and then restores the link.
    for (const CSongEvent* ev : referenced->GetEventList())
        if (!InsertEvent(track, block, ev->GetRecord(), 0, 0)) return 0;
    return 1;
}
