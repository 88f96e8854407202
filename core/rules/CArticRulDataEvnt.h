// Event variable of a rule set (_thisEvnt, _evntN) and entry of the event arrays.
//
// An event variable designates one work event: bound directly (the runner binds the set's
// _thisEvnt to the note being run, search steps bind their event outputs), or following
// another event variable with a navigation code ("#evnt1:_thisEvnt.Pre"), in which case the
// chain is resolved afresh on every read. Reads of a missing event, and of the fingering
// members of a note without fingering, give 0 and mark the current note of the owner's rule
// set as failed (its Err cell under the set's number). A chain that comes back to a variable
// it has already passed designates nothing.
#pragma once

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulData.h"
#include "work/CArticWrkOrder.h"

#include <cstdint>

class CArticWrkEvnt;

// Final, so that the member reads of the evaluation call the event getters directly.
class CArticRulDataEvnt final : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataEvnt)
    QV_DECLARE_RULDATA_KIND(kEvnt)

public:
    // Event number meaning "no event".
    static constexpr std::uint32_t kNoEvntNo = 0x7FFFFFFF;

    // Binds evnt as a note (SetEvnt(evnt, 1)).
    explicit CArticRulDataEvnt(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0,
                               CArticWrkEvnt* evnt = nullptr);
    // Unbound, following dataEvnt with the navigation code.
    CArticRulDataEvnt(CArticRulSet* owner, std::uint32_t dataNo, CArticRulDataEvnt* dataEvnt,
                      std::uint8_t dataType);
    // Binds the source's event as a note, then follows what the source follows.
    CArticRulDataEvnt& operator=(const CArticRulDataEvnt& src);
    ~CArticRulDataEvnt() override = default;

    // The designated event. The out form reads with the error flag set and returns 1 when an
    // event results; with errFlag set, no event marks the current note as failed.
    virtual int GetEvnt(CArticWrkEvnt** out);
    // A bound event is answered in line; final, so the runner's reads are not dispatched.
    virtual CArticWrkEvnt* GetEvnt(int errFlag) final { return m_evnt ? m_evnt : GetUnboundEvnt(errFlag); }
    // Neighbours of the designated event (same block and string; selected tracks; all tracks).
    virtual int GetNext(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetNext(int errFlag);
    virtual int GetPrev(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetPrev(int errFlag);
    virtual int GetWrkNext(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetWrkNext(int errFlag);
    virtual int GetWrkPrev(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetWrkPrev(int errFlag);
    virtual int GetAllNext(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetAllNext(int errFlag);
    virtual int GetAllPrev(CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetAllPrev(int errFlag);

    // Members of the designated event (0 when none; fingering members 0 without fingering).
    virtual std::int64_t GetTime();
    virtual std::int64_t GetGateTime();
    virtual std::uint8_t GetNote();
    virtual std::uint8_t GetVelo();
    virtual std::uint8_t GetGen();
    virtual std::uint8_t GetFng();
    virtual std::int32_t GetPos();
    virtual std::int8_t GetCho();
    virtual double GetProb(std::int32_t setNo);  // the event's result for that rule set
    virtual std::int32_t GetOut(std::int32_t setNo);

    // Event numbers of the designated and navigated events; kNoEvntNo when there is none.
    virtual std::uint32_t GetWrkEvntNo(int errFlag);
    virtual std::uint32_t GetNextWrkEvntNo(int errFlag);
    virtual std::uint32_t GetPrevWrkEvntNo(int errFlag);
    virtual std::uint32_t GetWrkNextWrkEvntNo(int errFlag);
    virtual std::uint32_t GetWrkPrevWrkEvntNo(int errFlag);
    virtual std::uint32_t GetAllNextWrkEvntNo(int errFlag);
    virtual std::uint32_t GetAllPrevWrkEvntNo(int errFlag);

    virtual std::uint8_t GetDataType() const;
    virtual int GetDataEvnt(CArticRulDataEvnt** out) const;  // 1 when following a variable
    virtual CArticRulDataEvnt* GetDataEvnt() const;
    // The Err cell of the owner's current note under the owner's set number (0 when any of
    // them is missing or the number is negative).
    virtual int GetErrInfo();

    // Binds evnt directly; with noteOnly set, an event that is not a note-on leaves it unbound.
    // In line: the shared arrays, the runner and the steps bind on every store.
    virtual void SetEvnt(CArticWrkEvnt* evnt, int noteOnly) final
    {
        m_evnt = evnt && noteOnly && !CArticWrkOrder::IsNoteOn(evnt) ? nullptr : evnt;
        m_dataEvnt = nullptr;
        m_dataType = 0;
    }
    virtual void SetDataType(std::uint8_t dataType);
    // Unbinds and follows dataEvnt (with the code, or code 0).
    virtual void SetDataEvnt(CArticRulDataEvnt* dataEvnt, std::uint8_t dataType);
    virtual void SetDataEvnt(CArticRulDataEvnt* dataEvnt);
    // Hands the owner the variable's name ("thisEvnt", "evnt3") as its error text, then
    // SetErrInfo(1).
    virtual void SetErrStrInfo();
    // Writes value into the Err cell that GetErrInfo reads.
    virtual void SetErrInfo(int value);

    // The event a navigation code (1-7) designates, starting from this variable's event; null
    // for any other code.
    CArticWrkEvnt* GetNavEvnt(int code, int errFlag)
    {
        return code == rul::kNavSelf ? GetEvnt(errFlag) : GetNeighbourEvnt(code, errFlag);
    }
    // The value of an event member (member codes of the rule language; Prob and Cre take the
    // rule-set number from data), read with the error flag set. 0 when code is a member
    // code, 1 (out untouched) otherwise.
    int GetMember(int code, double data, double* out);
    // GetMember on evnt, the event GetEvnt(1) has just answered (null: none), without
    // resolving it again.
    int GetMemberOf(CArticWrkEvnt* evnt, int code, double data, double* out);
    // Whether GetMember reads code (a member code).
    static bool IsMemberCode(int code);
    // The event bound to the variable itself (null for a following variable or none): the
    // event GetEvnt answers at once.
    CArticWrkEvnt* GetBoundEvnt() const { return m_evnt; }
    // Bound to an event and following nothing, with code 0: as SetEvnt(event, 1) leaves a
    // variable for a note.
    bool IsPlainlyBound() const { return m_evnt && !m_dataEvnt && m_dataType == 0; }

private:
    // GetEvnt of a variable that is not bound.
    CArticWrkEvnt* GetUnboundEvnt(int errFlag);
    // GetNavEvnt for any code but rul::kNavSelf.
    CArticWrkEvnt* GetNeighbourEvnt(int code, int errFlag);
    CArticWrkEvnt* Resolve(int errFlag);
    CArticWrkEvnt* CurrentEvnt() const;
    std::uint32_t EvntNoOf(const CArticWrkEvnt* evnt) const;

    CArticWrkEvnt* m_evnt = nullptr;          // not owned
    std::uint8_t m_dataType = 0;
    CArticRulDataEvnt* m_dataEvnt = nullptr;  // not owned
    bool m_resolving = false;
};
