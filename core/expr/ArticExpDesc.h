// The description of an expression class's line: plain data from which the expression loaders
// derive everything the class's line needs.
//
// Every expression class made from expression lines defines one (`static const
// qv::desc::ExpDesc kDesc`, written beside the class's code): its arguments in line order, each
// with its kind, how its token is taken, what a passed-over argument means, its checks and the
// accessor pair of the member it is read into and written from; what may follow the last
// argument; how an object of the class is made and copied. The class registry
// (loader/CArticExpUtil) derives from it the registry row (argument count and kinds), the
// loader of the class's lines (loader/CArticExpArgs), the parameter words of its expression
// line and its cloner. So a new class is its constructor, its members, its stage operations
// and one description; a new argument is one more entry and its member.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "expr/CArticExpMeasWnd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

class CArticExpBlk;
class CArticExpEvnt;
class CArticWrkEvnt;

namespace qv::desc {

using EvntList = qv::PtrList<CArticWrkEvnt>;

// What an argument is, as the line writes it.
enum class Kind : std::uint8_t {
    Targets,   // the target list: count "{" ":w<no>", ... "}"
    Targets2,  // a second target list, same form (its re-link is the class's ReLinkWrkEvntList2)
    NewEvnts,  // a list of new events, same form, each number free in the model
    Whole,     // a decimal whole number, range-tested by Range
    Real,      // a real number
    Text,      // a text up to ",(){}" (two-byte aware), double quotes removed; a "," must follow
    Hex,       // a hexadecimal text in double quotes of Length characters (0: even, at least 2)
    Time,      // a position "measure/beat/tick" (a "/" after the first character) or a tick
    VarTime,   // a time as Time that a rule line gives only through a text variable
};

// The range test of a whole number; the helpers take it from the member's type.
enum class Range : std::uint8_t {
    ULong,  // 0..2147483647 (uint32)
    Byte,   // 0..255
    Char,   // -128..127
    Short,  // -32768..32767
    Word,   // 0..65535
    Long,   // any 32-bit value
};

// How an argument's token is taken (texts have their own form). A list read Always must have
// its "{" directly after its element count; one read Last takes its items whatever follows the
// count.
enum class Read : std::uint8_t {
    Comma,   // converted only when a "," follows it; text must remain after it
    Always,  // converted whatever follows it; text must remain after it
    Last,    // converted whatever follows it, nothing need remain
};

// What a passed-over argument (Read::Comma, no "," after it) means for the class.
enum class Skip : std::uint8_t {
    Keep,          // the member keeps its preset (0)
    BuildNothing,  // the line builds nothing and counts as read
    Refuse,        // the line is refused
};

// A check on the member once its argument is read.
enum class Check : std::uint8_t { None, NonZero };

// What may follow the last argument.
enum class Closing : std::uint8_t {
    Ignore,  // anything (left unread)
    Empty,   // nothing but one delimiter
};

// How a Time argument's token tells a position from a tick.
enum class TimeForm : std::uint8_t {
    Either,         // a position when a "/" follows its first character, else a tick
    Position,       // a position only
    EndAfterLead,   // a position when, after any leading "/", a "/" stands before its last character
    EndBeforeLast,  // a position when a "/" stands before its last character
    Slash,          // a position when the token holds a "/" anywhere
};

// How the end of a measure window (a position or a width after its start) is taken.
enum class WndEnd : std::uint8_t {
    Replace,    // a position sets EndMeas and width 0 (event type 1); a width sets it and EndMeas
                // 1/1/0 (event type 2)
    KeepFixed,  // each sets only its own half, the other kept; while the event type is 3 (a fixed
                // time) a position is not taken and the type stays
};

// What a line read without an expression block gives.
enum class NoBlock : std::uint8_t {
    Refuse,        // the line is refused
    BuildNothing,  // nothing is built and the line counts as read
};

// A time argument's value: a position (isMeas) or a tick.
struct TimeValue {
    bool isMeas = false;
    std::uint32_t meas = 0;
    std::uint32_t beat = 0;
    std::uint32_t tick = 0;
    std::int64_t ticks = 0;
};

// An argument's value on its way between the line and the member.
struct Value {
    std::int64_t whole = 0;
    double real = 0.0;
    qv::ByteString text;
    TimeValue time;
    const EvntList* list = nullptr;
};

using GetFn = void (*)(const CArticExpEvnt& evnt, Value& value);
using SetFn = void (*)(CArticExpEvnt& evnt, const Value& value);

// One argument of a line.
struct Arg {
    Kind kind;
    Read read;
    Skip skip;
    Range range;
    Check check;
    std::uint8_t length;  // Hex only
    TimeForm form;        // Time only
    GetFn get;            // the member as the line writes it
    SetFn set;            // the member from the line
};

// One expression class's line.
struct ExpDesc {
    const Arg* args;
    int count;
    Closing closing;
    NoBlock noBlock;
    // A new object of the class (owner, number, the class's defaults); null when out of memory.
    CArticExpEvnt* (*make)(CArticExpBlk* owner, std::uint32_t evntNo);
    // The class's copy-assignment from an object of the same class.
    void (*assign)(CArticExpEvnt& dst, const CArticExpEvnt& src);
};

namespace detail {

template <class M>
struct Member;
template <class C, class R>
struct Member<R (C::*)() const> {
    using Class = C;
    using Type = std::remove_cvref_t<R>;
};
template <class C, class P>
struct Member<void (C::*)(P)> {
    using Class = C;
    using Type = std::remove_cvref_t<P>;
};

template <class T>
constexpr Range RangeOf()
{
    if constexpr (std::is_same_v<T, std::uint8_t>) return Range::Byte;
    else if constexpr (std::is_same_v<T, std::int8_t>) return Range::Char;
    else if constexpr (std::is_same_v<T, std::int16_t>) return Range::Short;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return Range::Word;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return Range::ULong;
    else return Range::Long;
}

template <auto Get>
void GetThunk(const CArticExpEvnt& evnt, Value& value)
{
    using M = Member<decltype(Get)>;
    using T = typename M::Type;
    const auto x = (static_cast<const typename M::Class&>(evnt).*Get)();
    if constexpr (std::is_same_v<T, double>) value.real = x;
    else if constexpr (std::is_same_v<T, qv::ByteString>) value.text = x;
    else if constexpr (std::is_same_v<T, TimeValue>) value.time = x;
    else if constexpr (std::is_pointer_v<T>) value.list = x;
    else value.whole = x;
}

template <auto Set>
void SetThunk(CArticExpEvnt& evnt, const Value& value)
{
    using M = Member<decltype(Set)>;
    using P = typename M::Type;
    auto& obj = static_cast<typename M::Class&>(evnt);
    if constexpr (std::is_same_v<P, double>) (obj.*Set)(value.real);
    else if constexpr (std::is_same_v<P, qv::ByteString>) (obj.*Set)(value.text);
    else if constexpr (std::is_same_v<P, const char*>) (obj.*Set)(value.text.c_str());
    else if constexpr (std::is_same_v<P, TimeValue>) (obj.*Set)(value.time);
    else if constexpr (std::is_pointer_v<P>) (obj.*Set)(value.list);
    else (obj.*Set)(static_cast<P>(value.whole));
}

// A position of C's measure window: its start, or (End) its end position.
template <class C, bool End>
struct WndPosPair {
    static void GetThunk(const CArticExpEvnt& evnt, Value& value)
    {
        const C& obj = static_cast<const C&>(evnt);
        value.time = TimeValue{};
        value.time.isMeas = true;
        if constexpr (End)
            obj.GetEndMeas(&value.time.meas, &value.time.beat, &value.time.tick);
        else
            obj.GetMeas(&value.time.meas, &value.time.beat, &value.time.tick);
    }
    static void SetThunk(CArticExpEvnt& evnt, const Value& value)
    {
        C& obj = static_cast<C&>(evnt);
        if constexpr (End)
            obj.SetEndMeas(value.time.meas, value.time.beat, value.time.tick);
        else
            obj.SetMeas(value.time.meas, value.time.beat, value.time.tick);
    }
};

// The end of C's measure window: EndMeas for event type 1, else the width TimeW.
template <class C, WndEnd How>
struct WndEndPair {
    static void GetThunk(const CArticExpEvnt& evnt, Value& value)
    {
        const C& obj = static_cast<const C&>(evnt);
        value.time = TimeValue{};
        if (obj.GetEvntType() == 1) {
            value.time.isMeas = true;
            obj.GetEndMeas(&value.time.meas, &value.time.beat, &value.time.tick);
        } else {
            value.time.ticks = obj.GetTimeW();
        }
    }
    static void SetThunk(CArticExpEvnt& evnt, const Value& value)
    {
        C& obj = static_cast<C&>(evnt);
        const TimeValue& time = value.time;
        using Width = decltype(obj.GetTimeW());
        if constexpr (How == WndEnd::Replace) {
            if (time.isMeas) {
                obj.SetEndMeas(time.meas, time.beat, time.tick);
                obj.SetTimeW(0);
                obj.SetEvntType(1);
            } else {
                obj.SetEndMeas(1, 1, 0);
                obj.SetTimeW(static_cast<Width>(time.ticks));
                obj.SetEvntType(2);
            }
        } else if (!time.isMeas) {
            obj.SetTimeW(static_cast<Width>(time.ticks));
            if (obj.GetEvntType() != 3) obj.SetEvntType(2);
        } else if (obj.GetEvntType() != 3) {
            obj.SetEndMeas(time.meas, time.beat, time.tick);
            obj.SetEvntType(1);
        }
    }
};

template <class C>
CArticExpEvnt* Make(CArticExpBlk* owner, std::uint32_t evntNo)
{
    return new (std::nothrow) C(owner, evntNo);
}

template <class C>
void Assign(CArticExpEvnt& dst, const CArticExpEvnt& src)
{
    static_cast<C&>(dst) = static_cast<const C&>(src);
}

} // namespace detail

// A number, a real number or a text (by the member's type) read into Set and written from Get.
template <auto Get, auto Set>
constexpr Arg Field(Read read = Read::Comma, Skip skip = Skip::Keep, Check check = Check::None)
{
    using T = typename detail::Member<decltype(Get)>::Type;
    static_assert(std::is_same_v<T, typename detail::Member<decltype(Set)>::Type> || std::is_same_v<T, qv::ByteString>,
                  "getter and setter of one member");
    constexpr Kind kind = std::is_same_v<T, double>           ? Kind::Real
                          : std::is_same_v<T, qv::ByteString> ? Kind::Text
                                                              : Kind::Whole;
    return {kind, read, skip, detail::RangeOf<T>(), check, 0, TimeForm::Either, &detail::GetThunk<Get>,
            &detail::SetThunk<Set>};
}

// A hexadecimal text of length characters (0: any even count of at least 2).
template <auto Get, auto Set>
constexpr Arg Hex(std::uint8_t length, Read read = Read::Comma)
{
    return {Kind::Hex, read, Skip::Keep, Range::Long, Check::None, length, TimeForm::Either,
            &detail::GetThunk<Get>, &detail::SetThunk<Set>};
}

// A time: a position or a tick (as form tells them apart), through a TimeValue accessor pair.
template <auto Get, auto Set>
constexpr Arg Time(Read read = Read::Comma, Skip skip = Skip::Keep, TimeForm form = TimeForm::Either)
{
    return {Kind::Time, read, skip, Range::ULong, Check::None, 0, form, &detail::GetThunk<Get>,
            &detail::SetThunk<Set>};
}

// A time as Time that a rule line can give only through a text variable.
template <auto Get, auto Set>
constexpr Arg VarTime(Read read = Read::Comma, Skip skip = Skip::Keep, TimeForm form = TimeForm::Either)
{
    Arg arg = Time<Get, Set>(read, skip, form);
    arg.kind = Kind::VarTime;
    return arg;
}

// The start of C's measure window (CArticExpWndStart), a position; kind Time or VarTime.
template <class C>
constexpr Arg MeasWndStart(Read read = Read::Comma, Skip skip = Skip::Keep, Kind kind = Kind::Time)
{
    static_assert(std::is_base_of_v<CArticExpWndStart, C>, "a class with a window start");
    using P = detail::WndPosPair<C, false>;
    return {kind, read, skip, Range::ULong, Check::None, 0, TimeForm::Position, &P::GetThunk, &P::SetThunk};
}

// The end of C's measure window given only as a position (CArticExpWndEndPos).
template <class C>
constexpr Arg MeasWndEndPos(Read read = Read::Comma, Skip skip = Skip::Keep, Kind kind = Kind::Time)
{
    static_assert(std::is_base_of_v<CArticExpWndEndPos, C>, "a class with a window end position");
    using P = detail::WndPosPair<C, true>;
    return {kind, read, skip, Range::ULong, Check::None, 0, TimeForm::Position, &P::GetThunk, &P::SetThunk};
}

// The end of C's measure window after its start: a position (EndMeas, event type 1) or a width
// (TimeW, event type 2), as form tells them apart; kind Time or VarTime.
template <class C, WndEnd How = WndEnd::Replace>
constexpr Arg MeasWndEnd(Read read, Skip skip, TimeForm form, Kind kind = Kind::Time)
{
    using P = detail::WndEndPair<C, How>;
    return {kind, read, skip, Range::ULong, Check::None, 0, form, &P::GetThunk, &P::SetThunk};
}

// A list of work events (target list, second target list or new events) of class C.
template <class C, EvntList* (C::*Get)() const, void (C::*Set)(const EvntList*)>
constexpr Arg List(Kind kind, Read read = Read::Always)
{
    return {kind, read, Skip::Refuse, Range::ULong, Check::None, 0, TimeForm::Either,
            &detail::GetThunk<Get>, &detail::SetThunk<Set>};
}

namespace detail {
template <class Part>
constexpr std::size_t CountOf()
{
    if constexpr (std::is_same_v<Part, Arg>) return 1;
    else return std::tuple_size_v<Part>;
}
} // namespace detail

// The arguments of a line in order; each part is one Arg or an array of them (the shared
// arguments of related classes).
template <class... Parts>
constexpr auto Args(const Parts&... parts)
{
    std::array<Arg, (detail::CountOf<Parts>() + ...)> args{};
    std::size_t i = 0;
    const auto put = [&](const auto& part) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(part)>, Arg>)
            args[i++] = part;
        else
            for (const Arg& a : part) args[i++] = a;
    };
    (put(parts), ...);
    return args;
}

// The description of class C with its arguments (an array of static storage).
template <class C, std::size_t N>
constexpr ExpDesc Describe(const std::array<Arg, N>& args, Closing closing = Closing::Ignore,
                           NoBlock noBlock = NoBlock::Refuse)
{
    return {args.data(), static_cast<int>(N), closing, noBlock, &detail::Make<C>, &detail::Assign<C>};
}

} // namespace qv::desc
