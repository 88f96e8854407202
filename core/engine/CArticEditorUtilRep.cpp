// Work-to-host write-back of the editor bridge: the converted work model replaces the source
// material in the song, under the host write lock (one undo step).
#include "engine/CArticEditorUtil.h"

#include "base/Cp932.h"
#include "base/MessageSink.h"
#include "base/TaskMemory.h"
#include "base/Texts.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticProc.h"
#include "engine/XgPartMsg.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes the work model back into the host song. ConvAllEvntRep takes the write lock, saves the
// master track into a list and calls ConvTrkRep, which removes earlier output and the selection,
// handles the master track, then writes the other tracks. ConvEvnt turns events into host records
// through PreproEvnt; ordinary tracks insert them in runs, the master track one at a time. The
// master write mode and the meter and tempo events remembered in the manager are shared state:
// CheckEvnt finds those events, DeleteEvnt spares them, and later writes overwrite them in place.
constexpr std::uint32_t kEventMask = 0x3F0FFF;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaMeter = 0x58;

// Master write mode of the current write-back (IsOutMstrTrk; 3 once a channel is written).
int g_mstrMode = 0;

// The first-block list of the write-back; none between write-backs that succeeded.
using FirstBlkList = std::vector<std::pair<qv::Position, qv::Position>>;
// A failed write-back leaves the list standing, and the next one empties and reuses it. While
// there is none, IsFirstBlk and IsFirstTrk answer 0.
std::unique_ptr<FirstBlkList> g_firstBlks;

// A MIDI data byte: larger values become 127.
std::uint8_t DataByte(std::uint8_t v)
{
    return std::min<std::uint8_t>(v, 127);
}

bool IsTempoEvnt(const CArticWrkEvnt* e)
{
    return e->GetStatus() == 0xFF && e->GetMetaType() == kMetaTempo;
}

// Whether the walk's place is the remembered time-0 meter or tempo of the master track: the
// same track, block and event, and remembered.
bool IsRememberedMeta(CArticEditorMgr& mgr, const _MPPOSITION& pos)
{
    // The evnt test keeps a slot that was never filled from matching a walk position without an
    // event.
    const auto at = [&pos](qv::Position trk, qv::Position blk, qv::Position evnt) {
        return evnt && pos.event == evnt && pos.block == blk && pos.track == trk;
    };
    return (mgr.GetIsMeas() && at(mgr.GetMeasTrk(), mgr.GetMeasBlk(), mgr.GetMeasEvnt())) ||
           (mgr.GetIsTempo() && at(mgr.GetTempoTrk(), mgr.GetTempoBlk(), mgr.GetTempoEvnt()));
}

// A note-on of the track that is not still in the song as it was read (outside the selection).
bool HasNoteToWrite(const CArticWrkTrk& trk)
{
    // ConvTrkRep skips a track for which this is false, so a track holding controllers but no note
    // gets neither a block nor events.
    for (qv::Position bp = trk.GetHeadPos(); bp;) {
        const CArticWrkBlk* blk = trk.GetNext(bp);
        if (!blk) continue;
        for (qv::Position ep = blk->GetHeadPos(); ep;) {
            const CArticWrkEvnt* e = blk->GetNext(ep);
            if (e && e->GetStatus() == 0x90 && !e->GetOutsideSel()) return true;
        }
    }
    return false;
}

// Whether the master write mode lets the event through.
bool MasterWrites(const CArticWrkEvnt* e, int mode)
{
    // The mode is the two bits of IsOutMstrTrk: 1 writes all but tempo, 2 writes tempo alone, and
    // 3 writes both.
    switch (mode) {
    case 0: return false;
    case 1: return !IsTempoEvnt(e);
    case 2: return IsTempoEvnt(e);
    default: return true;
    }
}

// Rewrites a remembered time-0 meter or tempo event of the master track with the record.
// True when the event took its place (nothing is to be inserted then).
bool RewriteRemembered(CArticEditorMgr* mgr, CKPXManager* facade, const CArticWrkEvnt* e, tagMPEVENT& rec,
                       int& status)
{
    if (e->GetTime() != 0 || e->GetStatus() != 0xFF) return false;
    _MPPOSITION pos{};
    if (e->GetMetaType() == kMetaMeter && mgr->GetIsMeas())
        pos = {mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt()};
    else if (e->GetMetaType() == kMetaTempo && mgr->GetIsTempo())
        pos = {mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt()};
    else
        return false;
    MpInfoBuffer buf;
    MpClear(buf);
    // The copy shares rec's data pointer; the caller still owns the data and frees it.
    buf.event = rec;
    buf.event.time = 0;
    // A refused change still returns true: the caller then inserts nothing and reports status.
    if (qv::Failed(facade->SetInfo(&pos, MP_LEVEL_EVENT, &buf, 0xFFFF))) status = 1;
    return true;
}

// Whether a range handed in is still the model's (checked in builds with assertions).
[[maybe_unused]] bool RangeIsCurrent(CArticWrk* wrk, const CArticEditorUtil::WrkTimeRange& range)
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    CArticEditorUtil::GetWrkTimeRange(wrk, &first, &last);
    return first == range.first && last == range.last;
}

// Events written per progress step.
constexpr int kEvntsPerStep = 11;

// Events to write into one host block, handed to the host a run at a time (one block look-up
// per run). Holds the records' data until they are written; a failed write frees the rest.
class PendingInserts {
public:
    PendingInserts(CKPXManager* facade, const _MPPOSITION& at, bool record)
        : m_facade(facade), m_at(at), m_record(record)
    {
    }
    // The held records own their data, and a copy would free it twice.
    PendingInserts(const PendingInserts&) = delete;
    PendingInserts& operator=(const PendingInserts&) = delete;
    ~PendingInserts() { Drop(); }

