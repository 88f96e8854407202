// CPluginManager: the time-information and client-information services.
#include "host/CPluginManager.h"

#include "base/Cp932.h"
#include "base/TaskMemory.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHostVersion = 0x00010002;
constexpr const wchar_t* kHostName = L"Quorvel";

// A record of the caller's given size; false for another size or none.
template <class Record>
bool SizedRecord(int size, void* record)
{
    // A null record fails before the size is compared, so callers may cast the pointer as soon as
    // this is true.
    return record && size == static_cast<int>(sizeof(Record));
}

// Index of kind among the entries, in their order; -1 when it is none of them.
template <std::size_t N>
int FindKind(const qv::Guid* kind, const MpGuidEntry (&entries)[N])
{
    // A null kind gives the same -1 as an unknown one, so both callers need only one test.
    if (!kind) return -1;
    // What is handed back is the enumerator itself, which is what the callers' switches compare
    // with; a table in another order gives the same result.
    for (MpGuidEntry e : entries)
        if (*kind == MpGuid(e)) return e;
    return -1;
}

} // namespace

// Needs no document, because the ticks per quarter note are a constant. A format other than
// MPTF_TICKS is refused and leaves the output untouched.
qv::HResult CPluginManager::GetTimeBase(_MPTIME_FORMAT format, int* out)
{
    if (!out) return qv::hr::InvalidArg;
    if (format != MPTF_TICKS) return MP_E_TIMEFORMAT;
    *out = kTicksPerQuarter;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::ConvertTime(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromOption,
                                        std::int64_t* out, _MPTIME_FORMAT to, std::uint32_t toOption)
{
    if (!out) return qv::hr::InvalidArg;
    // Identical source and target are copied before the other checks, so this succeeds without a
    // document and even for MPTF_OTHER or an option above 1.
    if (from == to && fromOption == toOption) {
        *out = time;
        return qv::hr::Ok;
    }
    // The order of the two refusals matters: with options 2 and 1 the answer is MP_E_TIMECONVERT,
    // while 0 and 1 give MP_E_FORMATOPTION. Both come before the document test, so the error does
    // not depend on whether one is open.
    if (fromOption > 1 || toOption > 1 || from == MPTF_OTHER || to == MPTF_OTHER) return MP_E_TIMECONVERT;
    if (fromOption == 1 || toOption == 1) return MP_E_FORMATOPTION;
    // From here on both options are 0 and the two formats differ, since the equal case has already
    // returned.
    if (!m_doc) return qv::hr::Fail;
    // The source decides: ticks become real time, real time becomes ticks.
    if (from == MPTF_TICKS)
        *out = m_doc->TickToRealTime(static_cast<std::int32_t>(time));
    else if (from == MPTF_REALTIME)
        *out = m_doc->RealTimeToTick(time);
    return qv::hr::Ok;
}

qv::HResult CPluginManager::TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t option,
                                       std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick)
{
    if (!measure || !beat || !tick) return qv::hr::InvalidArg;
    // A format other than real time or ticks gets the same error code as a nonzero option.
    if (option != 0 || (format != MPTF_REALTIME && format != MPTF_TICKS)) return MP_E_FORMATOPTION;
    if (!m_doc) return qv::hr::Fail;
    // The meter map is asked in ticks only, so a real time is converted by the document first.
    const std::int32_t ticks =
        format == MPTF_REALTIME ? m_doc->RealTimeToTick(time) : static_cast<std::int32_t>(time);
    MeasureBeatTick mbt;
    m_doc->GetMeterMap().TickToMeasure(ticks, mbt);
    *measure = static_cast<std::uint32_t>(mbt.measure);
    *beat = static_cast<std::uint32_t>(mbt.beat);
    *tick = static_cast<std::uint32_t>(mbt.tick);
    return qv::hr::Ok;
}

