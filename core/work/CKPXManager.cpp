/*
 * Passes sequencer operations on to a service provider through two layers. The facade hands each
 * call to one of four parts (events, time, client data, services), and the part calls the
 * provider, answering with an error code when its target is absent. In the event part a level
 * number picks the track, block or event form of a call, along with the matching record and
 * position fields. Edits there first ask the provider whether the write lock is held, so a caller
 * must lock before changing anything. The free functions at the end build on the facade: they tie
 * a position to an item's serial number before removing it, and translate between port ids and
 * list indexes.
 */
#include "work/CKPXManager.h"

#include "base/TaskMemory.h"

// ---- CMPEventList

qv::HResult CMPEventList::DoWalk(Walk how, _MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                 std::uint32_t mask)
{
    // pos is required because its fields say where to walk. info and next may be null here; they
    // are passed on as null.
    if (!m_provider || !pos) return qv::hr::InvalidArg;
    CMPServiceProvider& p = *m_provider;
    switch (level) {
    case MP_LEVEL_TRACK: {
        // The record member is chosen by level, and info is tested first because no member address
        // may be formed from a null pointer.
        _MPTRACKINFO* rec = info ? &info->track : nullptr;
        switch (how) {
        // A track walk hands over the whole position. The deeper walks below pass the outer fields
        // by value and the address of their own field alone, so a block walk needs pos->track
        // filled in beforehand, and an event walk needs both track and block.
        case Walk::First: return p.GetFirstTrack(pos, rec, next, mask);
        case Walk::Last: return p.GetLastTrack(pos, rec, next, mask);
        case Walk::Next: return p.GetNextTrack(pos, rec, next, mask);
        // Prev is handled as the default, which gives each path a return. A new Walk value would
        // therefore step backwards until it gets its own case.
        default: return p.GetPrevTrack(pos, rec, next, mask);
        }
    }
    case MP_LEVEL_BLOCK: {
        _MPBLOCKINFO* rec = info ? &info->block : nullptr;
        switch (how) {
        case Walk::First: return p.GetFirstBlock(pos->track, &pos->block, rec, next, mask);
        case Walk::Last: return p.GetLastBlock(pos->track, &pos->block, rec, next, mask);
        case Walk::Next: return p.GetNextBlock(pos->track, &pos->block, rec, next, mask);
        default: return p.GetPrevBlock(pos->track, &pos->block, rec, next, mask);
        }
    }
    case MP_LEVEL_EVENT: {
        tagMPEVENT* rec = info ? &info->event : nullptr;
        switch (how) {
        case Walk::First: return p.GetFirstEvent(pos->track, pos->block, &pos->event, rec, next, mask);
        case Walk::Last: return p.GetLastEvent(pos->track, pos->block, &pos->event, rec, next, mask);
        case Walk::Next: return p.GetNextEvent(pos->track, pos->block, &pos->event, rec, next, mask);
        default: return p.GetPrevEvent(pos->track, pos->block, &pos->event, rec, next, mask);
        }
    }
    default: return qv::hr::InvalidArg;
    }
}

// The four walk calls differ only in the direction they give DoWalk, so the null checks and the
// choice by level are kept in one place.
qv::HResult CMPEventList::GetFirst(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                   std::uint32_t mask)
{
    return DoWalk(Walk::First, pos, level, info, next, mask);
}

qv::HResult CMPEventList::GetLast(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                  std::uint32_t mask)
{
    return DoWalk(Walk::Last, pos, level, info, next, mask);
}

// pos is both input and output: it names the item to step from, and the provider gets the address
// of the field it can move on. A caller that still needs the old position must copy it first.
qv::HResult CMPEventList::GetNext(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                  std::uint32_t mask)
{
    return DoWalk(Walk::Next, pos, level, info, next, mask);
}

qv::HResult CMPEventList::GetPrev(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                  std::uint32_t mask)
{
    return DoWalk(Walk::Prev, pos, level, info, next, mask);
}

