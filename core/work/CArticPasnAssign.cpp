// CArticPasn, CArticPasnData, CArticPasnCommon: port and channel searches and assignment.
#include "work/CArticPasn.h"

#include "work/ArticBridgePlug.h"
#include "work/CArticArrayCh.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"

namespace {

// Chooses a port and channel for the tracks of part blocks and writes them with SetPair.
// CArticPasn runs an operation over its data in slot order and, for layer operations, then over
// the common; each data handles either its base block or its layers. One kind of search works on
// channel arrays and prefers a channel with the wanted voice to a free one; the other asks the
// work model and the song which pairs are in use. The array search records what it hands out in
// the assigned array, so calls that must not collide have to share that array. The port-count
// search keeps no such record and asks again for each track.
constexpr std::uint32_t kChannels = 16;
constexpr std::uint32_t kDrumChannel = 9;  // never handed out
// Marker values compared with a track's current pair. ResetSeqOrig treats a pair as real only when
// it holds none of the three.
constexpr std::uint32_t kAssignNoPort = 0xFFFFFFFFu;
constexpr std::uint32_t kNoChannel = 0xFFFFFFFFu;
constexpr std::uint32_t kAnyChannel = 0xFFFFFFFEu;
// The voice a shared layer part looks for.
constexpr std::uint8_t kLayerProgram = 120;

// Packs a pair into one array key: port 1, channel 5 gives 0x105. The searches unpack it with a
// shift by 8 and a mask of 0xFF, so ch must stay below 256.
std::uint32_t AssignKey(std::uint32_t port, std::uint32_t ch)
{
    return port * 256 + ch;
}

void SetPair(CArticWrkTrk* trk, std::uint32_t port, std::uint32_t ch)
{
    trk->SetPort(port);
    trk->SetCh(ch);
}

// Only the track half of the first position decides. Both start null, so a GetPos that writes
// nothing counts as no host position.
bool HasHostPos(const CArticWrkBlk* blk)
{
    qv::Position trk = nullptr;
    qv::Position hostBlk = nullptr;
    blk->GetPos(0, trk, hostBlk);
    return trk != nullptr;
}

// A null array holds nothing, so a missing song array blocks no channel.
bool InArray(const CArticArrayCh* a, std::uint32_t key)
{
    return a && a->SearchOrigiCh(key) >= 0;
}

// The host track of the block's first position: its port index and channel. False when the
// host read fails.
bool ReadHostPair(CKPXManager* facade, const CArticWrkBlk* blk, std::uint32_t& port, std::uint32_t& ch)
{
    _MPPOSITION pos{};
    blk->GetPos(0, pos.track, pos.block);
    MpInfoBuffer buf;
    MpClear(buf);
    if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, 2))) return false;
    // The host track stores a port id, while tracks here take an index into the port list, so the
    // id must be translated first.
    port = MpPortIndexOf(facade, buf.track.port);
    ch = buf.track.channel;
    return true;
}

