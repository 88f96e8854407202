/*
 * Collects the port and channel pairs a song uses by walking the host's tracks, blocks and events;
 * one of its scans also gathers their program and bank values. Every scan starts with an empty
 * list, packs each find into a numeric key and hands it to the update methods, which share one
 * find-or-append step, so a key has a single record. Records stay in order of first find until the
 * list is sorted. The bridge plug must be filled first: without its time converter the client scan
 * fails at the first block it reads of a track with no fixed channel.
 */
#include "work/CArticArrayCh.h"

#include "work/ArticBridgePlug.h"
#include "work/CArticPos.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::uint32_t kTrackMask = 2;         // MIDI tracks
constexpr std::uint32_t kBlockMask = 6;         // ordinary and reference blocks
constexpr std::uint32_t kAllBlocks = 31;
constexpr std::uint32_t kEventMask = 0x3F0FFF;  // every event kind
// A track with this channel value leaves the channel to its events.
constexpr std::uint32_t kNoFixedChannel = 0xFFFFFFFFu;
constexpr std::uint32_t kNoteOn = 0x40;
constexpr std::uint32_t kControl = 0x100;
constexpr std::uint32_t kProgram = 0x200;
constexpr std::uint32_t kBankProgram = 0x8;
constexpr std::uint32_t kSysex = 0x10000;

using Step = MpStep;

// The channel takes the low byte, so keys order by port first and channel second: port 1, channel
// 9 gives 265.
std::uint32_t Key(std::uint32_t port, std::uint32_t ch)
{
    return port * 256 + ch;
}

// Kinds with any of bits 16 to 21 set, such as sysex (0x10000), do not count as channel events.
bool IsChannelEvent(std::uint32_t kind)
{
    return (kind & 0x3F0000u) == 0;
}

// An unplugged converter counts as a failed conversion, which the callers turn into a failed scan.
bool EngineTime(std::int64_t time, _MPTIME_FORMAT format, std::int64_t& out)
{
    const auto convert = work::GetBridgePlug().timeConvert;
    return convert && convert(time, format, &out) == 1;
}

// An XG multi-part voice message: 43 1n 4C 08 pp ss vv F7.
struct XgVoice {
    std::uint8_t part = 0;
    std::uint8_t param = 0;
    std::uint8_t value = 0;
};

// Writes out only on a full match. The length is tested before any byte is read, and the low
// nibble of the second byte, the device number, is ignored, so 43 10 and 43 15 both match.
bool ReadXgVoice(const tagMPEVENT& e, XgVoice& out)
{
    if (e.type != kSysex || e.dataBlock.length != 8 || !e.dataBlock.data) return false;
    const std::uint8_t* d = e.dataBlock.data;
    if (d[0] != 0x43 || (d[1] & 0xF0) != 0x10 || d[2] != 0x4C || d[3] != 0x08 || d[7] != 0xF7) return false;
    out = XgVoice{d[4], d[5], d[6]};
    return true;
}

// The key of an XG message's part on the device of the track's port.
std::uint32_t XgKey(CKPXManager* facade, const XgVoice& xg, std::uint32_t trackPortId)
{
    // The part's high nibble is looked up as the port address and its low nibble is the channel:
    // part 0x12 asks for address 1 and gives channel 2. Without a successful lookup port 0 is
    // used, whatever the call may have written.
    std::uint32_t port = 0;
    const auto find = work::GetBridgePlug().portNoFromPortAdrs;
    if (!find || find(facade, xg.part >> 4, trackPortId, &port) != 0) port = 0;
    return Key(port, xg.part & 0x0F);
}

} // namespace

// The allocation may yield null instead of throwing, so the methods that use the list test it
// first and treat null as empty.
CArticArrayCh::CArticArrayCh() : m_records(new (std::nothrow) Records()) {}

CArticArrayCh::~CArticArrayCh()
{
    DeleteOrigiCh();
}

// Frees the old list before allocating the new one; pointers and indexes from an earlier scan are
// dead after this.
void CArticArrayCh::InitOrigiCh()
{
    ClearOrigiCh();
    m_records.reset(new (std::nothrow) Records());
}

void CArticArrayCh::DeleteOrigiCh()
{
    ClearOrigiCh();
}

void CArticArrayCh::ClearOrigiCh()
{
    m_records.reset();
}

