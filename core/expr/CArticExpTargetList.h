// The target list of an expression family: references to the work events the expression acts
// on, owned as a list but not as events.
//
// CArticExpTargetEvnt is the expression event that owns one: the family bases with target lists
// (CArticExpArray, CArticExpCre, CArticExpDebug, CArticExpLayer, CArticExpStres) derive from it,
// so the list rules (null entries skipped on copy, the per-target stage frame, the usable-entry
// test) and the list operations are written once.
#pragma once

#include "base/List.h"
#include "base/Texts.h"
#include "expr/ArticExpDesc.h"
#include "expr/CArticExpEvnt.h"

#include <cstdint>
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
    // Cleared, then every non-null entry of src's list: the same target events.
    CArticExpTargetList& operator=(const CArticExpTargetList& src);

    EvntList* Get() const { return m_list.get(); }
    void Set(std::unique_ptr<EvntList> list)
    {
        m_list = std::move(list);
        Taken();
    }
    void Clear();
    // Appends every non-null entry of list.
    void Copy(const EvntList* list);
    // e is still the event the list was given: registered in wrk and made before the list took
    // its entries. A later event may sit at the address of a freed entry (deleted by another
    // expression); deletions check this, never the address alone.
    bool IsGivenEvnt(CArticWrk* wrk, CArticWrkEvnt* e) const;
    void Delete() { m_list.reset(); }
    // The owner block of the first entry that wrk has registered; null without wrk or when
    // none is (an entry wrk does not hold is never dereferenced).
    CArticWrkBlk* FirstRegisteredBlk(CArticWrk* wrk) const;
    // 1 when the list holds at least two entries, all usable in model (Usable) and owned by
    // the block of the first one (fromTail: the last one); else 0.
    int AllInOneBlk(CArticWrk* model, bool fromTail) const;

    // The per-target frame of a stage: perNote(entry) for the entries in order, stopping at a
    // null entry (1) or a failure. 0 when every entry succeeded; otherwise the failure (1 for
    // a missing or empty list), reported once on evnt with the stage-1 heading. An entry that
    // evnt's model no longer registers (deleted by an earlier expression) counts as null and
    // is never dereferenced.
    template <class PerNote>
    int RunPerTarget(CArticExpEvnt& evnt, PerNote perNote) const
    {
        return RunPerTarget(evnt, qv::txt::kExpNoteEditMsg, perNote);
    }
    // The same, reported with message and detail.
    template <class PerNote>
    int RunPerTarget(CArticExpEvnt& evnt, const char* message, PerNote perNote,
                     const qv::ByteString& detail = qv::ByteString()) const
    {
        int result = 1;
        if (m_list && !m_list->IsEmpty()) {
            CArticWrk* model = ModelOf(evnt);
            for (CArticWrkEvnt* e : *m_list) {
                result = Usable(model, e) ? perNote(e) : 1;
                if (result != 0) break;
            }
            if (result == 0) return 0;
        }
        evnt.DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, "ConvToWrk", detail);
        return result;
    }

    // perTarget(entry, its owner block) for the entries in order that evnt's model still
    // registers and that have an owner block (the others passed over), stopping at a failure.
    // 0 when every such entry succeeded; otherwise the failure, or 1 for a missing list or when
    // no entry was taken. Nothing is reported.
    template <class PerTarget>
    int ForPlaced(const CArticExpEvnt& evnt, PerTarget perTarget) const
    {
        if (!m_list) return 1;
        CArticWrk* model = ModelOf(evnt);
        int result = 1;
        for (CArticWrkEvnt* e : *m_list) {
            CArticWrkBlk* blk = Usable(model, e) ? OwnerOf(e) : nullptr;
            if (!blk) continue;
            result = perTarget(e, blk);
            if (result != 0) break;
        }
        return result;
    }

    // The model evnt edits: its intermediate model, else its working model.
    static CArticWrk* ModelOf(const CArticExpEvnt& evnt);
    // e is non-null and, when there is a model, still registered in it.
    static bool Usable(CArticWrk* model, CArticWrkEvnt* e);
    // e's block (e non-null).
    static CArticWrkBlk* OwnerOf(CArticWrkEvnt* e);
    // A time relative to a note: the low 32 bits of t plus offset as a signed 32-bit sum
    // (wrapping), at least 0.
    static std::int64_t RangeTime(std::int64_t t, std::int32_t offset)
    {
        const auto sum =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(t) + static_cast<std::uint32_t>(offset));
        return sum < 0 ? 0 : sum;
    }

private:
    // Every event made so far may be an entry.
    void Taken();

    std::unique_ptr<EvntList> m_list;
    std::uint64_t m_serialsBefore = 0;  // entries are events with a serial below this
};

class CArticExpTargetEvnt : public CArticExpEvnt {
public:
    using EvntList = CArticExpTargetList::EvntList;

    // The target list takes every non-null entry of targets (none for null).
    CArticExpTargetEvnt(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets);
    CArticExpTargetEvnt(const CArticExpTargetEvnt&) = delete;
    // The base's copy, then the target list (cleared, then copied: the same target events).
    // Written out because the list is copied through CopyEvntList, which a class may override
    // to keep its list in order (the stops sort theirs by key); a member copy would not.
    CArticExpTargetEvnt& operator=(const CArticExpTargetEvnt& src);
    ~CArticExpTargetEvnt() override;

    int ReLinkWrkEvntList(CArticWrk* wrk) override;

    virtual int GetWrkEvntList(EvntList** out) const;  // always 1
    virtual EvntList* GetWrkEvntList() const;
    // Takes list over as the target list.
    virtual void SetWrkEvntList(std::unique_ptr<EvntList> list);
    virtual void ClearEvntList();
    // Appends every non-null entry of list.
    virtual void CopyEvntList(const EvntList* list);
    virtual void DeleteEvntList();

protected:
    const CArticExpTargetList& Targets() const { return m_targets; }

private:
    CArticExpTargetList m_targets;
};

namespace qv::desc {
// The target list of a CArticExpTargetEvnt, read into and written from its list operations
// (read Last: no test for the "{" after the element count).
constexpr Arg Targets(Read read = Read::Always)
{
    return List<CArticExpTargetEvnt, &CArticExpTargetEvnt::GetWrkEvntList, &CArticExpTargetEvnt::CopyEvntList>(
        Kind::Targets, read);
}
} // namespace qv::desc
