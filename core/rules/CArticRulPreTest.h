// The test a rule set's leading steps make of a note, taken out of the set so that the rule loop
// can pass over a note on which the set would stop at once.
//
// Most sets open with a cheap test of the current note (its key or velocity against a constant,
// a note-info slot or one of its bits, maybe compared with a constant or a bound) followed by a
// break step. Derive reads such a leading run once, when the set is loaded or copied: each step
// offers its probe (CArticSrchEvnt::GetProbe), a pure function of the note and of number inputs
// that are constants, members every note has, values written by earlier steps of the run, or
// value variables no step of the set writes, whose expression is then computed as a read of
// it would compute it (its operands of those same kinds, or groups of them). The run ends at the
// first step without a probe, or whose inputs come from outside the run; what follows its last
// break is left out. A set whose run holds no break gets no pre-test.
//
// Every value of the run is a pure function of the note, so its breaks may be tested in any
// order: first those whose value follows from one note field or two (LeadStops), then the
// others in step order, each computing only the values it needs that no earlier one did. The
// values no break needs are computed only when Enter writes them.
//
// Invariant: CannotFire(note) holds only when running the set's steps on that note (bound as
// _thisEvnt) would stop at one of the run's breaks, with no step before it failing or reporting
// anything. The run's effects then differ from passing the note over only in the values its
// steps wrote, which no later step of the same note reads. When it does not hold, the steps the
// pre-test stands for would write exactly the values it computed: Enter writes them into their
// variables, and the set's run of that note goes on from the step after them. Kept by
// CArticRulSet: derived at the end of Load and of a copy, dropped by every change the set makes
// to its step list, derived again before use when an element changed since (IsCurrent).
#pragma once

#include "rules/CArticRulBreakMemo.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulValueMemo.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CArticRulData;
class CArticRulDataVal;
class CArticRulElm;
class CArticRulSet;
class CArticSrchEvnt;
class CArticWrkEvnt;

// One step as the pre-test sees it: the value it writes to its value output, computed from the
// note and its inputs, or, for the break step, the input whose value 0.0 stops the set.
struct CArticRulProbe {
    static constexpr int kMaxIn = 3;
    // The value the step writes; in holds the step's number inputs in argument order.
    using Fn = double (*)(const CArticWrkEvnt& note, const double* in);

    Fn fn = nullptr;  // null: the break step, which reads in[0]
    int inCount = 0;
    // Input k: the constant in[k]; when inVar[k] is set, that value variable's value times
    // in[k] (the sign of the operand); when inMember[k] is set, that member of the note (with
    // its argument inMemberArg[k]) times in[k].
    std::array<double, kMaxIn> in{};
    std::array<const CArticRulData*, kMaxIn> inVar{};
    std::array<std::uint8_t, kMaxIn> inMember{};
    std::array<double, kMaxIn> inMemberArg{};
    CArticRulData* out = nullptr;  // the value variable written (null for the break)
    // What fn reads or computes, when the pre-test may make use of it: kNoteInfo, the note's
    // note-info slot in[0] (a valid constant); kNoteInfoBit, 1.0 or 0.0 for bit in[1] (a valid
    // constant) of it; kKey and kVelocity: fn reads nothing of the note but its key (velocity);
    // kNone: fn reads nothing of the note.
    enum class Reads : std::uint8_t { kAny, kNoteInfo, kNoteInfoBit, kKey, kVelocity, kNone };
    Reads reads = Reads::kAny;

    // The members a probe reads off the note, as a read of the set's own note reads them (time,
    // gate, key, velocity and a set's Prob cell): every note has them, the read cannot fail.
    static bool IsNoteMember(int code);
    static double NoteMember(const CArticWrkEvnt& note, int code, double arg);
};

class CArticRulPreTest {
public:
    // The longest run kept, in steps of the set, and the most values it computes (the steps'
    // and those of the expressions and note members their inputs read).
    static constexpr int kMaxSteps = 16;
    static constexpr int kMaxValues = 64;

