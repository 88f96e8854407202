// CArticEditorUtil: host tracks and blocks, the musical context at a time, solo and mute.
#include "engine/CArticEditorUtil.h"

#include "engine/CArticConductorMap.h"
#include "engine/CArticEditorMgr.h"
#include "work/CArticPos.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"
#include "work/TempoLimit.h"

#include <algorithm>

namespace {

// These masks choose what a host walk visits. kSongAnyEvent contains the bits of kMeta, kSysex,
// kControl, kProgram and kBankProgram, so one walk with it meets all five kinds and the visitor
// sorts them by e.type.
constexpr std::uint32_t kAnyTrack = 0x1F;
constexpr std::uint32_t kSongAnyBlock = 0x1F;
constexpr std::uint32_t kSongAnyEvent = 0x3F0FFF;
constexpr std::uint32_t kMeta = 0x100000;
constexpr std::uint32_t kSysex = 0x10000;
constexpr std::uint32_t kControl = 0x100;
constexpr std::uint32_t kProgram = 0x200;
constexpr std::uint32_t kBankProgram = 0x8;

// The low five bits of the index are the track number, so numbers 0 to 31 can match and the higher
// bits are ignored: an index of 0x21 answers to track 1. A negative trackNo matches nothing.
bool IsTrackNo(const _MPTRACKINFO& t, int trackNo)
{
    return static_cast<int>(t.index & 0x1F) == trackNo;
}

// The conductor block's events in order, each with its engine time and, for a meta event with
// data, its bytes, until visit answers false. False without facade, conductor track or block,
// or on a failed host call.
bool WalkConductor(CKPXManager* facade, const CArticConductorMap::EventVisit& visit)
{
    if (!facade) return false;
    _MPPOSITION pos{};
    // Track number 0 is the conductor.
    pos.track = CArticEditorUtil::GetTrkID(facade, 0);
    if (!pos.track) return false;
    MpInfoBuffer bb;
    MpClear(bb);
    qv::Position next = nullptr;
    // The first block of the conductor track is the one read. GetFirst leaves it in pos, which
    // then tells the event walk below where to look.
    if (qv::Failed(facade->GetFirst(&pos, MP_LEVEL_BLOCK, &bb, &next, kSongAnyBlock)) || !pos.block) return false;
    std::int64_t start = 0;
    // TimeConvert reports success with 1, unlike the 0 that the getters in this class return.
    if (CArticEditorUtil::TimeConvert(bb.block.start, bb.block.timeFormat, 0, &start, MPTF_TICKS, 0) != 1)
        return false;
    return MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kSongAnyEvent, [&](const MpInfoBuffer& eb) {
        const tagMPEVENT& e = eb.event;
        std::int64_t time = 0;
        if (CArticEditorUtil::TimeConvert(e.time, e.timeFormat, 0, &time, MPTF_TICKS, 0) != 1) return MpStep::Fail;
        // Event times count from the block's start, so the start is added after both are in engine
        // ticks: a block at 480 with an event at 120 gives 600.
        time += start;
        // Events that are no meta, or are empty, still reach visit, with null data and length 0,
        // so a visitor must test the pointer before reading bytes.
        const bool meta = e.type == kMeta && e.dataBlock.data && e.dataBlock.length > 0;
        return visit(time, meta ? e.dataBlock.data : nullptr, meta ? e.dataBlock.length : 0) ? MpStep::GoOn
                                                                                           : MpStep::Stop;
    });
}

// The last meta event of the conductor block at or before engine time t whose bytes begin with
// first and that accept takes (null data when none), and whether the walk to it succeeded.
CArticConductorMap::Found LastContext(CKPXManager* facade, std::int64_t t, std::uint8_t first,
                                      CArticConductorMap::Accept accept)
{
    // WalkConductor is handed over as the way to read the conductor. The map belongs to the
    // calling thread and inside a rule loop answers from what it has already read, so a conductor
    // edited during the loop is not seen by later queries.
    return CArticConductorMap::ForThread().Last(facade, t, &WalkConductor, first, accept);
}

