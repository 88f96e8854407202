// Typed writers of the search steps ("#funcN:" lines) and expression classes ("#expN:" lines)
// the built-in rule scripts call; the step writers and helpers of RuleTemplateSteps.h, the
// analysis layer and the family templates write every step through them.
//
// Each step and class is declared once, in the tables below, with its signature as the engine
// binds it: a step's inputs and outputs, a class's arguments. A call with a misspelt name, or
// with the wrong number or kind of arguments, does not compile. The engine tests check the
// tables against the engine's step binding and expression-class registry.
//
// Input kinds: N number (a constant, a _valN, an event member), X number or text, E event
// (_thisEvnt or _evntN), T text (_strN), A event list (_aryN), L target list of an expression
// (notes(...)). Output kinds: V value, E event, A event list. A call allocates its outputs after
// its inputs; a caller that numbered an output ahead passes it after the inputs as outVar(v).
// A step returns its one output as a WriterResult and takes another step's result only once it is
// named in a local (RuleWriterResult.h), so that the order of the lines is the statements' order.
#pragma once

#include "rules/RuleSetGroup.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace stepcall {

// A step or class name or signature as a template argument.
template <std::size_t N>
struct Text {
    char s[N]{};
    constexpr Text(const char (&t)[N])
    {
        for (std::size_t i = 0; i < N; ++i) s[i] = t[i];
    }
    static constexpr std::size_t size() { return N - 1; }
};

// How a step may serve as one of a set's guards, which the script writer moves ahead of the
// set's helper calls (RuleGuardOrder.h): Value tests or computes over its number inputs only (or
// is the break), NoteTest tests the key or velocity of the event its first input names, NoteSlot
// reads a note-info slot or bit of that event. A None step stays where it is written.
enum class Guard { None, Value, NoteTest, NoteSlot };

// An output variable the caller numbered ahead of the step.
struct Out {
    QByteArray name;
};

// The target list of an expression line: "n{a, b, ...}".
struct Notes {
    QByteArray text;
};

// The line options of an expression: its condition, "nSrch:" and "Mstr:".
struct ExpLine {
    QByteArray cond;
    bool nSrch = false;
    bool mstr = false;
};

// Whether an argument of type A fits an input of kind K.
template <char K, class Arg>
constexpr bool fitsInput()
{
    using A = std::remove_cvref_t<Arg>;
    if constexpr (std::is_same_v<A, Out>) return false;
    else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) return K == 'N' || K == 'X';
    else if constexpr (std::is_same_v<A, Notes>) return K == 'L';
    else return K != 'L' && std::is_constructible_v<QByteArray, const A&>;
}

// Whether the arguments A fit the signature: its inputs, then (for a step) none or all of its
// outputs as Out.
template <Text In, std::size_t Ins, class... A, std::size_t... I>
constexpr bool fitsSignature(std::index_sequence<I...>)
{
    return ((I < Ins ? fitsInput<In.s[I < Ins ? I : 0], A>() : std::is_same_v<std::remove_cvref_t<A>, Out>) && ...);
}

// Whether an argument deduced as A is an unnamed writer result (a temporary).
template <class A>
constexpr bool unnamedResult()
{
    return std::is_same_v<std::remove_const_t<A>, WriterResult>;
}

template <class Arg>
QByteArray inputText(const Arg& a)
{
    using A = std::remove_cvref_t<Arg>;
    if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) return QByteArray::number(int(a));
    else if constexpr (std::is_same_v<A, Notes>) return a.text;
    else return QByteArray(a);
}

inline WriterResult newOutput(UnitWriter& w, char kind)
{
    return kind == 'E' ? w.outEvnt() : kind == 'A' ? w.outAry() : w.outVal();
}

inline QByteArray callText(const char* name, const QByteArray* args, std::size_t n)
{
    QByteArray text = QByteArray(name) + "(";
    for (std::size_t i = 0; i < n; ++i) text += (i == 0 ? " " : ", ") + args[i];
    return text + ")";
}

// One search step: "#funcN:Name( inputs, &outputs)". Returns nothing, its one output, or an
// array of its outputs.
template <Text Name, Text In, Text Outs>
struct SrchStep {
    static constexpr std::size_t kIns = In.size();
    static constexpr std::size_t kOuts = Outs.size();

    template <class... A>
        requires(sizeof...(A) == kIns || sizeof...(A) == kIns + kOuts) &&
                (fitsSignature<In, kIns, A...>(std::index_sequence_for<A...>{})) && (!unnamedResult<A>() && ...)
    auto operator()(UnitWriter& w, A&&... a) const
    {
        return write(w, std::index_sequence_for<A...>{}, a...);
    }

private:
    template <std::size_t I, class A>
    static void put(std::array<QByteArray, kIns + kOuts>& args, const A& a)
    {
        if constexpr (I < kIns) args[I] = inputText(a);
        else args[I] = "&" + a.name;
    }

