#include "host/ReadEventWalk.h"

#include "host/CDataManager.h"

bool ReadEventWalk::IsReadDataEvent(const SongEventRecord& rec) const
{
    if (!HasPlainExtensions(rec) || rec.gate != 0 || rec.readOpen != 0 || rec.data1 != 0 || rec.data2 != 0 ||
        rec.data3 != 0 || rec.data4 != 0 || rec.dataLength == 0 || !rec.data ||
        rec.dataLength >= CDataManager::kValueLimit)
        return false;
    if (rec.kind == kSongSysex) return m_key.bucket == CDataManager::kSysexBucket;
    if (rec.kind != kSongMeta) return false;
    const std::uint8_t type = rec.data[0];
    // The reader ends a track at 2F and takes the sequencer-specific and SMPTE-offset metas out.
    if (type == 0x2F || IsSeqSpecificMeta(rec) || (type == 0x54 && rec.dataLength == 6)) return false;
    // It also takes names and texts at time 0 out of track chunks.
    if (m_key.trackChunks && (type == 0x01 || type == 0x03) && rec.time == 0 && rec.dataLength >= 2) return false;
    return m_key.bucket == (type == 0x05 ? CDataManager::kSysexBucket : 0);
}

bool ReadEventWalk::TakesOpen(const SongEventRecord& rec)
{
    if (rec.readOpen != 1 || rec.gate != 1 || rec.data3 != 64 || m_open[rec.data1]) return false;
    m_open[rec.data1] = true;
    return true;
}
