/*
 * Recognises the key, meter and tempo meta events by kind, type byte and length, and converts
 * tempo and meter data between event bytes and numbers.
 */
#include "host/HostMaps.h"


namespace {

bool IsMetaOfLength(const SongEventRecord& ev, std::uint8_t type, std::uint32_t length)
{
    // The length includes the type byte, and the kind must be equal, so a kind with further bits
    // set is refused.
    return ev.kind == kSongMeta && ev.data && ev.dataLength == length && ev.data[0] == type;
}

// value >> shift; 0 for a shift of 32 or more.
std::int32_t ShiftDown(std::int32_t value, std::uint32_t shift)
{
    // C++ leaves a shift by the full width undefined, and the exponent is a raw event byte of up
    // to 255.
    return shift >= 32 ? 0 : value >> shift;
}

} // namespace

bool IsKeySigEvent(const SongEventRecord& ev) { return IsMetaOfLength(ev, 0x59, 3); }
bool IsMeterEvent(const SongEventRecord& ev) { return IsMetaOfLength(ev, 0x58, 5); }
bool IsTempoEvent(const SongEventRecord& ev) { return IsMetaOfLength(ev, 0x51, 4); }

std::uint32_t GetTempoValue(const SongEventRecord& ev)
{
    if (!IsTempoEvent(ev)) return kDefaultTempo;
    return static_cast<std::uint32_t>(ev.data[1]) << 16 | static_cast<std::uint32_t>(ev.data[2]) << 8 | ev.data[3];
}

void SetTempoData(std::uint32_t tempo, std::uint8_t* out4)
{
    if (!out4) return;
    out4[0] = 0x51;
    out4[1] = static_cast<std::uint8_t>(tempo >> 16);
    out4[2] = static_cast<std::uint8_t>(tempo >> 8);
    out4[3] = static_cast<std::uint8_t>(tempo);
}

bool MeterDataFromEvent(const SongEventRecord& ev, MeterData& out)
{
    out = MeterData{};
    if (!IsMeterEvent(ev) || ev.data[1] == 0) return false;
    // For 6/8 the exponent is 3: 6 * 3840 = 23040, shifted down by 3 gives 2880 ticks; the beat is
    // 3840 >> 3 = 480.
    const std::int32_t measureLength = ShiftDown(ev.data[1] * kTicksPerWhole, ev.data[2]);
    const std::int32_t beatLength = ShiftDown(kTicksPerWhole, ev.data[2]);
    if (measureLength == 0 || beatLength == 0) return false;
    out.tick = ev.time;
    out.numerator = ev.data[1];
    out.exponent = ev.data[2];
    out.measureLength = measureLength;
    out.beatLength = beatLength;
    return true;
}
