/*
 * Remembers operand classifications in a table where each text has exactly one possible slot. Keep
 * stores the parts as offsets and sizes, so no slot points into a caller's buffer, and Find
 * rebuilds them as views over the token it is given. Both reject unsuitable lengths before SlotOf
 * picks the slot.
 */
#include "rules/CArticRulOperandMemo.h"

#include <cstring>

namespace {

using Parts = CArticRulUtil::Parts;

} // namespace

CArticRulOperandMemo& CArticRulOperandMemo::ForThread()
{
    thread_local CArticRulOperandMemo memo;
    return memo;
}

std::size_t CArticRulOperandMemo::SlotOf(std::string_view token)
{
    // The length and four letters (the first, the last two and the middle one) tell a script's
    // operands apart well enough; the text comparison settles the rest.
    const auto at = [&token](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(token[i])); };
    // The token must not be empty, since at(0) and at(n - 1) are read unchecked; for "_thisEvnt"
    // (n = 9) the letters read are 0, 8, 7 and 4.
    const std::size_t n = token.size();
    std::uint64_t h = n * 0x9E3779B1ULL ^ at(0) * 0x85EBCA6BULL ^ at(n - 1) * 0xC2B2AE35ULL ^
                      at(n > 1 ? n - 2 : 0) * 0x27D4EB2FULL ^ at(n / 2) * 0x165667B1ULL;
    // Folds high bits down, because the mask keeps only the low 11 bits (kSlots must stay a power
    // of two).
    h ^= (h >> 15) ^ (h >> 29);
    return static_cast<std::size_t>(h) & (kSlots - 1);
}

bool CArticRulOperandMemo::Find(std::string_view token, int* result, Parts* parts) const
{
    if (!m_slots || token.empty() || token.size() > kMaxToken) return false;
    const Slot& slot = m_slots[SlotOf(token)];
    // An unused slot has length 0, so it never matches here.
    if (slot.length != token.size() || std::memcmp(slot.text, token.data(), token.size()) != 0) return false;
    const auto view = [&token](Place p) {
        return p.at < 0 ? std::string_view() : std::string_view(token.data() + p.at, p.size);
    };
    parts->token = view(slot.token);
    parts->name = view(slot.name);
    parts->member = view(slot.member);
    parts->text = view(slot.text2);
    parts->number = slot.number;
    parts->memberNo = slot.memberNo;
    parts->value = slot.value;
    parts->cls = slot.cls;
    *result = slot.result;
    return true;
}

void CArticRulOperandMemo::Keep(std::string_view token, int result, const Parts& parts)
{
    if (token.empty() || token.size() > kMaxToken) return;
    // Places are worked out before the slot is touched, so the early return below leaves its
    // previous entry whole.
    Place places[4];
    const std::string_view views[4] = {parts.token, parts.name, parts.member, parts.text};
    for (int i = 0; i < 4; ++i) {
        if (!views[i].data()) continue;
        // Every part lies in the token; one that did not could not be given again.
        if (views[i].data() < token.data() || views[i].data() + views[i].size() > token.data() + token.size()) return;
        places[i].at = static_cast<std::int8_t>(views[i].data() - token.data());
        places[i].size = static_cast<std::uint8_t>(views[i].size());
    }
    if (!m_slots) m_slots = std::make_unique<Slot[]>(kSlots);
    Slot& slot = m_slots[SlotOf(token)];
    slot.length = static_cast<std::uint8_t>(token.size());
    // Bytes of a longer earlier text may remain past length; Find never compares them.
    std::memcpy(slot.text, token.data(), token.size());
    slot.token = places[0];
    slot.name = places[1];
    slot.member = places[2];
    slot.text2 = places[3];
    slot.number = parts.number;
    slot.memberNo = parts.memberNo;
    slot.cls = parts.cls;
    slot.result = result;
    slot.value = parts.value;
}
