// Host-to-work conversion of the editor bridge: one channel of the song into the work model,
// its clean-up and the voice set-up before the first note.
#include "engine/CArticEditorUtil.h"

#include "edit/CArticWrkUtil.h"
#include "edit/CDelGrace.h"
#include "edit/CPbWhiten.h"
#include "edit/CPgBsel.h"
#include "edit/CVeloSens.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorMgr.h"
#include "engine/XgPartMsg.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticArrayCh.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"
#include "work/CQVConvPrm.h"
#include "work/MpWalk.h"
#include "work/WrkTime.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kConvMidiTracks = 0x2;
constexpr std::uint32_t kConvBlockMask = 0x6;
constexpr std::uint32_t kConvEventMask = 0x3F0FFF;
// Largest number of used-channel records the conversion can address. Record b (0 to 11) lives in
// work track b + 1, since track 0 is the conductor's; a selected channel event without such a
// record ends the conversion. DelWrkPB also sizes its per-number tables with it.
constexpr std::uint32_t kMaxChTracks = 12;

// Velocity settings of one call of the public entry.
int g_veloMusi = 0;
// Non-zero switches the velocity test on: notes whose velocity is at or below g_velo are then left
// out.
int g_veloLimit = 0;
// Threshold of that test. The public ConvWrk_ch puts -1 back after each call.
int g_velo = -1;
// The parameter number of the last controllers 101 and 100 on the current host track.
std::uint8_t g_lastRpnMsb = 127;
// 127/127 is the MIDI null parameter number, so a data entry that follows no controller 100 or 101
// belongs to no parameter.
std::uint8_t g_lastRpnLsb = 127;

// True only when TimeConvert answers 1. Callers give up on the record or block on false and do not
// use out.
bool ToEngine(std::int64_t time, _MPTIME_FORMAT format, std::int64_t& out)
{
    return CArticEditorUtil::TimeConvert(time, format, 0, &out, MPTF_TICKS, 0) == 1;
}

// Kinds whose content lies in dataBlock instead of the short-message bytes. They can lack a usable
// channel, so ConvWrk_ch sends a selected one without a matching record to record 0 instead of
// failing.
bool IsVariableLength(std::uint32_t type)
{
    return type == MP_EVENT_SYSEX || type == MP_EVENT_SYSEXCONT || type == MP_EVENT_HOSTDATA || type == MP_EVENT_HOSTVAR || type == MP_EVENT_META ||
           type == MP_EVENT_TEXT;
}

// An XG part message of the host record (bytes after F0).
bool HostXg(const tagMPEVENT& e, std::uint32_t minLen, bool anyDevice, XgPartMsg& out)
{
    // The type is tested first, so that dataBlock is read only for a system exclusive.
    return e.type == MP_EVENT_SYSEX && XgPartMsg::Parse(e.dataBlock.data, e.dataBlock.length, minLen, anyDevice, out);
}

// An XG part message held by a work event.
bool WorkXg(const CArticWrkEvnt* e, std::uint32_t minLen, bool anyDevice, XgPartMsg& out)
{
    if (e->GetStatus() != 0xF0) return false;
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetSys(&data);
    return XgPartMsg::Parse(data, len, minLen, anyDevice, out);
}

// The byte after the parameter of a work event's system exclusive (0 when missing).
std::uint8_t WorkXgValue(const CArticWrkEvnt* e)
{
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetSys(&data);
    // With F0 left out, an XG part message is 43 1n 4C 08, part, parameter, value: the parameter
    // is byte 5 and its first value byte 6. That is why callers that need the value parse with a
    // minimum length of 7.
    return data && len > 6 ? data[6] : 0;
}

bool IsCc(const CArticWrkEvnt* e, std::uint8_t controller)
{
    return e->GetStatus() == 0xB0 && e->GetPost1() == controller;
}

bool IsPbRangeRpn(const CArticWrkEvnt* e)
{
    // Status 0x20 is what CheckStatus gives a host RPN record. Post1 and Post2 hold the parameter
    // number, and DelWrkPB takes the range from Post3.
    return e->GetStatus() == 0x20 && e->GetPost1() == 0 && e->GetPost2() == 0;
}

// A pitch-bend-related work event: RPN 0/0, controllers 100, 101, 6, a bend, the XG range.
bool IsPbWork(const CArticWrkEvnt* e)
{
    XgPartMsg xg;
    // Controllers 100, 101 and 6 count whatever parameter they address, because one event alone
    // does not show which RPN is in effect. A data entry for another RPN is therefore moved along
    // with the bends.
    return IsPbRangeRpn(e) || IsCc(e, 100) || IsCc(e, 101) || IsCc(e, 6) || e->GetStatus() == 0xE0 ||
           (WorkXg(e, 7, false, xg) && xg.group == 0x08 && xg.param == XgPartMsg::kPbRange);
}

// A voice change that the bridge drops after a selected block's first note.
bool IsVoiceChange(const CArticWrkEvnt* e)
{
    // Covers the combined bank and program event, a plain program change, the bank selects 0 and
    // 32, and XG part messages that set a voice parameter.
    if (e->GetStatus() == 0x30 || e->GetStatus() == 0xC0 || IsCc(e, 0) || IsCc(e, 32)) return true;
    XgPartMsg xg;
    return WorkXg(e, 6, true, xg) && xg.group == 0x08 && xg.IsVoiceParam();
}

// The four drop flags of the controllers 73, 74, 71, 72 (A, B, C, D) for the driver's kind.
struct ConvDropFlags {
    // All four stay false unless the driver's process mode is 2; DelWrkMod fills them once before
    // its walk.
    bool a = false, b = false, c = false, d = false;
};

// Visits the events of all blocks of one track in list order. Both positions advance before the
// callback runs, so the callback may delete the event it is given, but it must not delete the one
// after it.
template <class Each>
void ForEachTrkEvnt(CArticWrkTrk* trk, Each each)
{
    for (qv::Position bp = trk->GetHeadPos(); bp;) {
        CArticWrkBlk* blk = trk->GetNext(bp);
        if (!blk) continue;
        for (qv::Position ep = blk->GetHeadPos(); ep;) {
            CArticWrkEvnt* e = blk->GetNext(ep);  // ep moves on before e may be deleted
            if (e) each(blk, e);
        }
    }
}

