/*
 * Keeps the loaded keyboard models, the voice names and the channel records, and answers questions
 * about the current model. Loading makes one pass per family prefix and one for the remaining
 * files; each pass lists directory entries and hands those it takes to the single-file loader. The
 * current model is held only as a name and searched for on each question, so a reload leaves no
 * old pointer in the database. The voice names are filled before the channel records are built,
 * because each record is given the list's address; later renaming therefore rewrites the list in
 * place.
 */
#include "song/ModelDatabase.h"

#include "song/CVexaChInfo.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace {

// The entries of folder matching pattern, letter case ignored: files and folders alike, hidden
// ones too, ordered by name with letter case ignored (ties in byte order).
QList<QByteArray> findEntries(const QByteArray& folder, const QByteArray& pattern)
{
    QDir dir(QString::fromLocal8Bit(folder));
    // The listing is left unsorted because the order is made below.
    const QStringList found = dir.entryList({QString::fromLocal8Bit(pattern)},
                                            QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot,
                                            QDir::Unsorted);
    QStringList names = found;
    // Names that differ only in letter case are ordered by an exact comparison, so "A.exm" comes
    // before "a.exm" whatever order the directory gives.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int blind = a.compare(b, Qt::CaseInsensitive);
        return blind != 0 ? blind < 0 : a < b;
    });
    QList<QByteArray> entries;
    for (const QString& name : names)
        entries.append(name.toLocal8Bit());
    return entries;
}

// The renamed voices of models whose newest generation is 4 or older.
constexpr std::pair<int, const char*> OlderVoiceNames[] = {
    {6, "SteelAcoustic"},          {7, "SteelAcGtrSlap"},         {8, "SteelGtrTwin1"},
    {9, "SteelGtrTwin2"},          {10, "12StringTwin1"},         {11, "12StringTwin2"},
    {12, "12StringGtr"},           {16, "SingleCoil"},            {17, "FingerGtr"},
    {18, "FingerSlapGtr"},         {19, "VintagePickGtr"},        {20, "VintageSlapGtr"},
    {21, "SlapAmpGtr"},            {22, "OverdriveGtr"},          {23, "DistortionGtr"},
    {39, "ClassicalStr(Legato)"},  {40, "ClassicalStr(Active)"},  {41, "ClassicalStr(Pop)"},
    {42, "RealStr(Legato)"},       {43, "RealStr(Active)"},       {44, "RealStr(Pop)"},
};
constexpr std::uint8_t NewestOlderGeneration = 4;
constexpr std::uint8_t FirstNewStringsGeneration = 5;

} // namespace

ModelDatabase::ModelDatabase()
{
    // Voice v sits at position v, which lets remapVoiceNames address the list by voice number.
    for (int v = 0; v < VoiceRowCount; ++v)
        voiceNames_.append(voiceTableEntry(v)->displayName);
    createChannels();
}

ModelDatabase::~ModelDatabase()
{
    deleteModels();
}

void ModelDatabase::createChannels()
{
    // A second call keeps the existing records, so pointers handed out by channel() stay valid.
    if (channels_)
        return;
    channels_ = std::make_unique<std::vector<std::unique_ptr<CVexaChInfo>>>();
    for (int i = 0; i < ChannelCount; ++i)
        channels_->push_back(std::make_unique<CVexaChInfo>(this, &voiceNames_));
}

void ModelDatabase::resetChannels()
{
    for (unsigned i = 0; i < unsigned(ChannelCount); ++i)
        if (CVexaChInfo* record = channel(i)) {
            record->Reset();
            // Set after Reset, so the number holds whatever Reset does to this field.
            record->channelNumber = static_cast<std::uint8_t>(i);
        }
}

CVexaChInfo* ModelDatabase::channel(unsigned index) const
{
    // The index is unsigned, so a negative number passed by a caller becomes a huge one and yields
    // null.
    return channels_ && index < channels_->size() ? (*channels_)[index].get() : nullptr;
}

void ModelDatabase::deleteModels()
{
    // Ends the life of every model, so pointers from findModel or currentModel must not be used
    // afterwards.
    models_.reset();
}

int ModelDatabase::loadModels(const QByteArray& folder)
{
    deleteModels();
    // The empty store must exist before the passes, since loadModelFile refuses to load without
    // one.
    models_ = std::make_unique<std::vector<std::unique_ptr<CArticModel>>>();
    bool ok = false;
    // One successful pass is enough: if the Corta pass returns 1 for a damaged file and the Lumare
    // pass returns 0, the whole load returns 0.
    for (const char* family : ModelFamilies)
        if (loadModelFiles(folder, folder + family + "*.exm", false) == 0)
            ok = true;
    // This pattern also matches the family files, so the flag makes the pass skip them and no file
    // is loaded twice.
    if (loadModelFiles(folder, folder + "*.exm", true) == 0)
        ok = true;
    // Models may be in the store although the result is 1, namely when each pass that loaded
    // something also failed.
    return !models_->empty() && ok ? 0 : 1;
}

