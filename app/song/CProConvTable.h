// One conversion record of a keyboard model: the song voice (bank select MSB, LSB, program)
// that converts to a row of the category table. Read and owned by CArticModel.
#pragma once

#include <QIODevice>

#include <cstdint>

class CProConvTable {
public:
    // 0, 0, 0 and category row 83 (no category).
    CProConvTable() = default;
    ~CProConvTable() = default;

    // Reads one 7-byte record and returns 7; -1 on a short read; 0, reading nothing, when the
    // device is not open exactly read-only.
    qint64 ReadRecord(QIODevice& device);

    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    std::int32_t category = 83;
};