// The array search with a given voice; the caller has checked its objects.
int SearchVoiceOrFree(CArticWrkBlk* blk, std::uint32_t* port, std::uint32_t* ch, const CArticArrayCh& candidates,
                      const CArticArrayCh* song, CArticArrayCh& assigned, std::uint8_t msb, std::uint8_t lsb,
                      std::uint8_t program)
{
    // Starts as the caller's port and follows each voice match below; it decides where the
    // free-channel search looks.
    std::uint32_t searchPort = *port;
    for (int i = 0; i < candidates.GetOrigiChNum(); ++i) {
        const CArrayChInfo* rec = candidates.GetOrigiCh(i);
        if (rec->GetBSelMsb() != msb || rec->GetBSelLsb() != lsb || rec->GetProNo() != program) continue;
        const std::uint32_t key = rec->GetId();
        // Moved before the checks, so a match that cannot be reused still steers the free search,
        // and the last match wins. With matches 0x101 and 0x105 both assigned already, the free
        // search runs on port 1.
        searchPort = key >> 8;
        if ((key & 0xFF) == kDrumChannel || InArray(&assigned, key)) continue;
        // Recorded before returning, so the next search with the same array passes this channel
        // over.
        assigned.UpdateOrigiCh(key);
        *port = key >> 8;
        *ch = key & 0xFF;
        blk->SetOutVceSet(0);
        return 1;
    }
    // Looks at one port only. On port 1, with 0x100 and 0x102 in the song and 0x101 assigned,
    // channel 3 is the first one left.
    for (std::uint32_t c = 0; c < kChannels; ++c) {
        const std::uint32_t key = AssignKey(searchPort, c);
        if (c == kDrumChannel || InArray(song, key) || InArray(&assigned, key)) continue;
        assigned.UpdateOrigiCh(key);
        *port = searchPort;
        *ch = c;
        blk->SetOutVceSet(1);
        return 1;
    }
    // On failure *port and *ch keep the caller's values and nothing is added to assigned, but the
    // flag is still set.
    blk->SetOutVceSet(1);
    return 0;
}

} // namespace

// ---- CArticPasnData: searches

CKPXManager* CArticPasnData::Facade() const
{
    return m_owner ? m_owner->GetCEditor() : nullptr;
}

std::uint32_t CArticPasnData::GetPortFromPortID(std::uint32_t portId) const
{
    return m_owner ? m_owner->GetPortFromPortID(portId) : 0;
}

int CArticPasnData::GetEmptyPortCh(CArticWrkTrk* trk, CArticWrkBlk* blk, std::uint32_t* port, std::uint32_t* ch,
                                   CArticArrayCh* a1, CArticArrayCh* a2, CArticArrayCh* a3, CArticArrayCh* a4)
{
    // All four arrays are required here, the song's included, although the shared search itself
    // would accept a null song array.
    if (!a1 || !a2 || !a3 || !a4 || !m_owner || !trk || !blk || !port || !ch || !Facade()) return 0;
    CArticWrk* wrk = trk->GetOwner();
    if (!wrk) return 0;
    std::uint8_t msb = 0, lsb = 0, program = 0;
    // If fingering is off and a1 has no first record, the voice stays 0, 0, 0, and a candidate
    // with exactly those values then counts as a match.
    if (wrk->GetFng()) {
        msb = blk->GetBSelMsb();
        lsb = blk->GetBSelLsb();
        program = blk->GetProNo();
    } else if (const CArrayChInfo* first = a1->GetOrigiCh(0)) {
        msb = first->GetBSelMsb();
        lsb = first->GetBSelLsb();
        program = first->GetProNo();
    }
    return SearchVoiceOrFree(blk, port, ch, *a2, a3, *a4, msb, lsb, program);
}

int CArticPasnData::GetEmptyPortChLayer(CArticWrkTrk* trk, CArticWrkBlk* blk, std::uint32_t* port,
                                        std::uint32_t* ch, CArticArrayCh* candidates, CArticArrayCh* song,
                                        CArticArrayCh* assigned, std::uint8_t msb, std::uint8_t lsb,
                                        std::uint8_t program)
{
    // song is left out of this check on purpose of the call: null means that only the assigned set
    // limits the free channels.
    if (!m_owner || !trk || !candidates || !assigned || !trk->GetOwner() || !Facade() || !blk || !port || !ch)
        return 0;
    return SearchVoiceOrFree(blk, port, ch, *candidates, song, *assigned, msb, lsb, program);
}

