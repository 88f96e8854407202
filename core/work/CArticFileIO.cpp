/*
 * Loading first asks the cache for the path as given; on a miss it resolves the library name,
 * reads the file and stores a copy of the events for later loads. A failed load leaves no current
 * list, but a missing cache or a failed allocation of the cache entry does not fail the load.
 * Saving uses the same extension check and hands the current list to the writer.
 */
#include "work/CArticFileIO.h"

#include "work/CArticCash.h"
#include "work/CArticSmf.h"
#include "work/CArticUtil.h"

#include <cctype>
#include <new>

CArticFileIO::CArticFileIO() = default;

CArticFileIO::~CArticFileIO() = default;

CArticSmf& CArticFileIO::Smf()
{
    if (!m_smf) m_smf = std::make_unique<CArticSmf>();
    return *m_smf;
}

int CArticFileIO::CheckPrefix(const qv::ByteString& path) const
{
    const std::size_t dot = path.rfind('.');
    if (dot == qv::ByteString::npos) return kOther;
    qv::ByteString ext = path.substr(dot);
    // tolower is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".mid") return kMid;
    if (ext == ".dat") return kDat;
    return kOther;
}

int CArticFileIO::Load(const qv::ByteString& path)
{
    m_list = nullptr;
    CArticSmfBuf* buf = nullptr;
    if (CArticCash::IsSmfBuf(path, &buf) && buf) {
        m_list = buf->GetEvntList();
        return 1;
    }
    qv::ByteString found;
    if (CArticUtil::FindLibFile(path, &found) != 0) return 0;
    if (LoadFile(found, CheckPrefix(path)) == 0 || !m_list) return 0;
    CArticCash::BufList* cache = nullptr;
    if (CArticCash::GetSmfBufList(&cache) && cache) {
        auto* entry = new (std::nothrow) CArticSmfBuf();
        if (entry) {
            // The entry is filed under the path as asked for, not the name found on disk, because
            // the lookup at the top of Load uses the asked path.
            entry->SetFullPath(path);
            entry->CopyEvntList(m_list);
            cache->AddTail(entry);
        }
    }
    return 1;
}

int CArticFileIO::GetEvntList(EvntList** out) const
{
    if (!out) return 0;
    *out = m_list;
    return m_list ? 1 : 0;
}

int CArticFileIO::LoadFile(const qv::ByteString& path, int kind)
{
    if (kind != kMid) return 0;
    if (Smf().LoadSmf(path) == 0) return 0;
    m_list = m_smf->GetEvntList(1);
    return 1;
}

int CArticFileIO::Save(const qv::ByteString& path) { return SaveFile(path, CheckPrefix(path)); }

int CArticFileIO::SaveFile(const qv::ByteString& path, int kind)
{
    if (kind != kMid || !m_list) return 0;
    return Smf().SaveSmf(path, m_list);
}
