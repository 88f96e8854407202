// Template-file curves of the editing toolkit: a phrase file's controller or pitch-bend events
// fitted, scaled, stretched or repeated, shaped by an envelope and merged into a block.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"
#include "edit/WrkListWalk.h"

#include "base/CacheAudit.h"
#include "base/Texts.h"
#include "work/CArticCash.h"
#include "work/CArticFileIO.h"
#include "work/CArticPhraseForms.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkMeasStamp.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

using U = CArticWrkUtil;
using EvntList = U::EvntList;
namespace crv = qv::edit::crv;

// Marks a hold end with nothing to hold up to. Fill then adds no held copy, and AddForm replaces
// it with a boundary of its own before it fills the pasted list.
constexpr std::int64_t kOpen = U::kNoTime;

// How one paste scales and places the template.
struct Paste {
    bool lead = false;  // a copy of the first event at t0
    std::int64_t t0 = 0;
    // Set by Envelope() and Spread(); the CopySmfEvntList forms leave it off, so the lists they
    // return are unshaped. With attack and release both 0 the shaping step runs but changes
    // nothing.
    bool envelope = false;
    std::int64_t attack = 0;
    std::int64_t release = 0;
    // Chooses the random overloads of MagEvntList and RepEvntList even when spreadPct is 0. Those
    // still draw numbers, so FormKey has to tell such a paste from a plain one with the same mag.
    bool spread = false;  // random factors (mag and spreadPct)
    std::uint16_t mag = 100;
    std::uint16_t spreadPct = 0;
    // Reaches TimeMagEvntList only when type bit 0x10 is clear: a fitted paste ignores it. The
    // controller entries leave it at 100.
    std::uint16_t timeMag = 100;
};

// The filter used by the envelope and the thinning. A null event is refused, and the controller
// number counts only for status 0xB0: with 0xE0 the controller argument is ignored, so callers may
// pass 0.
bool TakesEvnt(const CArticWrkEvnt* e, std::uint8_t status, std::uint8_t controller)
{
    return e && e->GetStatus() == status && (status != 0xB0 || e->GetPost1() == controller);
}

// The template as a paste over [start, end] takes it before placing it: its events of the
// status (and controller), scaled, fitted or stretched, repeated; *cut when the repetition
// stopped at the event bound. Without random factors only end - start counts of the window.
void Prepare(EvntList& out, std::int64_t start, std::int64_t end, EvntList* tmpl, std::uint8_t type, const Paste& p,
             std::uint8_t status, std::uint8_t controller, bool* cut)
{
    U::CopyEvntList(tmpl, &out, status, controller);
    // Bit 0x40 travels as one mode value to the scaling, the repetition, the held copy and the
    // controller merge; these steps have to get the same value within one paste.
    const std::uint8_t mode = (type & 0x40) ? 1 : 0;
    // Scaling is wrapped because one branch below must not call it: there the repetition receives
    // mag and spreadPct itself.
    const auto mag = [&] {
        if (p.spread) U::MagEvntList(&out, p.mag, p.spreadPct, mode);
        else U::MagEvntList(&out, p.mag, mode);
    };
    // Fitting is tested first, so a type with both 0x10 and 0x20 set, such as 0x30, is fitted to
    // the window and not repeated.
    if (type & 0x10) {
        mag();
        U::ExpsEvntList(&out, start, end);
    } else if (p.spread && (type & 0x20)) {
        // The events are stretched before they are repeated, and the random factors go to
        // RepEvntList instead of mag(), which would otherwise have applied them once already.
        U::TimeMagEvntList(&out, p.timeMag, start, end);
        U::RepEvntList(&out, status, controller, mode, p.mag, p.spreadPct, start, end, cut);
    } else {
        // Values first, then times, then repetition: the repeated events are copies of ones
        // already scaled and stretched, so neither step has to run again on the longer list.
        mag();
        U::TimeMagEvntList(&out, p.timeMag, start, end);
        // RepEvntList is the one step that is given cut. In the branches without it the flag keeps
        // what the caller set, so callers start it at false.
        if (type & 0x20) U::RepEvntList(&out, status, controller, start, end, cut);
    }
}

// How many random numbers take the generator from state before to state after (counted on
// the generator itself, which is left as it was); -1 beyond any preparation's draws.
int DrawsBetween(std::uint32_t before, std::uint32_t after)
{
    // Bounds the search at 1,048,576 steps, so a state that is not reached soon ends in -1 instead
    // of a very long loop.
    constexpr int kMaxDraws = 1 << 20;
    const std::uint32_t now = CArticUtil::GetRandState();
    CArticUtil::SetRandState(before);
    int n = 0;
    // Steps the generator from before until it shows after; equal states give 0. When nothing
    // matches, n leaves the loop at kMaxDraws + 1, which the return line turns into -1.
    while (CArticUtil::GetRandState() != after && n <= kMaxDraws) {
        CArticUtil::Rand1();
        ++n;
    }
    // Put back on success and failure alike, since the caller has already finished its draws and
    // counting must not shift the random numbers that follow.
    CArticUtil::SetRandState(now);
    return n <= kMaxDraws ? n : -1;
}

// Appends a full copy of every event of from to to.
void CopyForm(const EvntList& from, EvntList& to)
{
    for (const CArticWrkEvnt* e : from) {
        auto* c = new (std::nothrow) CArticWrkEvnt();
        if (!c) return;
        *c = *e;
        to.AddTail(c);
    }
}

// A table as a new event has it: there, empty and of size 0.
template <class Cells>
bool IsNewTable(const Cells* cells)
{
    // A missing table gives false, so KeepForm does not try to delete it a second time. A table
    // with a size or with entries must stay, as it holds data that the copies need.
    return cells && cells->GetSize() == 0 && cells->GetExist() == 0;
}

// A form to keep: a copy of from whose events drop the Prob, Searched and Out tables that are
// as a new event's. A copy into a new event skips a missing table and keeps its own, which is
// the same as copying the new one, so later copies give the same events for less; a form of
// plain events is copied by message only.
void KeepForm(const EvntList& from, CArticPhraseForms::Form& to)
{
    CopyForm(from, to.list);
    // Stays true only while each event reports itself plain, asked after its new tables are
    // dropped. A single event with a table in use makes the whole form take the full copy in
    // StampEvnt.
    to.plain = true;
    for (CArticWrkEvnt* e : to.list) {
        if (IsNewTable(e->GetProbCells())) e->DeleteProbArray();
        if (IsNewTable(e->GetSearchCells())) e->DeleteSearchArray();
        if (IsNewTable(e->GetOutArray())) e->DeleteOutArray();
        to.plain = to.plain && e->IsPlain();
    }
}

