// The work-data line of one event: "w<no>:<meas>/<beat>/<tick>, <word>, <params>[, results]".
#include "work/CArticWrkEvnt.h"

#include "base/ByteString.h"
#include "work/CArticWrkPrim.h"

// Appends one line to `out`, or returns the failing lookup's status with `out` untouched, because
// the line is added last.
int CArticWrkEvnt::GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult)
{
    // Derives the measure position from the time, so the printed position cannot be stale.
    SetMeas(m_time);
    qv::ByteString line = qv::Format("w%u:%u/%u/%u", m_evntNo, m_meas.meas, m_meas.beat, m_meas.tick);
    qv::ByteString word;
    if (int r = CArticWrkPrim::GetEvntStatus(m_status, m_metaType, word)) return r;
    if (word == "META") word = "SysEx";
    line += ", " + word;
    qv::StringList params;
    if (int r = CArticWrkPrim::GetEvntParam(this, params)) return r;
    for (const auto& p : params) line += ", " + p;
    // Set number 0x7FFFFFFF suppresses the results even when they are asked for.
    if (withResult && setNo != 0x7FFFFFFF) {
        line += qv::Format(", prob = %.9f, err = %d, out = %d", GetProb(setNo), GetErr(setNo),
                           GetOut(setNo) != 0 ? 1 : 0);
    }
    out.AddTail(line);
    return 0;
}
