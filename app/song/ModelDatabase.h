// The program's store of keyboard models and channel records: loads every ".exm" file of the
// program folder, knows the current model by name, keeps the 156 voice names (some renamed on
// older models) and owns the sixteen channel records. The conversion context owns it and is its
// only caller; the channel records read the current model and the names through it.
#pragma once

#include "song/CArticModel.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class CVexaChInfo;

class ModelDatabase {
public:
    static constexpr int ChannelCount = 16;

    // No models, no current model, display names, sixteen reset channel records.
    ModelDatabase();
    ~ModelDatabase();
    ModelDatabase(const ModelDatabase&) = delete;
    ModelDatabase& operator=(const ModelDatabase&) = delete;

    // Resets every channel record and numbers them 0..15.
    void resetChannels();

    // Replaces the models with those of folder (ending in a separator; local 8-bit), family by
    // family, then the files without a family prefix. 0 when models were loaded, else 1.
    int loadModels(const QByteArray& folder);
    // One pass over the folder's entries matching pattern (a file pattern, letter case ignored),
    // in case-blind name order. 0 only when the first entry was taken and every taken entry loaded.
    int loadModelFiles(const QByteArray& folder, const QByteArray& pattern, bool onlyWithoutFamilyPrefix);
    // 1 when the name begins with no family name (letter case ignored), 0 when it does.
    static int lacksFamilyPrefix(const QByteArray& name);

    // The first loaded model of exactly that name; null when none.
    CArticModel* findModel(const QByteArray& name) const;
    CArticModel* currentModel() const { return findModel(modelName_); }
    // Empties names, then appends every loaded model's name in load order.
    void getModelNames(QList<QByteArray>& names) const;

    // The current model's names; empty without current model or record.
    QByteArray getProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const;
    QByteArray getDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                std::uint8_t note) const;

    // Whether the current model has some strings voice of generation 5 or newer.
    bool hasNewStringsVoice() const;

    // Re-derives and re-checks every channel (a failed check switches it off), then names the
    // voices for a model that uses the finger-bass names and whose newest generation is given.
    void remapVoiceNames(bool fingerBassNames, std::uint8_t newestGeneration);

    const QByteArray& modelName() const { return modelName_; }
    void setModelName(const QByteArray& name) { modelName_ = name; }
    const QList<QByteArray>& voiceNames() const { return voiceNames_; }
    // Channel record 0..15; null when there is none at that index.
    CVexaChInfo* channel(unsigned index) const;

private:
    void createChannels();
    void deleteModels();
    int loadModelFile(const QByteArray& path);

    QByteArray modelName_;
    QList<QByteArray> voiceNames_;
    std::unique_ptr<std::vector<std::unique_ptr<CArticModel>>> models_;
    std::unique_ptr<std::vector<std::unique_ptr<CVexaChInfo>>> channels_;
};
