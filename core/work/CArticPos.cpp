/*
 * Stores opaque host positions, the work events tied to them and, on demand, a private copy of a
 * host event record. Set and the assignment operator both make that copy through CopyMPEvnt, which
 * also duplicates the data or text the record points to. The block functions tie the lifetime of
 * those bytes to the pointer inside the record. Apart from this, handles map to numbers and back
 * through one table shared by the whole run.
 */
#include "work/CArticPos.h"

#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/MpRecords.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <new>
#include <unordered_map>

namespace {

// Accepts exactly one set bit from 2 to 2048. For 64, 64 & 63 is 0 and it passes; for 6, 6 & 5 is
// 4 and it fails.
bool IsShortKind(std::uint32_t type)
{
    return type >= 2 && type <= 2048 && (type & (type - 1)) == 0;
}

// The same single-bit test, for the five kinds from 0x10000 to 0x100000 whose record carries a
// length and a data pointer.
bool IsDataKind(std::uint32_t type)
{
    return type >= 0x10000 && type <= 0x100000 && (type & (type - 1)) == 0;
}

constexpr std::uint32_t kTextKind = 0x200000;

// Run-wide numbering of host position handles for the work-data text.
struct HandleIds {
    // Both tables grow together and nothing is removed, so a number once given stays valid for the
    // run.
    std::unordered_map<qv::Position, std::uint32_t> ids;
    std::vector<qv::Position> handles;  // handles[id - 1]
};

HandleIds& Ids()
{
    static HandleIds ids;
    return ids;
}

} // namespace

struct CArticPos::HostCopy {
    // Not initialized by new; CopyMPEvnt clears it before filling it in.
    tagMPEVENT rec;
    // Data block of the copy (null: none); rec's data or text points into it.
    std::unique_ptr<std::vector<std::uint8_t>> gmem;
};

CArticPos::CArticPos() = default;

CArticPos::CArticPos(qv::Position trk, qv::Position blk, qv::Position evnt)
    : m_trk(trk), m_blk(blk), m_evnt(evnt)
{
}

CArticPos::CArticPos(CArticWrkEvnt* wrk, CArticWrkEvnt* ref)
{
    // Goes through the setter so that both keys follow wrk; ref has no effect on them.
    SetWrkEvnt(wrk);
    m_refWrkEvnt = ref;
}

CArticPos::CArticPos(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk,
                     CArticWrkEvnt* ref)
    : m_trk(trk), m_blk(blk), m_evnt(evnt)
{
    SetWrkEvnt(wrk);
    m_refWrkEvnt = ref;
}

CArticPos::CArticPos(const CArticPos& src) : qv::Object(src)
{
    *this = src;
}

CArticPos& CArticPos::operator=(const CArticPos& src)
{
    if (this == &src) return *this;
    m_trk = src.m_trk;
    m_blk = src.m_blk;
    m_evnt = src.m_evnt;
    m_wrkEvnt = src.m_wrkEvnt;
    m_refWrkEvnt = src.m_refWrkEvnt;
    m_keyHead = src.m_keyHead;
    m_keyTail = src.m_keyTail;
    // The record points into its own data block, so a plain member copy would leave two objects
    // relying on one block.
    if (src.m_host) CopyMPEvnt(&src.m_host->rec);
    return *this;
}

CArticPos::~CArticPos()
{
    DeleteGmem();
}

void CArticPos::Get(tagMPEVENT** out)
{
    // The pointer leads into this object's own copy. A later Set rewrites the record in place, and
    // Renew or destruction ends its life.
    if (out) *out = m_host ? &m_host->rec : nullptr;
}

void CArticPos::Get(qv::Position& trk, qv::Position& blk, qv::Position& evnt, CArticWrkEvnt*& wrk,
                    CArticWrkEvnt*& ref)
{
    trk = m_trk;
    blk = m_blk;
    evnt = m_evnt;
    wrk = m_wrkEvnt;
    ref = m_refWrkEvnt;
}

void CArticPos::Get(qv::Position& trk, qv::Position& blk, qv::Position& evnt)
{
    trk = m_trk;
    blk = m_blk;
    evnt = m_evnt;
}

