// One event of the engine's working song model.
//
// A work event is a MIDI channel event (status byte with channel nibble 0; the channel belongs
// to the track), a meta event (0xFF), a system-exclusive message (0xF0) or one of the packed
// parameter events (0x10 NRPN, 0x20 RPN, 0x30 voice), placed at a tick time (480 per quarter
// note) and a musical position. Besides the MIDI content it carries what the rule engine and the
// expression stages attach to a note: sparse result cells per rule-set number, ten scratch
// values, fingering, chord and harmony links, accumulated shifts and links to its copies.
//
// Events live in the time-ordered list of one CArticWrkBlk, which deletes them; the work model
// (CArticWrk) registers each under its event number. An event registered without a block is
// owned by the model that registered it (see CArticWrk). A registered event knows its model and
// unregisters itself when it dies. The links to other events (SeqWrkEvnt, ProcWrkEvnt,
// ChordFirstEvnt, the chord and harmony lists) are two-way: when either event dies the link is
// cleared on the other side. The editing toolkit (CArticWrkUtil), the rule engine and the text
// writers and readers all work through this class.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/SlotPool.h"
#include "work/CArticCells.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticWrkLinkedBy.h"
#include "work/CArticMeas.h"
#include "work/CArticPrmExp.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

// The plain fields of an event in one record (CArticWrkEvnt::Get / Set).
struct _WRK_EVNT {
    std::uint8_t Status = 0;
    std::uint8_t Post1 = 0;
    std::uint8_t Post2 = 0;
    std::uint8_t Post3 = 0;
    std::uint8_t Post4 = 0;
    std::uint32_t Meas = 0;
    std::uint32_t Beat = 0;
    std::uint32_t Tick = 0;
    std::int64_t Time = 0;
    std::int64_t Gate = 0;
    std::uint8_t MetaType = 0;
    std::uint32_t Length = 0;
    std::uint8_t* Data = nullptr;
};

using CArticWrkEvntList = qv::PtrList<CArticWrkEvnt>;

// Events come from a pool of their own (SlotPool): a conversion makes and deletes them by the
// hundred thousand.
class CArticWrkEvnt final : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkEvnt)
    QV_POOLED_NEW(CArticWrkEvnt)
    friend class CArticWrk;  // keeps the link to the model the event is registered in
    friend class CArticWrkBlk;  // empties its list and its fired count at once (ClearEvntList)
    // Defined only by tests: changes a field without telling anyone (the cache audit's tests).
    friend struct CArticWrkEvntSilentEdit;