    // A cleared record at the end of the run for the caller to fill in place: Keep takes it
    // (false when a run written on the way failed), Discard frees its data and drops it.
    tagMPEVENT& Slot() { return m_recs.emplace_back(); }
    // The slot just filled is already counted, so the 256th kept record sends the run to the host.
    bool Keep() { return m_recs.size() < kRun || Flush(); }
    // Applies to the latest Slot, so it has to come before another Slot or a Flush.
    void Discard()
    {
        CArticEditorUtil::FreeMemEvnt(m_recs.back());
        m_recs.pop_back();
    }
    // Writes the held events in order, each written one recorded as an out event when asked;
    // false at the first that fails.
    bool Flush()
    {
        // done tells how many records the host took. Those are recorded even when a later one
        // fails, so that the out list matches the song. Then all records are dropped, written or
        // not.
        if (m_recs.empty()) return true;
        m_events.assign(m_recs.size(), nullptr);
        std::size_t done = 0;
        const qv::HResult r = m_facade->InsertEvents(m_at, m_recs.data(), m_recs.size(), m_events.data(), &done);
        if (m_record)
            for (std::size_t i = 0; i < done; ++i) CArticEditorUtil::AddOutEvnt(m_at.track, m_at.block, m_events[i]);
        Drop();
        // Fewer inserted than asked is a failure, even with a success code.
        return qv::Succeeded(r) && done == m_events.size();
    }

private:
    static constexpr std::size_t kRun = 256;

    void Drop()
    {
        for (tagMPEVENT& rec : m_recs) CArticEditorUtil::FreeMemEvnt(rec);
        m_recs.clear();
    }

    CKPXManager* m_facade;  // not owned
    _MPPOSITION m_at;
    bool m_record;
    std::vector<tagMPEVENT> m_recs;
    std::vector<qv::Position> m_events;
};

} // namespace

// ---- Forwards to the manager

void CArticEditorUtil::ClearOutEvntList()
{
    if (CArticEditorMgr* mgr = GetEditorMgr()) mgr->ClearOutEvntList();
}

void CArticEditorUtil::AddOutEvnt(qv::Position track, qv::Position block, qv::Position event)
{
    if (CArticEditorMgr* mgr = GetEditorMgr()) mgr->AddOutEvnt(track, block, event);
}

int CArticEditorUtil::DeleteOutEvnt(CKPXManager* facade)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    return mgr ? mgr->DeleteOutEvnt(facade) : 0;
}

int CArticEditorUtil::IsOutMstrTrk()
{
    CArticPref* pref = GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    if (!s) return 0;
    // Both settings on give 1 plus 2, so 3. Without settings the result is 0, and ConvTrkRep
    // leaves the host's master track alone.
    return (s->GetWrkMstr() ? 1 : 0) | (s->GetWrkTempo() ? 2 : 0);
}

// Forgets the remembered meter and tempo. This has to happen before CheckEvnt scans afresh,
// because CheckEvnt keeps a meter that is already marked as found and derives the tempo flag from
// whatever handles are set.
void CArticEditorUtil::InitMeasTempoInfo()
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!mgr) return;
    mgr->SetIsMaster(0);
    mgr->SetIsMeas(0);
    mgr->SetMeasTrk(nullptr);
    mgr->SetMeasBlk(nullptr);
    mgr->SetMeasEvnt(nullptr);
    mgr->SetIsTempo(0);
    mgr->SetTempoTrk(nullptr);
    mgr->SetTempoBlk(nullptr);
    mgr->SetTempoEvnt(nullptr);
}

// ---- Time span, blocks and records

int CArticEditorUtil::GetWrkTimeRange(CArticWrk* wrk, std::int64_t* first, std::int64_t* last)
{
    // The outputs are set before the arguments are tested, so a call that returns 1 still leaves a
    // defined, empty span in each one given.
    if (first) *first = WrkTime::kMax;
    if (last) *last = -1;
    if (!wrk || !first || !last) return 1;
    WrkTimeRange range;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        for (qv::Position bp = trk ? trk->GetHeadPos() : nullptr; bp;) WidenWrkTimeRange(trk->GetNext(bp), range);
    }
    *first = range.first;
    *last = range.last;
    return 0;
}

bool CArticEditorUtil::DropsVceSet(const CArticWrkBlk* blk)
{
    return blk && blk->GetOutVceSet() == 0;
}

void CArticEditorUtil::WidenWrkTimeRange(const CArticWrkBlk* blk, WrkTimeRange& range)
{
    const bool dropsVce = DropsVceSet(blk);
    for (qv::Position ep = blk ? blk->GetHeadPos() : nullptr; ep;)
        if (const CArticWrkEvnt* e = blk->GetNext(ep)) WidenWrkTimeRange(e, dropsVce, range);
}

// A note reaches to its time plus its gate: at 480 with gate 240 it widens the range to take in
// 480 through 720. Other events count at their own time.
void CArticEditorUtil::WidenWrkTimeRange(const CArticWrkEvnt* e, bool dropsVce, WrkTimeRange& range)
{
    const std::int64_t end = e->GetStatus() == 0x90 ? WrkTime::Add(e->GetTime(), e->GetGateTime()) : e->GetTime();
    // An event inside the range found so far changes nothing: its voice state (held apart from
    // the event) is read only for one that would widen it.
    if (e->GetTime() >= range.first && end <= range.last) return;
    // Selected voice set-up events do not stretch the span when their block's GetOutVceSet is 0.
    if (dropsVce && e->GetVceSet() && e->GetSelVce()) return;
    range.first = std::min(range.first, e->GetTime());
    range.last = std::max(range.last, end);
}

