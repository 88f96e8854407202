// Static services of the editor bridge between the engine and the song host.
//
// It holds the process-wide bridge state (the running host procedure, whose progress hook
// the long loops of the working model call, the editor manager and the preferences) and the
// queries the engine makes of the host through its facade: time conversion into engine ticks,
// measures and beats, host tracks, blocks and ports, the channels the song uses, the meter,
// tempo, key and chord at a time, track solo and mute, position lists, a list of client
// pointers and the freeing of host records. It also carries one channel from the song into a
// work model (ConvWrk_ch and its clean-up steps) and the converted model back into the song
// (ConvAllEvntRep). PlugWork hands the work model's scans and part assignment the queries they
// need; start-up calls it. Statics other than the time conversions answer 0 for success.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "work/MpRecords.h"
#include "work/WrkTime.h"

#include <cstdint>
#include <vector>

class CArticDriver;
class CArticEditorMgr;
class CArticExp;
class CArticPos;
class CArticPref;
class CArticProcView;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;
class CKPXManager;
class CQVConvPrm;
struct _TIME_RANGE;

class CArticEditorUtil {
public:
    CArticEditorUtil() = default;

    using PosList = qv::PtrList<CArticPos>;  // the positions are the list holder's

    // First time and last end of the events to be written back (GetWrkTimeRange).
    struct WrkTimeRange {
        std::int64_t first = WrkTime::kMax;
        std::int64_t last = -1;
        bool gathered = false;  // set once every event of the model has widened it
    };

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
    // The host's output ports in its order: names narrowed ("NO PORT" listed as "---") and
    // ids; the host's records freed. The number of ports, 0 without facade or on failure.
    static int GetHostPortNames(CKPXManager* facade, qv::StringList& names, std::vector<std::uint32_t>& ids);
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

    // The latest note start and the latest note end (start plus gate) in engine ticks over the
    // notes of every block of every track, muted ones too: 0 done (both 0 for a song without
    // notes); 1 without facade or outputs, or when a host call fails (both 0 then).
    static int GetSongEnd(CKPXManager* facade, std::int64_t* lastStart, std::int64_t* lastEnd);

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

    // ---- Host-to-work conversion ----------------------------------------------------------
    // Copies the conductor track into work track 0, the selection (list: host positions) into
    // one track per used port and channel and, with allWrk, unmuted tracks, the other blocks of
    // the tracks concerned into further tracks; cleans the model up and writes the voice set-up
    // (vceOutput). The velocity settings hold for this call. 0 done; 1 on failure.
    static int ConvWrk_ch(CKPXManager* facade, const PosList* list, int mstrConv, int vceOutput, int veloMusi,
                          int veloLimit, int velo, int allWrk, CArticWrk* wrk, int noClean, const CQVConvPrm& prm,
                          int vceMode, int patternMode, int patternKind, std::uint32_t patternStep);
    // Clears the model, then track 0 (channel -2, port -1) and one track per used-channel
    // record, each with an empty block: 0, or 1.
    static int CreateWrkBlk(CArticWrk* wrk);
    // 1 when the host event goes into the model (see the keepCont rules); may set its
    // velocity to 64.
    static int IsConvWrkEvnt(tagMPEVENT& e, std::int64_t blockStart, int keepCont);
    // Fills w from the host event: 0 done, 1 not converted.
    static int ConvWrkEvnt(tagMPEVENT* e, CArticWrkEvnt* w, std::int64_t blockStart, int* drop, int unused);
    // Work status of a host kind; 0 for a kind that is not converted.
    static std::uint8_t CheckStatus(std::uint32_t type);
    static int IsPbWrkEvnt(const tagMPEVENT& e);
    // 1 when a position with track and block lies in the track.
    static int FindSelection(const PosList* list, qv::Position track);
    // 1 when a position has exactly these handles (one at least non-null).
    static int FindEvnt(const PosList* list, qv::Position track, qv::Position block, qv::Position event);
    static void ResetLastMultiStatusEvnt();
    static void CheckLastMultiStatusEvnt(CArticWrkEvnt* e);
    // Clean-up steps: 0 done.
    static int ReassignPartPrmInWrkCond(CArticWrk* wrk);
    static void MovePbEvnt(CArticWrk* wrk);
    static int DelGrace(CArticWrk* wrk);
    static int ProcWhiten(CArticWrk* wrk);
    static int DelWrkMod(CArticWrk* wrk);
    static int DelWrkPB(CArticWrk* wrk);
    static int ProcVceSet(CArticWrk* wrk, const CQVConvPrm& prm, int vceMode);
    // The selected work tracks in order; their number.
    static int GetSelTrk(CArticWrk* wrk, CArticWrkTrk** out);
    // An expression tree mirroring the model's tracks and blocks: 0, 1 for a missing argument.
    static int CreExpFromWrk(CArticWrk* wrk, CArticExp* exp);