// Reads a track's record, changes its flag bit and writes it back: 0 done, 1 failed.
int SetTrackFlag(CKPXManager* facade, qv::Position track, std::uint32_t flag, std::uint32_t mask, int on)
{
    _MPPOSITION pos{track, nullptr, nullptr};
    MpInfoBuffer buf;
    MpClear(buf);
    if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, 0))) return 1;
    buf.track.flags = on ? (buf.track.flags | flag) : (buf.track.flags & ~flag);
    return qv::Failed(facade->SetInfo(&pos, MP_LEVEL_TRACK, &buf, mask)) ? 1 : 0;
}

// Finds the track by number before touching anything, so an unknown number returns 1 with no
// record written.
int SetFlagOfTrackNo(CKPXManager* facade, int trackNo, std::uint32_t flag, std::uint32_t mask, int on)
{
    if (!facade) return 1;
    const qv::Position track = CArticEditorUtil::GetTrkID(facade, trackNo);
    return track ? SetTrackFlag(facade, track, flag, mask, on) : 1;
}

// The blocks of the track at pos and, in each, the events of the kinds asked, each handed to
// visit with its time in engine ticks from the song's start; visit's Stop ends the block. False
// when a time cannot be converted, a host call fails or visit answers Fail.
template <class Visit>
bool WalkTrackEvents(CKPXManager* facade, _MPPOSITION& pos, std::uint32_t kinds, Visit visit)
{
    // Both walks share pos: the outer one keeps pos.block at the current block, and the inner one
    // takes its events from there. A visitor must leave pos alone.
    return MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kSongAnyBlock, [&](const MpInfoBuffer& bb) {
        std::int64_t start = 0;
        if (CArticEditorUtil::TimeConvert(bb.block.start, bb.block.timeFormat, 0, &start, MPTF_TICKS, 0) != 1)
            return MpStep::Fail;
        const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kinds, [&](const MpInfoBuffer& eb) {
            std::int64_t time = 0;
            if (CArticEditorUtil::TimeConvert(eb.event.time, eb.event.timeFormat, 0, &time, MPTF_TICKS, 0) != 1)
                return MpStep::Fail;
            return visit(eb.event, time + start);
        });
        // A visitor's Stop counts as a successful inner walk, so the next block is still visited.
        // Fail ends the outer walk as well.
        return ok ? MpStep::GoOn : MpStep::Fail;
    });
}

} // namespace

// Walks the tracks until one carries the number and returns its host position; the first match
// wins. Null stands both for no such track and for a walk that failed before reaching it.
qv::Position CArticEditorUtil::GetTrkID(CKPXManager* facade, int trackNo)
{
    if (!facade) return nullptr;
    _MPPOSITION pos{};
    qv::Position found = nullptr;
    MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kAnyTrack, [&](const MpInfoBuffer& tb) {
        if (!IsTrackNo(tb.track, trackNo)) return MpStep::GoOn;
        found = pos.track;
        return MpStep::Stop;
    });
    return found;
}

qv::Position CArticEditorUtil::GetBlkID(CKPXManager* facade, qv::Position track, int index)
{
    if (!facade || !track || index < 0) return nullptr;
    _MPPOSITION pos{track, nullptr, nullptr};
    qv::Position found = nullptr;
    int i = 0;
    MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kSongAnyBlock, [&](const MpInfoBuffer&) {
        // The counter rises with each block passed: for index 1 the first block compares 0 < 1 and
        // is skipped, the second compares 1 < 1 and is taken. An index past the last block leaves
        // found null.
        if (i++ < index) return MpStep::GoOn;
        found = pos.block;
        return MpStep::Stop;
    });
    return found;
}