// Makes one host block for each work block, all with the same span, and leaves the last one in
// newBlock. With first -10, last 1920 and a beat multiplier of 2, the block runs from 0 to 3840.
// If an insert fails, the blocks made before it stay in the song and in list.
int CArticEditorUtil::CreateBlk(CArticWrkTrk* trk, CKPXManager* facade, PosList* list, qv::Position hostTrack,
                                qv::Position* newBlock, std::int64_t first, std::int64_t last)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!trk || !facade || !list || !hostTrack || !newBlock || !mgr || mgr->GetClientBeatMul() == 0) return 1;
    const std::int64_t mul = mgr->GetClientBeatMul();
    qv::Position previous = nullptr;
    for (qv::Position bp = trk->GetHeadPos(); bp;) {
        CArticWrkBlk* blk = trk->GetNext(bp);
        if (!blk) continue;
        // The record points into this string, so it has to live until Insert returns.
        std::wstring wide = qv::Cp932::ToWide(blk->GetBlkName());
        MpInfoBuffer buf;
        MpClear(buf);
        buf.block.type = 2;
        // The voice set-up may sit before the song's start: the song starts at 0.
        buf.block.start = std::max<std::int64_t>(first, 0) * mul;
        buf.block.end = last * mul;
        buf.block.timeFormat = MPTF_TICKS;
        buf.block.name = wide.data();
        // pos.block goes in as the previous block and comes back as the new one.
        _MPPOSITION pos{hostTrack, previous, nullptr};
        if (qv::Failed(facade->Insert(&pos, MP_LEVEL_BLOCK, &buf)) || !pos.block) return 1;
        previous = pos.block;
        *newBlock = pos.block;
        list->AddTail(new CArticPos(hostTrack, pos.block, nullptr));
    }
    return 0;
}

// What the conversion of one block's events reads of the manager and the block, read once.
struct CArticEditorUtil::ConvContext {
    CArticEditorMgr* mgr;
    CArticWrkTrk* trk;
    std::int64_t mul;
    std::uint32_t ch;
    char selMode;
    std::int32_t outVceSet;
    std::int64_t blockStart;
    // Where the track was read from. Exclusive messages addressed to this channel and port are
    // redirected.
    std::uint32_t origCh;
    std::uint32_t origPort;
};

CArticEditorUtil::ConvContext CArticEditorUtil::ConvBlkContext(CArticEditorMgr* mgr, CArticWrkBlk* blk,
                                                               std::int64_t blockStart, std::uint32_t origCh,
                                                               std::uint32_t origPort)
{
    CArticWrkTrk* trk = blk->GetOwner();
    return {mgr,
            trk,
            static_cast<std::int64_t>(mgr->GetClientBeatMul()),
            trk ? trk->GetCh() : 0,
            mgr->GetSelMode(),
            blk->GetOutVceSet(),
            blockStart,
            origCh,
            origPort};
}

// Single-event entry to PreproEvnt. out is cleared here because PreproEvnt sets just the fields
// its event type needs. The caller has to free the data in out, also when write comes back 0.
int CArticEditorUtil::preproConvEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e, std::int64_t blockStart, tagMPEVENT* out,
                                     std::uint32_t origCh, std::uint32_t origPort, int* write)
{
    if (write) *write = 0;
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!blk || !e || !out || !mgr || mgr->GetClientBeatMul() == 0) return 1;
    std::memset(out, 0, sizeof(*out));
    return PreproEvnt(ConvBlkContext(mgr, blk, blockStart, origCh, origPort), e, out, write);
}