// Every work track but the conductor's (the first).
template <class Each>
void ForEachPartTrk(CArticWrk* wrk, Each each)
{
    // The first GetNext only steps over the conductor's track; an empty model has no head position
    // and yields nothing.
    qv::Position tp = wrk->GetHeadPos();
    if (tp) wrk->GetNext(tp);
    while (tp)
        if (CArticWrkTrk* trk = wrk->GetNext(tp)) each(trk);
}

// A host record's time in engine ticks from its block's start; ok false when it does not convert.
struct RecTime {
    // Converted once per record and then shared by the filter (IsConvRecord) and the filling
    // (FillWrkEvnt). rel counts from the block's start, so the block start must be added to get
    // song time; it means nothing while ok is false.
    bool ok = false;
    std::int64_t rel = 0;
};

RecTime RecordTime(const tagMPEVENT& e)
{
    RecTime at;
    at.ok = ToEngine(e.time, e.timeFormat, at.rel);
    return at;
}

// IsConvWrkEvnt for a record whose time was converted.
int IsConvRecord(tagMPEVENT& e, const RecTime& at, std::int64_t blockStart, int keepCont, const CArticEditorMgr& mgr);
// ConvWrkEvnt for a record whose time was converted, with the driver's velocity curve (null for
// none) looked up by the caller.
int FillWrkEvnt(tagMPEVENT* e, CArticWrkEvnt* w, const RecTime& at, std::int64_t blockStart, CVeloSens* sens);

// The id of a host handle, asked for when first needed (ids are numbered at their first query).
class HandleIdOnce {
public:
    explicit HandleIdOnce(qv::Position handle) : m_handle(handle) {}

    std::uint32_t operator()()
    {
        // The first call fixes the id, and later calls return the stored one. Asking earlier, for
        // a track or block that ends up not needing an id, would change the numbering of the
        // handles that follow.
        if (!m_id) m_id = CArticPos::GetHandleId(m_handle);
        return *m_id;
    }

private:
    qv::Position m_handle;
    std::optional<std::uint32_t> m_id;
};

// Null when no driver runs or the driver has no setting; ConvWrk_ch then treats all the options it
// reads there as 0.
CArticPrefSetting* DriverSetting()
{
    CArticDriver* driver = CArticEditorUtil::GetDriver();
    return driver ? driver->GetPrefSetting() : nullptr;
}

} // namespace

// ---- Statics and small queries

void CArticEditorUtil::ResetLastMultiStatusEvnt()
{
    g_lastRpnMsb = 127;
    g_lastRpnLsb = 127;
}

void CArticEditorUtil::CheckLastMultiStatusEvnt(CArticWrkEvnt* e)
{
    // Remembers the pair across events: after controller 101 = 0 and 100 = 0 the pair is 0/0, and
    // a following controller 6 can be understood as the pitch-bend range. Anything but a
    // controller leaves the pair as it was.
    if (!e || e->GetStatus() != 0xB0) return;
    if (e->GetPost1() == 100) g_lastRpnLsb = e->GetPost2();
    if (e->GetPost1() == 101) g_lastRpnMsb = e->GetPost2();
}

std::uint8_t CArticEditorUtil::CheckStatus(std::uint32_t type)
{
    // Values from 0x80 up are the MIDI status bytes without channel. 0x10 to 0x50 are the model's
    // own codes for host kinds that have no single MIDI status; they lie below 0x80 and so cannot
    // collide with one.
    switch (type) {
    case MP_EVENT_NRPN: return 0x10;
    case MP_EVENT_RPN: return 0x20;
    case MP_EVENT_BANKPROGRAM: return 0x30;
    case MP_EVENT_NOTEOFF: return 0x80;
    case MP_EVENT_NOTEON: return 0x90;
    case MP_EVENT_KEYPRESSURE: return 0xA0;
    case MP_EVENT_CONTROL: return 0xB0;
    case MP_EVENT_PROGRAM: return 0xC0;
    case MP_EVENT_CHANPRESSURE: return 0xD0;
    case MP_EVENT_PITCHBEND: return 0xE0;
    case MP_EVENT_SYSEX: return 0xF0;
    case MP_EVENT_SYSEXCONT: return 0xF7;
    case MP_EVENT_HOSTDATA: return 0x50;
    case MP_EVENT_META: return 0xFF;
    case MP_EVENT_TEXT: return 0x40;
    default: return 0;
    }
}

int CArticEditorUtil::IsPbWrkEvnt(const tagMPEVENT& e)
{
    // Narrower than IsPbWork: controllers 100, 101 and 6 do not count here, only complete
    // bend-range messages and the bend itself.
    if (e.type == MP_EVENT_RPN) return e.shortMsg.data1 == 0 && e.shortMsg.data2 == 0 ? 1 : 0;
    if (e.type == MP_EVENT_PITCHBEND) return 1;
    XgPartMsg xg;
    return HostXg(e, 7, false, xg) && xg.group == 0x08 && xg.param == XgPartMsg::kPbRange ? 1 : 0;
}

int CArticEditorUtil::FindSelection(const PosList* list, qv::Position track)
{
    // A position that names a track but no block does not count as a selection of the track.
    if (!list) return 0;
    for (CArticPos* p : *list)
        if (p && p->GetTrk() && p->GetBlk() && p->GetTrk() == track) return 1;
    return 0;
}

int CArticEditorUtil::FindEvnt(const PosList* list, qv::Position track, qv::Position block, qv::Position event)
{
    // Three null handles are refused, as they would match any listed position that is still unset.
    if (!list || (!track && !block && !event)) return 0;
    for (CArticPos* p : *list)
        if (p && p->GetTrk() == track && p->GetBlk() == block && p->GetEvnt() == event) return 1;
    return 0;
}

