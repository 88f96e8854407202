/*
 * Takes ownership of emptied cells' records without reading them, and lets no allocation failure
 * escape to the caller.
 */
#include "work/CArticWrkSpareRecs.h"

#include <new>
#include <utility>

CArticWrkSpareRecs::CArticWrkSpareRecs() = default;
CArticWrkSpareRecs::~CArticWrkSpareRecs() = default;

void CArticWrkSpareRecs::Keep(CArticPos* rec) noexcept
{
    std::unique_ptr<CArticPos> owned(rec);
    if (!owned) return;
    try {
        m_recs.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        // owned deletes the record
    }
}

void CArticWrkSpareRecs::KeepAll(qv::PtrArray<CArticPos>& cells) noexcept
{
    try {
        m_recs.reserve(m_recs.size() + static_cast<std::size_t>(cells.GetSize()));
    } catch (const std::bad_alloc&) {
        // Without room for the whole batch, each record goes through Keep, which stores or deletes
        // it; the cells end up empty either way.
        for (CArticPos*& cell : cells) Keep(std::exchange(cell, nullptr));
        return;
    }
    // The room is there: no push below allocates.
    for (CArticPos*& cell : cells)
        if (CArticPos* rec = std::exchange(cell, nullptr)) m_recs.emplace_back(rec);
}
