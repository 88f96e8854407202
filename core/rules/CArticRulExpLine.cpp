/*
 * Collects a rendered expression line as a flat list of pieces and turns it into text on demand.
 * Start comes first, since it resets the pieces, the texts and the master mark; the Add and group
 * calls then append in line order. AppendText writes the pieces out, HandOverText strips the
 * blanks from that text, and IsPlain tests whether the pieces have the simple shape the indexed
 * getters rely on.
 */
#include "rules/CArticRulExpLine.h"

#include "work/CExCursor.h"

namespace {

// A number whose decimal text has at most nine digits: the text reads back exactly.
bool NineDigits(std::int64_t value) { return value >= -999999999 && value <= 999999999; }

} // namespace

bool CArticRulExpLine::NameIsToken(std::string_view name)
{
    static constexpr CExCursor::Delims kCuts{" \t:,(){}"};
    // Four bytes a round, one test for the four.
    const std::size_t n = name.size();
    std::size_t i = 0;
    // The bitwise | tests all four characters without branching between them; a name of 15
    // characters takes three rounds and leaves three for the loop below.
    for (; i + 4 <= n; i += 4)
        if ((int{kCuts.Has(name[i])} | int{kCuts.Has(name[i + 1])} | int{kCuts.Has(name[i + 2])} |
             int{kCuts.Has(name[i + 3])}) != 0)
            return false;
    for (; i < n; ++i)
        if (kCuts.Has(name[i])) return false;
    return n != 0;
}

bool CArticRulExpLine::TextIsToken(std::string_view text)
{
    static constexpr CExCursor::Delims kCuts{",(){}"};
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, the second rejects them.
    for (const char c : text)
        if (c <= ' ' || c > '~' || kCuts.Has(c)) return false;
    return !text.empty();
}

void CArticRulExpLine::Start(std::string_view name, bool nameIsToken)
{
    m_name = name;
    m_nameIsToken = nameIsToken;
    m_pieces.clear();
    m_texts.clear();
    m_mstr = false;
}

void CArticRulExpLine::AddInt(std::int32_t value) { m_pieces.push_back({Kind::Int, value, 0}); }
void CArticRulExpLine::AddEvnt(std::uint32_t evntNo) { m_pieces.push_back({Kind::Evnt, evntNo, 0}); }

void CArticRulExpLine::AddText(std::string_view text)
{
    // The start is an offset taken before the append, because m_texts may move its memory as it
    // grows.
    m_pieces.push_back({Kind::Text, static_cast<std::int64_t>(m_texts.size()), text.size()});
    m_texts += text;
}

void CArticRulExpLine::OpenGroup(std::int64_t count) { m_pieces.push_back({Kind::Open, count, 0}); }
void CArticRulExpLine::CloseGroup() { m_pieces.push_back({Kind::Close, 0, 0}); }

void CArticRulExpLine::AppendText(qv::ByteString& out) const
{
    if (m_name.empty()) return;
    out += m_name;
    out += '(';
    bool first = true;  // the next piece opens its level
    for (const Piece& piece : m_pieces) {
        if (piece.kind == Kind::Close) {
            out += '}';
            // Open 1, Evnt 57, Close, Int 3 gives "1{:w57}, 3": no separator after the opening
            // brace, one after the closing brace.
            first = false;
            continue;
        }
        if (!first) out += ", ";
        first = false;
        switch (piece.kind) {
        case Kind::Int: qv::AppendIntText(out, piece.value); break;
        case Kind::Evnt:
            out += ":w";
            qv::AppendIntText(out, piece.value);
            break;
        case Kind::Text: out += TextOf(piece); break;
        case Kind::Open:
            qv::AppendIntText(out, piece.value);
            out += '{';
            first = true;
            break;
        case Kind::Close: break;
        }
    }
    out += ')';
    if (m_mstr) out += ", Mstr";
}

const CExString& CArticRulExpLine::HandOverText()
{
    m_rendered.clear();
    AppendText(m_rendered);
    m_handOver.AssignWithoutBlank(m_rendered);
    return m_handOver;
}

bool CArticRulExpLine::IsPlain() const
{
    const std::size_t size = m_pieces.size();
    if (m_mstr || !m_nameIsToken || size < 3 || m_pieces.front().kind != Kind::Open) return false;
    const std::int64_t count = m_pieces.front().value;
    // There must be room for Open, count events and Close: a count of 1 takes three pieces and
    // puts Close at index 2.
    if (count < 1 || static_cast<std::size_t>(count) + 2 > size) return false;
    const std::size_t close = static_cast<std::size_t>(count) + 1;
    for (std::size_t i = 1; i < close; ++i)
        if (m_pieces[i].kind != Kind::Evnt || !NineDigits(m_pieces[i].value)) return false;
    if (m_pieces[close].kind != Kind::Close) return false;
    for (std::size_t i = close + 1; i < size; ++i) {
        const Piece& piece = m_pieces[i];
        const bool reads = piece.kind == Kind::Int ? NineDigits(piece.value)
                                                   : piece.kind == Kind::Text && TextIsToken(TextOf(piece));
        if (!reads) return false;
    }
    return true;
}
