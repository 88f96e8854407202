/*
 * Cuts one time range out of the master model into private copies and writes results back to the
 * master events. Devide fills the working model first and then builds the expression skeleton,
 * which links to tracks and blocks the model must already hold. Results return by two routes:
 * MergeExp assigns whole events, while MergeWrk carries over rule results only. The master objects
 * are reached through the manager, so without one the divide and merge steps return 1. Those steps
 * use 0 for success, whereas the getters with an out parameter use 1.
 */
#include "loader/CArticTimeInfo.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticTimeMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"
#include "work/CArticPrmExp.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

namespace {

// The result says whether out could be written, not whether an object exists, so a caller still
// has to check the pointer after a 1.
template <class T>
int OutOf(T* object, T** out)
{
    if (!out) return 0;
    *out = object;
    return 1;
}

// The master track's channel and port in a range model.
constexpr std::uint32_t kMasterCh = static_cast<std::uint32_t>(-2);
constexpr std::uint32_t kMasterPort = static_cast<std::uint32_t>(-1);

// A new track of wrk with trkNo, channel and port and the four attributes of src, appended.
CArticWrkTrk* AddTrkLike(CArticWrk& wrk, const CArticWrkTrk& src, std::uint32_t trkNo, std::uint32_t ch,
                         std::uint32_t port)
{
    auto* trk = new CArticWrkTrk(&wrk, trkNo, ch, port);
    trk->SetSelTrk(src.GetSelTrk());
    trk->SetTrkAttr(src.GetTrkAttr());
    trk->SetOrgTrkID(src.GetOrgTrkID());
    trk->SetOrgBlkID(src.GetOrgBlkID());
    wrk.AddTail(trk);
    return trk;
}

// A copy of e with its event number, appended to blk and registered in blk's model.
void AppendCopy(CArticWrkBlk& blk, const CArticWrkEvnt& e)
{
    // The copy stays owned here until AddTail reports success with a nonzero result; on 0 the
    // unique_ptr deletes it.
    auto copy = std::make_unique<CArticWrkEvnt>(&blk, e.GetEvntNo());
    *copy = e;
    if (blk.AddTail(copy.get(), 1)) copy.release();
}

} // namespace

// The model is made before the rules because the rule container takes a pointer to it. A null
// manager is accepted: the rules then get no editor and a null master.
CArticTimeInfo::CArticTimeInfo(CArticTimeMgr* mgr)
    : m_mgr(mgr),
      m_wrk(std::make_unique<CArticWrk>()),
      m_exp(std::make_unique<CArticExp>()),
      m_strWrk(std::make_unique<qv::StringList>()),
      m_strExp(std::make_unique<qv::StringList>()),
      m_strRul(std::make_unique<qv::StringList>())
{
    CArticRul* master = mgr ? mgr->GetRul() : nullptr;
    m_rul = std::make_unique<CArticRul>(m_wrk.get(), master ? master->GetCEditor() : nullptr);
    m_rul->SetRul(master);
}

// Members are destroyed in reverse order of declaration, so the rules and the skeleton go before
// the model they point into. Keep m_wrk declared ahead of both.
CArticTimeInfo::~CArticTimeInfo() = default;

// The rule type, file name, create flag, model, skeleton and rules of the target stay as they
// were, so the copied times take effect in the model only after another Devide.
CArticTimeInfo& CArticTimeInfo::operator=(const CArticTimeInfo& src)
{
    // Without this test a self-assignment would empty each list before copying from it.
    if (this == &src) return *this;
    m_timeS = src.m_timeS;
    m_timeE = src.m_timeE;
    auto replace = [this](const std::unique_ptr<qv::StringList>& from, const std::unique_ptr<qv::StringList>& to) {
        if (!from || !to) return;
        ClearStrList(to.get());
        CopyStrList(from.get(), to.get());
    };
    replace(src.m_strWrk, m_strWrk);
    replace(src.m_strExp, m_strExp);
    replace(src.m_strRul, m_strRul);
    return *this;
}

void CArticTimeInfo::ClearStrList(qv::StringList* list)
{
    if (list) list->RemoveAll();
}

void CArticTimeInfo::CopyStrList(const qv::StringList* src, qv::StringList* dst)
{
    if (!src || !dst) return;
    for (const qv::ByteString& line : *src)
        if (!line.empty()) dst->AddTail(line);
}

