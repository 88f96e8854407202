// A 128-bit interface or record-kind identifier, compared field by field.
//
// Used by the host-service interface to name client-info kinds and interfaces.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    std::string ToString() const;
    // Reads the braced form (either case); false when the text is not one.
    static bool FromString(const std::string& text, Guid& out);
};

} // namespace qv
