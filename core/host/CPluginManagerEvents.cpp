// CPluginManager: the event-list services (walks, reads and changes of tracks, blocks and
// events) on the attached document.
#include "host/CPluginManager.h"

#include "base/Cp932.h"
#include "base/TaskMemory.h"
#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CSongEvent.h"
#include "host/CTrack.h"

#include <cstring>

namespace {

// Undo-group names of the single changes.
constexpr const char* kUndoSetTrack = "Track Change";
constexpr const char* kUndoSetBlock = "Block Change";
constexpr const char* kUndoSetEvent = "Event Change";
constexpr const char* kUndoInsert = "Insert";
constexpr const char* kUndoRemove = "Remove";
constexpr const char* kUndoMove = "Move";

// The bits below MP_FLAG_WANTNAME, which must be a single bit for the subtraction to give a mask:
// a flag of 0x100, say, would give 0xFF.
constexpr std::uint32_t kKindBits = MP_FLAG_WANTNAME - 1;

// Tells whether an item answers a request. Item kinds are bits, so a request can combine several:
// with kind bits 0x5 an item of type 0x4 passes and one of type 0x2 does not. A request without a
// kind bit passes nothing.
bool Passes(std::uint32_t req, std::uint32_t type, bool selected)
{
    if ((req & kKindBits & type) == 0) return false;
    return !(req & MP_MASK_SELECTEDONLY) || selected;
}

// A task-memory copy of a host name; false when it cannot be made.
bool EventsDupName(const qv::ByteString& name, wchar_t*& out)
{
    out = qv::TaskMemory::DupWide(qv::Cp932::ToWide(name));
    return out != nullptr;
}

// Writes a track's record; the selected flag stands for the document's current track. A null info
// is refused here, so a walk has already stored its positions when that answer comes back. When
// the name cannot be copied, the other fields are filled and the name is null.
qv::HResult FillTrack(const TrackInfo& t, bool current, _MPTRACKINFO* info, std::uint32_t req)
{
    if (!info) return qv::hr::InvalidArg;
    info->type = static_cast<std::uint32_t>(t.type);
    info->flags = (t.solo ? MP_FLAG_SOLO : 0) | (t.mute ? MP_FLAG_MUTE : 0) | (current ? MP_FLAG_SELECTED : 0);
    info->control = 0;
    info->port = static_cast<std::uint32_t>(t.port);
    info->channel = static_cast<std::uint32_t>(t.channel);
    info->reserved = 0;
    info->keyShift = t.keyShift;
    info->index = static_cast<std::uint32_t>(t.index);
    info->name = nullptr;
    if ((req & MP_FLAG_WANTNAME) && !EventsDupName(t.name, info->name)) return qv::hr::OutOfMemory;
    return qv::hr::Ok;
}

qv::HResult FillBlock(const BlockInfo& b, bool selected, _MPBLOCKINFO* info, std::uint32_t req)
{
    if (!info) return qv::hr::InvalidArg;
    info->type = static_cast<std::uint32_t>(b.type);
    info->flags = (b.mute ? MP_FLAG_MUTE : 0) | (selected ? MP_FLAG_SELECTED : 0);
    info->control = 0;
    info->start = b.start;
    info->end = b.end;
    info->timeFormat = MPTF_TICKS;
    // The reference positions are given out for reference blocks alone; for other types they are
    // null, whatever the block's record holds.
    const bool ref = b.type == kBlockReference;
    info->refTrack = ref ? b.refTrack : nullptr;
    info->refBlock = ref ? b.refBlock : nullptr;
    info->name = nullptr;
    if ((req & MP_FLAG_WANTNAME) && !EventsDupName(b.name, info->name)) return qv::hr::OutOfMemory;
    return qv::hr::Ok;
}

// Writes an event's record. The kind is looked up before anything is written, so a kind outside
// the table leaves info as it was. Data and text are fresh task-memory copies that the caller must
// release, as MoveEvent does with MpFreeEventData.
qv::HResult FillEvent(const SongEventRecord& r, bool selected, tagMPEVENT* info)
{
    if (!info) return qv::hr::InvalidArg;
    const MpVariantKind variant = MpEventVariantKind(r.kind);
    if (variant == MpVariantKind::None) return qv::hr::Fail;
    info->type = r.kind;
    info->flags = selected ? MP_FLAG_SELECTED : 0;
    info->control = 0;
    info->channel = r.channel;
    info->time = r.time;
    info->timeFormat = MPTF_TICKS;
    // Cleared before the switch because an event without data returns early and relies on this for
    // its zero length and null pointer.
    std::memset(info->variant, 0, sizeof info->variant);
    switch (variant) {
    case MpVariantKind::Short:
        info->shortMsg.gate = r.gate;
        info->shortMsg.data1 = r.data1;
        info->shortMsg.data2 = r.data2;
        info->shortMsg.data3 = r.data3;
        info->shortMsg.data4 = r.data4;
        return qv::hr::Ok;
    case MpVariantKind::Data: {
        if (r.dataLength == 0) return qv::hr::Ok;
        auto* copy = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(r.dataLength));
        if (!copy) return qv::hr::OutOfMemory;
        std::memcpy(copy, r.data, r.dataLength);
        info->dataBlock.length = r.dataLength;
        info->dataBlock.data = copy;
        return qv::hr::Ok;
    }
    default: {
        MPEVENT_TEXT item{};
        // Copied out bytewise, since a byte buffer promises no alignment for the struct. A missing
        // or too short buffer leaves item zeroed, and the caller then gets an empty string rather
        // than a null text.
        if (r.data && r.dataLength >= sizeof item) std::memcpy(&item, r.data, sizeof item);
        // The text passes through the code page, as the song file keeps it.
        const std::wstring text = item.text ? qv::Cp932::ToWide(qv::Cp932::FromWide(item.text)) : std::wstring();
        info->textItem.text = qv::TaskMemory::DupWide(text);
        if (!info->textItem.text) return qv::hr::OutOfMemory;
        info->textItem.start = item.start;
        info->textItem.end = item.end;
        return qv::hr::Ok;
    }
    }
}