    template <std::size_t... I, class... A>
    static auto write(UnitWriter& w, std::index_sequence<I...>, const A&... a)
    {
        std::array<QByteArray, kIns + kOuts> args;
        (put<I>(args, a), ...);
        std::array<QByteArray, kOuts> outs;
        for (std::size_t o = 0; o < kOuts; ++o) {
            QByteArray& arg = args[kIns + o];
            if (sizeof...(A) == kIns) {
                const QByteArray out = newOutput(w, Outs.s[o]);
                arg = "&" + out;
            }
            outs[o] = arg.mid(1);
        }
        w.func(callText(Name.s, args.data(), args.size()));
        if constexpr (kOuts == 1) return WriterResult(outs[0]);
        else if constexpr (kOuts > 1) return outs;
    }
};

// One expression class: "#expN:[cond:][nSrch:][Mstr:]Name( arguments)".
template <Text Name, Text Args>
struct ExpClass {
    static constexpr std::size_t kArgs = Args.size();

    template <class... A>
        requires(sizeof...(A) == kArgs) && (fitsSignature<Args, kArgs, A...>(std::index_sequence_for<A...>{})) &&
                (!unnamedResult<A>() && ...)
    void operator()(UnitWriter& w, A&&... a) const
    {
        write(w, ExpLine{}, std::index_sequence_for<A...>{}, a...);
    }
    template <class... A>
        requires(sizeof...(A) == kArgs) && (fitsSignature<Args, kArgs, A...>(std::index_sequence_for<A...>{})) &&
                (!unnamedResult<A>() && ...)
    void operator()(UnitWriter& w, const ExpLine& line, A&&... a) const
    {
        write(w, line, std::index_sequence_for<A...>{}, a...);
    }

private:
    template <std::size_t... I, class... A>
    static void write(UnitWriter& w, const ExpLine& line, std::index_sequence<I...>, const A&... a)
    {
        const std::array<QByteArray, kArgs> args = {inputText(a)...};
        w.exp(callText(Name.s, args.data(), args.size()), line.cond, line.nSrch, line.mstr);
    }
};

} // namespace stepcall

// The target list of an expression over the given notes.
stepcall::Notes notes(std::initializer_list<WriterInput> events);
stepcall::Notes noteList(const std::vector<QByteArray>& events);
// An output numbered ahead of its step.
inline stepcall::Out outVar(const WriterInput& v) { return {v}; }

// (name without "CArticSrch", inputs, outputs, use as a guard)
#define QV_RULE_SEARCH_STEPS(X)                    \
    X(AreaTypeWrk, "NENNN", "EV", None)            \
    X(Break, "N", "", Value)                       \
    X(ClrAllArrayEvnt, "", "", None)               \
    X(DurCont, "ENNN", "V", None)                  \
    X(GetArrayEvnt, "N", "E", None)                \
    X(GetArrayEvntAry, "", "AV", None)             \
    X(GetBit, "NN", "V", None)                     \
    X(GetChord, "E", "AV", None)                   \
    X(GetChordFirst, "E", "E", None)               \
    X(GetGlobal, "N", "V", None)                   \
    X(GetGracedFlg, "E", "V", None)                \
    X(GetNoteInfo, "EN", "V", NoteSlot)            \
    X(GetNoteInfoBit, "ENN", "V", NoteSlot)        \
    X(GetSmfSize, "T", "V", None)                  \
    X(HarmoWrkPre, "EN", "V", None)                \
    X(Int, "N", "V", Value)                        \
    X(IsEvnt, "E", "V", None)                      \
    X(IsPre, "E", "V", None)                       \
    X(IsSameEvnt, "EE", "V", None)                 \
    X(KeyCmp, "EN", "V", NoteTest)                 \
    X(KeyLess, "EN", "V", NoteTest)                \
    X(KeyMore, "EN", "V", NoteTest)                \
    X(KeySummit, "E", "V", None)                   \
    X(Lim, "NNN", "V", Value)                      \
    X(MstrChord, "N", "VVVV", None)                \
    X(MstrKey, "N", "VV", None)                    \
    X(MstrMeter, "N", "VV", None)                  \
    X(MstrSongEnd, "N", "VV", None)                \
    X(MstrTempo, "N", "V", None)                   \
    X(MstrTempo2, "N", "VV", None)                 \
    X(Pow, "NN", "V", None)                        \
    X(PutArrayEvntArea, "NN", "V", None)           \
    X(PutArrayEvntAreaWrk, "NN", "V", None)        \
    X(PutArrayEvntAry, "A", "V", None)             \
    X(PutArrayEvntChord, "EN", "V", None)          \
    X(PutArrayEvntNumNext, "EN", "V", None)        \
    X(PutArrayEvntNumPre, "EN", "V", None)         \
    X(PutArrayEvntNumWrkNext, "EN", "V", None)     \
    X(PutArrayEvntNumWrkPre, "EN", "V", None)      \
    X(PutChordAry, "AA", "", None)                 \
    X(PutChordFirstAry, "AE", "", None)            \
    X(PutGlobal, "NN", "", None)                   \
    X(PutNoteInfo, "ENN", "", None)                \
    X(PutNoteInfoBit, "ENNN", "", None)            \
    X(PutNoteInfoBitType, "NENNN", "", None)       \
    X(Rem, "NN", "V", Value)                       \
    X(RmvArrayEvntNoteInfoType, "NNN", "V", None)  \
    X(RmvArrayEvntType, "NN", "V", None)           \
    X(SelSw, "NNN", "V", None)                     \
    X(SelType, "NNN", "V", None)                   \
    X(SortArrayEvntFwdKey, "", "V", None)          \
    X(SortArrayEvntFwdTime, "", "V", None)         \
    X(SortArrayEvntRvsTime, "", "V", None)         \
    X(SortArrayEvntType, "N", "V", None)           \
    X(TimeFromMeas, "E", "V", None)                \
    X(TrkAttri, "E", "V", None)                    \
    X(ValCmp, "NNN", "V", Value)                   \
    X(ValLess, "NN", "V", Value)                   \
    X(ValMore, "NN", "V", Value)                   \
    X(VeloCmp, "ENN", "V", NoteTest)               \
    X(VeloLess, "EN", "V", NoteTest)               \
    X(VeloMore, "EN", "V", NoteTest)               \
    X(WrkPreRest, "EN", "V", None)