// Unlike the walks, this passes the position fields by value at all three levels, so pos is left
// unchanged. Reading does not ask for the write lock.
qv::HResult CMPEventList::GetInfo(_MPPOSITION* pos, int level, MpInfoBuffer* info, std::uint32_t flags)
{
    if (!m_provider || !pos) return qv::hr::InvalidArg;
    switch (level) {
    case MP_LEVEL_TRACK: return m_provider->GetTrackInfo(pos->track, info ? &info->track : nullptr, flags);
    case MP_LEVEL_BLOCK:
        return m_provider->GetBlockInfo(pos->track, pos->block, info ? &info->block : nullptr, flags);
    case MP_LEVEL_EVENT:
        return m_provider->GetEventInfo(pos->track, pos->block, pos->event, info ? &info->event : nullptr, flags);
    default: return qv::hr::InvalidArg;
    }
}

// Gate for the editing calls. Ok also means that m_provider is set, which is why those calls use
// the pointer afterwards without testing it again. A missing provider gives InvalidArg, and a
// provider that is not write-locked gives Fail.
qv::HResult CMPEventList::CanChange() const
{
    if (!m_provider) return qv::hr::InvalidArg;
    return m_provider->IsWriteLocked() ? qv::hr::Ok : qv::hr::Fail;
}

// The lock is tested before the arguments, so a null pos without the lock reports Fail, not
// InvalidArg. The provider receives the item's own field by address and can change it, so callers
// should go on with pos as it stands after the call rather than with an earlier copy.
qv::HResult CMPEventList::SetInfo(_MPPOSITION* pos, int level, const MpInfoBuffer* rec, std::uint32_t mask)
{
    if (const qv::HResult r = CanChange(); qv::Failed(r)) return r;
    if (!pos) return qv::hr::InvalidArg;
    switch (level) {
    case MP_LEVEL_TRACK: return m_provider->SetTrackInfo(pos, rec ? &rec->track : nullptr, mask);
    case MP_LEVEL_BLOCK: return m_provider->SetBlockInfo(pos->track, &pos->block, rec ? &rec->block : nullptr, mask);
    case MP_LEVEL_EVENT:
        return m_provider->SetEventInfo(pos->track, pos->block, &pos->event, rec ? &rec->event : nullptr, mask);
    default: return qv::hr::InvalidArg;
    }
}

// For a block, pos->track must name the track to insert into; for an event, pos->block must be set
// too. The level's own field goes by address, so the provider can report where the new item is. A
// null rec is passed on as null.
qv::HResult CMPEventList::Insert(_MPPOSITION* pos, int level, const MpInfoBuffer* rec)
{
    if (const qv::HResult r = CanChange(); qv::Failed(r)) return r;
    if (!pos) return qv::hr::InvalidArg;
    switch (level) {
    case MP_LEVEL_TRACK: return m_provider->InsertTrack(pos, rec ? &rec->track : nullptr);
    case MP_LEVEL_BLOCK: return m_provider->InsertBlock(pos->track, &pos->block, rec ? &rec->block : nullptr);
    case MP_LEVEL_EVENT:
        return m_provider->InsertEvent(pos->track, pos->block, &pos->event, rec ? &rec->event : nullptr);
    default: return qv::hr::InvalidArg;
    }
}

qv::HResult CMPEventList::InsertEvents(const _MPPOSITION& at, const tagMPEVENT* recs, std::size_t count,
                                       qv::Position* events, std::size_t* done)
{
    // Cleared before the lock test, so that a refused call reports 0 inserted events and not
    // whatever the caller's variable held.
    if (done) *done = 0;
    if (const qv::HResult r = CanChange(); qv::Failed(r)) return r;
    // The track and block of at choose the destination; its event field is not used. The caller
    // reads done to learn how far a call got.
    return m_provider->InsertEvents(at.track, at.block, recs, count, events, done);
}

