// CQuorvelDoc: undo groups, records and their replay.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"

#include <new>

namespace {

// The host's out-of-memory message.
constexpr unsigned kOutOfMemoryMessage = 0xF023;

// Only the kind is set, so whoever receives the notice learns that the history changed, not how,
// and has to ask the document for the index, the level and the names.
DocChangeNotice HistoryNotice()
{
    DocChangeNotice n;
    n.kind = MpGuid(MPGUID_NOTICE_UNDO);
    return n;
}

// Records hold positions as integers, which lets one record layout serve tracks, blocks and events
// alike. This turns a field back into a position.
qv::Position P(std::intptr_t v) { return UndoRecord::Pos(v); }

// The list holds bare pointers, so the objects are deleted here. Until RemoveAll has run, the list
// still holds pointers to deleted objects and must not be read.
template <class T>
void DeleteAll(qv::LivePtrList<T>& list)
{
    for (T* p : list) delete p;
    list.RemoveAll();
}

// Null means there was no memory for the list node. The object then still belongs to the caller,
// which is why callers give up their ownership only after a position has come back.
template <class T>
qv::Position Keep(qv::LivePtrList<T>& list, T* p)
{
    try {
        return list.AddTail(p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// ---- Groups

bool CQuorvelDoc::BeginUndoGroup(const qv::ByteString& name)
{
    ++m_editGeneration;
    // A nested group adds nothing to the history: its name is dropped, its records go to the
    // outermost group, and only the level remembers that one more EndUndoGroup is due.
    if (m_undoLevel >= 1) {
        ++m_undoLevel;
        return true;
    }
    // A new edit ends the chance to redo. With four groups and index 1, groups 2 and 3 go, and the
    // new group takes place 2.
    DeleteUndoFrom(m_undoIndex + 1);
    try {
        m_history.push_back(std::make_unique<CUndo>());
    } catch (const std::bad_alloc&) {
        MessageBox(kOutOfMemoryMessage, 0x30);
        // The redo groups are already gone by now, and the level stays 0, so no record can be
        // added after this failure until another group is begun.
        ClearUndo();
        return false;
    }
    m_history.back()->SetName(name);
    m_undoLevel = 1;
    // After the cut above, the new group stands just behind the old index, so one step makes the
    // index name it.
    ++m_undoIndex;
    m_changeFlags = 0;
    return true;
}

// The end of an edit group passes true. Undo and Redo pass false, because a replay should give
// back just what its records hold. Each flag is cleared after its rebuild, so a flag raised again
// by the normalising goes with it.
void CQuorvelDoc::RebuildStaleMaps(bool normalise)
{
    if (m_changeFlags & kChangedMeter) {
        if (normalise) NormalizeMeters();
        BuildMeterMap();
        m_changeFlags &= ~kChangedMeter;
    }
    if (m_changeFlags & kChangedTempo) {
        if (normalise) RemoveDuplicateTempos(0);
        BuildTempoList();
        m_changeFlags &= ~kChangedTempo;
    }
    if (m_changeFlags & kChangedKey) {
        BuildKeySigList();
        m_changeFlags &= ~kChangedKey;
    }
}

void CQuorvelDoc::EndUndoGroup()
{
    if (m_undoLevel <= 0) return;
    // This runs while the level is still above 0, so steps recorded during the normalising would
    // land in the group being closed. Inner groups do it too, which gives the rest of the outer
    // group fresh maps.
    RebuildStaleMaps(true);
    m_changeFlags &= ~kRefusals;
    if (m_undoLevel >= 2) {
        --m_undoLevel;
        return;
    }
    // Only the outermost end gets here. A group without records is taken out again and the index
    // steps back, so an edit that did nothing leaves no entry to undo and does not mark the
    // document as modified.
    if (const CUndo* group = GroupAt(m_undoIndex)) {
        if (group->GetCount() > 0) {
            SetModifiedFlag(true);
        } else {
            m_history.erase(m_history.begin() + m_undoIndex);
            --m_undoIndex;
        }
    }
    UpdateNotice(HistoryNotice());
    // The level falls to 0 only after the notice, so an Undo or Redo called from within it is
    // refused.
    m_undoLevel = 0;
}

// A history that lacks one step can't be replayed correctly, so a failure inside an open group
// costs the whole history, not just this record.
bool CQuorvelDoc::AddUndoStep(const UndoRecord& rec)
{
    if (AddUndoStepTo(OpenUndoGroup(), rec)) return true;
    DropUndoAfterFailure();
    return false;
}

// Outside a group the index names the last applied group, which is closed and must take no more
// records. The level tells the two cases apart.
CUndo* CQuorvelDoc::OpenUndoGroup()
{
    return m_undoLevel > 0 ? GroupAt(m_undoIndex) : nullptr;
}

// Returns false both without a group and without memory, and leaves the history as it is.
// AddUndoStep adds the clean-up.
bool CQuorvelDoc::AddUndoStepTo(CUndo* group, const UndoRecord& rec)
{
    if (!group) return false;
    try {
        group->Add(rec);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CQuorvelDoc::DropUndoAfterFailure()
{
    // A record offered outside any group is merely refused; the history made so far stays.
    if (m_undoLevel <= 0) return;
    // Closing comes first because ClearUndo zeroes the change flags, and maps still waiting for a
    // rebuild would stay stale. ClearUndo then sets the level to 0, so the EndUndoGroup calls
    // still due from outer callers return at once.
    EndUndoGroup();
    ClearUndo();
}

void CQuorvelDoc::ClearUndo()
{
    ++m_editGeneration;
    m_undoLevel = 0;
    m_undoIndex = -1;
    m_changeFlags = 0;
    // The records go before the kept objects, since they name positions on the kept lists and
    // would otherwise point at nodes that are gone.
    m_history.clear();
    DeleteAll(m_keptTracks);
    DeleteAll(m_keptBlocks);
    DeleteAll(m_keptEvents);
}

// A negative index clears everything, and an index at or past the end does nothing: with three
// groups, index 3 leaves all three.
void CQuorvelDoc::DeleteUndoFrom(int index)
{
    if (index < 0) index = 0;
    if (index < GetUndoGroupCount()) m_history.erase(m_history.begin() + index, m_history.end());
}

// Out-of-range indexes give null, so callers can pass m_undoIndex when it is -1, or m_undoIndex +
// 1 when there is nothing to redo, without a check of their own.
const CUndo* CQuorvelDoc::GetUndoGroup(int index) const
{
    return index >= 0 && index < GetUndoGroupCount() ? m_history[static_cast<std::size_t>(index)].get() : nullptr;
}

// The cast removes only the const that the shared lookup put on; this method is not const, so
// neither is the group.
CUndo* CQuorvelDoc::GroupAt(int index)
{
    return const_cast<CUndo*>(GetUndoGroup(index));
}

// Without such a group, out keeps its old value.
bool CQuorvelDoc::GetUndoNameAt(int index, qv::ByteString& out) const
{
    const CUndo* group = GetUndoGroup(index);
    if (!group) return false;
    out = group->GetName();
    return true;
}

bool CQuorvelDoc::GetUndoName(qv::ByteString& out) const
{
    return GetUndoNameAt(m_undoIndex, out);
}

bool CQuorvelDoc::GetRedoName(qv::ByteString& out) const
{
    return GetUndoNameAt(m_undoIndex + 1, out);
}

bool CQuorvelDoc::Undo()
{
    ++m_editGeneration;
    // An open group blocks the replay, since its records are still being collected.
    CUndo* group = m_undoLevel > 0 ? nullptr : GroupAt(m_undoIndex);
    if (!group) return false;
    // From here on the flags show only what this replay touches, so only those maps are rebuilt.
    m_changeFlags = 0;
    bool ok = true;
    // The records run backwards because a later one may build on an earlier one, such as an event
    // inserted into a block that was inserted just before it. The first failure stops the loop.
    for (int i = group->GetCount() - 1; i >= 0 && ok; --i) ok = Replay(*group->GetAt(i), true);
    // This is needed after a failure too, since records replayed before it may already have
    // changed the conductor's events.
    RebuildStaleMaps(false);
    if (!ok) {
        // A half replayed group fits neither direction any more, so the history is given up; the
        // song keeps what was replayed so far.
        ClearUndo();
        UpdateNotice(HistoryNotice());
        return false;
    }
    --m_undoIndex;
    // Index -1 means that every recorded change is undone, but a change made without a record
    // would still be in the song.
    if (m_undoIndex < 0 && !m_unrecordedChange) SetModifiedFlag(false);
    UpdateNotice(HistoryNotice());
    return true;
}

bool CQuorvelDoc::Redo()
{
    ++m_editGeneration;
    // The group to redo stands one past the index, and its records run in the order in which they
    // were made.
    CUndo* group = m_undoLevel > 0 ? nullptr : GroupAt(m_undoIndex + 1);
    if (!group) return false;
    m_changeFlags = 0;
    bool ok = true;
    for (int i = 0; i < group->GetCount() && ok; ++i) ok = Replay(*group->GetAt(i), false);
    RebuildStaleMaps(false);
    if (!ok) {
        ClearUndo();
        UpdateNotice(HistoryNotice());
        return false;
    }
    ++m_undoIndex;
    SetModifiedFlag(true);
    UpdateNotice(HistoryNotice());
    return true;
}

// ---- Positions and kept objects

void CQuorvelDoc::RemapTrackPosition(qv::Position oldPos, qv::Position newPos)
{
    // All groups are searched, those waiting for redo included, because an object gets a new
    // position whenever it changes lists and records of several groups may name it.
    for (auto& group : m_history) group->RemapTrack(oldPos, newPos);
}

void CQuorvelDoc::RemapBlockPosition(qv::Position oldPos, qv::Position newPos)
{
    for (auto& group : m_history) group->RemapBlock(oldPos, newPos);
}

void CQuorvelDoc::RemapEventPosition(qv::Position oldPos, qv::Position newPos)
{
    for (auto& group : m_history) group->RemapEvent(oldPos, newPos);
}

qv::Position CQuorvelDoc::KeepTrack(CTrack* track)
{
    return Keep(m_keptTracks, track);
}

qv::Position CQuorvelDoc::KeepBlock(CBlock* block)
{
    return Keep(m_keptBlocks, block);
}

qv::Position CQuorvelDoc::KeepEvent(CSongEvent* event)
{
    return Keep(m_keptEvents, event);
}

// Keeping comes first because it can fail, and then the track still has its block. Afterwards the
// pointer from the removal is released, since the kept list now owns the object. The event version
// below works the same way.
qv::Position CQuorvelDoc::UnlinkToKept(CTrack& track, qv::Position block)
{
    const qv::Position kept = KeepBlock(track.GetBlockList().GetAt(block));
    if (kept) track.RemoveBlockAt(block).release();
    return kept;
}

qv::Position CQuorvelDoc::UnlinkToKept(CBlock& block, qv::Position event)
{
    const qv::Position kept = KeepEvent(block.GetEventList().GetAt(event));
    if (kept) block.RemoveEventAt(event).release();
    return kept;
}

// ---- Replay

bool CQuorvelDoc::Replay(CUndoObj& obj, bool undo)
{
    UndoRecord& r = obj.Record();
    // Insert and remove types mirror each other, so undoing one runs the same code as redoing the
    // other. The move, end and event change types ignore undo: each replay leaves the opposite
    // state in the record, ready for the next one.
    switch (r.type) {
    case kUndoTrackInsert: return undo ? ReplayRemoveTrack(r) : ReplayInsertTrack(r);
    case kUndoTrackDelete: return undo ? ReplayInsertTrack(r) : ReplayRemoveTrack(r);
    case kUndoTrackMove: return ReplayMoveTrack(r);
    // The block has to be out before the track type is looked at, because RestoreTrackType acts
    // only on an empty track.
    case kUndoBlockInsert: return undo ? ReplayRemoveBlock(r) && RestoreTrackType(r) : ReplayAddBlock(r);
    case kUndoBlockRemove: return undo ? ReplayAddBlock(r) : ReplayRemoveBlock(r);
    case kUndoBlockMove: return ReplayMoveBlock(r);
    case kUndoBlockUnlink: return ReplayReference(r, undo);
    case kUndoBlockEnd: return ReplaySwapEnd(r);
    case kUndoEventInsert: return undo ? ReplayRemoveEvent(r) : ReplayAddEvent(r);
    case kUndoEventRemove: return undo ? ReplayAddEvent(r) : ReplayRemoveEvent(r);
    case kUndoEventRetime:
    case kUndoEventChange: return ReplaySwapEvent(obj);
    default: return false;
    }
}

bool CQuorvelDoc::ReplayRemoveTrack(UndoRecord& r)
{
    const qv::Position pos = P(r.v1);
    return TrackAt(pos) && !IsConductor(pos) && TakeOutTrack(pos);
}

bool CQuorvelDoc::ReplayInsertTrack(UndoRecord& r)
{
    const qv::Position kept = P(r.v1);
    // Index 0 belongs to the conductor, so it is refused. An index equal to the count is valid and
    // means the end: with six tracks, 6 appends and 3 inserts before the track now at 3.
    if (!m_keptTracks.IsLive(kept) || r.v2 <= 0 || r.v2 > m_tracks.GetCount()) return false;
    CTrack* track = m_keptTracks.GetAt(kept);
    const qv::Position before = m_tracks.FindIndex(static_cast<int>(r.v2));
    qv::Position pos = nullptr;
    try {
        pos = before ? m_tracks.InsertBefore(before, track) : m_tracks.AddTail(track);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RetargetReferenceTrack(kept, pos);
    // The track leaves the kept list only once it stands in the song, so a failed insertion above
    // leaves it where its record looks for it.
    m_keptTracks.RemoveAt(kept);
    RemapTrackPosition(kept, pos);
    RenumberTracks();
    UpdateNotice(EditNotice(kNoticeLevelTrack, kNoticeAdded, {}, {pos}));
    return true;
}

bool CQuorvelDoc::ReplayMoveTrack(UndoRecord& r)
{
    const qv::Position pos = P(r.v1);
    if (r.v2 <= 0 || !TrackAt(pos)) return false;
    int noted = 0;
    FindTrackIndex(pos, noted);
    // The track goes to index v2: behind the track now there, when it moves up the list.
    const qv::Position after = m_tracks.FindIndex(static_cast<int>(noted < r.v2 ? r.v2 : r.v2 - 1));
    // A track at index 2 bound for 5 goes behind the one at 5, and its own removal moves that one
    // to 4. A track at 5 bound for 2 goes behind the one at 1.
    const qv::Position moved = after ? RelinkTrack(pos, after) : nullptr;
    if (!moved) return false;
    // The index just left becomes the next target, so the following replay brings the track back.
    r.v2 = noted;
    UpdateNotice(EditNotice(kNoticeLevelTrack, kNoticeFields | kFieldIndex, {pos}, {moved}));
    return true;
}

bool CQuorvelDoc::ReplayRemoveBlock(UndoRecord& r)
{
    const qv::Position trackPos = P(r.v1);
    const qv::Position pos = P(r.v2);
    CBlock* block = BlockAt(trackPos, pos);
    if (!block) return false;
    const qv::Position kept = UnlinkToKept(*TrackAt(trackPos), pos);
    if (!kept) return false;
    RemapBlockPosition(pos, kept);
    // The selection is keyed by the position the block had in the track, so the old one is used
    // here although the records already name the kept one.
    DeselectBlock(pos);
    ClearEventSelection();
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeRemoved, {trackPos, pos}));
    return true;
}

bool CQuorvelDoc::ReplayAddBlock(UndoRecord& r)
{
    const qv::Position trackPos = P(r.v1);
    const qv::Position kept = P(r.v2);
    CTrack* track = TrackAt(trackPos);
    if (!track || !m_keptBlocks.IsLive(kept)) return false;
    // Until the block leaves the kept list below, both the list and this pointer own it, so
    // nothing in between may return early.
    std::unique_ptr<CBlock> block(m_keptBlocks.GetAt(kept));
    BlockInfo info = block->GetInfo();
    // The reference is taken from the record, whose positions follow each remap, and not from the
    // block's own info, which may name places from before it was taken out.
    info.refTrack = P(r.v3);
    info.refBlock = P(r.v4);
    block->SetInfo(info, 0);
    if (r.v5 != track->GetInfo().type) {
        TrackInfo ti = track->GetInfo();
        ti.type = static_cast<std::int32_t>(r.v5);
        track->SetInfo(ti, 0);
        UpdateNotice(EditNotice(kNoticeLevelTrack, kFieldType, {trackPos}));
    }
    m_keptBlocks.RemoveAt(kept);
    const qv::Position pos = track->AddBlock(block);
    if (!pos) {
        // Back onto the kept list, so the history stays whole.
        const qv::Position again = KeepBlock(block.get());
        // If there is no memory for this either, the block is deleted and its records are set to
        // null, so that none names a node that is gone.
        if (again) block.release();
        RemapBlockPosition(kept, again);
        return false;
    }
    RemapBlockPosition(kept, pos);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeAdded, {}, {trackPos, pos}));
    return true;
}

bool CQuorvelDoc::RestoreTrackType(const UndoRecord& r)
{
    // The insertion gave an empty track the type it has now.
    CTrack* track = TrackAt(P(r.v1));
    // v5 is the type the insertion gave and v6 the one before it. Nothing is restored if they are
    // equal, if the type has changed since, or if other blocks remain. None of these is a failure,
    // hence true.
    if (!track || r.v6 == r.v5 || track->GetInfo().type != r.v5 || !track->GetBlockList().IsEmpty()) return true;
    TrackInfo ti = track->GetInfo();
    ti.type = static_cast<std::int32_t>(r.v6);
    track->SetInfo(ti, 0);
    UpdateNotice(EditNotice(kNoticeLevelTrack, kFieldType, {P(r.v1)}));
    return true;
}

bool CQuorvelDoc::ReplayMoveBlock(UndoRecord& r)
{
    const qv::Position fromTrack = P(r.v3);
    const qv::Position oldPos = P(r.v4);
    const qv::Position toTrack = P(r.v1);
    CTrack* target = TrackAt(toTrack);
    if (!BlockAt(fromTrack, oldPos) || !target) return false;
    std::unique_ptr<CBlock> block = TrackAt(fromTrack)->RemoveBlockAt(oldPos);
    BlockInfo info = block->GetInfo();
    const std::int32_t startNow = info.start;
    // The end moves as far as the start, summed in 64 bits so that it can't overflow before the
    // clamp. A block at 3840 to 5760 going back to 0 ends at 5760 + 0 - 3840 = 1920.
    info.end = ClampToTick(static_cast<std::int64_t>(info.end) + r.v6 - startNow);
    info.start = static_cast<std::int32_t>(r.v6);
    block->SetInfo(info, 0);
    const qv::Position pos = target->AddBlock(block);
    if (!pos) return false;
    // v3 and v4 name where the block stands, v1 the track it goes to and v6 its start there.
    // Exchanging both sides makes the next replay the way back.
    r.v1 = UndoRecord::Pos(fromTrack);
    r.v2 = UndoRecord::Pos(oldPos);
    r.v3 = UndoRecord::Pos(toTrack);
    r.v4 = UndoRecord::Pos(pos);
    r.v6 = startNow;
    RemapBlockPosition(oldPos, pos);
    // References and both selections also name the block by its old track and position, so each is
    // moved on along with the records.
    RetargetReferences(fromTrack, oldPos, toTrack, pos);
    RekeyBlockSelection(oldPos, toTrack, pos);
    MoveEventSelectionBlock(oldPos, toTrack, pos);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeMovedTrack, {fromTrack, oldPos}, {toTrack, pos}));
    return true;
}

bool CQuorvelDoc::ReplayReference(UndoRecord& r, bool makeReference)
{
    CBlock* block = BlockAt(P(r.v1), P(r.v2));
    if (!block) return false;
    BlockInfo info = block->GetInfo();
    if (makeReference) {
        info.type = kBlockReference;
        info.refTrack = P(r.v3);
        info.refBlock = P(r.v4);
    } else {
        const CBlock* referenced = BlockAt(P(r.v3), P(r.v4));
        // The block can become ordinary only while the block it refers to is in the song and is
        // not a reference itself.
        if (!referenced || referenced->GetInfo().type != kBlockOrdinary) return false;
        info.type = kBlockOrdinary;
        info.refTrack = nullptr;
        info.refBlock = nullptr;
    }
    block->SetInfo(info, 0);
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeContent | kNoticeFields | kFieldType, {P(r.v1), P(r.v2)}));
    return true;
}

