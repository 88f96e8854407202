// Archive form of the song host's object lists: a 32-bit count, then each element's own form.
//
// Used by CBlock (its events) and CTrack (its blocks). A count larger than the bytes left
// raises the end-of-file error before anything is allocated.
#pragma once

#include "base/Archive.h"
#include "host/LivePtrList.h"

#include <cstdint>

template <class T>
void StoreObjectList(qv::Archive& ar, const qv::LivePtrList<T>& list)
{
    ar << static_cast<std::uint32_t>(list.GetCount());
    for (T* p : list) p->Serialize(ar);
}

inline std::uint32_t LoadObjectCount(qv::Archive& ar)
{
    std::uint32_t count = 0;
    ar >> count;
    if (count > ar.Remaining()) throw qv::ArchiveException(qv::ArchiveException::EndOfFile);
    return count;
}
