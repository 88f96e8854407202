// CDataManager: the document taken for a read of the bytes just written of it.
#include "host/CDataManager.h"

#include "base/CacheAudit.h"
#include "host/CBlock.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "host/ReadEventWalk.h"
#include "host/ReadFormCache.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A track whose plug-ins are as a read track's: never activated.
bool HasReadPlugins(const CTrack& track)
{
    const CPluginManager* plugins = track.GetPluginManager();
    return !plugins || (!plugins->IsActive() && plugins->GetActivationMode() == 0 && !plugins->GetTrackPosition());
}

// A block with none of the state a read block starts without.
bool IsReadBlock(const CBlock& blk)
{
    return blk.GetExternalEventList() == nullptr && blk.GetSpanItem() == nullptr && blk.GetSpanText().empty() &&
           blk.GetSpanNextEvent() == nullptr && blk.GetSpanStart() == 0 && blk.GetSpanEnd() == 0 &&
           blk.GetSpanCursor() == 0 && blk.GetLoadedRefTrackPlace() == 0 && blk.GetLoadedRefBlockPlace() == 0;
}

// The read-form walk over the events of blk under key.
ReadFormCache::Walk WalkReadEvents(const CBlock& blk, const ReadFormCache::Key& key)
{
    ReadEventWalk walk(key);
    for (const CSongEvent* ev : blk.GetEventList()) walk.Take(ev->GetRecord());
    return walk.Result();
}

} // namespace

bool CDataManager::IsReadForm() const
{
    if (!m_doc || m_doc->GetUndoLevel() != 0) return false;
    const int kind = m_doc->GetSongKind();
    if (kind != 1 && kind != 2) return false;
    const qv::LivePtrList<CTrack>& tracks = m_doc->GetTrackList();
    // A format-1 song read without events for the second bucket drops its track.
    const bool second = tracks.GetCount() == kBucketCount;
    if (!second && !(kind == 2 && tracks.GetCount() == kBucketCount - 1)) return false;
    const CMidiPortMap* ports = m_doc->GetOutPortMap();
    // A format-1 track chunk names its track's port by index, and the reader gives the port of
    // that index to the conductor track.
    std::int32_t conductorPort = ReadTrackInfo(0, ports).port;
    std::int32_t namedPort = conductorPort;
    if (kind == 2 && ports) {
        int index = 0;
        if (conductorPort < 0 || !ports->GetIndexOfPortId(static_cast<std::uint32_t>(conductorPort), kPortDevice, index))
            index = 0xFF;
        namedPort = static_cast<std::int32_t>(ports->GetPortIdByIndex(static_cast<std::uint8_t>(index), kPortDevice));
    }

    bool written = false;  // a format-1 song of no track chunk does not read
    int place = 0;
    for (const CTrack* track : tracks) {
        const int bucket = ReadBucketOf(place, tracks.GetCount());
        ++place;
        const TrackInfo& info = track->GetInfo();
        TrackInfo expected = ReadTrackInfo(bucket, ports);
        expected.index = place - 1;
        if (bucket == 0) expected.port = info.port;  // checked below
        if (!(info == expected) || !HasReadPlugins(*track) || track->GetBlockList().GetCount() != 1) return false;
        const CBlock& blk = *track->GetBlockList().GetHead();
        if (!IsReadBlock(blk)) return false;
        if (!blk.GetEventList().IsEmpty()) {
            written = true;
            if (bucket != 0) conductorPort = namedPort;
        }

        const ReadFormCache::Key key{blk.GetEventStamp(), bucket, static_cast<std::uint32_t>(info.channel), kind == 2};
        const ReadFormCache::Walk* kept = m_readForms ? m_readForms->Find(static_cast<std::size_t>(place - 1), key) : nullptr;
        const ReadFormCache::Walk walk = kept ? *kept : WalkReadEvents(blk, key);
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (kept && qv::audit::Due(uses, qv::audit::kEvery))
                qv::audit::Expect("ReadFormCache", *kept, WalkReadEvents(blk, key), "walk of a block's events");
        }
        if (m_readForms && !kept) m_readForms->Keep(static_cast<std::size_t>(place - 1), key, walk);
        if (!walk.taken) return false;
        if (kind == 2 && bucket == kSysexBucket && blk.GetEventList().IsEmpty()) return false;
        BlockInfo block = ReadBlockInfo(bucket);
        block.end = static_cast<std::int32_t>(std::max<std::int64_t>({block.end, walk.latest, walk.last}));
        if (!(blk.GetInfo() == block)) return false;
    }
    return (written || kind != 2) && tracks.GetHead()->GetInfo().port == conductorPort;
}

bool CDataManager::FiltersSysex(const CQVConvPrm& request) const
{
    // IsReadForm takes system-exclusive events in the second track only.
    if (!m_doc || m_doc->GetTrackCount() < 2) return false;
    const qv::LivePtrList<CTrack>& tracks = m_doc->GetTrackList();
    qv::Position pos = tracks.GetHeadPosition();
    tracks.GetNext(pos);
    for (const CBlock* blk : tracks.GetAt(pos)->GetBlockList()) {
        if (blk->LacksEventKinds(kSongSysex)) continue;
        std::uint32_t met = 0;
        for (const CSongEvent* ev : blk->GetEventList()) {
            met |= ev->GetKind();
            if (ev->GetKind() == kSongSysex && IsFilteredXgParameter(ev->GetRecord(), request)) return true;
        }
        blk->LearnEventKinds(met);
    }
    return false;
}

int CDataManager::ReuseSong(std::uint32_t smpteTime, std::uint32_t smpteFraction)
{
    if (!m_doc) return 0;
    m_smpteTime = smpteTime;
    m_smpteFraction = smpteFraction;
    // Only the first two tracks hold events of no channel kind.
    int place = 0;
    for (const CTrack* track : m_doc->GetTrackList()) {
        if (place++ > kSysexBucket) break;
        for (CBlock* blk : track->GetBlockList()) {
            if (blk->LacksEventKinds(~kSongChannelKinds)) continue;
            std::uint32_t met = 0;
            for (CSongEvent* ev : blk->GetEventList()) {
                met |= ev->GetKind();
                if (!(ev->GetKind() & kSongChannelKinds) && ev->GetRecord().channel != 0) {
                    ev->SetChannel(0);
                    blk->MarkEventsChanged();
                }
            }
            blk->LearnEventKinds(met);  // a channel set leaves every kind as it was
        }
    }
    return m_doc->SettleSongForLoad();
}
