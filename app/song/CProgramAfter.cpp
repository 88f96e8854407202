/*
 * Describes the voice that a song voice becomes after conversion. The constructor goes from voice
 * index to table entry to category row and copies key, names and icons; GetVoiceIndex later goes
 * back from the name to an index. The name list is kept as a pointer, so it must outlive the
 * object.
 */
#include "song/CProgramAfter.h"

#include "song/NameTables.h"
#include "song/VoiceTables.h"

#include <algorithm>
#include <array>

namespace {

template <std::size_t N>
QByteArray nameAt(const std::array<const char*, N>& table, int index)
{
    return index >= 0 && std::size_t(index) < N ? QByteArray(table[std::size_t(index)]) : QByteArray();
}

} // namespace

CProgramAfter::CProgramAfter(int voiceIndex, const QList<QByteArray>* voiceNames)
    : voiceNames_(voiceNames)
{
    Reset();
    const VoiceTableEntry* entry = voiceTableEntry(voiceIndex);
    const VexaVoiceRow* row = entry ? vexaVoiceRow(entry->category) : nullptr;
    // Without an entry or a category row, the object stays as Reset left it.
    if (!row)
        return;
    afterBankMsb_ = row->bankMsb;
    afterBankLsb_ = row->bankLsb;
    afterProgram_ = row->program;
    if (voiceNames_ && voiceIndex < voiceNames_->size())
        name_ = voiceNames_->at(voiceIndex);
    typeName_ = nameAt(VoiceTypeNames, entry->voiceType);
    kindName_ = nameAt(VoiceKindNames, entry->voiceKind);
    offIcon_ = entry->offIcon;
    onIcon_ = entry->onIcon;
}

CProgramAfter::~CProgramAfter() = default;

void CProgramAfter::Reset()
{
    afterBankMsb_ = 0;
    afterBankLsb_ = 0;
    afterProgram_ = 0;
    name_.clear();
    typeName_.clear();
    kindName_.clear();
    offIcon_ = 0;
    onIcon_ = 0;
}

int CProgramAfter::GetVoiceIndex() const
{
    if (!voiceNames_)
        return -1;
    // Names from OtherNormalVoicesRow on are not searched and give -1; of equal names the lowest
    // index wins.
    const int last = std::min<int>(OtherNormalVoicesRow, int(voiceNames_->size()));
    for (int v = 0; v < last; ++v)
        if (voiceNames_->at(v) == name_)
            return v;
    return -1;
}