// The caller must provide room for every selected track, because no size is passed; the number of
// the model's tracks is always enough.
int CArticEditorUtil::GetSelTrk(CArticWrk* wrk, CArticWrkTrk** out)
{
    if (!wrk || !out) return 0;
    int n = 0;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (trk && trk->GetSelTrk()) out[n++] = trk;
    }
    return n;
}

// Rebuilds the tree from nothing. Each expression track and block repeats the number of its work
// counterpart and is linked to it, so both structures have the same order; no events are carried
// over.
int CArticEditorUtil::CreExpFromWrk(CArticWrk* wrk, CArticExp* exp)
{
    if (!wrk || !exp) return 1;
    exp->Clear();
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        auto* et = new CArticExpTrk(exp, trk->GetTrkNo(), trk->GetCh(), trk->GetPort());
        et->SetWrkTrk(trk);
        exp->AddTail(et);
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            auto* eb = new CArticExpBlk(et, blk->GetBlkNo());
            eb->SetWrkBlk(blk);
            et->AddTail(eb);
        }
    }
    return 0;
}

// ---- Work tracks and events

int CArticEditorUtil::CreateWrkBlk(CArticWrk* wrk)
{
    if (!wrk) return 1;
    wrk->Clear();
    CArticEditorMgr* mgr = GetEditorMgr();
    const CArticArrayCh* arr = mgr ? mgr->GetUsedArrayCh() : nullptr;
    const int n = arr ? arr->GetOrigiChNum() : 0;
    // Pass -1 makes the conductor's track, and record i becomes track i + 1, the mapping the other
    // steps rely on. A record id is port * 256 + channel: 0x0209 gives channel 9 and port 2.
    // Without a manager or channel table only the conductor's track is made.
    for (int i = -1; i < n; ++i) {
        const std::uint32_t id = i < 0 ? 0 : arr->GetOrigiChId(i);
        const std::uint32_t ch = i < 0 ? 0xFFFFFFFEu : (id & 0x0F);
        const std::uint32_t port = i < 0 ? 0xFFFFFFFFu : ((id >> 8) & 0x0F);
        auto* trk = new CArticWrkTrk(wrk, static_cast<std::uint32_t>(i + 1), ch, port);
        // The original channel and port are kept beside the current ones; MovePbEvnt pairs tracks
        // by these.
        trk->SetOrigCh(ch);
        trk->SetOrigPort(port);
        wrk->AddTail(trk);
        if (!trk->NewBlk()) return 1;
    }
    return 0;
}

int CArticEditorUtil::IsConvWrkEvnt(tagMPEVENT& e, std::int64_t blockStart, int keepCont)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    return mgr ? IsConvRecord(e, RecordTime(e), blockStart, keepCont, *mgr) : 0;
}

namespace {

int IsConvRecord(tagMPEVENT& e, const RecTime& at, std::int64_t blockStart, int keepCont,
                 const CArticEditorMgr& mgr)
{
    if (!at.ok) return 0;
    // Events before the manager's first-note time stay out; one exactly at that time passes.
    if (WrkTime::Add(blockStart, at.rel) < mgr.GetFirstNoteOnTime()) return 0;
    // The limit is tested on the song's own velocity, before it is levelled. With the limit on and
    // g_velo 20, a velocity of 20 is refused and 21 passes, then becomes 64 if g_veloMusi is set.
    // This writes into the caller's record, so the walk hands over a copy.
    auto velocityTest = [&] {
        if (g_veloLimit && static_cast<int>(e.shortMsg.data2) <= g_velo) return 0;
        if (g_veloMusi) e.shortMsg.data2 = 64;
        return 1;
    };
    // With controllers kept, everything but note-offs passes; a note's length is taken from the
    // gate in its note-on record. Kinds the model cannot hold also pass here and are refused by
    // FillWrkEvnt.
    if (keepCont) {
        if (e.type == MP_EVENT_NOTEOFF) return 0;
        return e.type == MP_EVENT_NOTEON ? velocityTest() : 1;
    }
    // Without kept controllers only notes, pitch-bend material, and the time and key signatures
    // (meta types 0x58 and 0x59) go in. Controllers 100, 101 and 6 pass for any parameter number,
    // since the number is not known from one record.
    switch (e.type) {
    case MP_EVENT_RPN: return e.shortMsg.data1 == 0 && e.shortMsg.data2 == 0 ? 1 : 0;
    case MP_EVENT_NOTEOFF:
    case MP_EVENT_NOTEON: return velocityTest();
    case MP_EVENT_CONTROL: {
        const std::uint8_t c = e.shortMsg.data1;
        return c == 100 || c == 101 || c == 6 ? 1 : 0;
    }
    case MP_EVENT_PITCHBEND: return 1;
    case MP_EVENT_SYSEX: {
        XgPartMsg xg;
        return HostXg(e, 7, false, xg) && xg.group == 0x08 && xg.param == XgPartMsg::kPbRange ? 1 : 0;
    }
    case MP_EVENT_META:
        return e.dataBlock.length > 0 && e.dataBlock.data &&
                       (e.dataBlock.data[0] == 0x58 || e.dataBlock.data[0] == 0x59)
                   ? 1
                   : 0;
    default: return 0;
    }
}

} // namespace

int CArticEditorUtil::ConvWrkEvnt(tagMPEVENT* e, CArticWrkEvnt* w, std::int64_t blockStart, int* drop, int)
{
    if (drop) *drop = 0;
    if (!e || !w) return 1;
    // Only a note-on uses the velocity curve, so the driver is not looked up for other kinds.
    CArticDriver* driver = e->type == MP_EVENT_NOTEON ? GetDriver() : nullptr;
    return FillWrkEvnt(e, w, RecordTime(*e), blockStart, driver ? driver->GetVeloSens() : nullptr);
}