CArticWrk* CArticTimeInfo::MasterWrk() const { return m_mgr ? m_mgr->GetWrk() : nullptr; }

// The interval is half open, so adjoining ranges share no event: with ranges 0 to 480 and 480 to
// 960, an event at 480 goes only to the second. Tracks and blocks are created even when none of
// their events fall inside, which keeps the master's numbering available for the skeleton and the
// merge.
int CArticTimeInfo::DevideWrk(std::int64_t start, std::int64_t end)
{
    CArticWrk* master = MasterWrk();
    if (!m_wrk || !master) return 1;
    // Clearing comes before the range check, so an empty or reversed range leaves an empty model
    // rather than the previous contents.
    m_wrk->Clear();
    if (start >= end) return 1;
    CopyWrkTrkMstr();
    CArticWrk::TrkList* tracks = master->GetTrkList();
    if (!tracks) return 0;
    for (CArticWrkTrk* src : *tracks) {
        // Track 0 has already been added by CopyWrkTrkMstr and would otherwise appear twice.
        if (!src || src->GetTrkNo() == 0) continue;
        CArticWrkTrk* trk = AddTrkLike(*m_wrk, *src, src->GetTrkNo(), src->GetCh(), src->GetPort());
        if (!src->GetBlkList()) continue;
        for (CArticWrkBlk* srcBlk : *src->GetBlkList()) {
            if (!srcBlk) continue;
            auto* blk = new CArticWrkBlk(trk, srcBlk->GetBlkNo());
            if (srcBlk->GetPosArray()) blk->CopyPosArray(srcBlk->GetPosArray());
            trk->AddTail(blk);
            if (!srcBlk->GetEvntList()) continue;
            for (const CArticWrkEvnt* e : *srcBlk->GetEvntList())
                if (e && e->GetTime() >= start && e->GetTime() < end) AppendCopy(*blk, *e);
        }
    }
    return 0;
}

// Events are taken whatever their time, because measure positions inside the range also depend on
// what precedes its start. A master without track 0 or its block 0 is not an error: nothing is
// added, no measure block is set, and the result is still 0.
int CArticTimeInfo::CopyWrkTrkMstr()
{
    CArticWrk* master = MasterWrk();
    if (!m_wrk || !master) return 1;
    CArticWrkTrk* srcTrk = master->Get(std::uint32_t{0});
    CArticWrkBlk* srcBlk = srcTrk ? srcTrk->Get(std::uint32_t{0}) : nullptr;
    if (!srcBlk) return 0;
    CArticWrkTrk* trk = AddTrkLike(*m_wrk, *srcTrk, 0, kMasterCh, kMasterPort);
    auto* blk = new CArticWrkBlk(trk, 0);
    trk->AddTail(blk);
    if (srcBlk->GetEvntList())
        for (const CArticWrkEvnt* e : *srcBlk->GetEvntList())
            if (e) AppendCopy(*blk, *e);
    m_wrk->SetMeasBlk(blk);
    return 0;
}

// Only the shape is rebuilt: tracks and blocks with their numbers, each linked to the range
// model's counterpart where one exists. The links are plain pointers into m_wrk, so this has to
// run after DevideWrk has filled it.
int CArticTimeInfo::DevideExp()
{
    CArticExp* master = m_mgr ? m_mgr->GetExp() : nullptr;
    if (!m_exp || !m_wrk || !master) return 1;
    m_exp->Clear();
    CArticExp::TrkList* tracks = master->GetTrkList();
    if (!tracks) return 0;
    for (const CArticExpTrk* src : *tracks) {
        if (!src) continue;
        auto* trk = new CArticExpTrk(m_exp.get(), src->GetTrkNo(), src->GetCh(), src->GetPort());
        m_exp->AddTail(trk);
        CArticWrkTrk* wrkTrk = m_wrk->Get(src->GetTrkNo());
        if (wrkTrk) trk->SetWrkTrk(wrkTrk);
        if (!src->GetBlkList()) continue;
        for (const CArticExpBlk* srcBlk : *src->GetBlkList()) {
            if (!srcBlk) continue;
            auto* blk = new CArticExpBlk(trk, srcBlk->GetBlkNo());
            trk->AddTail(blk);
            CArticWrkBlk* wrkBlk = wrkTrk ? wrkTrk->Get(srcBlk->GetBlkNo()) : nullptr;
            if (wrkBlk) blk->SetWrkBlk(wrkBlk);
        }
    }
    return 0;
}

