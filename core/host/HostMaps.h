// Entries of the song document's tempo, meter and key-signature tables, and the recognisers
// of the conductor block's meta events that fill them.
//
// The document (CQuorvelDoc) and its meter map (CMeterMap) rebuild these tables from the
// conductor block and answer the host's time questions with them. Host ticks are 960 per
// quarter note; real time is in 100-ns units; tempo in microseconds per quarter note.
#pragma once

#include "base/Object.h"
#include "host/CSongEvent.h"
#include "work/TempoLimit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

inline constexpr std::int32_t kTicksPerQuarter = 960;
inline constexpr std::int32_t kTicksPerWhole = 3840;
inline constexpr std::uint32_t kDefaultTempo = 500000;

// One meter; the default is 4/4 from tick 0 at measure 1. Both lengths are at least 1.
struct MeterData {
    std::int32_t tick = 0;
    std::int32_t measure = 1;  // the measure in which the meter starts
    std::int32_t measureLength = kTicksPerWhole;
    std::int32_t beatLength = kTicksPerQuarter;
    std::uint8_t numerator = 4;
    std::uint8_t exponent = 2;  // the denominator is 2 to this power
};

// One tempo; the default is 500000 from tick 0 at real time 0.
struct TempoData {
    std::int32_t tick = 0;
    std::uint32_t tempo = kDefaultTempo;  // always within kMinTempo ... kMaxTempo
    std::int64_t realTime = 0;            // where the entry starts
    std::int64_t reserved = 0;
};

class CKeySig : public qv::Object {
    QV_DECLARE_CLASS(CKeySig)
public:
    CKeySig() = default;
    CKeySig(std::int32_t tick, std::int32_t key) : m_tick(tick), m_key(key) {}
    std::int32_t GetTick() const { return m_tick; }
    // Sharps/flats byte x 256 + major/minor byte, both unsigned.
    std::int32_t GetKey() const { return m_key; }

private:
    std::int32_t m_tick = 0;
    std::int32_t m_key = 0;
};

class CMeter : public qv::Object {
    QV_DECLARE_CLASS(CMeter)
public:
    CMeter() = default;
    explicit CMeter(const MeterData& data) : m_data(data) {}
    const MeterData& GetData() const { return m_data; }
    void SetData(const MeterData& data) { m_data = data; }
    std::int32_t GetTick() const { return m_data.tick; }

private:
    MeterData m_data;
};

class CTempo : public qv::Object {
    QV_DECLARE_CLASS(CTempo)
public:
    CTempo() = default;
    explicit CTempo(const TempoData& data) : m_data(data) {}
    const TempoData& GetData() const { return m_data; }
    std::int32_t GetTick() const { return m_data.tick; }
    std::uint32_t GetTempo() const { return m_data.tempo; }
    std::int64_t GetRealTime() const { return m_data.realTime; }

private:
    TempoData m_data;
};

// Meta events that enter the tables: exactly the meta kind, with data of the exact length.
bool IsKeySigEvent(const SongEventRecord& ev);  // 59 sf mi
bool IsMeterEvent(const SongEventRecord& ev);   // 58 nn dd cc bb
bool IsTempoEvent(const SongEventRecord& ev);   // 51 tt tt tt
// The 24-bit tempo of a tempo event; kDefaultTempo for any other event.
std::uint32_t GetTempoValue(const SongEventRecord& ev);
// Writes 51 and the low three bytes of tempo, most significant first; nothing for null.
void SetTempoData(std::uint32_t tempo, std::uint8_t* out4);
// The meter of a time signature; the default record for any other event and for a time
// signature whose numerator is 0 or whose beat or measure length comes out 0 (then false).
// The measure number stays 1.
bool MeterDataFromEvent(const SongEventRecord& ev, MeterData& out);

// A tick result clamped to the signed 32-bit tick range.
inline std::int32_t ClampToTick(std::int64_t tick)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(tick < lo ? lo : tick > hi ? hi : tick);
}

// Index of the last entry of a table whose key (ticks, real time) is at or before value; the
// table is kept in event order, so its keys never fall. -1 when there is none.
template <class Entry, class Key, class Value>
int FindLastAtOrBefore(const std::vector<std::unique_ptr<Entry>>& table, Value value, Key key)
{
    const auto it = std::upper_bound(table.begin(), table.end(), value,
                                     [&key](Value v, const std::unique_ptr<Entry>& e) { return v < key(*e); });
    return static_cast<int>(it - table.begin()) - 1;
}

// Index of the entry in effect at tick: the last entry whose tick is at or before it.
template <class Entry>
int FindEntryInEffect(const std::vector<std::unique_ptr<Entry>>& table, std::int32_t tick)
{
    return FindLastAtOrBefore(table, tick, [](const Entry& e) { return e.GetTick(); });
}