qv::HResult CMPEventList::Move(int level, const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time,
                               _MPTIME_FORMAT format)
{
    if (const qv::HResult r = CanChange(); qv::Failed(r)) return r;
    // Tracks cannot be moved, so that level is turned away before any time is converted.
    if (level != MP_LEVEL_BLOCK && level != MP_LEVEL_EVENT) return qv::hr::InvalidArg;
    // The provider's move calls are given ticks, so the caller's time is converted from its own
    // format first. If that fails, nothing is moved and the result is Fail, whatever code the
    // conversion returned.
    std::int64_t ticks = 0;
    if (qv::Failed(m_provider->ConvertTime(time, format, 0, &ticks, MPTF_TICKS, 0))) return qv::hr::Fail;
    return level == MP_LEVEL_BLOCK ? m_provider->MoveBlock(from, to, ticks) : m_provider->MoveEvent(from, to, ticks);
}

// The fields go by value, so pos still holds the removed item's place afterwards. It must not be
// used as a starting point for GetNext; fetch the neighbour before removing.
qv::HResult CMPEventList::Remove(int level, _MPPOSITION* pos)
{
    if (const qv::HResult r = CanChange(); qv::Failed(r)) return r;
    if (!pos) return qv::hr::InvalidArg;
    switch (level) {
    case MP_LEVEL_TRACK: return m_provider->RemoveTrack(pos->track);
    case MP_LEVEL_BLOCK: return m_provider->RemoveBlock(pos->track, pos->block);
    case MP_LEVEL_EVENT: return m_provider->RemoveEvent(pos->track, pos->block, pos->event);
    default: return qv::hr::InvalidArg;
    }
}

// A query, so no write lock is asked for. Without a provider it answers InvalidArg like the other
// item calls, whereas the calls from Lock onwards answer Fail.
qv::HResult CMPEventList::GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out)
{
    if (!m_provider) return qv::hr::InvalidArg;
    return m_provider->GetItemSerial(level, pos, out);
}

// The lock is state of the provider, not of this class. CanChange asks for it afresh before each
// edit, so nothing here has to be kept in step when a lock is taken or given up.
qv::HResult CMPEventList::Lock(int mode, const wchar_t* undoName)
{
    return m_provider ? m_provider->Lock(mode, undoName) : qv::hr::Fail;
}

qv::HResult CMPEventList::Unlock(int flag)
{
    return m_provider ? m_provider->Unlock(flag) : qv::hr::Fail;
}

qv::HResult CMPEventList::PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos)
{
    return m_provider ? m_provider->PostClientNotice(kind, action, mask, pos) : qv::hr::Fail;
}

qv::HResult CMPEventList::GetUndoName(wchar_t** name, int redo)
{
    return m_provider ? m_provider->GetUndoName(name, redo) : qv::hr::Fail;
}

// This does not pass through CanChange, although it alters the document; whether a lock is needed
// is left to the provider's answer.
qv::HResult CMPEventList::UndoRedo(int redo)
{
    return m_provider ? m_provider->UndoRedo(redo) : qv::hr::Fail;
}

// ---- CMPTimeInfo, CMPClientInfo, CMPClientServices: E_FAIL without provider

qv::HResult CMPTimeInfo::ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption,
                                     std::int64_t* out, _MPTIME_FORMAT to, std::uint32_t toOption)
{
    // CMPEventList::Move calls the provider's conversion directly, so moving items does not depend
    // on this part being present.
    return m_provider ? m_provider->ConvertTime(time, from, fromOption, out, to, toOption) : qv::hr::Fail;
}

// The format and option describe the time going in. In MeasToTime, the opposite direction, they
// describe the time coming out, so a round trip must use the same pair in both calls.
qv::HResult CMPTimeInfo::TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option,
                                    std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick)
{
    return m_provider ? m_provider->TimeToMeas(time, format, option, measure, beat, tick) : qv::hr::Fail;
}

qv::HResult CMPTimeInfo::MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick,
                                    std::int64_t* out, _MPTIME_FORMAT format, std::uint32_t option)
{
    return m_provider ? m_provider->MeasToTime(measure, beat, tick, out, format, option) : qv::hr::Fail;
}