// A copy of one of the form's events, moved by offset as ShiftTimeEvntList moves it (the copy
// has no block yet, so its measure position stays as copied: no recalculation is asked for);
// null when out of memory.
CArticWrkEvnt* StampEvnt(const CArticPhraseForms::Form& form, const CArticWrkEvnt& e, std::int64_t offset)
{
    // The two ways of copying must match the form's flag: a message-only copy of an event that is
    // not plain would lose its tables. The full copy creates the event first and assigns to it
    // afterwards.
    CArticWrkEvnt* c = form.plain ? CArticWrkEvnt::NewPlainCopy(e) : new (std::nothrow) CArticWrkEvnt();
    if (!c) return nullptr;
    if (!form.plain) *c = e;
    // A moved time is never left below 0: an event at 30 with an offset of -50 lands on 0. A kept
    // form counts from its window's start, so the offset is normally that start.
    c->SetTime(std::max<std::int64_t>(WrkTime::Add(c->GetTime(), offset), 0), 0);
    return c;
}

// A copy of the form's events, each stamped at offset.
void StampForm(const CArticPhraseForms::Form& form, EvntList& to, std::int64_t offset)
{
    // The form is only read and the copies belong to the target list, so one form can serve many
    // pastes and later changes to a pasted list do not reach it.
    for (const CArticWrkEvnt* e : form.list) {
        CArticWrkEvnt* c = StampEvnt(form, *e, offset);
        if (!c) return;
        to.AddTail(c);
    }
}

// The phrase-file forms a paste over [start, end] into out may use: for a template from the
// cache, windows of song times, and random factors without spread (drawn but not used).
CArticPhraseForms* FormsFor(const EvntList& out, std::int64_t start, std::int64_t end, EvntList* tmpl, const Paste& p)
{
    // The key holds the window's length, not its place, so the result must not depend on the
    // place. A negative start could run into the clamp at 0 in StampEvnt; the bound of 2 to the
    // power 40 keeps the sums far from overflow.
    const bool songTimes = start >= 0 && start <= end && end < (std::int64_t{1} << 40);
    // With a spread other than 0 each paste is meant to come out differently, so its result cannot
    // be kept. Such pastes are prepared afresh.
    const bool fixed = !p.spread || p.spreadPct == 0;
    // The target must be empty because KeepForm copies the whole list: events already in it would
    // become part of the form and turn up in later pastes.
    return fixed && songTimes && out.IsEmpty() ? CArticCash::FormsOf(tmpl) : nullptr;
}

// The key of the prepared form: everything the preparation reads besides the file.
CArticPhraseForms::Key FormKey(std::int64_t start, std::int64_t end, std::uint8_t type, const Paste& p,
                               std::uint8_t status, std::uint8_t controller)
{
    // Windows [480, 960] and [1920, 2400] both give 480 in slot 5 and share one form. spreadPct
    // has no slot since FormsFor admits only 0 for random pastes. Slots 7 to 9 stay 0 here and are
    // filled by FillShaped. Whatever else Prepare comes to read must be added, or different pastes
    // would share a form.
    return {type, p.mag, p.timeMag, status, controller, end - start, p.spread ? 1 : 0, 0, 0, 0};
}

// Whether two lists hold events of the same times, messages and gates, in the same order.
bool SameEvents(const EvntList& a, const EvntList& b)
{
    // Equal counts let the walk below move through both lists in step and end on both together.
    // Without this test a list that is merely the beginning of the other would pass.
    if (a.GetCount() != b.GetCount()) return false;
    qv::Position pa = a.GetHeadPosition();
    for (qv::Position pb = b.GetHeadPosition(); pa && pb;) {
        const CArticWrkEvnt* x = a.GetNext(pa);
        const CArticWrkEvnt* y = b.GetNext(pb);
        // Tables attached to the events are not compared, so agreement here covers the message,
        // the time and the gate only.
        if (x->GetTime() != y->GetTime() || x->GetStatus() != y->GetStatus() || x->GetPost1() != y->GetPost1() ||
            x->GetPost2() != y->GetPost2() || x->GetPost3() != y->GetPost3() || x->GetGateTime() != y->GetGateTime())
            return false;
    }
    return true;
}

// The cache audit's check of a kept form, every kEvery-th use: the preparation made again (the
// generator put back after it) gives its events, cut flag and count of draws.
[[maybe_unused]] void AuditForm(const CArticPhraseForms::Form& form, std::int64_t start, std::int64_t end,
                                EvntList* tmpl, std::uint8_t type, const Paste& p, std::uint8_t status,
                                std::uint8_t controller)
{
    // Counted per thread, so no lock is needed and each thread checks its own share of uses.
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    const std::uint32_t before = CArticUtil::GetRandState();
    EvntList fresh;
    bool cut = false;
    Prepare(fresh, start, end, tmpl, type, p, status, controller, &cut);
    // The state after the preparation has to be read before the old one is put back, since the
    // count of draws is taken between the two.
    const std::uint32_t after = CArticUtil::GetRandState();
    CArticUtil::SetRandState(before);
    // The cheap comparison of the flags comes first; the generator is stepped through again only
    // when they agree.
    const bool same = cut == form.cut && DrawsBetween(before, after) == form.draws && SameEvents(fresh, form.list);
    U::DelEvntList(&fresh);
    fresh.RemoveAll();
    if (!same) qv::audit::Mismatch("CArticPhraseForms", "prepared form of a phrase file");
}

// A kept form's random draws made again; its cut flag.
bool Replay(const CArticPhraseForms::Form& form)
{
    // Moves the generator as far as the real preparation would have, so random values drawn later
    // in the program do not depend on whether a form was found. The max guards the cast: -1 as an
    // unsigned 64-bit number would ask for an enormous skip.
    CArticUtil::SkipRand(static_cast<std::uint64_t>(std::max(form.draws, 0)));
    return form.cut;
}

// A cut repetition is a warning and not a failure: the paste goes on with the events made so far.
// The function named in the message is the same for each entry that gets here.
void WarnCut(bool cut)
{
    if (cut) U::DispExpEvntWarn(qv::txt::kFileSmfRepCutMsg, "CArticWrkUtil::CopySmfEvntList");
}

