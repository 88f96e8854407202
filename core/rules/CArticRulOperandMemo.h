// Operand classifications kept per thread, by the operand's text.
//
// A script's lines name the same few operands again and again ("_thisEvnt", "&_val1", "47"),
// and loading a rule set classifies each one in both of its passes (CArticRulUtil::Classify).
// The classification is a function of the token's text alone (numbers are read in the "C"
// locale), so Classify keeps its answer for a short token here and gives it again for a later
// token of the same text. A table of slots, each text at one place: a text that meets another's
// place takes it over.
//
// Invariant: a used slot holds its text, and the result and parts Classify gives for that text,
// each part as its place in the text (or none). Tokens longer than kMaxToken are never kept.
#pragma once

#include "rules/CArticRulUtil.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class CArticRulOperandMemo {
public:
    static constexpr std::size_t kSlots = 2048;
    static constexpr std::size_t kMaxToken = 22;

    // The calling thread's memo.
    static CArticRulOperandMemo& ForThread();

    // Classify's result and parts for token (views into token) when its text is kept; false
    // otherwise.
    bool Find(std::string_view token, int* result, CArticRulUtil::Parts* parts) const;
    // Keeps Classify's answer for token, whose parts are views into it.
    void Keep(std::string_view token, int result, const CArticRulUtil::Parts& parts);
    void Clear() { m_slots.reset(); }

private:
    // A part as its place in the token; at -1: a view without data.
    struct Place {
        std::int8_t at = -1;
        std::uint8_t size = 0;
    };
    struct Slot {
        std::uint8_t length = 0;  // 0: unused (an empty token is never kept)
        char text[kMaxToken] = {};
        Place token;
        Place name;
        Place member;
        Place text2;
        int number = -1;
        int memberNo = -1;
        int cls = 0;
        int result = 0;
        double value = 0.0;
    };

    static std::size_t SlotOf(std::string_view token);

    std::unique_ptr<Slot[]> m_slots;  // made at the first Keep
};
