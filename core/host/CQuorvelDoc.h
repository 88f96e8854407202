// The song document of the song host.
//
// It owns the song's tracks (CTrack), whose first track is the conductor track and whose
// first block is the conductor block, and the three tables built from that block: the
// key-signature list, the meter map and the tempo list, which turn host ticks into measure,
// beat and tick and into real time. The SMF reader fills it, the host services serve it to the
// engine and the SMF writer turns it back into bytes. Every change of a track's block list, a
// block's event list or their records holds the document's re-entrant lock.
#pragma once

#include "host/CHostDocBase.h"
#include "host/CMeterMap.h"
#include "host/HostMaps.h"
#include "host/LivePtrList.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CBlock;
class CMidiPortMap;
class CTrack;

class CQuorvelDoc : public CHostDocBase {
public:
    CQuorvelDoc() = default;
    ~CQuorvelDoc() override;

    // The document's re-entrant lock.
    std::recursive_mutex& GetCriticalSection() { return m_cs; }
    // The lock of doc held, or nothing when doc is null (an element without owner document).
    static std::unique_lock<std::recursive_mutex> LockOf(CQuorvelDoc* doc)
    {
        return doc ? std::unique_lock<std::recursive_mutex>(doc->m_cs) : std::unique_lock<std::recursive_mutex>();
    }

    // Track list. NewTrack appends a new track bound to the document (track receives it,
    // owned by the document); AddTrack appends track and takes it over (out of track). Both
    // give null, adding nothing, when memory runs out.
    qv::Position NewTrack(CTrack*& track);
    qv::Position AddTrack(std::unique_ptr<CTrack>& track);
    void RemoveAllTracks();
    const qv::LivePtrList<CTrack>& GetTrackList() const { return m_tracks; }
    int GetTrackCount() const { return m_tracks.GetCount(); }
    // The first block of the first track; null when there is none.
    CBlock* GetConductorBlock() const;

    // The output port map; null until the document is set up with its ports.
    CMidiPortMap* GetOutPortMap() const { return m_outPortMap; }
    // Whether the output port map holds port as usable for tracks of kinds 1 and 2.
    bool IsUsableOutPort(std::int32_t port) const;

    // Key-signature list. The build is FALSE without a conductor block (the list stays
    // empty) or when memory runs out (the entries so far stay).
    int BuildKeySigList();
    void RemoveAllKeySigs() { m_keySigs.clear(); }
    int GetKeySigIndex(std::int32_t tick) const;
    int GetKeySig(int index, std::int32_t& tick, std::int32_t& key) const;

    // Meter map, built from the conductor block; without one it is emptied and the build is
    // FALSE.
    int BuildMeterMap();
    const CMeterMap& GetMeterMap() const { return m_meterMap; }

    // Tempo list. The build is FALSE without a conductor block (the list stays empty) or
    // when memory runs out (the entries so far stay). Conversions clamp to the tick and
    // real-time ranges.
    int BuildTempoList();
    void RemoveAllTempos() { m_tempos.clear(); }
    std::int64_t TickToRealTime(std::int32_t tick) const;
    std::int32_t RealTimeToTick(std::int64_t realTime) const;
    int GetTempoIndex(std::int32_t tick) const;
    int GetTempo(int index, TempoData& out) const;

private:
    std::recursive_mutex m_cs;
    qv::LivePtrList<CTrack> m_tracks;  // owned
    std::vector<std::unique_ptr<CKeySig>> m_keySigs;
    CMeterMap m_meterMap;
    std::vector<std::unique_ptr<CTempo>> m_tempos;
    CMidiPortMap* m_outPortMap = nullptr;
};