int CArticEditorUtil::GetBlkNum(CKPXManager* facade, qv::Position track)
{
    if (!facade || !track) return 0;
    _MPPOSITION pos{track, nullptr, nullptr};
    int count = 0;
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kSongAnyBlock, [&](const MpInfoBuffer&) {
        ++count;
        return MpStep::GoOn;
    });
    // A walk that broke off has no reliable count. It answers 1 if any block was seen, which is
    // enough for GetEmptyTrk to keep treating the track as occupied.
    return ok ? count : (count > 0 ? 1 : 0);
}

// Asks the host for the last block directly instead of walking to it. A track without blocks gives
// null.
qv::Position CArticEditorUtil::GetTailBlkID(CKPXManager* facade, qv::Position track)
{
    if (!facade || !track) return nullptr;
    _MPPOSITION pos{track, nullptr, nullptr};
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    if (qv::Failed(facade->GetLast(&pos, MP_LEVEL_BLOCK, &buf, &next, kSongAnyBlock))) return nullptr;
    return pos.block;
}

// Looks for the first track without blocks that suits drums or other parts, and turns it into type
// 2 if it is not that already. The outputs are written only when a track is found. A type change
// needs the host's write lock.
int CArticEditorUtil::GetEmptyTrk(CKPXManager* facade, std::uint32_t portCh, qv::Position* track, int* trackNo)
{
    if (!facade || !track || !trackNo) return 1;
    // portCh counts channels from 1 while the track record counts from 0, so 0x0A here matches
    // channel 9 below. The rest of portCh plays no part in the choice: 0x101 just means a track
    // that is not for drums.
    const bool drums = (portCh & 0x0F) == 0x0A;
    _MPPOSITION pos{};
    bool found = false;
    MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kAnyTrack, [&](const MpInfoBuffer& tb) {
        const _MPTRACKINFO& t = tb.track;
        if ((t.index & 0x1F) == 0 || ((t.channel & 0x0F) == 9) != drums) return MpStep::GoOn;
        // GetBlkNum walks with a position of its own, so this walk's pos stays on the current
        // track.
        if (GetBlkNum(facade, pos.track) != 0) return MpStep::GoOn;
        if (t.type != 2) {
            // The whole record is copied and just its type changed, since the walk's buffer is
            // read-only here.
            MpInfoBuffer rec = tb;
            rec.track.type = 2;
            _MPPOSITION at{pos.track, nullptr, nullptr};
            // A track whose type cannot be set is not handed out; the search moves on to the next
            // one.
            if (qv::Failed(facade->SetInfo(&at, MP_LEVEL_TRACK, &rec, MP_MASK_TYPE))) return MpStep::GoOn;
        }
        *track = pos.track;
        *trackNo = static_cast<int>(t.index & 0x1F);
        found = true;
        return MpStep::Stop;
    });
    return found ? 0 : 1;
}

// Without a time signature at or before t the outputs keep the caller's values and the result is
// still 0, so callers should set their defaults beforehand. The other getters below write defaults
// instead. The denominator is the exponent stored in the meta event: 2 means quarter notes.
int CArticEditorUtil::GetCurBeat(CKPXManager* facade, std::uint32_t t, std::uint8_t* numerator,
                                 std::uint8_t* denominator)
{
    const CArticConductorMap::Found f =
        LastContext(facade, t, 0x58, [](const std::uint8_t*, std::uint32_t len) { return len > 2; });
    if (f.data) {
        // Byte 0 is the meta type itself, so the values start at byte 1, and a length above 2
        // guarantees both can be read.
        if (numerator) *numerator = f.data[1];
        if (denominator) *denominator = f.data[2];
    }
    return f.ok ? 0 : 1;
}

int CArticEditorUtil::GetCurTempo(CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm)
{
    std::uint32_t time = 0;
    return GetCurTempo(facade, t, bpm, &time);
}

