// The test a rule set's leading steps make of a note, taken out of the set so that the rule loop
// can pass over a note on which the set would stop at once.
//
// Most sets open with a cheap test of the current note (its key or velocity against a constant,
// a note-info slot or one of its bits, maybe compared with a constant) followed by a break
// step. Derive reads such a leading run once, when the set is loaded or copied: each step
// offers its probe (CArticSrchEvnt::GetProbe), a pure function of the note and of number inputs
// that are constants or values written by earlier steps of the run. The run ends at the first
// step without a probe, or whose inputs come from outside the run; what follows its last break
// is left out. A set whose run holds no break gets no pre-test.
//
// Invariant: CannotFire(note) holds only when running the set's steps on that note (bound as
// _thisEvnt) would stop at one of the run's breaks, with no step before it failing or reporting
// anything. The run's effects then differ from passing the note over only in the values its
// steps wrote, which no later step of the same note reads. Kept by CArticRulSet: derived at the
// end of Load and of a copy, dropped by every change the set makes to its step list.
#pragma once

#include <array>
#include <vector>

class CArticRulData;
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
    // Input k: the constant in[k], or, when inVar[k] is set, that value variable's value times
    // in[k] (the sign of the operand).
    std::array<double, kMaxIn> in{};
    std::array<const CArticRulData*, kMaxIn> inVar{};
    const CArticRulData* out = nullptr;  // the value variable written (null for the break)
};

class CArticRulPreTest {
public:
    // The longest run kept.
    static constexpr int kMaxSteps = 16;

    // Replaces the pre-test by the one the leading steps give (none when they give none).
    void Derive(const CArticRulSet& set);
    void Drop() { m_steps.clear(); }
    bool IsEmpty() const { return m_steps.empty(); }
    // How many leading steps the pre-test stands for (0: none).
    int StepCount() const { return static_cast<int>(m_steps.size()); }

    // Whether the set's run on the note stops at one of the leading breaks.
    bool CannotFire(const CArticWrkEvnt& note) const;

private:
    // A probe with its variable inputs resolved to the steps of the run that wrote them.
    struct Step {
        CArticRulProbe::Fn fn;
        int inCount;
        std::array<double, CArticRulProbe::kMaxIn> in;
        std::array<int, CArticRulProbe::kMaxIn> from;  // index of the writing step, or -1
    };
    std::vector<Step> m_steps;
};