// A new event's host record with the event record's time, kind and channel.
SongEventRecord HeadRecordFromEvent(const tagMPEVENT& in)
{
    SongEventRecord out;
    // The fields not set below keep the values given here, until the short or data path overwrites
    // its own.
    InitEventRecord(out);
    out.time = static_cast<std::int32_t>(in.time);
    out.kind = in.type;
    out.channel = in.channel;
    return out;
}

// The host record of an event record of a short kind: a new event's values besides the
// message (what CSongEvent::WholeShortRecord takes).
SongEventRecord ShortRecordFromEvent(const tagMPEVENT& in)
{
    SongEventRecord out = HeadRecordFromEvent(in);
    out.gate = in.shortMsg.gate;
    out.data1 = in.shortMsg.data1;
    out.data2 = in.shortMsg.data2;
    out.data3 = in.shortMsg.data3;
    out.data4 = in.shortMsg.data4;
    return out;
}

// The host record of an event record; item holds a text item's data. false for a kind
// outside the table.
bool RecordFromEvent(const tagMPEVENT& in, SongEventRecord& out, MPEVENT_TEXT& item)
{
    // For data and text kinds the result only points at bytes it does not own: the caller's block,
    // or item. Both must stay alive until the document has taken the record.
    const MpVariantKind variant = MpEventVariantKind(in.type);
    if (variant == MpVariantKind::Short) {
        out = ShortRecordFromEvent(in);
        return true;
    }
    out = HeadRecordFromEvent(in);
    switch (variant) {
    // A null pointer forces the length to 0, so a record with length 12 and no data becomes an
    // event without data instead of a read through null.
    case MpVariantKind::Data:
        // The document copies the bytes; the caller's stay the caller's.
        out.dataLength = in.dataBlock.data ? in.dataBlock.length : 0;
        out.data = in.dataBlock.data;
        return true;
    case MpVariantKind::Text:
        item = MPEVENT_TEXT{};
        item.text = in.textItem.text;
        item.start = in.textItem.start;
        item.end = in.textItem.end;
        // The record now points into the caller's item, which is why the callers declare item
        // beside the record and keep both until the document call returns.
        out.data = reinterpret_cast<std::uint8_t*>(&item);
        out.dataLength = sizeof item;
        return true;
    default: return false;
    }
}

// The new event of a record of another than a short kind for InsertEvents; null when refused.
[[gnu::noinline]] std::unique_ptr<CSongEvent> MakeInsertedDataEvent(CQuorvelDoc& doc, const CBlock& blk,
                                                                   const tagMPEVENT& in)
{
    // The record and item live until MakeInsertedEvent returns, so the pointer a text record holds
    // into item stays valid for the call.
    SongEventRecord r;
    MPEVENT_TEXT item;
    if (!RecordFromEvent(in, r, item)) return nullptr;
    return doc.MakeInsertedEvent(blk, r, in.control ? 1 : 0);
}