namespace {

int FillWrkEvnt(tagMPEVENT* e, CArticWrkEvnt* w, const RecTime& at, std::int64_t blockStart, CVeloSens* sens)
{
    CArticUtil::YieldMessage();
    if (!at.ok) return 1;
    const std::int64_t rel = at.rel;
    const std::int64_t t = WrkTime::Add(blockStart, rel);
    switch (e->type) {
    case MP_EVENT_NOTEON: {
        // The gate is a length in the record's own time format and is converted separately from
        // the start time. If it does not convert, the record is refused before anything is written
        // to w.
        std::int64_t gate = 0;
        if (!ToEngine(e->shortMsg.gate, e->timeFormat, gate)) return 1;
        std::uint8_t velocity = e->shortMsg.data2;
        // The curve gets the velocity as the filter left it, so a levelled note enters it as 64,
        // and the time counted from the block's start.
        if (sens) velocity = sens->GetConvVal(rel, velocity);
        w->SetStatus(0x90);
        w->SetTime(t, 1);
        w->SetGateTime(gate);
        w->SetPost1(e->shortMsg.data1);
        w->SetPost2(velocity);
        w->SetPost3(e->shortMsg.data3);
        w->SetPost4(e->shortMsg.data4);
        return 0;
    }
    case MP_EVENT_SYSEX:
    case MP_EVENT_SYSEXCONT:
    case MP_EVENT_HOSTDATA:
        w->SetStatus(CArticEditorUtil::CheckStatus(e->type));
        w->SetTime(t, 1);
        // The length is forced to 0 when there is no data, so a null pointer is never passed with
        // a non-zero length.
        w->SetMeta(0, e->dataBlock.data, e->dataBlock.data ? e->dataBlock.length : 0);
        return 0;
    // Only the status and time are set; the text itself is not carried into the model.
    case MP_EVENT_TEXT:
        w->SetStatus(0x40);
        w->SetTime(t, 1);
        return 0;
    case MP_EVENT_META: {
        w->SetStatus(0xFF);
        const std::uint32_t len = e->dataBlock.data ? e->dataBlock.length : 0;
        // A meta record without bytes has no type. The 1 returned here makes the walk delete the
        // work event.
        if (len == 0) {
            w->SetTime(t, 1);
            return 1;
        }
        const std::uint8_t* data = e->dataBlock.data;
        // The first byte is the meta type and the rest its content: 58 04 02 18 08 becomes type
        // 0x58 with four content bytes.
        w->SetMeta(data[0], data + 1, len - 1);
        w->SetTime(t, 1);
        // A text meta that begins with one of the part names gives the owning track an attribute
        // of 1 to 5, so "Bass" sets 4. It is a case-sensitive prefix test, so "Bass 2" matches as
        // well. The length is checked first to keep memcmp inside the content.
        if (data[0] == 0x01) {
            static const char* const kParts[] = {"Piano-R", "Piano-L", "Melody", "Bass", "Drum"};
            for (int i = 0; i < 5; ++i) {
                const std::size_t n = std::strlen(kParts[i]);
                if (len - 1 >= n && std::memcmp(data + 1, kParts[i], n) == 0) {
                    CArticWrkBlk* blk = w->GetOwner();
                    if (blk && blk->GetOwner()) blk->GetOwner()->SetTrkAttr(i + 1);
                    break;
                }
            }
        }
        return 0;
    }
    // These kinds have no work status; with controllers kept they get past the filter and are
    // stopped here.
    case MP_EVENT_HOSTSHORT:
    case MP_EVENT_HOSTVAR: return 1;
    default:
        w->SetStatus(CArticEditorUtil::CheckStatus(e->type));
        w->SetTime(t, 1);
        w->SetPost1(e->shortMsg.data1);
        w->SetPost2(e->shortMsg.data2);
        w->SetPost3(e->shortMsg.data3);
        w->SetPost4(e->shortMsg.data4);
        return 0;
    }
}

} // namespace

// ---- The conversion

int CArticEditorUtil::ConvWrk_ch(CKPXManager* facade, const PosList* list, int mstrConv, int vceOutput, int veloMusi,
                                 int veloLimit, int velo, int allWrk, CArticWrk* wrk, int noClean,
                                 const CQVConvPrm& prm, int vceMode, int patternMode, int patternKind,
                                 std::uint32_t patternStep)
{
    // The velocity settings travel to IsConvRecord through file-level variables, so a conversion
    // must not be started inside another one.
    if (!facade || !wrk) return 1;
    g_veloMusi = veloMusi;
    g_veloLimit = veloLimit;
    g_velo = velo;
    const int result =
        ConvWrk_ch(facade, list, mstrConv, vceOutput, allWrk, wrk, noClean, prm, vceMode, patternMode, patternKind,
                  patternStep);
    // Put back on failure as well as success, so that a later direct call of IsConvWrkEvnt is not
    // filtered by the settings of this conversion.
    g_veloMusi = 0;
    g_veloLimit = 0;
    g_velo = -1;
    return result;
}

