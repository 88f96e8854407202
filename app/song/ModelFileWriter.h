// Writes keyboard-model files: the counterpart of CArticModel's reader, used by the program that
// makes the shipped models and by tests that build model files.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct ModelFileContent {
    struct ProgramName {
        std::uint8_t bankMsb, bankLsb, program;
        QByteArray name;
    };
    struct Conversion {
        std::uint8_t bankMsb, bankLsb, program;
        std::int32_t category;
    };
    struct DrumName {
        std::uint8_t bankMsb, bankLsb, program, note;
        QByteArray name;
    };

    QByteArray name;
    std::vector<ProgramName> programNames;
    std::vector<Conversion> conversions;
    QByteArray categoryFlags; // one byte per category row from row 0
    QByteArray picture;
    std::vector<DrumName> drumNames; // the count is written only when there are names
};

// Appends the fields of a model file, little-endian.
class ModelFileWriter {
public:
    ModelFileWriter& byte(std::uint8_t value);
    ModelFileWriter& int32(std::int32_t value);
    ModelFileWriter& bytes(const QByteArray& value);
    // A record's name: its length byte, then the bytes.
    ModelFileWriter& recordName(const QByteArray& name);

    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
};

// The whole file; empty when a name is too long for its length byte (255 for the model's name,
// 127 for a record's).
QByteArray writeModelFile(const ModelFileContent& content);
