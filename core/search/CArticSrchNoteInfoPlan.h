// The fixed arguments of a note-info step (the plain and bit readers of CArticSrchGetNoteInfo,
// the writers of CArticSrchPutNoteInfo), worked out once so that the step's run on a note reads
// or writes the slot without taking its event, slot and bit elements apart again. The rule sets
// run these steps many times per note.
//
// Invariant: while the plan's stamp is the current element edit stamp
// (CArticRulElm::GetEditStamp, raised by every change of any element), it is what Make gives for
// the step's elements now. It is ready when the slot element (and the bit element, for a bit
// form) is a number constant naming a valid slot (bit), kept as its index (mask), and the
// output element, for a reader, references a value variable: then those reads cannot fail and
// give what the plan holds. Apart from that it keeps the event variable the event element
// reads as itself (rul::kNavSelf), whose bound event, when there is one, is what that read
// answers without a mark. Nobody notifies it: the step compares the stamp at each run, and a
// step made anew has no plan yet.
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulElm.h"
#include "search/CArticSrchPlanStamp.h"

#include <cstdint>

class CArticRulDataVal;
class CArticWrkEvnt;

class CArticSrchNoteInfoPlan : public CArticSrchPlanStamp {
public:
    // The step's elements: event input, slot input, bit input (bit forms), value output
    // (readers).
    struct Elms {
        const CArticRulElm* evnt = nullptr;
        const CArticRulElm* slot = nullptr;
        const CArticRulElm* bit = nullptr;
        const CArticRulElm* out = nullptr;
        bool bitForm = false;
        bool reader = false;
    };

    void Make(const Elms& elms);

    // Whether the plan is ready, made first when it is not current (from elmsOf(), the step's
    // Elms); when not, the step reads its elements itself.
    template <class ElmsOf>
    bool Ready(ElmsOf&& elmsOf)
    {
        if (!IsCurrent())
            Make(elmsOf());
        else if constexpr (qv::audit::kOn)
            Audit(elmsOf());
        return m_ready;
    }
    // The event the event element's read answers at once (a bound variable read as itself), or
    // null: the read must be made.
    CArticWrkEvnt* Bound() const { return m_var ? m_var->GetBoundEvnt() : nullptr; }
    // Bound() of a current, ready plan; null otherwise (the step's run takes the long way).
    // Under the cache audit every n-th answer is null, so that the step takes the long way
    // through Ready, which checks the plan.
    CArticWrkEvnt* ReadyBound() const
    {
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery)) return nullptr;
        }
        return IsCurrent() && m_ready ? Bound() : nullptr;
    }
    // The event element's read: the bound event, else read(out) (the step's own read of the
    // element, keeping the mark); true when found.
    template <class Read>
    bool ReadEvnt(CArticWrkEvnt** out, Read&& read) const
    {
        *out = Bound();
        return *out || read(out);
    }
    int Slot() const { return m_slot; }
    std::uint32_t Mask() const { return m_mask; }
    CArticRulDataVal* Out() const { return m_out; }

private:
    // The cache audit's check against the plan Make gives for elms now.
    void Audit(const Elms& elms) const;

    const CArticRulDataEvnt* m_var = nullptr;
    bool m_ready = false;
    CArticRulDataVal* m_out = nullptr;
    int m_slot = 0;
    std::uint32_t m_mask = 0;
};