int CArticEditorUtil::GetCurTempo(CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm, std::uint32_t* time)
{
    // The defaults, 120 at time 0, hold before the first tempo and are written even when the walk
    // fails, so the result code is the one sign of failure.
    std::uint16_t value = 120;
    std::uint32_t at = 0;
    // A tempo meta shorter than its three bytes is passed over; the tempo is clamped as the
    // host clamps it, so a zero or tiny value neither divides by zero nor overflows.
    const CArticConductorMap::Found f =
        LastContext(facade, t, 0x51, [](const std::uint8_t*, std::uint32_t len) { return len >= 4; });
    if (const std::uint8_t* d = f.data) {
        // The three bytes are microseconds per quarter note, highest byte first: 07 A1 20 gives
        // 500000.
        const std::uint32_t us = LimitTempo((std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) | d[3]);
        // Adding half the divisor rounds to the nearest whole tempo: for 461539 the sum is
        // 60230769, which divides to 130 where plain division would give 129. The clamp on us
        // keeps the result within 16 bits.
        value = static_cast<std::uint16_t>((60000000u + us / 2) / us);
        at = static_cast<std::uint32_t>(f.time);
    }
    if (bpm) *bpm = value;
    if (time) *time = at;
    return f.ok ? 0 : 1;
}

// Gives 0 and 0 when no key is in force yet or the walk fails. sf is the raw byte of a signed
// count of sharps or flats, so three flats arrive as 0xFD.
int CArticEditorUtil::GetCurKey(CKPXManager* facade, std::uint32_t t, std::uint8_t* sf, std::uint8_t* mi)
{
    std::uint8_t s = 0;
    std::uint8_t m = 0;
    // A key meta shorter than its two bytes is passed over.
    const CArticConductorMap::Found f =
        LastContext(facade, t, 0x59, [](const std::uint8_t*, std::uint32_t len) { return len >= 3; });
    if (f.data) {
        s = f.data[1];
        m = f.data[2];
    }
    if (sf) *sf = s;
    if (mi) *mi = m;
    return f.ok ? 0 : 1;
}

int CArticEditorUtil::GetCurChord(CKPXManager* facade, std::uint32_t t, std::uint8_t* a, std::uint8_t* b,
                                  std::uint8_t* c, std::uint8_t* d)
{
    std::uint8_t chord[4] = {};
    // The chord is a sequencer-specific meta event known by the three bytes after its type. A
    // length above 7 makes bytes 4 to 7 readable, and these are the four values returned; an event
    // one byte shorter is passed over in favour of an earlier complete one.
    const CArticConductorMap::Found f = LastContext(facade, t, 0x7F, [](const std::uint8_t* x, std::uint32_t len) {
        return len > 7 && x[1] == 0x43 && x[2] == 0x7B && x[3] == 0x01;
    });
    if (f.data)
        for (int i = 0; i < 4; ++i) chord[i] = f.data[4 + i];
    if (a) *a = chord[0];
    if (b) *b = chord[1];
    if (c) *c = chord[2];
    if (d) *d = chord[3];
    return f.ok ? 0 : 1;
}

namespace {

// Without an event of this type the song's start stands in for it, so the answer is t itself. With
// a meter at 1920, t = 2400 gives 480.
int TimeFromLast(CKPXManager* facade, std::int64_t t, std::int64_t* out, std::uint8_t type)
{
    // At least three bytes means the type and two values. That is the same test as in GetCurBeat
    // and GetCurKey, so the time belongs to the very event whose values those return.
    const CArticConductorMap::Found f =
        LastContext(facade, t, type, [](const std::uint8_t*, std::uint32_t len) { return len >= 3; });
    if (out) *out = t - (f.data ? f.time : 0);
    return f.ok ? 0 : 1;
}

} // namespace

int CArticEditorUtil::GetTimeFromMeter(CKPXManager* facade, std::int64_t t, std::int64_t* out)
{
    return TimeFromLast(facade, t, out, 0x58);
}

