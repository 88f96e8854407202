// File-level front of the phrase-file reader and writer.
//
// CArticFileIO decides by a path's extension whether it can read or write it (".mid" only),
// loads a file's events through CArticSmf, or takes them from the process-wide cache
// (CArticCash) when the same path was read before, and saves an event list as a format-0 file.
// Library file names are found whatever their letter case. The template-file curves of the
// editing toolkit and the search steps that measure a file read phrase files through it.
//
// The list that Load makes current belongs to this object (freshly read) or to the cache (a
// hit): callers neither delete it nor use it after this object goes or the cache is cleared.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <memory>

class CArticSmf;
class CArticWrkEvnt;

class CArticFileIO : public qv::Object {
    QV_DECLARE_CLASS(CArticFileIO)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    // File kinds by extension.
    enum Prefix { kMid = 0, kDat = 1, kOther = 2 };

    CArticFileIO();
    CArticFileIO(const CArticFileIO&) = delete;
    CArticFileIO& operator=(const CArticFileIO&) = delete;
    ~CArticFileIO() override;

    // 1 when an event list is current afterwards (from the cache, or read and then cached).
    virtual int Load(const qv::ByteString& path);
    // 1 and the current list, or 0 (out null) when there is none.
    virtual int GetEvntList(EvntList** out) const;
    virtual EvntList* GetEvntList() const { return m_list; }
    // 1 when the current list was written to a ".mid" path.
    virtual int Save(const qv::ByteString& path);
    // Makes list current (it stays the caller's).
    virtual void SetEvntList(EvntList* list) { m_list = list; }
    // The extension after the last "." in any case: ".mid" 0, ".dat" 1, anything else 2.
    virtual int CheckPrefix(const qv::ByteString& path) const;
    // Reads an existing file of kind 0; 1 when its list is current.
    virtual int LoadFile(const qv::ByteString& path, int kind);
    // Writes the current list for kind 0; 1 when written.
    virtual int SaveFile(const qv::ByteString& path, int kind);

private:
    // The reader and writer, made when first needed.
    CArticSmf& Smf();

    EvntList* m_list = nullptr;  // not owned
    std::unique_ptr<CArticSmf> m_smf;  // made by the first read or write: a cache hit needs none
};