    // Replaces the pre-test by the one the leading steps give (none when they give none).
    void Derive(const CArticRulSet& set);
    // Replaces the pre-test by src, derived for a set of which this one's set is a copy (the
    // same steps over copies of its variables), each variable written re-pointed by map: what
    // Derive would give. False, and none kept, when a variable maps to none.
    template <class Map>
    bool CopyFrom(const CArticRulPreTest& src, Map map)
    {
        *this = src;
        for (auto& write : m_writes) {
            write.second = map(write.second);
            if (!write.second) {
                Drop();
                return false;
            }
        }
        return true;
    }
    void Drop()
    {
        m_keyStops = {};
        m_veloStops = {};
        m_hasFixedStops = false;
        m_tests.clear();
        m_memoTests.clear();
        m_memoCode.clear();
        m_code.clear();
        m_terms.clear();
        m_writes.clear();
        m_remembersValues = false;
        m_valueMemo.Reset(0);
        m_restAt = 0;
        m_probSet = -1;
        m_steps = 0;
        m_derived = false;
    }
    bool IsEmpty() const { return m_steps == 0; }
    // Whether Derive made it (perhaps none) and nothing dropped it since.
    bool IsDerived() const { return m_derived; }
    // Derived, and no element changed since (CArticRulElm::GetChangeStamp): the steps' arguments
    // are those it was derived from.
    bool IsCurrent() const { return m_derived && m_stamp == CArticRulElm::GetChangeStamp(); }
    // How many leading steps the pre-test stands for (0: none).
    int StepCount() const { return m_steps; }
    // Whether the run past the lead is answered from the outcomes met before (its breaks and
    // the values written follow from one or two note fields).
    bool RemembersValues() const { return m_remembersValues; }

