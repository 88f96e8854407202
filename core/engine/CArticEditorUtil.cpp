/*
 * Engine-wide static access to the current view, editor manager and preference, plus the port,
 * channel and time questions that depend on them. Times go to the view and, in the conversions,
 * are then scaled by the manager's beat multiplier; port addresses are resolved through the
 * preference's records, and port indices and used channels through the host facade. The setters
 * must have run before dependent calls can succeed. Time calls return 1 on success, but the port
 * address look-ups return 0. PlugWork hands these functions to the work layer.
 */
#include "engine/CArticEditorUtil.h"

#include "base/TaskMemory.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorMgr.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticPortInfo.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticProcView.h"
#include "work/CKPXManager.h"

namespace {

// Neither this pointer nor g_pref is owned here: the setters just store them, so an object must be
// unset or replaced before it is destroyed.
CArticEditorMgr* g_editorMgr = nullptr;
CArticPref* g_pref = nullptr;
int g_resetEvnt = 0;

// The host's name of a missing port and how the engine lists it.
constexpr const char* kNoPortName = "NO PORT";
constexpr const char* kNoPortShown = "---";

// The tracks walked for used channels: MIDI tracks; each one's blocks of any kind.
constexpr std::uint32_t kTrackMask = 2;
constexpr std::uint32_t kBlockMask = 31;

// Returns 1 at the first track that sits on this port and channel and holds at least one block. A
// track without blocks leaves its channel free, and so does a muted one when skipMuted is set. The
// track with index 0 is passed over.
int UsedPortChIn(CKPXManager* facade, std::uint32_t port, std::uint32_t ch, bool skipMuted)
{
    if (!facade) return 0;
    _MPPOSITION pos{};
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    if (qv::Failed(facade->GetFirst(&pos, MP_LEVEL_TRACK, &buf, &next, kTrackMask))) return 0;
    while (pos.track) {
        const _MPTRACKINFO& t = buf.track;
        if (t.index != 0 && t.channel == ch && !(skipMuted && (t.flags & MP_FLAG_MUTE)) &&
            MpPortIndexOf(facade, t.port) == port) {
            // The block query has its own buffer and next position, so the outer walk keeps its
            // track record and its way to the following track.
            MpInfoBuffer bb;
            MpClear(bb);
            qv::Position blockNext = nullptr;
            if (qv::Succeeded(facade->GetFirst(&pos, MP_LEVEL_BLOCK, &bb, &blockNext, kBlockMask)) && pos.block)
                return 1;
        }
        // A null next marks the end of the tracks. It is tested before stepping because a failed
        // GetNext counts as "used": after an incomplete walk the channel is not offered as free.
        if (!next) return 0;
        MpClear(buf);
        if (qv::Failed(facade->GetNext(&pos, MP_LEVEL_TRACK, &buf, &next, kTrackMask))) return 1;
    }
    return 0;
}

// The separation preference's record of a port id; null without preference or record.
const CArticPortInfo* PortInfoOf(std::uint32_t portId)
{
    CArticPrefSep* sep = g_pref ? g_pref->GetSep() : nullptr;
    if (!sep) return nullptr;
    for (const CArticPortInfo* info : *sep->GetPortInfoList())
        if (info && info->GetPortID() == portId) return info;
    return nullptr;
}

// The record with that address on the device of the port id.
const CArticPortInfo* PortInfoAtAddress(std::uint32_t address, std::uint32_t portId)
{
    const CArticPortInfo* own = PortInfoOf(portId);
    if (!own) return nullptr;
    // A record found for the port id proves that g_pref and its separation part exist, so they are
    // not tested again. An address is matched within one device, since the same rank may occur on
    // another.
    for (const CArticPortInfo* info : *g_pref->GetSep()->GetPortInfoList())
        if (info && info->GetDevice() == own->GetDevice() && info->GetRank() == address) return info;
    return nullptr;
}

// Fits TimeConvert to the plug's shorter signature: the result is in engine ticks, with the beat
// multiplier already divided out.
int PlugTimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::int64_t* out)
{
    return CArticEditorUtil::TimeConvert(time, from, 0, out, MPTF_TICKS, 0);
}

} // namespace

void CArticEditorUtil::SetView(CArticProcView* view)
{
    CArticProcView::SetCurrent(view);
}

CArticProcView* CArticEditorUtil::GetView()
{
    return CArticProcView::GetCurrent();
}

