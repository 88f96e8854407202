// One block of a work track: the time-ordered events of one part.
//
// A block owns its events, its condition lists (which time signature, key, tempo, pitch-bend
// range, expression, velocity and voice is in force) and the song host's track and block
// positions it was copied from. The editing toolkit inserts, moves and removes events through
// the list operations below, which keep each event's own list position and, with the
// registration flag, its entry in the work model's event-position array current.
// Block 0 of track 0 is the work model's measure block.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "base/PtrArray.h"
#include "work/CArticWrkFiredCount.h"

#include <cstdint>
#include <memory>

class CArticPos;
class CArticWrk;
class CArticWrkBlkIndex;
class CArticWrkTempoMap;
class CArticWrkCond;
class CArticWrkEvnt;
class CArticWrkTrk;
struct _WRK_EVNT;

// What the block's event list needs of an event (defined beside the block).
struct CArticWrkBlkEvnts {
    static void SetPos(CArticWrkEvnt& evnt, qv::Position pos);
    static qv::Position GetPos(const CArticWrkEvnt& evnt);
    static std::uint32_t No(const CArticWrkEvnt& evnt);
};

// The event list is a qv::OwningList; the insertions, moves and unlinking below are the
// block's own, as they keep the registration and the time index.
class CArticWrkBlk : public qv::Object, public qv::OwningList<CArticWrkEvnt, CArticWrkBlkEvnts> {
    QV_DECLARE_CLASS(CArticWrkBlk)

public:
    using EvntList = ElemList;
    using PosArray = qv::PtrArray<CArticPos>;

    CArticWrkBlk(CArticWrkTrk* owner, std::uint32_t blkNo);
    CArticWrkBlk(const CArticWrkBlk&) = delete;
    // Full copy: name, times, events (same numbers, appended and registered), host positions,
    // condition lists and voice; never the block numbers or OutVceSet.
    CArticWrkBlk& operator=(const CArticWrkBlk& src);
    ~CArticWrkBlk() override;