// Fills out from one event. Times become block-relative and scaled: an event at 1920 in a block
// starting at 480 with multiplier 2 gets 2880. Result 1 means an allocation failed; result 0 with
// write 0 means the event is left out, though out may already hold data that needs freeing.
int CArticEditorUtil::PreproEvnt(const ConvContext& c, CArticWrkEvnt* e, tagMPEVENT* out, int* write)
{
    CArticEditorMgr* mgr = c.mgr;
    CArticWrkTrk* trk = c.trk;
    const std::int64_t mul = c.mul;
    const std::uint32_t origCh = c.origCh;
    const std::uint32_t origPort = c.origPort;
    // Set-up events placed before the song's start are written at its start, in their order.
    out->time = (std::max<std::int64_t>(e->GetTime(), 0) - c.blockStart) * mul;
    out->timeFormat = MPTF_TICKS;
    out->channel = c.ch;
    bool writable = true;
    MPEVENT_SHORT& m = out->shortMsg;
    switch (e->GetStatus()) {
    case 0x10:
    case 0x20:
        // Parameter numbers above 127 would be another message: not written.
        out->type = e->GetStatus() == 0x10 ? 0x2 : 0x4;
        writable = e->GetPost1() <= 127 && e->GetPost2() <= 127;
        m.data1 = e->GetPost1();
        m.data2 = e->GetPost2();
        m.data3 = DataByte(e->GetPost3());
        m.data4 = DataByte(e->GetPost4());
        break;
    case 0x30:
        out->type = 0x8;
        m.data1 = DataByte(e->GetPost1());
        m.data2 = DataByte(e->GetPost2());
        m.data3 = DataByte(e->GetPost3());
        break;
    case 0x90:
        out->type = 0x40;
        m.gate = static_cast<std::int32_t>(e->GetGateTime() * mul);
        m.data1 = DataByte(e->GetPost1());
        m.data2 = DataByte(e->GetPost2());
        m.data3 = 64;
        break;
    case 0xA0:
        out->type = 0x80;
        m.data1 = DataByte(e->GetPost1());
        m.data2 = DataByte(e->GetPost2());
        break;
    case 0xB0:
        out->type = 0x100;
        writable = e->GetPost1() <= 127;  // controller 127 and above are no controllers
        m.data1 = e->GetPost1();
        m.data2 = DataByte(e->GetPost2());
        break;
    case 0xC0:
        out->type = 0x200;
        m.data1 = DataByte(e->GetPost1());
        break;
    case 0xD0:
        out->type = 0x400;
        m.data1 = DataByte(e->GetPost1());
        break;
    case 0xE0:
        out->type = 0x800;
        m.data1 = DataByte(e->GetPost1());
        m.data2 = DataByte(e->GetPost2());
        break;
    case 0xF0: {
        std::uint8_t* data = nullptr;
        const std::uint32_t len = e->GetSys(&data);
        out->type = 0x10000;
        if (len > 0 && data) {
            // The record gets its own copy, so the address change below leaves the work event as
            // it was.
            out->dataBlock.data = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(len));
            if (!out->dataBlock.data) return 1;
            std::memcpy(out->dataBlock.data, data, len);
            out->dataBlock.length = len;
            XgPartMsg xg;
            std::uint32_t origAdrs = 0;
            std::uint32_t adrs = 0;
            // A part message is redirected when it addresses the channel and port the track was
            // read from. Part 0x12 means channel 2 at port address 1; if the track now has channel
            // 3 at address 1, the byte becomes 1 * 16 + 3 = 19. Messages for other parts, and
            // those on track 0, keep their bytes.
            if (trk && trk->GetTrkNo() != 0 && XgPartMsg::Parse(data, len, 7, false, xg) && xg.IsPartGroup() &&
                GetPortAdrsFromPortNo(mgr->GetCEditor(), origPort, &origAdrs) == 0 &&
                (xg.part & 0x0Fu) == origCh && (xg.part >> 4) == origAdrs) {
                GetPortAdrsFromPortNo(mgr->GetCEditor(), trk->GetPort(), &adrs);
                out->dataBlock.data[4] = static_cast<std::uint8_t>(adrs * 16 + trk->GetCh());
            }
        }
        break;
    }
    case 0xFF: {
        std::uint8_t* data = nullptr;
        std::uint8_t type = 0;
        const std::uint32_t len = e->GetMeta(&type, &data);
        out->type = 0x100000;
        // The type byte goes in front of the body, so three tempo bytes give a length of 4
        // beginning with 0x51. CheckEvnt and DeleteEvnt read the type from that first byte.
        out->dataBlock.data = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(len + 1));
        if (!out->dataBlock.data) return 1;
        out->dataBlock.data[0] = type;
        if (len > 0 && data) std::memcpy(out->dataBlock.data + 1, data, len);
        out->dataBlock.length = len + 1;
        break;
    }
    default: return 0;  // note-offs, host texts and other data are not written
    }
    // Voice set-up events are filtered while outVceSet is 0: mode 1 drops those not selected, mode
    // 0 those with GetVceOtherBlk set. With any other outVceSet they pass this test.
    const char selMode = c.selMode;
    // An event read from outside the selection is still in the song: written once.
    const bool dropped = e->GetOutsideSel() ||
                         (e->GetVceSet() && c.outVceSet == 0 &&
                          ((selMode == 1 && !e->GetSelVce()) || (selMode == 0 && e->GetVceOtherBlk())));
    if (write) *write = writable && !dropped ? 1 : 0;
    return 0;
}

// ---- Writing blocks

int CArticEditorUtil::ConvEvnt(CArticWrkBlk* blk, CKPXManager* facade, qv::Position hostTrack,
                               qv::Position hostBlock, int recordEvents)
{
    // Ordinary events are converted straight into the pending run. Events of the master track are
    // filtered by the write mode and sent at once, since one of them may overwrite a remembered
    // event instead of being inserted. With recordEvents 1, each inserted event enters the out
    // list. A failure returns 1 and leaves in the song what was written.
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!blk || !facade || !mgr) return 1;
    CArticWrkTrk* trk = blk->GetOwner();
    const std::uint32_t origCh = trk ? trk->GetOrigCh() : 0;
    const std::uint32_t origPort = trk ? trk->GetOrigPort() : 0;
    CArticProcView* view = GetView();
    int tillStep = kEvntsPerStep;
    // The host block's start, read at the first event to write: inserting events moves only
    // the block's end.
    std::int64_t blockStart = 0;
    bool startRead = false;
    // Outside the conductor track the events to write go to the host in runs.
    PendingInserts pending(facade, {hostTrack, hostBlock, nullptr}, recordEvents == 1);
    std::optional<ConvContext> context;
    for (qv::Position ep = blk->GetHeadPos(); ep;) {
        CArticWrkEvnt* e = blk->GetNext(ep);
        if (!e) continue;
        if (view && --tillStep == 0) {
            tillStep = kEvntsPerStep;
            view->StepProgress(0);
        }
        const bool master = mgr->GetIsMaster() != 0;
        if (master && !MasterWrites(e, g_mstrMode)) continue;
        // The start is fetched when the first event gets this far, so a block with nothing to
        // write never asks for it.
        if (!startRead) {
            if (mgr->GetClientBeatMul() == 0 || mgr->GetBlkTimeStart(hostTrack, hostBlock, &blockStart) != 0) return 1;
            startRead = true;
            context = ConvBlkContext(mgr, blk, blockStart, origCh, origPort);
        }
        int write = 0;
        if (!master) {
            if (PreproEvnt(*context, e, &pending.Slot(), &write) != 0) {
                // The half-filled record goes; the complete ones before it are still written,
                // despite the failure.
                pending.Discard();
                pending.Flush();
                return 1;
            }
            if (!write)
                pending.Discard();
            else if (!pending.Keep())
                return 1;
            continue;
        }
        tagMPEVENT rec{};
        if (PreproEvnt(*context, e, &rec, &write) != 0) {
            FreeMemEvnt(rec);
            pending.Flush();
            return 1;
        }
        // Anything still pending has to go first to keep the events in order; an empty run
        // succeeds at once.
        if (!pending.Flush()) return 1;
        int status = 0;
        // The rewrite is tried before write is looked at. If it takes the event, nothing is
        // inserted, even when it failed and set status.
        if (!(master && RewriteRemembered(mgr, facade, e, rec, status)) && write) {
            MpInfoBuffer buf;
            MpClear(buf);
            buf.event = rec;
            _MPPOSITION pos{hostTrack, hostBlock, nullptr};
            if (qv::Failed(facade->Insert(&pos, MP_LEVEL_EVENT, &buf)))
                status = 1;
            else if (recordEvents == 1)
                AddOutEvnt(hostTrack, hostBlock, pos.event);
        }
        // Freed after the host call, because buf shares this record's data.
        FreeMemEvnt(rec);
        if (status != 0) return status;
    }
    return pending.Flush() ? 0 : 1;
}