int CArticEditorUtil::GetTimeFromKey(CKPXManager* facade, std::int64_t t, std::int64_t* out)
{
    return TimeFromLast(facade, t, out, 0x59);
}

// Answers the same question as GetTimeFromMeter, but from the host's own meter information instead
// of the conductor walk. out is left alone on failure.
int CArticEditorUtil::GetTimeFromMeterClientInfo(CKPXManager* facade, std::int64_t t, std::int64_t* out)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!facade || !mgr || !out) return 1;
    _MPMETERINFO meter{};
    std::int64_t start = 0;
    // The host is asked in its own ticks, and the meter's start comes back in them. With a
    // multiplier of 2, t = 2400 asks at 4800; a start of 3840 converts to 1920 and the answer is
    // 480.
    const std::int64_t host = t * mgr->GetClientBeatMul();
    if (qv::Failed(facade->GetClientInfo(&MpGuid(MPGUID_INFO_METER), host, &start, sizeof meter, &meter))) return 1;
    std::int64_t since = 0;
    if (TimeConvert(start, MPTF_TICKS, 0, &since, MPTF_TICKS, 0) != 1) return 1;
    *out = t - since;
    return 0;
}

// The latest note start and the latest note end are tracked apart and may come from different
// notes: one at 0 lasting 1920 and one at 960 lasting 240 give 960 and 1920. A song without notes
// gives 0 and 0.
int CArticEditorUtil::GetSongEnd(CKPXManager* facade, std::int64_t* lastStart, std::int64_t* lastEnd)
{
    if (!lastStart || !lastEnd) return 1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    *lastStart = *lastEnd = 0;
    if (!facade) return 1;
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kAnyTrack, [&](const MpInfoBuffer&) {
        const bool walked = WalkTrackEvents(facade, pos, MP_EVENT_NOTEON, [&](const tagMPEVENT& e, std::int64_t time) {
            std::int64_t gate = 0;
            // The gate is a duration in the event's own time format, so it is converted before
            // being added to the engine time.
            if (TimeConvert(e.shortMsg.gate, e.timeFormat, 0, &gate, MPTF_TICKS, 0) != 1) return MpStep::Fail;
            start = std::max(start, time);
            end = std::max(end, time + gate);
            return MpStep::GoOn;
        });
        return walked ? MpStep::GoOn : MpStep::Fail;
    });
    // The results are gathered in locals, so a walk that fails halfway leaves both outputs at 0.
    if (!ok) return 1;
    *lastStart = start;
    *lastEnd = end;
    return 0;
}

