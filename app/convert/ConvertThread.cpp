/*
 * Converts a song on a worker thread by sending it through the engine once for each switched-on
 * channel. For each such channel run() fills the engine's parameter record, hands over the voice's
 * rule script and converts songData in place, so a successful pass feeds the next one. Two static
 * helpers turn a voice index into the processing kind and the script name, with fallbacks for an
 * index outside the voice table. A missing script or a failed conversion adds a message and the
 * loop goes on, while a null record or a context error leaves run() at once.
 */
#include "convert/ConvertThread.h"

#include "host/CQuorvelCoreIF.h"
#include "rules/RuleFileList.h"
#include "song/ConvertContext.h"
#include "song/ModelDatabase.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "convert/CoreClient.h"

#include <cstdint>
#include <iterator>
#include <utility>

Q_LOGGING_CATEGORY(lcConvertTrace, "quorvel.convert.trace", QtWarningMsg)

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
// Rows are looked up by voiceKind, so a kind added to the names without a row here stops the
// build. Only the count is checked; the order must be kept by hand.
static_assert(std::size(ProcessingKinds) == VoiceKindNames.size());

// The engine's rule-line calls, through the core client.
class CoreRuleLines final : public RuleLineSink {
public:
    explicit CoreRuleLines(CoreClient& client) : m_client(client) {}
    void ClearRuleLines() override { m_client.clearRuleLines(); }
    void AddRuleLine(const char* line, int length) override { m_client.addRuleLine(line, length); }
    int GetRuleLineCount() override { return m_client.getRuleLineCount(); }

private:
    CoreClient& m_client;
};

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
    // Stays in force for an index outside the table and for voices whose kind is negative.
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

void ConvertThread::run()
{
    // Cleared before the early return, so a run without client or context doesn't show the
    // previous run's outcome. songData is left as it is.
    converted = false;
    messages.clear();
    if (!coreClient || !convertContext)
        return;
    coreClient->createEngine();
    coreClient->setResolution(beatResolution);
    CoreRuleLines ruleLines(*coreClient);
    for (int channel = 0; channel < ModelDatabase::ChannelCount; ++channel) {
        // No record or a context failure ends the run here; the engine keeps its processor
        // and document until the next run replaces them.
        CQVConvPrm* record = coreClient->getConvParam();
        if (!record)
            return;
        record->m_resolution = beatResolution;
        bool on = false;
        if (convertContext->isAfterOn(channel, on) < 0)
            return;
        if (!on)
            continue;
        std::uint8_t bankMsb = 255, bankLsb = 255, program = 255;
        // If the context leaves this unset, the voice gets kind 0, flag 1 and the script of row 5.
        int voice = VoiceRowCount;  // none: outside the table
        bool pitchBend = false;
        if (convertContext->getConvertParams(channel, bankMsb, bankLsb, program, voice, pitchBend) < 0)
            return;
        record->m_ch = static_cast<std::uint8_t>(channel);
        record->m_active = 1;
        record->m_bankMsb = bankMsb;
        record->m_bankLsb = bankLsb;
        record->m_program = program;
        record->m_pbCtrl = pitchBend ? 1 : 0;
        setProcessingKind(voice, record);

        // The previous channel's lines would otherwise stay in front of this script.
        ruleLines.ClearRuleLines();
        const QByteArray name = getRuleFileName(voice);
        qCDebug(lcConvertTrace).noquote() << QString::fromLatin1(name);
        const RuleFileList files;
        const RuleFile* file = files.Find(name);
        if (!file) {
            messages.append(QStringLiteral("Algorithm Load Error!!"));
            continue;
        }
        const int lines = handOverRuleLines(*file, ruleLines);
        qCDebug(lcConvertTrace).noquote()
            << QStringLiteral("%1 - %2 lines").arg(QString::fromLatin1(name)).arg(lines);

        // songData is both input and output: with channels 0 and 3 on, channel 3 converts what
        // channel 0 produced.
        if (coreClient->convertSmf(songData) < 0)
            messages.append(QStringLiteral("Conversion Error!!"));
        else
            converted = true;
    }
    // Also reached when channels were switched on but none of them converted, so it can follow
    // load or conversion errors.
    if (!converted)
        messages.append(QStringLiteral("There is no process channel"));
    coreClient->deleteEngine();
}
