// Voice set-up output of the editor manager: the set-up events before the first note, copied
// from the song into the work model and rewritten to the target voice.
#include "engine/CArticEditorMgr.h"

#include "base/TaskMemory.h"
#include "edit/CArticWrkUtil.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorUtil.h"
#include "engine/XgPartMsg.h"
#include "work/CArticArrayCh.h"
#include "work/CArticPos.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CKPXManager.h"
#include "work/CQVConvPrm.h"
#include "work/MpWalk.h"
#include "work/WrkTime.h"

#include <cstdlib>
#include <cstring>

namespace {

// Shared by WalkSetUp and CheckPg, so a look ahead from a walked event meets the same sequence of
// events as the walk. CheckPg has to find its start event again, and a mask without that event's
// kind would let it search in vain.
constexpr std::uint32_t kVceEventMask = 0x3F0FFF;
// Track channel of a track whose events each carry their own channel. With another value the
// track's channel replaces the one in the event.
constexpr std::uint32_t kVceNoFixedChannel = 0xFFFFFFFFu;

// Kinds that belong to a channel (note-offs and key pressure too, so that another channel's are
// never copied).
bool IsChannelKind(std::uint32_t type)
{
    // Note-on is not listed: WalkSetUp never marks one as considered, so OutSetUp does not get to
    // judge it. Kinds that are not listed, such as system exclusive and meta events, skip
    // OutSetUp's channel test and are decided by the rule of their kind.
    return type == MP_EVENT_NOTEOFF || type == MP_EVENT_KEYPRESSURE || type == MP_EVENT_NRPN || type == MP_EVENT_RPN || type == MP_EVENT_BANKPROGRAM || type == MP_EVENT_CONTROL || type == MP_EVENT_PROGRAM || type == MP_EVENT_CHANPRESSURE ||
           type == MP_EVENT_PITCHBEND;
}

// The controllers 73, 74, 71 and 72 the target voice drops (A, B, C, D).
struct DropFlags {
    bool a = false, b = false, c = false, d = false;
    bool Drops(std::uint8_t controller) const
    {
        return (controller == 73 && a) || (controller == 74 && b) || (controller == 71 && c) ||
               (controller == 72 && d);
    }
};

// Only processing mode 2 drops controllers; without a driver or in another mode the flags stay
// false and nothing is dropped. Kind 3 depends on m_procFlag: with 1 it drops 73 and 74, otherwise
// 73 alone.
DropFlags DriverDropFlags()
{
    DropFlags f;
    CArticDriver* driver = CArticEditorUtil::GetDriver();
    if (!driver || driver->GetProcMode() != 2) return f;
    switch (driver->GetProcKind()) {
    case 2:
    case 4: f.a = true; break;
    case 3:
        f.a = true;
        f.b = driver->GetConvPrm().m_procFlag == 1;
        break;
    case 5: f.a = f.b = f.c = f.d = true; break;
    default: break;
    }
    return f;
}

// The target voice of the running driver's request, or the defaults without a driver.
void DriverVoice(std::uint8_t defMsb, std::uint8_t defLsb, std::uint8_t defProgram, std::uint8_t& msb,
                 std::uint8_t& lsb, std::uint8_t& program)
{
    CArticDriver* driver = CArticEditorUtil::GetDriver();
    if (!driver) {
        msb = defMsb;
        lsb = defLsb;
        program = defProgram;
        return;
    }
    // The voice comes from the driver's own parameters here, whereas OutEvntFirstBlk uses the ones
    // its caller passes.
    const CQVConvPrm& prm = driver->GetConvPrm();
    msb = prm.m_bankMsb;
    lsb = prm.m_bankLsb;
    program = prm.m_program;
}

// Controllers other than the bank selects, 65 and 126: modulation goes and data entry goes
// where it sets the pitch-bend range (RPN 0/0 and no NRPN), both unless keepsPbRange; 71 to 74
// follow the drop flags.
bool KeepController(std::uint8_t controller, bool rpnZero, bool nrpn, bool keepsPbRange, const DropFlags& drop)
{
    if (controller == 1) return keepsPbRange;
    // Both halves of data entry are covered, 6 and 38. After 101=0, 100=0 a controller 6 with
    // value 12 would set a range of 12 semitones and goes; after a further 99=1 it belongs to the
    // NRPN and stays. The selecting controllers themselves are kept.
    if (controller == 6 || controller == 38) return keepsPbRange || !(rpnZero && !nrpn);
    return !drop.Drops(controller);
}

// The voice value an XG part message's voice parameter takes.
std::uint8_t VoiceValue(std::uint8_t param, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program)
{
    // A parameter that is neither bank byte yields the program, so the result means something only
    // for a voice parameter. OutSetUp passes it on only in that case.
    return param == XgPartMsg::kBankMsb ? msb : param == XgPartMsg::kBankLsb ? lsb : program;
}

// The part byte of an XG multi-part message for the port's address and the channel.
std::uint8_t ExpectedPart(CKPXManager* facade, std::uint32_t port, std::uint32_t ch)
{
    // The port address fills the high four bits and the channel the low four: address 1 and
    // channel 5 give 0x15. The address starts at 0, which stands if the lookup writes nothing.
    std::uint32_t address = 0;
    CArticEditorUtil::GetPortAdrsFromPortNo(facade, port, &address);
    return static_cast<std::uint8_t>((address << 4) | (ch & 0x0F));
}

// Turns the record into a packed voice in place; its time and channel stay. The program sits in
// data3 here, while a plain program change has it in data1, so the type and the data bytes must
// change together.
void SetPacked(tagMPEVENT& rec, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program)
{
    rec.type = MP_EVENT_BANKPROGRAM;
    rec.shortMsg.data1 = msb;
    rec.shortMsg.data2 = lsb;
    rec.shortMsg.data3 = program;
    rec.shortMsg.data4 = 0;
}

} // namespace

