/*
 * Answers which time signature governs a time or a measure position and keeps the last answer of
 * each kind while a scope is open. The constructor registers the run with the model, and the
 * destructor withdraws it. A time that the kept range does not cover goes to Find, which asks the
 * measure block again and notes how far the new answer reaches. A position is kept for that exact
 * position.
 */
#include "work/CArticWrkMeasRun.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTempoMap.h"

CArticWrkMeasRun::CArticWrkMeasRun(CArticWrk* wrk)
{
    // A null model, or one that already has a run, leaves m_wrk null, so the destructor has
    // nothing to withdraw.
    if (!wrk || wrk->m_measRun) return;
    m_wrk = wrk;
    wrk->m_measRun = this;
}

CArticWrkMeasRun::~CArticWrkMeasRun()
{
    if (m_wrk && m_wrk->m_measRun == this) m_wrk->m_measRun = nullptr;
}

CArticWrkMeasRun::Sig CArticWrkMeasRun::Read(const CArticWrkEvnt* sig)
{
    Sig s;
    if (!sig) return s;
    s.evnt = sig;
    s.time = sig->GetTime();
    sig->GetTimeSig(&s.num, &s.len);
    sig->GetMeas(&s.meas, &s.beat, &s.tick);
    return s;
}

const CArticWrkMeasRun::Sig& CArticWrkMeasRun::Find(CArticWrkBlk* measBlk, std::int64_t t)
{
    // Starting at t makes the kept range empty if the block does not raise it, and the next time
    // is then looked up afresh.
    std::int64_t until = t;
    m_sig = Read(measBlk->GetSigAtOrBefore(t, &until));
    m_blk = measBlk;
    m_changes = measBlk->GetSigChanges();
    m_from = t;
    m_until = until;
    return m_sig;
}

void CArticWrkMeasRun::Audit(CArticWrkBlk* measBlk, std::int64_t t) const
{
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    const Sig slow = Read(CArticWrkTempoMap::WalkSigAtOrBefore(*measBlk->GetEvntList(), t));
    qv::audit::Expect("CArticWrkMeasRun", m_sig, slow, "time signature at a time");
}

const CArticWrkMeasRun::Sig& CArticWrkMeasRun::At(CArticWrkBlk* measBlk, std::uint32_t meas, std::uint32_t beat,
                                                  std::uint32_t tick)
{
    if (measBlk == m_posBlk && m_pos[0] == meas && m_pos[1] == beat && m_pos[2] == tick &&
        measBlk->GetSigChanges() == m_posChanges) {
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery))
                qv::audit::Expect("CArticWrkMeasRun", m_posSig,
                                  Read(CArticWrkTempoMap::WalkSigAtOrBefore(*measBlk->GetEvntList(), meas, beat, tick)),
                                  "time signature at a measure position");
        }
        return m_posSig;
    }
    m_posSig = Read(measBlk->GetSigAtOrBefore(meas, beat, tick));
    m_posBlk = measBlk;
    m_posChanges = measBlk->GetSigChanges();
    m_pos[0] = meas;
    m_pos[1] = beat;
    m_pos[2] = tick;
    return m_posSig;
}

void CArticWrkMeasRun::Forget()
{
    m_blk = nullptr;
    m_from = m_until = 0;
    m_posBlk = nullptr;
}