    // ---- Work-to-host write-back -----------------------------------------------------------
    // Under the host write lock (one undo step): removes what an earlier write-back of this
    // conversion created and, the first time, the selected source material; rewrites the
    // master track as the preference's master write mode allows and writes every work track
    // that holds a note into a new host block of its host track (block selection; selList
    // receives the new blocks) or into selBlock (event selection). 0 written; 1 for a missing
    // argument or driver, a refused lock (with a warning), a driver that is not prepared (with
    // a warning) or a failed step. ResetEvnt is 1 from the start until success.
    // range: the model's GetWrkTimeRange when the caller has gathered it (else walked for).
    static int ConvAllEvntRep(CArticWrk* wrk, CKPXManager* facade, CArticPref* pref, PosList* selList,
                              PosList* mstrList, qv::Position* firstSelTrack, qv::Position selBlock, int* unused,
                              const WrkTimeRange* range = nullptr);
    static int ConvTrkRep(CArticWrk* wrk, CKPXManager* facade, PosList* selList, qv::Position defaultTrack,
                          qv::Position selBlock, const WrkTimeRange* range = nullptr);
    // The first-block list: host (track, block) pairs, created empty at the start of every
    // write-back and deleted after a successful one. AddFirstBlk lists a pair once (creating
    // the list when there is none): 0, or 1 for a null position or without memory. IsFirstBlk
    // answers 1 when the pair is listed; IsFirstTrk 1 when a listed pair lies in the track.
    static int AddFirstBlk(qv::Position track, qv::Position block);
    static int IsFirstBlk(qv::Position track, qv::Position block);
    static int IsFirstTrk(qv::Position track);
    // The master work track's n-th block into the n-th block of the host track with that number.
    static int ConvBlk(CArticWrkTrk* trk, CKPXManager* facade, int hostTrackNo, int unused1, int unused2);
    static int ConvEvnt(CArticWrkBlk* blk, CKPXManager* facade, int hostTrackNo, int blockIndex);
    // One work block into one host block; recordEvents 1 records every new event as output.
    static int ConvEvnt(CArticWrkBlk* blk, CKPXManager* facade, qv::Position hostTrack, qv::Position hostBlock,
                        int recordEvents);
    // The host record of a work event (*write 1 when it is to be written) for a host block that
    // starts at blockStart ticks. Data bytes above 127 are written as 127; a controller or
    // parameter number above 127 is not written. 1 for a missing argument, manager or multiplier.
    static int preproConvEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e, std::int64_t blockStart, tagMPEVENT* out,
                              std::uint32_t origCh, std::uint32_t origPort, int* write);
    // A host block per work block, spanning first to last, appended to list: 0, or 1.
    static int CreateBlk(CArticWrkTrk* trk, CKPXManager* facade, PosList* list, qv::Position hostTrack,
                         qv::Position* newBlock, std::int64_t first, std::int64_t last);
    // The time-0 meter and tempo events of the host blocks paired with the work blocks.
    static int CheckBlk(CArticWrkTrk* trk, CKPXManager* facade, qv::Position hostTrack);
    static int CheckEvnt(CKPXManager* facade, qv::Position track, qv::Position block, std::int64_t blockStart);
    // Clears the host master track's blocks as the master write mode says.
    static int ClearBlk(CKPXManager* facade, qv::Position hostTrack);
    static int DeleteEvnt(CKPXManager* facade, qv::Position track, qv::Position block);
    // First time and last end of the events to be written (start values largest and -1).
    static int GetWrkTimeRange(CArticWrk* wrk, std::int64_t* first, std::int64_t* last);
    // The same range gathered event by event, in any order: a note-on ends at its time plus
    // gate; a block that writes no voice set (DropsVceSet) leaves its voice-set notes out.
    static bool DropsVceSet(const CArticWrkBlk* blk);
    static void WidenWrkTimeRange(const CArticWrkEvnt* e, bool dropsVce, WrkTimeRange& range);
    // By every event of the block (none for null).
    static void WidenWrkTimeRange(const CArticWrkBlk* blk, WrkTimeRange& range);
    // Every event of the conductor's first block as a position with a record copy.
    static int LoadMstrTrk(CKPXManager* facade, PosList* list);
    // Writes a list made by LoadMstrTrk back: its first meter and tempo rewrite the remembered
    // time-0 ones, the rest goes into the conductor's first block.
    static int StoreMstrTrk(CKPXManager* facade, PosList* list);
    // Clears the conductor's first block but its time-0 meter and tempos.
    static int ClearMstrTrk(CKPXManager* facade);
    // Removes every block of the song tracks, clears the conductor and sets its time-0 meter
    // and tempo to 4/4 and 120 (DeleteAll is DeleteTrk; DeleteBlk empties one track).
    static int DeleteAll(CKPXManager* facade);
    static int DeleteTrk(CKPXManager* facade);
    static int DeleteBlk(CKPXManager* facade, qv::Position track);
    static int InitMeasTempo(CKPXManager* facade);
    static void ClearOutEvntList();
    static void AddOutEvnt(qv::Position track, qv::Position block, qv::Position event);
    static int DeleteOutEvnt(CKPXManager* facade);
    // Master write mode of the preference: WrkMstr 1, WrkTempo 2, both 3, none 0.
    static int IsOutMstrTrk();
    // Resets the manager's master flags.
    static void InitMeasTempoInfo();

    // ---- Pattern mode (never switched on by the driver) ------------------------------------
    using TimeList = qv::List<std::int64_t>;
    using TimeRangeList = qv::List<_TIME_RANGE>;
    // Fills the measures of the selected tracks that hold no event and lie in a range of the
    // manager's time-range list (kind 0: the current chord's strings, 4: one fixed note, every
    // step ticks), listing them in the manager's pattern position list.
    static int CreatePattern(CArticWrk* wrk, CKPXManager* facade, int kind, std::uint32_t step);
    // One measure of one block: 0, or 1 without model, block or step.
    static int CreatePattern(CArticWrk* wrk, CArticWrkTrk* trk, CArticWrkBlk* blk, CKPXManager* facade, int kind,
                             std::uint32_t measure, std::uint32_t step);
    // 1 when the measure lies in a range (from its start measure to before its end measure).
    static int IsEmptyMeas(CArticWrk* wrk, std::uint32_t measure, const TimeRangeList* list);
    // Moves src's times into dst in ascending order, equal times once.
    static void SortTimeList(TimeList* src, TimeList* dst);
    // Merges a range: an equal or inner one is ignored, an outer one replaces, an overlapping
    // one is extended, any other is appended.
    static void SetTimeRangeList(TimeRangeList* list, std::int64_t start, std::int64_t end);
    // Fills the listed measures again, or deletes every event in them (both answer 1).
    static int ResetPattern(CArticWrk* wrk, CArticEditorMgr* mgr, int kind, std::uint32_t step);
    static int DeleteStrokePattern(CArticWrk* wrk);

    // Fills the work model's bridge plug with the queries above.
    static void PlugWork();

protected:
    static int ConvWrk_ch(CKPXManager* facade, const PosList* list, int mstrConv, int vceOutput, int allWrk,
                         CArticWrk* wrk, int noClean, const CQVConvPrm& prm, int vceMode, int patternMode,
                         int patternKind, std::uint32_t patternStep);

private:
    struct ConvContext;
    // The manager's and the block's part of preproConvEvnt, read once per block.
    static ConvContext ConvBlkContext(CArticEditorMgr* mgr, CArticWrkBlk* blk, std::int64_t blockStart,
                                      std::uint32_t origCh, std::uint32_t origPort);
    // preproConvEvnt within a block (out cleared by the caller).
    static int PreproEvnt(const ConvContext& c, CArticWrkEvnt* e, tagMPEVENT* out, int* write);
};
