// Root of a working model: tracks, the measure block and the event-position array.
//
// CArticWrk owns its tracks (and through them blocks and events), keeps the measure block
// (block 0 of track 0: time signatures, key signatures, tempo) for the measure arithmetic,
// and maps every event number to the place of its event through an array of CArticPos.
// It hands out track and event numbers, walks events in number order (time order across
// tracks after Renumber), renumbers, merges, re-assigns track numbers for output and copies
// whole models. The engine front keeps three per conversion; every engine subsystem reads
// them through this class.
//
// Ownership and links:
// - Events in block lists belong to their blocks. An event registered while it sits in no block
//   (a detached event: no owner block and no list position, such as the placeholders of
//   CArticWrkUtil::ReLinkEvntList2) belongs to the model that registered it: Clear and the
//   destructor delete it, ResetAllEvntPos and ClearEvntPosArray(1) may. Whoever holds it in a
//   list of its own never deletes it. When its registration is blanked or overwritten by a
//   call (ResetEvntPos), it goes back to the caller.
// - An event is registered in one model at most; it knows that model and unregisters itself
//   when it dies, so no record ever holds a freed event.
// - A stored list position is followed only through the record's event: the number resolves
//   when the event's own track, block and list positions are those stored and each is a node
//   of the list that holds it in this model.
// - Links between events (SeqWrkEvnt, ProcWrkEvnt, ChordFirstEvnt, chord and harmony lists),
//   which may point into other models, are two-way: when either event dies the link goes on
//   both sides (CArticWrkEvnt).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "base/PtrArray.h"
#include "work/CArticCells.h"
#include "work/CArticWrkRegSet.h"
#include "work/CArticWrkRenumberMemo.h"
#include "work/CArticWrkSpareRecs.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CArticPos;
class CArticPref;
class CArticWrkBlk;
class CArticWrkCcIndex;
class CArticWrkEvnt;
class CArticWrkEvntMap;
class CArticWrkMeasRun;
class CArticWrkNavIndex;
class CArticWrkTrk;

// What the model's track list needs of a track (defined beside the model).
struct CArticWrkTrks {
    static void SetPos(CArticWrkTrk& trk, qv::Position pos);
    static qv::Position GetPos(const CArticWrkTrk& trk);
    static std::uint32_t No(const CArticWrkTrk& trk);
};

// The track list (counts, walks, Get by index, number or position, GetIndex, Find, insertions
// that store the track's position) is qv::OwningList's.
class CArticWrk : public qv::Object, public qv::OwningList<CArticWrkTrk, CArticWrkTrks> {
    QV_DECLARE_CLASS(CArticWrk)

public:
    using TrkList = ElemList;
    using EvntList = qv::PtrList<CArticWrkEvnt>;
    using PosArray = qv::PtrArray<CArticPos>;
    using OutArray = CArticCells<std::int32_t>;

    // The greatest 64-bit time: no time.
    static constexpr std::int64_t kNoTime = INT64_MAX;
    // Highest event number a model registers; readers of event numbers refuse higher ones.
    static constexpr std::uint32_t kMaxEvntNo = 0xFFFFFF;

    CArticWrk();
    CArticWrk(const CArticWrk&) = delete;
    ~CArticWrk() override;
    // Clear, then full copies of the source's tracks (events keep their numbers), MaxPartNum.
    CArticWrk& operator=(const CArticWrk& src);

