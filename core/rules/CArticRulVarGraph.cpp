#include "rules/CArticRulVarGraph.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

#include <vector>

namespace {

void CollectVals(const qv::PtrList<CArticRulElm>* list, std::unordered_set<const CArticRulDataVal*>& out)
{
    std::vector<const qv::PtrList<CArticRulElm>*> stack{list};
    while (!stack.empty()) {
        const qv::PtrList<CArticRulElm>* top = stack.back();
        stack.pop_back();
        if (!top) continue;
        for (const CArticRulElm* elm : *top) {
            if (!elm) continue;
            stack.push_back(elm->GetRulElmList());
            if (const auto* val = CArticRulDataCast<const CArticRulDataVal>(elm->GetRulData())) out.insert(val);
        }
    }
}

// Whether list reads target itself (at any group depth).
bool ReadsDirectly(const CArticRulDataVal* target, const qv::PtrList<CArticRulElm>* list)
{
    std::unordered_set<const CArticRulDataVal*> read;
    CollectVals(list, read);
    return read.count(target) != 0;
}

} // namespace

bool CArticRulVarGraph::WalkReachesVal(const CArticRulDataVal* target, const ElmList* list)
{
    // Depth-first with colours (every variable is entered once) on an explicit stack: scripts
    // can chain thousands of variables.
    std::unordered_set<const CArticRulDataVal*> entered;
    std::vector<const ElmList*> stack{list};
    while (!stack.empty()) {
        const ElmList* top = stack.back();
        stack.pop_back();
        if (!top) continue;
        for (const CArticRulElm* elm : *top) {
            if (!elm) continue;
            stack.push_back(elm->GetRulElmList());
            const auto* val = CArticRulDataCast<const CArticRulDataVal>(elm->GetRulData());
            if (!val) continue;
            if (val == target) return true;
            if (entered.insert(val).second) stack.push_back(val->GetRulElmList());
        }
    }
    return false;
}

bool CArticRulVarGraph::ReachesVal(const CArticRulDataVal* target, const ElmList* list)
{
    // Coming back to target needs a variable that reads it: an earlier accepted line, or
    // this expression itself.
    if (!m_readVals.count(target)) return ReadsDirectly(target, list);
    return WalkReachesVal(target, list);
}

void CArticRulVarGraph::AcceptVal(const ElmList* list)
{
    CollectVals(list, m_readVals);
}

bool CArticRulVarGraph::WalkFollowsInto(const CArticRulDataEvnt* src, const CArticRulDataEvnt* target)
{
    std::unordered_set<const CArticRulDataEvnt*> seen;
    for (const CArticRulDataEvnt* v = src; v; v = v->GetDataEvnt()) {
        if (v == target) return true;
        if (!seen.insert(v).second) return false;
    }
    return false;
}

bool CArticRulVarGraph::FollowsInto(const CArticRulDataEvnt* src, const CArticRulDataEvnt* target) const
{
    if (src == target) return true;
    // The chain from src reaches target only through a variable that follows target.
    if (!m_followed.count(target)) return false;
    return WalkFollowsInto(src, target);
}

void CArticRulVarGraph::AcceptEvnt(const CArticRulDataEvnt* src)
{
    if (src) m_followed.insert(src);
}