bool CQuorvelDoc::ReplaySwapEnd(UndoRecord& r)
{
    CBlock* block = BlockAt(P(r.v1), P(r.v2));
    if (!block) return false;
    BlockInfo info = block->GetInfo();
    const std::int32_t endNow = info.end;
    info.end = static_cast<std::int32_t>(r.v6);
    block->SetInfo(info, 0);
    // The record and the block trade ends. After an edit from 1920 to 3840 the record holds 1920;
    // undo puts that into the block and leaves 3840 for redo.
    r.v6 = endNow;
    UpdateNotice(EditNotice(kNoticeLevelBlock, kNoticeFields | kFieldEnd, {P(r.v1), P(r.v2)}));
    return true;
}

bool CQuorvelDoc::ReplayRemoveEvent(UndoRecord& r)
{
    const qv::Position trackPos = P(r.v1);
    const qv::Position blockPos = P(r.v2);
    const qv::Position pos = P(r.v3);
    CBlock* block = BlockAt(trackPos, blockPos);
    if (!block || !block->GetEventList().IsLive(pos)) return false;
    CSongEvent* ev = block->GetEventList().GetAt(pos);
    r.v4 = block->CountSameTimeBefore(pos);  // where putting it back places it
    // The event is only moved to the kept list, so ev stays valid for the notice below. The count
    // above had to come first, while the event still stood among its neighbours.
    const qv::Position kept = UnlinkToKept(*block, pos);
    if (!kept) return false;
    RemapEventPosition(pos, kept);
    DeselectEvent(pos);
    DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeRemoved, {trackPos, blockPos, pos});
    MarkConductorEvent(trackPos, ev->GetRecord(), nullptr, n);
    UpdateNotice(n);
    return true;
}

