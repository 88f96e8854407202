// The song document of the song host.
//
// It owns the song's tracks (CTrack), whose first track is the conductor track and whose
// first block is the conductor block, and the three tables built from that block: the
// key-signature list, the meter map and the tempo list, which turn host ticks into measure,
// beat and tick and into real time. The SMF reader fills it, the host services serve it to the
// engine and the SMF writer turns it back into bytes. Every change of a track's block list, a
// block's event list or their records holds the document's re-entrant lock.
//
// Every change of the song (the load, the engine's write-back, the pass after it) goes through
// the editing operations below. They keep time order, block ends over their events, reference
// blocks in step with what they stand for and the conductor's time-0 meter and tempo; they
// record each change in the open undo group, keep the selections and the undo records on live
// positions (removed objects stay on the kept lists until the history is cleared), and post a
// change notice. Closing a group rebuilds the tables that its changes made stale.
#pragma once

#include "base/Result.h"
#include "host/CHostDocBase.h"
#include "host/CMeterMap.h"
#include "host/CMidiPortMap.h"
#include "host/CPluginManager.h"
#include "host/CPosObj.h"
#include "host/CUndo.h"
#include "host/DocChangeNotice.h"
#include "host/DocSettings.h"
#include "host/HostEventCursor.h"
#include "host/HostMaps.h"
#include "host/LivePtrList.h"
#include "work/CKPXManager.h"
#include "work/MpRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CBlock;
class CSongEvent;
class CTrack;
struct BlockInfo;
struct TrackInfo;

class CQuorvelDoc : public CHostDocBase {
public:
    // A bare document: no tracks, no host services, no port maps (tests build songs into it).
    CQuorvelDoc() = default;
    ~CQuorvelDoc() override;

    // ---- Set-up
    // The document factory: a document run through its creation step (host services, copies
    // of the application's port maps, the default song); null when memory runs out.
    static std::unique_ptr<CQuorvelDoc> Create();
    // Song kind 0, the plug-in manager, the settings reset, the port maps and their indexes,
    // the emptied document, cleared texts and batch fields. 0 when every host object exists
    // (so far 1: the host-service parts and the facade come later).
    int RunCreationStep();
    int GetSetUpFailed() const { return m_setUpFailed; }
    CPluginManager* GetPluginManager() const { return m_plugins.get(); }
    // The engine's facade over the plug-in manager's services; null until set up.
    CKPXManager* GetKPXManager() const { return m_facade.get(); }
    // Ticks per quarter note through the document's own facade; FALSE when it gives none.
    int GetTimeBase(int& out) const;
    // How the song was read, and so how it is written: 0 none, 1 format 0, 2 format 1,
    // 3 format 0 with both XF chunks.
    int GetSongKind() const { return m_songKind; }
    void SetSongKind(int kind)
    {
        ++m_editGeneration;
        m_songKind = kind;
    }
    // Counts the changes of the song made through the document's operations (edits, undo groups,
    // undo and redo, track list changes, history clearing, plug-in activation): equal numbers, no
    // change between.
    std::uint64_t GetEditGeneration() const { return m_editGeneration; }
    CMidiPortMap* GetInPortMap() const { return m_inPortMap.get(); }
    // Device numbers of the enabled, available device ports: output by port id, input port
    // ids by device number.
    const std::unordered_map<std::uint32_t, std::int32_t>& GetOutPortIndex() const { return m_outPortIndex; }
    const std::unordered_map<std::int32_t, std::uint32_t>& GetInPortIndex() const { return m_inPortIndex; }

