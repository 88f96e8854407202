/*
 * Holds the document's track list basics and the tables derived from the conductor block: key
 * signatures, meters and tempos. The builders read that block's events in list order and replace
 * the whole table, while the lookups only search what was last built, so a table must be rebuilt
 * after its events change. Tempo entries store the real time at which they begin, which lets both
 * conversions work from a single entry. Track list changes take the document's lock and raise the
 * edit generation.
 */
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"

#include <limits>
#include <new>

namespace {

__extension__ using Int128 = __int128;

// Sums and products are formed in 128 bits and brought into the 64-bit range only here, so an
// extreme tick or time ends at the limit instead of wrapping.
std::int64_t ClampToRealTime(Int128 t)
{
    constexpr Int128 lo = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(t < lo ? lo : t > hi ? hi : t);
}

// 100-ns units per quarter note (960 ticks) at a tempo.
std::int64_t UnitsPerQuarter(std::uint32_t tempo)
{
    return static_cast<std::int64_t>(LimitTempo(tempo)) * 10;
}

} // namespace

CQuorvelDoc::~CQuorvelDoc()
{
    // The list holds plain pointers, so its tracks must be deleted explicitly. This runs in the
    // destructor's body, while the lock it takes still exists.
    RemoveAllTracks();
    ClearUndo();
    RemoveAllKeySigs();
    m_meterMap.RemoveAllMeters();
    RemoveAllTempos();
}

qv::Position CQuorvelDoc::NewTrack(CTrack*& track)
{
    ++m_editGeneration;
    std::unique_ptr<CTrack> created(new (std::nothrow) CTrack(this));
    if (!created) return nullptr;
    CTrack* p = created.get();
    qv::Position pos = AddTrack(created);
    // The caller's pointer is written only on success. The generation has risen even on failure,
    // which at worst makes an unchanged song look changed.
    if (pos) track = p;
    return pos;
}

