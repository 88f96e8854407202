/*
 * Holds one drum-sound name under a four-part key, fills it from a device and gives the name out
 * only for exactly that key.
 */
#include "song/CDrumVoiceName.h"

#include "song/ModelFileFields.h"

CDrumVoiceName::CDrumVoiceName()
{
    Reset();
}

CDrumVoiceName::~CDrumVoiceName() = default;

void CDrumVoiceName::Reset()
{
    bankMsb_ = 0;
    bankLsb_ = 0;
    program_ = 0;
    note_ = 0;
    name_.clear();
}

QByteArray CDrumVoiceName::GetName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                   std::uint8_t note) const
{
    if (bankMsb != bankMsb_ || bankLsb != bankLsb_ || program != program_ || note != note_)
        return QByteArray();
    return name_;
}

qint64 CDrumVoiceName::ReadRecord(QIODevice& device)
{
    if (!modelfile::isOpenReadOnly(device))
        return 0;
    // Each byte goes straight into its member, so a read that fails midway can leave a mixed
    // record; use the contents only after a positive result.
    if (!modelfile::readByte(device, bankMsb_) || !modelfile::readByte(device, bankLsb_) ||
        !modelfile::readByte(device, program_) || !modelfile::readByte(device, note_))
        return -1;
    const int n = modelfile::readRecordName(device, name_);
    return n < 0 ? -1 : 5 + n;
}
