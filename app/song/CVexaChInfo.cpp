/*
 * Works out the target voice of one channel and keeps program, switch, group and choice lists in
 * step with it. UpdateVoice looks up the song's program in the current model's conversion table
 * and hands the resulting voice to SetVoice, which stores the selection, copies it to the snapshot
 * and has BuildAfterLists refill the lists. Check and the voice tests read that stored state, so
 * the song voice must be set and UpdateVoice run before Check can judge the right target. A
 * grouped voice gives way to its group's last choice, which is held in SelectionGroups and not in
 * the channel.
 */
#include "song/CVexaChInfo.h"

#include "song/ModelDatabase.h"
#include "song/NameTables.h"
#include "song/SelectionGroups.h"
#include "song/VoiceTables.h"

namespace {

constexpr int EmptyProgramRow = 82;
constexpr int FirstDrumKitRow = 73;
constexpr int SteelGuitarRow = 1;
constexpr int SteelGuitarVoice = 5;
constexpr int PopDrumKitVoice = 127; // its group holds the default drum kit
constexpr int FirstPopVocalVoice = 60;
constexpr int LastPopVocalVoice = 71;
constexpr int LastDrumVoiceType = 22;

std::array<std::uint8_t, 3> programOf(int row)
{
    // A missing row gives three zero bytes, so callers can store the result without a null test.
    const VexaVoiceRow* r = vexaVoiceRow(row);
    return r ? std::array<std::uint8_t, 3>{r->bankMsb, r->bankLsb, r->program} : std::array<std::uint8_t, 3>{};
}

// The voice-table entry of an ordinary voice (0..153); null for the special ones and outside.
const VoiceTableEntry* ordinaryVoice(int voice)
{
    return voice >= 0 && voice < OtherNormalVoicesRow ? voiceTableEntry(voice) : nullptr;
}

} // namespace

CVexaChInfo::CVexaChInfo(const ModelDatabase* database, const QList<QByteArray>* voiceNames)
    : database_(database), voiceNames_(voiceNames)
{
    // Also creates the two lists, so they exist before the first selection. During construction
    // the call resolves to this class's Reset, even if a derived class overrides it.
    Reset();
}

CVexaChInfo::~CVexaChInfo() = default;

void CVexaChInfo::Reset()
{
    channelNumber = 0;
    songVoice = ChannelVoiceRecord{};
    pitchBendFlag = 0;
    snapshot.afterOn = 0;
    snapshot.voice = 0;
    typeMultiple = 0;
    kindMultiple = 0;
    afterOn = 0;
    voiceIndex = 0;
    selectedGroup = -1;
    afterProgram = programOf(EmptyProgramRow);
    snapshot.afterProgram = afterProgram;
    if (!recommendedList)
        recommendedList = std::make_unique<AfterList>();
    if (!fullList)
        fullList = std::make_unique<AfterList>();
}

const CArticModel* CVexaChInfo::currentModel() const
{
    return database_ ? database_->currentModel() : nullptr;
}

void CVexaChInfo::SetVoice(int voice)
{
    const CArticModel* model = currentModel();
    // Returning before the first assignment keeps the former selection, snapshot and lists
    // consistent with each other.
    if (!model)
        return;
    afterOn = 0;
    afterProgram = {0, 0, 0};
    voiceIndex = voice;
    selectedGroup = -1;
    typeMultiple = 0;
    kindMultiple = 0;

    const VoiceTableEntry* entry = ordinaryVoice(voice);
    // The voice must be ordinary, its category must have a program row and the model must hold
    // that category. Voice 91 on a model without its category fails the last test: it stays in
    // voiceIndex, but with the switch off, no group and the default voice's program.
    if (entry && vexaVoiceRow(entry->category) && model->HasCategory(unsigned(entry->category))) {
        afterOn = 1;
        afterProgram = programOf(entry->category);
        selectedGroup = entry->selectionGroup;
        // The count includes the voice itself, so a voice alone of its type counts 1 and the flag
        // stays 0.
        typeMultiple = CountVoicesOfType(entry->voiceType) > 1 ? 1 : 0;
        kindMultiple = CountVoicesOfKind(entry->voiceKind) > 1 ? 1 : 0;
        // The group's last choice stands for the voice; the program stays the voice's own.
        if (entry->selectionGroup >= 0)
            voiceIndex = SelectionGroups::get(entry->selectionGroup);
    } else {
        // An unconverted channel still gets the program of the default voice. If no entry is found
        // here either, the zeros set above remain.
        const VoiceTableEntry* fallback = voiceTableEntry(GetDefaultVoice());
        if (fallback && vexaVoiceRow(fallback->category))
            afterProgram = programOf(fallback->category);
    }

    // Must come before BuildAfterLists, which asks IsDrumChannel, and that reads snapshot.voice
    // and not voiceIndex.
    snapshot.afterOn = afterOn;
    snapshot.afterProgram = afterProgram;
    snapshot.voice = voiceIndex;
    BuildAfterLists();
}

