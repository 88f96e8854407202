// One entry of a keyboard model's program-name list: the name the model gives to a bank select
// MSB, LSB and program. CArticModel creates one per record of the model file and lets it read
// itself.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

class CProgramName {
public:
    CProgramName();
    virtual ~CProgramName();

    // Key 0, 0, 0; the name stays.
    virtual void Reset();

    // The name when the three key bytes equal the record's, else the empty text.
    QByteArray GetName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const;

    // Reads one record (bank MSB, bank LSB, program, name length n, n name bytes) and returns
    // 4 + n; -1 on a short read or n of 128 or more (the fields read so far stay); 0, reading
    // nothing, when the device is not open exactly read-only.
    qint64 Read(QIODevice& device);

    std::uint8_t bankMsb() const { return bankMsb_; }
    std::uint8_t bankLsb() const { return bankLsb_; }
    std::uint8_t program() const { return program_; }
    const QByteArray& name() const { return name_; }

private:
    std::uint8_t bankMsb_ = 0;
    std::uint8_t bankLsb_ = 0;
    std::uint8_t program_ = 0;
    QByteArray name_;
};
