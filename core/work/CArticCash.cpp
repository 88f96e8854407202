/*
 * Keeps the cached files in one heap list that is null until Clear first creates it and null again
 * after Delete; lookups then simply find nothing. The pointer lists do not free their elements, so
 * events and entries are deleted by hand before each list is emptied.
 */
#include "work/CArticCash.h"

#include "work/CArticWrkEvnt.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<CArticCash::BufList>& Cache()
{
    static std::unique_ptr<CArticCash::BufList> list;
    return list;
}

void DeleteEntries(CArticCash::BufList& list)
{
    for (CArticSmfBuf* buf : list) delete buf;
    list.RemoveAll();
}

} // namespace

CArticSmfBuf::~CArticSmfBuf() { ClearEvntList(&m_list); }

void CArticSmfBuf::ClearEvntList(EvntList* list)
{
    if (!list) return;
    for (CArticWrkEvnt* e : *list) delete e;
    list->RemoveAll();
}

void CArticSmfBuf::GetFullPath(qv::ByteString* out) const
{
    if (out) *out = m_fullPath;
}

int CArticSmfBuf::GetEvntList(EvntList** out)
{
    if (!out) return 0;
    *out = &m_list;
    return 1;
}

void CArticSmfBuf::CopyEvntList(const EvntList* list)
{
    if (!list) return;
    std::uint32_t no = 0;
    // A null source uses up no number: for A, null, B the constructors get 0 and 1.
    for (const CArticWrkEvnt* src : *list) {
        if (!src) continue;
        auto* e = new CArticWrkEvnt(nullptr, no++);
        *e = *src;
        m_list.AddTail(e);
    }
}

void CArticCash::Clear()
{
    Delete();
    // If this allocation fails the list stays null, which the lookups treat like an empty cache.
    Cache().reset(new (std::nothrow) BufList());
}

void CArticCash::Delete()
{
    if (Cache()) DeleteEntries(*Cache());
    Cache().reset();
}

int CArticCash::GetSmfBufList(BufList** out)
{
    if (!out) return 0;
    *out = Cache().get();
    return 1;
}

int CArticCash::IsSmfBuf(const qv::ByteString& path, CArticSmfBuf** out)
{
    if (!out) return 0;
    *out = nullptr;
    if (!Cache() || path.empty()) return 1;
    for (CArticSmfBuf* buf : *Cache()) {
        if (buf->GetFullPath() == path) {
            *out = buf;
            break;
        }
    }
    return 1;
}

CArticPhraseForms* CArticCash::FormsOf(const CArticSmfBuf::EvntList* list)
{
    if (!Cache() || !list) return nullptr;
    // Compares list addresses, not contents, so a copy of an entry's list finds nothing.
    for (CArticSmfBuf* buf : *Cache())
        if (buf && buf->GetEvntList() == list) return &buf->GetForms();
    return nullptr;
}