// ---- Small services

int CArticEditorMgr::AllocData(const std::uint8_t* data, int len, std::uint8_t** out)
{
    // Cleared before the checks, so that a caller that passed a pointer finds null after a failure
    // and not an old address.
    if (out) *out = nullptr;
    if (!data || len <= 0 || !out) return 1;
    // The caller owns the copy and must release it with TaskMemory::Free, as InsSetUp does.
    auto* copy = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(static_cast<std::size_t>(len)));
    if (!copy) return 1;
    std::memcpy(copy, data, static_cast<std::size_t>(len));
    *out = copy;
    return 0;
}

// Returns 1 on success and 0 on failure, the reverse of the status that AllocData and
// GetBlkTimeStart return.
int CArticEditorMgr::GetTimeBase(std::uint32_t* out)
{
    int base = 0;
    if (!m_facade || !out || qv::Failed(m_facade->GetTimeBase(MPTF_TICKS, &base))) return 0;
    *out = static_cast<std::uint32_t>(base);
    return 1;
}

int CArticEditorMgr::GetBlkTimeStart(qv::Position track, qv::Position block, std::int64_t* out)
{
    if (!m_facade || !out) return 1;
    _MPPOSITION pos{track, block, nullptr};
    MpInfoBuffer buf;
    MpClear(buf);
    if (qv::Failed(m_facade->GetInfo(&pos, MP_LEVEL_BLOCK, &buf, 0))) return 1;
    // TimeConvert reports success with 1, this method with 0, hence the swap.
    return CArticEditorUtil::TimeConvert(buf.block.start, buf.block.timeFormat, 0, out, MPTF_TICKS, 0) == 1 ? 0 : 1;
}

// Tells whether a program change or an XG part message for the channel comes after the event in
// its block. The walk starts at the head of the block and has no time limit, so a program change
// behind the first note counts as well. A null next means that the event is the last one, which
// answers the question without a walk.
int CArticEditorMgr::CheckPg(qv::Position track, qv::Position block, qv::Position event, qv::Position next,
                             std::uint32_t ch)
{
    if (!m_facade || !next) return 0;
    bool after = false;
    int found = 0;
    _MPPOSITION pos{track, block, nullptr};
    MpWalkLevel(m_facade, pos, MP_LEVEL_EVENT, kVceEventMask, [&](const MpInfoBuffer& eb) {
        if (!after) {
            // The event itself is not tested; the search begins with the one after it.
            after = pos.event == event;
            return MpStep::GoOn;
        }
        const tagMPEVENT& e = eb.event;
        XgPartMsg xg;
        if ((e.type == MP_EVENT_PROGRAM && e.channel == ch) ||
            (e.type == MP_EVENT_SYSEX && XgPartMsg::Parse(e.dataBlock.data, e.dataBlock.length, 7, false, xg) &&
             xg.IsPartGroup() && (xg.part & 0x0F) == ch)) {
            found = 1;
            return MpStep::Stop;
        }
        return MpStep::GoOn;
    });
    return found;
}

namespace {

// A system-on message or a time or key signature, which do not start a block's content.
bool IsNotFirstEvnt(const tagMPEVENT& e)
{
    if (e.type == MP_EVENT_SYSEX) {
        // Missing data counts as length 0, so the byte tests below are not reached with a null
        // pointer.
        const std::uint8_t* d = e.dataBlock.data;
        const std::uint32_t n = d ? e.dataBlock.length : 0;
        // XG System On. The stored bytes begin with 0x43, without the 0xF0 status, and the value
        // byte after 0x7E is required but not compared.
        if (n > 6 && d[0] == 0x43 && d[1] == 0x10 && d[2] == 0x4C && d[3] == 0 && d[4] == 0 && d[5] == 0x7E)
            return true;
        // GM System On; the second byte, the device ID, may have any value.
        if ((n == 5 || n == 6) && d[0] == 0x7E && d[2] == 0x09 && d[3] == 0x01) return true;
    }
    // The first data byte is the meta type. Metas of other types do count as a block's first
    // event.
    if (e.type == MP_EVENT_META && e.dataBlock.data && e.dataBlock.length > 0)
        return e.dataBlock.data[0] == 0x58 || e.dataBlock.data[0] == 0x59;
    return false;
}

} // namespace

