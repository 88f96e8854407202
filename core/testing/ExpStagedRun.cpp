/*
 * Runs the conversion steps once, in a fixed order over shared members; each result is stored but
 * none stops the run, so a caller must check the earlier steps before trusting a later one.
 */
#include "testing/ExpStagedRun.h"

#include "loader/CArticExpUtil.h"

namespace qvtest {

ExpStagedRun::ExpStagedRun(CArticWrk& wrk, CArticExp& exp)
{
    m_core.CopyForCore(wrk);
    m_results[kCopyExp] = CArticExpUtil::CopyExpForCore(&exp, &m_coreExp, &m_core);
    m_results[kPasnExp] = m_front.PasnExp();
    m_results[kCopyWrk] = m_front.CopyWrk();
    m_results[kAssignWrk] = m_front.AssignWrk();
    m_results[kReLinkExp] = m_run.ReLinkExp();
    m_results[kStage1] = m_run.ConvToWrk();
    m_results[kStage12] = m_run.ConvToWrkCombine();
    m_results[kStage2] = m_run.ConvToWrk2();
    m_results[kStage3] = m_run.ConvToWrk3();
}

} // namespace qvtest
