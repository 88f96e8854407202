/*
 * Trades one of an event's note-info slots with one of four properties of that event, picked from
 * a table by kind. The single-event path and the array path both read their inputs, look up the
 * output and check the slot before they reach the table, so a failed check leaves the events as
 * they were.
 */
#include "search/CArticSrchNoteInfoSwap.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"

#include <cstdint>

namespace {

using SwapFn = int (*)(CArticWrkEvnt*, int);

// The toolkit exchange of each kind, in kind order.
constexpr SwapFn kSwaps[CArticSrchNoteInfoSwap::kKindCount] = {
    &CArticWrkUtil::SwapOnTime,
    &CArticWrkUtil::SwapGateTime,
    &CArticWrkUtil::SwapNote,
    &CArticWrkUtil::SwapVelo,
};

} // namespace

int CArticSrchNoteInfoSwap::SwapByKind(int kind, CArticWrkEvnt* evnt, int slot)
{
    if (kind < 0 || kind >= kKindCount) return 1;
    return kSwaps[kind](evnt, slot);
}

int CArticSrchNoteInfoSwap::SwapOne(Kind kind)
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &evnt, &slot);
    CArticRulDataVal* out = FindValO(1);
    int index = 0;
    // The exchange stands last because it alone changes the event, and NoteInfoSlot must run
    // before it to fill index.
    const bool done = out && ok && CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index) &&
                      (kind == kOnTime || CArticWrkOrder::IsNoteOn(evnt)) && SwapByKind(kind, evnt, index) == 0;
    if (out) out->Write(done ? 1.0 : 0.0);
    return done ? 0 : 1;
}

int CArticSrchSwapArrayEvntNoteInfo::Search()
{
    double kind = 0.0;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &kind, &slot);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    int index = 0;
    if (!out || !ok || !rul || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index)) {
        if (out) out->Write(0.0);
        return 1;
    }
    // Truncated before the range test, so 2.5 selects kind 2 and -0.5 selects kind 0.
    const std::int32_t k = qv::Numbers::TruncToInt32(kind);
    double done = 1.0;
    int status = 1;
    const int tail = rul->GetTailElmNoRulDataEvnt();
    for (int i = 0; i <= tail; ++i) {
        CArticRulDataEvnt* elm = rul->GetRulDataEvnt(i);
        CArticWrkEvnt* evnt = elm ? elm->GetEvnt(0) : nullptr;
        if (!CArticWrkOrder::IsNoteOn(evnt)) continue;
        // Tested per note-on, not ahead of the loop: a bad kind over an array without note-ons
        // still writes 1.0.
        if (k < 0 || k >= CArticSrchNoteInfoSwap::kKindCount) {
            done = 0.0;
            continue;
        }
        status = CArticSrchNoteInfoSwap::SwapByKind(k, evnt, index);
        if (status != 0) done = 0.0;
    }
    out->Write(done);
    return status;
}