// Work block n goes to host block n. Null entries advance the index too, and a missing host block
// makes ConvEvnt return 1.
int CArticEditorUtil::ConvBlk(CArticWrkTrk* trk, CKPXManager* facade, int hostTrackNo, int, int)
{
    if (!trk || !facade) return 1;
    int index = 0;
    for (qv::Position bp = trk->GetHeadPos(); bp; ++index) {
        CArticWrkBlk* blk = trk->GetNext(bp);
        if (!blk) continue;
        blk->SetMidiBlkNo(static_cast<std::uint32_t>(index));
        const int status = ConvEvnt(blk, facade, hostTrackNo, index);
        if (status != 0) return status;
    }
    return 0;
}

int CArticEditorUtil::ConvEvnt(CArticWrkBlk* blk, CKPXManager* facade, int hostTrackNo, int blockIndex)
{
    const qv::Position track = GetTrkID(facade, hostTrackNo);
    const qv::Position block = track ? GetBlkID(facade, track, blockIndex) : nullptr;
    if (!block) return 1;
    return ConvEvnt(blk, facade, track, block, 0);
}

// ---- The master track's time-0 meter and tempo, and its clearing

int CArticEditorUtil::CheckEvnt(CKPXManager* facade, qv::Position track, qv::Position block, std::int64_t blockStart)
{
    // Remembers the meter and tempo at time 0. Of several meters the first is kept; of several
    // tempos the last, since each overwrites the one before. The scan ends at the first event with
    // another time, which relies on the events coming in time order.
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!facade || !mgr) return 1;
    bool timeFailed = false;
    _MPPOSITION pos{track, block, nullptr};
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
        const tagMPEVENT& e = eb.event;
        std::int64_t rel = 0;
        if (TimeConvert(e.time, e.timeFormat, 0, &rel, MPTF_TICKS, 0) != 1) {
            timeFailed = true;
            return MpStep::Fail;
        }
        if (WrkTime::Add(blockStart, rel) != 0) return MpStep::Stop;
        if (e.type != 0x100000 || !e.dataBlock.data || e.dataBlock.length == 0) return MpStep::GoOn;
        if (e.dataBlock.data[0] == kMetaMeter && !mgr->GetIsMeas()) {
            mgr->SetMeasTrk(track);
            mgr->SetMeasBlk(block);
            mgr->SetMeasEvnt(pos.event);
            mgr->SetIsMeas(1);
        } else if (e.dataBlock.data[0] == kMetaTempo) {
            mgr->SetTempoTrk(track);
            mgr->SetTempoBlk(block);
            mgr->SetTempoEvnt(pos.event);
        }
        return MpStep::GoOn;
    });
    // Derived from the handles, so a tempo found in an earlier block stays marked when this block
    // has none.
    mgr->SetIsTempo(mgr->GetTempoTrk() && mgr->GetTempoBlk() && mgr->GetTempoEvnt() ? 1 : 0);
    return ok && !timeFailed ? 0 : 1;
}

// Goes over host blocks by index, as many as the work track has; trk's blocks serve as a count.
// Running out of host blocks ends the scan with success.
int CArticEditorUtil::CheckBlk(CArticWrkTrk* trk, CKPXManager* facade, qv::Position hostTrack)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!trk || !facade || !mgr || !hostTrack) return 1;
    int index = 0;
    for (qv::Position bp = trk->GetHeadPos(); bp; ++index) {
        trk->GetNext(bp);
        const qv::Position block = GetBlkID(facade, hostTrack, index);
        if (!block) break;
        std::int64_t start = 0;
        if (mgr->GetBlkTimeStart(hostTrack, block, &start) != 0) return 1;
        if (CheckEvnt(facade, hostTrack, block, start) != 0) return 1;
    }
    return 0;
}

// Removes the events that the current write mode replaces, except the remembered ones, which are
// overwritten in place later. After time 0, mode 1 removes all but tempos, mode 2 tempos alone,
// mode 3 everything else as well. At time 0, metas other than tempo go in modes 1 and 3, and
// events that are not metas with data go in any mode.
int CArticEditorUtil::DeleteEvnt(CKPXManager* facade, qv::Position track, qv::Position block)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!facade || !mgr) return 1;
    std::int64_t blockStart = 0;
    if (mgr->GetBlkTimeStart(track, block, &blockStart) != 0) return 1;
    // Collect first: removing while walking would move the walk.
    std::vector<qv::Position> doomed;
    _MPPOSITION pos{track, block, nullptr};
    bool timeFailed = false;
    const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
        if (IsRememberedMeta(*mgr, pos)) return MpStep::GoOn;
        const tagMPEVENT& e = eb.event;
        std::int64_t rel = 0;
        if (TimeConvert(e.time, e.timeFormat, 0, &rel, MPTF_TICKS, 0) != 1) {
            timeFailed = true;
            return MpStep::Fail;
        }
        const bool tempo = e.type == 0x100000 && e.dataBlock.data && e.dataBlock.length > 0 &&
                           e.dataBlock.data[0] == kMetaTempo;
        const bool metaWithData = e.type == 0x100000 && e.dataBlock.data && e.dataBlock.length > 0;
        bool remove = false;
        if (WrkTime::Add(blockStart, rel) != 0) {
            remove = g_mstrMode == 3 || (g_mstrMode == 1 && !tempo) || (g_mstrMode == 2 && tempo);
        } else if (metaWithData) {
            // A further time-0 tempo stays where it is in modes 2 and 3.
            remove = (g_mstrMode == 1 || g_mstrMode == 3) && !tempo;
        } else {
            remove = true;
        }
        if (remove) doomed.push_back(pos.event);
        return MpStep::GoOn;
    });
    // A failed walk removes nothing; a failed removal further down leaves the earlier ones done.
    if (!ok || timeFailed) return 1;
    for (qv::Position event : doomed) {
        _MPPOSITION rp{track, block, event};
        if (qv::Failed(facade->Remove(MP_LEVEL_EVENT, &rp))) return 1;
    }
    return 0;
}