    // Measure arithmetic (0 done, 1 without measure block).
    virtual int GetEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out);
    virtual int GetEvntMeas(std::int64_t t, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick);
    // Work-data text of every track.
    virtual int GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult);
    // Numbers the events 0 up in walk order (block events, then the detached ones in number
    // order) and registers each anew. On a model unchanged since a renumbering that registered
    // every event (no cell or list edit counted since), the numbers and records would come out
    // as they are: that call only answers its result again.
    virtual int Renumber();
    virtual int SortTrkList();
    virtual int MergeBlk();
    virtual int SetFngrInfo(CArticWrk* src);
    virtual int SetFngrInfo(qv::StringList& lines);
    virtual int SetPortChNum(CArticPref* pref);
    virtual int UsedPortCh(std::uint32_t port, std::uint32_t ch);
    // Reports through the error store and the error dialog, every time it is called.
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                            const qv::ByteString& function, const qv::ByteString& detail);

    // Track list.
    virtual int NewTrk(std::uint8_t kind, CArticWrkTrk** out);
    virtual CArticWrkTrk* NewTrk(std::uint8_t kind);
    virtual int GetOrigTrk(std::uint32_t origTrkNo, CArticWrkTrk** out);
    virtual CArticWrkTrk* GetOrigTrk(std::uint32_t origTrkNo);
    virtual CArticWrkTrk* GetOrigTrk(std::uint32_t orgTrkId, std::uint32_t orgBlkId, std::uint32_t origPort,
                                     std::uint32_t origCh);
    virtual CArticWrkTrk* GetOrigTrk(std::uint32_t orgTrkId, std::uint32_t origPort, std::uint32_t origCh);
    virtual int GetOrigTrkIndex(std::uint32_t origTrkNo);
    virtual std::uint32_t GetTrkNo(int index);
    virtual std::uint32_t GetBlkNo(int trkIndex, int blkIndex);
    virtual std::uint32_t GetWorksTrkNo(int index);
    virtual std::uint32_t GetWorksBlkNo(int trkIndex, int blkIndex);
    virtual qv::ByteString GetWorksBlkName(int trkIndex, int blkIndex);
    // After the last track whose number is not greater (at the head when none is).
    virtual qv::Position Sort(CArticWrkTrk* trk);
    // Unlinks without deleting; 1 when unlinked (pos then null), 0 when not found.
    int Remove(CArticWrkTrk* trk, qv::Position start) { return OwningList::Remove(trk, start); }
    int Remove(qv::Position& pos);
    virtual int GetTrkList(TrkList** out);
    virtual TrkList* GetTrkList();
    virtual std::int64_t GetStartTime();
    virtual std::int64_t GetEndTime();
    virtual void Clear();
    virtual std::uint32_t GetEvntNum();
    virtual int GetMeasBlk(CArticWrkBlk** out);
    virtual CArticWrkBlk* GetMeasBlk();
    virtual void SetMeasBlk(CArticWrkBlk* blk);

    // Event-position array.
    virtual int GetEvntPosArray(PosArray** out);
    virtual PosArray* GetEvntPosArray();
    virtual int GetOutArray(std::uint32_t no, OutArray** out);
    virtual OutArray* GetOutArray(std::uint32_t no);
    // Registers an event under its number (0, 1 on a conflict, reported once per event; also
    // for a number above kMaxEvntNo and for an event registered in another model).
    virtual int SetEvntPos(CArticWrkEvnt* evnt);
    // SetEvntPos for an event whose owner's track and block positions are trk and blk (a block
    // linking a run of its own events reads them once).
    int SetEvntPosAt(CArticWrkEvnt* evnt, qv::Position trk, qv::Position blk);
    // Blanks the record of number n (positions and events) without freeing the cell.
    virtual int ResetEvntPos(std::uint32_t n);
    // Points the record of the event's number at its current list positions.
    virtual int ResetEvntPos(CArticWrkEvnt* evnt);
    virtual int ResetAllEvntPos();
    // 0 with the stored events of number n, 1 for an empty or outside cell.
    virtual int GetEvntPos(std::uint32_t n, CArticWrkEvnt** evnt, CArticWrkEvnt** ref);
    virtual int GetEvntPos(std::uint32_t n, CArticWrkEvnt** evnt);
    // 0 with the record of a registered event, 1 otherwise (out then null).
    virtual int GetEvntPos(CArticWrkEvnt* evnt, CArticPos** pos);
    // 1 when some record's work event is evnt (the pointer is never dereferenced). Records are
    // changed through the model only: the array and records handed out are for reading.
    virtual int IsEvntPos(CArticWrkEvnt* evnt);
    virtual int DeleteEvntPos(CArticWrkEvnt* evnt);
    virtual int DeleteEvnt(CArticWrkEvnt* evnt);
    // Blanks every record that holds the event (a dying event calls it); 0 when one did.
    int DropEvnt(CArticWrkEvnt* evnt);
    // For a dying event registered here: while ClearAll deletes the tracks, notes that it left
    // (true; the event then forgets the model); false when it must call DropEvnt.
    bool NoteDied(const CArticWrkEvnt* evnt)
    {
        if (!m_clearing || m_died.size() == m_died.capacity()) return false;
        m_died.push_back(evnt);
        return true;
    }
    // 1 with the event found through the stored list positions of number n.
    virtual int GetEvntInEvntPosArray(std::uint32_t n, CArticWrkEvnt** out);
    // flag set: only the resolution counts; clear: falls back to the stored work event.
    virtual CArticWrkEvnt* GetEvntInEvntPosArray(std::uint32_t n, int flag);
    // GetEvntInEvntPosArray(n, 1) when that is a note-on, else null. The stored event's status
    // is read first (a stored event is alive), so other events cost no walk through the lists;
    // walks by number over an unchanged model are answered from the resolved navigation index.
    CArticWrkEvnt* GetNoteOnInEvntPosArray(std::uint32_t n);
    // GetNoteOnInEvntPosArray by the stored positions alone: no index is read, built or charged.
    CArticWrkEvnt* GetNoteOnPlain(std::uint32_t n) const;
    virtual CArticWrkEvnt* GetEvntBySeqEvnt(std::uint32_t no);
    virtual CArticWrkEvnt* GetEvntByEvntNo(std::uint32_t no);

    // Up to count note-ons of selected tracks from number *at on (forward) or down, nearest
    // first, into out, as a walk by number over GetEvntInEvntPosArray(n, 1) finds them; *at
    // becomes the number after (before) the last one looked at. -1 (nothing done) unless the
    // navigation index answers; else how many were found, fewer only past the end.
    int GetSelNotesNear(std::int64_t* at, bool forward, int count, CArticWrkEvnt** out);

    // Navigation by event number (filter: note-ons only).
    virtual int GetAreaWrkEvntInEvntPosArray(std::int64_t t1, std::int64_t t2, int filter, EvntList* list);
    // The same window appended to out, storage the caller keeps (no allocation per event).
    int GetAreaWrkEvnts(std::int64_t t1, std::int64_t t2, int filter, std::vector<CArticWrkEvnt*>* out);
    virtual int GetSameMeasWrkEvntInEvntPosArray(std::uint32_t meas, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetFirstEvntInEvntPosArray(int filter);
    virtual int GetFirstEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetFirstMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter);
    virtual CArticWrkEvnt* GetFirstMeasEvntInEvntPosArray(std::int64_t t, int filter);
    virtual CArticWrkEvnt* GetFirstMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter);
    virtual CArticWrkEvnt* GetLastEvntInEvntPosArray(int filter);
    virtual int GetLastEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetLastMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter);
    virtual CArticWrkEvnt* GetLastMeasEvntInEvntPosArray(std::int64_t t, int filter);
    virtual CArticWrkEvnt* GetLastMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter);
    virtual int GetNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out);
    virtual int GetNextEvntInEvntPosArray(std::uint32_t no, int filter, CArticWrkEvnt** out);
    virtual int GetNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter);
    virtual CArticWrkEvnt* GetNextEvntInEvntPosArray(std::uint32_t no, int filter);
    virtual int GetPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out);
    virtual int GetPrevEvntInEvntPosArray(std::uint32_t no, int filter, CArticWrkEvnt** out);
    virtual int GetPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter);
    virtual CArticWrkEvnt* GetPrevEvntInEvntPosArray(std::uint32_t no, int filter);
    virtual int GetWrkNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out);
    virtual int GetWrkNextEvntInEvntPosArray(std::uint32_t no, int filter, CArticWrkEvnt** out);
    virtual int GetWrkNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetWrkNextEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter);
    virtual CArticWrkEvnt* GetWrkNextEvntInEvntPosArray(std::uint32_t no, int filter);
    virtual int GetWrkPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out);
    virtual int GetWrkPrevEvntInEvntPosArray(std::uint32_t no, int filter, CArticWrkEvnt** out);
    virtual int GetWrkPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter, EvntList* list);
    virtual CArticWrkEvnt* GetWrkPrevEvntInEvntPosArray(std::uint32_t no, std::uint32_t n, int filter);
    virtual CArticWrkEvnt* GetWrkPrevEvntInEvntPosArray(std::uint32_t no, int filter);
    virtual int GetNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetNextTimeInEvntPosArray(std::int64_t t, int filter);
    virtual int GetWrkPrevRestInEvntPosArray(std::uint32_t no, std::int64_t* rest);
    virtual CArticWrkEvnt* GetWrkPrevChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap);
    virtual CArticWrkEvnt* GetWrkNextChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap);
    // Appends, from number 0 up, the note-ons of the selected tracks that sound in [a, b]: start
    // in it, end in it, or start before a and end after b; the walk ends at the first other
    // note-on that starts after b. 0 (nothing appended when b < a); 1 without array or list.
    int GetWrkHarmoInEvntPosArray(std::int64_t a, std::int64_t b, EvntList* list);
    // The resolvable event with the highest number below no that changes controller c and lies
    // before t; null when there is none or no lies beyond the array.
    CArticWrkEvnt* GetPrevCcInEvntPosArray(std::uint32_t no, std::int64_t t, std::uint8_t c);
    // no itself when beyond the array or free, else GetFreeEvntNo().
    virtual std::uint32_t GetFreeEvntNo(std::uint32_t no);
    // The first free number above MaxEvntNo, else the array size.
    virtual std::uint32_t GetFreeEvntNo();
    virtual int IsChangeEvntNo();
    virtual void ChangeEvntNo(int change);
    virtual int GetWrkNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetWrkNextTimeInEvntPosArray(std::int64_t t, int filter);
    virtual int GetEvnt(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt** out);
    virtual CArticWrkEvnt* GetEvnt(qv::Position trk, qv::Position blk, qv::Position evnt);
    virtual int GetMaxPartNum();
    virtual void SetMaxPartNum(int num);
    virtual int GetFng();
    virtual void SetFng(int fng);

    // Output track numbers, results and copies.
    virtual int AssignWrk();
    virtual int RestoreProb(CArticWrk* src);
    virtual int ClearExv();
    virtual int ClearExpStr();
    virtual int ClearPrmExp();
    virtual int ClearFngrInfo();
    virtual void CopyForCore(const CArticWrk& src);
    // Whether an event of a block carries fingering on a string (a copy for the core then
    // raises the fingering flag).
    bool HasFngrInfo() const;

    // Highest event number registered so far.
    std::uint32_t GetMaxEvntNo() const { return m_maxEvntNo; }
    // Work done by the navigation queries so far: cells looked at by the plain walks and nodes
    // and leaves visited in the indexes. Tests bound it instead of timing the queries.
    std::uint64_t GetNavSteps() const;
    // List nodes visited so far by Renumber, SortTrkList, MergeBlk and the copies into this
    // model, with the block sorts and merges they run. Tests bound it instead of timing them.
    std::uint64_t GetListSteps() const { return m_listSteps; }
    void AddListSteps(std::int64_t nodes) { m_listSteps += static_cast<std::uint64_t>(std::max<std::int64_t>(nodes, 0)); }
    // Counts a change that alters which event a cell resolves to or the walk order of the
    // block lists: a list position, owner, number or sequence link of an event registered here
    // or listed in a block here, or a track or block joining or leaving a list. It drops the
    // navigation indexes and the number maps; changes in other models leave them alone.
    void CountEdit() { ++m_editStamp; }
    // An event registered here changed its time, gate, status, measure or first data byte: the
    // navigation indexes rewrite its leaf (or drop themselves when the event is held in several
    // cells); the controller index notes it.
    void EvntValuesChanged(CArticWrkEvnt* evnt);