// The first nonzero step result is returned at once. A range from 480 to 480, for instance, stops
// in DevideWrk with 1, and the text lists and the create flag keep their earlier state.
int CArticTimeInfo::Devide()
{
    if (!m_wrk || !m_exp || !m_strWrk || !m_strExp) return 1;
    if (const int r = DevideWrk(m_timeS, m_timeE)) return r;
    ClearStrList(m_strWrk.get());
    if (const int r = m_wrk->GetStrList(*m_strWrk, 0x7FFFFFFF, 0)) return r;
    if (const int r = DevideExp()) return r;
    ClearStrList(m_strExp.get());
    if (const int r = m_exp->GetStrList(*m_strExp)) return r;
    m_create = 0;
    return 0;
}

int CArticTimeInfo::Merge(int) { return m_wrk && m_exp ? MergeExp() : 1; }

// Track 0 takes part here, unlike in MergeWrk. Events are matched by number and never by position
// in the list, and one without a master counterpart is skipped without failing the merge.
int CArticTimeInfo::MergeExp()
{
    CArticWrk* master = MasterWrk();
    if (!m_wrk || !master) return 1;
    if (!m_wrk->GetTrkList()) return 0;
    for (CArticWrkTrk* trk : *m_wrk->GetTrkList()) {
        CArticWrkTrk* masterTrk = trk ? master->Get(trk->GetTrkNo()) : nullptr;
        if (!masterTrk || !trk->GetBlkList()) continue;
        for (CArticWrkBlk* blk : *trk->GetBlkList()) {
            CArticWrkBlk* masterBlk = blk ? masterTrk->Get(blk->GetBlkNo()) : nullptr;
            if (!masterBlk || !blk->GetEvntList()) continue;
            for (const CArticWrkEvnt* e : *blk->GetEvntList()) {
                CArticWrkEvnt* target = e ? masterBlk->Get(e->GetEvntNo()) : nullptr;
                if (target) *target = *e;
            }
        }
    }
    return 0;
}

// The lookup uses the event number alone, across the whole master model, so event numbers have to
// identify an event without its track or block. The first failing event ends the merge; events
// handled before it keep their new results.
int CArticTimeInfo::MergeWrk(int fingering)
{
    CArticWrk* master = MasterWrk();
    if (!m_wrk || !master) return 1;
    if (!m_wrk->GetTrkList()) return 0;
    for (CArticWrkTrk* trk : *m_wrk->GetTrkList()) {
        if (!trk || trk->GetTrkNo() == 0 || !trk->GetBlkList()) continue;
        for (CArticWrkBlk* blk : *trk->GetBlkList()) {
            if (!blk || !blk->GetEvntList()) continue;
            for (const CArticWrkEvnt* e : *blk->GetEvntList()) {
                CArticWrkEvnt* target = e ? master->GetEvntInEvntPosArray(e->GetEvntNo(), 1) : nullptr;
                if (!target) continue;
                if (const int r = MergeWrkEvnt(e, target, fingering)) return r;
            }
        }
    }
    return 0;
}

// Notes and times of the master event are not assigned; only the results listed here are. The rule
// sets of this range decide which per-set slots are written, so slots belonging to other set
// numbers keep their values.
int CArticTimeInfo::MergeWrkEvnt(const CArticWrkEvnt* src, CArticWrkEvnt* dst, int fingering)
{
    if (!m_rul || !src || !dst) return 1;
    // Records are replaced only if the old ones were cleared. Each is duplicated, since the target
    // takes ownership, and goes to the same index, so a gap in the source stays a gap.
    if (dst->ClearPrmExpArray() == 1) {
        for (std::uint32_t i = 0; i < src->GetPrmExpArraySize(); ++i)
            if (const CArticPrmExp* rec = src->GetPrmExp(i)) {
                auto copy = std::make_unique<CArticPrmExp>();
                *copy = *rec;
                dst->SetPrmExpArray(i, std::move(copy));
            }
    }
    if (CArticRul::RulSetList* sets = m_rul->GetRulSetList()) {
        for (const CArticRulSet* set : *sets) {
            // Negative set numbers must be dropped before the cast to unsigned, where -1 would
            // become slot 4294967295.
            if (!set || set->GetSetNo() < 0) continue;
            const auto n = static_cast<std::uint32_t>(set->GetSetNo());
            dst->SetSearch(n, src->GetSearch(n));
            dst->SetOut(n, src->GetOut(n));
            dst->SetExv(n, src->GetExv(n));
            dst->SetProb(n, src->GetProb(n));
            dst->SetErr(n, src->GetErr(n));
        }
    }
    if (fingering && src->GetFngrInfo() && dst->GetFngrInfo()) dst->SetFngrInfo(src->GetFngrInfo());
    return 0;
}

