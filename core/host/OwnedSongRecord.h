// A song event record with its own copy of the data bytes.
//
// The document's editing operations build changed records from an event's record and keep
// using them while that event changes (a record may point into the event's own data).
#pragma once

#include "host/CSongEvent.h"
#include "host/HostMaps.h"
#include "work/TempoLimit.h"

#include <cstdint>
#include <vector>

struct OwnedSongRecord {
    SongEventRecord rec;
    std::vector<std::uint8_t> bytes;

    explicit OwnedSongRecord(const SongEventRecord& from) : rec(from)
    {
        if (rec.data && rec.dataLength) {
            bytes.assign(rec.data, rec.data + rec.dataLength);
            rec.data = bytes.data();
        }
    }
    // Writes the tempo, limited to the table's range, into the data.
    void LimitTempoData()
    {
        if (!IsTempoEvent(rec)) return;
        SetTempoData(LimitTempo(GetTempoValue(rec)), rec.data);
    }
};