// Finds the record of key or appends one, and reports through appended which it was. It also
// retries the allocation of a missing list. Searching before appending is what keeps keys unique.
// Null means no memory.
CArrayChInfo* CArticArrayCh::Touch(std::uint32_t key, bool& appended)
{
    appended = false;
    if (!m_records) m_records.reset(new (std::nothrow) Records());
    if (!m_records) return nullptr;
    const int index = SearchOrigiCh(key);
    if (index >= 0) return (*m_records)[static_cast<std::size_t>(index)].get();
    std::unique_ptr<CArrayChInfo> rec(new (std::nothrow) CArrayChInfo(key));
    if (!rec) return nullptr;
    try {
        m_records->push_back(std::move(rec));
    } catch (const std::bad_alloc&) {
        // The failed append leaves the list as it was, and the new record is freed by its owner
        // here.
        return nullptr;
    }
    appended = true;
    return m_records->back().get();
}

// Returns the record's index, or -1 without memory. An existing record keeps its voice values.
int CArticArrayCh::UpdateOrigiCh(std::uint32_t key)
{
    bool appended = false;
    if (!Touch(key, appended)) return -1;
    return SearchOrigiCh(key);
}

// Common path of the three voice setters: creates the record if needed, then applies set to it.
// The result is -1 without memory, the new record count after an append and the index otherwise: a
// third key gives 3 when added and 2 when updated again.
template <class Setter>
int CArticArrayCh::UpdateVoice(std::uint32_t key, Setter set)
{
    bool appended = false;
    CArrayChInfo* rec = Touch(key, appended);
    if (!rec) return -1;
    set(*rec);
    return appended ? GetOrigiChNum() : SearchOrigiCh(key);
}

int CArticArrayCh::UpdateProNo(std::uint32_t key, std::uint8_t value)
{
    return UpdateVoice(key, [value](CArrayChInfo& r) { r.SetProNo(value); });
}

int CArticArrayCh::UpdateBSelMsb(std::uint32_t key, std::uint8_t value)
{
    return UpdateVoice(key, [value](CArrayChInfo& r) { r.SetBSelMsb(value); });
}

int CArticArrayCh::UpdateBSelLsb(std::uint32_t key, std::uint8_t value)
{
    return UpdateVoice(key, [value](CArrayChInfo& r) { r.SetBSelLsb(value); });
}

// A linear search, because the list is in order of first find unless it was just sorted.
int CArticArrayCh::SearchOrigiCh(std::uint32_t key) const
{
    if (!m_records) return -1;
    for (std::size_t i = 0; i < m_records->size(); ++i)
        if ((*m_records)[i]->GetId() == key) return static_cast<int>(i);
    return -1;
}

int CArticArrayCh::GetOrigiChNum() const
{
    return m_records ? static_cast<int>(m_records->size()) : 0;
}

// An index out of range gives 0xFFFFFFFF, while 0 is a valid key (port 0, channel 0).
std::uint32_t CArticArrayCh::GetOrigiChId(int index) const
{
    const CArrayChInfo* rec = GetOrigiCh(index);
    return rec ? rec->GetId() : 0xFFFFFFFFu;
}

const CArrayChInfo* CArticArrayCh::GetOrigiCh(int index) const
{
    if (!m_records || index < 0 || index >= GetOrigiChNum()) return nullptr;
    return (*m_records)[static_cast<std::size_t>(index)].get();
}

// Moves the records to new indexes, so indexes taken earlier no longer fit. Keys are unique, so
// there are no ties to order.
void CArticArrayCh::SortOrigiCh()
{
    if (!m_records) return;
    std::sort(m_records->begin(), m_records->end(),
              [](const auto& a, const auto& b) { return a->GetId() < b->GetId(); });
}

// Closes a scan: count gets the number of records on success and -1 on failure. Records gathered
// before a failure stay in the list.
int CArticArrayCh::Finish(int result, int* count) const
{
    if (count) *count = result == 0 && m_records ? GetOrigiChNum() : -1;
    return result;
}

