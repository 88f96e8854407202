// One keyboard model, read from its ".exm" file: the model's name, its names for voices and drum
// sounds, which song voices convert to which category row, which of the category rows it has and
// a small picture. The model database creates one per file and keeps it when Load succeeds; the
// channel analysis asks it for categories and conversion records.
#pragma once

#include "song/CDrumVoiceName.h"
#include "song/CProConvTable.h"
#include "song/CProgramName.h"
#include "song/VoiceTables.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CArticModel {
public:
    CArticModel();
    ~CArticModel();
    CArticModel(const CArticModel&) = delete;
    CArticModel& operator=(const CArticModel&) = delete;

    // Reads the file at path; true when it was read as far as the format requires.
    bool Load(const QString& path);
    // The same from a closed device, which Load opens read-only and closes.
    bool Load(QIODevice& device);

    bool HasCategory(unsigned row) const;
    // Whether some row the model has is a drum kit.
    bool HasDrumCategory() const;
    // The largest generation among the rows the model has; NoGeneration when none has one.
    std::uint8_t GetNewestGeneration() const;
    // Whether the name is exactly one of the early models'.
    bool IsEarlyModel() const;

    // The first record of the key in file order; null when none. The model owns them.
    const CProgramName* FindProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const;
    const CProConvTable* FindProConvTable(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const;
    const CDrumVoiceName* FindDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                            std::uint8_t note) const;

    const QByteArray& GetName() const { return name_; }
    const QByteArray& GetPicture() const { return picture_; }
    const std::vector<std::unique_ptr<CProgramName>>& GetProgramNames() const { return programNames_; }
    const std::vector<std::unique_ptr<CProConvTable>>& GetProConvTables() const { return conversions_; }
    const std::vector<std::unique_ptr<CDrumVoiceName>>& GetDrumVoiceNames() const { return drumNames_; }
    std::uint8_t GetCategoryFlag(int row) const;

private:
    bool read(QIODevice& device);

    QByteArray name_;
    std::vector<std::unique_ptr<CProgramName>> programNames_;
    std::vector<std::unique_ptr<CProConvTable>> conversions_;
    std::array<std::uint8_t, VexaVoiceRowCount> flags_{};
    QByteArray picture_;
    std::vector<std::unique_ptr<CDrumVoiceName>> drumNames_;
};
