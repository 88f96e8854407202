// CQuorvelDoc: track list, selection and change notices.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"

#include <new>
#include <utility>

namespace {

bool SameParts(const TrackParts& a, const TrackParts& b)
{
    if (a.first != b.first || a.values[0] != b.values[0] || a.values[1] != b.values[1] ||
        a.values[2] != b.values[2] || a.value7 != b.value7 || a.value8 != b.value8)
        return false;
    return !(a.value7 & 0x100) || a.tail[0] == b.tail[0];
}

} // namespace

// ---- Resolving positions

CTrack* CQuorvelDoc::TrackAt(qv::Position track) const
{
    return m_tracks.IsLive(track) ? m_tracks.GetAt(track) : nullptr;
}

CBlock* CQuorvelDoc::BlockAt(qv::Position track, qv::Position block) const
{
    // Each thread remembers the last ordinary block it found here while the track list and
    // that track's block list stay as they were: an edit names the same block event by event.
    thread_local HostEventCursor last;
    if (const CBlock* known = last.Recall(m_tracks, track, block)) return const_cast<CBlock*>(known);
    const CTrack* t = TrackAt(track);
    if (!t || !t->GetBlockList().IsLive(block)) return nullptr;
    CBlock* found = t->GetBlockList().GetAt(block);
    if (found->GetInfo().type != kBlockReference) last.Remember(m_tracks, track, t->GetBlockList(), block, found);
    return found;
}

CPluginManager* CQuorvelDoc::GetTrackPluginManager(qv::Position pos) const
{
    const CTrack* t = TrackAt(pos);
    return t ? t->GetPluginManager() : nullptr;
}

// ---- Track list

