// Named constants for the engine's CP932 texts (declared in Texts.def).
//
// Engine code writes qv::txt::kName wherever it needs one of these texts.
#pragma once

namespace qv::txt {

#define QV_TEXT(name, cp932, utf8) inline constexpr char name[] = cp932;
#include "base/Texts.def"
#undef QV_TEXT

} // namespace qv::txt
