// One entry of a keyboard model's drum-sound names: the name of a note of the drum kit at a
// bank select MSB, LSB and program. Read and owned by CArticModel.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

class CDrumVoiceName {
public:
    CDrumVoiceName();
    virtual ~CDrumVoiceName();

    // Key 0, 0, 0, 0 and an empty name.
    virtual void Reset();

    // The name when all four key values equal the record's, else the empty text.
    QByteArray GetName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                       std::uint8_t note) const;

    // Reads one record (bank MSB, bank LSB, program, note, name length n, n name bytes) and
    // returns 5 + n; -1 on a short read or n of 128 or more; 0, reading nothing, when the device
    // is not open exactly read-only.
    qint64 ReadRecord(QIODevice& device);

    std::uint8_t bankMsb() const { return bankMsb_; }
    std::uint8_t bankLsb() const { return bankLsb_; }
    std::uint8_t program() const { return program_; }
    std::uint8_t note() const { return note_; }
    const QByteArray& name() const { return name_; }

private:
    std::uint8_t bankMsb_ = 0;
    std::uint8_t bankLsb_ = 0;
    std::uint8_t program_ = 0;
    std::uint8_t note_ = 0;
    QByteArray name_;
};
