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
// Invariant: CannotFire(note) holds only when running the set's steps on that note (bound as
// _thisEvnt) would stop at one of the run's breaks, with no step before it failing or reporting
// anything. The run's effects then differ from passing the note over only in the values its
// steps wrote, which no later step of the same note reads. When it does not hold, the steps the
// pre-test stands for would write exactly the values it computed: Enter writes them into their
// variables, and the set's run of that note goes on from the step after them. Kept by
// CArticRulSet: derived at the end of Load and of a copy, dropped by every change the set makes
// to its step list.
#pragma once

#include <array>
#include <cstdint>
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
    // constant) of it; kKey and kVelocity: fn reads nothing of the note but its key (velocity).
    enum class Reads : std::uint8_t { kAny, kNoteInfo, kNoteInfoBit, kKey, kVelocity };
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
    void Drop()
    {
        m_ops.clear();
        m_terms.clear();
        m_steps = 0;
        m_lead = Lead::kNone;
    }
    bool IsEmpty() const { return m_ops.empty(); }
    // How many leading steps the pre-test stands for (0: none).
    int StepCount() const { return m_steps; }

    // Whether the set's run on the note stops at one of the leading breaks.
    bool CannotFire(const CArticWrkEvnt& note) const { return Evaluate(note, false); }
    // CannotFire; when the run goes on, the values of the steps the pre-test stands for are
    // written into their variables, as the steps write them (so the run may start after them).
    bool Enter(const CArticWrkEvnt& note) const { return Evaluate(note, true); }
    // The first two ops alone, in line, when they test the note's key, velocity, a note-info
    // slot or one of its bits against constants and break on the result: true only when
    // CannotFire(note) holds, as that break stops it. Most sets open so and stop there on most
    // notes. (Note: CArticWrkEvnt, a template so that this header need not include it.)
    template <class Note>
    bool LeadStops(const Note& note) const
    {
        switch (m_lead) {
        case Lead::kNone: return false;
        case Lead::kKey: return ByteStops(note.GetPost1());
        case Lead::kVelocity: return ByteStops(note.GetPost2());
        case Lead::kSlot: break;
        }
        return m_leadFactor * SlotValue(note.GetNoteInfo(m_leadSlot), m_leadMask) == 0.0;
    }

private:
    // An operand: factor times value from of the evaluation (kOne: the constant 1.0, else the
    // value of op from - 1), so that every operand reads alike.
    struct Operand {
        int from = 0;
        double factor = 0;
    };
    static constexpr int kOne = 0;
    // One term of an expression: its operand and the link operator to the next term.
    struct Term {
        Operand operand;
        std::uint8_t sign = 0;
    };
    // One value the pre-test computes, in order: a probe's, an expression's (terms [first,
    // first + count) of m_terms, walked as a read walks them), a member of the note, a note-info
    // slot or one of its bits read in line, or a break (no value).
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
    enum class Lead : std::uint8_t { kNone, kSlot, kKey, kVelocity };
    class Builder;

    bool Evaluate(const CArticWrkEvnt& note, bool write) const;
    // A note-info slot read in line: the whole slot (mask 0), or 1.0 or 0.0 for the bit of mask.
    static double SlotValue(std::int32_t held, std::uint32_t mask)
    {
        return mask == 0 ? static_cast<double>(held) : ((static_cast<std::uint32_t>(held) & mask) != 0 ? 1.0 : 0.0);
    }
    // LeadStops's look-up for a key or velocity byte.
    bool ByteStops(std::uint8_t byte) const { return (m_leadBytes[byte >> 6] >> (byte & 63)) & 1; }
    void DeriveLead();

    std::vector<Op> m_ops;
    std::vector<Term> m_terms;
    int m_steps = 0;
    // LeadStops: what the lead tests; for a slot, the slot, the bit mask (0: the whole slot)
    // and the break's factor; for a key or velocity, the bytes on which the break stops.
    Lead m_lead = Lead::kNone;
    int m_leadSlot = 0;
    std::uint32_t m_leadMask = 0;
    double m_leadFactor = 0;
    std::array<std::uint64_t, 4> m_leadBytes{};
};
