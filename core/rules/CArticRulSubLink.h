// The subroutine one call step calls, resolved once and kept while the subroutine list stands.
//
// A call step (CArticSrchSubRoutine) asks at every call for the subroutine of its number in its
// set's container; the link answers from the last lookup instead of asking the container's
// index again.
//
// Invariant: Find(rul, no) is rul.GetBySubNo(no). The kept answer is given only for the number
// it was found for and while the container's subroutine stamp (CArticRul::GetSubStamp) is the
// one read right after finding it. Stamps are unique in the process and renewed by every change
// of a container's subroutine list and of a listed subroutine's number, so a kept answer never
// outlives its subroutine, and a link copied into another container, or asked of another one,
// looks the subroutine up there.
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticRul.h"

#include <cstdint>

class CArticRulSub;

class CArticRulSubLink {
public:
    CArticRulSub* Find(const CArticRul& rul, std::int32_t no)
    {
        if (m_stamp == rul.GetSubStamp() && m_no == no) {
            if constexpr (qv::audit::kOn) Audit(rul, no);
            return m_sub;
        }
        return Resolve(rul, no);
    }

private:
    CArticRulSub* Resolve(const CArticRul& rul, std::int32_t no);
    // Compares the kept answer with a walk of rul's subroutine list (the test build).
    void Audit(const CArticRul& rul, std::int32_t no) const;

    std::uint64_t m_stamp = 0;  // 0: nothing kept (no container has it)
    std::int32_t m_no = -1;
    CArticRulSub* m_sub = nullptr;  // not owned
};
