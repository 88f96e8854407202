/*
 * Builds one expression by walking its description's argument table: each argument is read into a
 * Value, set on the new expression and checked, and the finished expression is added to its block.
 * The same loop is fed from text, taken token by token off the front, or from a plain line's
 * pieces, counted by m_argNo. Both sources are used up as they are read, so the arguments must be
 * read in table order and a reader serves one Load. Whole numbers pass through a 32-bit value
 * before the limit of their type is tested.
 */
#include "loader/CArticExpArgs.h"

#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRulExpLine.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CExString.h"

namespace {

constexpr CExCursor::Delims kArgDelims{CArticExpArgs::kDelims};

// A decimal whole number with nothing after it; the empty token reads as 0.
bool ReadLong(std::string_view token, std::int32_t* value)
{
    bool whole = false;
    *value = CExCursor::ToLong(token, &whole);
    return whole;
}

// Limit returns 0 when the value fits and stores it in the field: for a uint8 field 255 is stored
// and 256 refused.
template <class T, int (*Limit)(std::int32_t, T*)>
bool ReadLimited(std::string_view token, T* field)
{
    std::int32_t v = 0;
    return ReadLong(token, &v) && Limit(v, field) == 0;
}

} // namespace

int CArticExpArgs::Load(const qv::desc::ExpDesc& desc, std::uint32_t evntNo, CArticExpBlk* blk)
{
    // Owned here until the end, so each early return below frees the half-filled expression.
    std::unique_ptr<CArticExpEvnt> evnt(desc.make(blk, evntNo));
    if (!evnt) return 1;
    bool build = true;
    for (int i = 0; i < desc.count; ++i) {
        const qv::desc::Arg& arg = desc.args[i];
        qv::desc::Value value;
        bool given = true;
        if (!ReadArg(arg, &value, &given)) return 1;
        if (given) {
            arg.set(*evnt, value);
        } else if (arg.skip == qv::desc::Skip::Refuse) {
            return 1;
        } else if (arg.skip == qv::desc::Skip::BuildNothing) {
            // The loop goes on, so a later argument can still refuse the line: after a passed-over
            // 9, "9)5" gives 0 with nothing built, but "9)x" gives 1.
            build = false;
        }
        if (arg.check == qv::desc::Check::NonZero) {
            qv::desc::Value now;
            // Reads the member back instead of testing the value just read, so a passed-over
            // argument is checked too, on what the expression already held.
            arg.get(*evnt, now);
            if (now.whole == 0) return 1;
        }
    }
    // Tested before the block, so text left over refuses the line even where a missing block would
    // count as success.
    if (desc.closing == qv::desc::Closing::Empty && !Closed()) return 1;
    if (!blk) return desc.noBlock == qv::desc::NoBlock::BuildNothing ? 0 : 1;
    if (!build) return 0;
    // Append owns the expression from here and deletes it if the block does not take it.
    return Append(blk, evnt.release());
}

bool CArticExpArgs::ReadsPlain(const qv::desc::ExpDesc& desc, const CArticRulExpLine& line)
{
    using qv::desc::Kind;
    const int args = line.GetArgCount();
    // The target list is argument 0, so a line with two pieces needs a description of exactly
    // three arguments.
    if (args < 1 || desc.count != 1 + args) return false;
    if (desc.args[0].kind != Kind::Targets && desc.args[0].kind != Kind::Targets2) return false;
    for (int i = 1; i < desc.count; ++i) {
        // Piece i - 1 belongs to argument i. Only Text and Whole pass: a class that reads a real
        // number, a hexadecimal text or a time there has to be given the text.
        if (desc.args[i].kind != (line.IsTextArg(i - 1) ? Kind::Text : Kind::Whole)) return false;
    }
    // The last number ends the text: only an argument read whatever follows takes it (a text
    // argument needs a "," after it).
    return !line.IsTextArg(args - 1) && desc.args[desc.count - 1].read == qv::desc::Read::Last;
}

bool CArticExpArgs::ReadPlainArg(const qv::desc::Arg& arg, qv::desc::Value* value)
{
    // Advances on each call, as nothing else marks the position in a plain line: call 0 gives the
    // targets, call n the piece n - 1.
    const int no = m_argNo++;
    if (no == 0) {
        value->list = m_mgr.LineTargets(*m_line);
        return value->list != nullptr;
    }
    if (m_line->IsTextArg(no - 1)) {
        value->text = CArticExpUtil::GetQuotedText(m_line->GetText(no - 1));
        return true;
    }
    // The same range test as for a number from text, so both ways refuse the same values.
    return WholeInRange(m_line->GetInt(no - 1), arg.range, &value->whole);
}