// The pasted list into out (see CopySmfEvntList); the neutral copy of the last event goes to
// hold (none when open). A template from the phrase-file cache is prepared once per key (the
// window's length and the paste's fixed factors) and copied for every later paste.
int Fill(EvntList& out, std::int64_t start, std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
         const Paste& p, std::uint8_t status, std::uint8_t controller)
{
    // Nothing to paste counts as a failure, and it is found before the cache or the random
    // generator is touched.
    if (!tmpl || tmpl->IsEmpty()) return 1;
    const std::uint8_t mode = (type & 0x40) ? 1 : 0;
    bool cut = false;
    // Null when this paste may not use kept forms; the code below then prepares the list directly
    // and keeps nothing.
    CArticPhraseForms* forms = FormsFor(out, start, end, tmpl, p);
    const CArticPhraseForms::Key key = FormKey(start, end, type, p, status, controller);
    if (const CArticPhraseForms::Form* form = forms ? forms->Find(key) : nullptr) {
        if constexpr (qv::audit::kOn) AuditForm(*form, start, end, tmpl, type, p, status, controller);
        // The form's times count from the window's start, so adding start places them. A form kept
        // with an event at 240 gives one at 1200 for a window that starts at 960.
        StampForm(*form, out, start);
        cut = Replay(*form);
    } else {
        // Saved before Prepare runs, as the number of draws is found by comparing the generator's
        // state before and after it.
        const std::uint32_t before = CArticUtil::GetRandState();
        Prepare(out, start, end, tmpl, type, p, status, controller, &cut);
        const int draws = forms ? DrawsBetween(before, CArticUtil::GetRandState()) : -1;
        // The form is stored only when the draws could be counted, since Replay could not repeat
        // them otherwise. Add may return null; the paste then simply goes on without being kept.
        if (CArticPhraseForms::Form* kept = draws >= 0 ? forms->Add(key) : nullptr) {
            KeepForm(out, *kept);
            kept->cut = cut;
            kept->draws = draws;
        }
        // Must follow KeepForm: shifting first would store song times in the form, and each later
        // paste would add its own start on top of them.
        U::ShiftTimeEvntList(&out, start);
    }
    // Added after the form is stored, because hold is not part of the key. A hold at or before end
    // adds nothing: with end 1960, a hold of 1960 leaves the list alone and one of 2400 gets the
    // neutral copy.
    if (hold != kOpen && hold > end) U::DupLastEvntList(&out, hold, 1, mode);
    // Comes after the shift, so t0 is taken as a song time and is not moved along with the events.
    // It also stays out of the kept form, whose key knows nothing of t0.
    if (p.lead) U::AddInitEvntList(&out, p.t0);
    WarnCut(cut);
    return 0;
}

// Fill and the envelope over [start, end] (the list AddForm merges), its end held at last.
// Without a lead, with a held end past the window and a release that starts after start, the
// envelope's result depends on the prepared form, the attack and where the release starts
// only: that shaped form is kept beside the prepared one (key slots 7 to 9) and copied by later
// pastes, followed by the neutral copy of the prepared form's last event that Fill adds.
int FillShaped(EvntList& out, std::int64_t start, std::int64_t end, std::int64_t hold, std::int64_t last,
               EvntList* tmpl, std::uint8_t type, const Paste& p, std::uint8_t status, std::uint8_t controller)
{
    const bool shapes = p.envelope && (p.attack != 0 || p.release != 0);
    // The same formula as in EgSmfEvntList, and the two must stay alike, because the key has to
    // describe the envelope really applied.
    const std::int64_t rs = std::max<std::int64_t>(end - p.release, 0);
    // A lead would put an event into the list that the key does not describe. last > end makes
    // sure of a held copy to split off again, beyond the envelope's reach. rs > start leaves out
    // the case where EgSmfEvntList neutralises the whole list, the held copy included.
    const bool keepable = shapes && !p.lead && last > end && rs > start && tmpl && !tmpl->IsEmpty();
    CArticPhraseForms* forms = keepable ? FormsFor(out, start, end, tmpl, p) : nullptr;
    const CArticPhraseForms::Key key = FormKey(start, end, type, p, status, controller);
    CArticPhraseForms::Key shapedKey = key;
    // A 1 in slot 7 separates a shaped form from the prepared one, whose slots 7 to 9 are 0. For
    // the window [1000, 1960] with attack 120 and release 240 the slots hold 1, 120 and 720,
    // because the release starts at 1720.
    shapedKey[7] = 1;
    shapedKey[8] = p.attack;
    shapedKey[9] = rs - start;
    // The prepared form is looked up first and is required even when a shaped one exists, because
    // the held copy is derived from its last, unshaped event.
    const CArticPhraseForms::Form* form = forms ? forms->Find(key) : nullptr;
    if (const CArticPhraseForms::Form* shaped = form ? forms->Find(shapedKey) : nullptr) {
        // The shaped form follows from the prepared one and the key: the check looks at that.
        if constexpr (qv::audit::kOn) AuditForm(*form, start, end, tmpl, type, p, status, controller);
        // The kept shaped events stop before the held copy, whose time changes from paste to
        // paste; it is made anew below.
        StampForm(*shaped, out, start);
        EvntList held;  // the prepared form's last event as Fill stamps it, copied to last
        // A list of its own lets DupLastEvntList work on this one event. If the prepared form ends
        // at 460 and start is 1000, the event is stamped at 1460 and then copied to last.
        if (CArticWrkEvnt* e = form->list.IsEmpty() ? nullptr : StampEvnt(*form, *form->list.GetTail(), start)) {
            held.AddTail(e);
            U::DupLastEvntList(&held, last, 1, (type & 0x40) ? 1 : 0);
            // The stamped event was needed only as the source of the copy; out already has the
            // shaped events up to the window's end. Removing it leaves the held copy at the head.
            delete held.RemoveHead();
            // Ownership moves from held to out. The test covers a duplication that added nothing.
            if (!held.IsEmpty()) out.AddTail(held.RemoveHead());
        }
        // The shaped form carries the prepared form's cut flag and draw count, so the warning and
        // the generator's state are the same as after a call of Fill.
        WarnCut(Replay(*shaped));
        return 0;
    }
    // Fill is given last, not hold: with an open end last is the boundary AddForm chose, so the
    // held copy is still made when last lies past the window.
    if (const int r = Fill(out, start, end, last, tmpl, type, p, status, controller)) return r;
    if (p.envelope)
        if (const int r = U::EgSmfEvntList(&out, start, end, hold, p.attack, p.release, status, controller)) return r;
    // The prepared form Fill used or made; the shaped events are all but the held copy.
    form = forms ? forms->Find(key) : nullptr;
    // Only a tail exactly at last shows that the held copy is there to be split off. Otherwise the
    // loop below would drop a real event from the shaped form.
    if (!form || out.IsEmpty() || out.GetTail()->GetTime() != last) return 0;
    CArticPhraseForms::Form* kept = forms->Add(shapedKey);
    if (!kept) return 0;
    EvntList shaped;
    // Stops before the tail, so the held copy stays out. This list only borrows the pointers while
    // KeepForm copies the events.
    for (qv::Position pos = out.GetHeadPosition(); pos != out.GetTailPosition();) shaped.AddTail(out.GetNext(pos));
    KeepForm(shaped, *kept);
    // The events still belong to out, so they are taken off this list and not deleted.
    shaped.RemoveAll();
    // Back to times counted from the window's start, as a form needs them: with start 1000 an
    // event at 1720 is kept at 720. Only the copies move; out keeps its song times.
    U::ShiftTimeEvntList(&kept->list, -start);
    // Both values come from the prepared form since the envelope draws no random numbers here and
    // repeats nothing.
    kept->cut = form->cut;
    kept->draws = form->draws;
    return 0;
}