public:
    using IntCells = CArticCells<std::int32_t>;
    using ProbCells = CArticCells<double>;
    using LineCells = CArticCells<qv::StringList>;
    using PrmExpCells = CArticCells<CArticPrmExp>;

    static constexpr int kNoteInfoCount = 10;

    CArticWrkEvnt();
    // Neither constructor inserts the event into the block nor registers it.
    CArticWrkEvnt(CArticWrkBlk* owner, std::uint32_t evntNo);
    CArticWrkEvnt(const CArticWrkEvnt&) = delete;
    // Copies everything but EvntNo, Owner, PosEvnt, ErrKind and SeqEvntNo.
    CArticWrkEvnt& operator=(const CArticWrkEvnt& src);
    // Whether the event carries its message only: no note state, no links to other events, and
    // each table missing or as a new event has it (size 0, no cell).
    bool IsPlain() const;
    // A new event as the default constructor and operator= from src make it, for a src that
    // IsPlain (the copy then takes only the message and the outside and creation marks); null
    // when it cannot be made.
    static CArticWrkEvnt* NewPlainCopy(const CArticWrkEvnt& src);
    // Blanks the event's registrations in its model first and clears the links on both sides.
    ~CArticWrkEvnt() override;

    // --- Internal set-up -------------------------------------------------------------------
    virtual void Init();
    // Replaces the data block by a new one of len bytes (none for 0).
    virtual void CreateGmem(std::uint32_t len);
    // Copies len bytes (at most the block's length) into the block; nothing without a block.
    virtual void CopyGmem(const std::uint8_t* src, std::uint32_t len);
    // Frees the data block and clears MetaType; nothing without a block.
    virtual void DeleteGmem();
    // Measure block only: recomputes the times of the events from pos (null: the head) to the
    // end from their measure positions. 0 when the last event got a new time, else 1.
    virtual int CalcEvntTime(qv::Position& pos);
    virtual int GetEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out);
    // The time signature that governs the event at pos in its block (null: none): the nearest
    // earlier one that counts (GetTimeSig) or has no data bytes at all.
    virtual CArticWrkEvnt* GetPrevBeatEvnt(qv::Position pos);
    // The one rule for time signatures, used by the measure arithmetic and the condition
    // queries: a meta event of type 0x58 with a body of at least four bytes and a numerator
    // above 0 counts (true, with its numerator and beat length floor(1920 / denominator + 0.5);
    // null out-pointers skipped). Any other is passed over as if it were not there.
    bool GetTimeSig(std::uint32_t* numerator, std::uint32_t* beatLength) const;

    // --- Per-rule-set tables ---------------------------------------------------------------
    virtual void NewExvArray();
    virtual void NewSearchArray();
    virtual void NewProbArray();
    virtual void NewOutArray();
    virtual void NewErrArray();
    virtual void NewExpEvntListArray();
    virtual void DeleteExvArray();
    virtual void DeleteSearchArray();
    virtual void DeleteProbArray();
    virtual void DeleteOutArray();
    virtual void DeleteErrArray();
    virtual void DeleteExpEvntListArray();
    virtual void DeletePrmExpArray();
    // Nothing when either table is missing (CopyPrmExpArray creates its own first).
    virtual void CopyExvArray(const IntCells* src);
    virtual void CopySearchArray(const IntCells* src);
    virtual void CopyProbArray(const ProbCells* src);
    virtual void CopyOutArray(const IntCells* src);
    virtual void CopyErrArray(const IntCells* src);
    virtual void CopyExpEvntListArray(const LineCells* src);
    virtual void CopyPrmExpArray(const PrmExpCells* src);
    virtual void NewFngrInfo();
    virtual void DeleteFngrInfo();

    // --- Reading ---------------------------------------------------------------------------
    // 1 when the event has no owner or the owner has no model.
    virtual int GetEvntMeas(std::int64_t t, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick);
    virtual void Get(_WRK_EVNT& rec) const;
    virtual void GetMeas(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const;
    virtual std::int64_t GetTime() const { return m_time; }
    virtual std::int64_t GetGateTime() const { return m_gate; }
    // A count this thread moves at every change of an event's time, gate, status, measure or
    // first data byte (ValuesChanged), at every Init and when an event dies: a reader that finds
    // it where it left it knows that no event's time or status changed and none died on this
    // thread since.
    static std::uint64_t GetValueEdits() { return t_valueEdits; }
    virtual std::uint8_t GetStatus() const { return m_status; }
    virtual std::uint8_t GetPost1() const { return m_post1; }
    virtual std::uint8_t GetPost2() const { return m_post2; }
    virtual std::uint8_t GetPost3() const { return m_post3; }
    virtual std::uint8_t GetPost4() const { return m_post4; }
    virtual std::uint8_t GetMetaType() const { return m_metaType; }
    // Return the data length; type and data pointer through the out-pointers (null skipped).
    virtual std::uint32_t GetMeta(std::uint8_t* type, std::uint8_t** data) const;
    virtual std::uint32_t GetSys(std::uint8_t** data) const;
    // Cell n, 0 when the table is missing, n is beyond it or the cell is empty.
    virtual std::int32_t GetExv(std::uint32_t n) const;
    // In line: the rule loop reads them for every note and set.
    std::int32_t GetSearch(std::uint32_t n) const { return ReadCell(m_search.get(), n); }
    double GetProb(std::uint32_t n) const { return ReadCell(m_prob.get(), n); }
    virtual std::int32_t GetOut(std::uint32_t n) const;
    virtual std::int32_t GetErr(std::uint32_t n) const;
    // The Prob table for reading (null when missing); GetProb reads one of its cells.
    const ProbCells* GetProbCells() const { return m_prob.get(); }
    // The Searched table for reading (null when missing).
    const IntCells* GetSearchCells() const { return m_search.get(); }
    // 1 with the lines of cell n, 0 when there are none.
    virtual int GetExpEvntList(std::uint32_t n, qv::StringList** out) const;
    virtual qv::StringList* GetExpEvntList(std::uint32_t n) const;
    // index 0-9, kept by the caller
    virtual std::int32_t GetNoteInfo(int index) const final { return m_note ? m_note->noteInfo[index] : 0; }
    // The ten note-info slots GetNoteInfo reads; null while the event has no note state (every
    // slot reads 0). Once there they stay the event's slots until it dies.
    const std::int32_t* GetNoteInfoSlots() const { return m_note ? m_note->noteInfo : nullptr; }
    // 1 with the Out table, 0 when it is missing.
    virtual int GetOutArray(IntCells** out) const;
    virtual IntCells* GetOutArray() const { return m_out.get(); }
    virtual std::int32_t GetVceSet() const { return m_note ? m_note->vceSet : 0; }
    virtual std::int32_t GetVceOtherBlk() const { return m_note ? m_note->vceOtherBlk : 0; }
    virtual std::int32_t GetSelVce() const { return m_note ? m_note->selVce : 0; }
    // Non-zero for an event read from outside an event selection: the song keeps it as it was.
    virtual std::int32_t GetOutsideSel() const { return m_outsideSel; }
    virtual std::int32_t GetGraced() const { return m_note ? m_note->graced : 0; }
    virtual std::int32_t GetPbWhiten() const { return m_note ? m_note->pbWhiten : 0; }
    virtual CArticPrmExp* GetPrmExp(std::uint32_t n) const;
    virtual CArticWrkEvnt* GetSeqWrkEvnt() const { return m_seqWrkEvnt; }
    virtual std::uint32_t GetSeqEvntNo() const { return m_seqEvntNo; }
    virtual std::uint32_t GetPrmExpArraySize() const;
    virtual int GetPrmExpArrayExist() const;
    // 0 when the table exists or was made, 1 when it cannot be made.
    virtual int CreatePrmExpArray();
    virtual std::int32_t GetCreate() const { return m_create; }
    // SelTrk of the owner block's track; 0 without one.
    virtual std::int32_t GetSelTrk() const;
    virtual CArticWrkEvntList* GetChordEvntList() const { return m_note ? m_note->chordList.get() : nullptr; }
    virtual CArticWrkEvntList* GetHarmoEvntList() const { return m_note ? m_note->harmoList.get() : nullptr; }
    virtual CArticWrkEvnt* GetChordFirstEvnt() const { return m_chordFirstEvnt; }
    virtual std::int64_t GetTimeShift() const { return m_note ? m_note->timeShift : 0; }
    virtual std::int8_t GetKeyShift() const { return m_note ? m_note->keyShift : 0; }
    virtual CArticWrkEvnt* GetProcWrkEvnt() const { return m_procWrkEvnt; }

    // --- Writing ---------------------------------------------------------------------------
    // Stores every field of rec (Meas through CArticMeas::Set). Data bytes are copied unless
    // rec.Data is the event's own block (a record read with Get from this event).
    virtual void Set(const _WRK_EVNT& rec);
    // Set of the event's own record (Get) with Post1 to Post3 replaced, without the record.
    void SetValueBytes(std::uint8_t post1, std::uint8_t post2, std::uint8_t post3);
    // Measure position from time (measure block: only meta events other than time signatures).
    virtual void SetMeas(std::int64_t t);
    // What SetMeas(t) does to an event outside the measure block once the model's measure
    // arithmetic has answered meas, beat and tick for t.
    void SetMeasAt(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
    {
        const bool moved = meas != m_meas.meas || beat != m_meas.beat || tick != m_meas.tick;
        m_meas.Set(meas, beat, tick);
        if (moved) ValuesChanged();
    }
    // Position, then the time from it (measure block: this and every later event's time).
    virtual void SetMeas(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    // With recalc non-zero the measure position follows the time.
    virtual void SetTime(std::int64_t t, int recalc);
    virtual void SetGateTime(std::int64_t gate) { m_gate = gate; EditedFrom(m_time); }
    virtual void SetStatus(std::uint8_t status) { m_status = status; EditedFrom(m_time); KindChanged(); }
    virtual void SetPost1(std::uint8_t v)
    {
        m_post1 = v;
        ValuesChanged();
    }
    virtual void SetPost2(std::uint8_t v) { m_post2 = v; }
    virtual void SetPost3(std::uint8_t v) { m_post3 = v; }
    virtual void SetPost4(std::uint8_t v) { m_post4 = v; }
    virtual void SetMetaType(std::uint8_t type)
    {
        if (type != m_metaType) KindChanged();
        m_metaType = type;
    }
    // New data block holding a copy of len bytes of data (which may lie in the event's own
    // block; bytes past its end read as 0).
    virtual void SetMeta(std::uint8_t type, const std::uint8_t* data, std::uint32_t len);
    virtual void SetSys(const std::uint8_t* data, std::uint32_t len);
    // 1 when stored (or when a zero needs no cell), 0 when the table is missing or the cell
    // cannot be made (also for n = 0xFFFFFFFF, the set number -1).
    virtual int SetExv(std::uint32_t n, std::int32_t value);
    virtual int SetSearch(std::uint32_t n, std::int32_t value);
    // In line: the rule loop stores a result for every note and set. A cell crossing 0 tells
    // the owner block's count of fired events (CArticWrkFiredCount).
    int SetProb(std::uint32_t n, double value)
    {
        ProbCells* cells = m_prob.get();
        if (!cells || n == kNoSet || !cells->Grow(n)) return 0;
        double* cell = cells->GetAt(n);
        if (!cell && value == 0.0) return 1;  // a zero needs no cell
        return StoreProb(cell, n, value);
    }
    // SetProb of a cell the caller knows to be empty: no look for it.
    int SetUnheldProb(std::uint32_t n, double value)
    {
        ProbCells* cells = m_prob.get();
        if (!cells || n == kNoSet || !cells->Grow(n)) return 0;
        assert(!cells->GetAt(n));
        if (value == 0.0) return 1;  // a zero needs no cell
        return StoreProb(nullptr, n, value);
    }
    // Gives back the Prob table's unused room after a walk over the rule sets; answers unchanged.
    void FitProb();
    virtual int SetOut(std::uint32_t n, std::int32_t value);
    virtual int SetErr(std::uint32_t n, std::int32_t value);
    // Cell n takes the non-empty lines of lines. 1 when done, 0 for a missing table or lines.
    virtual int SetExpEvntList(std::uint32_t n, const qv::StringList* lines);
    virtual void SetNoteInfo(int index, std::int32_t value)
    {
        if (m_note || value != 0) NoteForWrite().noteInfo[index] = value;
    }
    virtual void SetVceSet(std::int32_t v) { SetNoteValue(&NoteState::vceSet, v); }
    virtual void SetVceOtherBlk(std::int32_t v) { SetNoteValue(&NoteState::vceOtherBlk, v); }
    virtual void SetSelVce(std::int32_t v) { SetNoteValue(&NoteState::selVce, v); }
    virtual void SetOutsideSel(std::int32_t v) { m_outsideSel = v; }
    virtual void SetGraced(std::int32_t v) { SetNoteValue(&NoteState::graced, v); }
    virtual void SetPbWhiten(std::int32_t v) { SetNoteValue(&NoteState::pbWhiten, v); }
    // Cell n takes rec (null empties it), deleting the record held before. 0 when stored;
    // 1 when the table cannot be made or n is 0xFFFFFFFF, and rec is then deleted.
    virtual int SetPrmExpArray(std::uint32_t n, std::unique_ptr<CArticPrmExp> rec);
    virtual void SetSeqWrkEvnt(CArticWrkEvnt* e);
    virtual void SetSeqEvntNo(std::uint32_t no) { m_seqEvntNo = no; }
    virtual void SetCreate(std::int32_t v) { m_create = v; }
    virtual void SetChordFirstEvnt(CArticWrkEvnt* e) { Relink(m_chordFirstEvnt, e); }
    virtual void SetTimeShift(std::int64_t v) { SetNoteValue(&NoteState::timeShift, v); }
    // Saturates at the ends of the 64-bit range.
    virtual void AddTimeShift(std::int64_t d);
    virtual void SetKeyShift(std::int8_t v) { SetNoteValue(&NoteState::keyShift, v); }
    // Saturates at -128 and 127.
    virtual void AddKeyShift(std::int8_t d);
    virtual void SetProcWrkEvnt(CArticWrkEvnt* e) { Relink(m_procWrkEvnt, e); }

    // --- Clearing: free every cell, size 0; 1, or 0 when the table is missing ----------------
    virtual int ClearExvArray();
    virtual int ClearSearchArray();
    virtual int ClearProbArray();
    virtual int ClearOutArray();
    virtual int ClearErrArray();
    virtual int ClearExpEvntListArray();
    virtual int ClearNoteInfo();
    virtual int ClearPrmExpArray();
    virtual int ClearFngrInfo();

    // --- Positions and links ---------------------------------------------------------------
    virtual qv::Position GetPosEvnt() const { return m_posEvnt; }
    // Event list position, the owner block's position in its track and the track's position in
    // the model; null where a link is missing. Null out-pointers are skipped.
    virtual void GetPos(qv::Position* trkPos, qv::Position* blkPos, qv::Position* evntPos) const;
    virtual void SetPosEvnt(qv::Position pos);
    // Blanks the registration under EvntNo in the model it is registered in (or, unregistered,
    // an empty record under EvntNo in the owner's model); 1 when there is none.
    virtual int DeleteEvntPos();
    // Takes the Prob, Out and Err tables of src; 1 for a null src.
    virtual int RestoreProb(const CArticWrkEvnt* src);
    virtual void ClearChordInfo();
    virtual void AddChordEvnt(CArticWrkEvnt* e);
    // Appends e unless it is already listed.
    virtual void AddHarmoEvnt(CArticWrkEvnt* e);
    // The copy made for the conversion core; ProcWrkEvnt leads back to the first model's event.
    virtual void CopyForCore(const CArticWrkEvnt& src);

    // --- Text and errors -------------------------------------------------------------------
    // Appends the event's work-data line; 0 when appended.
    virtual int GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult);
    // Records the event's work-data line in the error store (kind 5).
    virtual void SetErrMsgList();
    // Records and shows the error once in the event's life (ErrKind 0 -> 3).
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                            const qv::ByteString& function, const qv::ByteString& detail);

    // --- Identity --------------------------------------------------------------------------
    virtual int GetOwner(CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetOwner() const { return m_owner; }
    virtual std::uint32_t GetEvntNo() const { return m_evntNo; }
    // A number no other work event of the run had or will have: lists that keep events by
    // address tell a freed event from a later one at its address by it.
    std::uint64_t GetSerial() const { return m_serial; }
    // Every event made so far has a serial below this.
    static std::uint64_t SerialsIssued();
    virtual void SetEvntNo(std::uint32_t no);
    virtual void SetOwner(CArticWrkBlk* owner);
    // Measure block of the owning model; the status form always returns 1.
    virtual int GetWrkMeasBlk(CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetWrkMeasBlk() const;
    // Held in the event's note state (null while it has none), which lives as long as the
    // event: the address stays the event's.
    virtual CArticFngrInfo* GetFngrInfo() const
    {
        return m_note && m_note->hasFngr ? &m_note->fngr : nullptr;
    }
    virtual void SetFngrInfo(std::int32_t pos, std::uint8_t gen, std::uint8_t fng, std::int8_t cho);
    // Copies all five values; a null src changes nothing.
    virtual void SetFngrInfo(const CArticFngrInfo* src);
    // Only when a fingering record exists.
    virtual void SetOrgTrkID(std::uint32_t id);
    virtual std::uint8_t GetErrKind() const { return m_errKind; }
    virtual void SetErrKind(std::uint8_t kind) { m_errKind = kind; }

    // The model of the owner block's track; null when a link is missing.
    CArticWrk* GetWrk() const;
    // The model whose event-position array holds this event; null when none does.
    CArticWrk* GetRegWrk() const { return m_regWrk; }
    // Counts a change of list position, owner, number or sequence link in the model the event
    // is registered in and in its owner's model (their caches over many events compare it).
    void CountEdit();

private:
    static constexpr std::uint32_t kNoSet = 0xFFFFFFFF;  // the set number -1 is never a cell index

    // Cell n of a table; T() when the table is missing or the cell empty.
    template <class T>
    static T ReadCell(const CArticCells<T>* cells, std::uint32_t n)
    {
        if (!cells) return T();
        const T* v = cells->GetAt(n);
        return v ? *v : T();
    }
    // Stores value in cell n (zero: the value needs no cell when none is held). 1 when stored
    // or not needed, 0 for a missing table, the set number -1 or a cell that cannot be made.
    template <class T, class V>
    static int StoreCell(CArticCells<T>* cells, std::uint32_t n, const V& value, bool zero)
    {
        if (!cells || n == kNoSet) return 0;
        if (!cells->Grow(n)) return 0;
        if (zero && !cells->GetAt(n)) return 1;  // a zero needs no cell
        T* cell = cells->Put(n);
        if (!cell) return 0;
        *cell = value;
        return 1;
    }

    static std::uint64_t NextSerial();
    // A new table filled from src's when src has one (New... then Copy... of that table).
    template <class Cells>
    static void CopyTable(CArticCellsBox<Cells>& dst, const CArticCellsBox<Cells>& src)
    {
        if (!src) return;
        dst.Make();
        dst->CopyFrom(*src);
    }
    // The same for the Prob table, keeping the owner block's count of fired events.
    void CopyProb(const CArticWrkEvnt& src);
    // The owner block's count of fired events (CArticWrkFiredCount) includes this event while
    // m_firedCounted: from when it is seen listed in its owner's list until its owner or list
    // position changes or it dies. Join and Leave do nothing when it is already in (out).
    void JoinFired();
    void LeaveFired();
    // The rest of SetProb: value into cell (null: the cell n, made first).
    int StoreProb(double* cell, std::uint32_t n, double value);
    // Cell n of the Prob table went above 0 (up) or came back from above 0.
    void ProbFired(std::uint32_t n, bool up);
    // Adds (up) or takes back every cell above 0 in the owner block's count, when counted. Most
    // events hold no Prob cell: they pass here on every relink without a call.
    void CountFired(bool up)
    {
        if (m_firedCounted && m_prob && m_prob->GetExist() != 0) CountFiredCells(up);
    }
    void CountFiredCells(bool up);
    // Tells the owner block of a listed event that its time, gate or status changed, or
    // (relinked) that its list position or owner is being changed; tells the models through
    // ValuesChanged or CountEdit.
    void Edited(bool relinked = false);
    // Edited() after an edit in place that had the event at time `was`.
    void EditedFrom(std::int64_t was);
    // Tells the model the event is registered in that its time, gate, status, measure or first
    // data byte changed.
    void ValuesChanged();
    // GetValueEdits.
    static inline thread_local std::uint64_t t_valueEdits = 0;
    // Tells the block that lists this event that its kind (status, meta type), or for a time
    // signature or tempo event its data bytes, or for a time signature its measure position
    // changes.
    void KindChanged();
    // A time signature or tempo event (the kinds the block's tempo map lists).
    bool IsMapped() const;
    // After the data bytes or meta type changed: KindChanged when the event was (wasMapped) or
    // is a time signature or tempo event.
    void DataChanged(bool wasMapped);
    void CopyData(const CArticWrkEvnt& src);
    // Measure, time, gate, status, the four message bytes and the data block.
    void CopyMessage(const CArticWrkEvnt& src);
    // Voice flags, expression-parameter records, sequence link and creation mark.
    void CopyNoteState(const CArticWrkEvnt& src);
    void CopyFngr(const CArticWrkEvnt& src);
    // Recomputes the time of r from the measure position under the time signature s.
    static void CalcTimeFrom(CArticWrkEvnt* r, const CArticWrkEvnt* s);
    // Points a link field at partner, keeping the partners' lists of the events that link them.
    void Relink(CArticWrkEvnt*& field, CArticWrkEvnt* partner);
    void AddLinkFrom(CArticWrkEvnt* from);
    void RemoveLinkFrom(CArticWrkEvnt* from);
    // partner is dying: every link of this event to it goes.
    void ForgetPartner(const CArticWrkEvnt* partner);
    // Drops every link this event holds.
    void DropLinks();

    // The musical position; every event has one (1, 1, 0 until set).
    struct MeasPos {
        std::uint32_t meas = 1;
        std::uint32_t beat = 1;
        std::uint32_t tick = 0;
        // Null out-pointers are skipped.
        void Get(std::uint32_t* m, std::uint32_t* b, std::uint32_t* t) const
        {
            if (m) *m = meas;
            if (b) *b = beat;
            if (t) *t = tick;
        }
        void Set(std::uint32_t m, std::uint32_t b, std::uint32_t t)
        {
            meas = m;
            beat = b;
            tick = t;
        }
    };

    // What an event may carry for a note besides its message: zero or none until first set.
    // Held out of line, since most events of a conversion (the controller and pitch-bend
    // points) never carry any of it, and from a pool of its own.
    struct NoteState {
        QV_POOLED_NEW(NoteState)
    public:
        std::int32_t noteInfo[kNoteInfoCount] = {};
        std::int32_t vceSet = 0;
        std::int32_t vceOtherBlk = 0;
        std::int32_t selVce = 0;
        std::int32_t graced = 0;
        std::int32_t pbWhiten = 0;
        std::int8_t keyShift = 0;
        bool hasFngr = false;
        std::int64_t timeShift = 0;
        // The fingering record, valid while hasFngr (the string walks read it per note).
        CArticFngrInfo fngr;
        std::unique_ptr<CArticWrkEvntList> chordList;
        std::unique_ptr<CArticWrkEvntList> harmoList;
        std::unique_ptr<PrmExpCells> prmExp;
    };
    // The note state, made when missing; throws std::bad_alloc when it cannot be.
    NoteState& NoteForWrite() { return m_note ? *m_note : MakeNote(); }
    NoteState& MakeNote();
    // Stores v in a field of the note state; a zero needs none made.
    template <class F>
    void SetNoteValue(F NoteState::*field, F v)
    {
        if (m_note || v != 0) NoteForWrite().*field = v;
    }

    // Fields are ordered so that the event has no holes and fills three cache lines exactly (the
    // pool lays its slots on line boundaries): it is made many times over in a conversion (every
    // curve point is one). What the walks over whole blocks read of every event (time, gate,
    // note state, message bytes) and the model's registration lie in the first line; the Search
    // and Prob tables, which the rule loop reads for every note and set, share the last.
    CArticWrkBlk* m_owner = nullptr;
    qv::Position m_posEvnt = nullptr;
    std::int64_t m_time = 0;
    std::int64_t m_gate = 0;
    // Made on first use and kept until the event dies (Init empties it in place).
    std::unique_ptr<NoteState> m_note;
    std::uint8_t m_status = 0;
    std::uint8_t m_post1 = 0;
    std::uint8_t m_post2 = 0;
    std::uint8_t m_post3 = 0;
    std::uint8_t m_post4 = 0;
    std::uint8_t m_metaType = 0;
    std::uint8_t m_errKind = 0;
    bool m_firedCounted = false;
    CArticWrk* m_regWrk = nullptr;
    std::unique_ptr<std::uint8_t[]> m_data;
    const std::uint64_t m_serial = NextSerial();
    std::uint32_t m_dataLen = 0;
    std::uint32_t m_evntNo = 0;
    MeasPos m_meas;
    std::uint32_t m_seqEvntNo = 0xFFFFFFFF;
    std::int32_t m_outsideSel = 0;
    std::int32_t m_create = 0;
    // The six tables are there and empty in a new event (what Init leaves).
    CArticCellsBox<IntCells> m_exv{std::in_place};
    CArticCellsBox<IntCells> m_out{std::in_place};
    CArticCellsBox<IntCells> m_search{std::in_place};
    CArticCellsBox<ProbCells> m_prob{std::in_place};
    CArticCellsBox<IntCells> m_err{std::in_place};
    CArticCellsBox<LineCells> m_expEvntList{std::in_place};
    CArticWrkEvnt* m_seqWrkEvnt = nullptr;
    CArticWrkEvnt* m_chordFirstEvnt = nullptr;
    CArticWrkEvnt* m_procWrkEvnt = nullptr;
    // The events that link this one, once per link.
    CArticWrkLinkedBy m_linkedBy;
};
