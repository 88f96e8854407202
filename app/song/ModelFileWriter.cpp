/*
 * Builds a model file in memory by chaining small append calls. The sections follow a fixed order:
 * model name, program names, conversions, category flags, picture and drum names. All but the
 * model name begin with a 32-bit count, and the drum section is left out entirely when empty.
 */
#include "song/ModelFileWriter.h"

ModelFileWriter& ModelFileWriter::byte(std::uint8_t value)
{
    data_.append(static_cast<char>(value));
    return *this;
}

ModelFileWriter& ModelFileWriter::int32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    // Lowest byte first: 0x12345678 is written as 78 56 34 12 (hex).
    for (int shift = 0; shift < 32; shift += 8)
        byte(static_cast<std::uint8_t>(u >> shift));
    return *this;
}

ModelFileWriter& ModelFileWriter::bytes(const QByteArray& value)
{
    data_.append(value);
    return *this;
}

ModelFileWriter& ModelFileWriter::recordName(const QByteArray& name)
{
    // The size is cut to one byte here, so callers must check the length first, as writeModelFile
    // does.
    return byte(static_cast<std::uint8_t>(name.size())).bytes(name);
}

QByteArray writeModelFile(const ModelFileContent& content)
{
    // readRecordName takes the length byte as signed, so 128 would read back as -128 and be
    // refused.
    constexpr qsizetype MaxRecordName = 127;
    if (content.name.size() > 255)
        return QByteArray();
    ModelFileWriter w;
    w.byte(static_cast<std::uint8_t>(content.name.size())).bytes(content.name);

    w.int32(static_cast<std::int32_t>(content.programNames.size()));
    for (const auto& p : content.programNames) {
        if (p.name.size() > MaxRecordName)
            return QByteArray();
        w.byte(p.bankMsb).byte(p.bankLsb).byte(p.program).recordName(p.name);
    }

    w.int32(static_cast<std::int32_t>(content.conversions.size()));
    for (const auto& c : content.conversions)
        w.byte(c.bankMsb).byte(c.bankLsb).byte(c.program).int32(c.category);

    w.int32(static_cast<std::int32_t>(content.categoryFlags.size())).bytes(content.categoryFlags);
    w.int32(static_cast<std::int32_t>(content.picture.size())).bytes(content.picture);

    if (!content.drumNames.empty()) {
        w.int32(static_cast<std::int32_t>(content.drumNames.size()));
        for (const auto& d : content.drumNames) {
            if (d.name.size() > MaxRecordName)
                return QByteArray();
            w.byte(d.bankMsb).byte(d.bankLsb).byte(d.program).byte(d.note).recordName(d.name);
        }
    }
    return w.data();
}
