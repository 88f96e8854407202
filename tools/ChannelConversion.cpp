/*
 * Runs one channel's conversion on a core: the record is filled from the voice row, the script's
 * lines go in through a small sink adapter, and the song bytes are converted. convertOnce wraps
 * this in a core of its own, created and torn down per call, and gathers the error store's state
 * and a per-thread count of message boxes.
 */
#include "ChannelConversion.h"

#include "convert/ConvertThread.h"
#include "rules/RuleFileList.h"
#include "song/VoiceTables.h"

#include "base/Cp932.h"
#include "host/CQuorvelCoreIF.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "base/List.h"

#include <memory>

namespace {

// The core's rule-line calls, as the conversion thread's client makes them.
class CoreLines : public RuleLineSink {
public:
    explicit CoreLines(CQuorvelCoreIF& core) : m_core(core) {}
    void ClearRuleLines() override { m_core.ClearRuleLines(); }
    void AddRuleLine(const char* line, int length) override { m_core.AddRuleLine(line, length); }
    int GetRuleLineCount() override { return m_core.GetRuleLineCount(); }

private:
    CQuorvelCoreIF& m_core;
};

// The callback has no context argument, so the count travels through this variable; being per
// thread, it keeps runs on different threads apart.
thread_local int tMessageBoxes = 0;

int CountBox(const char*, const char*, unsigned)
{
    ++tMessageBoxes;
    return 1;
}

const QuorvelModule kModule{kQuorvelModuleVersion, &CountBox};

struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};

} // namespace

int convertChannel(CQuorvelCoreIF& core, qvtest::Bytes& song, const ChannelRequest& request, const RuleFile& script)
{
    CQVConvPrm* prm = core.GetConvParam();
    if (!prm) return 0;
    const VoiceTableEntry* voice = voiceTableEntry(request.voiceRow);
    const VexaVoiceRow* category = voice ? vexaVoiceRow(voice->category) : nullptr;
    prm->m_resolution = request.resolution;
    prm->m_ch = request.channel;
    prm->m_active = 1;
    // A row without a voice entry or category falls back to bank 0, program 0.
    prm->m_bankMsb = category ? category->bankMsb : 0;
    prm->m_bankLsb = category ? category->bankLsb : 0;
    prm->m_program = category ? category->program : 0;
    prm->m_pbCtrl = 0;
    ConvertThread::setProcessingKind(request.voiceRow, prm);
    CoreLines lines(core);
    // A core may serve several runs in a row, so the previous script's lines go first.
    lines.ClearRuleLines();
    handOverRuleLines(script, lines);
    std::uint8_t* data = song.data();
    int length = static_cast<int>(song.size());
    // Both arguments go in describing song's own buffer and are read back as the output's address
    // and size.
    const int result = core.ConvertSmf(&data, &length);
    if (result) {
        if (data) song.assign(data, data + length);
        else song.clear();
    }
    return result;
}

ConversionOutcome convertOnce(const qvtest::Bytes& song, const ChannelRequest& request, const RuleFile& script,
                              std::uint32_t seed)
{
    ConversionOutcome outcome;
    std::unique_ptr<CQuorvelCoreIF, CoreDeleter> core(CreateQuorvelCore(&kModule));
    if (!core) return outcome;
    tMessageBoxes = 0;
    core->CreateProcessor();
    core->CreateDocument();  // seeds the random generator from the clock
    core->SetResolution(request.resolution);
    // Must follow CreateDocument, whose clock seeding would otherwise replace this seed.
    CArticUtil::SetRandState(seed);
    qvtest::Bytes data = song;
    outcome.result = convertChannel(*core, data, request, script);
    if (outcome.result) outcome.song = std::move(data);
    outcome.storeHasErrors = CArticErr::IsError() != 0;
    qv::StringList errors;
    if (outcome.storeHasErrors && CArticErr::GetErrStrList(errors) == 0 && !errors.IsEmpty())
        outcome.firstError = qv::Cp932::ToUtf8(errors.GetHead());
    core->DeleteProcessor();
    core->DeleteDocument();
    // Read after both deletes, so boxes raised during teardown count too.
    outcome.messageBoxes = tMessageBoxes;
    return outcome;
}