// One walk over a list: read(cand, succ, backwards) reads the item at cand and gives its
// successor in the walk's direction (false when the document finds nothing there); fill
// writes the record of an item that passes.
template <class Read, class Fill>
qv::HResult WalkList(qv::Position& member, qv::Position* next, bool backwards, Read read, Fill fill)
{
    // On entry *next is the item to examine, not the one visited last. In a list A, B, C where B
    // does not pass, a start at A gives A with *next at B; the following call skips B and gives C
    // with *next null. If nothing passes, member and *next both end null with S_OK. A failed read
    // leaves both as they were.
    qv::Position cand = *next;
    for (;;) {
        qv::Position succ = nullptr;
        bool passes = false;
        if (!read(cand, succ, backwards, passes)) return MP_E_POSITION;
        if (passes) {
            member = cand;
            *next = succ;
            // The positions are stored before the record is filled, so a caller can go on from
            // *next even when filling fails.
            return fill();
        }
        if (!succ) {
            member = nullptr;
            *next = nullptr;
            return qv::hr::Ok;
        }
        cand = succ;
    }
}

} // namespace

// ---- Walks

HostEventCursor& CPluginManager::GetEventCursor()
{
    // One cursor for the thread, not for the manager: walks through different managers on the same
    // thread share it.
    thread_local HostEventCursor cursor;
    return cursor;
}

qv::HResult CPluginManager::WalkTracks(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req,
                                       bool fromEnd, bool backwards)
{
    // Walks the tracks for the four public calls. With fromEnd set, the method puts the list's
    // head or tail into *next and then goes on exactly as a continued walk does.
    if (!m_doc) return qv::hr::Fail;
    if (!pos || !next) return MP_E_POSITION;
    if (fromEnd) {
        const auto& list = m_doc->GetTrackList();
        *next = backwards ? list.GetTailPosition() : list.GetHeadPosition();
        pos->track = *next;
        if (!*next) return qv::hr::Ok;
    } else if (!*next) {
        // A finished walk leaves *next null, so calling on after the end is an error, not a
        // restart.
        return MP_E_POSITION;
    }
    TrackInfo t;
    bool current = false;
    // The document call takes the position by reference: succ enters as the candidate and comes
    // back as its neighbour. The info and the current flag stay in the captured variables, so when
    // an item passes, the fill step writes the very item that was read last.
    auto read = [&](qv::Position cand, qv::Position& succ, bool back, bool& passes) {
        succ = cand;
        if (!(back ? m_doc->GetPrevTrackInfo(succ, t) : m_doc->GetNextTrackInfo(succ, t))) return false;
        current = cand == m_doc->Settings().currentTrack;
        passes = Passes(req, static_cast<std::uint32_t>(t.type), current);
        return true;
    };
    return WalkList(pos->track, next, backwards, read, [&] { return FillTrack(t, current, info, req); });
}

qv::HResult CPluginManager::WalkBlocks(qv::Position track, qv::Position* block, _MPBLOCKINFO* info,
                                       qv::Position* next, std::uint32_t req, bool fromEnd, bool backwards)
{
    // The same scheme as WalkTracks, one level down; the track must be given on each call, as the
    // block position alone does not tell the document which list to read.
    if (!m_doc) return qv::hr::Fail;
    if (!track || !block || !next) return MP_E_POSITION;
    if (fromEnd) {
        // The track is checked before its list is read. A live track without blocks then answers
        // S_OK with both positions null, while a dead one gives MP_E_POSITION.
        if (!m_doc->GetTrackList().IsLive(track)) return MP_E_POSITION;
        *next = backwards ? m_doc->GetLastBlockPosition(track) : m_doc->GetFirstBlockPosition(track);
        *block = *next;
        if (!*next) return qv::hr::Ok;
    } else if (!*next) {
        return MP_E_POSITION;
    }
    BlockInfo b;
    bool selected = false;
    auto read = [&](qv::Position cand, qv::Position& succ, bool back, bool& passes) {
        succ = cand;
        if (!(back ? m_doc->GetPrevBlockInfo(track, succ, b) : m_doc->GetNextBlockInfo(track, succ, b))) return false;
        // Kept outside the lambda, as the filter uses it here and the fill step uses it again for
        // the record's flag.
        selected = m_doc->IsBlockSelected(cand);
        passes = Passes(req, static_cast<std::uint32_t>(b.type), selected);
        return true;
    };
    return WalkList(*block, next, backwards, read, [&] { return FillBlock(b, selected, info, req); });
}