// Lists the channels of the song's tracks with their voices. Mode 1 leaves muted tracks out
// entirely; in other modes their channels are listed but their voices ignored. The limit, in
// engine ticks, applies only to tracks without a fixed channel. A null facade returns 1 with a
// count of 0, unlike later failures, which give -1.
int CArticArrayCh::ScanClientCh(CKPXManager* facade, int mode, std::int64_t limit, int* count)
{
    InitOrigiCh();
    if (count) *count = -1;
    if (!facade) {
        if (count) *count = 0;
        return 1;
    }
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kTrackMask, [&](const MpInfoBuffer& tb) {
        const _MPTRACKINFO track = tb.track;
        if (track.index == 0) return Step::GoOn;  // the conductor track
        const bool muted = (track.flags & MP_FLAG_MUTE) != 0;
        if (muted && mode == 1) return Step::GoOn;
        const std::uint32_t port = MpPortIndexOf(facade, track.port);

        if (track.channel == kNoFixedChannel) {
            // Every channel event marks its channel; voices before the limit, the latest winning.
            return MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kBlockMask, [&](const MpInfoBuffer& bb) {
                std::int64_t start = 0;
                if (!EngineTime(bb.block.start, bb.block.timeFormat, start)) return Step::Fail;
                return MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
                    const tagMPEVENT& e = eb.event;
                    std::int64_t t = 0;
                    if (!EngineTime(e.time, e.timeFormat, t)) return Step::Fail;
                    // Event times count from the block's start. With a block at 1920 and a limit
                    // of 2400, an event at 479 still sets a voice and one at 480 does not.
                    const bool voice = !muted && start + t < limit;
                    XgVoice xg;
                    if (IsChannelEvent(e.type)) {
                        const std::uint32_t key = Key(port, e.channel);
                        // Registered before the limit is tested, so a channel first used after the
                        // limit is still listed, without a voice from there.
                        UpdateOrigiCh(key);
                        if (!voice) return Step::GoOn;
                        const MPEVENT_SHORT& s = e.shortMsg;
                        if (e.type == kProgram) UpdateProNo(key, s.data1);
                        if (e.type == kControl && s.data1 == 0) UpdateBSelMsb(key, s.data2);
                        if (e.type == kControl && s.data1 == 32) UpdateBSelLsb(key, s.data2);
                        if (e.type == kBankProgram) {
                            UpdateBSelMsb(key, s.data1);
                            UpdateBSelLsb(key, s.data2);
                            UpdateProNo(key, s.data3);
                        }
                    } else if (voice && ReadXgVoice(e, xg)) {
                        // The message's part decides the record, which may belong to another
                        // channel than the track's events and is created if missing.
                        const std::uint32_t key = XgKey(facade, xg, track.port);
                        if (xg.param == 1) UpdateBSelMsb(key, xg.value);
                        if (xg.param == 2) UpdateBSelLsb(key, xg.value);
                        if (xg.param == 3) UpdateProNo(key, xg.value);
                    }
                    return Step::GoOn;
                }) ? Step::GoOn : Step::Fail;
            }) ? Step::GoOn : Step::Fail;
        }

        // Fixed channel: in each block the voice set up before its first note, read backwards
        // from that note; a later block overrides.
        const std::uint32_t key = Key(port, track.channel);
        // Set by an event of any kind, so a track without notes is still listed, while one without
        // events is not.
        bool hadEvent = false;
        const bool blocksOk = MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kBlockMask, [&](const MpInfoBuffer&) {
            qv::Position note = nullptr;
            if (!MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
                    hadEvent = true;
                    if (eb.event.type != kNoteOn) return Step::GoOn;
                    note = pos.event;
                    return Step::Stop;
                }))
                return Step::Fail;
            // A block without a note contributes no voice.
            if (!note) return Step::GoOn;
            bool program = false, msb = false, lsb = false;
            MpInfoBuffer buf;
            MpClear(buf);
            qv::Position cursor = note;
            pos.event = note;
            // A failing first step back ends this track's scan.
            if (qv::Failed(facade->GetPrev(&pos, MP_LEVEL_EVENT, &buf, &cursor, kEventMask))) {
                MpFreeEventData(buf.event);
                return Step::Stop;
            }
            // The first program, and the banks found after it, closest to the note win.
            auto take = [&](const tagMPEVENT& e) {
                const MPEVENT_SHORT& s = e.shortMsg;
                XgVoice xg;
                if (e.type == kProgram && !program) {
                    UpdateProNo(key, s.data1);
                    program = true;
                } else if (e.type == kControl && s.data1 == 0 && program && !msb) {
                    UpdateBSelMsb(key, s.data2);
                    msb = true;
                } else if (e.type == kControl && s.data1 == 32 && program && !lsb) {
                    UpdateBSelLsb(key, s.data2);
                    lsb = true;
                } else if (e.type == kBankProgram) {
                    if (!msb) UpdateBSelMsb(key, s.data1);
                    if (!lsb) UpdateBSelLsb(key, s.data2);
                    if (!program) UpdateProNo(key, s.data3);
                    // With all three flags set, nothing earlier in the block can change the voice.
                    msb = lsb = program = true;
                } else if (ReadXgVoice(e, xg)) {
                    // The values go to the part's own key, but the flags are shared with the
                    // channel messages above.
                    const std::uint32_t xgKey = XgKey(facade, xg, track.port);
                    if (xg.param == 1 && program && !msb) {
                        UpdateBSelMsb(xgKey, xg.value);
                        msb = true;
                    } else if (xg.param == 2 && program && !lsb) {
                        UpdateBSelLsb(xgKey, xg.value);
                        lsb = true;
                    } else if (xg.param == 3 && !program) {
                        UpdateProNo(xgKey, xg.value);
                        program = true;
                    }
                }
            };
            // Runs back to the block's start, where cursor becomes null. The event data is freed
            // on each pass before buf is cleared for the next read.
            while (pos.event) {
                if (!muted) take(buf.event);
                MpFreeEventData(buf.event);
                if (!cursor) break;
                MpClear(buf);
                if (qv::Failed(facade->GetPrev(&pos, MP_LEVEL_EVENT, &buf, &cursor, kEventMask))) {
                    MpFreeEventData(buf.event);
                    return Step::Fail;
                }
            }
            return Step::GoOn;
        });
        if (!blocksOk) return Step::Fail;
        // Adds the channel if no voice did so already; an existing record is left unchanged.
        if (hadEvent) UpdateOrigiCh(key);
        return Step::GoOn;
    });
    return Finish(ok ? 0 : 1, count);
}