// Gives the caller an empty list through both pointers. A null pasted or a failed allocation
// returns 1. *pasted must be null or point to a list made with new, because an old list is deleted
// here.
int NewPasted(EvntList** pasted, EvntList** out)
{
    if (!pasted) return 1;
    if (*pasted) {
        // The events go before the list that holds them; after the delete the list could no longer
        // be walked.
        U::DelEvntList(*pasted);
        delete *pasted;
        *pasted = nullptr;
    }
    *pasted = new (std::nothrow) EvntList();
    *out = *pasted;
    return *pasted ? 0 : 1;
}

// The pasted events join blk created, with their measure positions, before the merge.
void Adopt(CArticWrkBlk* blk, EvntList* pasted)
{
    // One run and one stamp serve the whole list, instead of a new measure search being set up for
    // each event.
    CArticWrkMeasRun run(blk ? blk->GetWrk() : nullptr);
    CArticWrkMeasStamp meas(blk, run);
    for (CArticWrkEvnt* e : *pasted) {
        if (!e) continue;
        // Copies made by Fill have no block yet. They need their owner and measure position before
        // crv::Merge puts them among the block's own events.
        e->SetOwner(blk);
        meas.Set(e, e->GetTime());
        e->SetCreate(1);
    }
}

// The add form. An open hold end keeps the pasted offset on every later event: the existing
// list and the neutral copy of the last pasted event then go to a boundary past the block's
// last event, removed again after the merge.
int AddForm(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t hold,
            EvntList* tmpl, std::uint8_t type, const Paste& p, std::uint8_t status, std::uint8_t controller)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    // Nothing has been changed when this fails, so the caller can give up without undoing
    // anything.
    if (!wrk || !list) return 1;
    // The pasted events take their measure positions in time order; no signature changes.
    const CArticWrkMeasRun run(wrk);
    const bool cc = status == 0xB0;
    // hold is kept beside last because its open value is needed twice more: it chooses the
    // boundary here and, at the end, tells that this boundary must be taken out again.
    std::int64_t last = hold;
    if (hold == kOpen) {
        const std::int64_t tail = list->IsEmpty() || !list->GetTail() ? 0 : list->GetTail()->GetTime();
        // One tick past whichever comes later: with end 1960 and a last event at 3840 the boundary
        // is 3841; with a last event at 1200 it is 1961. An empty list counts as 0.
        last = WrkTime::Add(std::max(end, tail), 1);
    }
    // With a lead the pasted curve begins at t0, so the existing values have to be collected from
    // there too, or the lead would have nothing to be merged with.
    const std::int64_t from = p.lead ? p.t0 : start;
    EvntList orig;
    // The existing curve is copied before anything is merged, as the merge needs the old values
    // and the pasted ones side by side.
    int r = cc ? U::CreOrigWrkCcEvntList(wrk, blk, &orig, from, last, type, status, controller)
               : U::CreOrigWrkPbEvntList(wrk, blk, &orig, from, last, status);
    if (r) return r;
    // A local holder for the pasted events, filled by FillShaped and handed to the merge by
    // address.
    crv::CurveList pasted;
    if ((r = FillShaped(pasted.list, start, end, hold, last, tmpl, type, p, status, controller))) return r;
    // An error leaves at once, before the removal of the open boundary below.
    r = cc ? U::AddCcEvnt(wrk, blk, &orig, &pasted.list, type) : U::AddPbEvnt(wrk, blk, &orig, &pasted.list);
    if (r) return r;
    // Only the boundary chosen here is removed. With a hold end given by the caller, the event at
    // that time marks the end of the pasted effect and stays.
    if (hold == kOpen) return cc ? U::DelContCcTime(list, last, controller) : U::DelPbTime(list, last);
    return 0;
}

// The replace form: neutral boundary values (pitch bend) or 0 with the controller's events
// between them removed, then the add form.
int ReplaceForm(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t hold,
                EvntList* tmpl, std::uint8_t type, const Paste& p, std::uint8_t status, std::uint8_t controller)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!wrk || !list) return 1;
    // The cleared or neutral stretch has to begin where the merge will begin, so AddForm uses the
    // same choice between t0 and start.
    const std::int64_t first = p.lead ? p.t0 : start;
    int r = 0;
    if (status == 0xB0) {
        // Removal comes before creation: the two new boundary events lie on the ends of this range
        // and must not be exposed to it. Each step runs only if the one before it succeeded.
        r = U::DelEvntList(list, first, hold, 0xB0, controller);
        if (!r) r = U::CreContCcTime(wrk, blk, first, controller, 0);
        if (!r) r = U::CreContCcTime(wrk, blk, hold, controller, 0);
    } else {
        // Old bends at both boundary times go first, so that the neutral ones do not stand beside
        // an earlier value at the same time. Bends strictly between the two times are not removed
        // here.
        r = U::DelPbTime(list, first);
        if (!r) r = U::DelPbTime(list, hold);
        if (!r) r = U::CrePbTime(wrk, blk, first, 0, 0);
        if (!r) r = U::CrePbTime(wrk, blk, hold, 0, 0);
    }
    if (r) return r;
    // From here on it is an ordinary add: the pasted events are merged onto the curve just
    // prepared, with the same hold end.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, p, status, controller);
}

// The choice is passed in, not read from type, because the Cc2 entries take bit 0x08 from a
// recoded type.
int Form(bool replace, CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t hold,
         EvntList* tmpl, std::uint8_t type, const Paste& p, std::uint8_t status, std::uint8_t controller)
{
    return replace ? ReplaceForm(wrk, blk, start, end, hold, tmpl, type, p, status, controller)
                   : AddForm(wrk, blk, start, end, hold, tmpl, type, p, status, controller);
}

// Works on a copy and sets only these two fields, so it can be wrapped around the result of Scale,
// Envelope or Spread without disturbing them.
Paste Lead(Paste p, std::int64_t t0)
{
    p.lead = true;
    p.t0 = t0;
    return p;
}

