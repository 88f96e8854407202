#include "rules/CArticRulVarGraph.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

#include <algorithm>
#include <vector>

namespace {

// Calls fn(val) for each value variable list reads, at any group depth (a variable read twice
// comes twice); stops at the first fn that answers true and gives true then.
template <class Fn>
bool AnyVal(const qv::PtrList<CArticRulElm>* list, Fn fn)
{
    std::vector<const qv::PtrList<CArticRulElm>*> groups;  // only a list with groups fills it
    for (;;) {
        if (list) {
            for (const CArticRulElm* elm : *list) {
                if (!elm) continue;
                if (const auto* group = elm->GetRulElmList()) groups.push_back(group);
                if (const auto* val = CArticRulDataCast<const CArticRulDataVal>(elm->GetRulData()))
                    if (fn(val)) return true;
            }
        }
        if (groups.empty()) return false;
        list = groups.back();
        groups.pop_back();
    }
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
    if (!m_readVals.count(target)) return AnyVal(list, [target](const CArticRulDataVal* val) { return val == target; });
    return WalkReachesVal(target, list);
}

void CArticRulVarGraph::AcceptVal(const ElmList* list)
{
    AnyVal(list, [this](const CArticRulDataVal* val) {
        m_readVals.insert(val);
        return false;
    });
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

int CArticRulVarGraph::ChainOf(const ElmList* list, ChainMap& known, ChainRoom& room)
{
    // Post-order on an explicit stack: the chains to measure are the long ones. A variable
    // whose frame is open is known as -1 until it closes (one met again closes a cycle: read as
    // cut); the frames' reads lie in one array, each frame's at the end of its parent's.
    std::vector<const CArticRulDataVal*>& reads = room.reads;
    std::vector<Frame>& stack = room.stack;
    reads.clear();
    stack.clear();
    const auto readsOf = [&reads](const ElmList* l) {
        AnyVal(l, [&reads](const CArticRulDataVal* val) {
            reads.push_back(val);
            return false;
        });
        return reads.size();
    };
    stack.push_back(Frame{nullptr, 0, 0, readsOf(list), 0});
    for (;;) {
        Frame& top = stack.back();
        if (top.next < top.end) {
            const CArticRulDataVal* val = reads[top.next++];
            const auto [it, added] = known.try_emplace(val, -1);
            if (!added) {
                top.longest = std::max(top.longest, it->second);
            } else {
                const std::size_t first = reads.size();
                stack.push_back(Frame{val, first, first, readsOf(val->GetRulElmList()), 0});
            }
            continue;
        }
        const int chain = top.longest + (top.val ? 1 : 0);
        if (!top.val) {
            reads.clear();
            stack.clear();
            return chain;
        }
        known[top.val] = chain;
        reads.resize(top.first);
        stack.pop_back();
        stack.back().longest = std::max(stack.back().longest, chain);
    }
}

int CArticRulVarGraph::ValChain(const ElmList* list)
{
    return 1 + ChainOf(list, m_chains, m_room);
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
    ChainRoom room;
    return 1 + ChainOf(list, known, room);
}
