// Recognisers of the system-exclusive messages that the song checks, preparation and drum pass
// look for. Each takes the payload of an F0 event (the bytes after F0) and its length; a payload
// shorter than the message's minimum is never recognised. Used by CSmf.
#pragma once

#include <cstddef>
#include <cstdint>

// 43 1n 4C 00 00 7E 00
bool IsXgSystemOn(const std::uint8_t* payload, std::size_t n);
// 41 dd 42 12 40 00 7F 00 41
bool IsGsReset(const std::uint8_t* payload, std::size_t n);
// 41 dd 42 12 00 00 7F
bool IsGsSystemModeSet(const std::uint8_t* payload, std::size_t n);
// 7E dd 09 (GM on, off and level 2 alike)
bool IsGmSystemMessage(const std::uint8_t* payload, std::size_t n);
// 43 1n 4C 08 pp 01..04, 07 with part pp below 16; the value is byte 6.
bool IsXgPartBankMsb(const std::uint8_t* payload, std::size_t n);
bool IsXgPartBankLsb(const std::uint8_t* payload, std::size_t n);
bool IsXgPartProgram(const std::uint8_t* payload, std::size_t n);
bool IsXgPartReceiveChannel(const std::uint8_t* payload, std::size_t n);
bool IsXgPartMode(const std::uint8_t* payload, std::size_t n);
// 43 1n 4C 3m: a parameter of XG drum set-up m.
bool IsXgDrumSetupParameter(const std::uint8_t* payload, std::size_t n);
