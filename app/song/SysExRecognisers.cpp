/*
 * Matches system-exclusive payloads byte by byte against fixed patterns. The public functions add
 * their own bytes to shared checks for the XG and GS headers. Each test of the length comes before
 * the first byte is read, so a null pointer with length 0 is accepted and not recognised. Bytes
 * after the minimum length are ignored, so a closing F7 does no harm.
 */
#include "song/SysExRecognisers.h"

namespace {

// An XG parameter change from any device number: 43 1n 4C.
bool IsXgParameter(const std::uint8_t* p, std::size_t n, std::size_t minimum)
{
    // The mask drops the device number in the low half of the byte. The caller's minimum must
    // cover each index that is read here and by the caller afterwards.
    return n >= minimum && p[0] == 0x43 && (p[1] & 0xF0) == 0x10 && p[2] == 0x4C;
}

bool IsXgPartParameter(const std::uint8_t* p, std::size_t n, std::uint8_t parameter)
{
    // The minimum of 7 makes sure that the value in byte 6 exists, though it is not tested.
    return IsXgParameter(p, n, 7) && p[3] == 0x08 && p[4] < 16 && p[5] == parameter;
}

bool IsGsSystemMessage(const std::uint8_t* p, std::size_t n, std::uint8_t addressHigh)
{
    // Byte 1, the device number, is left out of the test. The minimum of 9 includes the value and
    // the checksum, which only IsGsReset() looks at.
    return n >= 9 && p[0] == 0x41 && p[2] == 0x42 && p[3] == 0x12 && p[4] == addressHigh && p[5] == 0x00 &&
           p[6] == 0x7F;
}

} // namespace

bool IsXgSystemOn(const std::uint8_t* p, std::size_t n)
{
    return IsXgParameter(p, n, 7) && p[3] == 0x00 && p[4] == 0x00 && p[5] == 0x7E && p[6] == 0x00;
}

bool IsGsReset(const std::uint8_t* p, std::size_t n)
{
    // 41 is the checksum of 40 00 7F 00: the sum is 191, which leaves 63 modulo 128, and 128 - 63
    // = 65.
    return IsGsSystemMessage(p, n, 0x40) && p[7] == 0x00 && p[8] == 0x41;
}

bool IsGsSystemModeSet(const std::uint8_t* p, std::size_t n)
{
    return IsGsSystemMessage(p, n, 0x00);
}

bool IsGmSystemMessage(const std::uint8_t* p, std::size_t n)
{
    return n >= 4 && p[0] == 0x7E && p[2] == 0x09;
}

bool IsXgPartBankMsb(const std::uint8_t* p, std::size_t n) { return IsXgPartParameter(p, n, 0x01); }
bool IsXgPartBankLsb(const std::uint8_t* p, std::size_t n) { return IsXgPartParameter(p, n, 0x02); }
bool IsXgPartProgram(const std::uint8_t* p, std::size_t n) { return IsXgPartParameter(p, n, 0x03); }
bool IsXgPartReceiveChannel(const std::uint8_t* p, std::size_t n) { return IsXgPartParameter(p, n, 0x04); }
bool IsXgPartMode(const std::uint8_t* p, std::size_t n) { return IsXgPartParameter(p, n, 0x07); }

bool IsXgDrumSetupParameter(const std::uint8_t* p, std::size_t n)
{
    // Only the high half of byte 3 is compared, so the set-ups 30 to 3F all match.
    return IsXgParameter(p, n, 7) && (p[3] & 0xF0) == 0x30;
}