// Start and end survive, so the same range can be divided again afterwards.
void CArticTimeInfo::Clear()
{
    if (m_wrk) m_wrk->Clear();
    ClearStrList(m_strWrk.get());
    ClearExp();
    ClearRul();
}

void CArticTimeInfo::ClearExp()
{
    if (m_exp) m_exp->Clear();
    ClearStrList(m_strExp.get());
}

// The type and file name are reset as well, so a caller giving new ones must set them after this
// call, as CArticTimeMgr::Set does.
void CArticTimeInfo::ClearRul()
{
    if (m_rul) m_rul->Clear();
    ClearStrList(m_strRul.get());
    m_rulType = kRulGeneral;
    m_rulFileName.clear();
    m_create = 0;
}

qv::ByteString CArticTimeInfo::GetString()
{
    if (!m_wrk) return qv::ByteString();
    qv::ByteString range;
    if (m_timeS < m_timeE) {
        // Each position is padded to eleven characters so that the lines align: measure 12, beat
        // 3, tick 45 gives 12/03/045 with two leading spaces.
        auto position = [this](std::int64_t t) {
            std::uint32_t meas = 0, beat = 0, tick = 0;  // an undivided range has no measure block
            m_wrk->GetEvntMeas(t, &meas, &beat, &tick);
            return qv::Format("%11s", qv::Format("%u/%02u/%03u", meas, beat, tick).c_str());
        };
        range = position(m_timeS) + qv::txt::kTimeRangeSep + position(m_timeE);
    }
    qv::ByteString type;
    // A type other than these two leaves the field blank. An empty or reversed range likewise
    // loses only its position text, so the line itself is still produced.
    if (m_rulType == kRulGeneral) type = qv::txt::kRulTypeGeneral;
    else if (m_rulType == kRulGuitar) type = qv::txt::kRulTypeGuitar;
    return range + "  " + type + "  " + qv::txt::kFileNameLabel + m_rulFileName + "  create = " +
           (m_create ? "1" : "0");
}

int CArticTimeInfo::GetTimeMgr(CArticTimeMgr** out) const { return OutOf(m_mgr, out); }
int CArticTimeInfo::GetWrk(CArticWrk** out) const { return OutOf(m_wrk.get(), out); }
int CArticTimeInfo::GetExp(CArticExp** out) const { return OutOf(m_exp.get(), out); }
int CArticTimeInfo::GetRul(CArticRul** out) const { return OutOf(m_rul.get(), out); }
int CArticTimeInfo::GetStrWrkList(qv::StringList** out) const { return OutOf(m_strWrk.get(), out); }
int CArticTimeInfo::GetStrExpList(qv::StringList** out) const { return OutOf(m_strExp.get(), out); }
int CArticTimeInfo::GetStrRulList(qv::StringList** out) const { return OutOf(m_strRul.get(), out); }

void CArticTimeInfo::SetWrk(std::unique_ptr<CArticWrk> wrk)
{
    // The rules and the skeleton point into the model: they go over to the new one.
    if (m_exp) m_exp->Clear();
    // The assignment destroys the old model, which is why the skeleton is emptied before it. The
    // skeleton stays empty until DevideExp runs again.
    m_wrk = std::move(wrk);
    if (m_rul) m_rul->SetWrk(m_wrk.get());
}
// This setter and SetRul store the object as given and do not bind it to the range's model, so it
// has to arrive already linked.
void CArticTimeInfo::SetExp(std::unique_ptr<CArticExp> exp) { m_exp = std::move(exp); }
void CArticTimeInfo::SetRul(std::unique_ptr<CArticRul> rul) { m_rul = std::move(rul); }
void CArticTimeInfo::SetStrWrkList(std::unique_ptr<qv::StringList> list) { m_strWrk = std::move(list); }
void CArticTimeInfo::SetStrExpList(std::unique_ptr<qv::StringList> list) { m_strExp = std::move(list); }
void CArticTimeInfo::SetStrRulList(std::unique_ptr<qv::StringList> list) { m_strRul = std::move(list); }