    // The document's message box (texts from absent resources, so empty). In batch mode the
    // line "    <tag> : <text>" goes to the message log; a warning with skip-warnings set is
    // answered 0 there, every other box goes to the message sink.
    int MessageBox(unsigned textId, unsigned style, unsigned language = 0);
    // The reset notice (CDlgGSReset) run modally; in batch mode logged as a warning and, with
    // skip-warnings set, answered 1.
    int ShowResetNotice();
    // TRUE exactly when the low byte of value is 8.
    static int IsVoiceTest(std::uint32_t value, std::uint32_t, std::uint32_t) { return (value & 0xFF) == 8; }
    static int StatusBegin(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
    static int StatusEnd(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
    // Path and title; in batch mode the title gains "  (index + 1/count)".
    void SetPathAndTitle(const qv::ByteString& path, const qv::ByteString& fileTitle);
    struct BatchState {
        int messagesCollected = 0;
        int batch = 0;
        int skipWarnings = 0;
        int count = 0;
        int index = 0;
    };
    BatchState& Batch() { return m_batch; }
    const std::vector<qv::ByteString>& GetMessageLog() const { return m_messageLog; }

    // The document's re-entrant lock.
    std::recursive_mutex& GetCriticalSection() { return m_cs; }
    // The lock of doc held, or nothing when doc is null (an element without owner document).
    static std::unique_lock<std::recursive_mutex> LockOf(CQuorvelDoc* doc)
    {
        return doc ? std::unique_lock<std::recursive_mutex>(doc->m_cs) : std::unique_lock<std::recursive_mutex>();
    }

    // Track list. NewTrack appends a new track bound to the document (track receives it,
    // owned by the document); AddTrack appends track and takes it over (out of track). Both
    // give null, adding nothing, when memory runs out.
    qv::Position NewTrack(CTrack*& track);
    qv::Position AddTrack(std::unique_ptr<CTrack>& track);
    void RemoveAllTracks();
    const qv::LivePtrList<CTrack>& GetTrackList() const { return m_tracks; }
    int GetTrackCount() const { return m_tracks.GetCount(); }
    // The first block of the first track; null when there is none.
    CBlock* GetConductorBlock() const;

    // The output port map; null until the document is set up with its ports.
    CMidiPortMap* GetOutPortMap() const { return m_outPortMap.get(); }
    // Whether the output port map holds port as usable for tracks of kinds 1 and 2.
    bool IsUsableOutPort(std::int32_t port) const;

    // Key-signature list. The build is FALSE without a conductor block (the list stays
    // empty) or when memory runs out (the entries so far stay).
    int BuildKeySigList();
    void RemoveAllKeySigs() { m_keySigs.clear(); }
    int GetKeySigIndex(std::int32_t tick) const;
    int GetKeySig(int index, std::int32_t& tick, std::int32_t& key) const;

    // Meter map, built from the conductor block; without one it is emptied and the build is
    // FALSE.
    int BuildMeterMap();
    const CMeterMap& GetMeterMap() const { return m_meterMap; }

    // Tempo list. The build is FALSE without a conductor block (the list stays empty) or
    // when memory runs out (the entries so far stay). Conversions clamp to the tick and
    // real-time ranges.
    int BuildTempoList();
    void RemoveAllTempos() { m_tempos.clear(); }
    std::int64_t TickToRealTime(std::int32_t tick) const;
    std::int32_t RealTimeToTick(std::int64_t realTime) const;
    int GetTempoIndex(std::int32_t tick) const;
    int GetTempo(int index, TempoData& out) const;

    // ---- Track list (an insertion, deletion or move needs an open undo group)
    // Insert track (taken over, out of track) before / after the track at pos.
    qv::Position InsertTrackBefore(qv::Position pos, std::unique_ptr<CTrack>& track);
    qv::Position InsertTrackAfter(qv::Position pos, std::unique_ptr<CTrack>& track);
    bool FindTrackIndex(qv::Position pos, int& index) const;
    bool GetTrackInfo(qv::Position pos, TrackInfo& out) const;
    // Copy the record and step pos forward / backward; FALSE for a position not in the list.
    bool GetNextTrackInfo(qv::Position& pos, TrackInfo& out) const;
    bool GetPrevTrackInfo(qv::Position& pos, TrackInfo& out) const;
    // Writes each track's place into its index.
    void RenumberTracks();
    // A new track at info.index (at least 1, appended past the end).
    qv::Position InsertNewTrack(const TrackInfo& info, int withParts);
    // Never the conductor track; the track is kept for undo.
    bool DeleteTrack(qv::Position pos);
    // Moves the track behind after; the track's new position.
    qv::Position MoveTrack(qv::Position pos, qv::Position after);
    // Writes info into the track, moving it when the index differs; the track's position.
    qv::Position ApplyTrackInfo(qv::Position pos, const TrackInfo& info, int withParts);
    // The conductor track (4/4, 120 bpm), eight tracks of type 4 and sixteen MIDI tracks.
    bool CreateDefaultSong();
    void ResetSettings();
    // Deletes every track and the history, builds the default song and its maps, clears the
    // selections.
    void EmptyDocument();
    CPluginManager* GetTrackPluginManager(qv::Position pos) const;
    // Registers and activates the document's plug-in manager ("MasterPlugin"), then every
    // track's ("FilterPlugin-<place>") with the document and the track's position; the first
    // negative result stops and is returned, else S_OK.
    qv::HResult ActivatePlugins(int mode);
    // Clears the current track and the two position settings, resets the document
    // (ResetDocument(arg, 1)) and activates the plug-ins; 1.
    int ResetWithActivation(int arg);
    // Drops the song, its history and the selections; resetSettings resets the settings too,
    // withDefaultSong builds the default song and its maps.
    virtual void ResetDocument(int resetSettings, int withDefaultSong);
    DocSettings& Settings() { return m_settings; }
    const DocSettings& Settings() const { return m_settings; }

    // ---- Selection: tables keyed by block / event position
    // Selects the non-reference blocks of the first non-conductor track on channel.
    bool SelectChannelBlocks(std::int32_t channel);
    bool ClearBlockSelection();
    bool ClearEventSelection();
    void SelectBlock(qv::Position track, qv::Position block);
    bool DeselectBlock(qv::Position block);
    bool IsBlockSelected(qv::Position block) const;
    void SelectEvent(qv::Position track, qv::Position block, qv::Position event);
    bool DeselectEvent(qv::Position event);
    bool IsEventSelected(qv::Position event) const;
    bool RekeyBlockSelection(qv::Position oldBlock, qv::Position newTrack, qv::Position newBlock);
    bool RekeyEventSelection(qv::Position oldEvent, qv::Position newEvent);
    bool ReplaceBlockSelectionTrack(qv::Position oldTrack, qv::Position newTrack);
    bool ReplaceEventSelectionTrack(qv::Position oldTrack, qv::Position newTrack);
    bool MoveEventSelectionBlock(qv::Position oldBlock, qv::Position newTrack, qv::Position newBlock);
    const std::unordered_map<qv::Position, CPosObj>& GetBlockSelection() const { return m_blockSel; }
    const std::unordered_map<qv::Position, CPosObj>& GetEventSelection() const { return m_eventSel; }
    // A client's selection request: kind 1 track, 2 block, 3 event; the mask's sign bit
    // selects, its other bits are matched against block types or event kinds.
    qv::HResult PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos);

    // ---- Change notices
    // Keeps the notice as the last one, hands it to the observer, then clears its kind.
    void UpdateNotice(const DocChangeNotice& notice);
    const DocChangeNotice& GetLastNotice() const { return m_lastNotice; }
    void SetNoticeObserver(std::function<void(const DocChangeNotice&)> observer) { m_observer = std::move(observer); }

    // ---- Undo history
    bool BeginUndoGroup(const qv::ByteString& name);
    void EndUndoGroup();
    // Appends rec to the open group (taking over the event copy of types 302 and 303).
    bool AddUndoStep(const UndoRecord& rec);
    // AddUndoStep in steps: the open group (null when none is open), the record into a group
    // (false, nothing changed, for none or when memory runs out), and after a failure the
    // closing of an open group and the clearing of the history.
    CUndo* OpenUndoGroup();
    static bool AddUndoStepTo(CUndo* group, const UndoRecord& rec);
    void DropUndoAfterFailure();
    void ClearUndo();
    bool Undo();
    bool Redo();
    bool GetUndoName(qv::ByteString& out) const;
    bool GetRedoName(qv::ByteString& out) const;
    bool GetUndoNameAt(int index, qv::ByteString& out) const;
    void RemapTrackPosition(qv::Position oldPos, qv::Position newPos);
    void RemapBlockPosition(qv::Position oldPos, qv::Position newPos);
    void RemapEventPosition(qv::Position oldPos, qv::Position newPos);
    // Append the object to its kept list (owned there); its kept position, null on failure.
    qv::Position KeepTrack(CTrack* track);
    qv::Position KeepBlock(CBlock* block);
    qv::Position KeepEvent(CSongEvent* event);
    // Unlinks the element at a live position onto its kept list; its kept position, null
    // (nothing changed) when memory runs out.
    qv::Position UnlinkToKept(CTrack& track, qv::Position block);
    qv::Position UnlinkToKept(CBlock& block, qv::Position event);
    int GetUndoLevel() const { return m_undoLevel; }
    int GetUndoIndex() const { return m_undoIndex; }
    int GetUndoGroupCount() const { return static_cast<int>(m_history.size()); }
    const CUndo* GetUndoGroup(int index) const;
    std::uint32_t GetChangeFlags() const { return m_changeFlags; }
    void SetUnrecordedChange(bool on) { m_unrecordedChange = on; }
    bool HasUnrecordedChange() const { return m_unrecordedChange; }
    const qv::LivePtrList<CTrack>& GetKeptTracks() const { return m_keptTracks; }
    const qv::LivePtrList<CBlock>& GetKeptBlocks() const { return m_keptBlocks; }
    const qv::LivePtrList<CSongEvent>& GetKeptEvents() const { return m_keptEvents; }

    // ---- Navigation (a reference block reads through to the block it stands for)
    int GetBlock(qv::Position track, qv::Position block, CBlock*& out) const;
    int GetBlockInfo(qv::Position track, qv::Position block, BlockInfo& out) const;
    int GetNextBlockInfo(qv::Position track, qv::Position& block, BlockInfo& out) const;
    int GetPrevBlockInfo(qv::Position track, qv::Position& block, BlockInfo& out) const;
    qv::Position GetFirstBlockPosition(qv::Position track) const;
    qv::Position GetLastBlockPosition(qv::Position track) const;
    int GetBlockIndex(qv::Position track, qv::Position block, int& index) const;
    qv::Position FindBlockByIndex(qv::Position track, int index) const;
    qv::Position GetFirstEventPosition(qv::Position track, qv::Position block) const;
    qv::Position GetLastEventPosition(qv::Position track, qv::Position block) const;
    int GetEventCount(qv::Position track, qv::Position block) const;
    int GetEventIndex(qv::Position track, qv::Position block, qv::Position event, int& index) const;
    qv::Position FindEventByIndex(qv::Position track, qv::Position block, int index) const;
    // songTime adds the start of the named block.
    int GetEventRecord(qv::Position track, qv::Position block, qv::Position event, SongEventRecord& out,
                       int songTime) const;
    // A walk may pass its cursor, which then spares the checks it has already made.
    int GetNextEventRecord(qv::Position track, qv::Position block, qv::Position& event, SongEventRecord& out,
                           int songTime, HostEventCursor* cursor = nullptr) const;
    int GetPrevEventRecord(qv::Position track, qv::Position block, qv::Position& event, SongEventRecord& out,
                           int songTime, HostEventCursor* cursor = nullptr) const;
    // A walk's step without a copy of the record: from event, which must be live, to the first
    // event (event's own included) whose kind has a bit in kinds, in the walk's direction. at is
    // that event's position, found the event (its time counts from its block) and event its
    // successor; at and found stay null when no such event is left. False when the document
    // finds no event at event. found stays valid while the song does not change.
    bool SeekEvent(qv::Position track, qv::Position block, qv::Position& event, qv::Position& at,
                   const CSongEvent*& found, std::uint32_t kinds, HostEventCursor* cursor, bool backwards) const;

    // ---- Event editing (inside an undo group; failures leave the reason in the change flags)
    qv::Position InsertEvent(qv::Position track, qv::Position block, const SongEventRecord& rec, int withExtension,
                             int flags);
    // The same into blk, the block GetBlock(track, block) has just given the caller.
    qv::Position InsertEvent(qv::Position track, qv::Position block, CBlock& blk, const SongEventRecord& rec,
                             int withExtension, int flags);
    // InsertEvent in two steps, for a run of events added to one block under one hold of the
    // lock: MakeInsertedEvent gives the event to add to blk (null when refused), and once it
    // is in blk's list at pos, RecordInsertedEvent writes its undo record, selection and
    // notices (false when the undo record fails; the event then stays, as with InsertEvent).
    std::unique_ptr<CSongEvent> MakeInsertedEvent(const CBlock& blk, const SongEventRecord& rec, int withExtension);
    // MakeInsertedEvent for a record of a short kind whose other fields hold a new event's
    // values (CSongEvent::WholeShortRecord): with or without extensions alike.
    std::unique_ptr<CSongEvent> MakeInsertedShortEvent(const CBlock& blk, SongEventRecord rec);
    bool RecordInsertedEvent(qv::Position track, qv::Position block, CBlock& blk, qv::Position pos, int flags);
    // RecordInsertedEvent for count events of one run in turn, the events at events with the
    // same flags; the number recorded (the first failure stops the run).
    std::size_t RecordInsertedRun(qv::Position track, qv::Position block, CBlock& blk, const qv::Position* events,
                                  std::size_t count, int flags);
    int RemoveEvent(qv::Position track, qv::Position block, qv::Position event, int force);
    qv::Position ReplaceEvent(qv::Position track, qv::Position block, qv::Position event,
                              const SongEventRecord& rec, int withExtension);
    // Inserts rec, whose time is a song time, without an undo record (inside an undo group):
    // a time before the block start first moves the start back to the start of the measure
    // holding it, the events keeping their song times. The new position, null when refused.
    qv::Position InsertEventAtSongTime(qv::Position track, qv::Position block, const SongEventRecord& rec,
                                       int withExtension);
    // Deletes the song being replaced by a song read: its tracks, the history and the
    // selections; a reader calls it once the new song can no longer fail but for memory, so
    // that the new song's events reuse the old one's memory.
    void DropSongForLoad();
    // Takes over the tracks read from a song file (the vector is emptied), after
    // DropSongForLoad.
    int FinishLoad(std::vector<std::unique_ptr<CTrack>>& tracks);
    // What a read does to a song it has just built, done to the song as it stands: for a song
    // that is already what reading its own bytes would build. Clears the history and the
    // selections, keeps the last tempo of a tick, renumbers the tracks and rebuilds the maps.
    int SettleSongForLoad();
    // Puts the conductor block's time signatures on bar lines.
    int NormalizeMeters();
    // Keeps the last of the conductor block's tempos at one tick; direct deletes at once.
    int RemoveDuplicateTempos(int direct);

    // ---- Block editing (inside an undo group, never in the conductor track)
    qv::Position InsertBlock(qv::Position track, const BlockInfo& info, int withColour, int flags);
    int RemoveBlock(qv::Position track, qv::Position block);
    qv::Position MoveBlock(qv::Position srcTrack, qv::Position block, qv::Position dstTrack, std::int32_t newStart);
    int SetBlockEnd(qv::Position track, qv::Position block, std::int32_t end);
    qv::Position SetBlockInfo(qv::Position track, qv::Position block, const BlockInfo& info, int withColour);
    int UnlinkReferenceBlock(qv::Position track, qv::Position block);
    int IsBlockReferenced(qv::Position track, qv::Position block) const;
    bool IsNameOrColourChanged() const { return m_nameOrColourChanged; }
    // A copy of the block (events copied without extensions, unnamed, so named anew) at
    // newStart in dstTrack, which must be empty when its type differs (it then takes the
    // source's). The copy's position, null when refused.
    qv::Position CopyBlock(qv::Position srcTrack, qv::Position block, qv::Position dstTrack, std::int32_t newStart);
    // Copies the source block's events into the destination block, the source's start at song
    // time; the destination's end grows to cover them. Refused (change flag 0x10000000) unless
    // both tracks have one type other than 4, both blocks are ordinary and time is not before
    // the destination's start. 1 done, 0 refused or failed.
    int MergeBlock(qv::Position srcTrack, qv::Position srcBlock, qv::Position dstTrack, qv::Position dstBlock,
                   std::int32_t time);
    // Splits an ordinary block at song time (after its start, not after its end): a new block
    // from time on takes the events from there in their order; notes and a timed item crossing
    // the split point are cut there. 1 done, 0 refused or failed.
    int SplitBlock(qv::Position track, qv::Position block, std::int32_t time);
    // Set a block's end or mute field as given: no checks, no group needed, no undo record.
    int SetBlockEndDirect(qv::Position track, qv::Position block, std::int32_t end);
    int SetBlockMuteDirect(qv::Position track, qv::Position block, std::int32_t mute);
    // Fits every block of every timed-item track (type 4) to its timed item, with no undo
    // record.
    void FitAllTimedItemBlocks();

    // ---- Room for set-up events before the converted block's first note (CQuorvelDocRoom.cpp)
    // Run inside the undo group of a write lock, after the engine's write-back. Keeps the last
    // set-up event (anything but a note-on) of the block one engine tick before its first
    // note, or 50 ms and 25 engine ticks after a GM or XG reset: moves the set-up events
    // earlier, or inserts measures before the notes and delays the other tracks and the
    // conductor to match. firstNoteOn is in engine ticks, beatMul host ticks per engine tick.
    // Every change goes through the event and block editing operations; a failed step ends
    // the pass, keeping what was done.
    void MakeRoomBeforeFirstNote(qv::Position track, qv::Position block, std::int64_t firstNoteOn, int beatMul);
    // Song time of the block's first note-on in list order (any velocity); kNoNoteOn without.
    static constexpr std::int64_t kNoNoteOn = 0x7FFFFFFF;
    std::int64_t GetFirstNoteOnTime(qv::Position track, qv::Position block) const;
    // The last set-up event at song time t or earlier, before the first sounding note-on after
    // t: 1 with its record (song time) and position, else 0.
    int FindLastSetupEvent(qv::Position track, qv::Position block, std::int64_t t, SongEventRecord& rec,
                           qv::Position& pos) const;
    // Where a run of set-up events ending at last can start so that it moves distance ticks
    // earlier without reaching the set-up event before it: 1 with first, 0 when there is no room.
    int FindSetupRun(qv::Position track, qv::Position block, qv::Position last, std::int64_t distance,
                     qv::Position& first) const;
    // Moves the set-up events from first through last distance ticks earlier (not before 0);
    // notes and lyrics stay. A copy before the block start moves the block start to 0, song
    // times kept; block receives the block's new position.
    void MoveSetupRunEarlier(qv::Position track, qv::Position& block, std::int64_t distance, qv::Position first,
                             qv::Position last);
    // Delays the block's note-ons and its other events at song time t or later by one measure;
    // the end of that measure (t itself when there is none).
    std::int64_t InsertMeasureBeforeNotes(qv::Position track, qv::Position block, std::int64_t t);
    // Delays every other track's notes, from the first note-on of each block on, by shift; in
    // the converted track only the blocks before the converted one. The earliest first note-on
    // song time seen (kNoNoteOn when none, or when shift is not positive).
    std::int64_t ShiftOtherTrackNotes(qv::Position track, qv::Position block, std::int64_t shift);
    // Delays the conductor track's events at song time from or later by shift, but for the
    // time signatures, key signatures and tempos at song time 0.
    void ShiftConductorEvents(std::int64_t from, std::int64_t shift);

private:
    std::recursive_mutex m_cs;
    qv::LivePtrList<CTrack> m_tracks;  // owned
    std::vector<std::unique_ptr<CKeySig>> m_keySigs;
    CMeterMap m_meterMap;
    std::vector<std::unique_ptr<CTempo>> m_tempos;

    // Set-up: texts and batch fields, the song kind, host services, port maps and indexes.
    std::vector<qv::ByteString> m_textList;
    std::vector<qv::ByteString> m_messageLog;
    BatchState m_batch;
    int m_songKind = 0;
    int m_setUpFailed = 0;
    std::unique_ptr<CPluginManager> m_plugins;
    std::unique_ptr<CMPEventList> m_eventList;
    std::unique_ptr<CMPTimeInfo> m_timeInfo;
    std::unique_ptr<CMPClientInfo> m_clientInfo;
    std::unique_ptr<CMPClientServices> m_clientServices;
    std::unique_ptr<CKPXManager> m_facade;
    std::unique_ptr<CMidiPortMap> m_outPortMap;
    std::unique_ptr<CMidiPortMap> m_inPortMap;
    std::unordered_map<std::uint32_t, std::int32_t> m_outPortIndex;
    std::unordered_map<std::int32_t, std::uint32_t> m_inPortIndex;

    // Resolving stored positions: null unless the position is live in its list.
    CTrack* TrackAt(qv::Position track) const;
    CBlock* BlockAt(qv::Position track, qv::Position block) const;
    // The block whose events a reference block reads (the block itself otherwise).
    const CBlock* ResolvedBlock(qv::Position track, qv::Position block) const;
    const CBlock* ResolvedBlock(const CBlock* named) const;
    // The event at the positions with the named block and the block that holds the event (they
    // differ for a reference block); null when a position is not live.
    const CSongEvent* EventAt(qv::Position track, qv::Position block, qv::Position event, HostEventCursor* cursor,
                              const CBlock*& named, const CBlock*& blk) const;
    // GetEventRecord's work, answering the block that holds the event (null: no record).
    const CBlock* ReadEventRecord(qv::Position track, qv::Position block, qv::Position event, SongEventRecord& out,
                                  int songTime, HostEventCursor* cursor) const;
    // Get{Next,Prev}EventRecord: the read, then event moved on in the walk's direction.
    int ReadEventAndMove(qv::Position track, qv::Position block, qv::Position& event, SongEventRecord& out,
                         int songTime, HostEventCursor* cursor, bool backwards) const;
    bool IsConductor(qv::Position track) const { return track && track == m_tracks.GetHeadPosition(); }
    // Conductor events switch the notice kind and mark their table stale.
    void MarkConductorEvent(qv::Position track, const SongEventRecord& a, const SongEventRecord* b,
                            DocChangeNotice& notice);
    void RebuildStaleMaps(bool normalise);
    // The end of a load once the tracks are in: tempos, references, numbers, maps, selections.
    int SettleLoadedTracks();
    void ForgetBlockSelection(qv::Position block, bool clearEventsIfSelected);
    qv::Position InsertTrackAt(qv::Position pos, std::unique_ptr<CTrack>& track, bool before);
    // Moves the track at a live pos onto the kept list, remapping the history and references;
    // renumbers, clears both selections and posts the removal.
    bool TakeOutTrack(qv::Position pos);
    // Relinks the track at pos behind after, remapping the history, references and selections,
    // and renumbers; the new position, null when memory runs out.
    qv::Position RelinkTrack(qv::Position pos, qv::Position after);
    void DeleteUndoFrom(int index);
    // The group at index, null when there is none.
    CUndo* GroupAt(int index);
    bool Replay(CUndoObj& obj, bool undo);
    bool ReplayRemoveTrack(UndoRecord& r);
    bool ReplayInsertTrack(UndoRecord& r);
    bool ReplayMoveTrack(UndoRecord& r);
    bool ReplayRemoveBlock(UndoRecord& r);
    bool ReplayAddBlock(UndoRecord& r);
    // Undo of an insertion: the track type the insertion replaced.
    bool RestoreTrackType(const UndoRecord& r);
    bool ReplayMoveBlock(UndoRecord& r);
    bool ReplayReference(UndoRecord& r, bool makeReference);
    bool ReplaySwapEnd(UndoRecord& r);
    bool ReplayRemoveEvent(UndoRecord& r);
    bool ReplayAddEvent(UndoRecord& r);
    bool ReplaySwapEvent(CUndoObj& obj);
    // A notice of the edit kind with the positions before and after the change.
    static DocChangeNotice EditNotice(std::uint32_t level, std::uint32_t flags, const NoticePositions& before = {},
                                      const NoticePositions& after = {});
    // A new event holding ev's whole record; null when memory runs out.
    static std::unique_ptr<CSongEvent> CopyEvent(const CSongEvent& ev);
    static bool SetWholeRecord(CSongEvent& ev, const CSongEvent& from);
    void ExtendBlockEnd(qv::Position track, qv::Position block, CBlock& blk, const CSongEvent& ev);
    // Whether an event may be inserted into blk now; a refusal is noted in the change flags.
    bool TakesInsertedEvent(const CBlock& blk);
    // The song time an event of a block of info ends at.
    static std::int32_t EventEnd(const BlockInfo& info, const CSongEvent& ev);
    qv::Position AddBlockToTrack(CTrack& track, const BlockInfo& info, int withColour);
    void EnsureBlockName(CBlock& block);
    int SetReferenceLengths(qv::Position track, qv::Position block, std::int32_t length);
    int RemoveReferencesTo(qv::Position track, qv::Position block, bool skipOwnTrack);
    void RetargetReferences(qv::Position oldTrack, qv::Position oldBlock, qv::Position newTrack,
                            qv::Position newBlock);
    void RetargetReferenceTrack(qv::Position oldTrack, qv::Position newTrack);
    // fn(block) for every reference block of the song and of the deleted tracks kept for undo.
    template <class Fn>
    void ForEachTrackedReference(Fn fn);
    // Without record the end changes without an undo record.
    void FitBlockToTimedItem(qv::Position track, qv::Position block, CBlock& blk, bool record = true);
    // The direct setters' work: one field of the block's record, the notice, no undo record.
    int SetBlockFieldDirect(qv::Position track, qv::Position block, std::int32_t BlockInfo::*field,
                            std::int32_t value, const DocChangeNotice& notice);

    DocSettings m_settings;
    std::unordered_map<qv::Position, CPosObj> m_blockSel;
    std::unordered_map<qv::Position, CPosObj> m_eventSel;
    DocChangeNotice m_lastNotice;
    std::function<void(const DocChangeNotice&)> m_observer;
    std::vector<std::unique_ptr<CUndo>> m_history;
    int m_undoIndex = -1;
    int m_undoLevel = 0;
    std::uint32_t m_changeFlags = 0;
    std::uint64_t m_editGeneration = 0;
    bool m_unrecordedChange = false;
    bool m_nameOrColourChanged = false;
    // Objects removed from the song, owned here until the history is cleared.
    qv::LivePtrList<CTrack> m_keptTracks;
    qv::LivePtrList<CBlock> m_keptBlocks;
    qv::LivePtrList<CSongEvent> m_keptEvents;
};