// The pitch-bend entry: fitting, the form by bit 0x08, the lead-in when t0 differs from the
// fitted start; a failure reported.
int PbEntry(const char* function, CArticWrk* wrk, CArticWrkBlk* blk, const std::int64_t* t0, std::int64_t t1,
            std::int64_t t2, EvntList* tmpl, std::uint8_t type, Paste p)
{
    // The order matters: the hold end is searched from the fitted end, not from t2, so end has to
    // be known first.
    const std::int64_t start = U::GetExpandTime(wrk, blk, t1, type);
    const std::int64_t end = U::GetExpandEndTime(wrk, blk, t2, type);
    const std::int64_t hold = U::GetExpandAddEndTime(wrk, blk, end, type, 0xE0, 0);
    // Compared with the fitted start, not with t1: when t1 is 970 and fitting moves it to 960, a
    // t0 of 960 adds no lead, since the first event already belongs there.
    if (t0 && *t0 != start) p = Lead(p, *t0);
    const int r = Form((type & 0x08) != 0, wrk, blk, start, end, hold, tmpl, type, p, 0xE0, 0);
    // The message is shown once, here; the forms below only return codes. The code still goes back
    // so the caller can stop as well.
    if (r) U::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kFileSmfPbPasteMsg, function, {});
    return r;
}

// Passes the result through unchanged, so an entry can report and return in one expression. A
// result of 0 shows nothing.
int CcReport(int r, const char* function)
{
    if (r) U::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kFileSmfCcPasteMsg, function, {});
    return r;
}

// The Cc2 forms: the type recoded, no fitting, held to the note-on at or after t2 (or t2).
int Cc2Entry(const char* function, CArticWrk* wrk, CArticWrkBlk* blk, const std::int64_t* t0, std::int64_t t1,
             std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint8_t controller, std::uint16_t mag)
{
    // From here on the recoded bits in g are the ones read; type has another layout and must not
    // be tested or passed on.
    const auto g = static_cast<std::uint8_t>(U::ResetCcType(type));
    std::int64_t hold = t2;
    // Bit 0x04 set leaves hold at t2, which is also the window's end, so Fill adds no held copy.
    // Otherwise the search decides, and a negative result becomes 0.
    if (!(g & 0x04)) {
        EvntList* list = blk ? blk->GetEvntList() : nullptr;
        hold = list ? U::GetNearNoteOnTime(list, t2, 3) : kOpen;
        if (hold < 0) hold = 0;
    }
    Paste p;
    p.mag = mag;
    // Times are not fitted here, so t0 is compared with t1 itself.
    if (t0 && *t0 != t1) p = Lead(p, *t0);
    return CcReport(Form((g & 0x08) != 0, wrk, blk, t1, t2, hold, tmpl, g, p, 0xB0, controller), function);
}

// The base of the other two builders; it leaves the lead, the envelope and the random factors off.
Paste Scale(std::uint16_t mag, std::uint16_t timeMag)
{
    Paste p;
    p.mag = mag;
    p.timeMag = timeMag;
    return p;
}

// attack is counted forward from the window's start and release back from its end, in the same
// units as the event times.
Paste Envelope(std::int64_t attack, std::int64_t release, std::uint16_t mag, std::uint16_t timeMag)
{
    Paste p = Scale(mag, timeMag);
    p.envelope = true;
    p.attack = attack;
    p.release = release;
    return p;
}

// Built on Envelope, so a random paste always has the envelope step switched on; attack and
// release of 0 make that step do nothing.
Paste Spread(std::int64_t attack, std::int64_t release, std::uint16_t mag, std::uint16_t spread,
             std::uint16_t timeMag)
{
    Paste p = Envelope(attack, release, mag, timeMag);
    p.spread = true;
    p.spreadPct = spread;
    return p;
}

// f x v for the envelope: pitch bend and pan rounded half away from zero, other controllers
// truncated after adding 0.5.
void ScaleToward(CArticWrkEvnt* e, double f, std::uint8_t controller)
{
    // Adding or subtracting 0.5 by sign keeps upward and downward values symmetric: 2.5 gives 3
    // and -2.5 gives -3. Adding 0.5 to both would give -2 for the second.
    const auto away = [](double x) { return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); };
    _WRK_EVNT rec = crv::Form::ValueBytes(e);
    if (e->GetStatus() == 0xE0) {
        // Clamped to the signed 14-bit range of a bend. With f = 0.5 a bend of -4097 gives -2048.5
        // and is stored as -2049.
        U::SetPitchBend(rec, static_cast<short>(std::clamp(away(f * U::GetPitchBend(rec)), -8192.0, 8191.0)));
    } else if (controller == 10) {
        // Pan is scaled around its centre of 64, so a factor of 0 gives the centre and not hard
        // left. With f = 0.5 a value of 100 becomes 64 + 18 = 82, and 27 becomes 64 - 19 = 45.
        rec.Post2 = static_cast<std::uint8_t>(64 + std::clamp(away(f * (rec.Post2 - 64)), -64.0, 63.0));
    } else {
        // These controllers fade toward 0: with f = 0.5 a value of 101 gives 50.5, plus 0.5 is 51.
        rec.Post2 = static_cast<std::uint8_t>(std::clamp(std::trunc(f * rec.Post2 + 0.5), 0.0, 127.0));
    }
    e->SetValueBytes(rec.Post1, rec.Post2, rec.Post3);
}

// Points carrying the value in force at from and to, then factor(time) on the events between.
template <class Factor>
int Shape(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t from, std::int64_t to,
          Factor factor)
{
    // The two points are made before the scaling so they are scaled too; without them a sparse
    // curve would have no event where the slope begins or ends. If either cannot be made, no event
    // is scaled.
    if (U::CreateWrkEvnt(list, status, controller, from) || U::CreateWrkEvnt(list, status, controller, to)) return 1;
    // Both ends are inclusive. Events outside the range keep their values, among them a held copy
    // past the window's end.
    for (CArticWrkEvnt* e : *list)
        if (TakesEvnt(e, status, controller) && from <= e->GetTime() && e->GetTime() <= to)
            ScaleToward(e, factor(e->GetTime()), controller);
    return 0;
}

// The thinning walk of ResoContPb and ResoContCc.
template <class Takes>
int Thin(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint16_t gap, Takes takes)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return 1;
    thread_local std::vector<qv::Position> found;  // its room is kept between calls
    found.clear();
    bool ordered = false;
    for (qv::Position pos = qv::edit::TimeStart(list, t1, &ordered); pos;) {
        // GetNext moves pos on, so the event's own position is saved first for the later removal.
        const qv::Position here = pos;
        const CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        // Leaving early is right only in a time-ordered list. In any other, an event within the
        // range may still follow, so the walk goes to the end.
        if (ordered && e->GetTime() > t2) break;
        if (e->GetTime() >= t1 && e->GetTime() <= t2 && takes(e)) found.push_back(here);
    }
    // The first and last events found are kept whatever their distance, so with fewer than three
    // there is nothing between them to thin.
    if (found.size() < 3) return 0;
    std::int64_t kept = list->GetAt(found.front())->GetTime();
    // Positions were collected beforehand, so deleting does not disturb a running walk. The
    // distance is measured from the last event kept, not from the neighbour: with gap 10 and times
    // 0, 4, 9, 12, 20, 25, the events at 4, 9 and 20 go while 0, 12 and 25 stay.
    for (std::size_t i = 1; i + 1 < found.size(); ++i) {
        const std::int64_t t = list->GetAt(found[i])->GetTime();
        if (t - kept >= gap) kept = t;
        else qv::edit::RemoveAndDelete(list, found[i]);
    }
    return 0;
}

} // namespace

