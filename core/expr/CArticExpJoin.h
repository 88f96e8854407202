// Note joining: the part that the legato by pitch bend, the tie and the guitar bend and slide
// share. Each plays a run of target notes as one struck note: in stage 1-2 it walks the
// neighbouring pairs, lets the kept note (the first or the last) grow over the pair and records
// the merge on the notes' position records (reference chain, key head, key tail; the walks of
// CArticWrkUtil), so that later pairs and later expressions see the notes as joined; in stage
// 2 it deletes the absorbed notes.
//
// CArticExpJoin<Base> adds to its family base (CArticExpArraySlur or CArticExpPitch) the pair
// list, the list of the pair's group roots and the pressed list, the group operations, the
// pair walk of either mode (a class gives its pair step, JoinTwin), the growth of the kept
// note, the velocity step and stage 2. Type bit 0 chooses the kept note (clear: the first),
// bit 1 its velocity (clear: the first target's).
#pragma once

#include "expr/CArticExpArray.h"
#include "expr/CArticExpPitch.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

template <class Base>
class CArticExpJoin : public Base {
public:
    using EvntList = typename Base::EvntList;

    using Base::Base;
    // Base's copy and the three lists (their entries are never null: the checked targets and
    // the events of their position records).
    CArticExpJoin& operator=(const CArticExpJoin& src) = default;

    virtual void ClearEvntList2() { m_evntList2.RemoveAll(); }
    virtual void ClearRefEvntList() { m_refEvntList.RemoveAll(); }
    virtual void ClearPrsEvntList() { m_prsEvntList.RemoveAll(); }
    virtual void CopyEvntList2(const EvntList* list);
    virtual void CopyRefEvntList(const EvntList* list);
    virtual void CopyPrsEvntList(const EvntList* list);
    const EvntList& GetEvntList2() const { return m_evntList2; }
    const EvntList& GetRefEvntList() const { return m_refEvntList; }
    const EvntList& GetPrsEvntList() const { return m_prsEvntList; }

    // The group roots of the pair, in order; 1 for an empty pair or a root not found.
    virtual int SetRefEvntList(CArticWrk* wrk);
    // The pair's first note and each later one whose root differs from the one before it; 1
    // for an empty pair.
    virtual int SetPrsEvntList(CArticWrk* wrk);
    // Keep first: every pair note takes the key head of first's root and the key tail of
    // last's root (up its chain), then refers to first's root. Keep last, from the pair's
    // tail: each refers to last's root, then takes the two keys. A failure returns at once.
    virtual int ResetRefEvntList0(CArticWrk* wrk, CArticWrkEvnt* first, CArticWrkEvnt* last);
    virtual int ResetRefEvntList1(CArticWrk* wrk, CArticWrkEvnt* first, CArticWrkEvnt* last);

    // The group operations on the records of wrk (CArticWrkUtil's walks).
    virtual int GetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt** root);
    virtual int SetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt* ref);
    virtual int GetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key);
    virtual int SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);
    virtual int GetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key);
    virtual int SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);

    // Stage 2: every target after the first (Type0) / before the last (Type1) that wrk still
    // registers as the event the list was given is removed from its block, deleted and dropped
    // from the list. 0 when one was deleted, else 1.
    virtual int DelWrkNoteType0(CArticWrk* wrk);
    virtual int DelWrkNoteType1(CArticWrk* wrk);

    // Stage 1 does nothing.
    int ConvToWrk() override { return 0; }
    // 0 when stage 1-2 failed (Error set); 1 without target block or model; else the deletion,
    // its failure reported once.
    int ConvToWrk2() override;

    // Pitch-bend units of one semitone under range: (8192 / range + 0.5) truncated, 0 for a
    // range of 0.
    static std::int32_t SemitoneUnit(std::int32_t range);
    // A pitch offset narrowed to 16 bits, limited to -32768..32767 first.
    static short Narrow(std::int64_t value);

protected:
    bool KeepLast() const { return (this->GetType() & 1) != 0; }
    // The block holding the targets in the intermediate model (null: none).
    virtual CArticWrkBlk* JoinBlk() const = 0;
    // The pair step on the pair list [earlier, later]; keepLast tells the mode.
    virtual int JoinTwin(CArticWrk* wrk, CArticWrkBlk* blk, bool keepLast) = 0;

    // The preparation of either mode: the neighbouring pairs from the head (keep first) or the
    // tail, JoinTwin on each whose roots differ, then the velocity step. 1 without owner,
    // target block, model or two targets, or when no pair of two entries was found; else the
    // first failure, or 0.
    int JoinPairs(bool keepLast);
    // F the first and L the last entry of the root list: F ends where L ends (a signed 32-bit
    // gate, 0 if negative).
    int GrowFirst();
    // L starts where F starts and keeps its end, re-sorted in its block.
    int GrowLast();

    // Time helpers: t at least 0; t + offset saturating; the start of the first note-on of
    // blk at or after t (kNoTime when there is none).
    static std::int64_t AtLeast0(std::int64_t t) { return t < 0 ? 0 : t; }
    static std::int64_t Offset(std::int64_t t, std::int64_t offset);
    static std::int64_t NextNoteOn(CArticWrkBlk* blk, std::int64_t t);

