// The target list of an expression family: references to the work events the expression acts
// on, owned as a list but not as events.
//
// The family bases with target lists (CArticExpArray, CArticExpCre, CArticExpDebug) keep one and forward their
// list operations to it, so the list rules (null entries skipped on copy, the per-target
// stage frame) are written once.
#pragma once

#include "base/List.h"
#include "base/Texts.h"
#include "expr/CArticExpEvnt.h"

#include <memory>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpTargetList {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;  // the events are not owned

    // Every non-null entry of targets (none for null).
    explicit CArticExpTargetList(const EvntList* targets);
    CArticExpTargetList(const CArticExpTargetList&) = delete;
    CArticExpTargetList& operator=(const CArticExpTargetList&) = delete;

    EvntList* Get() const { return m_list.get(); }
    void Set(std::unique_ptr<EvntList> list) { m_list = std::move(list); }
    void Clear();
    // Appends every non-null entry of list.
    void Copy(const EvntList* list);
    void Delete() { m_list.reset(); }
    // The owner block of the first entry that wrk has registered; null without wrk or when
    // none is (an entry wrk does not hold is never dereferenced).
    CArticWrkBlk* FirstRegisteredBlk(CArticWrk* wrk) const;

    // The per-target frame of a stage: perNote(entry) for the entries in order, stopping at a
    // null entry (1) or a failure. 0 when every entry succeeded; otherwise the failure (1 for
    // a missing or empty list), reported once on evnt with the stage-1 heading.
    template <class PerNote>
    int RunPerTarget(CArticExpEvnt& evnt, PerNote perNote) const
    {
        int result = 1;
        if (m_list && !m_list->IsEmpty()) {
            for (CArticWrkEvnt* e : *m_list) {
                result = e ? perNote(e) : 1;
                if (result != 0) break;
            }
            if (result == 0) return 0;
        }
        evnt.DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNoteEditMsg, "ConvToWrk", "");
        return result;
    }

private:
    std::unique_ptr<EvntList> m_list;
};
