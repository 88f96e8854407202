// Where the rule parsers find the argument descriptions of the expression classes.
//
// The "#exp" lines of rule sets and init units name an expression class; the registry of
// those classes (CArticExpUtil) lives with the expression loaders, above the rule engine. It
// plugs its look-up in here when the engine is loaded, so the rule parsers reach it without
// depending on the loaders. Until something is plugged in, no expression class is known.
#pragma once

#include "base/ByteString.h"

namespace rul {

// Largest argument count of an expression class; mask arrays hold this many entries.
inline constexpr int kMaxExpArg = 16;

// The argument description of an expression class: 0 when the name is a class, with the
// argument count and one type mask per argument written; non-zero otherwise, nothing written.
using ExpArgmentInfoFn = int (*)(const qv::ByteString& className, int* count, int* masks);

// Plugs a registry in (null unplugs it); returns the one plugged before.
ExpArgmentInfoFn SetExpArgmentInfo(ExpArgmentInfoFn fn);
// Asks the plugged registry; 1 when none is plugged.
int GetExpArgmentInfo(const qv::ByteString& className, int* count, int* masks);

} // namespace rul
