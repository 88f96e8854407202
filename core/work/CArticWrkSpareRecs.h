// Position records a work model freed, kept for its next registrations.
//
// The engine empties its intermediate model at the start of every conversion and fills it again
// with as many events. Deleting a record reads its cold cache line (the host copy it may hold) and
// each new registration then takes a fresh one from the pool; instead CArticWrk hands the records
// of the cells it empties here, without reading them, and its registrations take them back.
//
// Invariant: every record held is owned here alone: no cell of any model holds it (a model's
// records are handed out for reading only, so no one else keeps one). Its fields are stale until
// Take refills it as a new record with those values would be, host copy dropped.
#pragma once

#include "base/List.h"
#include "base/PtrArray.h"
#include "work/CArticPos.h"

#include <memory>
#include <vector>

class CArticWrkEvnt;

class CArticWrkSpareRecs {
public:
    CArticWrkSpareRecs();
    CArticWrkSpareRecs(const CArticWrkSpareRecs&) = delete;
    CArticWrkSpareRecs& operator=(const CArticWrkSpareRecs&) = delete;
    ~CArticWrkSpareRecs();

    // Takes over a record no cell holds any more (null is ignored); the record is not read. When
    // no room can be had for it, it is deleted.
    void Keep(CArticPos* rec) noexcept;
    // Keep for the record of every cell, each cell left empty.
    void KeepAll(qv::PtrArray<CArticPos>& cells) noexcept;
    // A kept record refilled as CArticPos(trk, blk, evnt, wrk, ref) makes one; null when none is kept.
    CArticPos* Take(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk, CArticWrkEvnt* ref)
    {
        if (m_recs.empty()) return nullptr;
        CArticPos* rec = m_recs.back().release();
        m_recs.pop_back();
        rec->Renew(trk, blk, evnt, wrk, ref);
        return rec;
    }
    std::size_t Size() const { return m_recs.size(); }

private:
    std::vector<std::unique_ptr<CArticPos>> m_recs;
};