// Latches the first event that qualifies; later calls change nothing until m_firstEvntFound is
// reset, which OutEvntFirstBlk does for each block. The time is kept as the record has it,
// relative to the block and not converted, and the inserted voice is placed in that same unit.
void CArticEditorMgr::CheckFirstEvnt(const tagMPEVENT* e)
{
    if (m_firstEvntFound || !e || IsNotFirstEvnt(*e)) return;
    m_firstEvntTime = e->time;
    m_firstEvntFound = 1;
}

// Has no latch: each qualifying event overwrites the time, so the last one passed in decides.
// m_firstEvntFound is neither read nor set.
void CArticEditorMgr::CheckFirstEvntInv(const tagMPEVENT* e)
{
    if (!e || IsNotFirstEvnt(*e)) return;
    m_firstEvntTime = e->time;
}

// Creates a work event, fills it from the record and sorts it into the block. Returns 0 on success
// and else the status of the step that failed; with a null argument it does nothing and returns 0.
// The record's time is relative to blockStart.
int CArticEditorMgr::InsWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, tagMPEVENT* rec, std::int64_t blockStart,
                                int outsideSelection, int eventSelected)
{
    if (!wrk || !blk || !rec) return 0;
    CArticWrkEvnt* e = nullptr;
    const int created = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e);
    // A status of 0 without an event is turned into 1, so the caller does not take it for success.
    if (created != 0 || !e) return created != 0 ? created : 1;
    e->SetVceOtherBlk(outsideSelection);
    e->SetSelVce(eventSelected);
    int drop = 0;
    const int converted = CArticEditorUtil::ConvWrkEvnt(rec, e, blockStart, &drop, 0);
    if (converted != 0) {
        // The event is not yet in the block, so nothing else would free it. Only a fully converted
        // event may reach Sort.
        delete e;
        return converted;
    }
    blk->Sort(e, 1);
    return 0;
}

// ---- Pitch-bend range

int CArticEditorMgr::SetPBRangeList(PosList* list, std::uint32_t ch, std::uint32_t port)
{
    // Collects the pitch-bend ranges of one channel from the whole song, not just up to the first
    // note. The records hold song time in time and semitones in data3, sorted by time, as
    // RectifyPitchBend expects. The caller releases them with ClearPosList. Unlike
    // TrackParamNumber's state in the set-up walk, the RPN selection here is local to this
    // collection.
    if (!list || !m_facade) return 1;
    const std::uint8_t expected = ExpectedPart(m_facade, port, ch);
    // 127/127 is the null RPN, so a data entry before the first selection adds no range.
    std::uint8_t rpnMsb = 127;
    std::uint8_t rpnLsb = 127;
    bool nrpn = false;
    // Inserts behind records of the same time, so that of two ranges at one time the one read
    // later wins in RectifyPitchBend. With records at 0, 480 and 480, a new one at 480 goes last
    // and one at 240 goes after the first.
    auto add = [&](std::int64_t t, std::uint8_t range) {
        tagMPEVENT rec{};
        rec.type = MP_EVENT_RPN;
        rec.timeFormat = MPTF_TICKS;
        rec.time = t;
        rec.shortMsg.data3 = range;
        auto* p = new CArticPos();
        p->Set(&rec);
        qv::Position at = nullptr;  // after the last record at or before t
        for (qv::Position q = list->GetHeadPosition(); q;) {
            const qv::Position here = q;
            tagMPEVENT* r = nullptr;
            list->GetNext(q)->Get(&r);
            if (r && r->time <= t) at = here;
        }
        if (at)
            list->InsertAfter(at, p);
        else
            list->AddHead(p);
    };
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(m_facade, pos, MP_LEVEL_TRACK, 0x2, [&](const MpInfoBuffer& tb) {
        if ((tb.track.index & 0x1F) == 0) return MpStep::GoOn;
        const bool onPort = GetPortFromPortID(tb.track.port) == port;
        const std::uint32_t trackCh = tb.track.channel;
        // Only these kinds set a range; a track fixed on another channel has only its XG
        // messages to give.
        const std::uint32_t kinds = trackCh != kVceNoFixedChannel && trackCh != ch
                                        ? MP_EVENT_SYSEX
                                        : MP_EVENT_SYSEX | MP_EVENT_CONTROL | MP_EVENT_RPN;
        const bool blocks = MpWalkLevel(m_facade, pos, MP_LEVEL_BLOCK, 0x1F, [&](const MpInfoBuffer& bb) {
            if (!onPort) return MpStep::GoOn;
            std::int64_t start = 0;
            if (CArticEditorUtil::TimeConvert(bb.block.start, bb.block.timeFormat, 0, &start, MPTF_TICKS, 0) != 1)
                return MpStep::Fail;
            const bool events = MpWalkLevel(m_facade, pos, MP_LEVEL_EVENT, kinds, [&](const MpInfoBuffer& eb) {
                const tagMPEVENT& e = eb.event;
                std::int64_t rel = 0;
                if (CArticEditorUtil::TimeConvert(e.time, e.timeFormat, 0, &rel, MPTF_TICKS, 0) != 1)
                    return MpStep::Fail;
                // Event times are relative to their block. The sum can be compared across blocks,
                // and with SetUpEvent::time, which is formed the same way.
                const std::int64_t t = WrkTime::Add(start, rel);
                XgPartMsg xg;
                if (e.type == MP_EVENT_SYSEX && XgPartMsg::Parse(e.dataBlock.data, e.dataBlock.length, 7, false, xg) &&
                    xg.group == 0x08 && xg.part == expected && xg.param == XgPartMsg::kPbRange) {
                    // The value is centred on 64: 76 gives 12. A value of 62 gives -2, stored as
                    // 254; RectifyPitchBend casts it back to a signed byte and takes the absolute
                    // value, 2.
                    add(t, static_cast<std::uint8_t>(e.dataBlock.data[6] - 64));
                    // The message is treated like a selected RPN 0/0: a controller 6 that follows
                    // gives a new range, unless an NRPN is selected.
                    rpnMsb = rpnLsb = 0;
                    return MpStep::GoOn;
                }
                const std::uint32_t evCh = trackCh != kVceNoFixedChannel ? trackCh : e.channel;
                if (!IsChannelKind(e.type) || evCh != ch) return MpStep::GoOn;
                if (e.type == MP_EVENT_CONTROL) {
                    const std::uint8_t c = e.shortMsg.data1;
                    if (c == 98 || c == 99) nrpn = true;
                    if (c == 100 || c == 101) {
                        (c == 100 ? rpnLsb : rpnMsb) = e.shortMsg.data2;
                        nrpn = false;
                    }
                    // Only controller 6 carries the semitones; 38 is not read, so a finer part of
                    // the range is ignored.
                    if (c == 6 && rpnMsb == 0 && rpnLsb == 0 && !nrpn) add(t, e.shortMsg.data2);
                } else if (e.type == MP_EVENT_RPN && e.shortMsg.data1 == 0 && e.shortMsg.data2 == 0) {
                    add(t, e.shortMsg.data3);
                    rpnMsb = rpnLsb = 0;
                }
                return MpStep::GoOn;
            });
            // A failure inside the nested walk must be passed up level by level, otherwise the
            // outer walks would go on and report success.
            return events ? MpStep::GoOn : MpStep::Fail;
        });
        return blocks ? MpStep::GoOn : MpStep::Fail;
    });
    return ok ? 0 : 1;
}

