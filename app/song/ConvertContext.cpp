/*
 * Gives callers access to the model database and its channel records in Qt types, with a status
 * code as the usual result. A call fetches the record through channelRecord, works on it or passes
 * the job to it, and turns Latin-1 bytes into QString. 0 means done, NoChannel a missing database
 * or record, NotFound a missing item or a refused change, BadEntry a null list entry or a bad icon
 * number. Models must be loaded and one set before channel voices are, because a record ignores a
 * selection while there is no current model.
 */
#include "song/ConvertContext.h"

#include "song/CVexaChInfo.h"
#include "song/InstrumentIcons.h"
#include "song/NameTables.h"
#include "song/ModelDatabase.h"
#include "song/SelectionGroups.h"
#include "song/ShippedModels.h"
#include "song/VoiceTables.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

namespace {

QString text(const QByteArray& bytes)
{
    // Latin-1 maps each byte to one character, so no byte is lost and toLatin1 in setModel
    // restores the same name.
    return QString::fromLatin1(bytes);
}

} // namespace

ConvertContext::ConvertContext() : database_(std::make_shared<ModelDatabase>())
{
    // The selection groups belong to the process and not to this object, so creating another
    // context also resets the choices made through this one.
    SelectionGroups::setDefaults();
    SelectionGroups::setFirstMembers();
}

ConvertContext::~ConvertContext() = default;

CVexaChInfo* ConvertContext::channelRecord(int channel) const
{
    // Just the low byte of the number is used, so -1 asks the database for channel 255. The record
    // comes back writable even from const methods, which checkChannel needs because Check is not
    // const.
    return database_ ? database_->channel(unsigned(channel) & 0xFFu) : nullptr;
}

int ConvertContext::getSelectionGroups(std::array<int, 10>& groups) const
{
    // The array has ten places, so GroupCount must not grow beyond ten without changing the type
    // here and in setSelectionGroups.
    for (int g = 0; g < SelectionGroups::GroupCount; ++g)
        groups[std::size_t(g)] = SelectionGroups::get(g);
    return 0;
}

int ConvertContext::setSelectionGroups(const std::array<int, 10>& groups)
{
    // Stores the choices alone; a channel takes them up when its voice is next derived, for
    // example by resetAfter.
    for (int g = 0; g < SelectionGroups::GroupCount; ++g)
        SelectionGroups::set(g, groups[std::size_t(g)]);
    return 0;
}

void ConvertContext::resetSelectionGroups()
{
    if (database_)
        SelectionGroups::setDefaults();
}

int ConvertContext::loadModels()
{
    // The trailing slash is part of the folder argument. The directory comes from the running
    // application, so a QCoreApplication must exist.
    return loadModels((QCoreApplication::applicationDirPath() + QLatin1Char('/')).toLocal8Bit());
}

int ConvertContext::loadModels(const QByteArray& folder)
{
    if (!database_)
        return NoChannel;
    // Whatever nonzero code the database returns reaches the caller as NotFound.
    return database_->loadModels(folder) != 0 ? NotFound : 0;
}

int ConvertContext::getModelNames(QStringList& names) const
{
    if (!database_)
        return NoChannel;
    QList<QByteArray> loaded;
    database_->getModelNames(loaded);
    // Appends to the caller's list without clearing it, so a list used before keeps its old names
    // in front.
    for (const QByteArray& name : loaded)
        names.append(text(name));
    return 0;
}

int ConvertContext::setModel(const QString& name)
{
    // Latin-1 both ways, so every listed name can be selected again.
    const QByteArray bytes = name.toLatin1();
    if (!database_)
        return NoChannel;
    // Looked up before anything is changed, so an unknown name leaves the current model in place.
    const CArticModel* model = database_->findModel(bytes);
    if (!model)
        return NotFound;
    database_->setModelName(bytes);
    // The voice names depend on the model's generation and have to follow the switch. The channel
    // records are not derived again by this method; resetAfter or setChannelVoice does that.
    database_->remapVoiceNames(model->IsEarlyModel(), model->GetNewestGeneration());
    return 0;
}

