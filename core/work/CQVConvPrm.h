// The conversion request of one channel.
//
// The program fills one record per processor before each channel's conversion: it writes the
// fields in place (through the library interface's pointer to the record) and sends the lines
// of the channel's rule script with ClearRuleLines / AddRuleLine. Inside the engine the
// conversion driver, the rule-driven front, the rule loader (pitch-bend control byte) and the
// voice write-back read it. The library never resets the fields between channels.
#pragma once

#include "base/List.h"
#include "base/SpareLines.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CQVConvPrm {
public:
    CQVConvPrm();
    CQVConvPrm(const CQVConvPrm&) = delete;
    CQVConvPrm& operator=(const CQVConvPrm&) = delete;
    ~CQVConvPrm();

    // The rule-line list (never null after construction).
    qv::StringList* GetRulLineList() const { return m_rulLines.get(); }
    // Removes every line; the list stays.
    void ClearRuleLines();
    // Appends one line made of exactly length bytes at text (a terminating zero passed in the
    // length stays in the line). A null text with length 0 adds an empty line.
    void AddRuleLine(const char* text, std::size_t length);
    int GetRuleLineCount() const;

    // Fields, in the order the program writes them.
    std::uint8_t m_active = 0;       // 1 for a channel the program converts; not read here
    std::int32_t m_procKind = 0;     // 0, 2, 3, 4, 5 or 6 from the target voice
    std::uint8_t m_procFlag = 0;     // the target voice's flag
    std::uint8_t m_ch = 0;           // 0-15
    std::int32_t m_resolution = 240; // beat resolution, engine ticks (480 per quarter note)
    std::uint8_t m_bankMsb = 8;
    std::uint8_t m_bankLsb = 0;
    std::uint8_t m_program = 0;
    std::uint8_t m_pbCtrl = 0;       // non-zero when the channel's part holds pitch bends

private:
    std::unique_ptr<qv::StringList> m_rulLines;
    qv::SpareLines m_spareLines;  // the cleared lines, refilled for the next channel
};