bool CArticExpArgs::ReadArg(const qv::desc::Arg& arg, qv::desc::Value* value, bool* given)
{
    using qv::desc::Kind;
    if (m_line) return ReadPlainArg(arg, value);  // every argument is given
    switch (arg.kind) {
    case Kind::Targets:
    case Kind::Targets2:
    case Kind::NewEvnts:
        // Only a list that is the last argument may do without the "{" after its count.
        if (!ReadList(arg.kind == Kind::NewEvnts, arg.read != qv::desc::Read::Last)) return false;
        // The value only points at the list: reading another list replaces it, so Load sets it on
        // the expression before it goes on.
        value->list = m_list.get();
        return true;
    case Kind::Text:
        return CArticExpUtil::GetFileName(m_text, value->text) == 0;
    default:
        break;
    }
    std::string_view token;
    if (!Take(arg.read, &token, given)) return false;
    // A passed-over token is dropped without conversion, so it does not refuse the line even when
    // it is no number.
    if (!*given) return true;
    switch (arg.kind) {
    case Kind::Whole:
        return ReadWhole(token, arg.range, &value->whole);
    case Kind::Real:
        return Convert(token, &value->real);
    case Kind::Hex:
        return ReadHex(token, arg.length, &value->text);
    case Kind::Time:
    case Kind::VarTime:
        return ReadTime(token, arg.form, &value->time);
    default:
        return false;
    }
}

bool CArticExpArgs::Take(qv::desc::Read read, std::string_view* token, bool* given)
{
    // No text left means that the argument is missing, which differs from an empty token between
    // two delimiters.
    if (m_text.empty()) return false;
    *token = m_text.Token(kArgDelims);
    *given = true;
    if (read == qv::desc::Read::Last) return true;
    // An argument that is not the last needs text after it; a delimiter that ends the line does
    // not count, as the cursor drops it.
    if (m_text.empty()) return false;
    // The delimiter that ended the token is still at the front: "9,5" gives the 9, while "9)5"
    // passes it over and leaves the 5 for the next argument.
    if (read == qv::desc::Read::Comma) *given = m_text.Front() == ',';
    return true;
}

bool CArticExpArgs::ReadList(bool newEvnts, bool brace)
{
    if (m_text.empty()) return false;
    std::uint32_t count = 0;
    if (!Convert(m_text.Token(kArgDelims), &count)) return false;
    // The count's token ends at any of the delimiters, so "1:w2}" gets this far and is refused
    // here.
    if (brace && (m_text.empty() || m_text.Front() != '{')) return false;
    m_list = std::make_unique<EvntList>();
    const int r = newEvnts ? m_mgr.LoadWrkEvntList2(m_text, count, m_list) : m_mgr.LoadWrkEvntList(m_text, count, m_list);
    // A loader that reports success but leaves no list is a failure too, so ReadArg never hands on
    // a null list from text.
    return r == 0 && m_list;
}

bool CArticExpArgs::ReadEvntNo(std::string_view digits, std::uint32_t* no)
{
    std::uint32_t v = 0;
    // The empty token is refused first, because Convert would read it as event number 0.
    if (digits.empty() || !Convert(digits, &v) || v > CArticWrk::kMaxEvntNo) return false;
    *no = v;
    return true;
}

bool CArticExpArgs::Closed() const { return m_text.empty(); }

bool CArticExpArgs::IsPosition(std::string_view token, qv::desc::TimeForm form)
{
    using qv::desc::TimeForm;
    // A "/" at or after from that is not the last character.
    const auto slashBeforeLast = [&token](std::size_t from) {
        const std::size_t slash = token.find('/', from);
        return slash != std::string_view::npos && slash + 1 < token.size();
    };
    switch (form) {
    case TimeForm::Either:
        // The search starts at the second character: "1/2/3" is a position, "/5" a tick.
        return token.find('/', 1) != std::string_view::npos;
    case TimeForm::Position:
        return true;
    case TimeForm::EndAfterLead: {
        const std::size_t lead = token.find_first_not_of('/');
        // Slashes at the front are skipped before the search: "//1/2" is a position, "/5" and "1/"
        // are not.
        return lead != std::string_view::npos && slashBeforeLast(lead);
    }
    case TimeForm::EndBeforeLast:
        // Here a slash at the front counts as well, so "/5" is a position, but "1/" is still a
        // tick.
        return slashBeforeLast(0);
    case TimeForm::Slash:
        // A slash anywhere is enough, even as the last character: "5/" is a position.
        return token.find('/') != std::string_view::npos;
    }
    return false;
}