    // Whether some break of LeadStops follows from the key or the velocity alone.
    bool HasFixedStops() const { return m_hasFixedStops; }
    // True when a break of LeadStops stops a note of that key or velocity (so CannotFire
    // holds for it, whatever its other fields).
    bool FixedStops(std::uint8_t key, std::uint8_t velocity) const
    {
        return (m_keyStops[key >> 6] >> (key & 63) & 1) != 0 || (m_veloStops[velocity >> 6] >> (velocity & 63) & 1) != 0;
    }
    // The bytes of the key and of the velocity on which a break of FixedStops stops (bit b of
    // word b / 64).
    using ByteStops = std::array<std::uint64_t, 4>;
    const ByteStops& KeyStops() const { return m_keyStops; }
    const ByteStops& VeloStops() const { return m_veloStops; }
    // Whether the set's run on the note stops at one of the leading breaks.
    bool CannotFire(const CArticWrkEvnt& note) const;
    // CannotFire; when the run goes on, the values of the steps the pre-test stands for are
    // written into their variables, as the steps write them (so the run may start after them).
    bool Enter(const CArticWrkEvnt& note) const;
    // A note's time and gate.
    struct Times {
        std::int64_t time = 0;
        std::int64_t gate = 0;
    };
    // A note as the tests read it: the note, its note-info slots (CArticWrkEvnt::
    // GetNoteInfoSlots; null: it has none, each reads 0), its time and gate (null: read off the
    // note), key and velocity and, when probSet is not below 0, its Prob cell of that set
    // number, each what the note holds. A walk keeps them at hand (CArticRulNoteOrder); FactsOf
    // reads them off the note.
    struct Facts {
        const CArticWrkEvnt* note = nullptr;
        const std::int32_t* infoSlots = nullptr;
        const Times* times = nullptr;
        std::uint8_t key = 0;
        std::uint8_t velocity = 0;
        std::int32_t probSet = -1;
        double prob = 0.0;
    };
    // (Note: CArticWrkEvnt, a template so that this header need not include it.)
    template <class Note>
    static Facts FactsOf(const Note& note)
    {
        return {&note, note.GetNoteInfoSlots(), nullptr, note.GetPost1(), note.GetPost2()};
    }
    // The set number of the Prob cell the tests read most (a walk's Facts may carry it); -1
    // when they read none.
    std::int32_t ProbSetRead() const { return m_probSet; }
    // Enter for a note on which LeadStops does not hold.
    bool EnterPastLead(const Facts& note) const { return Evaluate(note, true); }
    // The breaks whose value follows from one note field alone (a note-info slot read as it is,
    // one bit of a slot, the key or the velocity), in line, each answered from what its value
    // is for each value of that field, worked out when derived; then those whose value follows
    // from one or two fields in another way (MemoStops): true only when CannotFire(note) holds,
    // as one of those breaks stops it. Most sets open so and stop there on most notes. (Note:
    // CArticWrkEvnt, a template so that this header need not include it.)
    template <class Note>
    bool LeadStops(const Note& note) const
    {
        return LeadStops(FactsOf(note));
    }
    bool LeadStops(const Facts& note) const
    {
        return (m_hasFixedStops && FixedStops(note.key, note.velocity)) || LeadStopsPastFixed(note);
    }
    // LeadStops of a note that the key and velocity stops let through.
    template <class Note>
    bool LeadStopsPastFixed(const Note& note) const
    {
        return LeadStopsPastFixed(FactsOf(note));
    }
    bool LeadStopsPastFixed(const Facts& note) const { return SlotTestsStop(note.infoSlots) || MemoTestsStop(note); }
    // The two parts of LeadStopsPastFixed: the breaks answered from a slot or one of its bits
    // (they read the note's slots alone), then the others.
    bool SlotTestsStop(const std::int32_t* infoSlots) const
    {
        for (const FieldTest& t : m_tests) {
            const std::int32_t slot = SlotOf(infoSlots, t.slot);
            if (t.field == Field::kSlot) {
                if (t.factor * static_cast<double>(slot) == 0.0) return true;
            } else if ((static_cast<std::uint32_t>(slot) & t.mask) != 0 ? t.stopSet : t.stopClear) {
                return true;
            }
        }
        return false;
    }
    bool MemoTestsStop(const Facts& note) const { return !m_memoTests.empty() && MemoStops(note); }

private:
    // Slot i of a note whose slots are infoSlots (null: none, each reads 0), as GetNoteInfo reads it.
    static std::int32_t SlotOf(const std::int32_t* infoSlots, int i) { return infoSlots ? infoSlots[i] : 0; }
    // An operand: factor times value from of the evaluation (kOne: the constant 1.0, else the
    // value of op from - 1), so that every operand reads alike.
    struct Operand {
        int from = 0;
        double factor = 0;
    };
    static constexpr int kOne = 0;
    // One term of an expression: its operand and the link operator to the next term (a probe's
    // or a break's inputs are terms too, their operator unused).
    struct Term {
        Operand operand;
        std::uint8_t sign = 0;
    };
    // One value the leading steps compute, in step order, as Derive reads them: a probe's, an
    // expression's (terms [first, first + count) of the builder's terms, walked as a read walks
    // them), a member of the note, a note-info slot or one of its bits read in line, or a break
    // (no value).
    struct Op {
        enum Kind : std::uint8_t { kProbe, kExpression, kMember, kNoteInfo, kNoteInfoBit, kBreak };
        Kind kind = kProbe;
        std::uint8_t member = 0;  // kMember
        int inCount = 0;
        std::array<Operand, CArticRulProbe::kMaxIn> in{};
        CArticRulProbe::Fn fn = nullptr;
        int first = 0;
        int count = 0;
        int slot = 0;             // kNoteInfo, kNoteInfoBit
        std::uint32_t mask = 0;   // kNoteInfoBit; 0 for kNoteInfo
        double arg = 0;           // kMember
        CArticRulDataVal* out = nullptr;  // the variable the step writes (a step's op only)
        CArticRulProbe::Reads reads = CArticRulProbe::Reads::kAny;  // kProbe
    };
    // One op as the evaluation runs it: its value goes to values[to]; a probe's inputs, an
    // expression's terms and a break's input are terms [first, first + count) of m_terms.
    struct Code {
        // kAdd to kDiv: an expression of two terms joined by that operator.
        enum Kind : std::uint8_t { kSlot, kBit, kMember, kProbe, kExpression, kAdd, kSub, kMul, kDiv, kBreak };
        Kind kind = kSlot;
        std::uint8_t member = 0;  // kMember
        std::uint16_t count = 0;
        int to = 0;
        int first = 0;
        int slot = 0;             // kSlot, kBit
        std::uint32_t mask = 0;   // kBit
        double arg = 0;           // kMember
        CArticRulProbe::Fn fn = nullptr;  // kProbe
    };
    // A break answered from one note field (LeadStops). kMember: a member other than the key
    // and the velocity (a leaf of a remembered break only).
    enum class Field : std::uint8_t { kSlot, kBit, kKey, kVelocity, kMember };
    struct FieldTest {
        Field field = Field::kSlot;
        bool stopClear = false;  // kBit: whether the break stops when the bit is clear
        bool stopSet = false;    // kBit: when it is set
        int slot = 0;            // kSlot, kBit
        std::uint32_t mask = 0;  // kBit
        double factor = 0;       // kSlot: the break reads factor times the slot
        std::array<std::uint64_t, 4> bytes{};  // kKey, kVelocity: the bytes on which it stops
        bool ByteStops(std::uint8_t byte) const { return (bytes[byte >> 6] >> (byte & 63)) & 1; }
    };
    // A note field a break's value follows from: a slot, one bit of it, the key, the velocity
    // or another member.
    struct Leaf {
        Field field = Field::kSlot;
        int slot = -1;  // kSlot, kBit; -1: no field
        std::uint32_t mask = 0;    // kBit; in a MemoTest also kSlot, all bits
        std::uint8_t member = 0;   // kMember
        double arg = 0;            // kMember
        // In a MemoTest, kMember of a set's Prob cell: that set number when not below 0, else -1.
        std::int32_t probSet = -1;
        bool Same(const Leaf& o) const
        {
            return field == o.field && slot == o.slot && mask == o.mask && member == o.member && arg == o.arg;
        }
        // The field's value on the note as a bit pattern (equal patterns, equal values): the
        // slot's bits under the mask, or ReadOther.
        std::uint64_t Read(const Facts& note) const
        {
            if (field == Field::kSlot || field == Field::kBit) return static_cast<std::uint32_t>(SlotOf(note.infoSlots, slot)) & mask;
            if (probSet >= 0 && probSet == note.probSet) return std::bit_cast<std::uint64_t>(note.prob);
            return ReadOther(note);
        }
        std::uint64_t ReadOther(const Facts& note) const;
    };
    // The one or two fields a memo's key is read from.
    struct MemoKey {
        std::array<Leaf, 2> leaves{};
        int leafCount = 0;
        CArticRulBreakMemo::Key Read(const Facts& note) const
        {
            CArticRulBreakMemo::Key key;
            key.first = leaves[0].Read(note);
            if (leafCount > 1) key.second = leaves[1].Read(note);
            return key;
        }
    };
    // The breaks that follow from the same fields, answered from those fields and the answers
    // for the values met (LeadStops): stops when one of them does. Its code, m_memoCode
    // [first, end), computes them alone.
    struct MemoTest {
        MemoKey key;
        std::size_t first = 0;
        std::size_t end = 0;
        mutable CArticRulBreakMemo memo;
    };
    class Builder;
    class Compiler;

