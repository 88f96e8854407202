/*
 * Builds and tears down the process-wide application object. InitInstance stores the program
 * folder before giving the engine a callback that reads it through GetQuorvelApp. ExitInstance
 * updates and saves the tone maps while the output ports still exist, and only then releases the
 * ports.
 */
#include "host/CQuorvelApp.h"

#include "base/Path.h"
#include "engine/ArticProgramFolder.h"

#include <new>
#include <system_error>
#include <filesystem>

namespace {

qv::ByteString RunningProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link yields an empty folder and does not stop the start.
    if (ec) return qv::ByteString();
    qv::ByteString folder = qv::Path::Folder(exe.string());
    // "/usr/bin" becomes "/usr/bin/", and an empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

qv::ByteString AppProgramFolder()
{
    return GetQuorvelApp().GetProgramFolder();
}

} // namespace

bool CQuorvelApp::InitInstance()
{
    m_programFolder = RunningProgramFolder();
    engine::SetProgramFolderPlug(&AppProgramFolder);
    try {
        m_plugins = std::make_unique<CPluginEnumrater>();
        m_inPorts = std::make_unique<CMidiPortMap>();
        m_outPorts = std::make_unique<CMidiPortMap>();
        m_toneMaps = std::make_unique<ToneMapList>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CQuorvelApp::ExitInstance()
{
    // Null after an earlier call, so a second exit saves nothing.
    if (m_toneMaps) {
        if (m_outPorts) m_toneMaps->UpdateFromPorts(*m_outPorts);
        m_toneMaps->Save(m_programFolder);
        m_toneMaps.reset();
    }
    m_plugins.reset();
    m_inPorts.reset();
    m_outPorts.reset();
    return 0;
}

CQuorvelApp& GetQuorvelApp()
{
    static CQuorvelApp app;
    return app;
}