void CVexaChInfo::UpdateVoice()
{
    // -1 stays when there is no conversion record; SetVoice then switches the channel off and
    // falls back to the default voice's program.
    int voice = -1;
    if (const CArticModel* model = currentModel())
        if (const CProConvTable* conversion =
                model->FindProConvTable(songVoice.bankMsb, songVoice.bankLsb, songVoice.program))
            voice = FirstVoiceOfCategory(conversion->category);
    SetVoice(voice);
    // A group's last choice replaced the voice: select that one, so program, group and lists match.
    if (voiceIndex != voice)
        SetVoice(voiceIndex);
}

// The refusals come first and end the check. A warning still returns 1, so a caller has to look at
// the message as well as the result.
int CVexaChInfo::Check(QByteArray& message)
{
    message.clear();
    if (songVoice.noNote) {
        message = "The Channel which has no note event can't be converted.";
        return 0;
    }
    if (songVoice.severalPrograms) {
        message = "The Channel which has several program can't be converted.";
        return 0;
    }
    if (songVoice.vexaVoiceBank) {
        message = "The Channel which has VexaVoice program can't be converted.";
        return 0;
    }
    // Depends on the selected voice as well as the notes, so the same channel can pass once
    // another voice is chosen.
    if (songVoice.noteBelow36 && IsStringsVoice() && database_ && !database_->hasNewStringsVoice())
        message = "Channels with strings parts containing notes lower than B0 should not be converted to a "
                  "Strings Vexa Voice;\r\nthe resulting sound may not be realistic.";
    if (songVoice.noteBelow24 && IsPopVocalVoice())
        message = "Channels with parts containing notes lower than B-1 should not be converted to a PopVocal "
                  "Vexa Voice;\r\nthe resulting sound may not be correct note.";
    return 1;
}

int CVexaChInfo::IsStringsVoice()
{
    const VoiceTableEntry* entry = ordinaryVoice(voiceIndex);
    return entry && entry->voiceType == StringsVoiceType ? 1 : 0;
}

int CVexaChInfo::IsPopVocalVoice()
{
    return voiceIndex >= FirstPopVocalVoice && voiceIndex <= LastPopVocalVoice ? 1 : 0;
}

int CVexaChInfo::IsDrumVoice()
{
    // Tests voiceIndex, while IsDrumChannel works from the snapshot; the two can differ after a
    // direct write to voiceIndex.
    const VoiceTableEntry* entry = ordinaryVoice(voiceIndex);
    return entry && entry->voiceType >= FirstDrumVoiceType && entry->voiceType <= LastDrumVoiceType ? 1 : 0;
}

// Field is a pointer to a VoiceTableEntry member, which lets the type and kind counts share one
// loop.
template <typename Field>
int CVexaChInfo::countHeldVoices(int value, Field field) const
{
    const CArticModel* model = currentModel();
    if (value == -1 || !model)
        return 0;
    int count = 0;
    for (int v = 0; v < OtherNormalVoicesRow; ++v) {
        const VoiceTableEntry& entry = *voiceTableEntry(v);
        if (entry.*field == value && model->HasCategory(unsigned(entry.category)))
            ++count;
    }
    return count;
}

