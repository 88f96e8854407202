/*
 * Turns host ticks into measure, beat and tick and back, using meters gathered from the conductor
 * block. Build walks the events once and numbers each meter's first measure from the meter kept
 * before it. Both conversions then look up the meter that applies and count from its start, or use
 * a default MeterData where none applies. The map holds copies, so it must be built again after
 * the signatures change.
 */
#include "host/CMeterMap.h"

#include "host/CBlock.h"

#include <new>

int CMeterMap::Build(const CBlock& conductor)
{
    RemoveAllMeters();
    std::int32_t prevTick = 0;
    std::int32_t measure = 1;
    std::int32_t prevLength = kTicksPerWhole;
    try {
        for (const CSongEvent* ev : conductor.GetEventList()) {
            const SongEventRecord& rec = ev->GetRecord();
            if (!IsMeterEvent(rec)) continue;
            if (rec.data[1] == 0) return 0;
            MeterData data;
            if (!MeterDataFromEvent(rec, data)) continue;  // a zero length: no meter
            // Whole measures since the last kept meter, a part measure dropped: 3/4 at tick 0 and
            // a signature at 7200 give 1 + 7200 / 2880 = 3.
            measure = ClampToTick(measure + (static_cast<std::int64_t>(data.tick) - prevTick) / prevLength);
            data.measure = measure;
            m_meters.push_back(std::make_unique<CMeter>(data));
            prevTick = data.tick;
            prevLength = data.measureLength;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void CMeterMap::TickToMeasure(std::int32_t tick, MeasureBeatTick& out, MeterData* used) const
{
    const int i = FindEntryInEffect(m_meters, tick);
    const MeterData e = i >= 0 ? m_meters[static_cast<std::size_t>(i)]->GetData() : MeterData{};
    const std::int64_t delta = static_cast<std::int64_t>(tick) - e.tick;
    out.measure = ClampToTick(e.measure + delta / e.measureLength);
    // In 3/4 from tick 0, tick 7199 is 1439 into its measure: beat 1439 / 960 + 1 = 2, tick 7199 %
    // 960 = 479.
    out.beat = static_cast<std::int32_t>(delta % e.measureLength / e.beatLength + 1);
    out.tick = static_cast<std::int32_t>(delta % e.beatLength);
    if (used) *used = e;
}

std::int32_t CMeterMap::MeasureToTick(const MeasureBeatTick& mbt) const
{
    MeterData e;
    // Searched from the back, so of entries that start in the same measure the last one applies.
    for (auto it = m_meters.rbegin(); it != m_meters.rend(); ++it) {
        if ((*it)->GetData().measure <= mbt.measure) {
            e = (*it)->GetData();
            break;
        }
    }
    return ClampToTick(static_cast<std::int64_t>(e.tick) +
                       (static_cast<std::int64_t>(mbt.measure) - e.measure) * e.measureLength +
                       (static_cast<std::int64_t>(mbt.beat) - 1) * e.beatLength + mbt.tick);
}

int CMeterMap::GetMeterIndex(std::int32_t tick) const
{
    const int i = FindEntryInEffect(m_meters, tick);
    // 0 stands for the first entry as well as for none in effect; the result alone does not tell
    // them apart.
    return i >= 0 ? i : 0;
}

int CMeterMap::GetMeter(int index, MeterData& out) const
{
    if (index < 0 || index >= GetCount()) return 0;
    out = m_meters[static_cast<std::size_t>(index)]->GetData();
    return 1;
}