int ModelDatabase::loadModelFiles(const QByteArray& folder, const QByteArray& pattern,
                                  bool onlyWithoutFamilyPrefix)
{
    // "/m/Corta*.exm" splits into "/m/" and "Corta*.exm". Without a slash the index is -1, which
    // gives an empty folder and the whole text as pattern.
    const int slash = pattern.lastIndexOf('/');
    const QList<QByteArray> entries = findEntries(pattern.left(slash + 1), pattern.mid(slash + 1));
    // Starting at 1 makes a pass without entries fail.
    int result = 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray& name = entries[i];
        // The listing ignores letter case but this ending does not, so "Model.EXM" is listed and
        // then skipped.
        const bool taken = name.size() > 3 && name.endsWith("exm") &&
                           (!onlyWithoutFamilyPrefix || lacksFamilyPrefix(name) == 1);
        if (!taken)
            continue;
        const int loaded = loadModelFile(folder + name);
        // Here i counts listed entries, not taken ones. If entry 0 is skipped, result keeps its 1,
        // and or-ing in later zeros cannot clear it; if entry 0 loads, one later failure turns 0
        // into 1.
        result = i == 0 ? loaded : result | loaded;
    }
    return result;
}

int ModelDatabase::lacksFamilyPrefix(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    for (const char* family : ModelFamilies)
        if (lower.startsWith(QByteArray(family).toLower()))
            return 0;
    return 1;
}

int ModelDatabase::loadModelFile(const QByteArray& path)
{
    auto model = std::make_unique<CArticModel>();
    // A file that fails to load adds nothing to the store; its half-read model is freed on return.
    if (!models_ || !model->Load(QString::fromLocal8Bit(path)))
        return 1;
    models_->push_back(std::move(model));
    return 0;
}

CArticModel* ModelDatabase::findModel(const QByteArray& name) const
{
    if (!models_)
        return nullptr;
    // With two models of the same name, the one loaded earlier is found, so load order matters
    // here.
    for (const auto& model : *models_)
        if (model->GetName() == name)
            return model.get();
    return nullptr;
}

void ModelDatabase::getModelNames(QList<QByteArray>& names) const
{
    names.clear();
    if (models_)
        for (const auto& model : *models_)
            names.append(model->GetName());
}

QByteArray ModelDatabase::getProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const
{
    const CArticModel* model = currentModel();
    // A missing model and a missing record both end in an empty name, so the caller cannot tell
    // them apart.
    const CProgramName* record = model ? model->FindProgramName(bankMsb, bankLsb, program) : nullptr;
    return record ? record->GetName(bankMsb, bankLsb, program) : QByteArray();
}

QByteArray ModelDatabase::getDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program,
                                           std::uint8_t note) const
{
    const CArticModel* model = currentModel();
    const CDrumVoiceName* record = model ? model->FindDrumVoiceName(bankMsb, bankLsb, program, note) : nullptr;
    return record ? record->name() : QByteArray();
}

bool ModelDatabase::hasNewStringsVoice() const
{
    const CArticModel* model = currentModel();
    if (!model)
        return false;
    for (int v = 0; v < OtherNormalVoicesRow; ++v) {
        const VoiceTableEntry& entry = *voiceTableEntry(v);
        const VexaVoiceRow* row = vexaVoiceRow(entry.category);
        // The row pointer is tested before it is used, and the NoGeneration marker is excluded by
        // itself so that it is not compared as if it were a generation number.
        if (entry.voiceType == StringsVoiceType && row && model->HasCategory(unsigned(entry.category)) &&
            row->generation != NoGeneration && row->generation >= FirstNewStringsGeneration)
            return true;
    }
    return false;
}

void ModelDatabase::remapVoiceNames(bool fingerBassNames, std::uint8_t newestGeneration)
{
    for (unsigned i = 0; i < unsigned(ChannelCount); ++i)
        if (CVexaChInfo* record = channel(i)) {
            // UpdateVoice comes first so that Check judges the re-derived record. Both run before
            // the names below change, so whatever they take from the list is the earlier naming.
            record->UpdateVoice();
            QByteArray message;
            // A channel that is already off is not checked and stays off; this line can clear the
            // switch but never turn it on. The message text is dropped.
            record->afterOn = record->afterOn && record->Check(message) ? 1 : 0;
        }
    // All names go back to the display names first, which undoes the renaming left by an earlier
    // call for an older model.
    for (int v = 0; v < VoiceRowCount; ++v)
        voiceNames_[v] = voiceTableEntry(v)->displayName;
    // For generation 5 and up the display names stand, and the finger-bass flag has no effect.
    if (newestGeneration > NewestOlderGeneration)
        return;
    for (const auto& [voice, name] : OlderVoiceNames)
        voiceNames_[voice] = name;
    if (fingerBassNames) {
        voiceNames_[26] = "FingerBass(Normal)";
        voiceNames_[27] = "FingerBass(Slap)";
    }
}