bool CArticExpArgs::ReadTime(std::string_view token, qv::desc::TimeForm form, qv::desc::TimeValue* time)
{
    if (IsPosition(token, form)) {
        CExString text(token.data(), token.size());
        // The form has already settled that this is a position, so a failure refuses the line and
        // the token is not tried as a tick.
        if (m_mgr.GetMeas(text, &time->meas, &time->beat, &time->tick) != 0) return false;
        time->isMeas = true;
        return true;
    }
    std::uint32_t tick = 0;
    if (!Convert(token, &tick)) return false;
    time->ticks = tick;
    return true;
}

bool CArticExpArgs::ReadHex(std::string_view token, std::size_t length, qv::ByteString* text)
{
    CExString inner(token.data(), token.size());
    if (CArticUtil::EraseDQ(inner) != 0) return false;
    // Counted without the quotes. With length 0, "0A1F" passes and "0A1" is refused as odd; with
    // length 4 only four characters pass.
    if (length ? inner.size() != length : (inner.size() < 2 || inner.size() % 2 != 0)) return false;
    *text = inner;
    return true;
}

bool CArticExpArgs::ReadWhole(std::string_view token, qv::desc::Range range, std::int64_t* value)
{
    std::int32_t whole = 0;
    return ReadLong(token, &whole) && WholeInRange(whole, range, value);
}

bool CArticExpArgs::WholeInRange(std::int32_t whole, qv::desc::Range range, std::int64_t* value)
{
    using qv::desc::Range;
    // The type of the first argument picks the field the limit is tested on, and the value is
    // written only when it fits: 300 fails as a Byte and leaves the value alone, but passes as a
    // Short.
    const auto fit = [&](auto field, int (*limit)(std::int32_t, decltype(field)*)) {
        if (limit(whole, &field) != 0) return false;
        *value = field;
        return true;
    };
    switch (range) {
    case Range::ULong:
        // The number comes in as a signed 32-bit value, so 2147483647 is the top here and not the
        // full unsigned range.
        return fit(std::uint32_t{0}, &CArticUtil::LimitULong);
    case Range::Byte:
        return fit(std::uint8_t{0}, &CArticUtil::LimitByte);
    case Range::Char:
        return fit(std::int8_t{0}, &CArticUtil::LimitChar);
    case Range::Short:
        return fit(std::int16_t{0}, &CArticUtil::LimitShort);
    case Range::Word:
        return fit(std::uint16_t{0}, &CArticUtil::LimitWord);
    case Range::Long:
        *value = whole;
        return true;
    }
    return false;
}

int CArticExpArgs::Append(CArticExpBlk* blk, CArticExpEvnt* evnt)
{
    if (!evnt) return 1;
    if (!blk->AddTail(evnt)) {
        // Load has already given up its ownership, so the expression would leak without this.
        delete evnt;
        return 1;
    }
    return 0;
}

bool CArticExpArgs::Convert(std::string_view token, std::uint32_t* field)
{
    return ReadLimited<std::uint32_t, &CArticUtil::LimitULong>(token, field);
}

bool CArticExpArgs::Convert(std::string_view token, std::uint8_t* field)
{
    return ReadLimited<std::uint8_t, &CArticUtil::LimitByte>(token, field);
}

bool CArticExpArgs::Convert(std::string_view token, std::int8_t* field)
{
    return ReadLimited<std::int8_t, &CArticUtil::LimitChar>(token, field);
}

bool CArticExpArgs::Convert(std::string_view token, std::int16_t* field)
{
    return ReadLimited<std::int16_t, &CArticUtil::LimitShort>(token, field);
}

bool CArticExpArgs::Convert(std::string_view token, std::uint16_t* field)
{
    std::int32_t v = 0;
    std::uint16_t narrowed = 0;
    // LimitWord writes the low 16 bits even when it refuses: test on a copy.
    if (!ReadLong(token, &v) || CArticUtil::LimitWord(v, &narrowed) != 0) return false;
    *field = narrowed;
    return true;
}

bool CArticExpArgs::Convert(std::string_view token, std::int32_t* field) { return ReadLong(token, field); }

bool CArticExpArgs::Convert(std::string_view token, double* field)
{
    bool whole = false;
    const double v = CExCursor::ToDouble(token, &whole);
    // The field keeps its old value unless the whole token is a number.
    if (!whole) return false;
    *field = v;
    return true;
}
