// The engine's host-service facade and its four parts.
//
// The engine reaches the song only through CKPXManager: walks and reads of tracks, blocks and
// events, their changes under the host's write lock, time conversions, song information and
// the port list. Each operation goes to one of four parts, which forward it to the song
// host's service provider (CMPServiceProvider, implemented by the host's CPluginManager).
// The facade owns none of its parts and the parts do not own the provider: the song document
// creates and deletes all of them. Engine objects hold the facade, never owning it.
#pragma once

#include "work/CMPServiceProvider.h"
#include "work/MpRecords.h"

#include <cstddef>
#include <cstdint>

// Event list: walks, reads, changes, the data lock and undo. The level operations answer
// E_INVALIDARG without a provider or for a level other than 1-3; changes need the write lock.
class CMPEventList {
public:
    explicit CMPEventList(CMPServiceProvider* provider = nullptr) : m_provider(provider) {}
    virtual ~CMPEventList() = default;

    qv::HResult GetFirst(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetLast(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetNext(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetPrev(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetInfo(_MPPOSITION* pos, int level, MpInfoBuffer* info, std::uint32_t flags);
    qv::HResult SetInfo(_MPPOSITION* pos, int level, const MpInfoBuffer* rec, std::uint32_t mask);
    qv::HResult Insert(_MPPOSITION* pos, int level, const MpInfoBuffer* rec);
    // Events into the block at (at.track, at.block) (CMPServiceProvider::InsertEvents).
    qv::HResult InsertEvents(const _MPPOSITION& at, const tagMPEVENT* recs, std::size_t count, qv::Position* events,
                             std::size_t* done);
    // from and to are position triples; time in the given format, converted to ticks first.
    qv::HResult Move(int level, const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time, _MPTIME_FORMAT format);
    qv::HResult Reserved1(int, void*, void*, void*, std::int64_t, std::uint32_t) { return qv::hr::NotImpl; }
    qv::HResult Remove(int level, _MPPOSITION* pos);
    qv::HResult GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out);
    qv::HResult Lock(int mode, const wchar_t* undoName);
    qv::HResult Unlock(int flag);
    qv::HResult PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos);
    qv::HResult GetUndoName(wchar_t** name, int redo);
    qv::HResult UndoRedo(int redo);

private:
    enum class Walk { First, Last, Next, Prev };
    qv::HResult DoWalk(Walk how, _MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                       std::uint32_t mask);
    // E_INVALIDARG without provider, E_FAIL without the write lock, else S_OK.
    qv::HResult CanChange() const;

    CMPServiceProvider* m_provider;  // not owned
};

// Time information: conversions and the time base.
class CMPTimeInfo {
public:
    explicit CMPTimeInfo(CMPServiceProvider* provider = nullptr) : m_provider(provider) {}
    virtual ~CMPTimeInfo() = default;

    qv::HResult ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption, std::int64_t* out,
                            _MPTIME_FORMAT to, std::uint32_t toOption);
    qv::HResult TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option, std::uint32_t* measure,
                           std::uint32_t* beat, std::uint32_t* tick);
    qv::HResult MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                           _MPTIME_FORMAT format, std::uint32_t option);
    qv::HResult GetTimeBase(_MPTIME_FORMAT format, int* out);

private:
    CMPServiceProvider* m_provider;  // not owned
};

// Client information: song information by kind, host and document names.
class CMPClientInfo {
public:
    explicit CMPClientInfo(CMPServiceProvider* provider = nullptr) : m_provider(provider) {}
    virtual ~CMPClientInfo() = default;

    qv::HResult GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size, void* record);
    qv::HResult SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record);
    qv::HResult GetHostName(wchar_t** name, std::uint32_t* version);
    qv::HResult GetDocumentName(wchar_t** title, wchar_t** path);

private:
    CMPServiceProvider* m_provider;  // not owned
};

// Client services: the MIDI port list.
class CMPClientServices {
public:
    explicit CMPClientServices(CMPServiceProvider* provider = nullptr) : m_provider(provider) {}
    virtual ~CMPClientServices() = default;

