// Status codes of the song model (CSmf, CTrk, CEvnt).
//
// 0 is success; a failure has the high bit set. An operation that fails in one of its steps
// reports the step's code e as (e << 4) | 0x8000000N, N being its own number for that step; the
// shift is a 32-bit one, so the top four bits of e fall off.
#pragma once

#include <cstdint>

namespace smf {

// The operation's own failure code N.
inline constexpr std::int32_t Fail(std::uint32_t n)
{
    return static_cast<std::int32_t>(0x80000000u | n);
}

// A failing step's code e reported by its caller as step N.
inline constexpr std::int32_t Nest(std::int32_t e, std::uint32_t n)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(e) << 4) | 0x80000000u | n);
}

} // namespace smf