// Removes the whole semitones from a bend and keeps the remainder, so that it suits a note that
// already has the semitones in its pitch. The bend is changed in place. Without a list or an
// earlier record the range is 2 semitones, the usual MIDI default.
void CArticEditorMgr::RectifyPitchBend(PosList* list, tagMPEVENT* e, std::int64_t time)
{
    if (!e) return;
    int range = 2;
    if (list) {
        for (CArticPos* p : *list) {
            tagMPEVENT* r = nullptr;
            if (p) p->Get(&r);
            // The list is sorted by time, so the last record before the bend remains. The
            // comparison is strict: a range set at the bend's own time does not apply to it.
            if (r && r->time < time) range = std::abs(static_cast<int>(static_cast<std::int8_t>(r->shortMsg.data3)));
        }
    }
    if (range == 0) return;  // no whole semitone to remove
    // The bend as a signed distance from the centre 8192, built from the high seven bits in data2
    // and the low seven in data1. One semitone is 8192 / range.
    const int v = (e->shortMsg.data2 - 64) * 128 + e->shortMsg.data1;
    const int s = 8192 / range;
    if (s == 0) return;
    // Division truncates toward zero, so the remainder keeps the bend's sign. With range 12 a
    // semitone is 682: 700 leaves 18 and -700 leaves -18.
    const int residue = v - s * (v / s);
    // Works for negative remainders too: -18 gives a low part of 110 and a high part of 8174 / 128
    // = 63, and 63 * 128 + 110 is 8192 - 18.
    e->shortMsg.data1 = static_cast<std::uint8_t>(residue & 0x7F);
    e->shortMsg.data2 = static_cast<std::uint8_t>((residue + 8192) / 128);
}

// ---- The walk over every song block

