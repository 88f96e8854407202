// The host-service object of a track or of the document.
//
// Every track owns one, which nothing calls; the document's own manager serves the engine: its
// data lock (write mode opens an undo group, so a whole write-back is one undo step), undo and
// redo with the names of the steps, the port services over the document's output port map
// and the application's input port map, and the event-list, time and client-information
// services that the engine's host-service parts forward to it. Without a document every
// service fails (E_FAIL), except those whose answers need none.
//
// Positions handed in are checked against the document's lists: a null position, or one that
// names no live element of the list it is used with, gives MP_E_POSITION.
#pragma once

#include "base/ByteString.h"
#include "base/Guid.h"
#include "base/List.h"
#include "base/Result.h"
#include "host/CPluginList.h"
#include "host/CReadWriteLock.h"
#include "host/HostEventCursor.h"
#include "work/CMPServiceProvider.h"

#include <cstddef>
#include <cstdint>

class CBlock;
class CQuorvelDoc;

class CPluginManager : public CMPServiceProvider {
public:
    CPluginManager() = default;
    CPluginManager(CQuorvelDoc* doc, std::int32_t value) : m_doc(doc), m_value(value) {}
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;
    ~CPluginManager() override;

    CQuorvelDoc* GetDocument() const { return m_doc; }
    void SetDocument(CQuorvelDoc* doc) { m_doc = doc; }
    // The cursor of this thread's event walks (GetNextEvent and the like): readers may walk at
    // once, so each thread keeps its own.
    static HostEventCursor& GetEventCursor();
    std::int32_t GetValue() const { return m_value; }
    CPluginList& GetPluginList() { return m_plugins; }

    // ---- Activation (CQuorvelDoc::ActivatePlugins)
    // The registration hook: answers 0 and does nothing else (no plug-in is ever registered).
    int RegisterPlugins(const qv::ByteString& name) const;
    // The track whose plug-ins the manager serves (null: the document's own manager).
    void SetTrackPosition(qv::Position track) { m_track = track; }
    qv::Position GetTrackPosition() const { return m_track; }
    // Starts the manager's plug-ins (none) for its document: S_OK, E_FAIL without document.
    qv::HResult Activate(int mode);
    bool IsActive() const { return m_active; }
    int GetActivationMode() const { return m_mode; }