// Null when there is no current view or when the view is not a driver, so callers must test the
// result.
CArticDriver* CArticEditorUtil::GetDriver()
{
    return dynamic_cast<CArticDriver*>(GetView());
}

int CArticEditorUtil::GetResetEvnt()
{
    return g_resetEvnt;
}

void CArticEditorUtil::SetResetEvnt(int value)
{
    g_resetEvnt = value;
}

void CArticEditorUtil::SetEditorMgr(CArticEditorMgr* mgr)
{
    g_editorMgr = mgr;
}

// Returns 1 even when no manager is set; the pointer written to out is what has to be tested.
int CArticEditorUtil::GetEditorMgr(CArticEditorMgr** out)
{
    if (out) *out = g_editorMgr;
    return 1;
}

CArticEditorMgr* CArticEditorUtil::GetEditorMgr()
{
    return g_editorMgr;
}

void CArticEditorUtil::SetPref(CArticPref* pref)
{
    g_pref = pref;
}

CArticPref* CArticEditorUtil::GetPref()
{
    return g_pref;
}

// The view converts first, then the result is divided by the client beat multiplier. With a
// multiplier of 2, host tick 960 becomes 480, and 961 also gives 480 because the division
// truncates. On failure out keeps its old value, so callers can preset a default.
int CArticEditorUtil::TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                                  _MPTIME_FORMAT to, std::uint32_t toFlag)
{
    CArticProcView* view = GetView();
    if (!view || !g_editorMgr || !out) return 0;
    const std::int64_t mul = g_editorMgr->GetClientBeatMul();
    if (mul == 0) return 0;
    std::int64_t host = 0;
    if (view->TimeConvert(time, from, fromFlag, &host, to, toFlag) != 1) return 0;
    *out = host / mul;
    return 1;
}

// For a time already in host ticks: it needs only the manager's multiplier, no view.
int CArticEditorUtil::TimeConvert(std::int32_t hostTime, std::int32_t* out)
{
    if (!g_editorMgr || !out) return 0;
    // Held as signed 64-bit so that a negative time keeps its sign in the division: -4 with a
    // multiplier of 2 gives -2.
    const std::int64_t mul = g_editorMgr->GetClientBeatMul();
    if (mul == 0) return 0;
    *out = static_cast<std::int32_t>(hostTime / mul);
    return 1;
}

// The time goes to the view unscaled, unlike in TimeConvert, so an engine tick must be multiplied
// back before it is passed in.
int CArticEditorUtil::TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                                 std::uint32_t* beat, std::uint32_t* tick)
{
    CArticProcView* view = GetView();
    if (!view || !g_editorMgr) return 0;
    return view->TimeToMeas(time, format, flag, meas, beat, tick) == 1 ? 1 : 0;
}

// The result is the view's own time, not divided by the beat multiplier.
int CArticEditorUtil::MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                                 _MPTIME_FORMAT format, std::uint32_t flag)
{
    CArticProcView* view = GetView();
    if (!view || !g_editorMgr) return 0;
    return view->MeasToTime(meas, beat, tick, out, format, flag) == 1 ? 1 : 0;
}

void CArticEditorUtil::FreeMemTrk(_MPTRACKINFO& rec)
{
    qv::TaskMemory::Free(rec.name);
    // Cleared so that a second call on the same record does not free the name twice.
    rec.name = nullptr;
}

void CArticEditorUtil::FreeMemBlk(_MPBLOCKINFO& rec)
{
    qv::TaskMemory::Free(rec.name);
    rec.name = nullptr;
}

void CArticEditorUtil::FreeMemEvnt(tagMPEVENT& rec)
{
    MpFreeEventData(rec);
}

std::uint32_t CArticEditorUtil::GetPortFromPortID(CKPXManager* facade, std::uint32_t portId)
{
    return MpPortIndexOf(facade, portId);
}

std::uint32_t CArticEditorUtil::GetPortIDFromPort(CKPXManager* facade, std::uint32_t portIndex)
{
    return MpPortIdAt(facade, portIndex);
}

// Goes from index to port id through the host, then from id to rank through the preference.
// Returns 1 and leaves address alone if either has no match.
int CArticEditorUtil::GetPortAdrsFromPortNo(CKPXManager* facade, std::uint32_t portIndex, std::uint32_t* address)
{
    const CArticPortInfo* info = PortInfoOf(GetPortIDFromPort(facade, portIndex));
    if (!info || !address) return 1;
    *address = info->GetRank();
    return 0;
}