int CArticEditorMgr::WalkSetUp(bool atFirstNote, bool selectedOnly, std::uint32_t port, const SetUpVisit& visit)
{
    // Drives the visitor through the blocks of m_blkPosList in list order: blockBegin, onEvent for
    // the events, then blockDone. A non-zero status from a callback ends the whole walk and is
    // returned. blockBegin, wantsLate and blockDone may be left empty, onEvent must be set.
    // m_firstNoteOnTime must be known before the call.
    if (!m_facade || !m_blkPosList || !m_selPosList) return 1;
    SetUpEvent ctx;
    for (CArticPos* p : *m_blkPosList) {
        if (!p) continue;
        ctx.track = p->GetTrk();
        ctx.block = p->GetBlk();
        _MPPOSITION pos{ctx.track, nullptr, nullptr};
        MpInfoBuffer tb;
        MpClear(tb);
        if (qv::Failed(m_facade->GetInfo(&pos, MP_LEVEL_TRACK, &tb, 0))) return 0;
        ctx.noFixedCh = tb.track.channel == kVceNoFixedChannel;
        ctx.trackCh = tb.track.channel;
        ctx.trackPortId = tb.track.port;
        ctx.onPort = GetPortFromPortID(tb.track.port) == port;
        // Blocks of muted tracks get no callbacks, not even blockBegin.
        if (tb.track.flags & MP_FLAG_MUTE) continue;
        pos.block = ctx.block;
        MpInfoBuffer bb;
        MpClear(bb);
        if (qv::Failed(m_facade->GetInfo(&pos, MP_LEVEL_BLOCK, &bb, 0))) return 0;
        if (CArticEditorUtil::TimeConvert(bb.block.start, bb.block.timeFormat, 0, &ctx.blockStart, MPTF_TICKS, 0) != 1)
            return 1;
        ctx.blockSelected = (bb.block.flags & MP_FLAG_SELECTED) != 0;
        // In selection mode 0 the block's own flag decides. In another mode the block is entered
        // regardless, and the events are filtered one by one below.
        if (selectedOnly && !ctx.blockSelected && m_selMode == 0) continue;
        int status = visit.blockBegin ? visit.blockBegin(ctx) : 0;
        qv::Position next = nullptr;
        MpInfoBuffer eb;
        MpClear(eb);
        qv::HResult r = m_facade->GetFirst(&pos, MP_LEVEL_EVENT, &eb, &next, kVceEventMask);
        // An empty block leaves pos.event null, which ends the loop without an error; a failed
        // host call is turned into status 1 after it.
        while (status == 0 && qv::Succeeded(r) && pos.event) {
            tagMPEVENT& e = eb.event;
            ctx.event = pos.event;
            ctx.next = next;
            std::int64_t rel = 0;
            // Does not leave the loop at once: the status keeps the event from the visitor, and
            // the common path below still frees its data.
            if (CArticEditorUtil::TimeConvert(e.time, e.timeFormat, 0, &rel, MPTF_TICKS, 0) != 1) status = 1;
            ctx.time = WrkTime::Add(ctx.blockStart, rel);
            // The first track takes events at the very time of the first note; the two other
            // outputs stop short of it.
            const bool before = atFirstNote ? ctx.time <= m_firstNoteOnTime : ctx.time < m_firstNoteOnTime;
            // Past the first note the walk goes on only while the visitor asks for late events;
            // those arrive with the last argument false. Leaving here skips the release at the end
            // of the loop, so the event's data is freed first.
            if (status == 0 && !before && !(visit.wantsLate && visit.wantsLate())) {
                MpFreeEventData(e);
                break;
            }
            ctx.listed = CArticEditorUtil::FindEvnt(m_selPosList.get(), ctx.track, ctx.block, ctx.event) != 0;
            // In mode 0 the block's selection decides and in mode 1 the event's entry in
            // m_selPosList. An event in an unselected block is therefore outside in mode 0 even if
            // it is listed.
            ctx.outside = !((ctx.blockSelected && m_selMode == 0) || (m_selMode == 1 && ctx.listed));
            // The visitor gets the host's record itself and may rewrite it, because it is released
            // straight afterwards. A note-on is passed but never as considered, so it can count as
            // first event without being copied.
            if (status == 0 && (!selectedOnly || m_selMode == 0 || ctx.listed))
                status = visit.onEvent(ctx, e, before && e.type != MP_EVENT_NOTEON);
            MpFreeEventData(e);
            if (status != 0 || !next) break;
            // The data of the previous event has just been freed; clearing the buffer keeps its
            // pointer from reaching the next call.
            MpClear(eb);
            r = m_facade->GetNext(&pos, MP_LEVEL_EVENT, &eb, &next, kVceEventMask);
        }
        if (status == 0 && qv::Failed(r)) status = 1;
        if (status == 0) status = visit.blockDone ? visit.blockDone(ctx) : 0;
        if (status != 0) return status;
    }
    return 0;
}

// The RPN and NRPN selection of a walk.
void CArticEditorMgr::TrackParamNumber(SetUpState& st, std::uint8_t controller, std::uint8_t value)
{
    // An NRPN selection leaves the RPN numbers as they are and only sets the flag: after 101=0,
    // 100=0, 99=1 they still read 0/0. Callers must therefore test both. The next 100 or 101
    // clears the flag.
    if (controller == 98 || controller == 99) st.nrpn = true;
    if (controller == 100 || controller == 101) {
        (controller == 100 ? st.rpnLsb : st.rpnMsb) = value;
        st.nrpn = false;
    }
}