bool CQuorvelDoc::ReplayAddEvent(UndoRecord& r)
{
    const qv::Position trackPos = P(r.v1);
    const qv::Position blockPos = P(r.v2);
    const qv::Position kept = P(r.v3);
    CBlock* block = BlockAt(trackPos, blockPos);
    if (!block || block->GetInfo().type == kBlockReference || !m_keptEvents.IsLive(kept)) return false;
    std::unique_ptr<CSongEvent> ev(m_keptEvents.GetAt(kept));
    // AddEvent takes the event over from ev when it works, so the plain pointer is what still
    // reaches the object afterwards.
    CSongEvent* raw = ev.get();
    m_keptEvents.RemoveAt(kept);
    const qv::Position pos = block->AddEvent(ev, r.v4);
    if (!pos) {
        const qv::Position again = KeepEvent(raw);
        if (again) ev.release();
        RemapEventPosition(kept, again);
        return false;
    }
    RemapEventPosition(kept, pos);
    DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeAdded, {}, {trackPos, blockPos, pos});
    MarkConductorEvent(trackPos, raw->GetRecord(), nullptr, n);
    UpdateNotice(n);
    return true;
}

bool CQuorvelDoc::ReplaySwapEvent(CUndoObj& obj)
{
    UndoRecord& r = obj.Record();
    const qv::Position trackPos = P(r.v1);
    const qv::Position blockPos = P(r.v2);
    const qv::Position pos = P(r.v3);
    CBlock* block = BlockAt(trackPos, blockPos);
    const CSongEvent* saved = obj.SavedEvent();
    if (!block || !saved || !block->GetEventList().IsLive(pos)) return false;
    // The saved content is made aside first, so that a failed copy changes nothing; the exchange
    // then leaves the event's content in it, the next saved copy.
    std::unique_ptr<CSongEvent> copy = block->GetEventList().GetAt(pos)->WithRecord(saved->GetRecord(), 1);
    if (!copy) return false;
    DocChangeNotice n = EditNotice(kNoticeLevelEvent, kNoticeContent, {trackPos, blockPos, pos}, {trackPos, blockPos, pos});
    // A change keeps the event at its position, so no record or selection needs a remap. A retime
    // takes the event out and adds it again, which gives it a new position.
    if (r.type == kUndoEventChange) {
        CSongEvent* ev = block->GetEventList().GetAt(pos);
        {
            // The lock covers the swap and the mark together, so that no other holder sees new
            // content in a block not yet marked as changed.
            auto lock = LockOf(this);
            ev->SwapContent(*copy);  // the time is unchanged
            block->MarkEventsChanged();
        }
        MarkConductorEvent(trackPos, ev->GetRecord(), &copy->GetRecord(), n);
    } else {
        copy->SetTime(saved->GetTime());  // a text item keeps its time through SetRecord
        const std::intptr_t sameTimeBefore = block->CountSameTimeBefore(pos);
        std::unique_ptr<CSongEvent> ev = block->RemoveEventAt(pos);
        CSongEvent* raw = ev.get();
        // The time orders the list, so it changes only while the event is out of it.
        raw->SwapContent(*copy);
        const qv::Position moved = block->AddEvent(ev, r.v6);
        // v6 gave the place among events of equal time at the new time. It now takes the place the
        // event just left, for the way back.
        r.v6 = sameTimeBefore;
        if (!moved) {
            // Kept aside so that nothing is lost; the history no longer names it.
            const qv::Position kept = KeepEvent(raw);
            if (kept) ev.release();
            RemapEventPosition(pos, kept);
            DeselectEvent(pos);
            return false;
        }
        RemapEventPosition(pos, moved);
        RekeyEventSelection(pos, moved);
        n.flags |= kFieldStart;
        n.newEvent = moved;
        MarkConductorEvent(trackPos, raw->GetRecord(), &copy->GetRecord(), n);
    }
    obj.ReplaceSavedEvent(copy.release());
    UpdateNotice(n);
    return true;
}
