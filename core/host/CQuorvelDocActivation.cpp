// CQuorvelDoc: plug-in activation and the document reset that ends with it.
#include "host/CQuorvelDoc.h"

#include "base/ByteString.h"
#include "host/CTrack.h"

// Plug-in managers are registered before they are activated, the document's own first and then
// those of the tracks in list order; the first failure ends the pass and its code is returned. A
// track's manager also learns its document and track position between the two calls. The full
// reset clears the current track and both stored positions, empties the document, and only then
// activates plug-ins, in mode 0.
qv::HResult CQuorvelDoc::ActivatePlugins(int mode)
{
    ++m_editGeneration;
    if (m_plugins) {
        qv::HResult hr = m_plugins->RegisterPlugins("MasterPlugin");
        if (!qv::Failed(hr)) hr = m_plugins->Activate(mode);
        if (qv::Failed(hr)) return hr;
    }
    int place = 0;
    // The count also advances over tracks without a manager, so managers on the first and third
    // tracks register as FilterPlugin-0 and FilterPlugin-2.
    for (qv::Position t = m_tracks.GetHeadPosition(); t; ++place) {
        const qv::Position trackPos = t;
        CPluginManager* mgr = m_tracks.GetNext(t)->GetPluginManager();
        if (!mgr) continue;
        qv::HResult hr = mgr->RegisterPlugins(qv::Format("FilterPlugin-%d", place));
        if (!qv::Failed(hr)) {
            mgr->SetDocument(this);
            mgr->SetTrackPosition(trackPos);
            hr = mgr->Activate(mode);
        }
        if (qv::Failed(hr)) return hr;
    }
    return qv::hr::Ok;
}

void CQuorvelDoc::ResetDocument(int resetSettings, int withDefaultSong)
{
    if (resetSettings) ResetSettings();
    if (withDefaultSong) {
        EmptyDocument();
        return;
    }
    RemoveAllTracks();
    ClearUndo();
    ClearBlockSelection();
    ClearEventSelection();
    BuildMeterMap();
    BuildTempoList();
    BuildKeySigList();
}

int CQuorvelDoc::ResetWithActivation(int arg)
{
    m_settings.currentTrack = nullptr;
    m_settings.position1 = nullptr;
    m_settings.position2 = nullptr;
    ResetDocument(arg, 1);
    ActivatePlugins(0);
    return 1;
}
