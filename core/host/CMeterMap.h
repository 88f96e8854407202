// The song document's meter map: the time signatures of the conductor block with the measure
// in which each starts, turning host ticks into measure, beat and tick and back.
//
// Built by the document from its conductor block (CQuorvelDoc::BuildMeterMap); read by the
// time services and the document's editing operations. Entries are kept in event order; of
// entries at one tick the later one is in effect. Every entry has both lengths at least 1.
#pragma once

#include "host/HostMaps.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBlock;

// Measure and beat count from 1, tick within the beat from 0.
struct MeasureBeatTick {
    std::int32_t measure = 1;
    std::int32_t beat = 1;
    std::int32_t tick = 0;
};

class CMeterMap {
public:
    CMeterMap() = default;
    CMeterMap(const CMeterMap&) = delete;
    CMeterMap& operator=(const CMeterMap&) = delete;

    // Rebuilds from the block's time signatures. A signature whose lengths come out 0 is
    // passed over. FALSE when one has numerator 0 (the build stops there, the entries before
    // it stay) or memory runs out.
    int Build(const CBlock& conductor);
    void RemoveAllMeters() { m_meters.clear(); }

    // used (when given) receives the meter applied: the entry in effect or the default.
    void TickToMeasure(std::int32_t tick, MeasureBeatTick& out, MeterData* used = nullptr) const;
    std::int32_t MeasureToTick(const MeasureBeatTick& mbt) const;
    // Index of the entry in effect; 0 when none is.
    int GetMeterIndex(std::int32_t tick) const;
    // FALSE when index holds no entry.
    int GetMeter(int index, MeterData& out) const;
    int GetCount() const { return static_cast<int>(m_meters.size()); }

private:
    std::vector<std::unique_ptr<CMeter>> m_meters;
};