qv::HResult CMPTimeInfo::GetTimeBase(_MPTIME_FORMAT format, int* out)
{
    return m_provider ? m_provider->GetTimeBase(format, out) : qv::hr::Fail;
}

// record is untyped and is passed on unchecked together with kind and size. The caller must make
// sure that size matches the memory behind record.
qv::HResult CMPClientInfo::GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size,
                                         void* record)
{
    return m_provider ? m_provider->GetClientInfo(kind, time, start, size, record) : qv::hr::Fail;
}

qv::HResult CMPClientInfo::SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record)
{
    return m_provider ? m_provider->SetClientInfo(kind, time, size, record) : qv::hr::Fail;
}

qv::HResult CMPClientInfo::GetHostName(wchar_t** name, std::uint32_t* version)
{
    return m_provider ? m_provider->GetHostName(name, version) : qv::hr::Fail;
}

qv::HResult CMPClientInfo::GetDocumentName(wchar_t** title, wchar_t** path)
{
    return m_provider ? m_provider->GetDocumentName(title, path) : qv::hr::Fail;
}

// On success the caller has to release the list: the name of each port and the array itself come
// from task memory, as VisitPorts below shows.
qv::HResult CMPClientServices::GetPortList(int kind, _MPPORTLIST* out)
{
    return m_provider ? m_provider->GetPortList(kind, out) : qv::hr::Fail;
}

qv::HResult CMPClientServices::AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name)
{
    return m_provider ? m_provider->AddPort(portId, driverId, name) : qv::hr::Fail;
}

qv::HResult CMPClientServices::RemovePort(std::uint32_t portId)
{
    return m_provider ? m_provider->RemovePort(portId) : qv::hr::Fail;
}

qv::HResult CMPClientServices::ReservedService(std::uint32_t value)
{
    return m_provider ? m_provider->ReservedService(value) : qv::hr::Fail;
}

// ---- CKPXManager: each operation to its part

#define QV_FORWARD(part, call) return part ? part->call : qv::hr::Fail