int CArticEditorUtil::ConvWrk_ch(CKPXManager* facade, const PosList* list, int mstrConv, int vceOutput, int allWrk,
                                CArticWrk* wrk, int noClean, const CQVConvPrm& prm, int vceMode, int patternMode,
                                int patternKind, std::uint32_t patternStep)
{
    if (!facade || !wrk) return 1;
    // Done before the manager and channel table are checked: a call that fails there leaves an
    // empty model, not the previous one.
    wrk->Clear();
    CArticEditorMgr* mgr = GetEditorMgr();
    CArticArrayCh* arr = mgr ? mgr->GetUsedArrayCh() : nullptr;
    CArticPrefSetting* setting = DriverSetting();
    const int delGrace = setting ? setting->GetDelGrace() : 0;
    const int pbWhiten = setting ? setting->GetPbWhiten() : 0;
    const int keepCont = setting ? setting->GetKeepCont() : 0;
    if (!arr || !mgr) return 1;
    const std::uint32_t n = static_cast<std::uint32_t>(arr->GetOrigiChNum());
    CArticDriver* driver = GetDriver();
    CVeloSens* const veloSens = driver ? driver->GetVeloSens() : nullptr;

    if (CreateWrkBlk(wrk) != 0) return 1;
    // 0 selects whole blocks by the host's selected flag, 1 selects single events through the
    // position list. The walk never mixes the two.
    const char selMode = mgr->GetSelMode();
    CArticEditorMgr::ClearTimeRangeList(mgr->GetTimeRangeList());
    CArticProcView* view = GetView();

    const bool pattern = patternMode && (patternKind == 0 || patternKind == 4);
    CArticWrkTrk* patternTrk = nullptr;
    // Stays 1 when no record gets past the selection test. After that, each such record overwrites
    // it, so the last one decides what is returned when the later steps succeed.
    int walkStatus = 1;
    int failed = 0;  // 1 when the walk must end with 1
    std::uint32_t extraTracks = 0;
    std::uint32_t eventCount = 0;
    bool master = true;
    _MPPOSITION pos{};
    // The events take their measure positions from their times, in time order along each track;
    // no listed signature changes its bytes during the walk.
    std::optional<CArticWrkMeasRun> measRun(std::in_place, wrk);
    const bool walked = MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kConvMidiTracks, [&](const MpInfoBuffer& tb) {
        // The first track the walk delivers is taken as the conductor, and the flag is cleared at
        // once, before anything in the track can be skipped.
        const bool isMaster = master;
        master = false;
        const qv::Position track = pos.track;
        const std::uint32_t port = mgr->GetPortFromPortID(tb.track.port);
        const bool muted = (tb.track.flags & MP_FLAG_MUTE) != 0;
        const std::uint32_t trackCh = tb.track.channel;
        const bool trackInSel = !isMaster && FindSelection(list, track);
        // A parameter number selected on one track must not apply to the data entries of the next.
        ResetLastMultiStatusEvnt();
        HandleIdOnce trackId(track);
        const bool blocks = MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kConvBlockMask, [&](const MpInfoBuffer& bb) {
            const qv::Position block = pos.block;
            HandleIdOnce blockId(block);
            const bool blockSel = (bb.block.flags & MP_FLAG_SELECTED) != 0 && selMode == 0;
            std::int64_t blockStart = 0;
            if (!ToEngine(bb.block.start, bb.block.timeFormat, blockStart)) return MpStep::Fail;
            if (pattern && !isMaster && blockSel) {
                std::int64_t blockEnd = 0;
                if (!ToEngine(bb.block.end, bb.block.timeFormat, blockEnd)) return MpStep::Fail;
                // Records are looked up by port * 256 + channel: port 1, channel 9 is 265.
                const int rec = arr->SearchOrigiCh(port * 256 + trackCh);
                if (rec >= 0 && rec < static_cast<int>(kMaxChTracks)) patternTrk = wrk->Get(rec + 1);
                if (CArticWrkBlk* first = patternTrk ? patternTrk->Get(0) : nullptr) {
                    patternTrk->SetSelTrk(1);
                    // The work block is widened to the whole host block, so that a selected block
                    // without any event still has its extent; CreatePattern later fills the empty
                    // measures within the ranges listed here.
                    if (first->GetMinTime() > blockStart) first->SetMinTime(blockStart);
                    if (first->GetMaxTime() < blockEnd) first->SetMaxTime(blockEnd);
                }
                SetTimeRangeList(mgr->GetTimeRangeList(), blockStart, blockEnd);
            }
            // A block that can take none of its events is not read.
            if (!(isMaster || blockSel || (selMode == 1 && list) || (allWrk && !muted) || trackInSel))
                return MpStep::GoOn;
            bool seenNote = false;
            const bool events = MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kConvEventMask, [&](const MpInfoBuffer& eb) {
                // Progress is reported on every 51st event, not on each one.
                if (view && ++eventCount % 51 == 0) view->StepProgress(0);
                // A copy, because the filter may overwrite the velocity.
                tagMPEVENT rec = eb.event;
                // Set before any filtering, so a note that is then refused still counts as the
                // block's first note for the voice-change rule below.
                if (rec.type == MP_EVENT_NOTEON) seenNote = true;
                const bool evSel = selMode == 1 && list && FindEvnt(list, track, block, pos.event);
                if (!(isMaster || blockSel || evSel || (allWrk && !muted) || trackInSel)) return MpStep::GoOn;
                const RecTime at = RecordTime(rec);
                // With mstrConv the conductor's events skip the filter, which lets in those it
                // would refuse, such as tempo records. Without it the conductor is filtered like
                // any other track.
                if (!(isMaster && mstrConv)) {
                    // An unclean or pattern conversion keeps controllers whatever the preference
                    // says.
                    const int keep = noClean || patternMode ? 1 : keepCont;
                    if (!IsConvRecord(rec, at, blockStart, keep, *mgr)) {
                        walkStatus = 0;
                        return MpStep::GoOn;
                    }
                }
                // A channel set on the track overrides that of its events; 0xFFFFFFFF means the
                // track has none.
                const std::uint32_t ch = trackCh != 0xFFFFFFFFu ? trackCh : rec.channel;
                int b = arr->SearchOrigiCh(port * 256 + ch);
                const bool selected = blockSel || evSel;
                if (selected && IsVariableLength(rec.type) && (b < 0 || b >= static_cast<int>(kMaxChTracks))) b = 0;

                CArticWrkTrk* dst = nullptr;
                if (isMaster) {
                    dst = wrk->Get(0);
                    if (dst && !wrk->GetMeasBlk()) wrk->SetMeasBlk(dst->Get(0));
                } else if (selected) {
                    if (b < 0 || b >= static_cast<int>(kMaxChTracks)) {
                        failed = 1;
                        return MpStep::Fail;
                    }
                    dst = wrk->Get(b + 1);
                    if (dst) {
                        dst->SetOrgTrkID(trackId());
                        // Several selected blocks can merge into one work block; the id of the
                        // first one stays.
                        if (!dst->GetOrgBlkID()) dst->SetOrgBlkID(blockId());
                    }
                } else {
                    // Both ids are asked for in separate statements, track first, so the order in
                    // which they are numbered is fixed. Events read for context get one work track
                    // per host track, block, port and channel, numbered after the n record tracks:
                    // with n = 2 the first is 3.
                    const std::uint32_t tid = trackId();
                    const std::uint32_t bid = blockId();
                    dst = wrk->GetOrigTrk(tid, bid, port, ch);
                    if (!dst) {
                        dst = new CArticWrkTrk(wrk, n + 1 + extraTracks++, ch, port);
                        dst->SetOrigCh(ch);
                        dst->SetOrigPort(port);
                        dst->SetOrgTrkID(tid);
                        dst->SetOrgBlkID(bid);
                        wrk->AddTail(dst);
                        dst->NewBlk();
                    }
                }
                CArticWrkBlk* blk = dst ? dst->Get(0) : nullptr;
                if (!blk) {
                    failed = 1;
                    return MpStep::Fail;
                }
                if (selected) dst->SetSelTrk(1);
                CArticWrkEvnt* w = nullptr;
                const int created = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &w);
                if (created != 0 || !w) {
                    // A specific error code from CreateWrkEvnt is kept and becomes the result of
                    // the whole conversion.
                    failed = created != 0 ? created : 1;
                    return MpStep::Fail;
                }
                if (b >= 0) w->SetFngrInfo(0, static_cast<std::uint8_t>(b), 0, 0);
                // Read for its context only: the write-back leaves the song's own event in place
                // (an unselected event, an event of an unselected block of a selected track, or
                // an event of another track read for AllWrk).
                if (!selected && !isMaster) w->SetOutsideSel(1);
                const int converted = FillWrkEvnt(&rec, w, at, blockStart, veloSens);
                // Must come after the filling and before SetCondPosMulti, so that a controller 100
                // or 101 is already counted when its own position is registered.
                CheckLastMultiStatusEvnt(w);
                walkStatus = converted | blk->SetCondPosMulti(w, g_lastRpnMsb, g_lastRpnLsb);
                // A record that filled nothing, or a voice change after a selected block's
                // first note, is not kept.
                if (converted != 0 || (blockSel && seenNote && IsVoiceChange(w))) {
                    delete w;
                    return MpStep::GoOn;
                }
                blk->Sort(w, 1);
                return MpStep::GoOn;
            });
            return events ? MpStep::GoOn : MpStep::Fail;
        });
        return blocks ? MpStep::GoOn : MpStep::Fail;
    });
    // Ended before the clean-up, which moves and deletes events and so breaks the time order the
    // run depends on.
    measRun.reset();
    // Tested before walked, because a failing step also stops the walk and the more specific code
    // would be lost.
    if (failed) return failed;
    if (!walked) return 1;

    // The result is not tested: a model with more than twelve part tracks is declined there, and
    // the conversion goes on with its range lists as they are.
    ReassignPartPrmInWrkCond(wrk);
    // Must precede the clean-up, which deletes the unmarked bend events of unselected tracks
    // before a selected track could receive them.
    MovePbEvnt(wrk);
    if (!noClean) {
        if (delGrace && DelGrace(wrk) != 0) return 1;
        if (pbWhiten && ProcWhiten(wrk) != 0) return 1;
        // Runs after the whitening, since DelWrkPB removes the selected tracks' bends that carry
        // no voice-set mark.
        if (keepCont ? DelWrkMod(wrk) != 0 : DelWrkPB(wrk) != 0) return 1;
    }
    // Comes after the clean-up because DelWrkMod deletes everything but notes up to the first note
    // in selected tracks, and would take a newly written set-up with it.
    if (vceOutput && ProcVceSet(wrk, prm, vceMode) != 0) return 1;
    mgr->SearchVceSet(wrk);
    if (pattern) CreatePattern(wrk, facade, patternKind, patternStep);
    wrk->Renumber();
    return walkStatus;
}

