/*
 * Keeps an owning list of plug-in records behind one mutex. The insertions hand Add a small
 * function, which it runs under the lock. The mutex is not recursive, so code that holds it must
 * not call another method that locks.
 */
#include "host/CPluginList.h"

#include <new>

template <class Insert>
qv::Position CPluginList::Add(std::unique_ptr<CPluginTable>& rec, Insert insert)
{
    if (!rec) return nullptr;
    std::lock_guard<std::mutex> guard(m_cs);
    try {
        qv::Position pos = insert(rec.get());
        // Ownership passes only once a position exists; otherwise the caller's unique_ptr still
        // destroys the record.
        if (pos) rec.release();
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

qv::Position CPluginList::AddHead(std::unique_ptr<CPluginTable> rec)
{
    return Add(rec, [this](CPluginTable* p) { return m_list.AddHead(p); });
}

qv::Position CPluginList::AddTail(std::unique_ptr<CPluginTable> rec)
{
    return Add(rec, [this](CPluginTable* p) { return m_list.AddTail(p); });
}

qv::Position CPluginList::InsertBefore(qv::Position pos, std::unique_ptr<CPluginTable> rec)
{
    return Add(rec, [this, pos](CPluginTable* p) {
        // Checked under the lock, so no other thread can remove pos between the check and the
        // insertion.
        return pos && !m_list.IsLive(pos) ? nullptr : m_list.InsertBefore(pos, p);
    });
}

qv::Position CPluginList::InsertAfter(qv::Position pos, std::unique_ptr<CPluginTable> rec)
{
    return Add(rec, [this, pos](CPluginTable* p) {
        return pos && !m_list.IsLive(pos) ? nullptr : m_list.InsertAfter(pos, p);
    });
}

void CPluginList::RemoveAt(qv::Position pos)
{
    std::lock_guard<std::mutex> guard(m_cs);
    // Declared after the guard and so destroyed before it: the record dies while the lock is still
    // held.
    std::unique_ptr<CPluginTable> rec = qv::TakeOwnedAt(m_list, pos);
}

void CPluginList::RemoveAll()
{
    std::lock_guard<std::mutex> guard(m_cs);
    qv::DeleteAllOwned(m_list);
}

int CPluginList::GetCount() const
{
    std::lock_guard<std::mutex> guard(m_cs);
    return m_list.GetCount();
}
