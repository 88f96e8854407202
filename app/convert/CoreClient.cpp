/*
 * Wraps the engine library's core object: the constructor creates it with the program's module
 * record, the destructor deletes it, and the operations between forward to it. Each operation
 * tests the core pointer first. Without a core, those that report a code give NoCore and the rest
 * give a null pointer, 0 or no effect.
 */
#include "convert/CoreClient.h"

#include "convert/EngineMessageBox.h"

namespace {

const QuorvelModule programModule{kQuorvelModuleVersion, &EngineMessageBox::show};

} // namespace

const QuorvelModule* CoreClient::module()
{
    return &programModule;
}

CoreClient::CoreClient() : m_core(CreateQuorvelCore(module())) {}

CoreClient::~CoreClient()
{
    if (m_core)
        DeleteQuorvelCore(m_core);
    m_core = nullptr;
}

void CoreClient::createEngine()
{
    if (!m_core)
        return;
    m_core->CreateProcessor();
    m_core->CreateDocument();
}

void CoreClient::deleteEngine()
{
    if (!m_core)
        return;
    m_core->DeleteProcessor();
    m_core->DeleteDocument();
}

int CoreClient::setResolution(int beatResolution)
{
    if (!m_core)
        return NoCore;
    m_core->SetResolution(beatResolution);
    return 0;
}

int CoreClient::checkLibraryFiles()
{
    if (!m_core)
        return NoCore;
    return m_core->CheckLibraryFiles() ? 0 : Failed;
}

CQVConvPrm* CoreClient::getConvParam()
{
    return m_core ? m_core->GetConvParam() : nullptr;
}

void CoreClient::clearRuleLines()
{
    if (m_core)
        m_core->ClearRuleLines();
}

void CoreClient::addRuleLine(const char* text, int length)
{
    if (m_core)
        m_core->AddRuleLine(text, length);
}

int CoreClient::getRuleLineCount()
{
    return m_core ? m_core->GetRuleLineCount() : 0;
}

int CoreClient::convertSmf(QByteArray& song)
{
    // detach() first: the pointer must be this array's own storage.
    song.detach();
    auto* data = reinterpret_cast<std::uint8_t*>(song.data());
    int length = static_cast<int>(song.size());
    // Tested before the library sees the pointer, so song keeps its bytes.
    if (!m_core)
        return NoCore;
    if (!m_core->ConvertSmf(&data, &length))
        return Failed;
    // The call may leave data and length describing the library's own buffer. The deep copy keeps
    // song valid when a later conversion frees that buffer.
    song = QByteArray(reinterpret_cast<const char*>(data), length);
    return 0;
}