// QV_FORWARD contains the return statement, so nothing placed after it in a function would run. An
// absent part gives Fail, while a part that is present but has no provider gives InvalidArg for
// this call; the two codes tell the cases apart.
qv::HResult CKPXManager::GetFirst(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                  std::uint32_t mask)
{
    QV_FORWARD(m_events, GetFirst(pos, level, info, next, mask));
}
qv::HResult CKPXManager::GetLast(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                 std::uint32_t mask)
{
    QV_FORWARD(m_events, GetLast(pos, level, info, next, mask));
}
qv::HResult CKPXManager::GetNext(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                 std::uint32_t mask)
{
    QV_FORWARD(m_events, GetNext(pos, level, info, next, mask));
}
qv::HResult CKPXManager::GetPrev(_MPPOSITION* pos, int level, MpInfoBuffer* info, qv::Position* next,
                                 std::uint32_t mask)
{
    QV_FORWARD(m_events, GetPrev(pos, level, info, next, mask));
}
qv::HResult CKPXManager::GetInfo(_MPPOSITION* pos, int level, MpInfoBuffer* info, std::uint32_t flags)
{
    QV_FORWARD(m_events, GetInfo(pos, level, info, flags));
}
qv::HResult CKPXManager::SetInfo(_MPPOSITION* pos, int level, const MpInfoBuffer* rec, std::uint32_t mask)
{
    QV_FORWARD(m_events, SetInfo(pos, level, rec, mask));
}
qv::HResult CKPXManager::Insert(_MPPOSITION* pos, int level, const MpInfoBuffer* rec)
{
    QV_FORWARD(m_events, Insert(pos, level, rec));
}
qv::HResult CKPXManager::InsertEvents(const _MPPOSITION& at, const tagMPEVENT* recs, std::size_t count,
                                      qv::Position* events, std::size_t* done)
{
    // The event part clears done as well, but it is not reached when m_events is null, so the
    // count has to be cleared here too.
    if (done) *done = 0;
    QV_FORWARD(m_events, InsertEvents(at, recs, count, events, done));
}
qv::HResult CKPXManager::Move(int level, const _MPPOSITION* from, _MPPOSITION* to, std::int64_t time,
                              _MPTIME_FORMAT format)
{
    QV_FORWARD(m_events, Move(level, from, to, time, format));
}
qv::HResult CKPXManager::Reserved1(int a, void* b, void* c, void* d, std::int64_t e, std::uint32_t f)
{
    QV_FORWARD(m_events, Reserved1(a, b, c, d, e, f));
}
qv::HResult CKPXManager::Remove(int level, _MPPOSITION* pos)
{
    QV_FORWARD(m_events, Remove(level, pos));
}
qv::HResult CKPXManager::GetItemSerial(int level, const _MPPOSITION* pos, std::uint64_t* out)
{
    QV_FORWARD(m_events, GetItemSerial(level, pos, out));
}
// Locking belongs to the event part. Without that part the facade can neither lock nor edit,
// though the time, client and service calls may still work.
qv::HResult CKPXManager::Lock(int mode, const wchar_t* undoName)
{
    QV_FORWARD(m_events, Lock(mode, undoName));
}
qv::HResult CKPXManager::Unlock(int flag)
{
    QV_FORWARD(m_events, Unlock(flag));
}
qv::HResult CKPXManager::PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos)
{
    QV_FORWARD(m_events, PostClientNotice(kind, action, mask, pos));
}
qv::HResult CKPXManager::GetUndoName(wchar_t** name, int redo)
{
    QV_FORWARD(m_events, GetUndoName(name, redo));
}
qv::HResult CKPXManager::UndoRedo(int redo)
{
    QV_FORWARD(m_events, UndoRedo(redo));
}
// From here the calls go to m_time, then m_client and m_services. The parts are tested separately,
// so one may be absent without disabling the others.
qv::HResult CKPXManager::ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption,
                                     std::int64_t* out, _MPTIME_FORMAT to, std::uint32_t toOption)
{
    QV_FORWARD(m_time, ConvertTime(time, from, fromOption, out, to, toOption));
}
qv::HResult CKPXManager::TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option,
                                    std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick)
{
    QV_FORWARD(m_time, TimeToMeas(time, format, option, measure, beat, tick));
}
qv::HResult CKPXManager::MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                                    _MPTIME_FORMAT format, std::uint32_t option)
{
    QV_FORWARD(m_time, MeasToTime(measure, beat, tick, out, format, option));
}
qv::HResult CKPXManager::GetTimeBase(_MPTIME_FORMAT format, int* out)
{
    QV_FORWARD(m_time, GetTimeBase(format, out));
}
qv::HResult CKPXManager::GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size,
                                       void* record)
{
    QV_FORWARD(m_client, GetClientInfo(kind, time, start, size, record));
}
qv::HResult CKPXManager::SetClientInfo(const qv::Guid* kind, std::int64_t time, int size, void* record)
{
    QV_FORWARD(m_client, SetClientInfo(kind, time, size, record));
}
qv::HResult CKPXManager::GetHostName(wchar_t** name, std::uint32_t* version)
{
    QV_FORWARD(m_client, GetHostName(name, version));
}
qv::HResult CKPXManager::GetDocumentName(wchar_t** title, wchar_t** path)
{
    QV_FORWARD(m_client, GetDocumentName(title, path));
}
// VisitPorts relies on this call to fill the list that the port lookups below go through.
qv::HResult CKPXManager::GetPortList(int kind, _MPPORTLIST* out)
{
    QV_FORWARD(m_services, GetPortList(kind, out));
}
qv::HResult CKPXManager::AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name)
{
    QV_FORWARD(m_services, AddPort(portId, driverId, name));
}
qv::HResult CKPXManager::RemovePort(std::uint32_t portId)
{
    QV_FORWARD(m_services, RemovePort(portId));
}
qv::HResult CKPXManager::ReservedService(std::uint32_t value)
{
    QV_FORWARD(m_services, ReservedService(value));
}

