// Where the expression tree finds the expression class registry.
//
// The tree clones expressions (block copies, re-linking, sorting) and writes their parameter
// words (expression lines) through the class registry (CArticExpUtil), which lives with the
// expression loaders above the tree. The registry plugs its two operations in here at start-up,
// so the tree reaches them without depending on the loaders. Until something is plugged in,
// no class can be cloned or printed.
#pragma once

#include "base/List.h"

#include <cstdint>

class CArticExpBlk;
class CArticExpEvnt;
class CArticWrk;

namespace expr {

// Clones src with its class (owner, number and model as CArticExpUtil::CopyEvnt takes them):
// 0 with the clone in *out (a null src gives 0 and leaves *out), non-zero otherwise.
using CopyEvntFn = int (*)(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo,
                           CArticWrk* wrk);
// Appends the parameter words of evnt; 0 when written, non-zero otherwise.
using GetEvntParamFn = int (*)(CArticExpEvnt* evnt, qv::StringList& params);

struct Registry {
    CopyEvntFn copyEvnt = nullptr;
    GetEvntParamFn getEvntParam = nullptr;
};

// Plugs a registry in (a default Registry unplugs it); returns the one plugged before.
Registry SetRegistry(Registry registry);
// Ask the plugged registry; 1 when none is plugged.
int CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo, CArticWrk* wrk);
int GetEvntParam(CArticExpEvnt* evnt, qv::StringList& params);

} // namespace expr