    qv::HResult GetPortList(int kind, _MPPORTLIST* out);
    qv::HResult AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name);
    qv::HResult RemovePort(std::uint32_t portId);
    qv::HResult ReservedService(std::uint32_t value);

private:
    CMPServiceProvider* m_provider;  // not owned
};

// The facade: every operation goes to its part, E_FAIL when that part is missing.
class CKPXManager {
public:
    CKPXManager() = default;
    CKPXManager(CMPEventList* events, CMPTimeInfo* time, CMPClientInfo* client, CMPClientServices* services)
        : m_events(events), m_time(time), m_client(client), m_services(services)
    {
    }
    virtual ~CKPXManager() = default;

    qv::HResult GetFirst(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetLast(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetNext(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetPrev(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next, std::uint32_t mask);
    qv::HResult GetInfo(_MPPOSITION* pos, int level, MpInfoBuffer* info, std::uint32_t flags);
    qv::HResult SetInfo(_MPPOSITION* pos, int level, const MpInfoBuffer* rec, std::uint32_t mask);
    qv::HResult Insert(_MPPOSITION* pos, int level, const MpInfoBuffer* rec);
    // Events into the block at (at.track, at.block) (CMPServiceProvider::InsertEvents).
    qv::HResult InsertEvents(const _MPPOSITION& at, const tagMPEVENT* recs, std::size_t count, qv::Position* events,
                             std::size_t* done);
    qv::HResult Move(int level, const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time, _MPTIME_FORMAT format);
    qv::HResult Reserved1(int a, void* b, void* c, void* d, std::int64_t e, std::uint32_t f);
    qv::HResult Remove(int level, _MPPOSITION* pos);
    // The block's or event's number (CMPServiceProvider::GetItemSerial).
    qv::HResult GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out);
    qv::HResult Lock(int mode, const wchar_t* undoName);
    qv::HResult Unlock(int flag);
    qv::HResult PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos);
    qv::HResult GetUndoName(wchar_t** name, int redo);
    qv::HResult UndoRedo(int redo);

    qv::HResult ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption, std::int64_t* out,
                            _MPTIME_FORMAT to, std::uint32_t toOption);
    qv::HResult TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option, std::uint32_t* measure,
                           std::uint32_t* beat, std::uint32_t* tick);
    qv::HResult MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                           _MPTIME_FORMAT format, std::uint32_t option);
    qv::HResult GetTimeBase(_MPTIME_FORMAT format, int* out);

    qv::HResult GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size, void* record);
    qv::HResult SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record);
    qv::HResult GetHostName(wchar_t** name, std::uint32_t* version);
    qv::HResult GetDocumentName(wchar_t** title, wchar_t** path);

    qv::HResult GetPortList(int kind, _MPPORTLIST* out);
    qv::HResult AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name);
    qv::HResult RemovePort(std::uint32_t portId);
    qv::HResult ReservedService(std::uint32_t value);

private:
    CMPEventList* m_events = nullptr;         // not owned
    CMPTimeInfo* m_time = nullptr;            // not owned
    CMPClientInfo* m_client = nullptr;        // not owned
    CMPClientServices* m_services = nullptr;  // not owned
};

// A block (level 2) or event (level 3) named by its position and its number, so that a later
// item at a reused position is never taken for it. Lists that keep host items to change or
// remove them later keep these.
struct MpItemRef {
    int level = MP_LEVEL_EVENT;
    _MPPOSITION pos{};
    std::uint64_t serial = 0;  // 0: nothing was there when the reference was taken
};
// A reference to the item at pos as it is now.
MpItemRef MpRefAt(CKPXManager* facade, int level, const _MPPOSITION& pos);
// Removes the item ref names when it is still at its position; MP_E_POSITION when another item
// or none is there now, E_FAIL without facade.
qv::HResult MpRemoveRef(CKPXManager* facade, const MpItemRef& ref);

// The index of the port with that id in the host's port list (kind 1), as the engine numbers
// ports; 0 without facade or list, or when the id is not in it.
std::uint32_t MpPortIndexOf(CKPXManager* facade, std::uint32_t portId);
// The id of the port at that index of the same list; 0 without facade or list, or when the
// index is outside it.
std::uint32_t MpPortIdAt(CKPXManager* facade, std::uint32_t index);
