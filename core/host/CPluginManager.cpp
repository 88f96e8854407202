/*
 * Serves the document's lock, undo and MIDI port calls, and the bracket that groups single changes
 * for undo. Lock takes the read/write lock first and opens the undo group second, and Unlock
 * closes the group before it releases the lock, so a group begins and ends under write access. The
 * port methods work on the document's output port map, apart from the listing of input ports,
 * which reads the application's. Names are code-page byte strings on the host side and wide
 * task-memory strings on the caller's side. CUndoBracket looks at the undo level, so a change made
 * inside a group that is already open adds none of its own.
 */
#include "host/CPluginManager.h"

#include "base/Cp932.h"
#include "base/TaskMemory.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "work/MpRecords.h"

#include <new>
#include <random>

namespace {

// The name of a port added without one.
constexpr const char* kDefaultPortName = "Port";

wchar_t* DupName(const qv::ByteString& name)
{
    return qv::TaskMemory::DupWide(qv::Cp932::ToWide(name));
}

// A fresh driver id from a random source; all zero when there is none.
qv::Guid NewDriverId()
{
    qv::Guid g;
    try {
        // Four 32-bit draws fill the 128 bits. A second draw of 0x12345678 gives data2 0x5678 and
        // data3 0x1234; a later draw of 0xAABBCCDD goes into data4 low byte first, as DD CC BB AA.
        std::random_device rd;
        g.data1 = rd();
        const std::uint32_t w = rd();
        g.data2 = static_cast<std::uint16_t>(w);
        g.data3 = static_cast<std::uint16_t>(w >> 16);
        for (int i = 0; i < 8; i += 4) {
            const std::uint32_t v = rd();
            for (int j = 0; j < 4; ++j) g.data4[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
        }
    } catch (...) {
        // A source that throws midway has filled part of the id, so the whole id is reset.
        g = qv::Guid{};
    }
    return g;
}

} // namespace

CPluginManager::~CPluginManager()
{
    m_plugins.RemoveAll();
    m_lock.Close();
}

int CPluginManager::RegisterPlugins(const qv::ByteString&) const
{
    return 0;
}

qv::HResult CPluginManager::Activate(int mode)
{
    if (!m_doc) return qv::hr::Fail;
    m_mode = mode;
    m_active = true;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::Lock(int mode, const wchar_t* undoName)
{
    if (!m_doc) return qv::hr::Fail;
    if (mode == 0) {
        m_lock.Lock(0);
        return qv::hr::Ok;
    }
    if (mode != 1) return qv::hr::InvalidArg;
    // Checked before the lock is taken, so this refusal leaves nothing to release.
    if (!undoName) return qv::hr::Pointer;
    m_lock.Lock(1);
    if (!m_doc->BeginUndoGroup(qv::Cp932::FromWide(undoName))) {
        m_lock.Unlock();
        return qv::hr::Fail;
    }
    m_writeHeld = true;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::Unlock(int flag)
{
    if (!m_doc) return qv::hr::Fail;
    qv::HResult result = qv::hr::Ok;
    const CReadWriteLock::Held held = m_lock.HeldByCaller();
    if (held == CReadWriteLock::Held::Nothing) return qv::hr::Fail;  // another thread's share stays
    if (held == CReadWriteLock::Held::Write) {
        // Closed while write access is still held, so no other writer can add its changes to this
        // group.
        m_doc->EndUndoGroup();
        if (!flag) result = MP_S_UNLOCKED;
    }
    if (!m_lock.Unlock()) return qv::hr::Fail;  // nothing was held
    m_writeHeld = false;
    return result;
}

qv::HResult CPluginManager::UndoRedo(int redo)
{
    if (!m_doc) return qv::hr::Fail;
    return (redo ? m_doc->Redo() : m_doc->Undo()) ? qv::hr::Ok : qv::hr::Fail;
}

qv::HResult CPluginManager::GetUndoName(wchar_t** name, int redo)
{
    if (!m_doc) return qv::hr::Fail;
    if (!name) return qv::hr::InvalidArg;
    *name = nullptr;
    qv::ByteString step;
    if (redo ? m_doc->GetRedoName(step) : m_doc->GetUndoName(step)) *name = DupName(step);
    return qv::hr::Ok;
}

qv::HResult CPluginManager::PostClientNotice(int kind, int action, std::uint32_t mask, const _MPPOSITION* pos)
{
    return m_doc ? m_doc->PostClientNotice(kind, action, mask, pos) : qv::hr::Fail;
}

qv::HResult CPluginManager::GetPortList(int which, _MPPORTLIST* out)
{
    if (!out) return qv::hr::InvalidArg;
    out->count = 0;
    out->ports = nullptr;
    const CMidiPortMap* map = nullptr;
    if (m_doc) map = which ? m_doc->GetOutPortMap() : GetQuorvelApp().GetInPortMap();
    if (!map) return qv::hr::Ok;
    // The count and the reads below use the same filter, so indexes 0 to count - 1 run over the
    // ports that were counted.
    const int count = map->CountActive(kPortDevice | kPortAdded);
    out->count = static_cast<std::uint32_t>(count);
    if (count == 0) return qv::hr::Ok;
    auto* ports = static_cast<_MPPORTINFO*>(qv::TaskMemory::Alloc(sizeof(_MPPORTINFO) * out->count));
    if (!ports) return qv::hr::Fail;
    for (int i = 0; i < count; ++i) {
        MidiPortInfo info;
        ports[i].portId = map->GetInfoByIndex(i, kPortDevice | kPortAdded, info);
        ports[i].driverId = info.driverId;
        ports[i].name = DupName(info.name);
    }
    out->ports = ports;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name)
{
    CMidiPortMap* map = m_doc ? m_doc->GetOutPortMap() : nullptr;
    if (!map) return qv::hr::Fail;
    if (!portId || !driverId || !name) return qv::hr::InvalidArg;
    // An id that matches no port is no error: control falls through, a port is added, and the
    // caller's id is overwritten with the new one.
    if (!(*driverId == qv::Guid{})) {
        for (const auto& [id, port] : map->GetPorts()) {
            if (!(port->Info().driverId == *driverId)) continue;
            *portId = id;
            if (*name)
                port->SetName(qv::Cp932::FromWide(*name));
            else
                *name = DupName(port->Info().name);
            return qv::hr::Ok;
        }
    }
    std::unique_ptr<CMidiPort> port(new (std::nothrow) CMidiPort());
    if (!port) return qv::hr::Fail;
    MidiPortInfo& info = port->Info();
    info.name = (*name && **name) ? qv::Cp932::FromWide(*name) : qv::ByteString(kDefaultPortName);
    info.driverId = NewDriverId();
    info.kind = kPortAdded;
    info.enabled = 1;
    info.available = 1;
    // Copied now because info refers into the port, which is handed to the map below.
    const qv::ByteString used = info.name;
    const qv::Guid newId = info.driverId;
    const std::uint32_t id = map->AddPort(std::move(port));
    if (id == 0) return qv::hr::Fail;
    *portId = id;
    // The caller's string is replaced, so it is released first. The earlier failure returns leave
    // it, the id and the driver id untouched.
    qv::TaskMemory::Free(*name);
    *name = DupName(used);
    *driverId = newId;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::RemovePort(std::uint32_t portId)
{
    CMidiPortMap* map = m_doc ? m_doc->GetOutPortMap() : nullptr;
    if (!map) return qv::hr::Fail;
    const CMidiPort* port = map->Lookup(portId);
    if (!port || port->Info().kind != kPortAdded) return MP_E_PORTKIND;
    return map->RemovePort(portId, true) ? qv::hr::Ok : qv::hr::Fail;
}

void CUndoBracket::Open(const char* name)
{
    if (m_doc && m_doc->GetUndoLevel() < 1 && m_doc->BeginUndoGroup(name)) m_opened = 1;
}

void CUndoBracket::Close()
{
    if (!m_opened) return;
    // Cleared before the group ends, so an explicit Close followed by the destructor ends the
    // group once.
    m_opened = 0;
    m_doc->EndUndoGroup();
}
