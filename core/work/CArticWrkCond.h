// The condition lists of one work block.
//
// Seven time-ordered lists of copies of the block's condition events: time signatures
// ("Beat"), key signatures ("Meter"), tempo, pitch-bend range, expression, note velocity
// settings and voices, at most one per tick. They answer which setting is in force at a tick
// without walking the block's event list. The copies keep the source's Owner and EvntNo but
// are never registered in the work model nor part of a block's event list; a note copy holds
// the message only (time, status, values, gate).
// Used by CArticWrkBlk and the editing toolkit.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "work/CArticWrkCondIndex.h"

#include <array>
#include <cstdint>
#include <memory>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkCond : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkCond)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    explicit CArticWrkCond(CArticWrk* owner);
    CArticWrkCond(const CArticWrkCond&) = delete;
    // Takes src's Owner value and replaces the seven lists by copies of src's.
    CArticWrkCond& operator=(const CArticWrkCond& src);
    // As the assignment, except that the copies of events owned by block from are owned by to:
    // a block copying another block's conditions keeps no pointer into the source.
    void CopyFrom(const CArticWrkCond& src, const CArticWrkBlk* from, CArticWrkBlk* to);
    ~CArticWrkCond() override;

    virtual void Clear();

    // The event in force at t: 0 with the event, 1 when there is none.
    virtual int GetEvntBeat(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntMeter(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntTempo(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntPbRange(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntExpr(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntNote(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetEvntVoice(std::int64_t t, CArticWrkEvnt** out);
    // The first event after t.
    virtual int GetNextEvntBeat(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntMeter(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntTempo(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntPbRange(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntExpr(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntNote(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvntVoice(std::int64_t t, CArticWrkEvnt** out);
    // The last event before t.
    virtual int GetPrevEvntBeat(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntMeter(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntTempo(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntPbRange(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntExpr(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntNote(std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvntVoice(std::int64_t t, CArticWrkEvnt** out);
    // The caller may change the list; the lookups then re-read it.
    virtual EvntList* GetPbRangeList();
    // Records a copy of the event (overwriting one at the same tick).
    virtual int SetEvntBeat(CArticWrkEvnt* evnt);
    virtual int SetEvntMeter(CArticWrkEvnt* evnt);
    virtual int SetEvntTempo(CArticWrkEvnt* evnt);
    virtual int SetEvntPbRange(CArticWrkEvnt* evnt);
    virtual int SetEvntExpr(CArticWrkEvnt* evnt);
    virtual int SetEvntNote(CArticWrkEvnt* evnt);
    virtual int SetEvntVoice(CArticWrkEvnt* evnt);
    // Removes the copies with t1 <= Time <= t2.
    virtual int DelEvntBeat(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntMeter(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntTempo(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntPbRange(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntExpr(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntNote(std::int64_t t1, std::int64_t t2);
    virtual int DelEvntVoice(std::int64_t t1, std::int64_t t2);
    // Shifts the packed RPN 0/0 values in [t1, t2] by delta (0..127).
    virtual int ShiftEvntPbRange(std::int64_t t1, std::int64_t t2, short delta);

protected:
    virtual void ClearEvntList(EvntList* list);
    virtual void CopyEvntList(const EvntList* src, EvntList* dst);
    virtual void DeleteEvntList(std::unique_ptr<EvntList>& list);
    virtual int GetEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out);
    virtual int GetNextEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out);
    virtual int GetPrevEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out);
    virtual int AddEvnt(EvntList* list, CArticWrkEvnt* evnt);
    virtual int DelEvnt(EvntList* list, std::int64_t t1, std::int64_t t2);

private:
    // Makes copy a condition copy of src for list: the note list is asked only for times and
    // velocities, so its copies take the message alone (no tables, note state or links to
    // other events); the other lists take full copies.
    void CopyInto(const EvntList* list, CArticWrkEvnt& copy, const CArticWrkEvnt& src) const;
    // Copies of src's events into dst; those owned by from are owned by to.
    void CopyList(const EvntList* src, EvntList* dst, const CArticWrkBlk* from, CArticWrkBlk* to);
    // The index of one of the seven lists, built when stale; null when the list must be scanned.
    CArticWrkCondIndex* GetIndex(const EvntList* list);
    void Invalidate(const EvntList* list);
public:
    // Which event GetEvnt (kInForce), GetNextEvnt (kNext) and GetPrevEvnt (kPrev) look up.
    enum class Lookup { kInForce, kNext, kPrev };

private:
    // Through the index, or by a scan when there is none or it turns out stale.
    int FindEvnt(const EvntList* list, std::int64_t t, Lookup lookup, CArticWrkEvnt** out);

    CArticWrk* m_owner;
    std::unique_ptr<EvntList> m_beat;
    std::unique_ptr<EvntList> m_meter;
    std::unique_ptr<EvntList> m_tempo;
    std::unique_ptr<EvntList> m_pbRange;
    std::unique_ptr<EvntList> m_expr;
    std::unique_ptr<EvntList> m_note;
    std::unique_ptr<EvntList> m_voice;
    std::array<CArticWrkCondIndex, 7> m_index;
};