// ---- Clean-up steps

int CArticEditorUtil::ReassignPartPrmInWrkCond(CArticWrk* wrk)
{
    if (!wrk) return 1;
    const int count = wrk->GetCount();
    // At least the conductor and one part, at most the conductor and twelve. Models outside this
    // are left untouched, as are those where a track does not have exactly one block.
    if (count < 2 || count > 13) return 1;
    std::vector<CArticWrkCond*> conds;
    std::vector<CArticWrkTrk*> tracks;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || trk->GetCount() != 1) return 1;
        tracks.push_back(trk);
        conds.push_back(trk->Get(0)->GetCond());
    }
    // The track of the part a message names (from track 1 on); -1 for none.
    auto trackFor = [&](std::uint8_t part) -> int {
        for (std::size_t i = 1; i < tracks.size(); ++i)
            if (tracks[i]->GetCh() == (part & 0x0Fu) && tracks[i]->GetPort() == (part & 0xF0u))
                return static_cast<int>(i);
        return -1;
    };
    // Every XG message of a range list goes to the list of the part it names, or is dropped.
    for (std::size_t i = 0; i < conds.size(); ++i) {
        CArticWrkCond* cond = conds[i];
        CArticWrkCond::EvntList* list = cond ? cond->GetPbRangeList() : nullptr;
        if (!list) continue;
        // Collected first, because moving a message deletes entries of the list being walked.
        std::vector<CArticWrkEvnt*> found;
        for (CArticWrkEvnt* e : *list) {
            XgPartMsg xg;
            if (e && WorkXg(e, 7, false, xg)) found.push_back(e);
        }
        for (CArticWrkEvnt* e : found) {
            XgPartMsg xg;
            WorkXg(e, 7, false, xg);
            const int to = trackFor(xg.part);
            if (to == static_cast<int>(i)) continue;
            if (to >= 0 && conds[static_cast<std::size_t>(to)]) {
                // The list's copy must belong to the block of that list: a copy naming another
                // block would outlive it.
                CArticWrkEvnt moved(tracks[static_cast<std::size_t>(to)]->Get(0), e->GetEvntNo());
                moved = *e;
                conds[static_cast<std::size_t>(to)]->SetEvntPbRange(&moved);
            }
            // The time is read first, since the call deletes by time and e is gone afterwards.
            // This also runs when no track matches, which is how a message for an unknown part is
            // dropped.
            const std::int64_t t = e->GetTime();
            cond->DelEvntPbRange(t, t);  // deletes e
        }
    }
    return 0;
}

