#include "rules/CArticRulVarGraph.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

#include <algorithm>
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

int CArticRulVarGraph::ChainOf(const ElmList* list, ChainMap& known)
{
    // Post-order on an explicit stack: the chains to measure are the long ones.
    struct Frame {
        const CArticRulDataVal* val;
        std::vector<const CArticRulDataVal*> reads;
        std::size_t next;
        int longest;
    };
    auto readsOf = [](const ElmList* l) {
        std::unordered_set<const CArticRulDataVal*> read;
        CollectVals(l, read);
        return std::vector<const CArticRulDataVal*>(read.begin(), read.end());
    };
    std::unordered_set<const CArticRulDataVal*> open;
    std::vector<Frame> stack;
    stack.push_back(Frame{nullptr, readsOf(list), 0, 0});
    for (;;) {
        Frame& top = stack.back();
        if (top.next < top.reads.size()) {
            const CArticRulDataVal* val = top.reads[top.next++];
            if (const auto it = known.find(val); it != known.end())
                top.longest = std::max(top.longest, it->second);
            else if (open.insert(val).second)  // an open one closes a cycle: read as cut
                stack.push_back(Frame{val, readsOf(val->GetRulElmList()), 0, 0});
            continue;
        }
        const int chain = top.longest + (top.val ? 1 : 0);
        if (!top.val) return chain;
        known[top.val] = chain;
        open.erase(top.val);
        stack.pop_back();
        stack.back().longest = std::max(stack.back().longest, chain);
    }
}

int CArticRulVarGraph::ValChain(const ElmList* list)
{
    return 1 + ChainOf(list, m_chains);
}

void CArticRulVarGraph::ChangedVal(const CArticRulDataVal* target)
{
    // Lengths kept for variables that read target may have changed with it.
    if (m_readVals.count(target))
        m_chains.clear();
    else
        m_chains.erase(target);
}

int CArticRulVarGraph::WalkValChain(const ElmList* list)
{
    ChainMap known;
    return 1 + ChainOf(list, known);
}