// ---- Loading and fitting ----------------------------------------------------------------------

int CArticWrkUtilFileSmf::LoadFileSmf(CArticFileIO* io, const qv::ByteString& name, EvntList** list)
{
    if (!list) return 1;
    // *list is both input and output. A null pointer asks for a load, a list with events is reused
    // without reading the file again, and an empty list is reported as a failed read.
    if (!*list) {
        // Load signals success with 1, unlike the methods here, which return 0. A missing io falls
        // through to the error message.
        if (io && io->Load(name) == 1) {
            *list = io->GetEvntList();
            // A load that succeeds but yields no list fails without a message.
            return *list ? 0 : 1;
        }
    } else if (!(*list)->IsEmpty()) {
        return 0;
    }
    DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kFileSmfReadMsg, "CArticWrkUtil::LoadFileSmf",
                   qv::txt::kFileNameLabel + name);
    return 1;
}

std::int64_t CArticWrkUtilFileSmf::GetExpandTime(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type)
{
    // Bit 0x01 asks for fitting to notes; without it the time passes through even when there is no
    // block. With it, a missing block or list gives 0.
    if (!(type & 0x01)) return t;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    return list ? CArticWrkUtil::GetNearNoteOnTime(list, t, 0) : 0;
}

// Bit 0x01 turns fitting on and bit 0x02 then chooses a note-off over a note-on; 0x02 alone has no
// effect. A negative search result becomes 0.
std::int64_t CArticWrkUtilFileSmf::GetExpandEndTime(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type)
{
    if (!(type & 0x01)) return t;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return 0;
    const std::int64_t end =
        (type & 0x02) ? CArticWrkUtil::GetNearNoteOffTime(list, t, 12) : CArticWrkUtil::GetNearNoteOnTime(list, t, 12);
    return std::max<std::int64_t>(end, 0);
}

std::int64_t CArticWrkUtilFileSmf::GetExpandAddEndTime(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type,
                                                       std::uint8_t status, std::uint8_t controller)
{
    // Bit 0x04 ends the effect at the window's end: hold equals end, so Fill adds no held copy.
    // This is tested before the block, so no list is needed for it.
    if (type & 0x04) return t;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return kOpen;
    if (status == 0xE0) {
        int found = 0;
        const std::int64_t next = CArticWrkUtil::GetNearNoteOnTime2(list, t, 2, &found);
        // The found flag decides, not the time. Without a further note the end stays open, and
        // AddForm then chooses a boundary and removes it after the merge.
        return found ? std::max<std::int64_t>(next, 0) : kOpen;
    }
    // Expression is the one controller with a search of its own: the paste holds until the next
    // expression event that is already in the block. The other controllers stay open.
    if (status == 0xB0 && controller == 11) {
        _WRK_EVNT expr;
        expr.Status = 0xB0;
        expr.Post1 = 11;
        std::int32_t time = 0;
        // The search reports success with 0 and writes a 32-bit time, which is widened here. Any
        // other result falls through to the open end.
        if (blk->GetNextCondPos(expr, t, nullptr, &time) == 0) return std::max<std::int64_t>(time, 0);
    }
    return kOpen;
}

// ---- Pasted, existing and merged lists --------------------------------------------------------

int CArticWrkUtilFileSmf::CopySmfEvntList(CArticWrk*, CArticWrkBlk*, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                                          std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                          std::uint8_t controller)
{
    EvntList* out = nullptr;
    // The template is tested before NewPasted runs, so a call with nothing to paste leaves the
    // caller's earlier list untouched.
    if (!tmpl || tmpl->IsEmpty() || NewPasted(pasted, &out)) return 1;
    return Fill(*out, start, end, hold, tmpl, type, Scale(mag, timeMag), status, controller);
}

int CArticWrkUtilFileSmf::CopySmfEvntList(CArticWrk*, CArticWrkBlk*, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                                          std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                          std::uint8_t status, std::uint8_t controller)
{
    EvntList* out = nullptr;
    if (!tmpl || tmpl->IsEmpty() || NewPasted(pasted, &out)) return 1;
    Paste p = Scale(mag, timeMag);
    // Set even for a spread of 0, so the random overloads are used and the generator moves on.
    // Only the spread of 0 can still be served from a kept form.
    p.spread = true;
    p.spreadPct = spread;
    return Fill(*out, start, end, hold, tmpl, type, p, status, controller);
}

int CArticWrkUtilFileSmf::CopySmfEvntListI(CArticWrk*, CArticWrkBlk*, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                           std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag,
                                           std::uint8_t status, std::uint8_t controller)
{
    EvntList* out = nullptr;
    if (!tmpl || tmpl->IsEmpty() || NewPasted(pasted, &out)) return 1;
    // The lead is added even when t0 equals start; the entries, by contrast, compare the two
    // first.
    return Fill(*out, start, end, hold, tmpl, type, Lead(Scale(mag, timeMag), t0), status, controller);
}

int CArticWrkUtilFileSmf::CopySmfEvntListI(CArticWrk*, CArticWrkBlk*, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                           std::uint8_t type, std::uint16_t mag, std::uint16_t spread,
                                           std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller)
{
    EvntList* out = nullptr;
    if (!tmpl || tmpl->IsEmpty() || NewPasted(pasted, &out)) return 1;
    // Random factors and lead are independent: Fill makes the lead from the finished list, so it
    // repeats the first event as already scaled.
    Paste p = Lead(Scale(mag, timeMag), t0);
    p.spread = true;
    p.spreadPct = spread;
    return Fill(*out, start, end, hold, tmpl, type, p, status, controller);
}

int CArticWrkUtilFileSmf::CreOrigWrkPbEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                               std::int64_t t2, std::uint8_t status)
{
    // Any status but pitch bend is refused. AddForm sends everything that is not 0xB0 this way, so
    // an unsupported status stops here, before the merge.
    if (!wrk || !blk || !list || status != 0xE0) return 1;
    return crv::OrigList(wrk, blk, crv::PitchForm(status), *list, t1, t2, true);
}

int CArticWrkUtilFileSmf::AddPbEvnt(CArticWrk*, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted)
{
    if (!blk || !orig || !pasted) return 1;
    // Has to come before the merge, which works on events that already have their block and
    // measure position.
    Adopt(blk, pasted);
    return crv::Merge(blk, crv::PitchForm(0xE0), *orig, *pasted, false, 0, true);
}