// Gives each selected track the bend material of the unselected tracks with the same original port
// and channel, so that the selection's notes are cleaned up with the bends that sounded on them.
void CArticEditorUtil::MovePbEvnt(CArticWrk* wrk)
{
    if (!wrk) return;
    std::vector<CArticWrkTrk*> tracks;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) tracks.push_back(wrk->GetNext(tp));
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        CArticWrkTrk* src = tracks[i];
        if (!src || src->GetSelTrk()) continue;
        ForEachTrkEvnt(src, [&](CArticWrkBlk*, CArticWrkEvnt* e) {
            if (!IsPbWork(e)) return;
            bool copied = false;
            for (CArticWrkTrk* dst : tracks) {
                if (!dst || !dst->GetSelTrk() || dst->GetOrigPort() != src->GetOrigPort() ||
                    dst->GetOrigCh() != src->GetOrigCh())
                    continue;
                CArticWrkBlk* blk = dst->Get(0);
                CArticWrkEvnt* copy = nullptr;
                if (!blk || CArticWrkUtil::CreateWrkEvnt(wrk, blk, &copy) != 0 || !copy) continue;
                *copy = *e;
                // Sorted only after the assignment, as the copy takes its time from the source
                // event.
                blk->Sort(copy, 1);
                copied = true;
            }
            // The source goes only when at least one selected track received a copy; otherwise it
            // stays where it was.
            if (copied) CArticWrkUtil::DelEvnt(e);
        });
    }
}

int CArticEditorUtil::DelGrace(CArticWrk* wrk)
{
    CArticDriver* driver = GetDriver();
    CArticPrefSetting* setting = driver ? driver->GetPrefSetting() : nullptr;
    // A switched-off option also answers 1, which the caller would take as a failure, so the
    // option must be tested before calling.
    if (!setting || !setting->GetDelGrace()) return 1;
    CDelGrace grace;
    grace.SetWrk(wrk);
    // A fifth of the driver's resolution, cut to whole ticks: 480 gives 96 and 96 gives 19.
    grace.SetMergine(static_cast<std::int64_t>(driver->GetResolution() * 0.2));
    grace.SetLongestGrace(70);
    grace.SetMaxGraceRatio(0.5);
    return grace.DelGrace();
}

// The limits are fixed numbers and do not follow the driver's resolution, unlike the margin in
// DelGrace.
int CArticEditorUtil::ProcWhiten(CArticWrk* wrk)
{
    CPbWhiten whiten;
    whiten.SetWrk(wrk);
    whiten.SetMinSpritTime(85);
    whiten.SetKeySftMargin(0.25);
    whiten.SetInputMargin(6);
    return whiten.WhitenPBtoKey();
}


int CArticEditorUtil::DelWrkMod(CArticWrk* wrk)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    if (!wrk || !mgr) return 1;
    CArticDriver* driver = GetDriver();
    // Without a driver the result is 1 even though the deletions below still run. The results of
    // the single deletions are combined with OR, so one failure does not stop the walk.
    int status = driver ? 0 : 1;
    const bool pbExist = driver && driver->GetPbInUse();
    // Here kinds 2 to 5 set A, and the request's flag sets B whatever the kind.
    ConvDropFlags f;
    // For example, kind 3 with flag 1 sets A and B, kind 5 sets all four, and kind 1 with flag 0
    // sets none.
    if (driver && driver->GetProcMode() == 2) {
        const int kind = driver->GetProcKind();
        f.a = kind >= 2 && kind <= 5;
        f.b = kind == 5 || driver->GetProcFlag() == 1;
        f.c = f.d = kind == 5;
    }
    const std::int64_t firstNote = mgr->GetFirstNoteOnTime();
    ForEachPartTrk(wrk, [&](CArticWrkTrk* trk) {
        const bool selected = trk->GetSelTrk() != 0;
        std::uint8_t rpnMsb = 127;
        std::uint8_t rpnLsb = 127;
        CArticWrkBlk* lastBlk = nullptr;
        ForEachTrkEvnt(trk, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
            // The parameter number starts again as 127/127 in each block, so a data entry is not
            // matched with an RPN from the block before.
            if (blk != lastBlk) {
                lastBlk = blk;
                rpnMsb = rpnLsb = 127;
            }
            if (e->GetStatus() == 0x90) return;
            // Unselected tracks keep only their notes and the events marked as voice set.
            if (!selected) {
                if (!e->GetVceSet()) status |= CArticWrkUtil::DelEvnt(e);
                return;
            }
            // In a selected track everything but notes up to and including the first-note time
            // goes, marked or not; ProcVceSet writes the set-up afterwards when it is asked for.
            if (e->GetTime() <= firstNote) {
                status |= CArticWrkUtil::DelEvnt(e);
                return;
            }
            XgPartMsg xg;
            const bool isXg = WorkXg(e, 6, true, xg) && xg.group == 0x08;
            bool del = false;
            // When the driver does not use bends, modulation and bend-range settings go. After 101
            // = 0 and 100 = 0, controllers 6 and 38 are deleted while 101 and 100 themselves stay;
            // with 100 = 1 the data entry belongs to another parameter and is kept.
            if (!pbExist) {
                if (IsCc(e, 1)) del = true;
                if (IsCc(e, 101)) rpnMsb = e->GetPost2();
                if (IsCc(e, 100)) rpnLsb = e->GetPost2();
                if ((IsCc(e, 6) || IsCc(e, 38)) && rpnMsb == 0 && rpnLsb == 0) del = true;
                if (isXg && xg.param == XgPartMsg::kPbRange) del = true;
            }
            // Each sound controller is removed together with its XG part parameter; if only one
            // form went, the other would still change the sound.
            if (f.a && (IsCc(e, 73) || (isXg && xg.param == 0x1A))) del = true;
            if (f.b && (IsCc(e, 74) || (isXg && xg.param == 0x18))) del = true;
            if (f.c && (IsCc(e, 71) || (isXg && xg.param == 0x19))) del = true;
            if (f.d && (IsCc(e, 72) || (isXg && xg.param == 0x1C))) del = true;
            // Portamento switch, mono mode and these XG parameters are removed whatever the drop
            // flags say.
            if (IsCc(e, 65) || IsCc(e, 126) || (isXg && (xg.param == 0x0C || xg.param == 0x0D || xg.param == 0x05)))
                del = true;
            if (del) status |= CArticWrkUtil::DelEvnt(e);
        });
    });
    return status;
}