// Empties the blocks of a track but keeps the blocks themselves. Their handles are gathered before
// the first event is removed.
int CArticEditorUtil::ClearBlk(CKPXManager* facade, qv::Position hostTrack)
{
    if (!facade || !hostTrack) return 1;
    std::vector<qv::Position> blocks;
    _MPPOSITION pos{hostTrack, nullptr, nullptr};
    if (!MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, 0x1F, [&](const MpInfoBuffer&) {
            blocks.push_back(pos.block);
            return MpStep::GoOn;
        }))
        return 1;
    for (qv::Position block : blocks)
        if (DeleteEvnt(facade, hostTrack, block) != 0) return 1;
    return 0;
}

// Appends a position with its record for each event in the first block of track 0. The entries
// belong to list and are freed with ClearPosList. StoreMstrTrk is the way back.
int CArticEditorUtil::LoadMstrTrk(CKPXManager* facade, PosList* list)
{
    if (!facade || !list) return 1;
    const qv::Position track = GetTrkID(facade, 0);
    const qv::Position block = track ? GetBlkID(facade, track, 0) : nullptr;
    if (!block) return 1;
    _MPPOSITION pos{track, block, nullptr};
    return MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kEventMask, [&](const MpInfoBuffer& eb) {
               auto* p = new CArticPos(track, block, pos.event);
               tagMPEVENT copy = eb.event;
               p->Set(&copy);
               list->AddTail(p);
               return MpStep::GoOn;
           })
               ? 0
               : 1;
}

// ---- Master-track save, restore and reset

namespace {

// The conductor track and its first block; false when either is missing.
bool MasterBlock(CKPXManager* facade, qv::Position& track, qv::Position& block)
{
    track = CArticEditorUtil::GetTrkID(facade, 0);
    block = track ? CArticEditorUtil::GetBlkID(facade, track, 0) : nullptr;
    return block != nullptr;
}

// Rewrites the remembered event at pos with a meta record of type and body: 0, or 1.
int RewriteMeta(CKPXManager* facade, _MPPOSITION pos, std::uint8_t type, const std::uint8_t* body, std::uint32_t len)
{
    // One byte of type plus the body has to fit in 8, so len may be 7 at most.
    std::uint8_t data[8] = {type};
    std::memcpy(data + 1, body, len);
    MpInfoBuffer buf;
    MpClear(buf);
    buf.event.type = 0x100000;
    buf.event.timeFormat = MPTF_TICKS;
    buf.event.dataBlock.length = len + 1;
    buf.event.dataBlock.data = data;
    return qv::Failed(facade->SetInfo(&pos, MP_LEVEL_EVENT, &buf, 0xFFFF)) ? 1 : 0;
}

} // namespace

// Puts saved records back into the master track. The first meter and the first tempo overwrite the
// remembered events, and the rest are inserted. The manager has to know those events beforehand,
// as after ClearMstrTrk; otherwise the saved meter and tempo are inserted next to whatever is
// there. A failure stops the loop with the earlier records in place.
int CArticEditorUtil::StoreMstrTrk(CKPXManager* facade, PosList* list)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    qv::Position track = nullptr;
    qv::Position block = nullptr;
    if (!facade || !list || !mgr || !MasterBlock(facade, track, block)) return 1;
    bool meterDone = false;
    bool tempoDone = false;
    for (CArticPos* p : *list) {
        tagMPEVENT* rec = nullptr;
        if (p) p->Get(&rec);
        if (!rec) continue;
        const std::uint8_t type =
            rec->type == 0x100000 && rec->dataBlock.data && rec->dataBlock.length > 0 ? rec->dataBlock.data[0] : 0;
        MpInfoBuffer buf;
        MpClear(buf);
        buf.event = *rec;
        _MPPOSITION pos{track, block, nullptr};
        qv::HResult r = qv::hr::Ok;
        if (type == kMetaMeter && !meterDone && mgr->GetIsMeas()) {
            meterDone = true;
            pos = {mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt()};
            r = facade->SetInfo(&pos, MP_LEVEL_EVENT, &buf, 0xFFFF);
        } else if (type == kMetaTempo && !tempoDone && mgr->GetIsTempo()) {
            tempoDone = true;
            pos = {mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt()};
            r = facade->SetInfo(&pos, MP_LEVEL_EVENT, &buf, 0xFFFF);
        } else {
            r = facade->Insert(&pos, MP_LEVEL_EVENT, &buf);
        }
        if (qv::Failed(r)) return 1;
    }
    return 0;
}

// The order matters: forget old handles, find the present time-0 meter and tempo, then delete in
// mode 3. Without the scan DeleteEvnt would remove the meter too. The remembered handles remain
// set afterwards for StoreMstrTrk to overwrite.
int CArticEditorUtil::ClearMstrTrk(CKPXManager* facade)
{
    qv::Position track = nullptr;
    qv::Position block = nullptr;
    if (!facade || !GetEditorMgr() || !MasterBlock(facade, track, block)) return 1;
    InitMeasTempoInfo();
    if (CheckEvnt(facade, track, block, 0) != 0) return 1;
    g_mstrMode = 3;
    return DeleteEvnt(facade, track, block);
}

