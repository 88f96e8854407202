/*
 * Holds one pair of function pointers and forwards each request to its own, testing that pointer
 * at every call.
 */
#include "expr/ArticExpRegistry.h"

namespace expr {

namespace {
// Constant initialization makes this usable even from another file's static initializers.
constinit Registry g_registry{};
}

Registry SetRegistry(Registry registry)
{
    Registry before = g_registry;
    g_registry = registry;
    return before;
}

int CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo, CArticWrk* wrk)
{
    return g_registry.copyEvnt ? g_registry.copyEvnt(src, out, owner, evntNo, wrk) : 1;
}

int GetEvntParam(CArticExpEvnt* evnt, qv::StringList& params)
{
    return g_registry.getEvntParam ? g_registry.getEvntParam(evnt, params) : 1;
}

} // namespace expr
