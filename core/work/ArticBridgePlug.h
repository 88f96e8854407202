// The editor bridge's services that the channel scans, the part assignment and the part
// separation call.
//
// The bridge lives above the work model; its start-up fills this plug with explicit calls
// (CArticEditorUtil::PlugWork). Unplugged, a time conversion fails, the used-channel
// queries answer "not used" and no port address is found.
#pragma once

#include "work/MpRecords.h"

#include <cstdint>

class CKPXManager;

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
};

namespace work {
void SetBridgePlug(const ArticBridgePlug& plug);
const ArticBridgePlug& GetBridgePlug();
} // namespace work
