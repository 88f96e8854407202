// The song host's service object as the engine's host-service parts see it.
//
// The four parts of CKPXManager forward every call to this interface; the song host's
// CPluginManager implements it on its document. Positions are the host's opaque handles;
// records and result codes are those of MpRecords.h.
#pragma once

#include "work/MpRecords.h"

#include <cstddef>
#include <cstdint>

class CMPServiceProvider {
public:
    virtual ~CMPServiceProvider() = default;

    // ---- Walks: the first item passing request (kind bits, name bit, selected-only bit).
    virtual qv::HResult GetFirstTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetLastTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetNextTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetPrevTrack(_MPPOSITION* pos, _MPTRACKINFO* info, qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetFirstBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                                      std::uint32_t req) = 0;
    virtual qv::HResult GetLastBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                                     std::uint32_t req) = 0;
    virtual qv::HResult GetNextBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                                     std::uint32_t req) = 0;
    virtual qv::HResult GetPrevBlock(qv::Position track, qv::Position* block, _MPBLOCKINFO* info, qv::Position* next,
                                     std::uint32_t req) = 0;
    virtual qv::HResult GetFirstEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                                      qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetLastEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                                     qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetNextEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                                     qv::Position* next, std::uint32_t req) = 0;
    virtual qv::HResult GetPrevEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                                     qv::Position* next, std::uint32_t req) = 0;

    // ---- Reading and changing one item
    virtual qv::HResult GetTrackInfo(qv::Position track, _MPTRACKINFO* info, std::uint32_t req) = 0;
    virtual qv::HResult GetBlockInfo(qv::Position track, qv::Position block, _MPBLOCKINFO* info, std::uint32_t req) = 0;
    virtual qv::HResult GetEventInfo(qv::Position track, qv::Position block, qv::Position event, tagMPEVENT* info,
                                     std::uint32_t req) = 0;
    virtual qv::HResult SetTrackInfo(_MPPOSITION* pos, const _MPTRACKINFO* rec, std::uint32_t mask) = 0;
    virtual qv::HResult SetBlockInfo(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec,
                                     std::uint32_t mask) = 0;
    virtual qv::HResult SetEventInfo(qv::Position track, qv::Position block, qv::Position* event,
                                     const tagMPEVENT* rec, std::uint32_t mask) = 0;
    virtual qv::HResult InsertTrack(_MPPOSITION* pos, const _MPTRACKINFO* rec) = 0;
    virtual qv::HResult InsertBlock(qv::Position track, qv::Position* block, const _MPBLOCKINFO* rec) = 0;
    virtual qv::HResult InsertEvent(qv::Position track, qv::Position block, qv::Position* event,
                                    const tagMPEVENT* rec) = 0;
    // InsertEvent for each of count records in turn, the block looked up once: events[i] takes
    // the i-th new position and *done the number inserted; the first failure ends the run.
    virtual qv::HResult InsertEvents(qv::Position track, qv::Position block, const tagMPEVENT* recs,
                                     std::size_t count, qv::Position* events, std::size_t* done) = 0;
    virtual qv::HResult RemoveTrack(qv::Position track) = 0;
    virtual qv::HResult RemoveBlock(qv::Position track, qv::Position block) = 0;
    virtual qv::HResult RemoveEvent(qv::Position track, qv::Position block, qv::Position event) = 0;
    // time in host ticks.
    virtual qv::HResult MoveBlock(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time) = 0;
    virtual qv::HResult MoveEvent(const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time) = 0;

    // ---- Identity: the number of the block (level 2) or event (level 3) at pos, one that no
    // other item of the run had or will have. MP_E_POSITION when nothing is there,
    // E_INVALIDARG for another level or a null argument.
    virtual qv::HResult GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out) = 0;

    // ---- Data lock, undo and notices
    virtual qv::HResult Lock(int mode, const wchar_t* undoName) = 0;
    virtual qv::HResult Unlock(int flag) = 0;
    // Whether the last lock taken and still held is the write lock.
    virtual bool IsWriteLocked() const = 0;
    virtual qv::HResult UndoRedo(int redo) = 0;
    virtual qv::HResult GetUndoName(wchar_t** name, int redo) = 0;
    virtual qv::HResult PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos) = 0;

    // ---- Time information
    virtual qv::HResult GetTimeBase(_MPTIME_FORMAT format, int* out) = 0;
    virtual qv::HResult ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption,
                                    std::int64_t* out, _MPTIME_FORMAT to, std::uint32_t toOption) = 0;
    virtual qv::HResult TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option,
                                   std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick) = 0;
    virtual qv::HResult MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                                   _MPTIME_FORMAT format, std::uint32_t option) = 0;

    // ---- Client information
    virtual qv::HResult GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size,
                                      void* record) = 0;
    virtual qv::HResult SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record) = 0;
    virtual qv::HResult GetHostName(wchar_t** name, std::uint32_t* version) = 0;
    virtual qv::HResult GetDocumentName(wchar_t** title, wchar_t** path) = 0;

    // ---- Client services: ports
    virtual qv::HResult GetPortList(int which, _MPPORTLIST* out) = 0;
    virtual qv::HResult AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name) = 0;
    virtual qv::HResult RemovePort(std::uint32_t portId) = 0;
    virtual qv::HResult ReservedService(std::uint32_t) { return qv::hr::NotImpl; }

protected:
    CMPServiceProvider() = default;
};
