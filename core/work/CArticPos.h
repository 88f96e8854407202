// A place in the track / block / event list hierarchy, tied to work events.
//
// The working model's event-position array keeps one per event number (the event's own list
// positions, the event as work and reference event); a work block keeps the song host's track
// and block positions it came from; the editor bridge and the expression tree keep host
// positions with a copy of the host event record so that converted events can be written back.
// Positions are opaque handles: a CArticPos never dereferences them.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "base/SlotPool.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticWrkEvnt;
struct tagMPEVENT;

// Records come from a pool of their own (SlotPool), one per registered event; a record fills one
// cache line (the host event copy, which few records hold, lies outside).
class CArticPos final : public qv::Object {
    QV_DECLARE_CLASS(CArticPos)
    QV_POOLED_NEW(CArticPos)

public:
    CArticPos();
    CArticPos(qv::Position trk, qv::Position blk, qv::Position evnt);
    CArticPos(CArticWrkEvnt* wrk, CArticWrkEvnt* ref);
    CArticPos(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk, CArticWrkEvnt* ref);
    CArticPos(const CArticPos& src);
    CArticPos& operator=(const CArticPos& src);
    ~CArticPos() override;

    // The host event copy (null when there is none); a null out is ignored.
    virtual void Get(tagMPEVENT** out);
    virtual void Get(qv::Position& trk, qv::Position& blk, qv::Position& evnt, CArticWrkEvnt*& wrk,
                     CArticWrkEvnt*& ref);
    virtual void Get(qv::Position& trk, qv::Position& blk, qv::Position& evnt);
    // In line: the model reads them for every number it resolves or registers.
    virtual qv::Position GetTrk() { return m_trk; }
    virtual qv::Position GetBlk() { return m_blk; }
    virtual qv::Position GetEvnt() { return m_evnt; }
    virtual int GetWrkEvnt(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetWrkEvnt() { return m_wrkEvnt; }
    virtual int GetRefWrkEvnt(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetRefWrkEvnt() { return m_refWrkEvnt; }
    virtual std::uint8_t GetKeyHead() { return m_keyHead; }
    virtual std::uint8_t GetKeyTail() { return m_keyTail; }

    // Makes the host event copy from rec; a null rec is ignored.
    virtual void Set(tagMPEVENT* rec);
    // Stores all five values as they are (keys unchanged).
    virtual void Set(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk,
                     CArticWrkEvnt* ref);
    virtual void Set(qv::Position trk, qv::Position blk, qv::Position evnt);
    // The record as CArticPos(trk, blk, evnt, wrk, ref) makes it: those values, the keys from
    // wrk, no host event copy.
    void Renew(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk, CArticWrkEvnt* ref);
    virtual void SetTrk(qv::Position trk);
    virtual void SetBlk(qv::Position blk);
    virtual void SetEvnt(qv::Position evnt);
    // Sets the work event; both keys follow its note number (255 unless it is a note-on).
    virtual void SetWrkEvnt(CArticWrkEvnt* evnt);
    virtual void SetRefWrkEvnt(CArticWrkEvnt* evnt);
    virtual void SetKeyHead(std::uint8_t key);
    virtual void SetKeyTail(std::uint8_t key);

    // A 32-bit number for a host position handle, the same for the same handle during the
    // whole run (0 for null); the work-data text writes it and its reader maps it back.
    static std::uint32_t GetHandleId(qv::Position handle);
    // The handle a number stands for; null for 0 or a number never handed out.
    static qv::Position GetHandleById(std::uint32_t id);

protected:
    virtual int CreateGmem(std::uint32_t len);
    virtual void CopyGmem(const void* src, std::uint32_t len);
    virtual void DeleteGmem();
    virtual void CopyMPEvnt(const tagMPEVENT* rec);

private:
    qv::Position m_trk = nullptr;
    qv::Position m_blk = nullptr;
    qv::Position m_evnt = nullptr;
    CArticWrkEvnt* m_wrkEvnt = nullptr;
    CArticWrkEvnt* m_refWrkEvnt = nullptr;
    std::uint8_t m_keyHead = 255;
    std::uint8_t m_keyTail = 255;
    // The host event copy with its data block; null while there is none.
    struct HostCopy;
    std::unique_ptr<HostCopy> m_host;
};
