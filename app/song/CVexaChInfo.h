// What the program knows about one MIDI channel of the open song and the target voice it is to
// be converted to: the song's voice and the scan's findings, the default target voice derived
// through the current model's conversion table, the selected voice, whether the channel is
// converted, the recommended and full lists of target voices and the channel check. The model
// database owns sixteen; the conversion context writes the song voice, after-on and the voice
// index directly and reads the rest, the conversion thread reads them during a run.
#pragma once

#include "song/CProgramAfter.h"
#include "song/ChannelVoiceRecord.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CArticModel;
class ModelDatabase;

using AfterList = std::vector<std::unique_ptr<CProgramAfter>>;

class CVexaChInfo {
public:
    // Keeps both pointers (not owned; they outlive the record), then resets.
    CVexaChInfo(const ModelDatabase* database, const QList<QByteArray>* voiceNames);
    virtual ~CVexaChInfo();
    CVexaChInfo(const CVexaChInfo&) = delete;
    CVexaChInfo& operator=(const CVexaChInfo&) = delete;

    // Everything 0, no group, the empty program; existing lists keep their records until rebuilt.
    virtual void Reset();
    // Selects target voice v on the current model and rebuilds the lists.
    virtual void SetVoice(int voice);
    // Selects the default target voice of the song's program (its conversion record).
    virtual void UpdateVoice();
    // 1 when the channel can be converted, else 0; message gets the refusal or the warning.
    virtual int Check(QByteArray& message);
    virtual int IsStringsVoice();
    virtual int IsPopVocalVoice();
    virtual int IsDrumVoice();

    // Ordinary voices of that type (kind) whose category the current model has; 0 for -1.
    int CountVoicesOfType(int type) const;
    int CountVoicesOfKind(int kind) const;
    // The lowest ordinary voice of the category, or its group's last choice; -1 when none.
    int FirstVoiceOfCategory(int category) const;
    // The channel's default voice on the current model; -1 without model or categories.
    int GetDefaultVoice() const;
    // The voice name of 0..155; empty outside.
    QByteArray GetVoiceName(int voice) const;
    void BuildAfterLists();
    static void ClearAfterList(AfterList& list);
    // Whether the current model has drum kits and the selected voice (or the song) is one.
    bool IsDrumChannel() const;

    struct Snapshot {
        int afterOn = 0;
        std::array<std::uint8_t, 3> afterProgram{};
        int voice = 0;
    };

    std::uint8_t channelNumber = 0;
    ChannelVoiceRecord songVoice;
    int pitchBendFlag = 0;
    Snapshot snapshot;
    int selectedGroup = -1;
    int typeMultiple = 0;
    int kindMultiple = 0;
    int afterOn = 0;
    std::array<std::uint8_t, 3> afterProgram{}; // bank MSB, bank LSB, program
    int voiceIndex = 0;
    std::unique_ptr<AfterList> recommendedList;
    std::unique_ptr<AfterList> fullList;

private:
    const CArticModel* currentModel() const;
    // Counts the ordinary voices the current model has whose field (type or kind) equals value.
    template <typename Field>
    int countHeldVoices(int value, Field field) const;

    const ModelDatabase* database_;
    const QList<QByteArray>* voiceNames_;
};
