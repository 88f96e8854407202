/*
 * Holds the borrowed links and the settings of one loader, and carries out the small steps around
 * rule loading. Constructing a loader also connects the registry and the search binding to the
 * rule engine, so rule scripts can be parsed from then on. The pitch-bend switches are derived
 * from the control byte and the current mode, so that mode has to be in place before SetPbCtrl
 * runs. Steps that need the rule container return 1 without it.
 */
#include "loader/CArticLoadMgr.h"

#include "expr/ArticExpRegistry.h"
#include "loader/CArticExpUtil.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/ArticRulSrchCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "search/CArticSrchUtil.h"
#include "work/CArticErr.h"

CArticLoadMgr::CArticLoadMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticExpBlk* flatBlk,
                             CArticPasn* pasn, CArticWrk* midWrk)
    : m_wrk(wrk), m_exp(exp), m_rul(rul), m_flatBlk(flatBlk), m_pasn(pasn), m_midWrk(midWrk)
{
    // Repeated for every loader; each call hands over the same functions and the same binding.
    PlugRulEngine();
}

void CArticLoadMgr::PlugRulEngine()
{
    // The rule parsers find the expression classes in the loaders' registry and the search
    // steps in the search binding; the expression tree clones and prints through the registry.
    rul::SetExpArgmentInfo(&CArticExpUtil::GetArgmentInfo);
    expr::SetRegistry({&CArticExpUtil::CopyEvnt, &CArticExpUtil::GetEvntParam});
    rul::SetSrchBinding(&CArticSrchUtil::GetBinding());
}

CArticLoadMgr::~CArticLoadMgr() = default;

void CArticLoadMgr::Get(CArticWrk** wrk, CArticExp** exp, CArticRul** rul) const
{
    if (wrk) *wrk = m_wrk;
    if (exp) *exp = m_exp;
    if (rul) *rul = m_rul;
}

CArticWrk* CArticLoadMgr::GetWrk() const { return m_wrk; }
CArticExp* CArticLoadMgr::GetExp() const { return m_exp; }
CArticRul* CArticLoadMgr::GetRul() const { return m_rul; }
CArticRulProc* CArticLoadMgr::GetProcDialog() const { return m_procDialog; }
int CArticLoadMgr::GetPbProc() const { return m_pbProc; }
int CArticLoadMgr::GetTgMode() const { return m_tgMode; }
int CArticLoadMgr::GetInstNum() const { return m_instNum; }
int CArticLoadMgr::GetSetCtrlPbLarge() const { return m_setCtrlPbLarge; }
int CArticLoadMgr::GetSetCtrlPbSmall() const { return m_setCtrlPbSmall; }
std::uint32_t CArticLoadMgr::GetGrpTime() const { return m_grpTime; }

// A null argument keeps the old link, so a link can be cleared only through its single setter.
void CArticLoadMgr::Set(CArticWrk* wrk, CArticExp* exp, CArticRul* rul)
{
    if (wrk) m_wrk = wrk;
    if (exp) m_exp = exp;
    if (rul) m_rul = rul;
}

void CArticLoadMgr::SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
void CArticLoadMgr::SetExp(CArticExp* exp) { m_exp = exp; }
void CArticLoadMgr::SetRul(CArticRul* rul) { m_rul = rul; }
void CArticLoadMgr::SetProcDialog(CArticRulProc* proc) { m_procDialog = proc; }
void CArticLoadMgr::SetSetCtrlPbLarge(int flag) { m_setCtrlPbLarge = flag; }
void CArticLoadMgr::SetSetCtrlPbSmall(int flag) { m_setCtrlPbSmall = flag; }
void CArticLoadMgr::SetGrpTime(std::uint32_t ticks) { m_grpTime = ticks; }

// With a mode other than 0 the switches come out as large 1, small 0 for any control byte. With
// mode 0 they go together: both 1 for control byte 0, both 0 for any other.
void CArticLoadMgr::SetPbCtrl(int pbCtrl)
{
    if (pbCtrl == 0) {
        m_setCtrlPbLarge = 1;
        m_setCtrlPbSmall = m_pbProc == 0 ? 1 : 0;
    } else {
        m_setCtrlPbLarge = m_pbProc != 0 ? 1 : 0;
        m_setCtrlPbSmall = 0;
    }
}

int CArticLoadMgr::SetProcNest()
{
    if (!m_rul) return 1;
    CArticRulInit* unit0 = m_rul->GetInit(0);
    CArticRulInit* unit1 = m_rul->GetInit(1);
    const bool flag0 = unit0 && unit0->GetProcNestFlag() != 0;
    const bool flag1 = unit1 && unit1->GetProcNestFlag() != 0;
    // Refused before anything is written, so the container keeps its nesting and direction.
    if (flag0 && flag1) return 1;
    // Set even when neither unit carries a nesting; nesting and direction then become 0, which
    // replaces values from an earlier load.
    m_rul->SetProcNestFlag(1);
    if (flag0) {
        m_rul->SetProcNest(unit0->GetProcNest());
        m_rul->SetDirection(unit0->GetDirection());
    } else if (flag1) {
        m_rul->SetProcNest(unit1->GetProcNest());
        m_rul->SetDirection(unit1->GetDirection());
    } else {
        m_rul->SetProcNest(0);
        m_rul->SetDirection(0);
    }
    return 0;
}

int CArticLoadMgr::ReplaceGetGrpTime(CArticRulSet* set)
{
    if (!set) return 1;
    CArticRulDataVal* result = set->GetDataVal();
    if (!result) return 1;
    // A double holds every 32-bit tick count exactly, so the default 480 arrives as 480.0.
    result->ReplaceProb(static_cast<double>(m_grpTime));
    return 0;
}

int CArticLoadMgr::RemoveRulSet(int setNo)
{
    if (!m_rul) return 1;
    return m_rul->RemoveRulSetNo(setNo);
}

void CArticLoadMgr::DispErrMsg(const qv::ByteString& title, const qv::ByteString& message,
                               const qv::ByteString& function, const qv::ByteString& detail, int detailFlag)
{
    // The record has to be stored first because the dialog shows the last one. The detail line
    // follows only after the dialog, or it would be shown in place of the error.
    CArticErr::Set(message, "CArticLoadMgr", function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    if (detailFlag != 0 && !detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, "CArticLoadMgr", function, "");
}