int CVexaChInfo::CountVoicesOfType(int type) const
{
    return countHeldVoices(type, &VoiceTableEntry::voiceType);
}

int CVexaChInfo::CountVoicesOfKind(int kind) const
{
    return countHeldVoices(kind, &VoiceTableEntry::voiceKind);
}

int CVexaChInfo::FirstVoiceOfCategory(int category) const
{
    for (int v = 0; v < OtherNormalVoicesRow; ++v) {
        const VoiceTableEntry& entry = *voiceTableEntry(v);
        // The first match in ascending order decides. The group's choice is returned without
        // asking whether the model holds it, so SetVoice has to test that.
        if (entry.category == category)
            return entry.selectionGroup >= 0 ? SelectionGroups::get(entry.selectionGroup) : v;
    }
    return -1;
}

bool CVexaChInfo::IsDrumChannel() const
{
    const CArticModel* model = currentModel();
    if (!model || !model->HasDrumCategory())
        return false;
    // The stored selection outranks the song; the song's bank counts when the table has no entry
    // for the snapshot's voice.
    if (const VoiceTableEntry* entry = voiceTableEntry(snapshot.voice))
        return entry->voiceKind >= FirstDrumVoiceKind;
    return songVoice.bankMsb == DrumKitBankMsb;
}

int CVexaChInfo::GetDefaultVoice() const
{
    const CArticModel* model = currentModel();
    if (!model)
        return -1;
    // A drum channel takes the drum kit group's last choice. If the model lacks that row, the
    // search goes on with the steel guitar and then the first category the model holds.
    if (IsDrumChannel() && model->HasCategory(FirstDrumKitRow))
        return SelectionGroups::get(voiceTableEntry(PopDrumKitVoice)->selectionGroup);
    if (model->HasCategory(SteelGuitarRow))
        return SteelGuitarVoice;
    for (int row = 0; row < VexaVoiceRowCount; ++row)
        if (model->HasCategory(unsigned(row)))
            return FirstVoiceOfCategory(row);
    return -1;
}

QByteArray CVexaChInfo::GetVoiceName(int voice) const
{
    // Testing the list's real size too makes a short name list yield an empty name instead of an
    // access past its end.
    return voiceNames_ && voice >= 0 && voice < VoiceRowCount && voice < voiceNames_->size()
               ? voiceNames_->at(voice)
               : QByteArray();
}

void CVexaChInfo::BuildAfterLists()
{
    const CArticModel* model = currentModel();
    if (!model)
        return;
    const bool drum = IsDrumChannel();
    // For -1 the default voice lends its type to the recommendations, while voiceIndex itself
    // stays -1.
    const int selected = voiceIndex == -1 ? GetDefaultVoice() : voiceIndex;
    if (!recommendedList || !fullList)
        return;
    ClearAfterList(*recommendedList);
    ClearAfterList(*fullList);

    const VoiceTableEntry* selectedEntry = voiceTableEntry(selected);
    const int selectedType = selectedEntry ? selectedEntry->voiceType : -1;
    for (int v = 0; v < OtherNormalVoicesRow; ++v) {
        const VoiceTableEntry& entry = *voiceTableEntry(v);
        if (!model->HasCategory(unsigned(entry.category)))
            continue;
        if (selectedType != -1 && entry.voiceType == selectedType)
            recommendedList->push_back(std::make_unique<CProgramAfter>(v, voiceNames_));
        fullList->push_back(std::make_unique<CProgramAfter>(v, voiceNames_));
    }

    // The special entries: the channel's own kind first, the other one marked.
    const int first = drum ? OtherDrumKitsRow : OtherNormalVoicesRow;
    const int second = drum ? OtherNormalVoicesRow : OtherDrumKitsRow;
    recommendedList->push_back(std::make_unique<CProgramAfter>(first, voiceNames_));
    if (drum || model->HasDrumCategory()) {
        recommendedList->push_back(std::make_unique<CProgramAfter>(second, voiceNames_));
        recommendedList->back()->PrefixName("* ");
    }
}

void CVexaChInfo::ClearAfterList(AfterList& list)
{
    // Destroys the owned records, so pointers taken from the list earlier become invalid here.
    list.clear();
}
