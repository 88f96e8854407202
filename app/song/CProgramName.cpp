/*
 * Holds one key-and-name record, fills it field by field from a device and hands out the name when
 * all three key bytes match.
 */
#include "song/CProgramName.h"

#include "song/ModelFileFields.h"

CProgramName::CProgramName()
{
    Reset();
}

CProgramName::~CProgramName() = default;

void CProgramName::Reset()
{
    bankMsb_ = 0;
    bankLsb_ = 0;
    program_ = 0;
}

QByteArray CProgramName::GetName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const
{
    if (bankMsb != bankMsb_ || bankLsb != bankLsb_ || program != program_)
        return QByteArray();
    return name_;
}

qint64 CProgramName::Read(QIODevice& device)
{
    if (!modelfile::isOpenReadOnly(device))
        return 0;
    if (!modelfile::readByte(device, bankMsb_) || !modelfile::readByte(device, bankLsb_) ||
        !modelfile::readByte(device, program_))
        return -1;
    // The 4 counts the three key bytes and the length byte, so a five-byte name gives 9.
    const int n = modelfile::readRecordName(device, name_);
    return n < 0 ? -1 : 4 + n;
}
