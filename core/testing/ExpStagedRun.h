// The staged front's road of one channel's expressions, for tests, fuzz targets and timed cases.
//
// Copies the working model and its tree (the trace expressions left out), assigns the parts,
// fills the intermediate model, re-links the expressions onto it and runs the four stages, in
// the front's order; the constructor runs it all and keeps each step's result.
#pragma once

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpMgr.h"
#include "loader/CArticLoadMgr.h"
#include "work/CArticPasn.h"
#include "work/CArticWrk.h"

namespace qvtest {

class ExpStagedRun {
public:
    // Results in step order: tree copy, PasnExp, CopyWrk, AssignWrk, ReLinkExp, then stages
    // 1, 1-2, 2 and 3.
    enum Step { kCopyExp, kPasnExp, kCopyWrk, kAssignWrk, kReLinkExp, kStage1, kStage12, kStage2, kStage3, kSteps };

    ExpStagedRun(CArticWrk& wrk, CArticExp& exp);
    ExpStagedRun(const ExpStagedRun&) = delete;
    ExpStagedRun& operator=(const ExpStagedRun&) = delete;

    int Result(Step step) const { return m_results[step]; }
    CArticWrk& Core() { return m_core; }
    CArticExp& CoreExp() { return m_coreExp; }
    CArticWrk& Mid() { return m_mid; }
    CArticExpMgr& Mgr() { return m_run; }

private:
    CArticWrk m_core;
    CArticExp m_coreExp;
    CArticWrk m_mid;
    CArticPasn m_pasn{nullptr};
    CArticExpBlk m_flat{nullptr, 0};
    CArticLoadMgr m_front{&m_core, &m_coreExp, nullptr, &m_flat, &m_pasn, &m_mid};
    CArticExpMgr m_run{&m_core, &m_coreExp, &m_flat, &m_pasn, &m_mid};
    int m_results[kSteps] = {};
};

} // namespace qvtest