int CArticWrkUtilFileSmf::AddCcEvnt(CArticWrk*, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted, std::uint8_t type)
{
    if (!blk || !orig || !pasted) return 1;
    Adopt(blk, pasted);
    // Bit 0x40 sets the mode of the merge, the same bit that set the mode for scaling the
    // template.
    return crv::Merge(blk, crv::CcForm(0xB0, 0, (type & 0x40) ? 1 : 0), *orig, *pasted, false, 0, true);
}

// ---- Envelope and thinning --------------------------------------------------------------------

int CArticWrkUtilFileSmf::EgSmfEvntList(EvntList* list, std::int64_t start, std::int64_t end, std::int64_t,
                                        std::int64_t attack, std::int64_t release, std::uint8_t status,
                                        std::uint8_t controller)
{
    if (!list) return 1;
    if (attack == 0 && release == 0) return 0;
    // An empty or reversed window is an error only when there is something to shape; the test
    // above lets a paste without attack and release pass.
    if (end <= start) return 1;
    const std::int64_t rs = std::max<std::int64_t>(end - release, 0);
    // A release as long as the window or longer leaves no time at full level. For [1000, 1480] and
    // a release of 480, rs equals start and the whole list becomes neutral.
    if (rs <= start) return Calc0SmgEvntList(list, status, controller);
    int r = 1;
    double x = 1.0;
    if (attack > 0) {
        const std::int64_t attackEnd = WrkTime::Add(start, attack);
        // The slope is that of the full attack, but it is applied no further than rs, where the
        // release takes over.
        r = AttackEvntList(list, status, controller, start, attackEnd, std::min(attackEnd, rs));
        // When the release begins before the attack is complete, it falls from the level reached
        // and not from 1: an attack of 400 with rs 300 after start gives 0.75.
        if (attackEnd > rs) x = static_cast<double>(rs - start) / static_cast<double>(attack);
    }
    if (release > 0) return ReleaseEvntList(list, status, controller, rs, end, x);
    return r;
}

int CArticWrkUtilFileSmf::AttackEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller,
                                         std::int64_t start, std::int64_t attackEnd, std::int64_t limit)
{
    const std::int64_t length = attackEnd - start;
    // Also keeps the division below from a length of 0. limit may lie before attackEnd without
    // changing the slope: from 1000 to 1400 an event at 1100 gets 0.25 either way.
    if (!list || length <= 0) return 1;
    return Shape(list, status, controller, start, limit, [&](std::int64_t t) {
        return static_cast<double>(t - start) / static_cast<double>(length);
    });
}

int CArticWrkUtilFileSmf::ReleaseEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller,
                                          std::int64_t from, std::int64_t end, double level)
{
    if (!list || end <= from) return 1;
    // Falls in a straight line from level to 0 at end. From 1720 to 1960 an event at 1780 is a
    // quarter of the way, so it gets 0.75 at level 1 and 0.5625 at level 0.75.
    return Shape(list, status, controller, from, end, [&](std::int64_t t) {
        return level * (1.0 - static_cast<double>(t - from) / static_cast<double>(end - from));
    });
}

int CArticWrkUtilFileSmf::Calc0SmgEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller)
{
    if (!list) return 1;
    // There is no time range: held copies and lead events in the list become neutral too.
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (e->GetStatus() == 0xE0) {
            // The whole record is read and written back, so only the bend value changes.
            _WRK_EVNT rec;
            e->Get(rec);
            CArticWrkUtil::SetPitchBend(rec, 0);
            e->Set(rec);
        } else if (status == 0xB0 && TakesEvnt(e, status, controller)) {
            // Neutral means the centre for pan and 0 for the other controllers, the same targets
            // that ScaleToward reaches with a factor of 0.
            e->SetPost2(controller == 10 ? 64 : 0);
        }
    }
    return 0;
}

int CArticWrkUtilFileSmf::ResoContPb(CArticWrk*, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint16_t gap)
{
    // Bends are picked by status alone; events of other kinds between them are neither removed nor
    // counted toward the gap.
    return Thin(blk, t1, t2, gap, [](const CArticWrkEvnt* e) { return e->GetStatus() == 0xE0; });
}

int CArticWrkUtilFileSmf::ResoContCc(CArticWrk*, CArticWrkBlk* blk, std::uint8_t controller, std::int64_t t1,
                                     std::int64_t t2, std::uint16_t gap)
{
    // The number is captured by value, so thinning one controller leaves the others in the same
    // range alone.
    return Thin(blk, t1, t2, gap, [controller](const CArticWrkEvnt* e) { return TakesEvnt(e, 0xB0, controller); });
}

// ---- Entry points -----------------------------------------------------------------------------