int CArticEditorMgr::InsSetUp(CArticWrk* wrk, CArticWrkBlk* blk, const SetUpEvent& c, const tagMPEVENT& e,
                              bool outside, const std::uint8_t* xgValue)
{
    // A shallow copy: both records share the data block until own replaces it. With xgValue the
    // value is written to own, so the source bytes stay unchanged and the walk can free its own
    // block.
    tagMPEVENT rec = e;
    std::uint8_t* own = nullptr;
    if (xgValue) {
        if (AllocData(e.dataBlock.data, static_cast<int>(e.dataBlock.length), &own) != 0) return 1;
        // Byte 6 is the value, after three header bytes and the group, part and parameter. xgValue
        // may be passed only for a message that was parsed as a part message and so is long
        // enough.
        own[6] = *xgValue;
        rec.dataBlock.data = own;
    }
    const int status = InsWrkEvnt(wrk, blk, &rec, c.blockStart, outside ? 1 : 0, c.listed ? 1 : 0);
    // Runs whether or not the insertion succeeded; without xgValue own is null.
    qv::TaskMemory::Free(own);
    return status;
}

// ---- The three outputs

// What sets the three outputs apart; each kind of event has one rule for all three
// (OutSetUp).
struct CArticEditorMgr::SetUpRules {
    enum class Output {
        kFirstTrack,     // OutEvntFirstBlk: the first channel track
        kOtherTrack,     // OutEvntOtherBlk: the channel tracks after it
        kOtherChannels,  // OutEvntFirstBlkNonCh: the channels without a work track
    };
    Output output = Output::kFirstTrack;
    std::uint32_t ch = 0;        // the track's channel (not kOtherChannels)
    std::uint8_t expected = 0;   // the XG part byte of the track's port and channel (not kOtherChannels)
    bool vceMode = false;
    std::uint8_t msb = 0;        // the target voice
    std::uint8_t lsb = 0;
    std::uint8_t program = 0;
    DropFlags drop;
    bool keepsPbRange = false;   // RPN 0/0, modulation and data entry kept (the first track of a bending song)
    PosList* pbRanges = nullptr; // pitch bends reduced by these ranges; null: kept as they are
    // Set when a copied event writes the bank MSB, bank LSB, program (first track; else null).
    int* written[3] = {nullptr, nullptr, nullptr};
};