qv::HResult CPluginManager::WalkEvents(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                                       qv::Position* next, std::uint32_t req, bool fromEnd, bool backwards)
{
    // Walks the events of one block. It has its own loop in place of WalkList because the document
    // can skip unwanted kinds by itself and the thread's cursor goes along with each search.
    if (!m_doc) return qv::hr::Fail;
    if (!track || !block || !event || !next) return MP_E_POSITION;
    if (fromEnd) {
        CBlock* named = nullptr;
        // The block is fetched merely to prove that track and block name a live one; the pointer
        // is not used further.
        if (!m_doc->GetBlock(track, block, named)) return MP_E_POSITION;
        *next = backwards ? m_doc->GetLastEventPosition(track, block) : m_doc->GetFirstEventPosition(track, block);
        *event = *next;
        if (!*next) return qv::hr::Ok;
    } else if (!*next) {
        return MP_E_POSITION;
    }
    // The document passes over the events of other kinds; a walk of selected events only goes
    // on past the unselected ones.
    HostEventCursor& cursor = GetEventCursor();
    const std::uint32_t kinds = req & kKindBits;
    qv::Position cand = *next;
    for (;;) {
        qv::Position at = nullptr;
        const CSongEvent* ev = nullptr;
        // The search gives the found event in at and ev and moves cand on to where the next search
        // starts. A null ev means that no event of these kinds is left. Take e1 unselected and e2
        // selected in a walk of selected events: the first round finds e1 and moves cand to e2,
        // the second finds e2, and the call returns e2.
        if (!m_doc->SeekEvent(track, block, cand, at, ev, kinds, &cursor, backwards)) return MP_E_POSITION;
        if (!ev) break;
        // Without selected events a walk of selected ones finds none (the start was checked).
        if ((req & MP_MASK_SELECTEDONLY) && m_doc->GetEventSelection().empty()) break;
        // The kind is tested again below together with the selection, which SeekEvent is not told
        // about.
        const bool selected = m_doc->IsEventSelected(at);
        if (Passes(req, ev->GetKind(), selected)) {
            *event = at;
            *next = cand;
            return FillEvent(ev->GetRecord(), selected, info);
        }
        // No further candidate: the loop ends and both positions are cleared, the same answer as
        // for a walk in which nothing passes.
        if (!cand) break;
    }
    *event = nullptr;
    *next = nullptr;
    return qv::hr::Ok;
}

// The twelve calls from here on differ in two flags: the first starts at an end of the list, the
// second walks backwards. Next and Prev both examine *next itself, so turning round needs care: if
// GetFirstTrack on A, B, C gave A with *next at B, a GetPrevTrack with that *next looks at B
// first, and then moves towards A.
qv::HResult CPluginManager::GetFirstTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req)
{
    return WalkTracks(pos, info, next, req, true, false);
}
qv::HResult CPluginManager::GetLastTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req)
{
    return WalkTracks(pos, info, next, req, true, true);
}
qv::HResult CPluginManager::GetNextTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req)
{
    return WalkTracks(pos, info, next, req, false, false);
}
qv::HResult CPluginManager::GetPrevTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req)
{
    return WalkTracks(pos, info, next, req, false, true);
}
qv::HResult CPluginManager::GetFirstBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info,
                                          qv::Position* next, std::uint32_t req)
{
    return WalkBlocks(track, block, info, next, req, true, false);
}
qv::HResult CPluginManager::GetLastBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info,
                                         qv::Position* next, std::uint32_t req)
{
    return WalkBlocks(track, block, info, next, req, true, true);
}
qv::HResult CPluginManager::GetNextBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info,
                                         qv::Position* next, std::uint32_t req)
{
    return WalkBlocks(track, block, info, next, req, false, false);
}
qv::HResult CPluginManager::GetPrevBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info,
                                         qv::Position* next, std::uint32_t req)
{
    return WalkBlocks(track, block, info, next, req, false, true);
}
qv::HResult CPluginManager::GetFirstEvent(qv::Position track, qv::Position block, qv::Position* event,
                                          tagMPEVENT* info, qv::Position* next, std::uint32_t req)
{
    return WalkEvents(track, block, event, info, next, req, true, false);
}
qv::HResult CPluginManager::GetLastEvent(qv::Position track, qv::Position block, qv::Position* event,
                                         tagMPEVENT* info, qv::Position* next, std::uint32_t req)
{
    return WalkEvents(track, block, event, info, next, req, true, true);
}
qv::HResult CPluginManager::GetNextEvent(qv::Position track, qv::Position block, qv::Position* event,
                                         tagMPEVENT* info, qv::Position* next, std::uint32_t req)
{
    return WalkEvents(track, block, event, info, next, req, false, false);
}
qv::HResult CPluginManager::GetPrevEvent(qv::Position track, qv::Position block, qv::Position* event,
                                         tagMPEVENT* info, qv::Position* next, std::uint32_t req)
{
    return WalkEvents(track, block, event, info, next, req, false, true);
}