    // Whether a break of m_memoTests stops the note, each answered from its memo or computed.
    bool MemoStops(const Facts& note) const;
    // Whether a break of t stops the note, computed.
    bool Stops(const MemoTest& t, const Facts& note) const;
    // The run past the lead computed: whether a break of m_code stops the note and, when none
    // does, the values of m_writes into written, in their order.
    bool Outcome(const Facts& note, double* written) const;
    // The cache audit's check of an outcome m_valueMemo held against Outcome.
    void AuditValues(const Facts& note, bool stops, const double* held) const;

    // The run past the field tests; with write, the values written when no break stops.
    bool Evaluate(const Facts& note, bool write) const;
    bool Run(const Code* code, const Code* end, const Facts& note, double* values) const;

    // The breaks answered from a slot or one of its bits.
    std::vector<FieldTest> m_tests;
    // The bytes of the key and of the velocity on which one of the breaks answered from them
    // stops.
    std::array<std::uint64_t, 4> m_keyStops{};
    std::array<std::uint64_t, 4> m_veloStops{};
    bool m_hasFixedStops = false;
    // The breaks that follow from one or two fields otherwise, by their fields, with their code.
    std::vector<MemoTest> m_memoTests;
    std::vector<Code> m_memoCode;
    // The breaks not among m_tests and m_memoTests, each after the ops it needs that no earlier
    // one did, up to m_restAt; then the ops the writes need that none of them did.
    std::vector<Code> m_code;
    std::size_t m_restAt = 0;
    std::vector<Term> m_terms;
    // The steps' values as they write them, in step order: the value index and the variable.
    std::vector<std::pair<int, CArticRulDataVal*>> m_writes;
    // When m_code's breaks and m_writes' values follow from one or two fields: those fields,
    // and the outcomes met.
    bool m_remembersValues = false;
    MemoKey m_valueKey;
    mutable CArticRulValueMemo m_valueMemo;
    std::int32_t m_probSet = -1;  // ProbSetRead
    int m_steps = 0;
    bool m_derived = false;
    std::uint64_t m_stamp = 0;  // the element change stamp Derive read

    // Defined only by tests: changes the code without emptying the memos (the cache audit's tests).
    friend struct CArticRulPreTestSilentEdit;
};