// Decides on one event in three steps: channel kinds of a foreign channel go, the rule of the kind
// sets copy and may rewrite the record, and InsSetUp inserts what is left. An event that is not
// copied returns 0, so the walk goes on.
int CArticEditorMgr::OutSetUp(const SetUpRules& rules, SetUpState& st, CArticWrk* wrk, CArticWrkBlk* blk,
                              const SetUpEvent& c, tagMPEVENT& e)
{
    using Output = SetUpRules::Output;
    const bool first = rules.output == Output::kFirstTrack;
    const bool others = rules.output == Output::kOtherChannels;
    const std::uint32_t evCh = c.noFixedCh ? e.channel : c.trackCh;
    // Channels are keyed as port * 256 + channel, for example 261 for port 1, channel 5. This is
    // called only for kOtherChannels, whose entry point has checked that m_usedArrayCh exists.
    const auto hasTrack = [&](std::uint32_t portNo, std::uint32_t channel) {
        return m_usedArrayCh->SearchOrigiCh(portNo * 256 + channel) >= 0;
    };
    // Only the first track has these flags; for the other outputs the pointers are null and the
    // call does nothing.
    const auto mark = [&](int i) {
        if (rules.written[i]) *rules.written[i] = 1;
    };
    if (IsChannelKind(e.type)) {
        // The channels without a work track are taken only from tracks without a fixed channel.
        // The other two outputs need both the right port and the right channel.
        const bool ours = others ? c.noFixedCh && !hasTrack(GetPortFromPortID(c.trackPortId), e.channel)
                                 : c.onPort && evCh == rules.ch;
        if (!ours) return 0;
    }
    bool copy = false;
    bool voice = false;  // an XG voice parameter takes value
    std::uint8_t value = 0;
    switch (e.type) {
    // An RPN record carries its number in data1 and data2, so the selection tracked from
    // controllers plays no part here.
    case MP_EVENT_RPN: copy = rules.keepsPbRange || !(e.shortMsg.data1 == 0 && e.shortMsg.data2 == 0); break;
    case MP_EVENT_BANKPROGRAM:
    case MP_EVENT_PROGRAM:
        // On the first track a program change keeps its kind; elsewhere both become the packed voice.
        if (rules.vceMode && first && e.type == MP_EVENT_PROGRAM) {
            e.shortMsg.data1 = rules.program;
            mark(2);
        } else if (rules.vceMode) {
            SetPacked(e, rules.msb, rules.lsb, rules.program);
            // The packed voice holds both bank bytes and the program, so OutEvntFirstBlk need not
            // insert any of the three.
            for (int i = 0; i < 3; ++i) mark(i);
        }
        copy = true;
        break;
    case MP_EVENT_CONTROL: {
        const std::uint8_t cc = e.shortMsg.data1;
        // Done before the copy decision and for dropped controllers too; otherwise a data entry
        // would be judged by an outdated selection.
        TrackParamNumber(st, cc, e.shortMsg.data2);
        if (cc == 0 || cc == 32) {
            // A bank select stays only before a program change, but on the other tracks.
            copy = rules.output == Output::kOtherTrack || CheckPg(c.track, c.block, c.event, c.next, evCh) != 0;
            if (copy && rules.vceMode) {
                // Rewritten in place, so the bank select keeps its time, and marked, so blockDone
                // does not insert a second one.
                e.shortMsg.data2 = cc == 0 ? rules.msb : rules.lsb;
                mark(cc == 0 ? 0 : 1);
            }
        } else if (cc == 65 || cc == 126) {
            copy = !first;
        } else {
            copy = KeepController(cc, st.rpnMsb == 0 && st.rpnLsb == 0, st.nrpn, rules.keepsPbRange, rules.drop);
        }
        break;
    }
    case MP_EVENT_META: {
        int order = 0;
        // The first track takes metas from the track numbered 1 and the other tracks from number
        // 2, so the two outputs do not both copy the same one. The third output takes none.
        copy = !others && EstimateTrkNo(c.track, &order) == 0 && order == (first ? 1 : 2);
        break;
    }
    case MP_EVENT_SYSEX: {
        XgPartMsg xg;
        if (!XgPartMsg::Parse(e.dataBlock.data, e.dataBlock.length, 7, others, xg) || !xg.IsPartGroup()) {
            // Messages that address no part go to the first track alone, so the work model does
            // not get them once per output.
            copy = first;
            break;
        }
        // On the first track these messages are dropped, and the voice comes from rewritten
        // program changes and bank selects or from the inserts in OutEvntFirstBlk. The two other
        // outputs keep the message and may replace its value.
        const bool voiceParam = rules.vceMode && xg.group == 0x08 && xg.IsVoiceParam();
        switch (rules.output) {
        // The part byte alone decides, whatever track or port the message is on: a part message on
        // another channel's track still sets up this part.
        case Output::kFirstTrack: copy = xg.part == rules.expected && !voiceParam; break;
        case Output::kOtherTrack:
            copy = c.onPort && (c.noFixedCh || c.trackCh == rules.ch) && xg.part == rules.expected;
            voice = copy && voiceParam;
            break;
        case Output::kOtherChannels: {
            // The high four bits of the part are a port address and the low four the channel. If
            // the address cannot be resolved, the port of the message's own track is used.
            std::uint32_t portNo = 0;
            if (CArticEditorUtil::GetPortNoFromPortAdrs(m_facade, xg.part >> 4, c.trackPortId, &portNo) != 0)
                portNo = GetPortFromPortID(c.trackPortId);
            copy = !hasTrack(portNo, xg.part & 0x0Fu);
            // Parts of a track with a fixed channel are not converted: their voice stays.
            voice = copy && voiceParam && c.noFixedCh;
            break;
        }
        }
        value = VoiceValue(xg.param, rules.msb, rules.lsb, rules.program);
        break;
    }
    case MP_EVENT_PITCHBEND:
        // The time must be in song time like the ranges. Only the first track can have ranges, and
        // only without keepCont.
        if (rules.pbRanges) RectifyPitchBend(rules.pbRanges, &e, c.time);
        copy = true;
        break;
    case MP_EVENT_CHANPRESSURE: copy = true; break;
    case MP_EVENT_NOTEOFF:
    case MP_EVENT_HOSTSHORT:
    case MP_EVENT_HOSTVAR: copy = false; break;
    // Key pressure and NRPN records end up here, for example, and so reach the first track only.
    default: copy = first; break;  // only the first track copies the kinds no rule names
    }
    // The events of kOtherChannels are never flagged as outside the selection.
    return copy ? InsSetUp(wrk, blk, c, e, !others && c.outside, voice ? &value : nullptr) : 0;
}