int CArticWrkUtilFileSmf::CreFileSmfContPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                           EvntList* tmpl, std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag)
{
    // A null t0 means no lead. The name is passed on only for the error message, so it has to be
    // kept in step with the method.
    return PbEntry("CArticWrkUtil::CreFileSmfContPb", wrk, blk, nullptr, t1, t2, tmpl, type, Scale(mag, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContPbI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                            std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                            std::uint16_t timeMag)
{
    // t0 goes in by address so that PbEntry can tell a given time from none; it is read during the
    // call and not kept.
    return PbEntry("CArticWrkUtil::CreFileSmfContPbI", wrk, blk, &t0, t1, t2, tmpl, type, Scale(mag, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                             EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                             std::int64_t release, std::uint16_t mag, std::uint16_t timeMag)
{
    // Fitting may move the window, and attack and release are then measured from the fitted times,
    // not from t1 and t2.
    return PbEntry("CArticWrkUtil::CreFileSmfContPbEg", wrk, blk, nullptr, t1, t2, tmpl, type,
                   Envelope(attack, release, mag, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEgI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                              std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                              std::int64_t release, std::uint16_t mag, std::uint16_t timeMag)
{
    return PbEntry("CArticWrkUtil::CreFileSmfContPbEgI", wrk, blk, &t0, t1, t2, tmpl, type,
                   Envelope(attack, release, mag, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                              EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                              std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                              std::uint16_t timeMag)
{
    // With a nonzero spread two calls with the same arguments can give different curves, as the
    // factors are drawn anew each time.
    return PbEntry("CArticWrkUtil::CreFileSmfContPbEg2", wrk, blk, nullptr, t1, t2, tmpl, type,
                   Spread(attack, release, mag, spread, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                               std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                               std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                               std::uint16_t timeMag)
{
    return PbEntry("CArticWrkUtil::CreFileSmfContPbEg2I", wrk, blk, &t0, t1, t2, tmpl, type,
                   Spread(attack, release, mag, spread, timeMag));
}

int CArticWrkUtilFileSmf::CreFileSmfContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                           EvntList* tmpl, std::uint8_t type, std::uint8_t controller,
                                           std::uint16_t mag)
{
    const std::int64_t start = GetExpandTime(wrk, blk, t1, type);
    const std::int64_t end = GetExpandEndTime(wrk, blk, t2, type);
    // Only expression can get a hold end from the block here; for other controllers the result is
    // t itself with bit 0x04, or open.
    const std::int64_t hold = GetExpandAddEndTime(wrk, blk, end, type, 0xB0, controller);
    // Bit 0x08 is read from type directly, in contrast to the Cc2 entries, which recode it first.
    // The time factor is fixed at 100.
    return CcReport(Form((type & 0x08) != 0, wrk, blk, start, end, hold, tmpl, type, Scale(mag, 100), 0xB0,
                         controller),
                    "CArticWrkUtil::CreFileSmfContCc");
}

int CArticWrkUtilFileSmf::CreFileSmfContCc2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                            EvntList* tmpl, std::uint8_t type, std::uint8_t controller,
                                            std::uint16_t mag)
{
    return Cc2Entry("CArticWrkUtil::CreFileSmfContCc2", wrk, blk, nullptr, t1, t2, tmpl, type, controller, mag);
}

int CArticWrkUtilFileSmf::CreFileSmfContCc2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                             std::int64_t t2, EvntList* tmpl, std::uint8_t type,
                                             std::uint8_t controller, std::uint16_t mag)
{
    return Cc2Entry("CArticWrkUtil::CreFileSmfContCc2I", wrk, blk, &t0, t1, t2, tmpl, type, controller, mag);
}

// ---- The paste forms --------------------------------------------------------------------------

int CArticWrkUtilFileSmf::CreFileSmfContPbForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                 std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                                 std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                                 std::uint8_t controller)
{
    // Takes times that the caller has already fitted. No note search is made and no error message
    // shown: a failure comes back as a nonzero code.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Scale(mag, timeMag), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                  std::int64_t start, std::int64_t end, std::int64_t hold,
                                                  EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                                  std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller)
{
    // Existing events are collected from t0 on, so t0 is normally the earlier of the two times.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Lead(Scale(mag, timeMag), t0), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                     std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                     std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag,
                                                     std::uint8_t status, std::uint8_t controller)
{
    // Changes the block before the paste is built. If a later step fails, the neutral boundary
    // values are already in place and are not taken back here.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Scale(mag, timeMag), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                      std::int64_t start, std::int64_t end, std::int64_t hold,
                                                      EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                                      std::uint16_t timeMag, std::uint8_t status,
                                                      std::uint8_t controller)
{
    // The neutral boundary goes to t0 and not to start, so the stretch between them is part of the
    // replacement.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Lead(Scale(mag, timeMag), t0), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEgForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                   std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                   std::uint8_t type, std::int64_t attack, std::int64_t release,
                                                   std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                                   std::uint8_t controller)
{
    // The envelope acts on the pasted list before the merge, so the block's existing events are
    // never scaled by it.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Envelope(attack, release, mag, timeMag), status,
                   controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEgForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                    std::int64_t start, std::int64_t end, std::int64_t hold,
                                                    EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                                    std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                                    std::uint8_t status, std::uint8_t controller)
{
    // A lead before start keeps its full value, because the attack scales only from start on. When
    // the release covers the whole window, the lead becomes neutral with the rest.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Lead(Envelope(attack, release, mag, timeMag), t0), status,
                   controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEgForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                       std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                       std::uint8_t type, std::int64_t attack, std::int64_t release,
                                                       std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                                       std::uint8_t controller)
{
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Envelope(attack, release, mag, timeMag), status,
                       controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEgForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                        std::int64_t start, std::int64_t end, std::int64_t hold,
                                                        EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                                        std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                                        std::uint8_t status, std::uint8_t controller)
{
    // Lead may be wrapped around Envelope because the two set different fields of the same Paste.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Lead(Envelope(attack, release, mag, timeMag), t0),
                       status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2ForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                    std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                    std::uint8_t type, std::int64_t attack, std::int64_t release,
                                                    std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                                    std::uint8_t status, std::uint8_t controller)
{
    // spread comes before timeMag in the argument list and both are 16-bit, so swapped values
    // would compile without complaint.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Spread(attack, release, mag, spread, timeMag), status,
                   controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2ForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                     std::int64_t start, std::int64_t end, std::int64_t hold,
                                                     EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                                     std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                                     std::uint16_t timeMag, std::uint8_t status,
                                                     std::uint8_t controller)
{
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Lead(Spread(attack, release, mag, spread, timeMag), t0),
                   status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2ForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                        std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                        std::uint8_t type, std::int64_t attack, std::int64_t release,
                                                        std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                                        std::uint8_t status, std::uint8_t controller)
{
    // The random factors apply to the template only; the boundary values at start and hold are
    // fixed.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Spread(attack, release, mag, spread, timeMag), status,
                       controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContPbEg2ForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                         std::int64_t start, std::int64_t end, std::int64_t hold,
                                                         EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                                         std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                                         std::uint16_t timeMag, std::uint8_t status,
                                                         std::uint8_t controller)
{
    // The longest path through the code: boundaries, preparation, shift, held copy, lead,
    // envelope, and then the merge.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type,
                       Lead(Spread(attack, release, mag, spread, timeMag), t0), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContCcForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                 std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                                 std::uint16_t mag, std::uint8_t status, std::uint8_t controller)
{
    // status selects the route: 0xB0 goes through the controller functions, anything else through
    // the pitch-bend ones, which accept only 0xE0. The time factor is fixed at 100.
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Scale(mag, 100), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContCcForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                  std::int64_t start, std::int64_t end, std::int64_t hold,
                                                  EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                                  std::uint8_t status, std::uint8_t controller)
{
    return AddForm(wrk, blk, start, end, hold, tmpl, type, Lead(Scale(mag, 100), t0), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContCcForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start,
                                                     std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                                     std::uint8_t type, std::uint16_t mag, std::uint8_t status,
                                                     std::uint8_t controller)
{
    // With status 0xB0 the old events of this controller are removed up to hold, not just up to
    // end, so none of them interrupts the held value.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Scale(mag, 100), status, controller);
}

int CArticWrkUtilFileSmf::CreFileSmfContCcForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                                      std::int64_t start, std::int64_t end, std::int64_t hold,
                                                      EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                                      std::uint8_t status, std::uint8_t controller)
{
    // As with the other forms that take t0, the removal starts at t0, so older events between t0
    // and start do not survive under the lead.
    return ReplaceForm(wrk, blk, start, end, hold, tmpl, type, Lead(Scale(mag, 100), t0), status, controller);
}
