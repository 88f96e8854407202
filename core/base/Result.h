// Result codes of the host-service interface and the engine front.
//
// A result is a 32-bit signed value; 0 is success, negative values are failures.
//
// Failure policy of the engine: no exception crosses an engine interface. Every operation
// reports through the status its definition gives (an int result, a null pointer, one of these
// codes). Allocation failures use new (std::nothrow) and become that status where one is
// defined (a copy that cannot be made is skipped where the definition says so); bad arguments
// (negative or out-of-range positions, indexes and numbers, positions of another list) become
// the failure status too, never an exception. Numbers that would size a table beyond reason are
// refused: the working model registers event numbers up to 16,777,215 only, and every reader
// of event numbers uses the same bound. The only exceptions left are the archive's errors, which
// its serialisation protocol defines; the library's entry points catch any exception that
// still escapes and answer with a failure.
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
