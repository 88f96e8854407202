// The multi-part parameter messages of the tone generators the converter writes for.
//
// A multi-part message is a system exclusive whose bytes after F0 are 43 1n 4C gg pp kk vv:
// gg the parameter group (08 the multi part, 0A its extension), pp the part byte (port
// address in the high four bits, channel in the low four), kk the parameter and vv its
// value. The editor bridge reads them in host records and work events alike.
#pragma once

#include <cstdint>

struct XgPartMsg {
    std::uint8_t group = 0;
    std::uint8_t part = 0;
    std::uint8_t param = 0;

    // Parameters of the part's voice and pitch-bend range.
    static constexpr std::uint8_t kBankMsb = 0x01;
    static constexpr std::uint8_t kBankLsb = 0x02;
    static constexpr std::uint8_t kProgram = 0x03;
    static constexpr std::uint8_t kPbRange = 0x23;

    // True for a message of at least minLen bytes beginning 43 1n 4C (exactly 43 10 4C when
    // anyDevice is false); group, part and parameter are read where the bytes are there.
    static bool Parse(const std::uint8_t* data, std::uint32_t len, std::uint32_t minLen, bool anyDevice,
                      XgPartMsg& out)
    {
        if (!data || len < minLen || len < 3) return false;
        if (data[0] != 0x43 || data[2] != 0x4C) return false;
        if (anyDevice ? (data[1] & 0xF0) != 0x10 : data[1] != 0x10) return false;
        out.group = len > 3 ? data[3] : 0;
        out.part = len > 4 ? data[4] : 0;
        out.param = len > 5 ? data[5] : 0;
        return true;
    }
    bool IsPartGroup() const { return group == 0x08 || group == 0x0A; }
    bool IsVoiceParam() const { return param == kBankMsb || param == kBankLsb || param == kProgram; }
};