int CArticPos::GetWrkEvnt(CArticWrkEvnt** out)
{
    if (out) *out = m_wrkEvnt;
    return 1;
}

int CArticPos::GetRefWrkEvnt(CArticWrkEvnt** out)
{
    if (out) *out = m_refWrkEvnt;
    return 1;
}

void CArticPos::Set(tagMPEVENT* rec)
{
    if (rec) CopyMPEvnt(rec);
}

void CArticPos::Set(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk,
                    CArticWrkEvnt* ref)
{
    m_trk = trk;
    m_blk = blk;
    m_evnt = evnt;
    m_wrkEvnt = wrk;
    m_refWrkEvnt = ref;
}

void CArticPos::Set(qv::Position trk, qv::Position blk, qv::Position evnt)
{
    m_trk = trk;
    m_blk = blk;
    m_evnt = evnt;
}

void CArticPos::Renew(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt* wrk,
                      CArticWrkEvnt* ref)
{
    m_host.reset();
    Set(trk, blk, evnt, wrk, ref);
    // The same key rule as SetWrkEvnt, needed here because the five-value Set leaves the keys
    // alone.
    m_keyHead = m_keyTail = CArticWrkOrder::IsNoteOn(wrk) ? wrk->GetPost1() : 255;
}

void CArticPos::SetTrk(qv::Position trk) { m_trk = trk; }
void CArticPos::SetBlk(qv::Position blk) { m_blk = blk; }
void CArticPos::SetEvnt(qv::Position evnt) { m_evnt = evnt; }

void CArticPos::SetWrkEvnt(CArticWrkEvnt* evnt)
{
    m_wrkEvnt = evnt;
    // The note-on test comes before the event is read, so a null event ends with both keys at 255.
    if (CArticWrkOrder::IsNoteOn(evnt)) {
        m_keyHead = m_keyTail = evnt->GetPost1();
    } else {
        m_keyHead = m_keyTail = 255;
    }
}

void CArticPos::SetRefWrkEvnt(CArticWrkEvnt* evnt) { m_refWrkEvnt = evnt; }
void CArticPos::SetKeyHead(std::uint8_t key) { m_keyHead = key; }
void CArticPos::SetKeyTail(std::uint8_t key) { m_keyTail = key; }

std::uint32_t CArticPos::GetHandleId(qv::Position handle)
{
    if (!handle) return 0;
    HandleIds& ids = Ids();
    auto it = ids.ids.find(handle);
    if (it != ids.ids.end()) return it->second;
    ids.handles.push_back(handle);
    // Taken after the push, so the first handle gets 1 and 0 stays free for null.
    auto id = static_cast<std::uint32_t>(ids.handles.size());
    ids.ids.emplace(handle, id);
    return id;
}

qv::Position CArticPos::GetHandleById(std::uint32_t id)
{
    const HandleIds& ids = Ids();
    // Zero must be caught first, since id - 1 would wrap around.
    if (id == 0 || id > ids.handles.size()) return nullptr;
    return ids.handles[id - 1];
}

// Returns 0 on success and 1 when there is no host copy or no memory. The new block is
// zero-filled, and a length of 0 still makes an empty one. The caller must point the record at it.
int CArticPos::CreateGmem(std::uint32_t len)
{
    DeleteGmem();
    if (!m_host) return 1;
    try {
        m_host->gmem = std::make_unique<std::vector<std::uint8_t>>(len, std::uint8_t{0});
    } catch (const std::bad_alloc&) {
        m_host->gmem.reset();
        return 1;
    }
    return 0;
}

void CArticPos::CopyGmem(const void* src, std::uint32_t len)
{
    // A source longer than the block is refused whole, not cut short.
    if (!m_host || !m_host->gmem || !src || len > m_host->gmem->size()) return;
    if (len) std::memcpy(m_host->gmem->data(), src, len);
}