#undef QV_FORWARD

namespace {

// Calls visit(index, port) for every port of the host's port list (kind 1) and frees the
// list; false without facade or list.
template <class Visit>
bool VisitPorts(CKPXManager* facade, Visit visit)
{
    if (!facade) return false;
    // Zeroed first, so that count and ports have defined values even if the call fills in only
    // part of the structure.
    _MPPORTLIST list{};
    // Nothing is released on this path; the list is taken over only after success.
    if (qv::Failed(facade->GetPortList(1, &list))) return false;
    // The loop has no early exit because each port's name must be freed, even once a visitor has
    // found what it wants. Testing list.ports covers a count above 0 that comes without an array.
    for (std::uint32_t i = 0; i < list.count && list.ports; ++i) {
        // The visitor runs before the name is released, so it may read port.name during the call
        // but must copy it to keep it.
        visit(i, list.ports[i]);
        qv::TaskMemory::Free(list.ports[i].name);
    }
    // The array goes last, since the name pointers freed in the loop are stored in it.
    qv::TaskMemory::Free(list.ports);
    return true;
}

} // namespace

// Records a position together with the serial of the item now found there, so that a later removal
// can tell whether the same item is still in place. A serial of 0 means the item could not be
// identified, and MpRemoveRef refuses such a reference.
MpItemRef MpRefAt(CKPXManager* facade, int level, const _MPPOSITION& pos)
{
    MpItemRef ref{level, pos, 0};
    std::uint64_t serial = 0;
    if (facade && qv::Succeeded(facade->GetItemSerial(level, &pos, &serial))) ref.serial = serial;
    return ref;
}

// A position can come to mean another item after edits, so the serial is read again first. If the
// reference holds 17 and the position now yields 23, the result is MP_E_POSITION and nothing is
// removed.
qv::HResult MpRemoveRef(CKPXManager* facade, const MpItemRef& ref)
{
    if (!facade) return qv::hr::Fail;
    std::uint64_t now = 0;
    // The test for 0 is needed besides the comparison: a reference whose serial could not be read
    // holds 0 and would otherwise match an unidentified item.
    if (qv::Failed(facade->GetItemSerial(ref.level, &ref.pos, &now)) || now == 0 || now != ref.serial)
        return MP_E_POSITION;
    // Remove takes a pointer to a position it may write to, while ref is const, hence the copy.
    // The write lock is still required, and without it Remove answers Fail even though the serial
    // matched.
    _MPPOSITION pos = ref.pos;
    return facade->Remove(ref.level, &pos);
}

// Gives the place of a port id in the host's list. With ids 5, 9, 9 a search for 9 gives 1,
// because the first match wins.
std::uint32_t MpPortIndexOf(CKPXManager* facade, std::uint32_t portId)
{
    std::uint32_t index = 0;
    bool found = false;
    VisitPorts(facade, [&](std::uint32_t i, const auto& port) {
        // found keeps a later duplicate from replacing the first hit, since the visit runs on to
        // the end of the list.
        if (!found && port.portId == portId) {
            index = i;
            found = true;
        }
    });
    // Keeps the result within 0 to 255. An unknown id, an unavailable list and a port beyond index
    // 255 all give 0, which is also the index of the first port, so the caller cannot tell these
    // cases apart from the result.
    return found && index < 256 ? index : 0;
}

// The reverse lookup, without the limit of 256. An index past the end, or no list, leaves the id
// at 0; with ids 5, 9, 9, index 2 gives 9 and index 3 gives 0. Because duplicates resolve to the
// first match, going from index 2 to the id and back gives 1.
std::uint32_t MpPortIdAt(CKPXManager* facade, std::uint32_t index)
{
    std::uint32_t id = 0;
    VisitPorts(facade, [&](std::uint32_t i, const auto& port) {
        if (i == index) id = port.portId;
    });
    return id;
}
