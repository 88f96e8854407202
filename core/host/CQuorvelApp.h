// The library's application object: the program folder, the MIDI port maps, the plug-in
// enumerator and the tone-generator map list.
//
// One process-wide object (GetQuorvelApp), constructed empty. The library interface runs
// InitInstance when a core is created and ExitInstance when it is destroyed; every new
// document copies the port maps. Nothing fills the maps or the tone-map list here, so they
// stay empty. The library opens no window.
#pragma once

#include "base/ByteString.h"
#include "host/CMidiPortMap.h"
#include "host/CPluginList.h"
#include "host/CTGMapData.h"

#include <memory>

class CQuorvelApp {
public:
    CQuorvelApp() = default;
    CQuorvelApp(const CQuorvelApp&) = delete;
    CQuorvelApp& operator=(const CQuorvelApp&) = delete;

    // The program folder (the running program's, ending with "/"; also plugged into the
    // engine for the staged front's library folder), then empty plug-in
    // enumerator, input and output port maps and tone-map list. FALSE when memory runs out.
    bool InitInstance();
    // The tone maps take their ports' channel records; everything is released. 0.
    int ExitInstance();

    const qv::ByteString& GetProgramFolder() const { return m_programFolder; }
    CPluginEnumrater* GetPluginEnumrater() const { return m_plugins.get(); }
    CMidiPortMap* GetInPortMap() const { return m_inPorts.get(); }
    CMidiPortMap* GetOutPortMap() const { return m_outPorts.get(); }
    ToneMapList* GetToneMaps() const { return m_toneMaps.get(); }

private:
    qv::ByteString m_programFolder;
    std::unique_ptr<CPluginEnumrater> m_plugins;
    std::unique_ptr<CMidiPortMap> m_inPorts;
    std::unique_ptr<CMidiPortMap> m_outPorts;
    std::unique_ptr<ToneMapList> m_toneMaps;
};

// The process-wide application object.
CQuorvelApp& GetQuorvelApp();
