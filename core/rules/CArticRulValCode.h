// Flat form of a value variable's expression, read by the rule loop.
//
// CArticRulDataVal evaluates its element list left to right on every read. Inside a rule loop
// (while a CArticRulValCode::Loop is open on the thread) it evaluates this flat copy instead:
// each operand's kind is resolved once, operands that can never be read are left out (as the
// list walk skips them with their operator), a bracketed group is a run of ops after its head,
// a group of constants is folded into one constant, a leading group whose operands are all
// read runs in line, and a plain code of one of the common forms (a few operands, each a
// variable, a note member or a constant, in a fixed order) runs in one pass made for its
// form. The answer is the list walk's, bit for bit: the same operations on the same values in
// the same order. Only a value variable under evaluation is passed over at run time (event
// members are read or not by their code alone).
//
// Invariant: a code built during loop L from list X answers as X while
//  - loop L is still open and no other loop has started or ended since the build (Loop; the
//    element lists change their members only while rules load or are copied, never during a
//    loop),
//  - no element has been changed through its setters since the build, on any thread (the
//    rule model may be shared, so a change made on another thread counts as well), and
//  - its owner has not replaced or changed its list: every setter of CArticRulDataVal calls
//    Drop(), or SetConstant when it leaves the list one plain constant (SetData).
// The elements' process-wide edit stamp (CArticRulElm::GetEditStamp) moves with every such
// change and at every outermost loop's start and end, so IsValid checks the first two with one
// compare of the stamp the code was built under; the owner keeps the third.
//
// ReadsTree (the code reaches every value variable at most once and never its owner) holds
// while the code is valid and no value variable's list has been replaced since the build
// (ListChanged, which every such setter calls). Writes during a loop only make variables
// constants, which reach nothing: a tree stays one.
#pragma once

#include "base/List.h"
#include "rules/CArticRulElm.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CArticRulData;
class CArticRulDataEvnt;
class CArticRulDataExv;
class CArticRulDataVal;

class CArticRulValCode {
public:
    // A rule loop on this thread, from construction to destruction. Loops may nest.
    class Loop {
    public:
        Loop();
        ~Loop();
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;
    };

    // True inside a loop: a code may be built and used.
    static bool InLoop() { return t_loop != 0; }
    // The loop in progress on this thread (unique in the process); 0 outside a loop.
    static std::uint64_t CurrentLoop() { return t_loop; }

    // Rebuilds the code from list (null: the empty list) for the loop in progress; owner is
    // the value variable whose list it is (its tree test), or null.
    void Build(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner = nullptr);
    // The code of a list that holds just the plain constant value, for the loop in progress,
    // without building it (a value variable written with SetData).
    void SetConstant(double value)
    {
        // As Build makes it: one constant op of factor +1 whose run answers the value.
        m_ops.clear();
        m_constant = true;
        m_readsNoVal = true;
        m_plain = false;
        m_grouped = false;
        m_form = nullptr;
        m_value = value;
        m_stamp = t_loop != 0 ? CArticRulElm::GetEditStamp() : kStale;
    }
    // A new value for a code SetConstant made that is still valid.
    void RenewConstant(double value) { m_value = value; }
    // Whether a code built now from list for owner would be this one: the same constant, or the
    // same ops and form (the test build's check of a valid code against its list).
    bool Holds(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner) const;
    // Marks the code stale; its storage is kept for the next build.
    void Drop() { m_stamp = kStale; }
    // The code was built in the loop in progress and no element changed since.
    bool IsValid() const { return m_stamp == CArticRulElm::GetEditStamp(); }

    // Valid and the whole expression one constant: Value() answers it without a run.
    bool IsConstant() const { return m_constant && IsValid(); }
    // IsConstant for a code the caller found valid.
    bool IsConstantCode() const { return m_constant; }
    // For a code the caller found valid: no operand reads a value variable, so no run of it
    // reaches a variable under evaluation (no operand is passed over, none is cut).
    bool ReadsNoValCode() const { return m_readsNoVal; }
    double Value() const { return m_value; }
    // For a code the caller found valid: following the value variables it reads through their
    // own lists reaches each one once and never the owner, so a read of it cuts nothing and
    // computes no variable twice.
    bool ReadsTree() const { return m_tree && m_treeLists == s_lists.load(std::memory_order_relaxed); }
    // A value variable's list was replaced or changed other than by a write of a constant.
    static void ListChanged() { s_lists.fetch_add(1, std::memory_order_relaxed); }
    // For a code the caller found valid: a read of it outside any evaluation in progress passes
    // no operand over and finds no kept value (ReadsNoValCode or ReadsTree), so RunPlain answers it.
    bool RunsPlain() const { return m_readsNoVal || ReadsTree(); }
    // Run for a code RunsPlain holds for, read outside any evaluation in progress (a code that
    // reads no value variable: at any depth): an expression whose operands are all read (no
    // member other than kTime .. kVelo) is walked without the checks for operands passed over,
    // in one pass when it has no group. A form run is called in line.
    double RunPlain() const
    {
        if (m_form) return m_form(m_ops.data());
        return RunPlainOther();
    }

