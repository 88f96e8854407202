// The process-wide cache of phrase files read during one conversion.
//
// CArticSmfBuf is one entry: a file's path as it was asked for and a private copy of its event
// list. CArticCash holds the entries; CArticFileIO looks a path up before it reads the disk and
// adds every file it reads. The engine front empties the cache whenever it is built or reset
// (Clear) and removes it when it goes (Delete). Entries are never replaced one by one: a file
// changed on disk meanwhile is not read again. Unguarded: one conversion at a time uses it.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "work/CArticPhraseForms.h"

class CArticWrkEvnt;

class CArticSmfBuf : public qv::Object {
    QV_DECLARE_CLASS(CArticSmfBuf)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;  // owns its events

    CArticSmfBuf() = default;
    CArticSmfBuf(const CArticSmfBuf&) = delete;
    CArticSmfBuf& operator=(const CArticSmfBuf&) = delete;
    ~CArticSmfBuf() override;

    // Deletes the list's events and empties it; nothing for null.
    virtual void ClearEvntList(EvntList* list);
    virtual void GetFullPath(qv::ByteString* out) const;
    virtual const qv::ByteString& GetFullPath() const { return m_fullPath; }
    // 1 and the entry's list; 0 only for a null out.
    virtual int GetEvntList(EvntList** out);
    virtual EvntList* GetEvntList() { return &m_list; }
    virtual void SetFullPath(const qv::ByteString& path) { m_fullPath = path; }
    // Appends a copy of every event of list (numbered 0, 1, 2, ... in list order, no block).
    virtual void CopyEvntList(const EvntList* list);
    // The forms prepared from the list (they go with the entry).
    CArticPhraseForms& GetForms() { return m_forms; }

private:
    qv::ByteString m_fullPath;
    EvntList m_list;
    CArticPhraseForms m_forms;
};

class CArticCash : public qv::Object {
    QV_DECLARE_CLASS(CArticCash)

public:
    using BufList = qv::PtrList<CArticSmfBuf>;  // owns its entries

    CArticCash() = delete;

    // Deletes every entry and starts a new empty list.
    static void Clear();
    // Deletes every entry and the list.
    static void Delete();
    // 1 and the list (null when absent); 0 for a null out.
    static int GetSmfBufList(BufList** out);
    // 1 and the first entry whose path equals path byte for byte (null when there is none, no
    // list or an empty path); 0 for a null out.
    static int IsSmfBuf(const qv::ByteString& path, CArticSmfBuf** out);
    // The prepared forms of the entry whose list is list; null when no entry holds it.
    static CArticPhraseForms* FormsOf(const CArticSmfBuf::EvntList* list);
};
