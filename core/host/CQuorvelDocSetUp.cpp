// CQuorvelDoc: creation step, port maps, message box and the small song-file operations.
#include "host/CQuorvelDoc.h"

#include "base/MessageSink.h"
#include "host/CDlgGSReset.h"
#include "host/CQuorvelApp.h"

#include <new>

namespace {

// The text of the reset question (absent, so empty).
constexpr unsigned kResetQuestion = 3049;

// Texts of string resources: the library carries none.
qv::ByteString ResourceText(unsigned)
{
    return qv::ByteString();
}

const char* BoxTag(unsigned style)
{
    // Only the icon bits of the style count: 0x34 gives 0x30, a warning. Question and information
    // boxes are tagged as warnings too, so skipWarnings also suppresses them.
    switch (style & 0xF0) {
    case 0x10: return "Error";
    case 0x20:
    case 0x30:
    case 0x40: return "Warning";
    default: return "";
    }
}

// A copy of the application's map; null when memory runs out.
std::unique_ptr<CMidiPortMap> CopyOfAppMap(const CMidiPortMap* appMap)
{
    std::unique_ptr<CMidiPortMap> map(new (std::nothrow) CMidiPortMap());
    // Without an application map the result is an empty map, not null, so null still means only
    // that memory ran out.
    if (map && appMap) map->CopyFrom(*appMap);
    return map;
}

} // namespace

// Null means that the document itself could not be allocated. When only the creation step fails,
// the document is still returned with m_setUpFailed set, which a caller has to check.
std::unique_ptr<CQuorvelDoc> CQuorvelDoc::Create()
{
    std::unique_ptr<CQuorvelDoc> doc(new (std::nothrow) CQuorvelDoc());
    if (doc) doc->m_setUpFailed = doc->RunCreationStep();
    return doc;
}

int CQuorvelDoc::RunCreationStep()
{
    m_songKind = 0;
    // The facade goes first because it was given raw pointers to the services replaced below. The
    // new ones are built in the opposite order: plug-in manager, the four services made from it,
    // then the facade.
    m_facade.reset();
    m_plugins.reset(new (std::nothrow) CPluginManager(this, 0));
    CPluginManager* services = m_plugins.get();
    m_eventList.reset(new (std::nothrow) CMPEventList(services));
    m_timeInfo.reset(new (std::nothrow) CMPTimeInfo(services));
    m_clientInfo.reset(new (std::nothrow) CMPClientInfo(services));
    m_clientServices.reset(new (std::nothrow) CMPClientServices(services));
    m_facade.reset(new (std::nothrow)
                       CKPXManager(m_eventList.get(), m_timeInfo.get(), m_clientInfo.get(), m_clientServices.get()));
    ResetSettings();

    const CQuorvelApp& app = GetQuorvelApp();
    m_outPortMap = CopyOfAppMap(app.GetOutPortMap());
    m_inPortMap = CopyOfAppMap(app.GetInPortMap());
    m_outPortIndex.clear();
    m_inPortIndex.clear();
    try {
        if (m_outPortMap)
            for (const auto& [id, port] : m_outPortMap->GetPorts())
                if (port->Info().IsActive(kPortDevice)) m_outPortIndex[id] = port->Info().device;
        // This index runs the other way from the output one, from device to id. If two active
        // ports share a device, the later one replaces the earlier.
        if (m_inPortMap)
            for (const auto& [id, port] : m_inPortMap->GetPorts())
                if (port->Info().IsActive(kPortDevice)) m_inPortIndex[port->Info().device] = id;
    } catch (const std::bad_alloc&) {
        // The ports indexed so far stay.
    }

    EmptyDocument();
    m_textList.clear();
    m_messageLog.clear();
    m_batch = BatchState{};
    SetTitle(qv::ByteString());
    // Allocation failures above don't stop the step; they are gathered here, and any missing
    // service or port map makes the result 1.
    const bool hostServices = m_plugins && m_eventList && m_timeInfo && m_clientInfo && m_clientServices && m_facade;
    return hostServices && m_outPortMap && m_inPortMap ? 0 : 1;
}

int CQuorvelDoc::GetTimeBase(int& out) const
{
    // The local value keeps out unchanged when the facade is missing or its call fails.
    int value = kTicksPerQuarter;
    if (!m_facade || qv::Failed(m_facade->GetTimeBase(MPTF_TICKS, &value))) return 0;
    out = value;
    return 1;
}

int CQuorvelDoc::MessageBox(unsigned textId, unsigned style, unsigned)
{
    const qv::ByteString text = ResourceText(textId);
    if (m_batch.batch) {
        const qv::ByteString tag = BoxTag(style);
        m_messageLog.push_back("    " + tag + " : " + text);
        m_batch.messagesCollected = 1;
        // Only warnings can be skipped. Errors and untagged boxes are logged in a batch and then
        // still shown.
        if (m_batch.skipWarnings && tag == "Warning") return 0;
    }
    return qv::MessageSink::Show(text, ResourceText(0), style);
}

int CQuorvelDoc::ShowResetNotice()
{
    const qv::ByteString text = ResourceText(kResetQuestion);
    if (m_batch.batch) {
        m_messageLog.push_back("    Warning : " + text);
        // A skipped notice answers 1 without opening the dialog, whereas a skipped MessageBox
        // answers 0.
        if (m_batch.skipWarnings) return 1;
    }
    CDlgGSReset dlg;
    dlg.SetText(text);
    return dlg.DoModal();
}

void CQuorvelDoc::SetPathAndTitle(const qv::ByteString& path, const qv::ByteString& fileTitle)
{
    SetPathName(path);
    qv::ByteString title = fileTitle;
    // The batch index counts from 0, so index 0 of 5 adds "(1/5)" to the title.
    if (m_batch.batch) title += qv::Format("  (%d/%d)", m_batch.index + 1, m_batch.count);
    SetTitle(title);
}