int CArticEditorUtil::GetPortIDFromPortAdrs(CKPXManager*, std::uint32_t address, std::uint32_t portId,
                                            std::uint32_t* outId)
{
    const CArticPortInfo* info = PortInfoAtAddress(address, portId);
    if (!info || !outId) return 1;
    *outId = info->GetPortID();
    return 0;
}

// portId only selects the device; the port returned is the one at that address on it, given as the
// host's index.
int CArticEditorUtil::GetPortNoFromPortAdrs(CKPXManager* facade, std::uint32_t address, std::uint32_t portId,
                                            std::uint32_t* portNo)
{
    const CArticPortInfo* info = PortInfoAtAddress(address, portId);
    if (!info || !portNo) return 1;
    *portNo = GetPortFromPortID(facade, info->GetPortID());
    return 0;
}

int CArticEditorUtil::ResetPortName(const qv::StringList* names, const std::uint32_t* ids, int count)
{
    CArticPrefSep* sep = g_pref ? g_pref->GetSep() : nullptr;
    if (!names || !ids || !sep) return 1;
    sep->ResetPorts(names, ids, count);
    return 0;
}

// Fills both lists in step, so names and ids at the same place belong together. They are emptied
// first, so a failed query leaves them empty and returns 0.
int CArticEditorUtil::GetHostPortNames(CKPXManager* facade, qv::StringList& names, std::vector<std::uint32_t>& ids)
{
    names.RemoveAll();
    ids.clear();
    _MPPORTLIST list{};
    if (!facade || qv::Failed(facade->GetPortList(1, &list))) return 0;
    for (std::uint32_t i = 0; i < list.count && list.ports; ++i) {
        qv::ByteString name = CArticUtil::GetMultiByteString(list.ports[i].name);
        names.AddTail(name == kNoPortName ? qv::ByteString(kNoPortShown) : name);
        ids.push_back(list.ports[i].portId);
        // The host's list is released here: each name once it has been converted, the array after
        // the loop.
        qv::TaskMemory::Free(list.ports[i].name);
    }
    qv::TaskMemory::Free(list.ports);
    return static_cast<int>(ids.size());
}

int CArticEditorUtil::UsedPortCh(CKPXManager* facade, std::uint32_t port, std::uint32_t ch)
{
    return UsedPortChIn(facade, port, ch, false);
}

// A channel used only by muted tracks counts as free here, while UsedPortCh reports it as used.
int CArticEditorUtil::UsedPortCh2(CKPXManager* facade, std::uint32_t port, std::uint32_t ch)
{
    return UsedPortChIn(facade, port, ch, true);
}

// The plugged functions read the view, manager and preference when they are called, so those may
// be set or replaced after plugging.
void CArticEditorUtil::PlugWork()
{
    ArticBridgePlug plug;
    plug.timeConvert = &PlugTimeConvert;
    plug.portNoFromPortAdrs = &CArticEditorUtil::GetPortNoFromPortAdrs;
    plug.usedPortCh = &CArticEditorUtil::UsedPortCh;
    plug.usedPortCh2 = &CArticEditorUtil::UsedPortCh2;
    plug.portAdrsFromPortNo = &CArticEditorUtil::GetPortAdrsFromPortNo;
    plug.curTempo = [](CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm, std::uint32_t* time) {
        return CArticEditorUtil::GetCurTempo(facade, t, bpm, time);
    };
    plug.curBeat = &CArticEditorUtil::GetCurBeat;
    plug.curKey = &CArticEditorUtil::GetCurKey;
    plug.curChord = &CArticEditorUtil::GetCurChord;
    plug.timeFromMeter = &CArticEditorUtil::GetTimeFromMeter;
    plug.timeFromKey = &CArticEditorUtil::GetTimeFromKey;
    plug.songEnd = &CArticEditorUtil::GetSongEnd;
    plug.selTrkNum = &CArticEditorUtil::GetSelTrkNum;
    plug.clientArrayCh = []() -> CArticArrayCh* {
        CArticEditorMgr* mgr = CArticEditorUtil::GetEditorMgr();
        return mgr ? mgr->GetClientArrayCh() : nullptr;
    };
    // Points into the current driver, so the result must not be kept beyond that driver's life.
    plug.convPrm = []() -> const CQVConvPrm* {
        CArticDriver* driver = CArticEditorUtil::GetDriver();
        return driver ? &driver->GetConvPrm() : nullptr;
    };
    work::SetBridgePlug(plug);
}
