// Result codes of the host-service interface and the engine front.
//
// A result is a 32-bit signed value; 0 is success, negative values are failures.
#pragma once

#include <cstdint>

namespace qv {

using HResult = std::int32_t;

namespace hr {
inline constexpr HResult Ok = 0;
inline constexpr HResult False = 1;
inline constexpr HResult NotImpl = static_cast<HResult>(0x80004001u);
inline constexpr HResult Pointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult InvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult Unexpected = static_cast<HResult>(0x8000FFFFu);
} // namespace hr

inline constexpr bool Succeeded(HResult r) { return r >= 0; }
inline constexpr bool Failed(HResult r) { return r < 0; }

} // namespace qv
