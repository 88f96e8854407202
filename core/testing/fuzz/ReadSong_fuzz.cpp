// Fuzz target: each input is read as a song into a new document; every song that loads is
// written back, which must succeed.
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "work/CQVConvPrm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool appReady = GetQuorvelApp().InitInstance();
    (void)appReady;
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    if (!doc) return 0;
    CDataManager mgr(doc.get());
    SongFileHeader header;
    if (mgr.ReadSong(data, size, header) != 1) return 0;
    CQVConvPrm request;
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    if (!mgr.WriteSong(buffer, length, request)) std::abort();
    std::free(buffer);
    return 0;
}