int CArticPasnData::SearchFreePair(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port,
                                   std::uint32_t* ch, bool used2)
{
    CArticWrk* wrk = trk ? trk->GetOwner() : nullptr;
    CKPXManager* facade = Facade();
    if (!wrk || !facade || !port || !ch) return 0;
    const ArticBridgePlug& plug = work::GetBridgePlug();
    // The bridge entry may be null; then only the work model's own use rules a channel out.
    const auto songUses = used2 ? plug.usedPortCh2 : plug.usedPortCh;
    // Writes the outputs only on success, so a full port leaves *port and *ch as they were.
    auto tryPort = [&](std::uint32_t p) {
        for (std::uint32_t c = 0; c < kChannels; ++c) {
            if (c == kDrumChannel || wrk->UsedPortCh(p, c) || (songUses && songUses(facade, p, c))) continue;
            *port = p;
            *ch = c;
            return true;
        }
        return false;
    };
    // The given port is tried first, even if it is not below portCount, and is skipped in the
    // loop. With portCount 3 and start 1 the order is 1, 0, 2.
    const std::uint32_t start = *port;
    if (tryPort(start)) return 1;
    for (std::uint32_t p = 0; p < portCount; ++p)
        if (p != start && tryPort(p)) return 1;
    return 0;
}

int CArticPasnData::GetEmptyPortCh(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port,
                                   std::uint32_t* ch)
{
    return SearchFreePair(trk, portCount, port, ch, false);
}

int CArticPasnData::GetEmptyPortCh2(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port,
                                    std::uint32_t* ch)
{
    return SearchFreePair(trk, portCount, port, ch, true);
}

// ---- CArticPasnData: assignment

template <class Fn>
int CArticPasnData::ForEachLayer(Fn fn)
{
    if (!m_blkArray) return 1;
    const std::uint32_t first = IsShared() ? 0 : 1;
    // Both bounds are needed: the array has spare empty slots beyond the count, and the count is
    // held separately from the array's size.
    for (std::uint32_t i = first; i < m_blkNum && i < m_blkArray->size(); ++i) {
        CArticWrkBlk* blk = (*m_blkArray)[i];
        CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
        // Track number 0 is passed over for a part's own layers but kept for the common, whose
        // blocks all count.
        if (!trk || (!IsShared() && trk->GetTrkNo() == 0)) continue;
        fn(blk, trk);
    }
    return 0;
}

int CArticPasnData::ResetAll(std::uint32_t port, std::uint32_t ch)
{
    return ForEachLayer([&](CArticWrkBlk*, CArticWrkTrk* trk) { SetPair(trk, port, ch); });
}

int CArticPasnData::ResetOrig(std::uint32_t port, std::uint32_t ch)
{
    CArticWrkBlk* blk = Get(0u);
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    if (!trk || trk->GetTrkNo() == 0) return 0;
    // With no host track to read, the caller's pair is the only source.
    if (!HasHostPos(blk) || !m_owner) {
        SetPair(trk, port, ch);
        return 0;
    }
    CKPXManager* facade = Facade();
    // Without a facade the track keeps its present pair and the call still reports success.
    if (!facade) return 0;
    std::uint32_t hostPort = 0, hostCh = 0;
    if (!ReadHostPair(facade, blk, hostPort, hostCh)) return 1;
    SetPair(trk, hostPort, hostCh);
    return 0;
}

int CArticPasnData::ResetSeqOrig(std::uint32_t port, std::uint32_t ch, int& first, CArticArrayCh* a1,
                                 CArticArrayCh* a2, CArticArrayCh* a3, CArticArrayCh* a4)
{
    CArticWrkBlk* blk = Get(0u);
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    if (!trk) return 1;
    // Returns before first is cleared, so the next part is still treated as the first one.
    if (trk->GetTrkNo() == 0) return 0;
    bool keep = false;
    if (m_owner) {
        const std::uint32_t curPort = trk->GetPort();
        const std::uint32_t curCh = trk->GetCh();
        const bool real = curPort != kAssignNoPort && curCh != kNoChannel && curCh != kAnyChannel;
        // A block with host positions keeps its pair only as the first part. One without keeps it
        // only if the pair is already in a4, which means an earlier step assigned it.
        if (HasHostPos(blk))
            keep = first && real;
        else
            keep = InArray(a4, AssignKey(curPort, curCh));
        if (keep) {
            // Enters the kept pair in a4, so the searches for later parts and layers do not hand
            // it out again.
            if (a4) a4->UpdateOrigiCh(AssignKey(curPort, curCh));
            blk->SetOutVceSet(0);
            SetPair(trk, curPort, curCh);
        }
    }
    // Cleared whether or not the pair was kept, so at most one part gets the first-part treatment.
    first = 0;
    if (keep) return 0;
    std::uint32_t p = port, c = ch;
    if (GetEmptyPortCh(trk, blk, &p, &c, a1, a2, a3, a4)) {
        SetPair(trk, p, c);
        return 0;
    }
    // The track still gets the caller's pair although the result is 1; this fallback is not added
    // to a4.
    SetPair(trk, port, ch);
    return 1;
}

