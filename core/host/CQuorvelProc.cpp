/*
 * Joins the host facade to the articulation engine: it creates and configures the engine front,
 * passes facade and resolution on to it, and answers the engine's callbacks. Time callbacks are
 * forwarded to the facade and its result codes become 1 or 0; expression text goes to the front's
 * load manager. The front exists only after PresetPreference, and the facade may be set before or
 * after that, because SetManager updates whichever parts are already there.
 */
#include "host/CQuorvelProc.h"

#include "edit/CPgBsel.h"
#include "edit/CVeloSens.h"
#include "engine/CArticCoreMN.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CExCursor.h"
#include "work/CKPXManager.h"

#include <typeinfo>
#include <vector>

namespace {

// The expression block behind a block view, or null. A view of the block class itself (the
// only one the tree makes) is cast directly; any other goes through the dynamic cast.
CArticExpBlk* ExpBlkOf(CArticRulExpBlkView* blk)
{
    // typeid needs an object to look at, hence the null test first. It matches the exact class
    // only, so a class derived from CArticExpBlk takes the dynamic cast, which also turns null or
    // a foreign type into null.
    if (blk && typeid(*blk) == typeid(CArticExpBlk)) return static_cast<CArticExpBlk*>(blk);
    return dynamic_cast<CArticExpBlk*>(blk);
}

// The list holds raw pointers that it owns, so the positions are deleted before the list itself. A
// null list is accepted, as the constructor creates no m_selEvntList.
void DeletePositions(std::unique_ptr<CQuorvelProc::PosList>& list)
{
    if (!list) return;
    for (CArticPos* p : *list) delete p;
    list.reset();
}

} // namespace

CQuorvelProc::CQuorvelProc()
    : m_posList(std::make_unique<PosList>()),
      m_veloSens(std::make_unique<CVeloSens>()),
      m_pgBsel(std::make_unique<CPgBsel>())
{
}

CQuorvelProc::~CQuorvelProc()
{
    m_coreMN.reset();  // first: its models are copies of the front's and link back to its events
    if (m_articProc) {
        // Clear runs while m_articProc is still set, so GetArticPref can still reach the front;
        // reset nulls the pointer before the front is destroyed.
        m_articProc->Clear();
        m_articProc.reset();
    }
    DeletePositions(m_posList);
    DeletePositions(m_selEvntList);
    // The view is shared by all instances, so it is cleared only if it still points here; another
    // instance registered since then keeps its place.
    if (CArticEditorUtil::GetView() == this) CArticEditorUtil::SetView(nullptr);
}

// ---- Attaching

void CQuorvelProc::PresetPreference()
{
    // The presets are applied once, together with the front's creation, so a repeated call doesn't
    // overwrite settings changed in the meantime.
    if (m_articProc) return;
    m_articProc = std::make_unique<CArticProc>(m_facade, this);
    CArticPref* pref = m_articProc->GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    if (!s) return;
    s->SetWrkReNum(1);
    s->SetWrkMerge(1);
    s->SetWrkMstrConv(1);
    s->SetWrkVceOutput(1);
    s->SetTAD(0);
    s->SetVeloMusi(0);
    s->SetVeloLimit(0);
    s->SetVelo(10);
    s->SetWrkPath("");
    s->SetRulPath("");
    s->SetLibPath("Lib\\");
    s->SetInitSep(1);
    s->SetBlkEvntPriority(0);
    s->SetAllWrk(0);
    s->SetVupDlg(0);
    s->SetDelGrace(1);
}

void CQuorvelProc::SetManager(CKPXManager* facade)
{
    m_facade = facade;
    if (m_articProc) m_articProc->SetCEditor(facade);
    if (m_coreMN) m_coreMN->SetCEditor(facade);
    // The constructor always creates m_pgBsel, so unlike the two above it needs no test.
    m_pgBsel->SetKPXManager(facade);
}

void CQuorvelProc::ResetPortName()
{
    qv::StringList names;
    std::vector<std::uint32_t> ids;
    CArticEditorUtil::GetHostPortNames(m_facade, names, ids);
    const std::uint32_t none = 0;  // an empty list still has an id array
    // data() of an empty vector may be null, so the address of a local zero stands in, with a
    // count of 0.
    CArticEditorUtil::ResetPortName(&names, ids.empty() ? &none : ids.data(), static_cast<int>(ids.size()));
}

void CQuorvelProc::SetResolution(int ticks)
{
    // The value is stored in any case, but passed on as group time only if the front and its load
    // manager already exist.
    m_resolution = ticks;
    if (m_articProc && m_articProc->GetLoadMgr())
        m_articProc->GetLoadMgr()->SetGrpTime(static_cast<std::uint32_t>(ticks));
}

// ---- Called back by the engine

int CQuorvelProc::TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                              _MPTIME_FORMAT to, std::uint32_t toFlag)
{
    // Without a facade the callback reports 0 and leaves the output untouched; the two measure
    // conversions below do the same.
    if (!m_facade) return 0;
    return qv::Succeeded(m_facade->ConvertTime(time, from, fromFlag, out, to, toFlag)) ? 1 : 0;
}

int CQuorvelProc::TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                             std::uint32_t* beat, std::uint32_t* tick)
{
    if (!m_facade) return 0;
    return qv::Succeeded(m_facade->TimeToMeas(time, format, flag, meas, beat, tick)) ? 1 : 0;
}

int CQuorvelProc::MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                             _MPTIME_FORMAT format, std::uint32_t flag)
{
    if (!m_facade) return 0;
    return qv::Succeeded(m_facade->MeasToTime(meas, beat, tick, out, format, flag)) ? 1 : 0;
}

int CQuorvelProc::GetTimeBase(int* out)
{
    if (!m_facade || !out) return 0;
    // The facade writes to a local, so the caller's value survives a failure. The 960 remains if
    // the facade succeeds without writing.
    int base = 960;
    if (qv::Failed(m_facade->GetTimeBase(MPTF_TICKS, &base))) return 0;
    *out = base;
    return 1;
}

CArticPref* CQuorvelProc::GetArticPref()
{
    // Null until PresetPreference has created the front; GetPrefSetting passes that null on.
    return m_articProc ? m_articProc->GetPref() : nullptr;
}

CArticPrefSetting* CQuorvelProc::GetPrefSetting()
{
    CArticPref* pref = GetArticPref();
    return pref ? pref->GetSetting() : nullptr;
}

int CQuorvelProc::LoadExpEvnt(const qv::ByteString& line, std::uint32_t evntNo, CArticRulExpTrkView* /*trk*/,
                              CArticRulExpBlkView* blk)
{
    CArticLoadMgr* loader = m_articProc ? m_articProc->GetLoadMgr() : nullptr;
    // With no loader there is nothing to load into and the answer is 1, unlike the time callbacks,
    // which answer 0 when they can't work.
    if (!loader) return 1;
    // The cursor is a local that lasts only for this call.
    CExCursor text(line);
    return loader->LoadExpEvnt(text, evntNo, ExpBlkOf(blk));
}

int CQuorvelProc::LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticRulExpTrkView* /*trk*/,
                              CArticRulExpBlkView* blk)
{
    CArticLoadMgr* loader = m_articProc ? m_articProc->GetLoadMgr() : nullptr;
    if (!loader) return 1;
    // The line goes on by non-const reference, so the loader works on the caller's own object; the
    // block may arrive there as null.
    return loader->LoadExpLine(line, evntNo, ExpBlkOf(blk));
}
