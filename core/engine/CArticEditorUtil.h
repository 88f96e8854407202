// Static services of the editor bridge between the engine and the song host.
//
// It holds the process-wide bridge state (the running host procedure, whose progress hook
// the long loops of the working model call, the editor manager and the preferences) and the
// queries the engine makes of the host through its facade: time conversion into engine ticks,
// port numbers, the channels the song uses, and the freeing of host records. PlugWork hands
// the work model's scans and part assignment the queries they need; start-up calls it.
#pragma once

#include "work/MpRecords.h"

#include <cstdint>

class CArticEditorMgr;
class CArticPref;
class CArticProcView;
class CKPXManager;

class CArticEditorUtil {
public:
    CArticEditorUtil() = default;

    // Stores the running procedure (null when none runs).
    static void SetView(CArticProcView* view);
    static CArticProcView* GetView();

    // The shared editor manager (not owned); the getter always answers 1.
    static void SetEditorMgr(CArticEditorMgr* mgr);
    static int GetEditorMgr(CArticEditorMgr** out);
    static CArticEditorMgr* GetEditorMgr();
    // The engine preferences (not owned).
    static void SetPref(CArticPref* pref);
    static CArticPref* GetPref();

    // Host time to engine ticks through the running procedure's host conversion, divided by
    // the manager's beat multiplier (toward zero): 1 done; 0 without procedure or manager,
    // when the host conversion fails or the multiplier is 0.
    static int TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                           _MPTIME_FORMAT to, std::uint32_t toFlag);
    // Host ticks to engine ticks: 1 done, 0 without manager or multiplier.
    static int TimeConvert(std::int32_t hostTime, std::int32_t* out);

    // Free a record's task memory (name, data or text) and clear its pointer.
    static void FreeMemTrk(_MPTRACKINFO& rec);
    static void FreeMemBlk(_MPBLOCKINFO& rec);
    static void FreeMemEvnt(tagMPEVENT& rec);

    // Index of the port with that id in the host's port list; 0 when not found.
    static std::uint32_t GetPortFromPortID(CKPXManager* facade, std::uint32_t portId);
    // Id of the port at that index of the host's port list; 0 outside the list.
    static std::uint32_t GetPortIDFromPort(CKPXManager* facade, std::uint32_t portIndex);
    // The XG part address of the port at that index: the rank on its device of the
    // preference's port record with the port's id. 0 found, 1 not (no preference, no such
    // record); the address is untouched then.
    static int GetPortAdrsFromPortNo(CKPXManager* facade, std::uint32_t portIndex, std::uint32_t* address);
    // The port of XG part address address on the device of port id: the host port index of
    // the preference's port record with that rank on the same device. 0 found, 1 not (no
    // preference, no such record).
    static int GetPortNoFromPortAdrs(CKPXManager* facade, std::uint32_t address, std::uint32_t portId,
                                     std::uint32_t* portNo);
    // 1 when a song track other than the conductor, on that port index and channel, holds a
    // block (1 also when a walk fails); UsedPortCh2 leaves muted tracks out.
    static int UsedPortCh(CKPXManager* facade, std::uint32_t port, std::uint32_t ch);
    static int UsedPortCh2(CKPXManager* facade, std::uint32_t port, std::uint32_t ch);

    // Fills the work model's bridge plug with the queries above.
    static void PlugWork();
};