// ---- Reading one item

qv::HResult CPluginManager::GetTrackInfo(qv::Position track, _MPTRACKINFO* info, std::uint32_t req)
{
    if (!m_doc) return qv::hr::Fail;
    TrackInfo t;
    if (!track || !m_doc->GetTrackInfo(track, t)) return MP_E_POSITION;
    // The request's kind and selection bits do not filter here; FillTrack looks only at the name
    // bit.
    return FillTrack(t, track == m_doc->Settings().currentTrack, info, req);
}

qv::HResult CPluginManager::GetBlockInfo(qv::Position track, qv::Position block, _MPBLOCKINFO* info,
                                         std::uint32_t req)
{
    if (!m_doc) return qv::hr::Fail;
    BlockInfo b;
    if (!track || !block || !m_doc->GetBlockInfo(track, block, b)) return MP_E_POSITION;
    return FillBlock(b, m_doc->IsBlockSelected(block), info, req);
}

// The request is ignored: data and text are copied whatever the caller asks for, and have to be
// released after use.
qv::HResult CPluginManager::GetEventInfo(qv::Position track, qv::Position block, qv::Position event,
                                         tagMPEVENT* info, std::uint32_t)
{
    if (!m_doc) return qv::hr::Fail;
    SongEventRecord r;
    if (!track || !block || !event || !m_doc->GetEventRecord(track, block, event, r, 0)) return MP_E_POSITION;
    return FillEvent(r, m_doc->IsEventSelected(event), info);
}

// ---- Changing

