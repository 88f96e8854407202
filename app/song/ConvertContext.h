// The one handle through which the main window and the conversion thread reach the program's
// keyboard models, voice names and channel records: load and select models, the model's picture
// and names, each channel's song voice, check and conversion switch, its target voice from the
// after lists, and the values the conversion thread puts into the engine's request. It owns the
// model database. Every operation returns 0 or one of the codes below and never throws. Channel
// arguments use their low 8 bits only. No lock: the window leaves the channels alone while the
// conversion thread reads them.
#pragma once

#include "song/ChannelVoiceRecord.h"
#include "song/VoiceNoteTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class CProgramAfter;
class CVexaChInfo;
class ModelDatabase;
class QPixmap;

class ConvertContext {
public:
    // No database, no channel list, channel out of range or without record.
    static constexpr int NoChannel = int(0x80000001);
    // Not found, or the channel check failed.
    static constexpr int NotFound = int(0x80000002);
    // A null entry in an after list, or an icon number the icon table lacks.
    static constexpr int BadEntry = int(0x80000003);

    // Creates the database; every selection group starts at its first member.
    ConvertContext();
    ~ConvertContext();
    ConvertContext(const ConvertContext&) = delete;
    ConvertContext& operator=(const ConvertContext&) = delete;

    int getSelectionGroups(std::array<int, 10>& groups) const;
    // Each value is kept only when that voice belongs to its group.
    int setSelectionGroups(const std::array<int, 10>& groups);
    // Back to the fixed defaults.
    void resetSelectionGroups();

    // The models of the program's folder.
    int loadModels();
    int getModelNames(QStringList& names) const;
    int setModel(const QString& name);
    int getModelName(QString& name) const;
    // The current model's 181 x 36 picture; a missing or short picture leaves pixmap unchanged.
    int getModelImage(QPixmap& pixmap) const;
    int getProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program, QString& name) const;
    int getDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program, std::uint8_t note,
                         QString& name) const;

    int resetChannels();
    // Stores the song's voice, derives the default target voice and switches a refused or
    // warned channel off.
    int setChannelVoice(int channel, const ChannelVoiceRecord& voice);
    int getChannelProgram(int channel, std::uint8_t& bankMsb, std::uint8_t& bankLsb, std::uint8_t& program) const;
    int getChannelPartMode(int channel, std::uint8_t& partMode) const;
    // Back to the default target voice; a refused or warned channel is switched off.
    int resetAfter(int channel);
    int checkChannel(int channel, bool& ok, QString& message) const;
    int isAfterOn(int channel, bool& on) const;
    // NotFound for a refused channel; switching on selects the default voice when none is.
    int setAfterOnOff(int channel, bool on);
    int isVoiceMultiple(int channel, bool& multiple) const;
    int isDrumVoice(int channel, bool& drum) const;
    // The selected voice's note table; NotFound unless it is an ordinary voice.
    int getVoiceNoteTable(int channel, VoiceNoteTable& table) const;
    // What the conversion thread puts into the engine's request for the channel.
    int getConvertParams(int channel, std::uint8_t& bankMsb, std::uint8_t& bankLsb, std::uint8_t& program,
                         int& voice, bool& pitchBend) const;

    // These append to names what it lacks, in list order.
    int getRecommendedAfterNames(int channel, QStringList& names) const;
    int getAfterNames(int channel, QStringList& names) const;
    // Kind names: the drum kinds with filter 1, the others with any other filter.
    int getAfterCategories(int channel, QStringList& kinds, int filter) const;
    int getAfterNamesOfCategory(int channel, const QString& kind, QStringList& names) const;

    int getAfterName(int channel, QString& name) const;
    // Selects the full list's voice of that name and remembers it in its selection group.
    int setAfterName(int channel, const QString& name);
    int getAfterCategory(int channel, QString& kind) const;
    int getAfterIconOff(int channel, QString& path) const;
    int getAfterIconOn(int channel, QString& path) const;

    // The icon table's path of icon number n; BadEntry when the table has no such number.
    static int findIconPath(int number, QString& path);

    // The database it drives; tests write channel records through it as the context does.
    ModelDatabase* database() const { return database_.get(); }

    // The database's models from folder (ending in a separator, local 8-bit).
    int loadModels(const QByteArray& folder);

private:
    CVexaChInfo* channelRecord(int channel) const;
    const CProgramAfter* findSelectedAfter(int channel) const;
    const CProgramAfter* findAfterByName(int channel, const QString& name) const;
    enum class AfterText { Name, Kind };
    template <typename Counts>
    int collectAfterTexts(int channel, bool recommended, AfterText text, QStringList& out, Counts counts) const;
    int afterIcon(int channel, bool on, QString& path) const;

    std::shared_ptr<ModelDatabase> database_;
};
