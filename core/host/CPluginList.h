// Plug-in bookkeeping of the song host: the plug-in record, the guarded plug-in list and the
// application's list of registered plug-ins.
//
// Every CPluginManager carries a CPluginList and the application a CPluginEnumrater. No
// plug-in is registered, created or loaded in this system: the lists stay empty and are
// destroyed cleanly.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"
#include "host/LivePtrList.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CPluginManager;

// The record of one plug-in.
class CPluginTable : public qv::Object {
    QV_DECLARE_CLASS(CPluginTable)
public:
    CPluginTable() = default;
    explicit CPluginTable(CPluginManager* owner) : m_owner(owner) {}

    CPluginManager* m_owner = nullptr;
    qv::ByteString m_classId;
    qv::ByteString m_description;
    qv::ByteString m_folder;
    std::uint32_t m_kind = 0;
    std::uint32_t m_flags = 0;
};

// An owning list of plug-in records; every change holds the list's lock.
class CPluginList : public qv::Object {
    QV_DECLARE_CLASS(CPluginList)
public:
    CPluginList() = default;
    CPluginList(const CPluginList&) = delete;
    CPluginList& operator=(const CPluginList&) = delete;
    ~CPluginList() override { RemoveAll(); }

    // Take the record over; null (record destroyed) when memory runs out.
    qv::Position AddHead(std::unique_ptr<CPluginTable> rec);
    qv::Position AddTail(std::unique_ptr<CPluginTable> rec);
    // Null (record destroyed) for a pos that is not live; a null pos means the head for
    // InsertBefore and the tail for InsertAfter.
    qv::Position InsertBefore(qv::Position pos, std::unique_ptr<CPluginTable> rec);
    qv::Position InsertAfter(qv::Position pos, std::unique_ptr<CPluginTable> rec);
    // Destroys the record at a live position; any other position does nothing.
    void RemoveAt(qv::Position pos);
    void RemoveAll();
    int GetCount() const;

private:
    template <class Insert>
    qv::Position Add(std::unique_ptr<CPluginTable>& rec, Insert insert);

    mutable std::mutex m_cs;
    qv::LivePtrList<CPluginTable> m_list;  // owned
};

// The application's list of registered plug-ins, created empty.
class CPluginEnumrater : public CPluginList {
    QV_DECLARE_CLASS(CPluginEnumrater)
};