    // Replaces the host positions by copies of src's cells (same indexes).
    virtual void CopyPosArray(const PosArray* src);
    // Appends the block line and every event's line of the work-data text.
    virtual int GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult);
    // Inserts every event (or a copy of it when clone is set) into list in time order.
    virtual int MakeWrkEvntList(EvntList* list, int clone);

    // Counts, walks, Get by index, number or position, GetIndex and Find are qv::OwningList's
    // (a position this list does not hold reads as nothing).
    using OwningList::GetPos;
    // Host track and block position stored at index (both null when there is none).
    virtual void GetPos(std::uint32_t index, qv::Position& trk, qv::Position& blk) const;

    // Insertions return the new list position (null for a position this list does not hold)
    // and set the event's PosEvnt; a non-zero flag also registers the event in the work model.
    virtual qv::Position AddHead(CArticWrkEvnt* evnt, int flag);
    virtual qv::Position AddTail(CArticWrkEvnt* evnt, int flag);
    // Time order; a note-on goes before same-time note-ons with higher note numbers.
    virtual qv::Position Sort(CArticWrkEvnt* evnt, int flag);
    // Sort(evnt, flag) for an event sorted in after prev (an event of this list) and not going
    // before it: while the list is in time order, found by a walk forward from prev, so that a
    // time-ordered run costs one pass over its window.
    qv::Position SortNext(CArticWrkEvnt* prev, CArticWrkEvnt* evnt, int flag);
    // Moves the events of run (in time order, in no list) into this list, the first as Sort and
    // each later one as SortNext after the one before puts it; while the time index stays
    // current the run is walked and linked without looking the index up again for each event
    // (each event's node moving from run into the list), and only some of its times take a new
    // index entry.
    // With number, each first takes a free event number of the model. False when an event
    // cannot be linked: it is deleted and the rest stay in run.
    bool SortRun(EvntList& run, int flag, bool number);
    // Re-sorts an event of this list after a time change and re-registers it.
    virtual qv::Position Move(CArticWrkEvnt* evnt);
    // Before every event of the same time.
    virtual qv::Position SortBefore(CArticWrkEvnt* evnt, int flag);
    virtual qv::Position InsertAfter(qv::Position pos, CArticWrkEvnt* evnt, int flag);
    virtual qv::Position InsertBefore(qv::Position pos, CArticWrkEvnt* evnt, int flag);
    virtual qv::Position MoveAfter(qv::Position pos, CArticWrkEvnt* evnt, int flag);
    virtual qv::Position MoveBefore(qv::Position pos, CArticWrkEvnt* evnt, int flag);
    // Unlinking never deletes the event nor touches the event-position array; an event this
    // block owned is left without owner.
    virtual int Remove(CArticWrkEvnt* evnt, qv::Position start);
    virtual void Remove(qv::Position pos);
    virtual void RemoveAll();
    virtual int GetEvntList(EvntList** out);
    virtual EvntList* GetEvntList() { return GetElemList(); }
    virtual int HaveNote() const;

    virtual int GetOwner(CArticWrkTrk** out) const;
    virtual CArticWrkTrk* GetOwner() const { return m_owner; }
    virtual int GetWrk(CArticWrk** out) const;
    virtual CArticWrk* GetWrk() const;
    virtual std::uint32_t GetBlkNo() const;
    virtual void SetBlkNo(std::uint32_t no);
    virtual std::int64_t GetMinTime() const;
    virtual void SetMinTime(std::int64_t t);
    virtual std::int64_t GetMaxTime() const;
    virtual void SetMaxTime(std::int64_t t);
    virtual std::uint32_t GetMidiBlkNo() const;
    virtual void SetMidiBlkNo(std::uint32_t no);
    virtual void GetBlkName(qv::ByteString& out) const;
    virtual const qv::ByteString& GetBlkName() const;
    virtual void SetBlkName(const qv::ByteString& name);
    virtual int SetEvntPos(CArticWrkEvnt* evnt);
    virtual int ResetEvntPos(CArticWrkEvnt* evnt);

    // Condition lists: classify an event by its kind and forward to the matching list.
    virtual int SetCondPos(CArticWrkEvnt* evnt);
    virtual int SetCondPosMulti(CArticWrkEvnt* evnt, std::uint8_t a, std::uint8_t b);
    virtual int DelCondPos(const _WRK_EVNT& rec, std::int64_t t1, std::int64_t t2);
    virtual int DelCondPos(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2);
    virtual int ShiftCondPos(const _WRK_EVNT& rec, std::int64_t t1, std::int64_t t2, short delta);
    virtual int ShiftCondPos(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, short delta);
    // Values in force at t for the record's kind; any out-pointer may be null.
    virtual int GetCondPos(const _WRK_EVNT& rec, std::int64_t t, std::int32_t* first,
                           std::int32_t* second, std::int32_t* third);
    virtual int GetCondPos(CArticWrkEvnt* evnt, std::int64_t t, std::int32_t* first,
                           std::int32_t* second, std::int32_t* third);
    virtual int GetNextCondPos(const _WRK_EVNT& rec, std::int64_t t, std::int32_t* first,
                               std::int32_t* second);
    virtual int GetNextCondPos(CArticWrkEvnt* evnt, std::int64_t t, std::int32_t* first,
                               std::int32_t* second);

    virtual std::uint8_t GetPartMode() const;
    virtual void SetPartMode(std::uint8_t mode);
    virtual int GetTrkNoBlkNo(std::uint32_t* trkNo, std::uint32_t* blkNo) const;
    virtual std::uint8_t GetProNo() const;
    virtual std::uint8_t GetBSelMsb() const;
    virtual std::uint8_t GetBSelLsb() const;
    virtual std::int32_t GetOutVceSet() const;
    // Copies src's events under free event numbers of this block's model; with link set, each
    // source event's SeqWrkEvnt points at its copy.
    virtual int CopyBlkByNewEvntNo(CArticWrkBlk* src, int link);
    virtual int IsPos(qv::Position trk, qv::Position blk) const;
    virtual PosArray* GetPosArray();
    // Stores the pair unless it is stored already (first null cell, else at the end).
    virtual void SetPos(qv::Position trk, qv::Position blk);
    virtual void SetPos(std::uint32_t index, qv::Position trk, qv::Position blk);
    virtual void SetProNo(std::uint8_t no);
    virtual void SetBSelMsb(std::uint8_t msb);
    virtual void SetBSelLsb(std::uint8_t lsb);
    virtual void SetOutVceSet(std::int32_t set);
    // Smallest event time (0x7FFFFFFFFFFFFFFF when empty) and largest time + gate (0 when empty).
    virtual std::int64_t GetStartTime() const;
    virtual std::int64_t GetEndTime() const;
    // Deletes every event and host position and clears the condition lists.
    virtual void Clear();
    virtual int GetEvntNum() const;
    virtual qv::Position GetPosBlk() const { return m_posBlk; }
    virtual void SetPosBlk(qv::Position pos);
    virtual int GetCond(CArticWrkCond** out);
    virtual CArticWrkCond* GetCond();
    // As the copy-assignment, each event made with the event's CopyForCore.
    virtual void CopyForCore(const CArticWrkBlk& src);

    // Shortcuts for big blocks. Results are those of plain walks over the list; while the list
    // is known to be in time order a time index answers instead (built once plain walks have
    // cost more than building it, kept up by the list operations above and by the events).
    //
    // Latest end (time + gate, saturated) of the notes listed before evnt that start earlier
    // than evnt; the walk may stop at the first such end that is not before evnt's time. 1 with
    // *end set, 0 when evnt is not in the list or there is no such note.
    int GetPrevNoteEnd(CArticWrkEvnt* evnt, std::int64_t* end);
    // For a walk over the events from time t on: with *ordered = 1 (the list is in time order)
    // the first position whose event is not earlier than t; with *ordered = 0 the head, and the
    // caller must look at every event.
    qv::Position GetTimePos(std::int64_t t, int* ordered);
    // Called by a listed event of this block after its time, gate or status changed, and when
    // its list position or owner is changed outside the list operations (retimed: its time may
    // differ from before).
    void EvntChanged(CArticWrkEvnt* evnt, bool retimed = true);
    void EvntRelinked(CArticWrkEvnt* evnt);
    // Called by a listed event of this block after its status or meta type changed in place, the
    // data bytes of a time signature or tempo event, or the measure position of a time signature
    // (CArticWrkEvnt::KindChanged).
    void EvntKindChanged(CArticWrkEvnt* evnt);

    // The time signatures and tempo events of the list (CArticWrkTempoMap), as the walks find
    // them: the last signature (with a measure length) in list order at or before a time, or at
    // or before a measure position; the tempo event in effect at a time (the first tempo event
    // at t before any later one, else the last before the first later one); null for none.
    CArticWrkEvnt* GetSigAtOrBefore(std::int64_t t);
    // The same, with the first later time at which the answer may differ (CArticWrkTempoMap).
    CArticWrkEvnt* GetSigAtOrBefore(std::int64_t t, std::int64_t* until);
    // Raised by every change the signature answers depend on but their bytes.
    std::uint64_t GetSigChanges() const { return m_sigChanges; }
    CArticWrkEvnt* GetSigAtOrBefore(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    CArticWrkEvnt* GetTempoAt(std::int64_t t);
    // The index behind them, null before the first query (for its step counters).
    const CArticWrkTempoMap* GetTempoMap() const { return m_tempoMap.get(); }

    // Per rule-set count of the listed events whose Prob cell is above 0.
    const CArticWrkFiredCount& GetFiredCount() const { return m_fired; }

protected:
    // Deletes every event (DeleteEvntList too: the list itself is a member).
    virtual void ClearEvntList();
    virtual void ClearPosArray();
    virtual void CopyEvntList(const CArticWrkBlk& src);
    virtual void CopyEvntListByNewEvntNo(CArticWrkBlk* src, int link);
    virtual void DeleteEvntList();
    virtual void DeletePosArray();
    virtual void CopyEvntListForCore(const CArticWrkBlk& src);

private:
    friend class CArticWrkEvnt;  // keeps m_fired (CArticWrkEvnt::CountFired)
    CArticWrkFiredCount& FiredCount() { return m_fired; }

    // Counts a change of the list in the block's model.
    void CountEdit();
    // Adds list nodes visited by a sort or merge to the model's count (CArticWrk::GetListSteps).
    void CountSteps(std::int64_t nodes) const;
    CArticWrkBlkIndex* CurrentIndex(const CArticWrkEvnt* moving, bool mayBuild);
    // inRun: one event of a run (the index may leave its time without an entry).
    qv::Position Link(qv::Position node, CArticWrkEvnt* evnt, int flag, CArticWrkBlkIndex* index,
                      bool inRun = false);
    // AddTail(evnt, 1) for the block copies, which append to a cleared list.
    void AppendCopy(CArticWrkEvnt* evnt);
    // SetEvntPos for an event of this list; an own event's positions are read from the block.
    void Register(CArticWrkEvnt* evnt);
    // Links evnt where Sort puts it, found by a walk forward from from (a node of this list whose
    // event evnt does not go before) while index holds the list in time order.
    qv::Position LinkFrom(qv::Position from, CArticWrkEvnt* evnt, int flag, CArticWrkBlkIndex* index, bool inRun);
    // The node LinkFrom links evnt after; adds the nodes looked at to *visited.
    qv::Position PlaceFrom(qv::Position from, const CArticWrkEvnt* evnt, std::int64_t* visited) const;
    void Unlink(qv::Position node, CArticWrkBlkIndex* index);
    qv::Position OwnPos(CArticWrkEvnt* evnt) const;
    // Moves an event of this list next to pos (after or before it).
    qv::Position MoveNextTo(qv::Position pos, CArticWrkEvnt* evnt, int flag, bool after);
    qv::Position SortPos(CArticWrkEvnt* evnt, bool* atHead);
    // The plain walks the time index stands for (GetPrevNoteEnd from node, whose event is at t;
    // the last node not later than t from the tail, where Move links); each adds the nodes it
    // looked at to *visited.
    bool WalkPrevNoteEnd(qv::Position node, std::int64_t t, std::int64_t* end, std::int64_t* visited) const;
    qv::Position LastAtOrBeforeWalk(std::int64_t t, std::int64_t* visited) const;
    void CopyCommon(const CArticWrkBlk& src, bool withTimes);
    EvntList& Evnts() { return *GetElemList(); }
    const EvntList& Evnts() const { return *GetElemList(); }

    CArticWrkTrk* m_owner;
    qv::Position m_posBlk = nullptr;
    std::unique_ptr<CArticWrkCond> m_cond;
    std::uint32_t m_blkNo;
    qv::ByteString m_blkName;
    std::int64_t m_minTime = INT64_MAX;
    std::int64_t m_maxTime = 0;
    std::uint8_t m_partMode = 0;
    std::unique_ptr<PosArray> m_posArray;
    std::uint32_t m_midiBlkNo;
    std::uint8_t m_proNo = 0;
    std::uint8_t m_bselMsb = 0;
    std::uint8_t m_bselLsb = 0;
    std::int32_t m_outVceSet = 1;
    std::unique_ptr<CArticWrkBlkIndex> m_index;
    std::unique_ptr<CArticWrkTempoMap> m_tempoMap;
    // Changes of the list and its events that the tempo map's signatures and tempos depend on.
    std::uint64_t m_sigChanges = 0;
    std::uint64_t m_tempoChanges = 0;
    CArticWrkFiredCount m_fired;
};