// (name without "CArticExp", arguments)
#define QV_RULE_EXPRESSION_CLASSES(X)          \
    X(ArraySlurDur, "LNN")                     \
    X(ArraySlurPb, "LN")                       \
    X(ArrayTie, "LN")                          \
    X(CreNote, "LNNNNN")                       \
    X(Debug_i2, "LTN")                         \
    X(Del, "L")                                \
    X(DurAbs, "LN")                            \
    X(DurRel2, "LN")                           \
    X(FileSmfContCc3, "LTNNNNNN")              \
    X(FileSmfContPb4, "LTNNNNNN")              \
    X(FileSmfContPbEg2, "LTNNNNNNNNN")         \
    X(FileSmfNoteTrml1, "LTNNNN")              \
    X(FileSmfNoteTrml2, "LLTNNNNNN")           \
    X(InitPbRange3, "LNN")                     \
    X(KeySft, "LN")                            \
    X(PitchCrv2, "LNNNNNNN")                   \
    X(PitchGtrBend, "LNNNNNN")                 \
    X(PitchGtrSlide, "LNNNNNN")                \
    X(PitchSlide2, "LNNNNNNN")                 \
    X(StresContCcNoteCrv, "LNNNNNNNN")         \
    X(StresVeloNoteAbs, "LN")                  \
    X(TempoFermata, "NLNN")                    \
    X(TimeSft, "LN")

// srch::Lim(w, v, 1, 127) writes "CArticSrchLim( v, 1, 127, &_valN)" and returns "_valN".
namespace srch {
#define QV_DECLARE_STEP(name, in, outs, guard) inline constexpr stepcall::SrchStep<"CArticSrch" #name, in, outs> name{};
QV_RULE_SEARCH_STEPS(QV_DECLARE_STEP)
#undef QV_DECLARE_STEP
} // namespace srch

// expc::Del(w, notes({"_thisEvnt"})) writes "CArticExpDel( 1{_thisEvnt})".
namespace expc {
#define QV_DECLARE_CLASS_WRITER(name, args) inline constexpr stepcall::ExpClass<"CArticExp" #name, args> name{};
QV_RULE_EXPRESSION_CLASSES(QV_DECLARE_CLASS_WRITER)
#undef QV_DECLARE_CLASS_WRITER
} // namespace expc

// Every step and class of the tables, for the tests that check them against the engine.
struct StepSignature {
    const char* name;
    const char* in;    // a class's arguments
    const char* outs;  // empty for a class
    stepcall::Guard guard = stepcall::Guard::None;
};
const std::vector<StepSignature>& ruleSearchSteps();
const std::vector<StepSignature>& ruleExpressionClasses();
