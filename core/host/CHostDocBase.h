// The plain document base of the song host: title, path name and the modified flag.
//
// CQuorvelDoc derives from it; the song host has no views.
#pragma once

#include "base/ByteString.h"

class CHostDocBase {
public:
    CHostDocBase() = default;
    CHostDocBase(const CHostDocBase&) = delete;
    CHostDocBase& operator=(const CHostDocBase&) = delete;
    virtual ~CHostDocBase() = default;

    const qv::ByteString& GetTitle() const { return m_title; }
    void SetTitle(const qv::ByteString& title) { m_title = title; }
    const qv::ByteString& GetPathName() const { return m_pathName; }
    void SetPathName(const qv::ByteString& pathName) { m_pathName = pathName; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

private:
    qv::ByteString m_title;
    qv::ByteString m_pathName;
    bool m_modified = false;
};
