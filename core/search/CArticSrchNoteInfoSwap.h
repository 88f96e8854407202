// Exchanges between a note-info slot and a note's own start, gate, key or velocity.
//
// The four single-note steps (event, slot, &done) trade the slot with one property of the
// event through the editing toolkit (CArticWrkUtil::SwapOnTime, SwapGateTime, SwapNote,
// SwapVelo): the property takes the slot's value, clamped (a negative time or gate becomes 0,
// a key or velocity is held to 0..127), and the slot keeps the old property (the low 32 bits of
// a time). The start exchange takes any event and recomputes its measure position; the others
// take only a note-on. done is 1.0 when the exchange took place, else 0.0 (missing event,
// invalid slot, not a note-on), and the step then fails; an event input that does not resolve
// leaves no mark on the current note. CArticSrchSwapArrayEvntNoteInfo (kind, slot, &done) makes
// the exchange of a kind on every note-on of the shared event array of the set's container.
#pragma once

#include "search/CArticSrchVal.h"

class CArticWrkEvnt;

// Frame of the single-note exchanges (not callable): event, slot, &done.
class CArticSrchNoteInfoSwap : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwap)

public:
    // Exchange kinds, as the array step numbers them.
    enum Kind { kOnTime = 0, kGateTime = 1, kKey = 2, kVelo = 3, kKindCount = 4 };

    using CArticSrchVal::CArticSrchVal;

    // The toolkit exchange of kind on evnt and slot 0..9: its status (0 done), 1 for a kind
    // outside the table.
    static int SwapByKind(int kind, CArticWrkEvnt* evnt, int slot);

protected:
    // Reads the arguments, exchanges and writes the output.
    int SwapOne(Kind kind);
};

// (event, slot, &done): start time; any event.
class CArticSrchNoteInfoSwapOnTime : public CArticSrchNoteInfoSwap {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwapOnTime)

public:
    using CArticSrchNoteInfoSwap::CArticSrchNoteInfoSwap;
    int Search() override { return SwapOne(kOnTime); }
};

// (event, slot, &done): gate time of a note-on.
class CArticSrchNoteInfoSwapDur : public CArticSrchNoteInfoSwap {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwapDur)

public:
    using CArticSrchNoteInfoSwap::CArticSrchNoteInfoSwap;
    int Search() override { return SwapOne(kGateTime); }
};

// (event, slot, &done): key of a note-on.
class CArticSrchNoteInfoSwapKey : public CArticSrchNoteInfoSwap {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwapKey)

public:
    using CArticSrchNoteInfoSwap::CArticSrchNoteInfoSwap;
    int Search() override { return SwapOne(kKey); }
};

// (event, slot, &done): velocity of a note-on.
class CArticSrchNoteInfoSwapVelo : public CArticSrchNoteInfoSwap {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwapVelo)

public:
    using CArticSrchNoteInfoSwap::CArticSrchNoteInfoSwap;
    int Search() override { return SwapOne(kVelo); }
};

// (kind, slot, &done): the exchange of kind (0 start, 1 gate, 2 key, 3 velocity) on every
// note-on of the shared event array, from index 0 to its last event. done starts at 1.0 and
// becomes 0.0 when an exchange fails or the kind is outside 0..3 (then nothing changes), so an
// array without note-ons gives 1.0. It fails with 0.0 without rule set or container, on an
// invalid slot and on a failing argument; otherwise it returns the status of the last exchange
// (1 when none was made).
class CArticSrchSwapArrayEvntNoteInfo : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchSwapArrayEvntNoteInfo)

public:
    using CArticSrchVal::CArticSrchVal;
    int Search() override;
};