void CArticPos::DeleteGmem()
{
    if (!m_host || !m_host->gmem) return;
    m_host->gmem.reset();
    tagMPEVENT& rec = m_host->rec;
    // The type still describes the record that owned the block, so it tells which pointer to
    // clear. This is why the block must go before the record is overwritten.
    if (IsDataKind(rec.type)) {
        rec.dataBlock.length = 0;
        rec.dataBlock.data = nullptr;
    } else if (rec.type == kTextKind) {
        rec.textItem.text = nullptr;
    }
}

// Replaces the host copy with a deep copy of rec. Passing the held record itself changes nothing,
// and if the first allocation fails the object stays without a copy.
void CArticPos::CopyMPEvnt(const tagMPEVENT* rec)
{
    if (!rec) return;
    if (m_host && rec == &m_host->rec) return;
    if (!m_host) {
        m_host.reset(new (std::nothrow) HostCopy);
        if (!m_host) return;
    }
    // A record whose data lies in this copy's own block (a record copied out of Get): keep
    // its bytes before the block is freed.
    std::vector<std::uint8_t> kept;
    tagMPEVENT staged;
    if (m_host->gmem && !m_host->gmem->empty()) {
        const std::uint8_t* begin = m_host->gmem->data();
        const std::uint8_t* end = begin + m_host->gmem->size();
        const auto* data = static_cast<const std::uint8_t*>(
            IsDataKind(rec->type) ? static_cast<const void*>(rec->dataBlock.data)
                                  : rec->type == kTextKind ? static_cast<const void*>(rec->textItem.text) : nullptr);
        // std::less and std::less_equal order unrelated pointers reliably, which the built-in
        // operators do not promise.
        if (data && std::less_equal<>()(begin, data) && std::less<>()(data, end)) {
            kept.assign(data, end);
            staged = *rec;
            if (IsDataKind(rec->type)) {
                // Only the bytes from data to the end of the block were saved. In a block of 5
                // with data at offset 2, a length of 5 becomes 3.
                staged.dataBlock.length = std::min<std::uint32_t>(rec->dataBlock.length,
                                                                  static_cast<std::uint32_t>(kept.size()));
                staged.dataBlock.data = kept.data();
            } else {
                staged.textItem.text = reinterpret_cast<wchar_t*>(kept.data());
            }
            // From here on the source is the staged record, whose pointer leads to kept and
            // survives the release below.
            rec = &staged;
        }
    }
    DeleteGmem();
    tagMPEVENT& copy = m_host->rec;
    MpClear(copy);
    copy.type = rec->type;
    copy.reserved1 = rec->reserved1;
    copy.channel = rec->channel;
    copy.reserved2 = rec->reserved2;
    copy.time = rec->time;
    // The time value is taken over unconverted and marked as ticks, whatever format the source
    // names.
    copy.timeFormat = MPTF_TICKS;

    if (IsShortKind(rec->type)) {
        copy.shortMsg.gate = rec->shortMsg.gate;
        copy.shortMsg.data1 = rec->shortMsg.data1;
        copy.shortMsg.data2 = rec->shortMsg.data2;
        copy.shortMsg.data3 = rec->shortMsg.data3;
        copy.shortMsg.data4 = rec->shortMsg.data4;
    } else if (IsDataKind(rec->type)) {
        std::uint32_t len = rec->dataBlock.length;
        // A length without data would make the copy read from null.
        if (!rec->dataBlock.data) len = 0;
        // If this fails, the cleared record keeps length 0 and a null pointer.
        if (CreateGmem(len) == 0) {
            CopyGmem(rec->dataBlock.data, len);
            copy.dataBlock.length = len;
            copy.dataBlock.data = len ? m_host->gmem->data() : nullptr;
        }
    } else if (rec->type == kTextKind) {
        // The variant part holds a wide text: copy the text.
        if (rec->textItem.text) {
            // The terminator is counted too: "cue" needs 4 characters, which is 8 bytes where
            // wchar_t has two.
            std::size_t chars = std::wcslen(rec->textItem.text) + 1;
            auto bytes = static_cast<std::uint32_t>(chars * sizeof(wchar_t));
            if (CreateGmem(bytes) == 0) {
                CopyGmem(rec->textItem.text, bytes);
                copy.textItem.text = reinterpret_cast<wchar_t*>(m_host->gmem->data());
            }
        }
    }
}
