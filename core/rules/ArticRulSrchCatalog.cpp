/*
 * Forwards the parser's requests for step signatures, steps and call steps to one plugged binding,
 * and reports failure when the binding or the needed function is absent.
 */
#include "rules/ArticRulSrchCatalog.h"

#include "rules/CArticRulCallStep.h"
#include "rules/CArticSrchEvnt.h"

namespace rul {

namespace {
constinit const SrchBinding* g_binding = nullptr;
}

SrchArgs::SrchArgs(const qv::PtrList<CArticRulElm>& list)
{
    for (CArticRulElm* elm : list) {
        // The array holds 16 entries, so elements from the 17th on are dropped without an error.
        if (count == kMaxSrchElms) break;
        elms[count++] = elm;
    }
}

const SrchBinding* SetSrchBinding(const SrchBinding* binding)
{
    const SrchBinding* old = g_binding;
    // Only the pointer is kept, so the binding must outlive its time here.
    g_binding = binding;
    return old;
}

int GetSrchArgmentInfo(std::string_view name, int* inCount, int* inMasks, int* outCount, int* outMasks)
{
    if (!g_binding || !g_binding->argmentInfo) return 1;
    return g_binding->argmentInfo(name, inCount, inMasks, outCount, outMasks);
}

int MakeSrchEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                 const qv::PtrList<CArticRulElm>* elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    if (!elms) {
        // A null list also clears the output, so no earlier step is left in it.
        if (out) out->reset();
        return 1;
    }
    // The temporary SrchArgs lives until the call returns, which keeps the span valid for the
    // binding.
    return MakeSrchEvnt(set, name, evntNo, SrchArgs(*elms).Elms(), out);
}

int MakeSrchEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo, std::span<CArticRulElm* const> elms,
                 std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!g_binding || !g_binding->makeEvnt) return 1;
    return g_binding->makeEvnt(set, name, evntNo, elms, out);
}

std::unique_ptr<CArticRulCallStep> MakeSrchCall(CArticRulSet* set, std::uint32_t evntNo, const CArticRulCallStep* from)
{
    if (!g_binding || !g_binding->makeCall) return nullptr;
    return g_binding->makeCall(set, evntNo, from);
}

} // namespace rul