int CArticEditorUtil::DeleteBlk(CKPXManager* facade, qv::Position track)
{
    if (!facade || !track) return 1;
    // Takes index 0 again and again, as the next block moves up after each removal.
    while (const qv::Position block = GetBlkID(facade, track, 0)) {
        _MPPOSITION pos{track, block, nullptr};
        if (qv::Failed(facade->Remove(MP_LEVEL_BLOCK, &pos))) return 1;
    }
    return 0;
}

// Empties the song but keeps its tracks: blocks go from the other tracks, events from the master
// track. The tracks are gathered first, leaving out indexes whose low five bits are 0; index 3 is
// taken, index 0 is not. At the end the surviving meter and tempo are found again and reset.
int CArticEditorUtil::DeleteTrk(CKPXManager* facade)
{
    if (!facade) return 1;
    InitMeasTempoInfo();
    std::vector<qv::Position> tracks;
    _MPPOSITION pos{};
    if (!MpWalkLevel(facade, pos, MP_LEVEL_TRACK, 0x2, [&](const MpInfoBuffer& tb) {
            if ((tb.track.index & 0x1F) != 0) tracks.push_back(pos.track);
            return MpStep::GoOn;
        }))
        return 1;
    for (qv::Position track : tracks)
        if (DeleteBlk(facade, track) != 0) return 1;
    if (ClearMstrTrk(facade) != 0) return 1;
    qv::Position master = nullptr;
    qv::Position block = nullptr;
    if (!MasterBlock(facade, master, block)) return 1;
    InitMeasTempoInfo();
    if (CheckEvnt(facade, master, block, 0) != 0) return 1;
    return InitMeasTempo(facade);
}

int CArticEditorUtil::DeleteAll(CKPXManager* facade)
{
    return DeleteTrk(facade);
}

// Overwrites the remembered meter and tempo with defaults and inserts nothing if none are
// remembered. A failed meter does not stop the tempo from being tried; either failure makes the
// result 1.
int CArticEditorUtil::InitMeasTempo(CKPXManager* facade)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!facade || !mgr) return 1;
    int status = 0;
    std::uint8_t body[4] = {};
    if (mgr->GetIsMeas()) {
        const std::uint32_t len = CArticUtil::SetBeat(body, 4, 4, 480);
        status |= RewriteMeta(facade, {mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt()}, kMetaMeter, body, len);
    }
    if (mgr->GetIsTempo()) {
        const std::uint32_t len = CArticUtil::SetTempo(body, static_cast<std::uint16_t>(480), static_cast<std::uint16_t>(120));
        status |= RewriteMeta(facade, {mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt()}, kMetaTempo, body, len);
    }
    return status;
}

// ---- The write-back

int CArticEditorUtil::ConvTrkRep(CArticWrk* wrk, CKPXManager* facade, PosList* selList, qv::Position defaultTrack,
                                 qv::Position selBlock, const WrkTimeRange* range)
{
    CArticDriver* driver = GetDriver();
    CArticProc* front = driver ? driver->GetArticProc() : nullptr;
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!front || !mgr || !wrk) return 1;
    // Output of the previous run is removed from the song before the list naming it is cleared;
    // the other way round it could no longer be found.
    if (DeleteOutEvnt(facade) != 0) return 1;
    ClearOutEvntList();
    // Selected blocks that go anyway go before the channel is set on their events.
    const bool removeFirst = !selBlock && front->GetIsFirst() && front->SelBlocksOrdinary();
    if (removeFirst) front->DeleteSelectBlock();
    if (selBlock)
        mgr->SetEvntChEvntSel();
    else
        mgr->SetEvntChBlkSel();
    // removeFirst needs a null selBlock, and this branch needs removeFirst to be false, so the
    // selection is deleted once at the most.
    if (front->GetIsFirst() && !removeFirst) {
        if (selBlock)
            front->DeleteSelectEvent();
        else
            front->DeleteSelectBlock();
    }
    InitMeasTempoInfo();
    // Counts the master track as well: 2 means one channel track, 3 or more mean several.
    const bool severalChannels = wrk->GetCount() > 2;
    bool masterPhase = true;
    bool channelFixed = false;
    std::uint32_t writtenCh = 0;
    CArticProcView* view = GetView();
    int trackCount = 0;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        if (view && ++trackCount % 11 == 0) view->StepProgress(0);
        CArticWrkBlk* first = trk->Get(0);
        // The first track met is taken as the master track. With mode 0 the host's master track is
        // left alone.
        if (masterPhase) {
            masterPhase = false;
            const qv::Position host = GetTrkID(facade, 0);
            g_mstrMode = IsOutMstrTrk();
            if (host && g_mstrMode != 0) {
                mgr->SetIsMaster(1);
                mgr->SetIsMeas(0);
                mgr->SetIsTempo(0);
                trk->SetMidiTrkNo(0);
                // CheckBlk has to come first: it remembers the time-0 meter and tempo that
                // ClearBlk must spare and ConvBlk then rewrites.
                int status = CheckBlk(trk, facade, host);
                if (status == 0) status = ClearBlk(facade, host);
                if (status == 0) status = ConvBlk(trk, facade, 0, 0, 0);
                if (status != 0) return status;
            }
            g_mstrMode = 3;
            continue;
        }
        if (!HasNoteToWrite(*trk) || !first) continue;
        // The track goes back to the host track it came from, else to defaultTrack; with neither
        // it is skipped without an error.
        qv::Position hostTrack = CArticPos::GetHandleById(trk->GetOrgTrkID());
        if (!hostTrack) hostTrack = defaultTrack;
        if (!hostTrack) continue;
        // A range gathered by the caller saves a scan of the whole work for each track, but has to
        // match the model as it is now.
        const bool gathered = range && range->gathered;
        std::int64_t firstTime = gathered ? range->first : 0;
        std::int64_t lastTime = gathered ? range->last : 0;
        if (!gathered) GetWrkTimeRange(wrk, &firstTime, &lastTime);
        assert(!gathered || RangeIsCurrent(wrk, *range));
        mgr->SetFirstEventTime(firstTime);
        mgr->SetLastEventTime(lastTime);
        qv::Position hostBlock = nullptr;
        if (!selBlock) {
            // IsOutTrkID gives the block already made for this host track, so two work tracks that
            // share a host track share the block too.
            hostBlock = mgr->IsOutTrkID(hostTrack);
            if (!hostBlock) {
                if (CreateBlk(trk, facade, selList, hostTrack, &hostBlock, firstTime, lastTime) != 0) return 1;
                AddOutEvnt(hostTrack, hostBlock, nullptr);
            }
        } else {
            hostBlock = selBlock;
        }
        // Cleared again after the master phase; otherwise ConvEvnt would filter by mode and
        // rewrite the remembered events.
        mgr->SetIsMaster(0);
        _MPPOSITION pos{hostTrack, nullptr, nullptr};
        MpInfoBuffer buf;
        MpClear(buf);
        if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, 0))) return 1;
        trk->SetMidiTrkNo(0);
        if (!channelFixed) {
            writtenCh = trk->GetOrigCh();
            channelFixed = true;
        }
        // Several channels set the track's channel to 0xFFFFFFFF. With a single one, a track that
        // already holds that value keeps it.
        if (severalChannels)
            buf.track.channel = 0xFFFFFFFFu;
        else if (buf.track.channel != 0xFFFFFFFFu)
            buf.track.channel = writtenCh;
        if (trk->GetPort() != 0xFFFFFFFFu) buf.track.port = GetPortIDFromPort(facade, trk->GetPort());
        buf.track.flags &= ~MP_FLAG_MUTE;
        if (qv::Failed(facade->SetInfo(&pos, MP_LEVEL_TRACK, &buf, 0x2030))) return 1;
        first->SetMidiBlkNo(trk->GetTrkNo());
        // Events written into a selected block are recorded one by one, because that block was
        // there before; a new block has its own entry in the out list.
        const int status = ConvEvnt(first, facade, hostTrack, hostBlock, selBlock ? 1 : 0);
        if (status != 0) return status;
    }
    return 0;
}

