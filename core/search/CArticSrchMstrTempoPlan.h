// The fixed arguments of the tempo step (CArticSrchMstrTempo), worked out once so that its run
// on a note reads the note's time and writes the tempo without taking its elements apart again.
// The scripts ask the tempo at the current note's time ("_thisEvnt.Time") in many rule sets.
//
// Invariant: while the plan's stamp is the current element edit stamp
// (CArticRulElm::GetEditStamp, raised by every change of any element), it is what Make gives for
// the step's elements now. It is ready when the time input reads the Time member of an event
// variable, which on a bound variable is the bound event's time times the input's sign (kept),
// and the output references a value variable. Nobody notifies it: the step compares the stamp
// at each run, and a step made anew has no plan yet (nor takes another's).
#pragma once

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulElm.h"
#include "search/CArticSrchPlanStamp.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

class CArticRulDataVal;

class CArticSrchMstrTempoPlan : public CArticSrchPlanStamp {
public:
    void Make(const CArticRulElm* time, const CArticRulElm* out);
    // Whether the plan is what Make gives for these elements now (the cache audit's check).
    bool Holds(const CArticRulElm* time, const CArticRulElm* out) const;

    // The time input's value, when the plan is ready and the variable bound (the read the step's
    // own would make); false otherwise.
    bool Time(double* out) const
    {
        const CArticWrkEvnt* evnt = m_var ? m_var->GetBoundEvnt() : nullptr;
        if (!evnt) return false;
        *out = m_sign * static_cast<double>(evnt->GetTime());
        return true;
    }
    CArticRulDataVal* Out() const { return m_out; }

private:
    const CArticRulDataEvnt* m_var = nullptr;  // null: not ready
    CArticRulDataVal* m_out = nullptr;
    double m_sign = 1.0;
};
