// Reads the arguments of one expression line, one after the other, off the front of its
// argument text, as the class's description (expr/ArticExpDesc.h) lists them.
//
// Load builds the class's expression from its line: for each argument in order the reader of
// its kind (the target list, arguments under the comma rule that are converted only when a ","
// follows and otherwise passed over, arguments read whatever follows, the last argument, texts,
// times), its check, then the closing rule; the expression is appended to its block. Numbers
// are decimal with nothing after them (an empty token reads as 0) and range-tested by the
// member's type: uint32 0..2147483647, uint8 0..255, int8 -128..127, int16, uint16 0..65535;
// int32 takes any 32-bit value and double a real number. The reader owns the temporary lists
// and frees them whatever the outcome.
//
// A plain line of the rule loop (rules/CArticRulExpLine.h) is read from its pieces when its
// class reads it as its text would be read (ReadsPlain): a target list first, then whole
// numbers and texts where the class reads them, the last a number read whatever follows. Its
// text "<count>{:w<no>, ...}, <n or text>, ..., <n>)" would give the same tokens in the same
// order, each number reading back to itself and each text whole (a token without cut or blank,
// a "," after it), so the same checks on the same values decide the outcome.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "expr/ArticExpDesc.h"
#include "work/CExCursor.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CArticExpBlk;
class CArticExpEvnt;
class CArticLoadMgr;
class CArticRulExpLine;
class CArticWrkEvnt;

class CArticExpArgs {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    // The six standard delimiters.
    static constexpr const char* kDelims = ":,(){}";

    CArticExpArgs(CArticLoadMgr& mgr, CExCursor& text) : m_mgr(mgr), m_text(text) {}
    // Reads the pieces of a plain line that ReadsPlain accepts.
    CArticExpArgs(CArticLoadMgr& mgr, const CArticRulExpLine& line) : m_mgr(mgr), m_text(m_noText), m_line(&line) {}
    CArticExpArgs(const CArticExpArgs&) = delete;
    CArticExpArgs& operator=(const CArticExpArgs&) = delete;

    // Builds the expression that desc describes from the argument text and appends it to blk.
    // 0 when built, or when an argument the description passes over builds nothing (1 then
    // without block); 1 when the line is refused (nothing built).
    int Load(const qv::desc::ExpDesc& desc, std::uint32_t evntNo, CArticExpBlk* blk);
    // Whether desc reads the plain line as its text would be read.
    static bool ReadsPlain(const qv::desc::ExpDesc& desc, const CArticRulExpLine& line);

    // An event number: decimal digits only, 0..CArticWrk::kMaxEvntNo (higher numbers would
    // make the position arrays claim gigabytes).
    static bool ReadEvntNo(std::string_view digits, std::uint32_t* no);

    // Number conversions of a whole token; false when it is not a number or out of range.
    static bool Convert(std::string_view token, std::uint32_t* field);
    static bool Convert(std::string_view token, std::uint8_t* field);
    static bool Convert(std::string_view token, std::int8_t* field);
    static bool Convert(std::string_view token, std::int16_t* field);
    static bool Convert(std::string_view token, std::uint16_t* field);
    static bool Convert(std::string_view token, std::int32_t* field);
    static bool Convert(std::string_view token, double* field);

private:
    // Reads one argument into value; *given false when the comma rule passed it over.
    bool ReadArg(const qv::desc::Arg& arg, qv::desc::Value* value, bool* given);
    // The same from the next piece of the plain line.
    bool ReadPlainArg(const qv::desc::Arg& arg, qv::desc::Value* value);
    // Takes the next token by read mode; see qv::desc::Read.
    bool Take(qv::desc::Read read, std::string_view* token, bool* given);
    // A list: its element count, "{" directly after it (when brace), and the items
    // (CArticLoadMgr's LoadWrkEvntList, or LoadWrkEvntList2 for new events).
    bool ReadList(bool newEvnts, bool brace);
    // A time: a position (three whole numbers split by "/") or a tick 0..2147483647, told
    // apart by form (qv::desc::TimeForm).
    bool ReadTime(std::string_view token, qv::desc::TimeForm form, qv::desc::TimeValue* time);
    static bool IsPosition(std::string_view token, qv::desc::TimeForm form);
    // The closing check: nothing left after the last argument but one final delimiter (the
    // token reader leaves no text after a delimiter that ends the line).
    bool Closed() const;
    // A hexadecimal text in double quotes of length characters (0: even, at least 2).
    static bool ReadHex(std::string_view token, std::size_t length, qv::ByteString* text);
    // A whole number in range.
    static bool ReadWhole(std::string_view token, qv::desc::Range range, std::int64_t* value);
    static bool WholeInRange(std::int32_t whole, qv::desc::Range range, std::int64_t* value);
    // Appends evnt (taken over) to blk; 1 when it cannot be.
    static int Append(CArticExpBlk* blk, CArticExpEvnt* evnt);

    CArticLoadMgr& m_mgr;
    CExCursor m_noText;  // the text of a plain line's reader: none
    CExCursor& m_text;
    const CArticRulExpLine* m_line = nullptr;  // the plain line read, or null
    int m_argNo = 0;                           // of the plain line: the next argument
    std::unique_ptr<EvntList> m_list;          // the list being read
};