    // Mode 0 read access; mode 1 write access with an undo group named undoName (E_POINTER
    // without a name; E_FAIL, nothing held, when the document refuses the group). Other modes
    // E_INVALIDARG. Not recursive; released by the same thread with Unlock.
    qv::HResult Lock(int mode, const wchar_t* undoName) override;
    // After write access closes the group first: S_OK, or MP_S_UNLOCKED when flag is FALSE.
    // E_FAIL, nothing changed, when no lock is held.
    qv::HResult Unlock(int flag) override;
    bool IsWriteLocked() const override { return m_writeHeld; }
    // Undoes the last step (FALSE) or redoes the next (TRUE); E_FAIL when there is none.
    qv::HResult UndoRedo(int redo) override;
    // The name of the step undo or redo would apply, in task memory, or null; S_OK.
    qv::HResult GetUndoName(wchar_t** name, int redo) override;
    qv::HResult PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos) override;

    // which non-zero: the document's output ports, 0: the application's input ports. The
    // caller frees every name and the array.
    qv::HResult GetPortList(int which, _MPPORTLIST* out) override;
    // Finds the output port of a non-zero driver id, or adds a port made through the services.
    // name holds null or a task-memory string.
    qv::HResult AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name) override;
    // Removes an output port added through the services (MP_E_PORTKIND for any other id).
    qv::HResult RemovePort(std::uint32_t portId) override;

    // ---- Event-list services (CPluginManagerEvents.cpp). Walks answer S_OK also when nothing
    // passes, with the level's position and *next null; records are filled as the protocol
    // says (names, data and texts in task memory).
    qv::HResult GetFirstTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) override;
    qv::HResult GetLastTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) override;
    qv::HResult GetNextTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) override;
    qv::HResult GetPrevTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) override;
    qv::HResult GetFirstBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                              std::uint32_t req) override;
    qv::HResult GetLastBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                             std::uint32_t req) override;
    qv::HResult GetNextBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                             std::uint32_t req) override;
    qv::HResult GetPrevBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                             std::uint32_t req) override;
    qv::HResult GetFirstEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                              qv::Position* next, std::uint32_t req) override;
    qv::HResult GetLastEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                             qv::Position* next, std::uint32_t req) override;
    qv::HResult GetNextEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                             qv::Position* next, std::uint32_t req) override;
    qv::HResult GetPrevEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                             qv::Position* next, std::uint32_t req) override;
    qv::HResult GetTrackInfo(qv::Position track, _MPTRACKINFO* info, std::uint32_t req) override;
    qv::HResult GetBlockInfo(qv::Position track, qv::Position block, _MPBLOCKINFO* info, std::uint32_t req) override;
    qv::HResult GetEventInfo(qv::Position track, qv::Position block, qv::Position event, tagMPEVENT* info,
                             std::uint32_t req) override;
    qv::HResult SetTrackInfo(_MPPOSITION* pos, const _MPTRACKINFO* rec, std::uint32_t mask) override;
    qv::HResult SetBlockInfo(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec,
                             std::uint32_t mask) override;
    qv::HResult SetEventInfo(qv::Position track, qv::Position block, qv::Position* event, const tagMPEVENT* rec,
                             std::uint32_t mask) override;
    qv::HResult InsertTrack(_MPPOSITION* pos, const _MPTRACKINFO* rec) override;
    qv::HResult InsertBlock(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec) override;
    qv::HResult InsertEvent(qv::Position track, qv::Position block, qv::Position* event,
                            const tagMPEVENT* rec) override;
    qv::HResult InsertEvents(qv::Position track, qv::Position block, const tagMPEVENT* recs, std::size_t count,
                             qv::Position* events, std::size_t* done) override;
    qv::HResult RemoveTrack(qv::Position track) override;
    qv::HResult RemoveBlock(qv::Position track, qv::Position block) override;
    qv::HResult RemoveEvent(qv::Position track, qv::Position block, qv::Position event) override;
    qv::HResult MoveBlock(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time) override;
    qv::HResult MoveEvent(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time) override;
    // The item's own number (CBlock::GetSerial, CSongEvent::GetSerial); a reference block's,
    // not the referenced block's.
    qv::HResult GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out) override;

    // ---- Time and client information (CPluginManagerTime.cpp)
    qv::HResult GetTimeBase(_MPTIME_FORMAT format, int* out) override;
    qv::HResult ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption, std::int64_t* out,
                            _MPTIME_FORMAT to, std::uint32_t toOption) override;
    qv::HResult TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option, std::uint32_t* measure,
                           std::uint32_t* beat, std::uint32_t* tick) override;
    qv::HResult MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                           _MPTIME_FORMAT format, std::uint32_t option) override;
    qv::HResult GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size,
                              void* record) override;
    qv::HResult SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record) override;
    qv::HResult GetHostName(wchar_t** name, std::uint32_t* version) override;
    qv::HResult GetDocumentName(wchar_t** title, wchar_t** path) override;

private:
    CQuorvelDoc* m_doc = nullptr;
    std::int32_t m_value = 0;
    CPluginList m_plugins;
    qv::Position m_track = nullptr;
    bool m_active = false;
    int m_mode = 0;
    CReadWriteLock m_lock;
    bool m_writeHeld = false;

    // The level walks: first/last start at the list's head/tail, then walk on.
    qv::HResult WalkTracks(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req, bool fromEnd,
                           bool backwards);
    qv::HResult WalkBlocks(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                           std::uint32_t req, bool fromEnd, bool backwards);
    qv::HResult WalkEvents(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                           qv::Position* next, std::uint32_t req, bool fromEnd, bool backwards);
    // One event into named, the block GetBlock gave for (track, block), in its own undo bracket.
    qv::HResult InsertInto(qv::Position track, qv::Position block, CBlock& named, const tagMPEVENT& rec,
                           qv::Position* event);
};

// Opens an undo group for one change made outside the write lock; a change made under the
// write lock joins the open group. Closed on every way out.
class CUndoBracket {
public:
    explicit CUndoBracket(CQuorvelDoc* doc) : m_doc(doc) {}
    CUndoBracket(const CUndoBracket&) = delete;
    CUndoBracket& operator=(const CUndoBracket&) = delete;
    ~CUndoBracket() { Close(); }

    // The name is made into the group's only when a group opens.
    void Open(const char* name);
    void Close();

private:
    CQuorvelDoc* m_doc;
    int m_opened = 0;
};