protected:
    // Deletes every track (DeleteTrkList too: the list itself is a member).
    virtual void ClearTrkList();
    virtual void CopyTrkList(const TrkList& src);
    virtual void DeleteTrkList();
    virtual void ClearEvntPosArray(int withEvents);
    virtual void DeleteEvntPosArray();
    virtual int MakeWrkEvntList(EvntList* list, int clone);
    virtual int RemakeEvntPosArray(EvntList* list);
    virtual void CopyTrkListForCore(const TrkList& src);
    virtual int DivWrkTrkList(TrkList* normal, TrkList* drum, TrkList* otherDrum);
    virtual int NormalAssign(TrkList* normal, int* used, int drums);
    virtual int DrumAssign(TrkList* drum, int* used);
    virtual std::uint32_t GetFreeDrumTrkNo(CArticWrkTrk* trk, int* used);
    virtual std::uint32_t GetFreeTrkNo(std::uint8_t kind);

private:
    // The stored record of cell n, null when empty or outside.
    CArticPos* Cell(std::uint32_t n) const;
    // Grows the array to cover n (steps of two cells).
    void GrowTo(std::uint32_t n);
    // SetEvntPosAt when cell n of the event's number holds a record: another number when
    // numbers may change, else refused (rec is kept for later registrations).
    [[gnu::noinline]] int SetEvntPosTaken(CArticWrkEvnt* evnt, CArticPos* rec);
    // Counts and reports a refused registration; 1.
    [[gnu::noinline, gnu::cold]] int RefuseEvntPos(CArticWrkEvnt* evnt);
    // GrowTo's step to grown cells when it needs more room or more than two cells.
    [[gnu::noinline]] void GrowOut(int grown);
    // Stores rec in cell n (which must be free) and keeps the pointer index.
    void PutCell(std::uint32_t n, CArticPos* rec);
    // Before a record is stored while m_maxEvntNo is 0: starts the controller index when no cell holds a record.
    [[gnu::noinline]] void FirstCell();
    // Frees cell n, deleting its record.
    void DropCell(std::uint32_t n);
    // The event of number n through its stored list positions; null when it does not resolve.
    // Read from the resolved navigation index while that is current, else ResolvePlain.
    CArticWrkEvnt* Resolve(std::uint32_t n) const;
    // The same, always following the stored positions (the index builds its leaves with it).
    CArticWrkEvnt* ResolvePlain(std::uint32_t n) const;
    // The resolved navigation index when it is built for the present cells and edits: its leaf
    // n then holds ResolvePlain(n) and whether that is a note-on. Null otherwise.
    const CArticWrkNavIndex* CurrentResolvedIndex() const;
    bool IsSelected(CArticWrkEvnt* evnt) const;
    // Fills the record from the event's list positions with the event as work and reference event.
    void FillRecord(CArticPos* rec, CArticWrkEvnt* evnt);
    // A new record filled as FillRecord fills one; null when it cannot be made.
    // Called after (before) the record of cell n was set (is changed or freed).
    void IndexRecord(std::uint32_t n);
    // IndexRecord for rec, the record in cell n (null: none).
    void IndexRecord(std::uint32_t n, CArticPos* rec);
    void UnindexRecord(std::uint32_t n);
    // Navigation walks: dir +1 over the numbers above no, -1 over those below.
    CArticWrkEvnt* NthMatch(std::uint32_t no, std::uint32_t n, int filter, int dir, bool selectedOnly);
    int NextMatches(std::uint32_t no, std::uint32_t n, int filter, EvntList* list, int dir, bool selectedOnly);
    // The first (dir +1) or last (dir -1) selected event of measure meas that passes the filter.
    CArticWrkEvnt* InMeas(std::uint32_t meas, int filter, int dir);
    // The same from start to end (ticks), the window of MeasWindow.
    CArticWrkEvnt* InWindow(std::int64_t start, std::int64_t end, int filter, int dir);
    // First and last tick of the measure that holds t, each lowered by offset when not below it.
    bool MeasWindow(std::int64_t t, std::int64_t offset, std::int64_t* start, std::int64_t* end);
    CArticWrkEvnt* NextByTime(std::int64_t t, int filter, bool selectedOnly);
    // Every event in a block list of this model.
    std::unordered_set<const CArticWrkEvnt*> BlockEvents() const;
    // Deletes the records, the tracks and the detached events. The records are freed first in
    // one pass that reads no event; an event that dies with the tracks notes that it left the set
    // of held events (m_died) as it dies, and the events left in it then are told they are
    // registered here no more. Meanwhile the model answers as an empty one (no cell holds a
    // record).
    void ClearAll();
    // Tells every held event it is registered here no more and empties the set.
    void ForgetHeld();
    // Empties every cell, handing its record to the spare records without reading it; the set
    // of held events stays as it is.
    void FreeRecords();
    // Renumber's registration of list (the walk order) when every record of the cells is the
    // record of a distinct event of list, held in the cell of its number and carrying no host
    // event: each record moves to the cell of the event's new number and is refilled, with the
    // same cells, records, registrations and array size as RemakeEvntPosArray would leave.
    // False, with nothing changed, when the cells are otherwise (or list is empty).
    bool RenumberKept(EvntList& list);
    // Puts one block list into the order of the block's Sort; true when an event moved.
    bool SortPass(EvntList* list);

    // The navigation index reads the cells.
    friend class CArticWrkNavIndex;
    // A measure run opens and closes on the model (m_measRun).
    friend class CArticWrkMeasRun;

    // Indexes of the cells for the navigation walks (CArticWrkNavIndex): "resolved" over the
    // events found through the stored list positions, "stored" over the stored work events.
    using NavIndex = CArticWrkNavIndex;
    using NavIndexPtr = std::unique_ptr<CArticWrkNavIndex>;
    // The index when it is current, else null: the caller walks the cells and reports the
    // cells it looked at (Charge), which builds the index once the walks have cost more.
    NavIndex* UseIndex(NavIndexPtr& slot, bool stored);
    void Charge(NavIndexPtr& slot, std::int64_t cells);
    // As UseIndex, for a walk known to look at `cells` cells: when that walk would bring the
    // walks' cost past building the index (Charge would build right after it), builds it
    // instead and returns it.
    NavIndex* UseIndexBefore(NavIndexPtr& slot, bool stored, std::int64_t cells);
    // Whether walks of `debt` cells cost more than building the index.
    bool PastBuildCost(std::int64_t debt) const;
    void BuildIndex(NavIndex& index);  // builds it as current
    // The cache audit's check of an index about to answer: every kEvery-th use, the next few
    // leaves against the cells.
    void AuditNavIndex(const NavIndex& index) const;
    // For a check of the cache audit that walks `cells` cells: due every kEvery-th use, and
    // rarer as the walk grows, so that checks cost a few cells per use whatever the model's size.
    static bool AuditDue(std::uint32_t& uses, std::int64_t cells);
    // GetPrevCcInEvntPosArray as the walk down the cells finds it; *walked (when given) grows by
    // the cells looked at.
    CArticWrkEvnt* PrevCcWalk(std::uint32_t no, std::int64_t t, std::uint8_t c, std::int64_t* walked) const;
    // How many cells hold evnt, counted over the cells (the set of held events answers it).
    std::uint32_t CellsHolding(const CArticWrkEvnt* evnt) const;
    // Whether renumbering would leave the numbers and cells as they are: every event of the walk
    // order holds its place in it as its number and the cell of that number, and no cell beyond
    // holds a record. Reads only (the list steps the walk counts are taken back).
    bool RenumberKeeps();

    // Maps from event number (or the sequence partner's number) to the first event of the block
    // lists with it, for GetEvntByEvntNo and GetEvntBySeqEvnt (CArticWrkEvntMap); used as
    // UseIndex and Charge above.
    using EvntMapPtr = std::unique_ptr<CArticWrkEvntMap>;
    CArticWrkEvntMap* UseMap(EvntMapPtr& slot, bool bySeq);
    void ChargeMap(EvntMapPtr& slot, std::int64_t steps);
    CArticWrkEvnt* FindByNo(EvntMapPtr& slot, bool bySeq, std::uint32_t no);

    CArticWrkBlk* m_measBlk = nullptr;
    CArticWrkMeasRun* m_measRun = nullptr;  // the open measure run, if any
    bool m_clearing = false;  // ClearAll is deleting the tracks
    std::unique_ptr<PosArray> m_evntPosArray;
    std::uint32_t m_evntNum = 0;
    int m_changeEvntNo = 0;
    int m_maxPartNum = 16;
    std::uint32_t m_maxEvntNo = 0;
    int m_fng = 0;
    // The work events the cells' records hold, with the number of cells holding each (IsEvntPos).
    CArticWrkRegSet m_evntIndex;
    // Counts every change of a cell or record; with m_editStamp and the selection of their
    // tracks it tells whether a navigation index is current.
    std::uint64_t m_cellStamp = 0;
    std::uint64_t m_editStamp = 0;  // CountEdit
    std::uint64_t m_navWalked = 0;  // cells of the plain navigation walks
    std::uint64_t m_listSteps = 0;  // GetListSteps
    std::uint64_t m_refusedRegs = 0;  // registrations SetEvntPos refused
    CArticWrkRenumberMemo m_renumbered;
    CArticWrkSpareRecs m_spareRecs;  // records of emptied cells, for the next registrations
    std::vector<const CArticWrkEvnt*> m_died;  // ClearAll: held events that died (room kept)
    NavIndexPtr m_resolvedIndex;
    NavIndexPtr m_storedIndex;
    std::vector<std::uint32_t> m_windowCells;  // scratch of the time-window query, kept for its storage
    std::vector<CArticWrkEvnt*> m_windowEvnts;  // scratch of the list form of that query
    EvntMapPtr m_noMap;
    EvntMapPtr m_seqMap;
    std::unique_ptr<CArticWrkCcIndex> m_ccIndex;
};