qv::HResult CPluginManager::SetTrackInfo(_MPPOSITION* pos, const _MPTRACKINFO* rec, std::uint32_t mask)
{
    if (!m_doc) return qv::hr::Fail;
    TrackInfo t;
    // Loads the present values into t; the mask below then replaces single fields, so those
    // without their bit are written back unchanged.
    if (!pos || !pos->track || !m_doc->GetTrackInfo(pos->track, t)) return MP_E_POSITION;
    // Answered before rec is looked at, so a pure selection request may pass a null record. It
    // changes nothing.
    if (mask == MP_MASK_SELECT) return qv::hr::Ok;
    if (!rec) return qv::hr::InvalidArg;
    const std::int32_t oldIndex = t.index;
    if (mask & MP_MASK_TYPE) t.type = static_cast<std::int32_t>(rec->type);
    if (mask & MP_MASK_PORT) t.port = static_cast<std::int32_t>(rec->port);
    if (mask & MP_MASK_CHANNEL) t.channel = static_cast<std::int32_t>(rec->channel);
    if (mask & MP_MASK_KEYSHIFT) t.keyShift = rec->keyShift;
    if (mask & MP_MASK_INDEX) t.index = static_cast<std::int32_t>(rec->index);
    // With the name bit set, a null name clears the track's name; without the bit it is kept.
    if (mask & MP_MASK_NAME) t.name = rec->name ? qv::Cp932::FromWide(rec->name) : qv::ByteString();
    if (mask & MP_MASK_SOLO) t.solo = (rec->flags & MP_FLAG_SOLO) ? 1 : 0;
    if (mask & MP_MASK_MUTE) t.mute = (rec->flags & MP_FLAG_MUTE) ? 1 : 0;
    t.fourth = 0;
    CUndoBracket bracket(m_doc);
    // An undo group opens here only when the track changes its place in the order. Changes of
    // name, port, solo and the like reach the document without a group from this method.
    if (t.index != oldIndex) bracket.Open(kUndoSetTrack);
    const qv::Position moved = m_doc->ApplyTrackInfo(pos->track, t, 0);
    if (!moved) return qv::hr::Fail;
    // The change can give the track another position, so the caller's copy is replaced and the old
    // one must not be used afterwards.
    pos->track = moved;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::SetBlockInfo(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec,
                                         std::uint32_t mask)
{
    if (!m_doc) return qv::hr::Fail;
    BlockInfo b;
    if (!track || !block || !*block || !m_doc->GetBlockInfo(track, *block, b)) return MP_E_POSITION;
    if (!rec) return qv::hr::InvalidArg;
    // Selection is applied at once and outside the undo bracket. With further mask bits set, the
    // method goes on to the other fields.
    if (mask & MP_MASK_SELECT) {
        if (rec->flags & MP_FLAG_SELECTED)
            m_doc->SelectBlock(track, *block);
        else
            m_doc->DeselectBlock(*block);
        if (mask == MP_MASK_SELECT) return qv::hr::Ok;
    }
    // Kept to tell whether type, start or end really change: a mask that names them with their
    // present values opens no undo group, nor does a change of name or mute alone.
    const BlockInfo before = b;
    if (mask & MP_MASK_TYPE) b.type = static_cast<std::int32_t>(rec->type);
    if (mask & MP_MASK_START) b.start = static_cast<std::int32_t>(rec->start);
    if (mask & MP_MASK_END) b.end = static_cast<std::int32_t>(rec->end);
    if (mask & MP_MASK_NAME) b.name = rec->name ? qv::Cp932::FromWide(rec->name) : qv::ByteString();
    if (mask & MP_MASK_MUTE) b.mute = (rec->flags & MP_FLAG_MUTE) ? 1 : 0;
    CUndoBracket bracket(m_doc);
    if (b.type != before.type || b.start != before.start || b.end != before.end) bracket.Open(kUndoSetBlock);
    const qv::Position moved = m_doc->SetBlockInfo(track, *block, b, 0);
    if (!moved) return qv::hr::Fail;
    *block = moved;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::SetEventInfo(qv::Position track, qv::Position block, qv::Position* event,
                                         const tagMPEVENT* rec, std::uint32_t mask)
{
    if (!m_doc) return qv::hr::Fail;
    SongEventRecord current;
    // The record read here is not used for the change; reading it proves that the three positions
    // name a live event.
    if (!track || !block || !event || !*event || !m_doc->GetEventRecord(track, block, *event, current, 0))
        return MP_E_POSITION;
    if (!rec) return qv::hr::InvalidArg;
    if (mask & MP_MASK_SELECT) {
        if (rec->flags & MP_FLAG_SELECTED)
            m_doc->SelectEvent(track, block, *event);
        else
            m_doc->DeselectEvent(*event);
        if (mask == MP_MASK_SELECT) return qv::hr::Ok;
    }
    // Built from rec alone. Apart from the selection bit the mask is not consulted, so the caller
    // must hand in a complete record: a field left at zero replaces the event's value, and even a
    // mask of 0 replaces the event.
    SongEventRecord r;
    MPEVENT_TEXT item;
    // Converted before the bracket opens, so a kind outside the table leaves no empty undo step.
    if (!RecordFromEvent(*rec, r, item)) return qv::hr::Fail;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoSetEvent);
    const qv::Position moved = m_doc->ReplaceEvent(track, block, *event, r, rec->control ? 1 : 0);
    if (!moved) return qv::hr::Fail;
    *event = moved;
    return qv::hr::Ok;
}

// ---- Inserting

qv::HResult CPluginManager::InsertTrack(_MPPOSITION* pos, const _MPTRACKINFO* rec)
{
    if (!m_doc) return qv::hr::Fail;
    // pos is output only: its track is written after a successful insertion, and what it held
    // before is not read. The place of the new track comes from rec->index.
    if (!pos || !rec) return qv::hr::InvalidArg;
    TrackInfo t;
    t.type = static_cast<std::int32_t>(rec->type);
    t.solo = (rec->flags & MP_FLAG_SOLO) ? 1 : 0;
    t.mute = (rec->flags & MP_FLAG_MUTE) ? 1 : 0;
    t.port = static_cast<std::int32_t>(rec->port);
    t.channel = static_cast<std::int32_t>(rec->channel);
    t.keyShift = rec->keyShift;
    t.index = static_cast<std::int32_t>(rec->index);
    if (rec->name) t.name = qv::Cp932::FromWide(rec->name);
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoInsert);
    const qv::Position added = m_doc->InsertNewTrack(t, 0);
    if (!added) return qv::hr::Fail;
    pos->track = added;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::InsertBlock(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec)
{
    if (!m_doc) return qv::hr::Fail;
    // Positions are checked before the other arguments, so a dead track together with a null
    // record gives MP_E_POSITION.
    if (!track || !m_doc->GetTrackList().IsLive(track)) return MP_E_POSITION;
    if (!block || !rec) return qv::hr::InvalidArg;
    BlockInfo b;
    b.type = static_cast<std::int32_t>(rec->type);
    b.start = static_cast<std::int32_t>(rec->start);
    b.end = static_cast<std::int32_t>(rec->end);
    b.mute = (rec->flags & MP_FLAG_MUTE) ? 1 : 0;
    if (rec->name) b.name = qv::Cp932::FromWide(rec->name);
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoInsert);
    const qv::Position added = m_doc->InsertBlock(track, b, 1, static_cast<int>(rec->flags & MP_FLAG_SELECTED));
    if (!added) return qv::hr::Fail;
    *block = added;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::InsertEvent(qv::Position track, qv::Position block, qv::Position* event,
                                        const tagMPEVENT* rec)
{
    if (!m_doc) return qv::hr::Fail;
    CBlock* named = nullptr;
    if (!track || !block || !m_doc->GetBlock(track, block, named)) return MP_E_POSITION;
    if (!event || !rec) return qv::hr::InvalidArg;
    // The block found by the check is handed on, which spares InsertInto a second lookup.
    return InsertInto(track, block, *named, *rec, event);
}

qv::HResult CPluginManager::InsertEvents(qv::Position track, qv::Position block, const tagMPEVENT* recs,
                                         std::size_t count, qv::Position* events, std::size_t* done)
{
    // Zeroed ahead of the checks, so a refused call reports no events as done.
    if (done) *done = 0;
    if (!m_doc) return qv::hr::Fail;
    CBlock* named = nullptr;
    if (!track || !block || !m_doc->GetBlock(track, block, named)) return MP_E_POSITION;
    // An empty run may come with null arrays, but done is required in any case.
    if (!done || (count > 0 && (!events || !recs))) return qv::hr::InvalidArg;
    if (m_doc->GetUndoLevel() < 1) {
        // Each event in an undo group of its own.
        for (std::size_t i = 0; i < count; ++i) {
            // The first failure ends the run. *done then counts the events before it, and that
            // many entries of events hold valid positions.
            if (const qv::HResult r = InsertInto(track, block, *named, recs[i], &events[i]); qv::Failed(r)) return r;
            ++*done;
        }
        return qv::hr::Ok;
    }
    // All join the open group: the run enters the block's list under one hold of the lock,
    // then each event gets its undo record and notices in turn.
    qv::HResult result = qv::hr::Ok;
    std::size_t added = 0;
    {
        // The lock lasts to the end of this block, so it is released before the recording below,
        // and AddEventHeld takes it as an argument.
        const auto lock = CQuorvelDoc::LockOf(m_doc);
        for (; added < count; ++added) {
            const tagMPEVENT& in = recs[added];
            std::unique_ptr<CSongEvent> created;
            if (MpEventVariantKind(in.type) == MpVariantKind::Short)
                created = m_doc->MakeInsertedShortEvent(*named, ShortRecordFromEvent(in));
            else
                created = MakeInsertedDataEvent(*m_doc, *named, in);
            const qv::Position pos = created ? named->AddEventHeld(created, lock) : nullptr;
            // Ends the adding but not the call: the events already in the list still have to be
            // recorded below, and the failure is returned at the very end.
            if (!pos) {
                result = qv::hr::Fail;
                break;
            }
            events[added] = pos;
        }
    }
    // Recorded in stretches of events of one selection flag.
    const auto flagsOf = [recs](std::size_t i) { return static_cast<int>(recs[i].flags & MP_FLAG_SELECTED); };
    // Each pass takes the longest stretch with one selection flag, since RecordInsertedRun accepts
    // a single flag for its whole range. Flags of selected, selected, unselected, selected give
    // the ranges 0 to 1, 2 and 3.
    for (std::size_t i = 0; i < added;) {
        std::size_t end = i + 1;
        while (end < added && flagsOf(end) == flagsOf(i)) ++end;
        const std::size_t recorded = m_doc->RecordInsertedRun(track, block, *named, events + i, end - i, flagsOf(i));
        *done += recorded;
        if (recorded < end - i) {
            // As a lone insert would have: this event stays, the rest of the run was never added.
            const auto lock = CQuorvelDoc::LockOf(m_doc);
            // The first unrecorded event stays and those after it go. With five events added, a
            // stretch starting at 2 and one event of it recorded, event 3 stays, event 4 is
            // removed, and *done is 3. The end is added, not end, because later stretches are in
            // the list as well.
            for (std::size_t j = i + recorded + 1; j < added; ++j) named->RemoveEventAt(events[j]);
            return qv::hr::Fail;
        }
        i = end;
    }
    // Can be a failure although events went in: when the adding stopped early, *done says how many
    // of them were recorded.
    return result;
}

// Inserts one event for InsertEvent and for the ungrouped path of InsertEvents. The record is
// converted before the bracket opens, so a refused kind makes no undo step, and *event is written
// on success only.
qv::HResult CPluginManager::InsertInto(qv::Position track, qv::Position block, CBlock& named, const tagMPEVENT& rec,
                                       qv::Position* event)
{
    SongEventRecord r;
    MPEVENT_TEXT item;
    if (!RecordFromEvent(rec, r, item)) return qv::hr::Fail;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoInsert);
    const qv::Position added = m_doc->InsertEvent(track, block, named, r, rec.control ? 1 : 0,
                                                  static_cast<int>(rec.flags & MP_FLAG_SELECTED));
    if (!added) return qv::hr::Fail;
    *event = added;
    return qv::hr::Ok;
}

