/*
 * Keeps one plugged look-up function and passes questions on to it, answering 1 itself when none
 * is plugged or an output pointer is null.
 */
#include "rules/ArticRulExpCatalog.h"

namespace rul {

namespace {
constinit ExpArgmentInfoFn g_expArgmentInfo = nullptr;
}

ExpArgmentInfoFn SetExpArgmentInfo(ExpArgmentInfoFn fn)
{
    ExpArgmentInfoFn old = g_expArgmentInfo;
    g_expArgmentInfo = fn;
    return old;
}

int GetExpArgmentInfo(const qv::ByteString& className, int* count, int* masks)
{
    if (!g_expArgmentInfo || !count || !masks) return 1;
    return g_expArgmentInfo(className, count, masks);
}

} // namespace rul
