#include "ui/ConvertThread.h"

#include "host/CQuorvelCoreIF.h"
#include "song/ConvertContext.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "ui/CoreClient.h"

#include <iterator>
#include <utility>

namespace {

// The voice whose rule script stands in for a voice index outside the table.
constexpr int FallbackVoiceRow = 5;

struct ProcessingKind {
    std::int32_t kind;
    std::uint8_t flag;
};

// Processing kind and flag of each voice kind (VoiceKindNames order).
constexpr ProcessingKind ProcessingKinds[] = {
    {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1},  // guitars, basses
    {2, 1},  // Strings
    {5, 1},  // GospelChoir
    {3, 1},  // Brass
    {3, 0},  // Trumpet
    {4, 1},  // TenorSax
    {5, 1},  // PopVocal
    {6, 1}, {6, 1}, {6, 1}, {6, 1},  // drum kits
};
static_assert(std::size(ProcessingKinds) == VoiceKindNames.size());

} // namespace

ConvertThread::ConvertThread(QObject* parent, std::shared_ptr<CoreClient> coreClient,
                             std::shared_ptr<ConvertContext> convertContext)
    : QThread(parent), coreClient(std::move(coreClient)), convertContext(std::move(convertContext))
{
}

ConvertThread::~ConvertThread() = default;

void ConvertThread::setProcessingKind(int voiceIndex, CQVConvPrm* record)
{
    if (!record)
        return;
    ProcessingKind pk{0, 1};
    if (const VoiceTableEntry* entry = voiceTableEntry(voiceIndex)) {
        const int kind = entry->voiceKind;
        if (kind >= 0 && kind < static_cast<int>(std::size(ProcessingKinds)))
            pk = ProcessingKinds[kind];
    }
    record->m_procKind = pk.kind;
    record->m_procFlag = pk.flag;
}

QByteArray ConvertThread::getRuleFileName(int voiceIndex)
{
    const VoiceTableEntry* entry = voiceTableEntry(voiceIndex);
    if (!entry)
        entry = voiceTableEntry(FallbackVoiceRow);
    return entry ? entry->ruleScript : QByteArray();
}