int ConvertContext::getModelName(QString& name) const
{
    if (!database_)
        return NoChannel;
    name = text(database_->modelName());
    return 0;
}

int ConvertContext::getModelImage(QPixmap& pixmap) const
{
    if (!database_)
        return NoChannel;
    const CArticModel* model = database_->currentModel();
    if (!model)
        return NotFound;
    const QByteArray& picture = model->GetPicture();
    // QImage reads the bytes in place and without a length, so a picture that is too short must be
    // turned away first.
    if (picture.size() < PictureBytes)
        return NotFound;
    // Stored blue-green-red, bottom row first.
    const QImage stored(reinterpret_cast<const uchar*>(picture.constData()), PictureWidth, PictureHeight,
                        PictureRowBytes, QImage::Format_BGR888);
    // Flips the rows vertically to bring the top row first. The pixmap has its own pixels, so it
    // does not depend on the model's picture afterwards.
    pixmap = QPixmap::fromImage(stored.mirrored(false, true));
    return 0;
}

int ConvertContext::getProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                   QString& name) const
{
    if (!database_)
        return NoChannel;
    name = text(database_->getProgramName(bankMsb, bankLsb, program));
    return 0;
}

int ConvertContext::getDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                     std::uint8_t note, QString& name) const
{
    if (!database_)
        return NoChannel;
    name = text(database_->getDrumVoiceName(bankMsb, bankLsb, program, note));
    return 0;
}

int ConvertContext::resetChannels()
{
    if (!database_)
        return NoChannel;
    database_->resetChannels();
    return 0;
}

int ConvertContext::setChannelVoice(int channel, const ChannelVoiceRecord& voice)
{
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    record->songVoice = voice;
    // Has to run between storing the song voice and Check, because the low-note warnings depend on
    // the voice selected here.
    record->UpdateVoice();
    QByteArray message;
    // A warning switches the conversion off just as a refusal does. A strings target with notes
    // below 36 on a model without the new strings makes Check return 1 with a text, so the channel
    // starts off, yet setAfterOnOff can still turn it on.
    if (!record->Check(message) || !message.isEmpty()) {
        record->afterOn = 0;
        record->snapshot.afterOn = 0;
    }
    return 0;
}

int ConvertContext::getChannelProgram(int channel, std::uint8_t& bankMsb, std::uint8_t& bankLsb,
                                      std::uint8_t& program) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    bankMsb = record->songVoice.bankMsb;
    bankLsb = record->songVoice.bankLsb;
    program = record->songVoice.program;
    return 0;
}

int ConvertContext::getChannelPartMode(int channel, std::uint8_t& partMode) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    partMode = record->songVoice.partMode;
    return 0;
}

// Derives the voice again from the stored song voice, which drops a choice made by hand. If that
// choice was recorded as the last one of the song voice's group, the derivation finds it again.
int ConvertContext::resetAfter(int channel)
{
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    record->UpdateVoice();
    QByteArray message;
    if (!record->Check(message) || !message.isEmpty())
        record->afterOn = 0;
    return 0;
}

int ConvertContext::checkChannel(int channel, bool& ok, QString& message) const
{
    // Set first, so the caller has a defined value even when NoChannel is returned; message stays
    // untouched in that case. An ok of true with a text means a warning.
    ok = false;
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    QByteArray bytes;
    ok = record->Check(bytes) != 0;
    message = text(bytes);
    return 0;
}

int ConvertContext::isAfterOn(int channel, bool& on) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    on = (record->afterOn & 0xFF) != 0;
    return 0;
}