int CArticPasnData::ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                                CArticArrayCh* a3, CArticArrayCh* a4)
{
    // Every layer starts again from the caller's port and channel. They end up on different
    // channels because a4 grows with each one.
    return ForEachLayer([&](CArticWrkBlk* blk, CArticWrkTrk* trk) {
        std::uint32_t p = port, c = ch;
        const bool found = GetEmptyPortCh(trk, blk, &p, &c, a1, a2, a3, a4) != 0;
        if (!found) {
            p = port;
            c = ch;
        }
        // A found key is in a4 already; this matters for the fallback pair, which later searches
        // must then avoid.
        if (a4) a4->UpdateOrigiCh(AssignKey(p, c));
        blk->SetOutVceSet(found ? 1 : 0);
        SetPair(trk, p, c);
    });
}

int CArticPasnData::ResetSeqOrigCount(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first,
                                      bool used2)
{
    CArticWrkBlk* blk = Get(0u);
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    if (!trk || trk->GetTrkNo() == 0) return 0;
    if (m_owner) {
        const bool hasPos = HasHostPos(blk);
        // The first part with host positions takes its host track's pair without a search. Parts
        // before it that have no host positions leave first set.
        if (hasPos && first) {
            // Cleared before the facade check and the host read, so a failure there still uses up
            // the first-part turn.
            first = 0;
            CKPXManager* facade = Facade();
            if (!facade) return 0;
            std::uint32_t hostPort = 0, hostCh = 0;
            if (!ReadHostPair(facade, blk, hostPort, hostCh)) return 1;
            SetPair(trk, hostPort, hostCh);
            return 0;
        }
        // A block without host positions keeps a pair it already has; only an unset one goes on to
        // the search.
        if (!hasPos && trk->GetPort() != kAssignNoPort && trk->GetCh() != kAnyChannel) return 0;
    }
    // Falling back to the caller's pair also returns 0, so unlike the array form the caller cannot
    // tell that no free pair was found.
    std::uint32_t p = port, c = ch;
    if (SearchFreePair(trk, portCount, &p, &c, used2))
        SetPair(trk, p, c);
    else
        SetPair(trk, port, ch);
    return 0;
}

int CArticPasnData::ResetSeqAllCount(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, bool used2)
{
    // Only the pair is written; the voice-output flag stays as it was.
    return ForEachLayer([&](CArticWrkBlk*, CArticWrkTrk* trk) {
        std::uint32_t p = port, c = ch;
        if (SearchFreePair(trk, portCount, &p, &c, used2))
            SetPair(trk, p, c);
        else
            SetPair(trk, port, ch);
    });
}

int CArticPasnData::ResetSeqOrig(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first)
{
    return ResetSeqOrigCount(portCount, port, ch, first, false);
}

int CArticPasnData::ResetSeqAll(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return ResetSeqAllCount(portCount, port, ch, false);
}

int CArticPasnData::ResetSeqOrig2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first)
{
    return ResetSeqOrigCount(portCount, port, ch, first, true);
}

int CArticPasnData::ResetSeqAll2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return ResetSeqAllCount(portCount, port, ch, true);
}

// ---- CArticPasnCommon

