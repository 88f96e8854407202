/*
 * Keeps a copy of a song's bytes with the document they stand for, so that the same bytes can be
 * recognised while the document is unedited. Keep stores the copy, the document's address and edit
 * generation, and the SMPTE values; Matches compares against the first three. Audit reads the kept
 * bytes into a new document and reports a mismatch when the result differs.
 */
#include "host/SongReadCache.h"

#include "base/CacheAudit.h"
#include "host/CBlock.h"
#include "host/CDataManager.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

bool SameRecord(const SongEventRecord& a, const SongEventRecord& b)
{
    // Data pointers are compared only for being null or not, and the bytes by content; the lengths
    // were found equal earlier, so one length bounds both reads.
    return a.time == b.time && a.kind == b.kind && a.channel == b.channel && a.gate == b.gate &&
           a.dataLength == b.dataLength && a.ext1 == b.ext1 && a.ext3 == b.ext3 && a.data1 == b.data1 &&
           a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4 && a.readOpen == b.readOpen &&
           std::memcmp(a.ext2, b.ext2, sizeof a.ext2) == 0 && a.ext4 == b.ext4 && (a.data == nullptr) == (b.data == nullptr) &&
           (a.dataLength == 0 || !a.data || std::memcmp(a.data, b.data, a.dataLength) == 0);
}

// Whether two songs hold the same tracks, blocks and events.
bool SameSong(const CQuorvelDoc& a, const CQuorvelDoc& b)
{
    if (a.GetSongKind() != b.GetSongKind() || a.GetTrackList().GetCount() != b.GetTrackList().GetCount()) return false;
    // Equal counts were checked above, so testing ta against its end bounds tb as well; the block
    // and event loops rely on the same.
    for (auto ta = a.GetTrackList().begin(), tb = b.GetTrackList().begin(); ta != a.GetTrackList().end(); ++ta, ++tb) {
        const auto& blocksA = (*ta)->GetBlockList();
        const auto& blocksB = (*tb)->GetBlockList();
        if (!((*ta)->GetInfo() == (*tb)->GetInfo()) || blocksA.GetCount() != blocksB.GetCount()) return false;
        for (auto ba = blocksA.begin(), bb = blocksB.begin(); ba != blocksA.end(); ++ba, ++bb) {
            const auto& eventsA = (*ba)->GetEventList();
            const auto& eventsB = (*bb)->GetEventList();
            if (!((*ba)->GetInfo() == (*bb)->GetInfo()) || eventsA.GetCount() != eventsB.GetCount()) return false;
            for (auto ea = eventsA.begin(), eb = eventsB.begin(); ea != eventsA.end(); ++ea, ++eb)
                if (!SameRecord((*ea)->GetRecord(), (*eb)->GetRecord())) return false;
        }
    }
    return true;
}

} // namespace

void SongReadCache::Keep(const CQuorvelDoc& doc, const std::uint8_t* bytes, std::size_t length,
                         std::uint32_t smpteTime, std::uint32_t smpteFraction)
{
    // m_doc stays null until the copy has succeeded, so null bytes or a failed allocation leave a
    // cache that matches nothing.
    Clear();
    if (!bytes) return;
    try {
        m_bytes.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_doc = &doc;
    m_generation = doc.GetEditGeneration();
    m_smpteTime = smpteTime;
    m_smpteFraction = smpteFraction;
}

void SongReadCache::Clear()
{
    m_doc = nullptr;
    m_bytes.clear();
}

bool SongReadCache::Matches(const CQuorvelDoc* doc, const std::uint8_t* bytes, std::size_t length) const
{
    // doc is read only once it equals the non-null m_doc, and the lengths are equal before memcmp
    // reads either buffer.
    return m_doc && doc == m_doc && doc->GetEditGeneration() == m_generation && bytes && length == m_bytes.size() &&
           std::memcmp(bytes, m_bytes.data(), length) == 0;
}

void SongReadCache::Audit(const CQuorvelDoc& doc) const
{
    if (!m_doc) return;
    std::unique_ptr<CQuorvelDoc> read = CQuorvelDoc::Create();
    // The reader names ports through the document's map, so the read takes a copy of doc's; when
    // only one of the two has a map, the read cannot be made alike and is not checked.
    if (!read || (read->GetOutPortMap() == nullptr) != (doc.GetOutPortMap() == nullptr)) return;
    if (doc.GetOutPortMap()) read->GetOutPortMap()->CopyFrom(*doc.GetOutPortMap());
    CDataManager reader(read.get());
    SongFileHeader header;
    // The read must come first, as the SMPTE values are asked of the reader after it; a failed
    // read is reported too.
    if (!reader.ReadSong(m_bytes.data(), m_bytes.size(), header) || reader.GetSmpteTime() != m_smpteTime ||
        reader.GetSmpteFraction() != m_smpteFraction || !SameSong(doc, *read))
        qv::audit::Mismatch("SongReadCache", "song the kept bytes read");
}
