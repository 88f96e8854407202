// Static services of the editor bridge between the engine and the song host.
//
// It holds the process-wide bridge state (the running host procedure, whose progress hook
// the long loops of the working model call, the editor manager and the preferences) and the
// queries the engine makes of the host through its facade: time conversion into engine ticks,
// measures and beats, host tracks, blocks and ports, the channels the song uses, the meter,
// tempo, key and chord at a time, track solo and mute, position lists, a list of client
// pointers and the freeing of host records. PlugWork hands the work model's scans and part
// assignment the queries they need; start-up calls it. Statics other than the time
// conversions answer 0 for success.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "work/MpRecords.h"

#include <cstdint>

class CArticDriver;
class CArticEditorMgr;
class CArticExp;
class CArticPos;
class CArticPref;
class CArticProcView;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CKPXManager;

class CArticEditorUtil {
public:
    CArticEditorUtil() = default;

    using PosList = qv::PtrList<CArticPos>;  // the positions are the list holder's

    // Stores the running procedure (null when none runs).
    static void SetView(CArticProcView* view);
    static CArticProcView* GetView();
    // The running procedure as the conversion driver; null when none runs or it is no driver.
    static CArticDriver* GetDriver();

    // Set while the write-back has replaced the converted events.
    static int GetResetEvnt();
    static void SetResetEvnt(int value);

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
    // A host time to measure, beat and tick and back, through the running procedure (no
    // division): 1 done; 0 without procedure or manager or when the host fails.
    static int TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                          std::uint32_t* beat, std::uint32_t* tick);
    static int MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                          _MPTIME_FORMAT format, std::uint32_t flag);

    // Free a record's task memory (name, data or text) and clear its pointer.
    static void FreeMemTrk(_MPTRACKINFO& rec);
    static void FreeMemBlk(_MPBLOCKINFO& rec);
    static void FreeMemEvnt(tagMPEVENT& rec);

    // ---- Host tracks and blocks (handles are the host's list positions, null for none) ----
    // The track whose track number (low five bits) is trackNo; number 0 is the conductor.
    static qv::Position GetTrkID(CKPXManager* facade, int trackNo);
    // The index-th block of the track (from 0).
    static qv::Position GetBlkID(CKPXManager* facade, qv::Position track, int index);
    // Number of blocks of the track; 0 without track.
    static int GetBlkNum(CKPXManager* facade, qv::Position track);
    // The track's last block, null when it has none or a host call fails.
    static qv::Position GetTailBlkID(CKPXManager* facade, qv::Position track);

    // A track with a non-zero number and no blocks whose channel is 9 (drums) exactly when
    // the low four bits of portCh are 0x0A; made a MIDI track when it is none: 0 found, 1 none.
    static int GetEmptyTrk(CKPXManager* facade, std::uint32_t portCh, qv::Position* track, int* trackNo);

    // ---- Ports and channels ---------------------------------------------------------------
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
    // The id of the port with that address on the device of port id: 0 found, 1 not.
    static int GetPortIDFromPortAdrs(CKPXManager* facade, std::uint32_t address, std::uint32_t portId,
                                     std::uint32_t* outId);
    // Hands the host's port names and ids to the separation preference: 0, or 1 without list,
    // ids or preference.
    static int ResetPortName(const qv::StringList* names, const std::uint32_t* ids, int count);
    // 1 when a song track other than the conductor, on that port index and channel, holds a
    // block (1 also when a walk fails); UsedPortCh2 leaves muted tracks out.
    static int UsedPortCh(CKPXManager* facade, std::uint32_t port, std::uint32_t ch);
    static int UsedPortCh2(CKPXManager* facade, std::uint32_t port, std::uint32_t ch);

    // ---- Musical context at engine time t --------------------------------------------------
    // Read from the events of the conductor track's first block at or before t. 0 done; 1
    // without facade, conductor track or block, or when a host call fails. Outputs keep their
    // defaults when no such event is there.
    // Numerator and denominator code of the last time signature (outputs left unchanged).
    static int GetCurBeat(CKPXManager* facade, std::uint32_t t, std::uint8_t* numerator, std::uint8_t* denominator);
    // Beats per minute of the last tempo (120 by default), the tempo clamped as the host does;
    // the second form also gives that event's engine time (0 by default).
    static int GetCurTempo(CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm);
    static int GetCurTempo(CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm, std::uint32_t* time);
    // Sharps or flats and minor flag of the last key signature (0 and 0 by default).
    static int GetCurKey(CKPXManager* facade, std::uint32_t t, std::uint8_t* sf, std::uint8_t* mi);
    // The four chord bytes of the last chord meta (all 0 by default).
    static int GetCurChord(CKPXManager* facade, std::uint32_t t, std::uint8_t* a, std::uint8_t* b, std::uint8_t* c,
                           std::uint8_t* d);
    // t minus the time of the last time (key) signature at or before t; t when none.
    static int GetTimeFromMeter(CKPXManager* facade, std::int64_t t, std::int64_t* out);
    static int GetTimeFromKey(CKPXManager* facade, std::int64_t t, std::int64_t* out);

    // The same as GetTimeFromMeter through the host's meter information: 0, or 1 without
    // facade or when the service fails.
    static int GetTimeFromMeterClientInfo(CKPXManager* facade, std::int64_t t, std::int64_t* out);

    // ---- Solo and mute --------------------------------------------------------------------
    // Sets or clears the flag of the track with that number: 0 done, 1 no such track or failed.
    static int SetTrkSolo(CKPXManager* facade, int trackNo, int on);
    static int SetTrkMute(CKPXManager* facade, int trackNo, int on);
    // The same for the track of every listed position except the conductor: 0 when at least
    // one track was written.
    static int SetTrkMute(CKPXManager* facade, const PosList* list, int on);

    // ---- Position lists -------------------------------------------------------------------
    // Deletes every position and empties the list.
    static void ClearPosList(PosList* list);
    // Appends a full copy of every source position.
    static void CopyPosList(const PosList* src, PosList* dst);
    // Appends the position itself (MergePosList) or a copy (CopyMergePosList) unless that
    // object is already listed.
    static void MergePosList(PosList* list, CArticPos* pos);
    static void CopyMergePosList(PosList* list, CArticPos* pos);
    // A position for the first block of the first host track, then one per selected position
    // with track and block: 0, or 1 for a missing argument or a failed host call.
    static int SearchBlk(CKPXManager* facade, const PosList* selection, PosList* out);
    // A position for every event of that first block, then one per selected position with all
    // three handles.
    static int SearchEvnt(CKPXManager* facade, const PosList* selection, PosList* out);
    // 1 when a position of the list lies in the track.
    static int IsTrk(const PosList* list, qv::Position track);
    // Track and block of the work block's first host position: 1 when both are set, else 0
    // (outputs null).
    static int GetFirstSelectBlk(CArticWrkBlk* blk, qv::Position& track, qv::Position& block);
    // 1 when one of the work block's host positions has exactly that track and block.
    static int IsSelectBlk(CArticWrkBlk* blk, qv::Position track, qv::Position block);

    // Keeps only the expression tracks of work track 0 and of selected work tracks, renumbered
    // from 0 in their order: 0 (also for a missing argument), 1 when a number is taken.
    static int DeleteExpTrkNonSel(CArticWrk* wrk, CArticExp* exp);

    // Empties the list; GetSelTrkNum answers 0.
    static int GetBlkSelect(CKPXManager* facade, PosList* list);
    static int GetSelTrkNum(CKPXManager* facade);

    // ---- Diagnostics ----------------------------------------------------------------------
    // The bank and program in effect at engine time t on the port and channel of the track,
    // from the unmuted tracks on that port: bank-select controllers and XG part messages set
    // the bank, a program change, packed bank and program or XG program commits it; the
    // latest commit wins. Outputs 0 by default; 1 for a missing argument or a failed host call.
    static int GetProNum(CKPXManager* facade, qv::Position track, std::uint32_t flag, std::int64_t t,
                         std::uint8_t* msb, std::uint8_t* lsb, std::uint8_t* program);
    // The expression lines of the set kept on every event of the block, each appended as
    // "e<count>:<line>": with master 0 the lines that do not begin with "Mstr", with master 1
    // those that do, without that word. 1 without block.
    static int OutExpStrListBlk(qv::StringList& out, CArticWrkBlk* blk, std::uint32_t setNo, std::uint32_t* count,
                                int master);
    // Writes the work events as a phrase file: 0 written.
    static int SaveSmf(const qv::ByteString& path, qv::PtrList<CArticWrkEvnt>* events);
    // Writes the text into a new file: 0 written, 1 not.
    static int DebugTextOut(const qv::ByteString& path, const qv::ByteString& text);

    // ---- Client list ----------------------------------------------------------------------
    // 0 added, 1 for null.
    static int AddClientList(void* client);
    // Removes the first entry of the pointer: 0 removed, 1 not listed or null.
    static int RemoveClientList(void* client);
    // 1 when listed (and for null), 0 when not.
    static int FindClientList(void* client);
    static void ClearClientList();

    // Fills the work model's bridge plug with the queries above.
    static void PlugWork();
};
