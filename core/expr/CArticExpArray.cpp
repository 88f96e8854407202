/*
 * Turns a run of target notes into a legato by rewriting gate times, leaving the starts as they
 * are. The base passes the targets to the list, the middle class adds Type and the one-block
 * tests, and the last class adds Gap and does the work. ConvToWrk checks the model, the list and
 * the kind of events before CreWrkSlurDur walks the list in pairs. The list must already be in
 * rising time order, since nothing here sorts it.
 */
#include "expr/CArticExpArray.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

// ---- CArticExpArray -----------------------------------------------------------------------

CArticExpArray::CArticExpArray(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

// ---- CArticExpArraySlur -------------------------------------------------------------------

CArticExpArraySlur::CArticExpArraySlur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type)
    : CArticExpArray(owner, evntNo, targets), m_type(type)
{
}

std::uint8_t CArticExpArraySlur::GetType() const { return m_type; }
void CArticExpArraySlur::SetType(std::uint8_t type) { m_type = type; }

int CArticExpArraySlur::IsSameWrkBlkType0() const
{
    return Targets().AllInOneBlk(CArticExpTargetList::ModelOf(*this), false);
}

int CArticExpArraySlur::IsSameWrkBlkType1() const
{
    return Targets().AllInOneBlk(CArticExpTargetList::ModelOf(*this), true);
}

CArticWrkBlk* CArticExpArraySlur::GetWrkBlk() const
{
    const EvntList* list = GetWrkEvntList();
    // With fewer than two targets there is nothing to join, so the result is null before the model
    // is asked.
    if (!list || list->GetCount() < 2) return nullptr;
    return Targets().FirstRegisteredBlk(GetMidWrk());
}

// ---- CArticExpArraySlurDur ----------------------------------------------------------------

CArticExpArraySlurDur::CArticExpArraySlurDur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                             std::uint8_t type, std::int32_t gap)
    : CArticExpArraySlur(owner, evntNo, targets, type), m_gap(gap)
{
}

std::int32_t CArticExpArraySlurDur::GetGap() const { return m_gap; }
void CArticExpArraySlurDur::SetGap(std::int32_t gap) { m_gap = gap; }

// Works on neighbouring pairs, p being the target before q. Starts 0, 480 and 960 with Gap 10 give
// the first two notes gates of 470; the last note has no successor and keeps its own gate.
int CArticExpArraySlurDur::CreWrkSlurDur()
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->GetCount() < 2 || !list->GetHead()) return 1;
    CArticWrkEvnt* p = nullptr;
    for (CArticWrkEvnt* q : *list) {
        if (!p) {
            p = q;
            continue;
        }
        // Equal starts fail too, so a chord inside the list ends the walk with 1.
        if (!q || q->GetTime() <= p->GetTime()) return 1;
        // Both differences are signed 32-bit and wrap.
        const auto d = static_cast<std::uint32_t>(q->GetTime()) - static_cast<std::uint32_t>(p->GetTime());
        // The subtraction runs unsigned because signed overflow would be undefined. A negative Gap
        // makes the notes overlap: starts 480 apart with Gap -20 give a gate of 500.
        const auto g = static_cast<std::int32_t>(d - static_cast<std::uint32_t>(m_gap));
        if (g <= 0) return 1;
        p->SetGateTime(g);
        p = q;
    }
    return 0;
}

int CArticExpArraySlurDur::ConvToWrk()
{
    CArticWrk* model = GetMidWrk();
    EvntList* list = GetWrkEvntList();
    if (!model || !list) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpSlurMsg, "ConvToWrk", "");
        return 1;
    }
    // Must come before CreWrkSlurDur, which returns 1 for the same short list; here it counts as
    // success and nothing is reported.
    if (list->GetCount() < 2) return 0;
    // Runs before the first gate is written, so a list refused here keeps its gates.
    if (const int r = CArticWrkUtil::CheckAllNoteEvnt(model, list)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNotAllNoteMsg, "ConvToWrk -> CheckAllNoteEvnt", "");
        return r;
    }
    if (const int r = CreWrkSlurDur()) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpSlurMsg, "ConvToWrk", "");
        return r;
    }
    return 0;
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descArraySlurDur {
using C = CArticExpArraySlurDur;
using namespace qv::desc;
// The order here is the order of the arguments on the line: targets, Type, Gap. Moving an entry
// changes how lines are read.
constexpr auto kArgs = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetGap, &C::SetGap>(Read::Last));
} // namespace descArraySlurDur
const qv::desc::ExpDesc CArticExpArraySlurDur::kDesc =
    qv::desc::Describe<CArticExpArraySlurDur>(descArraySlurDur::kArgs);
