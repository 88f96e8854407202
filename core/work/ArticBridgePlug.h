// The editor bridge's services that the channel scans, the part assignment, the part
// separation and the rule steps call.
//
// The bridge lives above the work model; its start-up fills this plug with explicit calls
// (CArticEditorUtil::PlugWork). Unplugged, a time conversion fails, the used-channel
// queries answer "not used", no port address is found, the master-track and song-end queries
// are absent (callers keep their defaults) and there is no channel table or conversion request.
#pragma once

#include "work/MpRecords.h"

#include <cstdint>

class CArticArrayCh;
class CKPXManager;
class CQVConvPrm;

struct ArticBridgePlug {
    // A host time of a record (its format, flags 0) in engine ticks: 1 done, 0 failed.
    int (*timeConvert)(std::int64_t time, _MPTIME_FORMAT from, std::int64_t* out) = nullptr;
    // The port number of an XG part address on the device of port id portId: 0 found
    // (portNo written), 1 not found.
    int (*portNoFromPortAdrs)(CKPXManager* facade, std::uint32_t address, std::uint32_t portId,
                              std::uint32_t* portNo) = nullptr;
    // 1 when a song track (not the conductor) on that port number and channel holds a block;
    // usedPortCh2 leaves muted tracks out.
    int (*usedPortCh)(CKPXManager* facade, std::uint32_t port, std::uint32_t ch) = nullptr;
    int (*usedPortCh2)(CKPXManager* facade, std::uint32_t port, std::uint32_t ch) = nullptr;
    // The XG part address of the port at host port index portNo (its rank on its device):
    // 0 found (address written), 1 not found.
    int (*portAdrsFromPortNo)(CKPXManager* facade, std::uint32_t portNo, std::uint32_t* address) = nullptr;

    // Master-track values at engine time t, read from the conductor track's first block: 0
    // done, 1 when the track cannot be read; outputs keep their defaults when no event is there.
    int (*curTempo)(CKPXManager* facade, std::uint32_t t, std::uint16_t* bpm, std::uint32_t* time) = nullptr;
    int (*curBeat)(CKPXManager* facade, std::uint32_t t, std::uint8_t* numerator, std::uint8_t* denominator) = nullptr;
    int (*curKey)(CKPXManager* facade, std::uint32_t t, std::uint8_t* sf, std::uint8_t* mi) = nullptr;
    int (*curChord)(CKPXManager* facade, std::uint32_t t, std::uint8_t* a, std::uint8_t* b, std::uint8_t* c,
                    std::uint8_t* d) = nullptr;
    // t minus the time of the last time (key) signature at or before t; t when none.
    int (*timeFromMeter)(CKPXManager* facade, std::int64_t t, std::int64_t* out) = nullptr;
    int (*timeFromKey)(CKPXManager* facade, std::int64_t t, std::int64_t* out) = nullptr;
    // The latest note start and the latest note end (start plus gate) in engine ticks over the
    // notes of every track of the host song: 0 done, 1 when a walk fails; outputs 0 for a song
    // without notes.
    int (*songEnd)(CKPXManager* facade, std::int64_t* lastStart, std::int64_t* lastEnd) = nullptr;
    // The number of selected tracks the bridge reports.
    int (*selTrkNum)(CKPXManager* facade) = nullptr;
    // The editor manager's channel table; null without an editor manager.
    CArticArrayCh* (*clientArrayCh)() = nullptr;
    // The running driver's conversion request; null without a running driver.
    const CQVConvPrm* (*convPrm)() = nullptr;
};

namespace work {
void SetBridgePlug(const ArticBridgePlug& plug);
const ArticBridgePlug& GetBridgePlug();
} // namespace work
