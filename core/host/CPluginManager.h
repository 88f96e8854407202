// The host-service object of a track or of the document.
//
// Every track owns one, which nothing calls; the document's own manager serves the engine: its
// data lock (write mode opens an undo group, so a whole write-back is one undo step), undo and
// redo with the names of the steps, and the port services over the document's output port map
// and the application's input port map. Without a document every service fails.
#pragma once

#include "base/Guid.h"
#include "base/Result.h"
#include "host/CPluginList.h"
#include "host/CReadWriteLock.h"

#include <cstdint>

class CQuorvelDoc;
struct _MPPORTLIST;

class CPluginManager {
public:
    CPluginManager() = default;
    CPluginManager(CQuorvelDoc* doc, std::int32_t value) : m_doc(doc), m_value(value) {}
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;
    ~CPluginManager();

    CQuorvelDoc* GetDocument() const { return m_doc; }
    void SetDocument(CQuorvelDoc* doc) { m_doc = doc; }
    std::int32_t GetValue() const { return m_value; }
    CPluginList& GetPluginList() { return m_plugins; }

    // Mode 0 read access; mode 1 write access with an undo group named undoName (E_POINTER
    // without a name; E_FAIL, nothing held, when the document refuses the group). Other modes
    // E_INVALIDARG. Not recursive; released by the same thread with Unlock.
    qv::HResult Lock(int mode, const wchar_t* undoName);
    // After write access closes the group first: S_OK, or MP_S_UNLOCKED when flag is FALSE.
    qv::HResult Unlock(int flag);
    // Undoes the last step (FALSE) or redoes the next (TRUE); E_FAIL when there is none.
    qv::HResult UndoRedo(int redo);
    // The name of the step undo or redo would apply, in task memory, or null; S_OK.
    qv::HResult GetUndoName(wchar_t** name, int redo);

    // which non-zero: the document's output ports, 0: the application's input ports. The
    // caller frees every name and the array.
    qv::HResult GetPortList(int which, _MPPORTLIST* out);
    // Finds the output port of a non-zero driver id, or adds a port made through the services.
    // name holds null or a task-memory string.
    qv::HResult AddPort(std::uint32_t* portId, qv::Guid* driverId, wchar_t** name);
    // Removes an output port added through the services (MP_E_PORTKIND for any other id).
    qv::HResult RemovePort(std::uint32_t portId);

private:
    CQuorvelDoc* m_doc = nullptr;
    std::int32_t m_value = 0;
    CPluginList m_plugins;
    CReadWriteLock m_lock;
};

// Opens an undo group for one change made outside the write lock; a change made under the
// write lock joins the open group. Closed on every way out.
class CUndoBracket {
public:
    explicit CUndoBracket(CQuorvelDoc* doc) : m_doc(doc) {}
    CUndoBracket(const CUndoBracket&) = delete;
    CUndoBracket& operator=(const CUndoBracket&) = delete;
    ~CUndoBracket() { Close(); }

    void Open(const qv::ByteString& name);
    void Close();

private:
    CQuorvelDoc* m_doc;
    int m_opened = 0;
};