// Lists the channels of the tracks the positions name; their block and event are ignored, as are
// null entries. No voices are read. The first failing track ends the scan.
int CArticArrayCh::ScanOrigiCh(CKPXManager* facade, const PosList* positions, int* count)
{
    InitOrigiCh();
    if (count) *count = -1;
    if (!facade || !positions) return 1;
    // Never reset within a scan, so the order of positions matters: a fixed-channel track listed
    // after a free one has its events' channels added too, but not when it comes before.
    bool eventMode = false;
    for (CArticPos* p : *positions) {
        if (!p) continue;
        _MPPOSITION pos{p->GetTrk(), nullptr, nullptr};
        MpInfoBuffer tb;
        MpClear(tb);
        if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_TRACK, &tb, kTrackMask))) return Finish(1, count);
        const std::uint32_t port = MpPortIndexOf(facade, tb.track.port);
        if (tb.track.channel != kNoFixedChannel)
            UpdateOrigiCh(Key(port, tb.track.channel));
        else
            eventMode = true;
        // Until a track without a fixed channel is met, events add nothing.
        if (!eventMode) continue;
        const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kAllBlocks, [&](const MpInfoBuffer&) {
            return MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
                if (eventMode && IsChannelEvent(eb.event.type)) UpdateOrigiCh(Key(port, eb.event.channel));
                return Step::GoOn;
            }) ? Step::GoOn : Step::Fail;
        });
        if (!ok) return Finish(1, count);
    }
    return Finish(0, count);
}

// Like the scan above but narrower: a fixed channel is taken without reading events, a position on
// an event looks at that event alone, and otherwise the events of the position's block are walked.
int CArticArrayCh::ScanUsedCh(CKPXManager* facade, const PosList* positions, int* count)
{
    InitOrigiCh();
    if (count) *count = -1;
    if (!facade || !positions) return 1;
    for (CArticPos* p : *positions) {
        if (!p) continue;
        _MPPOSITION pos{p->GetTrk(), p->GetBlk(), p->GetEvnt()};
        MpInfoBuffer buf;
        MpClear(buf);
        if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, kTrackMask))) return Finish(1, count);
        // Taken out now because buf is cleared and reused for the event below.
        const std::uint32_t port = MpPortIndexOf(facade, buf.track.port);
        if (buf.track.channel != kNoFixedChannel) {
            UpdateOrigiCh(Key(port, buf.track.channel));
        } else if (pos.event) {
            MpClear(buf);
            const qv::HResult r = facade->GetInfo(&pos, MP_LEVEL_EVENT, &buf, kTrackMask);
            // Only a note counts here; a position on another kind of event adds nothing and is no
            // failure.
            if (qv::Succeeded(r) && buf.event.type == kNoteOn) UpdateOrigiCh(Key(port, buf.event.channel));
            // Comes before the failure test so that the event data is released on both ways out.
            MpFreeEventData(buf.event);
            if (qv::Failed(r)) return Finish(1, count);
        } else if (!MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
                       if (IsChannelEvent(eb.event.type)) UpdateOrigiCh(Key(port, eb.event.channel));
                       return Step::GoOn;
                   })) {
            return Finish(1, count);
        }
    }
    return Finish(0, count);
}