int ConvertContext::setAfterOnOff(int channel, bool on)
{
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    QByteArray message;
    // Only a refusal blocks the change, and it does so for switching off too; a warning is let
    // through.
    if (!record->Check(message))
        return NotFound;
    if (on) {
        record->afterOn = 1;
        // A channel whose program had no conversion record holds -1. On a melodic Lumare channel
        // it becomes 5, the steel guitar. The program needs no change, since SetVoice already
        // stored that of the default voice.
        if (record->voiceIndex == -1)
            record->voiceIndex = record->GetDefaultVoice();
    } else {
        record->afterOn = 0;
    }
    return 0;
}

int ConvertContext::isVoiceMultiple(int channel, bool& multiple) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    // True when the model holds more than one voice of the selected voice's type, as counted at
    // the last SetVoice.
    multiple = (record->typeMultiple & 0xFF) != 0;
    return 0;
}

int ConvertContext::isDrumVoice(int channel, bool& drum) const
{
    drum = false;
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    drum = record->IsDrumVoice() != 0;
    return 0;
}

int ConvertContext::getVoiceNoteTable(int channel, VoiceNoteTable& table) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    // Rejects -1 and the special voices from 154 up before the table is read; the pointer below is
    // used without a null test.
    if (record->voiceIndex < 0 || record->voiceIndex >= OtherNormalVoicesRow)
        return NotFound;
    table = voiceTableEntry(record->voiceIndex)->noteTable;
    return 0;
}

int ConvertContext::getConvertParams(int channel, std::uint8_t& bankMsb, std::uint8_t& bankLsb,
                                     std::uint8_t& program, int& voice, bool& pitchBend) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    // Reports the program whether or not the conversion is on; isAfterOn gives that answer. The
    // voice can be -1.
    bankMsb = record->afterProgram[0];
    bankLsb = record->afterProgram[1];
    program = record->afterProgram[2];
    voice = record->voiceIndex;
    pitchBend = record->pitchBendFlag != 0;
    return 0;
}

// Walks one of the two lists and appends the name or kind of the entries that the counts predicate
// accepts. Texts already in out are skipped, including those the caller put there, so voices
// sharing a kind name add it once. On a null entry it stops with BadEntry, and what was appended
// so far stays in out.
template <typename Counts>
int ConvertContext::collectAfterTexts(int channel, bool recommended, AfterText which, QStringList& out,
                                      Counts counts) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    const AfterList* list = recommended ? record->recommendedList.get() : record->fullList.get();
    if (!list)
        return NotFound;
    for (const auto& entry : *list) {
        if (!entry)
            return BadEntry;
        const QString value = text(which == AfterText::Name ? entry->name() : entry->kindName());
        if (!value.isEmpty() && !out.contains(value) && counts(*entry))
            out.append(value);
    }
    return 0;
}

int ConvertContext::getRecommendedAfterNames(int channel, QStringList& names) const
{
    // These names include the special entries at the end of the list, the second of them with its
    // "* " prefix.
    return collectAfterTexts(channel, true, AfterText::Name, names, [](const CProgramAfter&) { return true; });
}

int ConvertContext::getAfterNames(int channel, QStringList& names) const
{
    return collectAfterTexts(channel, false, AfterText::Name, names, [](const CProgramAfter&) { return true; });
}

int ConvertContext::getAfterCategories(int channel, QStringList& kinds, int filter) const
{
    return collectAfterTexts(channel, false, AfterText::Kind, kinds, [filter](const CProgramAfter& entry) {
        const VoiceTableEntry* voice = voiceTableEntry(entry.GetVoiceIndex());
        // A filter of 1 keeps the drum kinds, and any other value keeps the rest. With 0, a drum
        // kind compares true with false and is left out.
        return voice && (voice->voiceKind >= FirstDrumVoiceKind) == (filter == 1);
    });
}

int ConvertContext::getAfterNamesOfCategory(int channel, const QString& kind, QStringList& names) const
{
    return collectAfterTexts(channel, false, AfterText::Name, names,
                             [&kind](const CProgramAfter& entry) { return text(entry.kindName()) == kind; });
}