// A pair already listed counts as success and is not added again; running out of memory gives 1
// instead of an exception.
int CArticEditorUtil::AddFirstBlk(qv::Position track, qv::Position block)
{
    if (!track || !block) return 1;
    if (IsFirstBlk(track, block)) return 0;
    try {
        if (!g_firstBlks) g_firstBlks = std::make_unique<FirstBlkList>();
        g_firstBlks->emplace_back(track, block);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int CArticEditorUtil::IsFirstBlk(qv::Position track, qv::Position block)
{
    if (!g_firstBlks) return 0;
    return std::find(g_firstBlks->begin(), g_firstBlks->end(), std::pair(track, block)) != g_firstBlks->end() ? 1 : 0;
}

int CArticEditorUtil::IsFirstTrk(qv::Position track)
{
    if (!g_firstBlks) return 0;
    return std::any_of(g_firstBlks->begin(), g_firstBlks->end(), [&](const auto& p) { return p.first == track; }) ? 1
                                                                                                               : 0;
}

// The result stays 1 unless both LoadMstrTrk and ConvTrkRep succeed. The preferences are set first
// because IsOutMstrTrk reads them through GetPref. The master track is saved in mstrList before
// anything is changed, so it can later be put back with StoreMstrTrk.
int CArticEditorUtil::ConvAllEvntRep(CArticWrk* wrk, CKPXManager* facade, CArticPref* pref, PosList* selList,
                                     PosList* mstrList, qv::Position* firstSelTrack, qv::Position selBlock, int*,
                                     const WrkTimeRange* range)
{
    CArticDriver* driver = GetDriver();
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!wrk || !facade || !pref || !selList || !mstrList || !driver || !mgr) return 1;
    SetPref(pref);
    const qv::HResult lock = mgr->CreateMpLock(1);
    int result = 1;
    if (qv::Failed(lock)) {
        qv::MessageSink::Show(qv::txt::kRepLockRefusedMsg, qv::ByteString(), qv::MessageSink::kIconStop);
    } else if (driver->GetNotPrepared() || driver->GetConvPending()) {
        qv::MessageSink::Show(qv::txt::kRepNotPreparedMsg, qv::ByteString(), qv::MessageSink::kIconStop);
    } else if (lock == qv::hr::Ok) {
        ClearPosList(mstrList);
        result = LoadMstrTrk(facade, mstrList);
        if (result == 0) {
            // A list left by a failed run is reused. If a new one cannot be allocated the pointer
            // stays null, which the lookups accept, and AddFirstBlk tries again.
            if (g_firstBlks)
                g_firstBlks->clear();
            else
                g_firstBlks.reset(new (std::nothrow) FirstBlkList);
            // Set back to 0 after a successful write; a failure leaves it at 1.
            SetResetEvnt(1);
            result = ConvTrkRep(wrk, facade, selList, firstSelTrack ? *firstSelTrack : nullptr, selBlock, range);
            if (result == 0) {
                SetResetEvnt(0);
                g_firstBlks.reset();
            }
        }
    }
    // A lock result that is a success other than Ok writes nothing, yet is released here; a
    // refused lock is not.
    if (!qv::Failed(lock)) mgr->DeleteMpLock();
    return result;
}