// ---- Removing and moving

qv::HResult CPluginManager::RemoveTrack(qv::Position track)
{
    if (!m_doc) return qv::hr::Fail;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoRemove);
    // Unlike the removal of blocks and events, a null or unknown track gives E_FAIL and not
    // MP_E_POSITION.
    return track && m_doc->DeleteTrack(track) ? qv::hr::Ok : qv::hr::Fail;
}

qv::HResult CPluginManager::RemoveBlock(qv::Position track, qv::Position block)
{
    if (!m_doc) return qv::hr::Fail;
    CBlock* named = nullptr;
    if (!track || !block || !m_doc->GetBlock(track, block, named)) return MP_E_POSITION;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoRemove);
    return m_doc->RemoveBlock(track, block) ? qv::hr::Ok : qv::hr::Fail;
}

qv::HResult CPluginManager::RemoveEvent(qv::Position track, qv::Position block, qv::Position event)
{
    if (!m_doc) return qv::hr::Fail;
    SongEventRecord r;
    // The record is read for the check alone, so that a dead position is answered before an undo
    // group opens.
    if (!track || !block || !event || !m_doc->GetEventRecord(track, block, event, r, 0)) return MP_E_POSITION;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoRemove);
    return m_doc->RemoveEvent(track, block, event, 0) ? qv::hr::Ok : qv::hr::Fail;
}