    // The expression's value. cuts counts the operands passed over because they reach a value
    // variable under evaluation (as the list walk counts them).
    double Run(std::uint64_t& cuts) const
    {
        return m_constant ? m_value : Run(m_ops.data(), m_ops.data() + m_ops.size(), cuts);
    }

private:
    // kTime .. kVelo: a member read straight from the designated event; kEvnt: the others.
    enum class OpKind : std::uint8_t { kConst, kVal, kExv, kEvnt, kTime, kDur, kKey, kVelo, kGroup };
    struct Op;
    // A pass over the ops of one form (RunForm).
    using FormRun = double (*)(const Op* ops);
    struct Op {
        OpKind kind;
        std::uint8_t sign;      // the operator after this operand
        std::uint8_t dataType;  // member code of an event operand
        double factor;          // +1 or -1
        double data;            // the constant, or the event operand's member argument
        CArticRulData* var;     // the variable read (not owned)
        std::uint32_t length;   // a group: the ops of its body after this one
        FormRun body = nullptr;  // a group in a code m_grouped marks: its body's form run, if any
    };

    static constexpr std::size_t kNoOp = static_cast<std::size_t>(-1);

    // How RunPlain reads an operand of a plain code: a constant, a value variable or an event
    // member (kTime .. kVelo).
    enum class Fetch : std::uint8_t { kConst, kVal, kMember };
    // RunPlain's pass over ops of the reads First, Rest..., in order (without dispatch on their
    // kinds).
    template <Fetch First, Fetch... Rest>
    static double RunForm(const Op* ops);
    // A form: the reads of its ops and their run.
    struct Form;
    // The form run for the count ops at op, of a plain code or a group's body; null when they
    // are of no form.
    static FormRun FormRunOf(const Op* op, std::size_t count);

    // Appends the ops of list; true when every op appended is a constant. last: the index of
    // the last op appended at the list's own level (kNoOp: none).
    bool Append(const qv::PtrList<CArticRulElm>* list, std::size_t& last);
    // Whether an op from index from on reads a value variable (the only operand that may be
    // passed over while the code runs).
    bool ReadsVal(std::size_t from) const;
    static double Run(const Op* op, const Op* end, std::uint64_t& cuts);
    // Whether the value variables list reads, followed through their lists, are each reached
    // once (seen: those reached so far) and owner never.
    static bool ReachesTree(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner,
                            std::vector<const CArticRulData*>& seen);
    // The value of the operand op (a group: of its body, next set past it); false when it is
    // passed over.
    static bool Read(const Op* op, const Op*& next, double& value, std::uint64_t& cuts);
    // A kTime .. kVelo op's member of the designated event (0 without one).
    static double ReadMemberOp(const Op& op);
    // The value of an operand that is always read, outside any evaluation in progress.
    static double ReadAtTop(const Op& op);
    // ReadAtTop of an op whose read is known.
    template <Fetch R>
    static double ReadAs(const Op& op);
    // RunPlain of a code without form run.
    double RunPlainOther() const;
    // RunPlain's walk of ops that may hold groups (each run by its own walk).
    static double RunGrouped(const Op* op, const Op* end);

    // A number no other loop takes (never 0).
    static std::uint64_t NextNumber();

    // The stamp of a stale code: the edit stamp never takes it.
    static constexpr std::uint64_t kStale = 0;

    // The loop in progress; 0: none.
    static inline thread_local std::uint64_t t_loop = 0;

    std::vector<Op> m_ops;
    std::uint64_t m_stamp = kStale;  // the edit stamp it was built under inside a loop
    FormRun m_form = nullptr;        // m_plain and not m_constant: the ops' form run, if any
    bool m_constant = false;        // the whole expression is m_value
    bool m_readsNoVal = false;      // no op reads a value variable
    bool m_plain = false;           // some ops, none a group or kEvnt: every read finds a value
    bool m_grouped = false;         // some ops, a group and no kEvnt: every read finds a value
    bool m_tree = false;            // ReadsTree at the build
    std::uint64_t m_treeLists = 0;  // s_lists at the build
    static inline std::atomic<std::uint64_t> s_lists{0};  // list changes (ListChanged)
    double m_value = 0.0;
};
