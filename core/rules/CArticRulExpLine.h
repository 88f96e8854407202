// One expression line of a rule set's "#exp" record as the record renders it for a note: the
// class name and the rendered arguments in line order, kept as pieces (numbers, event items,
// texts, groups) rather than as text.
//
// The rule loop hands lines over in this form (CArticRulProc::LoadExpLine). The text of a line
// (Text) is the one form every reader accepts; a plain line (IsPlain) is one that an expression
// loader may also read from its pieces: no master mark, a name that reads as one token, first a
// group of event items only, then whole numbers and texts only, every number of at most nine
// digits (such a text reads back to the same value) and every text a token (TextIsToken: it
// reads back whole as the one text argument). The rule loop keeps its lines and reuses their
// memory from fire to fire; a line's name and texts are valid until its record changes.
#pragma once

#include "base/ByteString.h"
#include "work/CExString.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CArticRulExpLine {
public:
    // Empties the line for a record named name (its memory is kept).
    void Start(std::string_view name) { Start(name, NameIsToken(name)); }
    // The same with NameIsToken(name) already known (a record keeps it with its name).
    void Start(std::string_view name, bool nameIsToken);
    // Whether the line reader takes name as one token: not empty, no blank and no delimiter.
    static bool NameIsToken(std::string_view name);
    // Whether a text argument reads back as itself: not empty, printable ASCII without blank
    // and without any of ",(){}" (the cuts of a text argument).
    static bool TextIsToken(std::string_view text);
    void AddInt(std::int32_t value);
    void AddEvnt(std::uint32_t evntNo);
    // A rendered text (a string variable, a literal text, an array, a probability).
    void AddText(std::string_view text);
    // A group "count{...}" around the pieces up to its CloseGroup.
    void OpenGroup(std::int64_t count);
    void CloseGroup();
    void SetMstr(bool mstr) { m_mstr = mstr; }

    std::string_view GetName() const { return m_name; }
    bool IsEmpty() const { return m_name.empty(); }
    // Appends the text of the line: the name, then "(" arguments joined by ", " ")" (nothing
    // without a name), then ", Mstr" for a master line.
    void AppendText(qv::ByteString& out) const;
    // The text without its blanks, as the loop hands a line over; rebuilt at each call.
    const CExString& HandOverText();

    bool IsPlain() const;
    // Of a plain line: the event items of its group, and the arguments after the group, each a
    // whole number or (IsTextArg) a text.
    int GetEvntCount() const { return static_cast<int>(m_pieces.front().value); }
    std::uint32_t GetEvntNo(int i) const { return static_cast<std::uint32_t>(m_pieces[1 + i].value); }
    int GetArgCount() const { return static_cast<int>(m_pieces.size()) - GetEvntCount() - 2; }
    bool IsTextArg(int i) const { return Arg(i).kind == Kind::Text; }
    std::int32_t GetInt(int i) const { return static_cast<std::int32_t>(Arg(i).value); }
    std::string_view GetText(int i) const { return TextOf(Arg(i)); }

private:
    enum class Kind : std::uint8_t { Int, Evnt, Text, Open, Close };
    struct Piece {
        Kind kind;
        std::int64_t value;  // Int, Evnt: the number; Open: the count; Text: its start
        std::size_t size;    // Text: its length
    };
    const Piece& Arg(int i) const { return m_pieces[GetEvntCount() + 2 + i]; }
    std::string_view TextOf(const Piece& piece) const
    {
        return std::string_view(m_texts).substr(static_cast<std::size_t>(piece.value), piece.size);
    }

    std::string_view m_name;
    bool m_nameIsToken = false;  // NameIsToken(m_name)
    std::vector<Piece> m_pieces;
    qv::ByteString m_texts;  // the texts of the Text pieces, one after another
    bool m_mstr = false;
    CExString m_handOver;
    qv::ByteString m_rendered;
};