qv::Position CQuorvelDoc::AddTrack(std::unique_ptr<CTrack>& track)
{
    ++m_editGeneration;
    if (!track) return nullptr;
    auto lock = LockOf(this);
    try {
        qv::Position pos = m_tracks.AddTail(track.get());
        // Ownership is given up only after the list has taken the pointer; if AddTail throws, the
        // caller's unique_ptr still owns the track.
        track.release();
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CQuorvelDoc::RemoveAllTracks()
{
    ++m_editGeneration;
    auto lock = LockOf(this);
    qv::DeleteAllOwned(m_tracks);
}

CBlock* CQuorvelDoc::GetConductorBlock() const
{
    if (m_tracks.IsEmpty()) return nullptr;
    const auto& blocks = m_tracks.GetHead()->GetBlockList();
    return blocks.IsEmpty() ? nullptr : blocks.GetHead();
}

bool CQuorvelDoc::IsUsableOutPort(std::int32_t port) const
{
    // The sign is tested before the cast, because -1 would otherwise become port 4294967295.
    return m_outPortMap && port >= 0 &&
           m_outPortMap->IsPortActive(static_cast<std::uint32_t>(port), kPortDevice | kPortAdded);
}

int CQuorvelDoc::BuildKeySigList()
{
    RemoveAllKeySigs();
    const CBlock* conductor = GetConductorBlock();
    if (!conductor) return 0;
    try {
        for (const CSongEvent* ev : conductor->GetEventList()) {
            const SongEventRecord& rec = ev->GetRecord();
            // Packs two data bytes into one key number: 2 and 1 give 2 * 256 + 1 = 513.
            if (IsKeySigEvent(rec))
                m_keySigs.push_back(std::make_unique<CKeySig>(rec.time, rec.data[1] * 256 + rec.data[2]));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CQuorvelDoc::GetKeySigIndex(std::int32_t tick) const
{
    const int i = FindEntryInEffect(m_keySigs, tick);
    // 0 stands both for the first entry and for no entry in effect, even with an empty list;
    // GetKeySig then answers 0 if the index does not exist.
    return i >= 0 ? i : 0;
}

int CQuorvelDoc::GetKeySig(int index, std::int32_t& tick, std::int32_t& key) const
{
    if (index < 0 || index >= static_cast<int>(m_keySigs.size())) return 0;
    tick = m_keySigs[static_cast<std::size_t>(index)]->GetTick();
    key = m_keySigs[static_cast<std::size_t>(index)]->GetKey();
    return 1;
}

int CQuorvelDoc::BuildMeterMap()
{
    const CBlock* conductor = GetConductorBlock();
    if (!conductor) {
        m_meterMap.RemoveAllMeters();
        return 0;
    }
    return m_meterMap.Build(*conductor);
}

int CQuorvelDoc::BuildTempoList()
{
    RemoveAllTempos();
    const CBlock* conductor = GetConductorBlock();
    if (!conductor) return 0;
    std::int32_t prevTick = 0;
    std::uint32_t prevTempo = kDefaultTempo;
    Int128 realTime = 0;
    Int128 carry = 0;
    try {
        for (const CSongEvent* ev : conductor->GetEventList()) {
            const SongEventRecord& rec = ev->GetRecord();
            if (!IsTempoEvent(rec)) continue;
            TempoData data;
            data.tick = rec.time;
            data.tempo = LimitTempo(GetTempoValue(rec));
            // The remainder of each division is carried into the next stretch, so rounding does
            // not add up. At tempo 500000 a tick is 5000000 / 960 units: entries at ticks 1, 2 and
            // 3 get 5208, 10416 and 15625, where dropping the remainders would give 15624.
            const Int128 s = (static_cast<Int128>(data.tick) - prevTick) * UnitsPerQuarter(prevTempo) + carry;
            realTime += s / kTicksPerQuarter;
            carry = s % kTicksPerQuarter;
            // Only the stored value is clamped; the running sum stays exact for later entries.
            data.realTime = ClampToRealTime(realTime);
            m_tempos.push_back(std::make_unique<CTempo>(data));
            prevTick = data.tick;
            prevTempo = data.tempo;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

std::int64_t CQuorvelDoc::TickToRealTime(std::int32_t tick) const
{
    const int i = FindEntryInEffect(m_tempos, tick);
    // Before the first entry, or with an empty list, a default TempoData serves as the starting
    // point.
    const TempoData e = i >= 0 ? m_tempos[static_cast<std::size_t>(i)]->GetData() : TempoData{};
    // Multiplies before dividing: 480 ticks at tempo 500000 add 5000000 * 480 / 960 = 2500000
    // units, a quarter of a second.
    return ClampToRealTime(e.realTime + static_cast<Int128>(UnitsPerQuarter(e.tempo)) *
                                            (static_cast<std::int64_t>(tick) - e.tick) / kTicksPerQuarter);
}

std::int32_t CQuorvelDoc::RealTimeToTick(std::int64_t realTime) const
{
    const int i = FindLastAtOrBefore(m_tempos, realTime, [](const CTempo& t) { return t.GetRealTime(); });
    const TempoData e = i >= 0 ? m_tempos[static_cast<std::size_t>(i)]->GetData() : TempoData{};
    // The division truncates, so a round trip can lose a tick: at tempo 500000 from tick 0, tick 1
    // gives 5208 units, and 5208 * 960 / 5000000 gives 0.
    const Int128 ticks = (static_cast<Int128>(realTime) - e.realTime) * kTicksPerQuarter / UnitsPerQuarter(e.tempo);
    const std::int32_t step = ClampToTick(ClampToRealTime(ticks));
    // Both parts already fit 32 bits, so their 64-bit sum cannot overflow before it is clamped
    // again.
    return ClampToTick(static_cast<std::int64_t>(e.tick) + step);
}

int CQuorvelDoc::GetTempoIndex(std::int32_t tick) const
{
    const int i = FindEntryInEffect(m_tempos, tick);
    return i >= 0 ? i : 0;
}

int CQuorvelDoc::GetTempo(int index, TempoData& out) const
{
    if (index < 0 || index >= static_cast<int>(m_tempos.size())) return 0;
    out = m_tempos[static_cast<std::size_t>(index)]->GetData();
    return 1;
}
