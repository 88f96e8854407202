// A hand-built host song served to the engine as a conversion sees it: the document's
// services with a fixed port list, the facade over them, a running procedure that converts
// host times through the facade, the editor manager and the separation preference with the
// same ports. Construction sets the bridge statics; destruction clears them.
#pragma once

#include "base/TaskMemory.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "host/CPluginManager.h"
#include "testing/HostSongBuilder.h"
#include "work/CArticPref.h"
#include "work/CArticProcView.h"
#include "work/CKPXManager.h"

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// The document's services answering a fixed port list: (port id, name) in list order. Counts
// the event walks' steps (first and next), a step counter for the walks over the song.
class PortedServices : public CPluginManager {
public:
    PortedServices(CQuorvelDoc* doc, std::vector<std::pair<std::uint32_t, std::string>> ports)
        : CPluginManager(doc, 0), m_ports(std::move(ports))
    {
    }
    qv::HResult GetPortList(int, _MPPORTLIST* out) override
    {
        out->count = static_cast<std::uint32_t>(m_ports.size());
        out->ports = static_cast<_MPPORTINFO*>(qv::TaskMemory::Alloc(sizeof(_MPPORTINFO) * m_ports.size()));
        for (std::size_t i = 0; i < m_ports.size(); ++i) {
            out->ports[i] = _MPPORTINFO{m_ports[i].first, {}, nullptr};
            out->ports[i].name = qv::TaskMemory::DupWide(std::wstring(m_ports[i].second.begin(), m_ports[i].second.end()));
        }
        return qv::hr::Ok;
    }
    qv::HResult GetFirstEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                              qv::Position* next, std::uint32_t req) override
    {
        ++eventSteps;
        return CPluginManager::GetFirstEvent(track, block, event, info, next, req);
    }
    qv::HResult GetNextEvent(qv::Position track, qv::Position block, qv::Position* event, tagMPEVENT* info,
                             qv::Position* next, std::uint32_t req) override
    {
        ++eventSteps;
        return CPluginManager::GetNextEvent(track, block, event, info, next, req);
    }

    long eventSteps = 0;

private:
    std::vector<std::pair<std::uint32_t, std::string>> m_ports;
};

// The running procedure: host times, measures and beats through the facade.
class FacadeTimeView : public CArticProcView {
public:
    explicit FacadeTimeView(CKPXManager* facade) : m_facade(facade) {}
    void StepProgress(int) override {}
    int TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                    _MPTIME_FORMAT to, std::uint32_t toFlag) override
    {
        return qv::Succeeded(m_facade->ConvertTime(time, from, fromFlag, out, to, toFlag)) ? 1 : 0;
    }
    int TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                   std::uint32_t* beat, std::uint32_t* tick) override
    {
        return qv::Succeeded(m_facade->TimeToMeas(time, format, flag, meas, beat, tick)) ? 1 : 0;
    }
    int MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                   _MPTIME_FORMAT format, std::uint32_t flag) override
    {
        return qv::Succeeded(m_facade->MeasToTime(meas, beat, tick, out, format, flag)) ? 1 : 0;
    }

private:
    CKPXManager* m_facade;
};

// Ports "A 1", "A 2" (ids 11, 12) and "B 1", "B 2" (ids 21, 22): two devices.
struct ServedHostSong {
    static std::vector<std::pair<std::uint32_t, std::string>> FourPorts()
    {
        return {{11, "A 1"}, {12, "A 2"}, {21, "B 1"}, {22, "B 2"}};
    }

    explicit ServedHostSong(std::vector<std::pair<std::uint32_t, std::string>> ports = FourPorts())
        : services(&b.Doc(), ports)
    {
        qv::StringList names;
        std::vector<std::uint32_t> ids;
        for (const auto& [id, name] : ports) {
            names.AddTail(name);
            ids.push_back(id);
        }
        CArticPrefSep* sep = pref.GetSep();
        sep->SetPortList(&names);
        sep->SetPortIDArray(ids.data(), static_cast<int>(ids.size()));
        sep->UpdatePortInfo();
        CArticEditorUtil::SetView(&view);
        CArticEditorUtil::SetEditorMgr(&mgr);
        CArticEditorUtil::SetPref(&pref);
    }
    ~ServedHostSong()
    {
        CArticEditorUtil::SetView(nullptr);
        CArticEditorUtil::SetEditorMgr(nullptr);
        CArticEditorUtil::SetPref(nullptr);
    }
    ServedHostSong(const ServedHostSong&) = delete;
    ServedHostSong& operator=(const ServedHostSong&) = delete;

    // A MIDI track on the port id and channel (-1: no fixed channel).
    CTrack* AddTrack(std::uint32_t portId, std::int32_t ch, bool muted = false)
    {
        TrackInfo info;
        info.port = static_cast<std::int32_t>(portId);
        info.channel = ch;
        info.mute = muted ? 1 : 0;
        info.index = b.Doc().GetTrackCount();
        return b.AddTrack(info);
    }

    // Removes the block (level 2) or event (level 3) at pos through the facade, then makes
    // and removes empty blocks or control changes until one is made at the freed position (the
    // host hands a freed position out again after enough removals). True when one was; it is
    // then at pos. The caller holds the write lock.
    bool RemakeAtFreedPosition(int level, const _MPPOSITION& pos)
    {
        _MPPOSITION at = pos;
        if (qv::Failed(facade.Remove(level, &at))) return false;
        MpInfoBuffer rec;
        MpClear(rec);
        if (level == MP_LEVEL_BLOCK) {
            rec.block.type = 2;
            rec.block.timeFormat = MPTF_TICKS;
        } else {
            rec.event.type = MP_EVENT_CONTROL;
            rec.event.timeFormat = MPTF_TICKS;
            rec.event.shortMsg.data1 = 7;
        }
        qv::Position& made = level == MP_LEVEL_BLOCK ? at.block : at.event;
        const qv::Position freed = made;
        for (int i = 0; i < 2000; ++i) {
            made = nullptr;
            if (qv::Failed(facade.Insert(&at, level, &rec))) return false;
            if (made == freed) return true;
            if (qv::Failed(facade.Remove(level, &at))) return false;
        }
        return false;
    }

    HostSongBuilder b;
    PortedServices services;
    CMPEventList events{&services};
    CMPTimeInfo time{&services};
    CMPClientInfo client{&services};
    CMPClientServices ports{&services};
    CKPXManager facade{&events, &time, &client, &ports};
    FacadeTimeView view{&facade};
    CArticEditorMgr mgr{&facade};
    CArticPref pref;
};

} // namespace qvtest
