/*
 * Loads a model description from a binary file and answers lookups on it. Both Load overloads end
 * in read, which takes the blocks in file order with no seeking: name, program names, conversions,
 * category flags, picture, then drum names. Each block starts where the one before it stopped, so
 * the order of the reads is the file format. The queries work on what the last load left in the
 * members; the category queries use one index for both flags_ and the shared voice row table.
 */
#include "song/CArticModel.h"

#include "song/ModelFileFields.h"

#include <QFile>

#include <string_view>

namespace {

// Reads count records into list (emptied first); false when one fails.
template <typename Record, typename ReadFn>
bool readRecords(QIODevice& device, std::int32_t count, std::vector<std::unique_ptr<Record>>& list,
                 ReadFn readFn)
{
    // A failure part-way leaves the records read before it in the list.
    list.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        if (readFn(*record, device) < 0)
            return false;
        list.push_back(std::move(record));
    }
    return true;
}

// The first match in file order wins when records share a key. The pointer belongs to the list and
// dangles once the list is cleared by another load.
template <typename Record, typename Match>
const Record* findFirst(const std::vector<std::unique_ptr<Record>>& list, Match match)
{
    for (const auto& record : list)
        if (match(*record))
            return record.get();
    return nullptr;
}

} // namespace

CArticModel::CArticModel() = default;

CArticModel::~CArticModel() = default;

bool CArticModel::Load(const QString& path)
{
    QFile file(path);
    return Load(file);
}

// Opens and closes the device itself, so the caller passes it closed; it is closed again after a
// failed read too.
bool CArticModel::Load(QIODevice& device)
{
    if (!device.open(QIODevice::ReadOnly))
        return false;
    const bool ok = read(device);
    device.close();
    return ok;
}

bool CArticModel::read(QIODevice& device)
{
    std::uint8_t nameLength = 0;
    if (!modelfile::readByte(device, nameLength) || !modelfile::readName(device, nameLength, name_))
        return false;

    std::int32_t count = 0;
    if (!modelfile::readInt32(device, count))
        return false;
    if (count > 0 && !readRecords(device, count, programNames_,
                                  [](CProgramName& r, QIODevice& d) { return r.Read(d); }))
        return false;

    if (!modelfile::readInt32(device, count))
        return false;
    if (count > 0 && !readRecords(device, count, conversions_,
                                  [](CProConvTable& r, QIODevice& d) { return r.ReadRecord(d); }))
        return false;

    // Rows the file does not list stay 0, which the queries take as absent: with a count of 10,
    // rows 10 and up are 0.
    flags_.fill(0);
    if (!modelfile::readInt32(device, count))
        return false;
    for (std::int32_t row = 0; row < count && row < VexaVoiceRowCount; ++row)
        if (!modelfile::readByte(device, flags_[static_cast<std::size_t>(row)]))
            return false;

    if (!modelfile::readInt32(device, count))
        return false;
    picture_.clear();
    if (count > 0) {
        // A length beyond the file's end fails before anything is allocated for it.
        if (count > device.bytesAvailable())
            return false;
        picture_.resize(count);
        if (device.read(picture_.data(), count) != count)
            return false;
    }

    // The drum names are optional: the file may end before their count.
    if (!modelfile::readInt32(device, count) || count <= 0)
        return true;
    // Once a positive count is there, the records are no longer optional: a truncated one fails
    // the whole load.
    return readRecords(device, count, drumNames_,
                       [](CDrumVoiceName& r, QIODevice& d) { return r.ReadRecord(d); });
}

bool CArticModel::HasCategory(unsigned row) const
{
    // A negative int cast to unsigned becomes a huge row number, so this one test rejects both
    // ends.
    return row < unsigned(VexaVoiceRowCount) && flags_[row] != 0;
}

bool CArticModel::HasDrumCategory() const
{
    for (int row = 0; row < VexaVoiceRowCount; ++row)
        if (HasCategory(unsigned(row)) && vexaVoiceRow(row)->bankMsb == DrumKitBankMsb)
            return true;
    return false;
}

std::uint8_t CArticModel::GetNewestGeneration() const
{
    // Starts below every std::uint8_t value, so that generation 0 still counts as found. Present
    // rows of generations 0 and 2 give 2; with no present row that has a generation, the result is
    // NoGeneration.
    int newest = -1;
    for (int row = 0; row < VexaVoiceRowCount; ++row) {
        const std::uint8_t generation = vexaVoiceRow(row)->generation;
        if (HasCategory(unsigned(row)) && generation != NoGeneration && generation > newest)
            newest = generation;
    }
    return newest < 0 ? NoGeneration : static_cast<std::uint8_t>(newest);
}

bool CArticModel::IsEarlyModel() const
{
    // The whole name is compared, case included, so a longer name that merely begins with a listed
    // one does not match.
    const std::string_view name(name_.constData(), static_cast<std::size_t>(name_.size()));
    for (std::string_view early : {"Zentro", "Corta-150", "Corta-170", "Corta-190", "Pelmo-6000"})
        if (name == early)
            return true;
    return false;
}

const CProgramName* CArticModel::FindProgramName(std::uint8_t bankMsb, std::uint8_t bankLsb,
                                                 std::uint8_t program) const
{
    return findFirst(programNames_, [&](const CProgramName& r) {
        return r.bankMsb() == bankMsb && r.bankLsb() == bankLsb && r.program() == program;
    });
}

const CProConvTable* CArticModel::FindProConvTable(std::uint8_t bankMsb, std::uint8_t bankLsb,
                                                   std::uint8_t program) const
{
    return findFirst(conversions_, [&](const CProConvTable& r) {
        return r.bankMsb == bankMsb && r.bankLsb == bankLsb && r.program == program;
    });
}

const CDrumVoiceName* CArticModel::FindDrumVoiceName(std::uint8_t bankMsb, std::uint8_t bankLsb,
                                                     std::uint8_t program, std::uint8_t note) const
{
    return findFirst(drumNames_, [&](const CDrumVoiceName& r) {
        return r.bankMsb() == bankMsb && r.bankLsb() == bankLsb && r.program() == program &&
               r.note() == note;
    });
}

// Returns the stored byte itself, where HasCategory only tells zero from nonzero; a row out of
// range reads as 0, like an absent one.
std::uint8_t CArticModel::GetCategoryFlag(int row) const
{
    return row >= 0 && row < VexaVoiceRowCount ? flags_[static_cast<std::size_t>(row)] : 0;
}