private:
    int DelWrkNotes(CArticWrk* wrk, bool fromTail);
    int VelocityStep(CArticWrk* wrk, bool keepLast);

    EvntList m_evntList2;    // the pair being joined
    EvntList m_refEvntList;  // the group roots of the pair
    EvntList m_prsEvntList;  // the pair, one note per group
};

// The pitch-bend part of the joins that bend the kept note to the absorbed ones (legato by
// pitch bend, guitar bend and slide): the pair steps of both modes, with the bend itself
// (CreWrkPitchBend0, CreWrkPitchBend1) left to each class.
//
// Keep first: the kept note is held over the pair; the pitch the group had reached is carried
// under the later note (ShiftWrkPitch0), the bend to the later note added, and the level the
// next note had before is set again at its start (CreWrkLastPitchBend0). Keep last: the kept
// note moves back to the earlier note's start and sounds at its pitch through an offset
// before its own start (ShiftWrkPitch1, the class's bend, CreWrkFirstPitchBend1).
template <class Base>
class CArticExpPbJoin : public CArticExpJoin<Base> {
public:
    using CArticExpJoin<Base>::CArticExpJoin;
    // The join's copy and the working values (each written by a pair step before it is read).
    CArticExpPbJoin& operator=(const CArticExpPbJoin& src) = default;

    // The one-block test of the mode, then its preparation; each failure reported once.
    int ConvToWrkCombine() override;

    virtual int CreWrkPitchType0() { return this->JoinPairs(false); }
    virtual int CreWrkPitchType1() { return this->JoinPairs(true); }
    virtual int CreWrkPitchType0Twin(CArticWrk* wrk, CArticWrkBlk* blk);
    virtual int CreWrkPitchType1Twin(CArticWrk* wrk, CArticWrkBlk* blk);
    // PbRange from blk at the later note's start, HoldEnd the first note-on at or after its
    // end (at least 0; kNoTime without one), HoldLevel the level there; then GrowFirst.
    virtual int GrowWrkNote0(CArticWrkBlk* blk);
    virtual int GrowWrkNote1(CArticWrkBlk*) { return this->GrowLast(); }
    // The offset the earlier note's group reached (key tail - key head, in units of the range
    // at the later note) added from the later note's start to HoldEnd.
    virtual int ShiftWrkPitch0(CArticWrk* wrk, CArticWrkBlk* blk);
    // The level at the earlier note's start set again there, then the later note's group's
    // offset (key head - key tail) added up to one tick before the later note.
    virtual int ShiftWrkPitch1(CArticWrk* wrk, CArticWrkBlk* blk);
    // The level in force at each pair note's start set again there.
    virtual int SetWrkPbAllNote(CArticWrk* wrk, CArticWrkBlk* blk);
    // HoldLevel set again at the first note-on at or after later's end (none: nothing).
    virtual int CreWrkLastPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later);
    // FirstLevel set again at FirstTime.
    virtual int CreWrkFirstPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk);
    // The bend from p's pitch to c's (keep first; last: c ends the pressed list).
    virtual int CreWrkPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* p, CArticWrkEvnt* c,
                                 bool last) = 0;
    // The offset that lets later sound at earlier's pitch before later's start (keep last;
    // first: later ends the pressed list). Sets FirstTime and FirstLevel.
    virtual int CreWrkPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later, CArticWrkEvnt* earlier,
                                 bool first) = 0;

protected:
    // The class's one-block test (IsSameWrkBlkType0, or Type1 for fromTail).
    virtual int IsSameBlk(bool fromTail) const = 0;
    int JoinTwin(CArticWrk* wrk, CArticWrkBlk* blk, bool keepLast) override
    {
        return keepLast ? CreWrkPitchType1Twin(wrk, blk) : CreWrkPitchType0Twin(wrk, blk);
    }
    // The pitch-bend events at exactly t replaced by one of level.
    static int RenewPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short level);
    // The semitones from earlier's end to later's start: later's key head - earlier's key tail.
    int KeyStep(CArticWrk* wrk, CArticWrkEvnt* earlier, CArticWrkEvnt* later, int* step);

    std::int32_t m_pbRange = 2;   // the range of the keep-first bend
    std::int64_t m_holdEnd = 0;   // keep first: the bend is held up to here
    short m_holdLevel = 0;        // the level at HoldEnd before the pair step
    std::int64_t m_firstTime = 0; // keep last: the earlier note's start
    short m_firstLevel = 0;       // the level there after the bend
};

extern template class CArticExpJoin<CArticExpArraySlur>;
extern template class CArticExpJoin<CArticExpPitch>;
extern template class CArticExpPbJoin<CArticExpArraySlur>;
extern template class CArticExpPbJoin<CArticExpPitch>;