// Finds the full-list entry of the selected voice, by number or, for -1, by the name of the
// default voice. The special voices are not in the full list and give null, as does a voice the
// model lacks. The pointer belongs to the record and ends with the next rebuild of its lists.
const CProgramAfter* ConvertContext::findSelectedAfter(int channel) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record || !record->fullList)
        return nullptr;
    // Worked out once before the loop, since finding the default voice can mean scanning the
    // tables.
    const QByteArray defaultName =
        record->voiceIndex == -1 ? record->GetVoiceName(record->GetDefaultVoice()) : QByteArray();
    for (const auto& entry : *record->fullList) {
        if (!entry)
            return nullptr;
        if (record->voiceIndex >= 0 ? entry->GetVoiceIndex() == record->voiceIndex
                                    : record->voiceIndex == -1 && entry->name() == defaultName)
            return entry.get();
    }
    return nullptr;
}

const CProgramAfter* ConvertContext::findAfterByName(int channel, const QString& name) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record || !record->fullList)
        return nullptr;
    for (const auto& entry : *record->fullList) {
        if (!entry)
            return nullptr;
        // Looks the name up by voice number in the record's name table instead of using the
        // entry's own name. If two voices share a name, the lower one in the list wins.
        if (text(record->GetVoiceName(entry->GetVoiceIndex())) == name)
            return entry.get();
    }
    return nullptr;
}

int ConvertContext::getAfterName(int channel, QString& name) const
{
    const CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    // Filled with the default voice's name first, which remains when no entry matches. With voice
    // 91 selected on Zentro2, the caller gets the name of the steel guitar.
    name = text(record->GetVoiceName(record->GetDefaultVoice()));
    if (const CProgramAfter* selected = findSelectedAfter(channel))
        name = text(selected->name());
    return 0;
}

int ConvertContext::setAfterName(int channel, const QString& name)
{
    CVexaChInfo* record = channelRecord(channel);
    if (!record)
        return NoChannel;
    const CProgramAfter* entry = findAfterByName(channel, name);
    if (!entry)
        return NotFound;
    // The fields are set one by one instead of through SetVoice, so the lists are not rebuilt and
    // entry stays valid to the end. The switch, the snapshot, the group and the multiple flags
    // keep their values.
    record->afterProgram = {entry->afterBankMsb(), entry->afterBankLsb(), entry->afterProgram()};
    const int voice = entry->GetVoiceIndex();
    record->voiceIndex = voice;
    // Makes this voice the group's last choice, so later derivations that lead to the group return
    // it, on other channels too.
    SelectionGroups::set(record->selectedGroup, voice);
    return 0;
}

int ConvertContext::getAfterCategory(int channel, QString& kind) const
{
    if (!channelRecord(channel))
        return NoChannel;
    // Without a matching entry the result is still 0 and kind keeps what the caller put there.
    if (const CProgramAfter* selected = findSelectedAfter(channel))
        kind = text(selected->kindName());
    return 0;
}

int ConvertContext::afterIcon(int channel, bool on, QString& path) const
{
    if (!channelRecord(channel))
        return NoChannel;
    const CProgramAfter* selected = findSelectedAfter(channel);
    // A special voice or one the model lacks has no entry in the full list, and so no icon to
    // offer.
    if (!selected)
        return NotFound;
    return findIconPath(on ? selected->onIcon() : selected->offIcon(), path);
}

int ConvertContext::findIconPath(int number, QString& path)
{
    // Entry n of the table has icon number n.
    if (number < 0 || number >= int(InstrumentIconPaths.size()))
        return BadEntry;
    // Reached just for a number inside the table; with BadEntry the caller's path stays as it was.
    path = QString::fromLatin1(InstrumentIconPaths[std::size_t(number)]);
    return 0;
}

int ConvertContext::getAfterIconOff(int channel, QString& path) const
{
    return afterIcon(channel, false, path);
}

int ConvertContext::getAfterIconOn(int channel, QString& path) const
{
    return afterIcon(channel, true, path);
}