qv::HResult CPluginManager::GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out)
{
    if (!m_doc) return qv::hr::Fail;
    if (!pos || !out || (level != MP_LEVEL_BLOCK && level != MP_LEVEL_EVENT)) return qv::hr::InvalidArg;
    CBlock* blk = nullptr;
    if (!pos->track || !pos->block || !m_doc->GetBlock(pos->track, pos->block, blk)) return MP_E_POSITION;
    if (level == MP_LEVEL_BLOCK) {
        *out = blk->GetSerial();
        return qv::hr::Ok;
    }
    // GetAt is called only on a position known to be in this block's list. The block level above
    // returns earlier, so pos->event is not looked at there.
    if (!blk->GetEventList().IsLive(pos->event)) return MP_E_POSITION;
    *out = blk->GetEventList().GetAt(pos->event)->GetSerial();
    return qv::hr::Ok;
}

qv::HResult CPluginManager::MoveBlock(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time)
{
    if (!m_doc) return qv::hr::Fail;
    BlockInfo b;
    // The tests run from left to right, so the null checks guard the lookups after them. The
    // target must be another track; a new time on the same track goes through SetBlockInfo.
    if (!from || !to || !from->track || !from->block || !to->track || to->track == from->track ||
        !m_doc->GetBlockInfo(from->track, from->block, b) || !m_doc->GetTrackList().IsLive(to->track))
        return MP_E_POSITION;
    CUndoBracket bracket(m_doc);
    bracket.Open(kUndoMove);
    const qv::Position moved =
        m_doc->MoveBlock(from->track, from->block, to->track, static_cast<std::int32_t>(time));
    if (!moved) return qv::hr::Fail;
    // to->track is input and stays; only the block's position in the new track is handed back.
    to->block = moved;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::MoveEvent(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time)
{
    if (!m_doc) return qv::hr::Fail;
    // The target must be another block; a new time within the same block goes through
    // SetEventInfo.
    if (!from || !to || !from->track || !from->block || !from->event || !to->track || !to->block ||
        from->block == to->block)
        return qv::hr::InvalidArg;
    CUndoBracket bracket(m_doc);
    // Opened around the whole move. The brackets inside InsertEvent and RemoveEvent find a group
    // open and add none, so insertion and removal are undone as one step.
    bracket.Open(kUndoMove);
    tagMPEVENT ev;
    MpClear(ev);
    // The event is copied in full, its selected flag included, so InsertEvent passes the selection
    // on to the new event. Only the time is changed.
    if (qv::Failed(GetEventInfo(from->track, from->block, from->event, &ev, 0))) return qv::hr::Fail;
    ev.time = time;
    const qv::HResult inserted = InsertEvent(to->track, to->block, &to->event, &ev);
    // Released before the result is looked at, so both outcomes free the copied data or text; the
    // document keeps its own copy.
    MpFreeEventData(ev);
    if (qv::Failed(inserted)) return qv::hr::Fail;
    // Removal comes last, so a failed insertion leaves the event where it was.
    return qv::Failed(RemoveEvent(from->track, from->block, from->event)) ? qv::hr::Fail : qv::hr::Ok;
}
