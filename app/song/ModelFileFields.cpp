/*
 * Reads bytes, little-endian numbers and zero-padded names from a Qt device. Each reader reports a
 * short read through its result and changes the caller's variable only after a full read.
 */
#include "song/ModelFileFields.h"

namespace modelfile {

bool isOpenReadOnly(const QIODevice& device)
{
    // Unbuffered says how a device reads, not what it may do; Qt's buffers always carry it.
    return (device.openMode() & ~QIODevice::Unbuffered) == QIODevice::ReadOnly;
}

bool readByte(QIODevice& device, std::uint8_t& value)
{
    char c = 0;
    if (device.read(&c, 1) != 1)
        return false;
    value = static_cast<std::uint8_t>(c);
    return true;
}

bool readInt32(QIODevice& device, std::int32_t& value)
{
    unsigned char b[4] = {};
    if (device.read(reinterpret_cast<char*>(b), 4) != 4)
        return false;
    // The bytes 78 56 34 12 (hex) give 0x12345678. Widening to unsigned first keeps the shift by
    // 24 out of the sign bit of an int.
    value = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                      std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    return true;
}

bool readName(QIODevice& device, int length, QByteArray& name)
{
    QByteArray bytes(length, '\0');
    if (length > 0 && device.read(bytes.data(), length) != length)
        return false;
    // With length 5, "ab", zero, "cd" becomes "ab" and three zeros: the size stays 5.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.replace(end, length - end, QByteArray(length - end, '\0'));
    name = bytes;
    return true;
}

int readRecordName(QIODevice& device, QByteArray& name)
{
    char length = 0;
    if (device.read(&length, 1) != 1)
        return -1;
    // The explicit cast is needed because plain char is unsigned on some platforms, where 0xFF
    // would pass as 255 instead of -1.
    const int n = static_cast<signed char>(length);
    if (n < 0 || !readName(device, n, name))
        return -1;
    return n;
}

} // namespace modelfile
