#include "rules/CArticRulPreTest.h"

#include "rules/CArticRulSet.h"
#include "rules/CArticSrchEvnt.h"

#include <cstddef>

void CArticRulPreTest::Derive(const CArticRulSet& set)
{
    m_steps.clear();
    const CArticRulSet::SrchEvntList* list = set.GetSrchEvntList();
    if (!list) return;
    std::vector<Step> run;
    std::vector<const CArticRulData*> written;  // the output of each step of the run
    std::size_t kept = 0;                       // the run up to its last break
    for (CArticSrchEvnt* step : *list) {
        CArticRulProbe probe;
        if (run.size() >= static_cast<std::size_t>(kMaxSteps)) break;
        if (!step || !step->GetProbe(&probe)) break;
        if (probe.inCount < 0 || probe.inCount > CArticRulProbe::kMaxIn) break;
        if (!probe.fn && probe.inCount != 1) break;
        Step s{probe.fn, probe.inCount, probe.in, {-1, -1, -1}};
        bool inside = true;
        for (int k = 0; k < probe.inCount && inside; ++k) {
            const CArticRulData* var = probe.inVar[static_cast<std::size_t>(k)];
            if (!var) continue;
            // The latest writer in the run; a value from before the run is not known here.
            int from = -1;
            for (std::size_t i = written.size(); i-- > 0;) {
                if (written[i] == var) {
                    from = static_cast<int>(i);
                    break;
                }
            }
            s.from[static_cast<std::size_t>(k)] = from;
            inside = from >= 0;
        }
        if (!inside) break;
        run.push_back(s);
        written.push_back(probe.out);
        if (!probe.fn) kept = run.size();
    }
    run.resize(kept);
    m_steps = std::move(run);
}

bool CArticRulPreTest::CannotFire(const CArticWrkEvnt& note) const
{
    // The value each step wrote; a break writes none, and no step reads one from a break.
    double values[kMaxSteps];
    const Step* const steps = m_steps.data();
    const std::size_t count = m_steps.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Step& s = steps[i];
        double in[CArticRulProbe::kMaxIn] = {};
        for (int k = 0; k < s.inCount; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            const int from = s.from[ki];
            in[ki] = from < 0 ? s.in[ki] : s.in[ki] * values[from];
        }
        if (s.fn) values[i] = s.fn(note, in);
        else if (in[0] == 0.0) return true;
    }
    return false;
}