qv::HResult CPluginManager::MeasToTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick,
                                       std::int64_t* out, _MPTIME_FORMAT format, std::uint32_t option)
{
    if (!out) return qv::hr::InvalidArg;
    if (option != 0) return MP_E_FORMATOPTION;
    if (!m_doc) return qv::hr::Fail;
    MeasureBeatTick mbt;
    mbt.measure = static_cast<std::int32_t>(measure);
    mbt.beat = static_cast<std::int32_t>(beat);
    mbt.tick = static_cast<std::int32_t>(tick);
    // Measure, beat and tick are first joined into one tick position. Only MPTF_REALTIME converts
    // it further; with another format the caller receives the ticks themselves.
    const std::int32_t ticks = m_doc->GetMeterMap().MeasureToTick(mbt);
    *out = format == MPTF_REALTIME ? m_doc->TickToRealTime(ticks) : ticks;
    return qv::hr::Ok;
}

qv::HResult CPluginManager::GetClientInfo(const qv::Guid* kind, std::int64_t time, std::int64_t* start, int size,
                                          void* record)
{
    // The kinds that can be read. One that can only be set, such as MPGUID_INFO_PLAYCLEAR, is
    // refused below as an invalid argument.
    static constexpr MpGuidEntry kRead[] = {
        MPGUID_INFO_TEMPO,    MPGUID_INFO_METER,    MPGUID_INFO_KEY,       MPGUID_INFO_TIMERANGE, MPGUID_INFO_CURRENTTIME,
        MPGUID_INFO_STATUS,   MPGUID_INFO_STATUS21, MPGUID_INFO_STATUS22,  MPGUID_INFO_STATUS23,  MPGUID_INFO_CHANNEL,
        MPGUID_INFO_READ27,   MPGUID_INFO_READ28,   MPGUID_INFO_RECORD30};
    const int entry = FindKind(kind, kRead);
    if (entry < 0) return qv::hr::InvalidArg;
    // Worked out once, but returned only after a case has checked its record, so a wrong size
    // gives InvalidArg even when there is no document.
    const qv::HResult withDoc = m_doc ? qv::hr::Ok : qv::hr::Fail;
    const auto tick = static_cast<std::int32_t>(time);
    switch (entry) {
    case MPGUID_INFO_TEMPO: {
        if (!SizedRecord<_MPTEMPOINFO>(size, record)) return qv::hr::InvalidArg;
        auto* rec = static_cast<_MPTEMPOINFO*>(record);
        // The defaults are written first: without a document or a usable tempo entry the caller
        // still gets Ok with tempo 120 from tick 0.
        rec->time = 0;
        rec->tempo = 120;
        if (start) *start = 0;
        TempoData t;
        // The zero test guards the division below. The quotient is cut to a whole number: 500000
        // gives 120, and 700000 gives 85 rather than 85.7.
        if (m_doc && m_doc->GetTempo(m_doc->GetTempoIndex(tick), t) && t.tempo) {
            rec->time = t.tick;
            rec->tempo = 60000000u / t.tempo;
            if (start) *start = t.tick;
        }
        return qv::hr::Ok;
    }
    case MPGUID_INFO_METER: {
        if (!SizedRecord<_MPMETERINFO>(size, record)) return qv::hr::InvalidArg;
        auto* rec = static_cast<_MPMETERINFO*>(record);
        *rec = _MPMETERINFO{1, 4, 2};
        if (start) *start = 0;
        MeterData m;
        // The index found for the tick goes straight into GetMeter. If that fails, the record
        // keeps measure 1, numerator 4, exponent 2, and start stays 0.
        if (m_doc && m_doc->GetMeterMap().GetMeter(m_doc->GetMeterMap().GetMeterIndex(tick), m)) {
            *rec = _MPMETERINFO{static_cast<std::uint32_t>(m.measure), m.numerator, m.exponent};
            if (start) *start = m.tick;
        }
        return qv::hr::Ok;
    }
    case MPGUID_INFO_KEY: {
        if (!SizedRecord<_MPKEYINFO>(size, record)) return qv::hr::InvalidArg;
        auto* rec = static_cast<_MPKEYINFO*>(record);
        *rec = _MPKEYINFO{1, 0, 1};
        if (start) *start = 0;
        std::int32_t keyTick = 0;
        std::int32_t key = 0;
        if (m_doc && m_doc->GetKeySig(m_doc->GetKeySigIndex(tick), keyTick, key)) {
            // Key signatures are placed by tick but the record wants a measure, so the meter map
            // translates. The key is then split by bytes: 0x0300 gives 3 and 1, 0x0301 gives 3 and
            // 0.
            MeasureBeatTick mbt;
            m_doc->GetMeterMap().TickToMeasure(keyTick, mbt);
            *rec = _MPKEYINFO{static_cast<std::uint32_t>(mbt.measure), static_cast<std::uint32_t>((key >> 8) & 0xFF),
                              (key & 0xFF) == 0 ? 1u : 0u};
            if (start) *start = keyTick;
        }
        return qv::hr::Ok;
    }
    case MPGUID_INFO_TIMERANGE: {
        if (!SizedRecord<_MPTIMERANGE>(size, record)) return qv::hr::InvalidArg;
        auto* rec = static_cast<_MPTIMERANGE*>(record);
        // The answer is an empty range in ticks, with or without a document; start is not written
        // for this kind.
        rec->start = 0;
        rec->end = 0;
        rec->timeFormat = MPTF_TICKS;
        return qv::hr::Ok;
    }
    case MPGUID_INFO_CURRENTTIME:
        if (!SizedRecord<_MPTIMEINFO>(size, record)) return qv::hr::InvalidArg;
        // Here the record is input: the caller must have set timeFormat before the call, and
        // nothing is written back.
        return m_doc && static_cast<_MPTIMEINFO*>(record)->timeFormat != MPTF_OTHER ? qv::hr::Ok : qv::hr::Fail;
    case MPGUID_INFO_STATUS:
        if (!SizedRecord<std::uint32_t>(size, record)) return qv::hr::InvalidArg;
        return withDoc;
    case MPGUID_INFO_STATUS21:
    case MPGUID_INFO_STATUS22:
    case MPGUID_INFO_STATUS23:
        // The zero is stored before the document result is returned, so the caller finds 0 in the
        // record even when the call fails.
        if (!SizedRecord<std::uint32_t>(size, record)) return qv::hr::InvalidArg;
        *static_cast<std::uint32_t*>(record) = 0;
        return withDoc;
    case MPGUID_INFO_CHANNEL: {
        if (!SizedRecord<_MPCHANNELINFO>(size, record)) return qv::hr::InvalidArg;
        auto* rec = static_cast<_MPCHANNELINFO*>(record);
        // portId and channel are the caller's input and map is the output. Clearing map first
        // means that a missing document, port map or port leaves a null Guid behind.
        rec->map = qv::Guid{};
        const CMidiPortMap* map = m_doc ? m_doc->GetOutPortMap() : nullptr;
        const CMidiPort* port = map ? map->Lookup(rec->portId) : nullptr;
        return port && port->GetChannelInfo(rec->channel, rec->map) ? qv::hr::Ok : qv::hr::Fail;
    }
    // Neither the size nor the record is looked at, so a null record is accepted too.
    case MPGUID_INFO_READ28: return qv::hr::Ok;
    default:  // 27, 30: nothing written
        if (!record || size != 12) return qv::hr::InvalidArg;
        return withDoc;
    }
}