// Finds the bank and program in effect at t for the track's port and channel, not just for the
// track: any unmuted track that sends to the same place can set the voice. All three outputs are 0
// when nothing has set it by then.
int CArticEditorUtil::GetProNum(CKPXManager* facade, qv::Position track, std::uint32_t, std::int64_t t,
                                std::uint8_t* msb, std::uint8_t* lsb, std::uint8_t* program)
{
    if (!facade || !track || !msb || !lsb || !program) return 1;
    *msb = *lsb = *program = 0;
    _MPPOSITION at{track, nullptr, nullptr};
    MpInfoBuffer tb;
    MpClear(tb);
    if (qv::Failed(facade->GetInfo(&at, MP_LEVEL_TRACK, &tb, 0))) return 1;
    const std::uint32_t portId = tb.track.port;
    const std::uint32_t ch = tb.track.channel;
    std::uint32_t address = 0;
    // Without an address for the port, no part number can be formed, so system exclusive messages
    // are ignored and channel messages alone decide.
    const bool xgPart = GetPortAdrsFromPortNo(facade, GetPortFromPortID(facade, portId), &address) == 0;
    // Sixteen parts to an address: address 1 and channel 3 give part 19, the 0x13 compared with
    // d[4] below.
    const std::uint32_t part = address * 16 + ch;

    // Starting below 0 lets an event at time 0 count.
    std::int64_t committedAt = -1;
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kAnyTrack, [&](const MpInfoBuffer& trk) {
        const _MPTRACKINFO& info = trk.track;
        if ((info.index & 0x1F) == 0 || info.port != portId || (info.flags & MP_FLAG_MUTE)) return MpStep::GoOn;
        // Bank values wait here until a program change takes them up. They last across the blocks
        // of one track and start at 0 for the next, so a bank chosen on one track does not leak
        // into another.
        std::uint8_t pendingMsb = 0;
        std::uint8_t pendingLsb = 0;
        const bool walked = WalkTrackEvents(facade, pos, kSongAnyEvent, [&](const tagMPEVENT& e, std::int64_t time) {
            // Ends the current block alone. Later blocks are still opened, and each stops at its
            // first event after t.
            if (time > t) return MpStep::Stop;
            auto commit = [&](std::uint8_t m, std::uint8_t l, std::uint8_t p) {
                // Tracks are walked one after another, not in time order, so an older change found
                // later must not replace a newer one. At equal times the one visited last wins.
                if (time < committedAt) return;
                committedAt = time;
                *msb = m;
                *lsb = l;
                *program = p;
            };
            const MPEVENT_SHORT& sm = e.shortMsg;
            const std::uint8_t* d = e.dataBlock.data;
            if (e.type == kSysex) {
                // The data starts after the F0 status byte. The length test comes before the bytes
                // are read and makes d[6], the value, readable.
                if (!xgPart || !d || e.dataBlock.length < 7 || d[0] != 0x43 || d[1] != 0x10 ||
                    d[2] != 0x4C || d[3] != 0x08 || d[4] != part)
                    return MpStep::GoOn;
                if (d[5] == 0x01) pendingMsb = d[6];
                if (d[5] == 0x02) pendingLsb = d[6];
                if (d[5] == 0x03) commit(pendingMsb, pendingLsb, d[6]);
            } else if (e.channel == ch) {
                // Controllers 0 and 32 are the high and low halves of the bank number. They do not
                // change the voice until a program change follows.
                if (e.type == kControl && sm.data1 == 0) pendingMsb = sm.data2;
                if (e.type == kControl && sm.data1 == 32) pendingLsb = sm.data2;
                if (e.type == kProgram) commit(pendingMsb, pendingLsb, sm.data1);
                // This kind carries bank and program together, so it commits at once and leaves
                // the pending bank as it was.
                if (e.type == kBankProgram) commit(sm.data1, sm.data2, sm.data3);
            }
            return MpStep::GoOn;
        });
        return walked ? MpStep::GoOn : MpStep::Fail;
    });
    return ok ? 0 : 1;
}

int CArticEditorUtil::SetTrkSolo(CKPXManager* facade, int trackNo, int on)
{
    return SetFlagOfTrackNo(facade, trackNo, MP_FLAG_SOLO, MP_MASK_SOLO, on);
}

int CArticEditorUtil::SetTrkMute(CKPXManager* facade, int trackNo, int on)
{
    return SetFlagOfTrackNo(facade, trackNo, MP_FLAG_MUTE, MP_MASK_MUTE, on);
}

// Succeeds when at least one track was written, even if others failed, and returns 1 when none
// was. The caller must hold the host's write lock for this, as for the versions by number.
int CArticEditorUtil::SetTrkMute(CKPXManager* facade, const PosList* list, int on)
{
    if (!facade || !list) return 1;
    const qv::Position conductor = GetTrkID(facade, 0);
    int result = 1;
    for (CArticPos* p : *list) {
        // The conductor is left out even when selected, so a list holding nothing else returns 1.
        if (!p || !p->GetTrk() || p->GetTrk() == conductor) continue;
        if (SetTrackFlag(facade, p->GetTrk(), MP_FLAG_MUTE, MP_MASK_MUTE, on) == 0) result = 0;
    }
    return result;
}