// Writes the set-up of the first channel track: the ranges are gathered first because the walk
// reduces the bends with them, then each block is copied. With vceMode, a selected block also gets
// those parts of the target voice that no copied event has written.
int CArticEditorMgr::OutEvntFirstBlk(CArticWrk* wrk, CArticWrkBlk* blk, std::uint32_t ch, std::uint32_t port,
                                     int vceMode, int keepCont, const CQVConvPrm& prm)
{
    if (!wrk || !blk) return 1;
    PosList ranges;
    SetPBRangeList(&ranges, ch, port);
    std::uint32_t timeBase = 0;
    GetTimeBase(&timeBase);
    // The lead of the inserted voice, in the host's ticks: 30 at time base 480 and 60 at 960 are
    // the same musical length. A base that could not be read stays 0 and gives 60.
    const std::int32_t h = timeBase == 480 ? 30 : 60;
    SetUpRules rules;
    rules.output = SetUpRules::Output::kFirstTrack;
    rules.ch = ch;
    rules.expected = ExpectedPart(m_facade, port, ch);
    rules.vceMode = vceMode != 0;
    rules.msb = prm.m_bankMsb;
    rules.lsb = prm.m_bankLsb;
    rules.program = prm.m_program;
    rules.drop = DriverDropFlags();
    rules.keepsPbRange = m_pbExist != 0;
    rules.pbRanges = keepCont ? nullptr : &ranges;
    rules.written[0] = &m_bselMsbWritten;
    rules.written[1] = &m_bselLsbWritten;
    rules.written[2] = &m_pgWritten;
    SetUpState st;

    SetUpVisit visit;
    visit.blockBegin = [&](const SetUpEvent&) -> int {
        // Reset per block, so that each selected block gets a complete voice and the inserts refer
        // to its own first event.
        m_firstEvntFound = 0;
        m_bselMsbWritten = m_bselLsbWritten = m_pgWritten = 0;
        return 0;
    };
    visit.onEvent = [&](const SetUpEvent& c, tagMPEVENT& e, bool considered) -> int {
        // Must see every event passed in, even those not copied, since a block may begin with a
        // note.
        CheckFirstEvnt(&e);
        return considered ? OutSetUp(rules, st, wrk, blk, c, e) : 0;
    };
    // Keeps the walk going beyond the first note until the block's first event is known, because a
    // later block may hold nothing earlier and still needs its voice.
    visit.wantsLate = [&] { return m_firstEvntFound == 0; };
    visit.blockDone = [&](const SetUpEvent& c) -> int {
        if (!vceMode || !c.blockSelected || !m_firstEvntFound) return 0;
        const std::int32_t first = static_cast<std::int32_t>(m_firstEvntTime);
        // The bank selects must precede the program change, because a receiver applies the bank
        // when the program arrives. With the first event at 480 and h = 30 the three land at 450,
        // 460 and 470.
        struct {
            int* written;
            std::uint32_t type;
            std::int32_t at;
            std::uint8_t d1, d2;
        } inserts[] = {
            {&m_bselMsbWritten, MP_EVENT_CONTROL, first - h, 0, prm.m_bankMsb},
            {&m_bselLsbWritten, MP_EVENT_CONTROL, first - 2 * (h / 3), 32, prm.m_bankLsb},
            {&m_pgWritten, MP_EVENT_PROGRAM, first - h / 3, prm.m_program, 0},
        };
        for (auto& in : inserts) {
            // Parts that a copied event has already set to the target voice are not inserted
            // again.
            if (*in.written) continue;
            tagMPEVENT rec{};
            rec.type = in.type;
            rec.channel = ch;
            rec.time = in.at;
            rec.timeFormat = MPTF_TICKS;
            rec.shortMsg.data1 = in.d1;
            rec.shortMsg.data2 = in.d2;
            const int st2 = InsWrkEvnt(wrk, blk, &rec, c.blockStart, 0, 0);
            if (st2 != 0) return st2;
            *in.written = 1;
        }
        return 0;
    };
    const int result = WalkSetUp(true, false, port, visit);
    // The list was lent to rules for the walk; it is emptied after a failed walk as well.
    CArticEditorUtil::ClearPosList(&ranges);
    return result;
}

// Writes the set-up of a further channel track. keepsPbRange and pbRanges keep their defaults, so
// modulation and range settings are dropped while pitch bends are copied unchanged.
int CArticEditorMgr::OutEvntOtherBlk(CArticWrk* wrk, CArticWrkBlk* blk, std::uint32_t ch, std::uint32_t port,
                                     int vceMode)
{
    if (!wrk || !blk) return 1;
    SetUpRules rules;
    rules.output = SetUpRules::Output::kOtherTrack;
    rules.ch = ch;
    rules.expected = ExpectedPart(m_facade, port, ch);
    rules.vceMode = vceMode != 0;
    // Without a driver the voice falls back to bank 8/0 and program 1.
    DriverVoice(8, 0, 1, rules.msb, rules.lsb, rules.program);
    rules.drop = DriverDropFlags();
    SetUpState st;

    SetUpVisit visit;
    visit.onEvent = [&](const SetUpEvent& c, tagMPEVENT& e, bool considered) -> int {
        return considered ? OutSetUp(rules, st, wrk, blk, c, e) : 0;
    };
    return WalkSetUp(false, false, port, visit);
}

// Writes the set-up of channels that have no work track, all into the one block given. It needs
// m_usedArrayCh, which tells those channels apart, and fails without it.
int CArticEditorMgr::OutEvntFirstBlkNonCh(CArticWrk* wrk, CArticWrkBlk* blk, int vceMode)
{
    if (!wrk || !blk || !m_usedArrayCh) return 1;
    SetUpRules rules;
    rules.output = SetUpRules::Output::kOtherChannels;
    rules.vceMode = vceMode != 0;
    DriverVoice(0, 0, 0, rules.msb, rules.lsb, rules.program);
    rules.drop = DriverDropFlags();
    SetUpState st;

    SetUpVisit visit;
    visit.onEvent = [&](const SetUpEvent& c, tagMPEVENT& e, bool considered) -> int {
        return considered ? OutSetUp(rules, st, wrk, blk, c, e) : 0;
    };
    // Only selected material is taken here, unlike in the other two outputs. The port feeds
    // nothing but onPort, which no rule of this output reads, so its value has no effect.
    return WalkSetUp(false, true, 0xFFFFFFFFu, visit);
}