// Only the play-clear and undo-group kinds change the document; the others check their arguments
// and answer with a result code.
qv::HResult CPluginManager::SetClientInfo(const qv::Guid* kind, std::int64_t, int size, void* record)
{
    static constexpr MpGuidEntry kSet[] = {
        MPGUID_INFO_TIMERANGE,   MPGUID_INFO_CURRENTTIME, MPGUID_INFO_STATUS,    MPGUID_INFO_STATUS21,
        MPGUID_INFO_STATUS22,    MPGUID_INFO_PLAYCLEAR,   MPGUID_INFO_REFUSED26, MPGUID_INFO_STATUS29,
        MPGUID_INFO_RECORD30,    MPGUID_INFO_UNDOGROUP,   MPGUID_INFO_RECORD72};
    const int entry = FindKind(kind, kSet);
    if (entry < 0) return qv::hr::InvalidArg;
    const qv::HResult withDoc = m_doc ? qv::hr::Ok : qv::hr::Fail;
    switch (entry) {
    case MPGUID_INFO_TIMERANGE:
        if (!SizedRecord<_MPTIMERANGE>(size, record)) return qv::hr::InvalidArg;
        return m_doc && static_cast<_MPTIMERANGE*>(record)->timeFormat != MPTF_OTHER ? qv::hr::Ok : qv::hr::Fail;
    case MPGUID_INFO_CURRENTTIME:
        if (!SizedRecord<_MPTIMEINFO>(size, record)) return qv::hr::InvalidArg;
        return m_doc && static_cast<_MPTIMEINFO*>(record)->timeFormat != MPTF_OTHER ? qv::hr::Ok : qv::hr::Fail;
    case MPGUID_INFO_STATUS:
    case MPGUID_INFO_STATUS21:
    case MPGUID_INFO_STATUS22:
        if (!SizedRecord<std::uint32_t>(size, record)) return qv::hr::InvalidArg;
        return withDoc;
    // This kind carries no data: size and record are ignored, and only the document is needed.
    case MPGUID_INFO_PLAYCLEAR:
        if (!m_doc) return qv::hr::Fail;
        m_doc->Settings().useFixedTempo = 0;
        return qv::hr::Ok;
    case MPGUID_INFO_REFUSED26:
        // The size only decides which error comes back; a well-formed record is still refused with
        // Fail.
        if (!record || size != 16) return qv::hr::InvalidArg;
        return qv::hr::Fail;
    case MPGUID_INFO_STATUS29:
        // Unlike the other status kinds, this one succeeds without a document.
        return SizedRecord<std::uint32_t>(size, record) ? qv::hr::Ok : qv::hr::InvalidArg;
    case MPGUID_INFO_RECORD30:
        if (!record || size != 12) return qv::hr::InvalidArg;
        return withDoc;
    case MPGUID_INFO_UNDOGROUP: {
        if (!SizedRecord<_MPUNDOGROUP>(size, record)) return qv::hr::InvalidArg;
        if (!m_doc) return qv::hr::Fail;
        const auto* rec = static_cast<const _MPUNDOGROUP*>(record);
        // Zero closes the group and ignores the name; nonzero opens one. Closing reports Ok
        // whatever state the groups were in, because no result is read.
        if (!rec->open) {
            m_doc->EndUndoGroup();
            return qv::hr::Ok;
        }
        // The wide name is narrowed to CP932 for the document, and a null name becomes an empty
        // one.
        return m_doc->BeginUndoGroup(rec->name ? qv::Cp932::FromWide(rec->name) : qv::ByteString()) ? qv::hr::Ok
                                                                                                    : qv::hr::Fail;
    }
    default:  // the 72-byte record: accepted and ignored
        if (!record || size != 72) return qv::hr::InvalidArg;
        return qv::hr::Ok;
    }
}

// The name is a task-memory copy that passes to the caller, who must free it. When the copy fails,
// version is left unwritten.
qv::HResult CPluginManager::GetHostName(wchar_t** name, std::uint32_t* version)
{
    if (!name || !version) return qv::hr::InvalidArg;
    *name = qv::TaskMemory::DupWide(kHostName);
    if (!*name) return qv::hr::OutOfMemory;
    *version = kHostVersion;
    return qv::hr::Ok;
}

// Both strings are CP932 in the document and go out as separate wide task-memory copies, each to
// be freed by the caller. Without a document neither output is written.
qv::HResult CPluginManager::GetDocumentName(wchar_t** title, wchar_t** path)
{
    if (!title || !path) return qv::hr::InvalidArg;
    if (!m_doc) return qv::hr::Fail;
    *title = qv::TaskMemory::DupWide(qv::Cp932::ToWide(m_doc->GetTitle()));
    if (!*title) return qv::hr::OutOfMemory;
    *path = qv::TaskMemory::DupWide(qv::Cp932::ToWide(m_doc->GetPathName()));
    return *path ? qv::hr::Ok : qv::hr::OutOfMemory;
}