int CArticEditorUtil::DelWrkPB(CArticWrk* wrk)
{
    if (!wrk) return 1;
    int status = 0;
    ForEachPartTrk(wrk, [&](CArticWrkTrk* trk) {
        const bool selected = trk->GetSelTrk() != 0;
        // Bend range in semitones per number from the event's finger info, 2 until the track sets
        // another. The parameter numbers start at 0/0 here, so a controller 6 with no RPN before
        // it also sets the range.
        int range[kMaxChTracks];
        std::uint8_t rpnMsb[kMaxChTracks] = {};
        std::uint8_t rpnLsb[kMaxChTracks] = {};
        for (int& r : range) r = 2;
        ForEachTrkEvnt(trk, [&](CArticWrkBlk*, CArticWrkEvnt* e) {
            const CArticFngrInfo* fi = e->GetFngrInfo();
            const int s = fi ? fi->GetGen() : -1;
            const bool str = s >= 0 && s < static_cast<int>(kMaxChTracks);
            // The range is read before the deletions below, because the very controllers that set
            // it are removed from the track in the same pass.
            if (selected && str) {
                XgPartMsg xg;
                if (IsCc(e, 101)) rpnMsb[s] = e->GetPost2();
                if (IsCc(e, 100)) rpnLsb[s] = e->GetPost2();
                if (IsCc(e, 6) && rpnMsb[s] == 0 && rpnLsb[s] == 0) range[s] = e->GetPost2();
                if (IsPbRangeRpn(e)) range[s] = e->GetPost3();
                if (WorkXg(e, 7, false, xg) && xg.group == 0x08 && xg.param == XgPartMsg::kPbRange)
                    range[s] = WorkXgValue(e);
            }
            if (e->GetStatus() == 0x90) return;
            if (e->GetStatus() == 0xE0 && selected) {
                // Only bends marked as voice set survive; they lose their whole semitones below
                // and keep the remainder.
                if (!e->GetVceSet()) {
                    status |= CArticWrkUtil::DelEvnt(e);
                    return;
                }
                // A range of 0 has no whole semitone to take out.
                if (!str || range[s] == 0) return;
                // The 14-bit bend is centred on 8192. With range 2 a semitone is 4096 steps: 13312
                // is 5120 above centre, one semitone is taken out and 9216 remains, stored as 0
                // and 72. Division cuts toward zero, so a downward bend moves back toward the
                // centre in the same way.
                const int value = e->GetPost2() * 128 + e->GetPost1();
                const int v = value - 8192;
                const int step = 8192 / range[s];
                if (step == 0) return;
                const int semitones = v / step;
                const int offset = step * semitones;
                // The low seven bits of this difference equal those of value - offset, since the
                // high byte adds only multiples of 128; a negative difference is masked correctly
                // too.
                e->SetPost1(static_cast<std::uint8_t>((e->GetPost1() - offset) & 0x7F));
                e->SetPost2(static_cast<std::uint8_t>((value - offset) / 128));
                return;
            }
            // Controllers and other unmarked events go here, and so do the unmarked bends of
            // unselected tracks.
            if (!e->GetVceSet()) status |= CArticWrkUtil::DelEvnt(e);
        });
    });
    return status;
}

// ---- Voice set-up

int CArticEditorUtil::ProcVceSet(CArticWrk* wrk, const CQVConvPrm& prm, int vceMode)
{
    CArticEditorMgr* mgr = GetEditorMgr();
    CArticDriver* driver = GetDriver();
    if (!wrk || !mgr || !driver) return 1;
    mgr->SetPbExist(driver->GetPbInUse());
    CArticArrayCh* arr = mgr->GetUsedArrayCh();
    if (wrk->GetCount() < 2 || !arr) return 1;
    mgr->IsSelectBlk();
    const int n = arr->GetOrigiChNum();
    if (n == 0) return 1;
    CArticPrefSetting* setting = driver->GetPrefSetting();
    const int keepCont = setting ? setting->GetKeepCont() : 0;
    // Remains 1 when no record's track has a block, so a model without anything to set up is
    // reported as failed.
    int status = 1;
    // Covers only the record tracks 1 to n; the extra context tracks behind them get no set-up.
    for (int i = 1; i <= n; ++i) {
        CArticWrkTrk* trk = wrk->Get(i);
        CArticWrkBlk* blk = trk ? trk->Get(0) : nullptr;
        if (!blk) continue;
        const std::uint32_t r = arr->GetOrigiChId(i - 1);
        // The first record also carries the part of the set-up that is not tied to a channel, so
        // its track must have a block: without one, status is still 1 and the call ends with 1 at
        // the next track that has one.
        if (i == 1) {
            const int first = mgr->OutEvntFirstBlk(wrk, blk, r & 0x0F, (r >> 8) & 0xFF, vceMode, keepCont, prm);
            if (CPgBsel* pg = driver->GetPgBsel()) {
                // The earlier events are deleted only while the host lock is held. A refused lock
                // skips the deletion without failing the call, and the step runs before the result
                // in first is examined.
                if (qv::Succeeded(mgr->CreateMpLock(1))) {
                    pg->DeleteAllEvnt();
                    mgr->DeleteMpLock();
                }
            }
            if (first != 0) return first;
            status = mgr->OutEvntFirstBlkNonCh(wrk, blk, vceMode);
        } else {
            mgr->OutEvntOtherBlk(wrk, blk, r & 0x0F, (r >> 8) & 0xFF, vceMode);
        }
        if (status != 0) return status;
    }
    return status;
}