qv::Position CQuorvelDoc::InsertTrackAt(qv::Position pos, std::unique_ptr<CTrack>& track, bool before)
{
    if (!track || (pos && !m_tracks.IsLive(pos))) return nullptr;
    try {
        qv::Position p = before ? m_tracks.InsertBefore(pos, track.get()) : m_tracks.InsertAfter(pos, track.get());
        track.release();
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

qv::Position CQuorvelDoc::InsertTrackBefore(qv::Position pos, std::unique_ptr<CTrack>& track)
{
    return InsertTrackAt(pos, track, true);
}

qv::Position CQuorvelDoc::InsertTrackAfter(qv::Position pos, std::unique_ptr<CTrack>& track)
{
    return InsertTrackAt(pos, track, false);
}

bool CQuorvelDoc::FindTrackIndex(qv::Position pos, int& index) const
{
    if (!m_tracks.IsLive(pos)) return false;
    index = m_tracks.IndexOf(pos);
    return index >= 0;
}

bool CQuorvelDoc::GetTrackInfo(qv::Position pos, TrackInfo& out) const
{
    const CTrack* t = TrackAt(pos);
    if (!t) return false;
    t->GetInfo(out);
    return true;
}

bool CQuorvelDoc::GetNextTrackInfo(qv::Position& pos, TrackInfo& out) const
{
    if (!GetTrackInfo(pos, out)) return false;
    m_tracks.GetNext(pos);
    return true;
}

bool CQuorvelDoc::GetPrevTrackInfo(qv::Position& pos, TrackInfo& out) const
{
    if (!GetTrackInfo(pos, out)) return false;
    m_tracks.GetPrev(pos);
    return true;
}

void CQuorvelDoc::RenumberTracks()
{
    ++m_editGeneration;
    std::int32_t index = 0;
    for (CTrack* t : m_tracks) {
        TrackInfo info = t->GetInfo();
        info.index = index++;
        t->SetInfo(info, 0);
    }
}

qv::Position CQuorvelDoc::InsertNewTrack(const TrackInfo& info, int withParts)
{
    if (m_undoLevel <= 0) return nullptr;
    int index = info.index > 0 ? info.index : 1;
    qv::Position pos = nullptr;
    CTrack* track = nullptr;
    if (index < m_tracks.GetCount()) {
        std::unique_ptr<CTrack> created(new (std::nothrow) CTrack(this));
        track = created.get();
        pos = InsertTrackBefore(m_tracks.FindIndex(index), created);
    } else {
        index = m_tracks.GetCount();
        pos = NewTrack(track);
    }
    if (!pos) return nullptr;
    track->SetInfo(info, withParts);
    if (!AddUndoStep({kUndoTrackInsert, UndoRecord::Pos(pos), index})) return nullptr;
    RenumberTracks();
    UpdateNotice(EditNotice(kNoticeLevelTrack, kNoticeAdded, {}, {pos}));
    return pos;
}

bool CQuorvelDoc::DeleteTrack(qv::Position pos)
{
    CTrack* track = TrackAt(pos);
    if (m_undoLevel <= 0 || !track || IsConductor(pos)) return false;
    for (qv::Position b = track->GetBlockList().GetHeadPosition(); b;) {
        const qv::Position block = b;
        const CBlock* blk = track->GetBlockList().GetNext(b);
        if (blk->GetInfo().type == kBlockOrdinary && IsBlockReferenced(pos, block) &&
            !RemoveReferencesTo(pos, block, true))
            return false;
    }
    int index = 0;
    FindTrackIndex(pos, index);
    return AddUndoStep({kUndoTrackDelete, UndoRecord::Pos(pos), index}) && TakeOutTrack(pos);
}

bool CQuorvelDoc::TakeOutTrack(qv::Position pos)
{
    const qv::Position kept = KeepTrack(m_tracks.GetAt(pos));
    if (!kept) return false;
    RemapTrackPosition(pos, kept);
    RetargetReferenceTrack(pos, kept);
    m_tracks.RemoveAt(pos);
    RenumberTracks();
    ClearBlockSelection();
    ClearEventSelection();
    UpdateNotice(EditNotice(kNoticeLevelTrack, kNoticeRemoved, {pos}));
    return true;
}

qv::Position CQuorvelDoc::RelinkTrack(qv::Position pos, qv::Position after)
{
    qv::Position moved = nullptr;
    try {
        moved = m_tracks.InsertAfter(after, m_tracks.GetAt(pos));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_tracks.RemoveAt(pos);
    RemapTrackPosition(pos, moved);
    RetargetReferenceTrack(pos, moved);
    RenumberTracks();
    ReplaceBlockSelectionTrack(pos, moved);
    ReplaceEventSelectionTrack(pos, moved);
    return moved;
}

qv::Position CQuorvelDoc::MoveTrack(qv::Position pos, qv::Position after)
{
    // The conductor track stays in front.
    CTrack* track = TrackAt(pos);
    if (m_undoLevel <= 0 || !track || IsConductor(pos) || !m_tracks.IsLive(after)) return nullptr;
    int indexBefore = 0;
    FindTrackIndex(pos, indexBefore);
    const qv::Position moved = RelinkTrack(pos, after);
    if (!moved || !AddUndoStep({kUndoTrackMove, UndoRecord::Pos(moved), indexBefore})) return nullptr;
    UpdateNotice(EditNotice(kNoticeLevelTrack, kNoticeFields | kFieldIndex, {pos}, {moved}));
    return moved;
}

qv::Position CQuorvelDoc::ApplyTrackInfo(qv::Position pos, const TrackInfo& info, int withParts)
{
    CTrack* track = TrackAt(pos);
    if (!track) return nullptr;
    const TrackInfo& cur = track->GetInfo();
    std::uint32_t flags = 0;
    if (info.type != cur.type) flags |= kNoticeFields | kFieldType;
    if (info.port != cur.port) flags |= kNoticeFields | kFieldPort;
    if (info.channel != cur.channel) flags |= kNoticeFields | kFieldChannel;
    if (info.fourth != cur.fourth) flags |= kNoticeFields | kFieldFourth;
    if (info.keyShift != cur.keyShift) flags |= kNoticeFields | kFieldFifth;
    if (info.solo != cur.solo) flags |= kNoticeFields | kFieldSolo;
    if (info.mute != cur.mute) flags |= kNoticeFields | kFieldMute;
    if (info.index != cur.index) flags |= kNoticeFields | kFieldIndex;
    if (info.name != cur.name) flags |= kNoticeFields | kFieldName;
    if (withParts && !SameParts(info.parts, cur.parts)) flags |= kNoticeFields | kFieldParts;

    const qv::Position oldPos = pos;
    if (flags & kFieldIndex) {
        const qv::Position target = m_tracks.FindIndex(info.index);
        if (!target) return nullptr;
        pos = MoveTrack(pos, target);
        if (!pos) return nullptr;
    }
    if (flags) track->SetInfo(info, withParts);
    // A move up the list lands one place behind the index asked for; the list stays numbered.
    if (flags & kFieldIndex) RenumberTracks();
    UpdateNotice(EditNotice(kNoticeLevelTrack, flags & ~kFieldIndex, {oldPos}));
    return pos;
}

bool CQuorvelDoc::CreateDefaultSong()
{
    CTrack* conductor = nullptr;
    if (!NewTrack(conductor)) return false;
    std::unique_ptr<CBlock> block;
    if (!conductor->NewBlock(block)) return false;
    CBlock* blk = block.get();
    if (!conductor->AddBlock(block)) return false;
    static const std::uint8_t kMeter[] = {0x58, 0x04, 0x02, 0x18, 0x08};
    static const std::uint8_t kTempo[] = {0x51, 0x07, 0xA1, 0x20};
    for (const auto& [bytes, size] : {std::pair{kMeter, 5u}, std::pair{kTempo, 4u}}) {
        SongEventRecord rec;
        InitEventRecord(rec);
        rec.kind = kSongMeta;
        rec.dataLength = size;
        rec.data = const_cast<std::uint8_t*>(bytes);
        std::unique_ptr<CSongEvent> ev;
        if (!CBlock::NewEvent(ev) || !ev->SetRecord(rec, 1) || !blk->AddEvent(ev)) return false;
    }
    for (std::int32_t ch = 0; ch < 8; ++ch) {
        TrackInfo info;
        info.type = kTrackTimedItems;
        info.channel = ch;
        CTrack* t = nullptr;
        if (!NewTrack(t)) return false;
        t->SetInfo(info, 1);
    }
    // Without an output port map the MIDI tracks keep the record's default port.
    for (std::int32_t ch = 0; ch < 16; ++ch) {
        TrackInfo info;
        if (m_outPortMap) info.port = static_cast<std::int32_t>(m_outPortMap->GetPortIdByIndex(0, kPortDevice));
        info.type = kTrackMidi;
        info.channel = ch;
        info.parts.first = ch == 9 ? 0 : 1;
        CTrack* t = nullptr;
        if (!NewTrack(t)) return false;
        t->SetInfo(info, 1);
    }
    RenumberTracks();
    return true;
}

void CQuorvelDoc::ResetSettings()
{
    m_settings = DocSettings{};
}

void CQuorvelDoc::EmptyDocument()
{
    RemoveAllTracks();
    ClearUndo();
    ClearBlockSelection();
    ClearEventSelection();
    CreateDefaultSong();
    BuildMeterMap();
    BuildTempoList();
    BuildKeySigList();
}

// ---- Selection

bool CQuorvelDoc::SelectChannelBlocks(std::int32_t channel)
{
    ClearBlockSelection();
    qv::Position pos = m_tracks.GetHeadPosition();
    if (pos) m_tracks.GetNext(pos);
    while (pos) {
        const qv::Position trackPos = pos;
        const CTrack* track = m_tracks.GetNext(pos);
        if (track->GetInfo().channel != channel) continue;
        for (qv::Position b = track->GetBlockList().GetHeadPosition(); b;) {
            const qv::Position blockPos = b;
            if (track->GetBlockList().GetNext(b)->GetInfo().type != kBlockReference)
                SelectBlock(trackPos, blockPos);
        }
        return true;
    }
    return false;
}

bool CQuorvelDoc::ClearBlockSelection()
{
    const bool any = !m_blockSel.empty();
    m_blockSel.clear();
    return any;
}

bool CQuorvelDoc::ClearEventSelection()
{
    const bool any = !m_eventSel.empty();
    m_eventSel.clear();
    return any;
}

void CQuorvelDoc::SelectBlock(qv::Position track, qv::Position block)
{
    m_blockSel.insert_or_assign(block, CPosObj(track, block, nullptr));
}

bool CQuorvelDoc::DeselectBlock(qv::Position block)
{
    return m_blockSel.erase(block) != 0;
}

bool CQuorvelDoc::IsBlockSelected(qv::Position block) const
{
    return m_blockSel.count(block) != 0;
}

void CQuorvelDoc::SelectEvent(qv::Position track, qv::Position block, qv::Position event)
{
    m_eventSel.insert_or_assign(event, CPosObj(track, block, event));
}

bool CQuorvelDoc::DeselectEvent(qv::Position event)
{
    return m_eventSel.erase(event) != 0;
}

bool CQuorvelDoc::IsEventSelected(qv::Position event) const
{
    return !m_eventSel.empty() && m_eventSel.count(event) != 0;
}

bool CQuorvelDoc::RekeyBlockSelection(qv::Position oldBlock, qv::Position newTrack, qv::Position newBlock)
{
    auto it = m_blockSel.find(oldBlock);
    if (it == m_blockSel.end()) return false;
    const qv::Position event = it->second.m_event;
    m_blockSel.erase(it);
    m_blockSel.insert_or_assign(newBlock, CPosObj(newTrack, newBlock, event));
    return true;
}

bool CQuorvelDoc::RekeyEventSelection(qv::Position oldEvent, qv::Position newEvent)
{
    auto it = m_eventSel.find(oldEvent);
    if (it == m_eventSel.end()) return false;
    const CPosObj old = it->second;
    m_eventSel.erase(it);
    m_eventSel.insert_or_assign(newEvent, CPosObj(old.m_track, old.m_block, newEvent));
    return true;
}

bool CQuorvelDoc::ReplaceBlockSelectionTrack(qv::Position oldTrack, qv::Position newTrack)
{
    bool any = false;
    for (auto& [key, obj] : m_blockSel) {
        if (obj.m_track != oldTrack) continue;
        obj.m_track = newTrack;
        any = true;
    }
    return any;
}

bool CQuorvelDoc::ReplaceEventSelectionTrack(qv::Position oldTrack, qv::Position newTrack)
{
    bool any = false;
    for (auto& [key, obj] : m_eventSel) {
        if (obj.m_track != oldTrack) continue;
        obj.m_track = newTrack;
        any = true;
    }
    return any;
}

bool CQuorvelDoc::MoveEventSelectionBlock(qv::Position oldBlock, qv::Position newTrack, qv::Position newBlock)
{
    bool any = false;
    for (auto& [key, obj] : m_eventSel) {
        if (obj.m_block != oldBlock) continue;
        obj.m_track = newTrack;
        obj.m_block = newBlock;
        any = true;
    }
    return any;
}

void CQuorvelDoc::ForgetBlockSelection(qv::Position block, bool clearEventsIfSelected)
{
    if (DeselectBlock(block) && clearEventsIfSelected) {
        ClearEventSelection();
        return;
    }
    // Events that left the song with their block leave the selection too.
    std::erase_if(m_eventSel, [block](const auto& entry) { return entry.second.m_block == block; });
}

qv::HResult CQuorvelDoc::PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos)
{
    const bool select = (mask & 0x80000000u) != 0;
    const std::uint32_t match = mask & 0x7FFFFFFFu;
    DocChangeNotice n;
    n.kind = MpGuid(MPGUID_NOTICE_SELECTION);
    n.action = static_cast<std::uint32_t>(action);
    n.flags = mask;
    if (pos) {
        n.oldTrack = pos->track;
        n.oldBlock = kind >= 2 ? pos->block : nullptr;
        n.oldEvent = kind >= 3 ? pos->event : nullptr;
    }
    auto markBlock = [&](qv::Position t, qv::Position b) {
        if (select)
            SelectBlock(t, b);
        else
            DeselectBlock(b);
    };
    auto markEvent = [&](qv::Position t, qv::Position b, qv::Position e) {
        if (select)
            SelectEvent(t, b, e);
        else
            DeselectEvent(e);
    };
    // Calls fn(track position, block position, block) for every block of a track.
    auto eachBlock = [](const CTrack& track, auto fn) {
        for (qv::Position b = track.GetBlockList().GetHeadPosition(); b;) {
            const qv::Position blockPos = b;
            fn(blockPos, *track.GetBlockList().GetNext(b));
        }
    };
    auto eachEvent = [](const CBlock& block, auto fn) {
        for (qv::Position e = block.GetEventList().GetHeadPosition(); e;) {
            const qv::Position eventPos = e;
            fn(eventPos, *block.GetEventList().GetNext(e));
        }
    };

    if (kind == 1 && action == 0) {
        n.level = kNoticeLevelTrack;
    } else if (kind == 1 && action == 1) {
        const CTrack* track = pos ? TrackAt(pos->track) : nullptr;
        if (!track) return qv::hr::InvalidArg;
        eachBlock(*track, [&](qv::Position b, const CBlock& blk) {
            if (static_cast<std::uint32_t>(blk.GetInfo().type) & match) markBlock(pos->track, b);
        });
        n.level = kNoticeLevelTrack;
    } else if (kind == 2 && action == 0) {
        if (pos) {
            if (!BlockAt(pos->track, pos->block)) return qv::hr::InvalidArg;
            markBlock(pos->track, pos->block);
        } else {
            for (qv::Position t = m_tracks.GetHeadPosition(); t;) {
                const qv::Position trackPos = t;
                eachBlock(*m_tracks.GetNext(t), [&](qv::Position b, const CBlock& blk) {
                    if (static_cast<std::uint32_t>(blk.GetInfo().type) & match) markBlock(trackPos, b);
                });
            }
        }
        n.level = kNoticeLevelBlock;
    } else if (kind == 2 && action == 1) {
        const CBlock* block = pos ? BlockAt(pos->track, pos->block) : nullptr;
        if (!block) return qv::hr::InvalidArg;
        eachEvent(*block, [&](qv::Position e, const CSongEvent& ev) {
            if (ev.GetKind() & match) markEvent(pos->track, pos->block, e);
        });
        n.level = kNoticeLevelBlock;
    } else if (kind == 3 && action == 0) {
        if (pos) {
            const CBlock* block = BlockAt(pos->track, pos->block);
            if (!block || !block->GetEventList().IsLive(pos->event)) return qv::hr::InvalidArg;
            markEvent(pos->track, pos->block, pos->event);
        } else {
            for (qv::Position t = m_tracks.GetHeadPosition(); t;) {
                const qv::Position trackPos = t;
                eachBlock(*m_tracks.GetNext(t), [&](qv::Position b, const CBlock& blk) {
                    if (blk.GetInfo().type == kBlockReference) return;
                    eachEvent(blk, [&](qv::Position e, const CSongEvent& ev) {
                        if (ev.GetKind() & match) markEvent(trackPos, b, e);
                    });
                });
            }
        }
        n.level = kNoticeLevelEvent;
    } else {
        return qv::hr::NotImpl;
    }
    UpdateNotice(n);
    return qv::hr::Ok;
}

// ---- Change notices

void CQuorvelDoc::UpdateNotice(const DocChangeNotice& notice)
{
    ++m_editGeneration;
    m_lastNotice = notice;
    if (m_observer) m_observer(m_lastNotice);
    m_lastNotice.kind = qv::Guid{};
}