int CArticPasnCommon::ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh*, CArticArrayCh* a2,
                                  CArticArrayCh* a3, CArticArrayCh* a4)
{
    // The wanted voice is fixed, so a1 is not used. If a2 or a4 is null the search fails and each
    // shared track gets the caller's pair.
    return ForEachLayer([&](CArticWrkBlk* blk, CArticWrkTrk* trk) {
        std::uint32_t p = port, c = ch;
        const bool found = GetEmptyPortChLayer(trk, blk, &p, &c, a2, a3, a4, 0, 0, kLayerProgram) != 0;
        if (!found) {
            p = port;
            c = ch;
        }
        if (a4) a4->UpdateOrigiCh(AssignKey(p, c));
        blk->SetOutVceSet(found ? 1 : 0);
        SetPair(trk, p, c);
    });
}

// ---- CArticPasn

std::uint32_t CArticPasn::GetPortFromPortID(std::uint32_t portId) const
{
    return MpPortIndexOf(m_facade, portId);
}

// Dereferences m_dataArray unchecked, so callers must test it first. Empty slots are skipped and
// do not end the run.
template <class Fn>
int CArticPasn::EachData(Fn fn) const
{
    for (std::uint32_t i = 0; i < m_dataNum && i < m_dataArray->size(); ++i)
        if (CArticPasnData* data = (*m_dataArray)[i].get())
            if (const int r = fn(*data)) return r;
    return 0;
}

template <class Fn>
int CArticPasn::DataThenCommon(Fn fn) const
{
    // A missing data array is no failure here: the run goes straight to the common. Callers that
    // want an error must check beforehand, as ResetAll does.
    if (m_dataArray)
        if (const int r = EachData(fn)) return r;
    return m_common ? fn(*m_common) : 0;
}

template <class Fn>
int CArticPasn::EachBase(Fn fn) const
{
    if (!m_dataArray || m_dataNum == 0) return 1;
    // Lives for one whole run and is passed by reference, so a part that clears it affects all
    // later parts.
    int first = 1;
    return EachData([&](CArticPasnData& d) { return fn(d, first); });
}

int CArticPasn::ResetAll(std::uint32_t port, std::uint32_t ch)
{
    if (!m_dataArray) return 1;
    return DataThenCommon([&](CArticPasnData& d) { return d.ResetAll(port, ch); });
}

int CArticPasn::ResetOrig(std::uint32_t port, std::uint32_t ch)
{
    if (!m_dataArray || m_dataNum == 0) return 1;
    return EachData([&](CArticPasnData& d) { return d.ResetOrig(port, ch); });
}

int CArticPasn::ResetSeqOrig(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                             CArticArrayCh* a3, CArticArrayCh* a4)
{
    // Without a4 nothing is touched, and the call still gives 0.
    if (!m_dataArray || !a4) return 0;
    int first = 1;
    int result = 0;
    EachData([&](CArticPasnData& d) {
        result |= d.ResetSeqOrig(port, ch, first, a1, a2, a3, a4);
        // Always 0, so one part's failure does not stop the rest; the failure is kept in result
        // instead.
        return 0;
    });
    return result;
}

int CArticPasn::ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                            CArticArrayCh* a3, CArticArrayCh* a4)
{
    // The call is virtual, so the common runs its own fixed-voice search. It comes last and sees
    // in a4 what the parts' layers took.
    return DataThenCommon([&](CArticPasnData& d) { return d.ResetSeqAll(port, ch, a1, a2, a3, a4); });
}

int CArticPasn::ResetSeqOrig(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return EachBase([&](CArticPasnData& d, int& first) { return d.ResetSeqOrig(portCount, port, ch, first); });
}

int CArticPasn::ResetSeqAll(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return DataThenCommon([&](CArticPasnData& d) { return d.ResetSeqAll(portCount, port, ch); });
}

int CArticPasn::ResetSeqOrig2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return EachBase([&](CArticPasnData& d, int& first) { return d.ResetSeqOrig2(portCount, port, ch, first); });
}

int CArticPasn::ResetSeqAll2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch)
{
    return DataThenCommon([&](CArticPasnData& d) { return d.ResetSeqAll2(portCount, port, ch); });
}
