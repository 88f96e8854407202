// The steps of the pitch-bend and controller curve pipelines (internal to the edit folder):
// the two value forms, the existing list, samples, trimming, alignment, merge, the add and
// replace steps and their entry, the relative curve and the area changes. The pipelines of
// CArticWrkUtil are written over them once; the other curve builders of the folder reuse them.
#pragma once

#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"

#include "base/Texts.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkMeasStamp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::edit::crv {

using EvntList = CArticWrkUtil::EvntList;

// Owns the events it holds (curve samples not yet in a block); not the block's events.
class CurveList {
public:
    CurveList() = default;
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;
    ~CurveList()
    {
        for (CArticWrkEvnt* e : list) delete e;
    }
    EvntList list;
};

// The two value forms: pitch bend (signed value in Post1/Post2) and a controller in level form
// (Post2 high, Post3 low byte) while the pipeline works.
struct Form {
    bool cc = false;
    std::uint8_t status = 0xE0;
    std::uint8_t controller = 0;
    int offset = 0;  // 64 for a centred controller

    bool Takes(const CArticWrkEvnt* e) const
    {
        if (!cc) return e->GetStatus() == 0xE0;
        return (e->GetStatus() & 0xF0) == 0xB0 && e->GetPost1() == controller;
    }
    // The value bytes are read one by one: a whole record is read only to write one back.
    int Plain(const CArticWrkEvnt* e) const
    {
        return cc ? e->GetPost2() : CArticWrkUtil::GetPitchBend(ValueBytes(e));
    }
    int Level(const CArticWrkEvnt* e) const
    {
        const _WRK_EVNT rec = ValueBytes(e);
        return cc ? CArticWrkUtil::GetEvntLevel(rec) : CArticWrkUtil::GetPitchBend(rec);
    }
    // The level an event holds after SetLevel(v): v clamped to the form's range.
    int Held(int v) const { return cc ? std::clamp(v, -32768, 32767) : std::clamp(v, -8192, 8191); }
    void SetLevel(CArticWrkEvnt* e, int v) const
    {
        _WRK_EVNT rec = ValueBytes(e);
        const _WRK_EVNT was = rec;
        if (cc) CArticWrkUtil::SetEvntLevel(rec, static_cast<short>(Held(v)));
        else CArticWrkUtil::SetPitchBend(rec, static_cast<short>(Held(v)));
        Store(e, rec, was);
    }
    // Back to the plain form, clamped to the type's range.
    void SetPlain(CArticWrkEvnt* e, int v) const
    {
        if (!cc) return SetLevel(e, v);
        _WRK_EVNT rec = ValueBytes(e);
        const _WRK_EVNT was = rec;
        rec.Post2 = static_cast<std::uint8_t>(std::clamp(v, 0, 127));
        rec.Post3 = 0;
        Store(e, rec, was);
    }
    // A record holding only the event's value bytes (Post1 to Post3).
    static _WRK_EVNT ValueBytes(const CArticWrkEvnt* e)
    {
        _WRK_EVNT rec;
        rec.Post1 = e->GetPost1();
        rec.Post2 = e->GetPost2();
        rec.Post3 = e->GetPost3();
        return rec;
    }
    // Writes the value bytes of rec into the event unless they are those it has (a listed event
    // then spares its block and model the change notices).
    static void Store(CArticWrkEvnt* e, const _WRK_EVNT& rec, const _WRK_EVNT& was)
    {
        if (rec.Post1 == was.Post1 && rec.Post2 == was.Post2 && rec.Post3 == was.Post3) return;
        e->SetValueBytes(rec.Post1, rec.Post2, rec.Post3);
    }
    int Default() const { return cc ? CArticUtil::GetDefaultContVal(controller) : 0; }
    int Sample(std::int64_t pos, std::int64_t len, int start, int end, std::int8_t curve) const
    {
        if (cc) return CArticWrkUtil::CalcCrvLevel(pos, len, end - start, start, curve) + offset;
        return CArticWrkUtil::CalcPitchCrvLevel(pos, len, end - start, start, curve);
    }
};

// A new event of the form at t whose value bytes are still 0 (its value comes next), not yet
// in a block; its measure position from meas when given (events made in time order).
inline CArticWrkEvnt* NewBareEvnt(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, std::int64_t t,
                                  CArticWrkMeasStamp* meas = nullptr)
{
    CArticWrkEvnt* e = nullptr;
    if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return nullptr;
    e->SetStatus(form.status);
    e->SetPost1(form.controller);
    e->SetTime(t, meas ? 0 : 1);
    if (meas) meas->Set(e, t);
    return e;
}

// A new event of the form at t with level v, not yet in a block.
inline CArticWrkEvnt* NewEvnt(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, std::int64_t t, int v)
{
    CArticWrkEvnt* e = NewBareEvnt(wrk, blk, form, t);
    if (e) form.SetLevel(e, v);
    return e;
}

// Inserts a new event into blk in time order under a free event number; near (an event of
// blk not later than e, or null) starts the search for its place.
inline bool InsertNew(CArticWrkBlk* blk, CArticWrkEvnt* e, CArticWrkEvnt* near = nullptr)
{
    if (CArticWrk* wrk = blk->GetWrk()) e->SetEvntNo(wrk->GetFreeEvntNo());
    if (near ? blk->SortNext(near, e, 1) : blk->Sort(e, 1)) return true;
    delete e;
    return false;
}

// Moves every event of list (in time order) into blk under free event numbers, each as Sort
// places it, as one run.
inline int InsertAll(CArticWrkBlk* blk, EvntList& list)
{
    return blk->SortRun(list, 1, true) ? 0 : 1;
}

// The form's events of blk in [from, end] (switched to level form, or left in plain form with
// plain), with boundary events carrying the song's values added at from and end where missing.
inline int OrigList(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, EvntList& out, std::int64_t from,
             std::int64_t end, bool plain = false)
{
    // A new boundary event of value v, in the list's form.
    const auto boundary = [&](std::int64_t t, int v) {
        CArticWrkEvnt* e = NewEvnt(wrk, blk, form, t, v);
        if (e && plain) form.SetPlain(e, v);
        return e;
    };
    EvntList* list = blk->GetEvntList();
    if (!list) return 1;
    // One lookup of from serves the event before it and the walk from it.
    bool ordered = false;
    const qv::Position start = qv::edit::TimeStart(list, from, &ordered);
    const CArticWrkEvnt* prev = qv::edit::LastBeforeStart(list, start, ordered, from, [&form](const CArticWrkEvnt* e) {
        return form.Takes(e);
    });
    int before = prev ? form.Plain(prev) : form.Default();
    int latest = before;
    bool atFrom = false;
    bool atEnd = false;
    // In a time-ordered list the boundaries' places are found from the events before them:
    // the last one before from, and the last one the walk passed.
    CArticWrkEvnt* nearFrom = nullptr;
    if (ordered) {
        const qv::Position ahead = start ? start->prev : list->GetTailPosition();
        nearFrom = ahead ? list->GetAt(ahead) : nullptr;
    }
    CArticWrkEvnt* passed = nullptr;
    for (qv::Position pos = start; pos;) {
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        const std::int64_t t = e->GetTime();
        if (t > end) break;
        passed = e;
        if (t < from || !form.Takes(e)) continue;
        const int v = form.Plain(e);
        latest = v;
        atFrom |= t == from;
        atEnd |= t == end;
        if (!plain) form.SetLevel(e, v);
        out.AddTail(e);
    }
    if (!atFrom) {
        CArticWrkEvnt* e = boundary(from, before);
        if (!e || !InsertNew(blk, e, nearFrom)) return 1;
        out.AddHead(e);
        if (!passed) passed = e;
    }
    if (!atEnd) {
        CArticWrkEvnt* e = boundary(end, latest);
        if (!e || !InsertNew(blk, e, ordered ? passed : nullptr)) return 1;
        out.AddTail(e);
    }
    return 0;
}

// The sample rule: add(t, level) for a sample every step ticks from t1 and a last one at t2;
// false when add refuses one (the rest are not asked for).
template <class Add>
bool ForEachSample(const Form& form, std::int64_t t1, std::int64_t t2, int start, int end, std::int8_t curve,
                   std::uint16_t step, Add add)
{
    const std::int64_t len = t2 - t1;
    const std::uint64_t n = (static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1)) / step;
    std::int64_t t = t1;
    for (std::uint64_t k = 0; k <= n; ++k) {
        t = t1 + static_cast<std::int64_t>(k * step);
        if (!add(t, form.Sample(t - t1, len, start, end, curve))) return false;
    }
    return t == t2 || add(t2, form.Sample(len, len, start, end, curve));
}

// A curve sample before it becomes an event: its time and the level the event would hold.
struct Point {
    std::int64_t t;
    int level;
};

// The samples every step ticks from t1, and a last one at t2, as points; 1 for too many steps.
inline int SamplePoints(const Form& form, std::vector<Point>& out, std::int64_t t1, std::int64_t t2, int start, int end,
                        std::int8_t curve, std::uint16_t step)
{
    if (CArticWrkUtil::CheckStepCount(t1, t2, step)) return 1;
    if (t1 < t2) out.reserve(out.size() + (static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1)) / step + 2);
    ForEachSample(form, t1, t2, start, end, curve, step, [&](std::int64_t t, int v) {
        out.push_back({t, form.Held(v)});
        return true;
    });
    return 0;
}

// One created event of the form for each point, appended to out in order.
inline int MakeSamples(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, const std::vector<Point>& points,
                       EvntList& out)
{
    for (const Point& p : points) {
        CArticWrkEvnt* e = NewEvnt(wrk, blk, form, p.t, p.level);
        if (!e) return 1;
        e->SetCreate(1);
        out.AddTail(e);
    }
    return 0;
}

// Samples every step ticks from t1, and a last one at t2.
inline int Samples(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, EvntList& out, std::int64_t t1, std::int64_t t2,
            int start, int end, std::int8_t curve, std::uint16_t step)
{
    std::vector<Point> points;
    if (SamplePoints(form, points, t1, t2, start, end, curve, step)) return 1;
    return MakeSamples(wrk, blk, form, points, out);
}

// Drops the flat ends of the curve and stretches the moving part back over [t1, t2] (on the
// points, before any of them is an event).
inline void Trim(const Form& form, std::vector<Point>& curve, std::int64_t t1, std::int64_t t2, int s, int e,
                 bool trimStart, bool trimEnd)
{
    if (!trimStart && !trimEnd) return;
    std::int64_t a = t1;
    std::int64_t b = t2;
    bool foundA = false;
    bool foundB = false;
    for (const Point& p : curve) {
        const int v = p.level - form.offset;
        if (trimStart && !foundA && ((v > s && e > s) || (v < s && e < s))) {
            a = p.t;
            foundA = true;
        }
        if (trimEnd && !foundB && ((v >= e && e > s) || (v <= e && e < s))) {
            b = p.t;
            foundB = true;
        }
    }
    if ((a == t1 && b == t2) || b <= a) return;
    const double ratio = (static_cast<double>(t2) - static_cast<double>(t1)) / static_cast<double>(b - a);
    std::size_t kept = 0;
    for (const Point& p : curve) {
        if (p.t < a || p.t > b) continue;
        curve[kept++] = {t1 + static_cast<std::int64_t>(std::trunc((p.t - a) * ratio + 0.5)), p.level};
    }
    curve.resize(kept);
}

// The alignment rule: every existing time gets a curve point carrying the curve's value there
// (that of the last point before it; start before the first) unless the curve has one at that
// time. Curve gives its points in time order from Head(), with At, Time, Level (without the
// form's offset), Next and Insert (before the point at a position, or at the end for the end
// position; the position stays at the same point); Insert false stops the alignment.
template <class Curve>
int AlignCurve(const EvntList& orig, Curve& curve, int start)
{
    int current = start;
    auto cursor = curve.Head();
    for (const CArticWrkEvnt* o : orig) {
        const std::int64_t t = o->GetTime();
        while (curve.At(cursor) && curve.Time(cursor) < t) {
            current = curve.Level(cursor);
            curve.Next(cursor);
        }
        if (curve.At(cursor) && curve.Time(cursor) == t) {
            current = curve.Level(cursor);
            continue;
        }
        if (!curve.Insert(cursor, t, current)) return 1;
    }
    return 0;
}

// Gives every existing time a curve event carrying the curve's value there.
inline int Align(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, EvntList& orig, EvntList& curve, int start)
{
    struct Events {
        CArticWrk* wrk;
        CArticWrkBlk* blk;
        const Form& form;
        EvntList& list;
        qv::Position Head() const { return list.GetHeadPosition(); }
        bool At(qv::Position p) const { return p != nullptr; }
        std::int64_t Time(qv::Position p) const { return list.GetAt(p)->GetTime(); }
        int Level(qv::Position p) const { return form.Level(list.GetAt(p)) - form.offset; }
        void Next(qv::Position& p) const { list.GetNext(p); }
        bool Insert(qv::Position& p, std::int64_t t, int level) const
        {
            CArticWrkEvnt* e = NewEvnt(wrk, blk, form, t, level + form.offset);
            if (!e) return false;
            e->SetCreate(1);
            if (p) list.InsertBefore(p, e);
            else list.AddTail(e);
            return true;
        }
    } events{wrk, blk, form, curve};
    return AlignCurve(orig, events, start);
}

// The merge rule over the existing events (in time order) and a curve (in time order): an
// existing event with a curve point at its time takes its value plus the point's (its own at
// end with keepEnd) and the point goes; an existing event between points adds the last point's
// value passed; a point between existing events, or after them, adds the last existing value
// passed and stays. Curve gives Head, At, Time, Value, Next, Drop (the point goes; on to the
// next) and Put (the value of a point that stays).
template <class Curve, class OrigValue>
void MergeCurve(const Form& form, EvntList& orig, Curve& curve, bool keepEnd, std::int64_t end, OrigValue origValue)
{
    int lastOrig = 0;
    int lastCurve = 0;
    qv::Position o = orig.GetHeadPosition();
    auto c = curve.Head();
    // Each value is read once, when its cursor comes to it (an element changes only as its
    // cursor leaves it).
    int ov = 0;
    int cv = 0;
    bool ovRead = false;
    bool cvRead = false;
    while (o && curve.At(c)) {
        CArticWrkEvnt* oe = orig.GetAt(o);
        if (!ovRead) ov = origValue(oe);
        if (!cvRead) cv = curve.Value(c);
        ovRead = cvRead = true;
        const std::int64_t ct = curve.Time(c);
        if (oe->GetTime() == ct) {
            form.SetPlain(oe, keepEnd && oe->GetTime() == end ? ov : ov + cv);
            lastOrig = ov;
            lastCurve = cv;
            orig.GetNext(o);
            curve.Drop(c);
            ovRead = cvRead = false;
        } else if (oe->GetTime() < ct) {
            form.SetPlain(oe, ov + lastCurve);
            lastOrig = ov;
            orig.GetNext(o);
            ovRead = false;
        } else {
            curve.Put(c, cv + lastOrig);
            lastCurve = cv;
            curve.Next(c);
            cvRead = false;
        }
    }
    // Points after the existing list (none once aligned) take the last existing value.
    for (; curve.At(c); curve.Next(c)) curve.Put(c, curve.Value(c) + lastOrig);
}

// Adds the curve to the existing events and puts the other curve events into the block. With
// plain, both lists hold plain values and a curve value counts from the form's offset (64 for a
// centred controller).
inline int Merge(CArticWrkBlk* blk, const Form& form, EvntList& orig, EvntList& curve, bool keepEnd, std::int64_t end,
                 bool plain = false)
{
    struct Events {
        const Form& form;
        EvntList& list;
        bool plain;
        qv::Position Head() const { return list.GetHeadPosition(); }
        bool At(qv::Position p) const { return p != nullptr; }
        std::int64_t Time(qv::Position p) const { return list.GetAt(p)->GetTime(); }
        int Value(qv::Position p) const
        {
            const CArticWrkEvnt* e = list.GetAt(p);
            return plain ? form.Plain(e) - form.offset : form.Level(e);
        }
        void Next(qv::Position& p) const { list.GetNext(p); }
        void Drop(qv::Position& p) const
        {
            const qv::Position here = p;
            CArticWrkEvnt* e = list.GetNext(p);
            list.RemoveAt(here);
            delete e;
        }
        void Put(qv::Position p, int v) const { form.SetPlain(list.GetAt(p), v); }
    } events{form, curve, plain};
    MergeCurve(form, orig, events, keepEnd, end,
               [&](const CArticWrkEvnt* e) { return plain ? form.Plain(e) : form.Level(e); });
    return InsertAll(blk, curve);
}

// A run of curve points for the alignment rule (AlignCurve): an inserted point holds the level
// an event made for it would hold.
struct PointCurve {
    const Form& form;
    std::vector<Point>& points;
    std::size_t Head() const { return 0; }
    bool At(std::size_t i) const { return i < points.size(); }
    std::int64_t Time(std::size_t i) const { return points[i].t; }
    int Level(std::size_t i) const { return points[i].level - form.offset; }
    void Next(std::size_t& i) const { ++i; }
    bool Insert(std::size_t& i, std::int64_t t, int level) const
    {
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), Point{t, form.Held(level + form.offset)});
        ++i;
        return true;
    }
};

// MakeSamples, Align and Merge of the points over the existing events, with only the points at
// no existing time made events (the others would go in the merge): the same existing values
// and the same events into blk.
inline int MergePoints(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, EvntList& orig, std::vector<Point>& points,
                       int start, bool keepEnd, std::int64_t end, CArticWrkMeasStamp& meas)
{
    PointCurve aligned{form, points};
    AlignCurve(orig, aligned, start);
    // Every existing time now has a point; the merge keeps exactly the points at other times
    // and gives each of them its value once (Put), so their events start without one.
    CurveList kept;
    std::vector<CArticWrkEvnt*> events(points.size(), nullptr);
    qv::Position o = orig.GetHeadPosition();
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (o && orig.GetAt(o)->GetTime() < points[i].t) orig.GetNext(o);
        if (o && orig.GetAt(o)->GetTime() == points[i].t) continue;
        CArticWrkEvnt* e = NewBareEvnt(wrk, blk, form, points[i].t, &meas);
        if (!e) return 1;
        e->SetCreate(1);
        kept.list.AddTail(e);
        events[i] = e;
    }
    struct Points {
        const Form& form;
        const std::vector<Point>& points;
        const std::vector<CArticWrkEvnt*>& events;
        std::size_t Head() const { return 0; }
        bool At(std::size_t i) const { return i < points.size(); }
        std::int64_t Time(std::size_t i) const { return points[i].t; }
        int Value(std::size_t i) const { return points[i].level; }
        void Next(std::size_t& i) const { ++i; }
        void Drop(std::size_t& i) const { ++i; }
        void Put(std::size_t i, int v) const
        {
            if (events[i]) form.SetPlain(events[i], v);
        }
    } curve{form, points, events};
    MergeCurve(form, orig, curve, keepEnd, end, [&](const CArticWrkEvnt* e) { return form.Level(e); });
    return InsertAll(blk, kept.list);
}

inline bool StatusFits(const Form& form)
{
    return form.status == (form.cc ? 0xB0 : 0xE0);
}

// The add step: existing list from *from*, the curve over [t1, t2] held to t3, trimmed,
// aligned and merged.
inline int AddStep(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, std::uint8_t keepEnd, std::uint8_t trim,
            bool force, std::int64_t from, std::int64_t t1, std::int64_t t2, std::int64_t t3, int start, int end,
            std::int8_t curve, std::uint16_t step)
{
    if (!wrk || !blk || !blk->GetEvntList() || !StatusFits(form) || t1 >= t2) return 1;
    // The samples take their measure positions in time order; no signature changes.
    CArticWrkMeasRun run(wrk);
    const std::int64_t last = std::max(t2, t3);
    EvntList orig;
    if (OrigList(wrk, blk, form, orig, from, last)) return 1;
    std::vector<Point> points;
    if (SamplePoints(form, points, t1, t2, start, end, curve, step)) return 1;
    bool trimStart = false;
    bool trimEnd = false;
    if (trim == 1) {
        trimStart = (start == 0 && curve > 0) || force;
        trimEnd = (start == 0 && curve < 0) || t2 != t3;
    } else if (trim == 2) {
        trimStart = trimEnd = true;
    }
    Trim(form, points, t1, t2, start, end, trimStart, trimEnd);
    CArticWrkMeasStamp meas(blk, run);
    return MergePoints(wrk, blk, form, orig, points, start, keepEnd != 0, last, meas);
}

// The replace step's first half: the boundary values at from and last become the centre
// (pitch) or 0 (controller, whose events of the whole range go).
inline int ResetEnds(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, std::int64_t from, std::int64_t last)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!wrk || !list) return 1;
    int r = 0;
    if (form.cc) {
        r = CArticWrkUtil::DelEvntList(list, from, last, 0xB0, form.controller);
        if (!r) r = CArticWrkUtil::CreContCcTime(wrk, blk, from, form.controller, 0);
        if (!r) r = CArticWrkUtil::CreContCcTime(wrk, blk, last, form.controller, 0);
    } else {
        r = CArticWrkUtil::DelPbTime(list, from);
        if (!r) r = CArticWrkUtil::DelPbTime(list, last);
        if (!r) r = CArticWrkUtil::CrePbTime(wrk, blk, from, 0, 0);
        if (!r) r = CArticWrkUtil::CrePbTime(wrk, blk, last, 0, 0);
    }
    return r;
}

// The replace step: ResetEnds over [from, max(t2, t3)], then the add step.
inline int ReplaceStep(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, std::uint8_t keepEnd, std::uint8_t trim,
                bool force, std::int64_t from, std::int64_t t1, std::int64_t t2, std::int64_t t3, int start, int end,
                std::int8_t curve, std::uint16_t step)
{
    if (const int r = ResetEnds(wrk, blk, form, from, std::max(t2, t3))) return r;
    return AddStep(wrk, blk, form, keepEnd, trim, force, from, t1, t2, t3, start, end, curve, step);
}

inline Form PitchForm(std::uint8_t status)
{
    Form f;
    f.status = status;
    return f;
}

inline Form CcForm(std::uint8_t status, std::uint8_t controller, std::uint8_t centred)
{
    Form f;
    f.cc = true;
    f.status = status;
    f.controller = controller;
    f.offset = centred ? 64 : 0;
    return f;
}

// Entry point: refuses a step of 0 or too many points before anything changes, dispatches on
// kind and reports a failure.
inline int Entry(const char* message, const char* function, CArticWrk* wrk, CArticWrkBlk* blk, const Form& form,
          std::uint8_t kind, std::uint8_t keepEnd, std::uint8_t trim, bool lead, std::int64_t from, std::int64_t t1,
          std::int64_t t2, std::int64_t t3, int start, int end, std::int8_t curve, std::uint16_t step)
{
    int r = 1;
    if (!CArticWrkUtil::CheckStepCount(t1, t2, step)) {
        if (kind == 0) r = ReplaceStep(wrk, blk, form, keepEnd, trim, lead, from, t1, t2, t3, start, end, curve, step);
        else if (kind == 1) r = AddStep(wrk, blk, form, keepEnd, trim, lead, from, t1, t2, t3, start, end, curve, step);
    }
    if (r) CArticWrkUtil::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, message, function, {});
    return r;
}

// Samples every step ticks from t1 and at the times of the existing events inside the range,
// each a plain controller change carrying the curve value of its time.
inline int RelSamples(CArticWrk* wrk, CArticWrkBlk* blk, const Form& form, EvntList& orig, EvntList& out,
               std::int64_t t1, std::int64_t t2, int start, int end, std::int8_t curve, std::uint16_t step)
{
    const std::int64_t len = t2 - t1;
    auto sample = [&](std::int64_t t) {
        CArticWrkEvnt* e = nullptr;
        if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return false;
        e->SetStatus(form.status);
        e->SetPost1(form.controller);
        e->SetPost2(static_cast<std::uint8_t>(CArticWrkUtil::CalcCrvLevel(t - t1, len, end - start, start, curve)));
        e->SetTime(t, 1);
        e->SetCreate(1);
        out.AddTail(e);
        return true;
    };
    qv::Position ex = orig.GetHeadPosition();
    auto inside = [&](std::int64_t limit) {
        while (ex && orig.GetAt(ex)->GetTime() < limit) {
            const std::int64_t t = orig.GetNext(ex)->GetTime();
            if (t > t1 && t < t2 && !sample(t)) return false;
        }
        return true;
    };
    const std::uint64_t n = (static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1)) / step;
    std::int64_t t = t1;
    for (std::uint64_t k = 0; k <= n; ++k) {
        t = t1 + static_cast<std::int64_t>(k * step);
        if (!inside(t) || !sample(t)) return 1;
    }
    if (t != t2 && (!inside(t2) || !sample(t2))) return 1;
    return 0;
}

// The relative curve: existing list in plain form with boundaries at t1 and t2, samples, and
// the two-cursor merge on plain values (the curve's values are signed).
inline int RelCurve(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t status, std::uint8_t controller, std::int64_t t1,
             std::int64_t t2, int start, int end, std::int8_t curve, std::uint16_t step)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!wrk || !list || status != 0xB0) return 1;
    const Form form = CcForm(status, controller, 0);
    EvntList orig;
    auto takes = [controller](const CArticWrkEvnt* e) { return e->GetStatus() == 0xB0 && e->GetPost1() == controller; };
    bool ordered = false;
    const qv::Position first = qv::edit::TimeStart(list, t1, &ordered);
    const CArticWrkEvnt* prev = qv::edit::LastBeforeStart(list, first, ordered, t1, takes);
    int before = prev ? prev->GetPost2() : form.Default();
    int latest = before;
    bool atT1 = false;
    bool atT2 = false;
    for (qv::Position pos = first; pos;) {
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (e->GetTime() < t1 || !takes(e)) continue;
        latest = e->GetPost2();
        atT1 |= e->GetTime() == t1;
        atT2 |= e->GetTime() == t2;
        orig.AddTail(e);
    }
    auto boundary = [&](std::int64_t t, int v) -> CArticWrkEvnt* {
        CArticWrkEvnt* e = nullptr;
        if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return nullptr;
        e->SetStatus(0xB0);
        e->SetPost1(controller);
        e->SetPost2(static_cast<std::uint8_t>(v));
        e->SetTime(t, 1);
        return InsertNew(blk, e) ? e : nullptr;
    };
    if (!atT1) {
        CArticWrkEvnt* e = boundary(t1, before);
        if (!e) return 1;
        orig.AddHead(e);
    }
    if (!atT2) {
        CArticWrkEvnt* e = boundary(t2, latest);
        if (!e) return 1;
        orig.AddTail(e);
    }
    CurveList samples;
    EvntList& c = samples.list;
    if (RelSamples(wrk, blk, form, orig, c, t1, t2, start, end, curve, step)) return 1;
    int lastOrig = 0;
    int lastCurve = 0;
    qv::Position o = orig.GetHeadPosition();
    qv::Position cp = c.GetHeadPosition();
    auto put = [](CArticWrkEvnt* e, int v) { e->SetPost2(static_cast<std::uint8_t>(std::clamp(v, 0, 127))); };
    while (o && cp) {
        CArticWrkEvnt* oe = orig.GetAt(o);
        const qv::Position here = cp;
        CArticWrkEvnt* ce = c.GetAt(cp);
        const int ov = oe->GetPost2();
        const int cv = static_cast<std::int8_t>(ce->GetPost2());
        if (oe->GetTime() == ce->GetTime()) {
            put(oe, ov + cv);
            lastOrig = ov;
            lastCurve = cv;
            orig.GetNext(o);
            c.GetNext(cp);
            c.RemoveAt(here);
            delete ce;
        } else if (oe->GetTime() < ce->GetTime()) {
            put(oe, ov + lastCurve);
            lastOrig = ov;
            orig.GetNext(o);
        } else {
            put(ce, cv + lastOrig);
            lastCurve = cv;
            c.GetNext(cp);
        }
    }
    while (cp) {
        CArticWrkEvnt* ce = c.GetNext(cp);
        put(ce, static_cast<std::int8_t>(ce->GetPost2()) + lastOrig);
    }
    return InsertAll(blk, c);
}

// A created controller change of value v at t, inserted into blk.
inline int CreArea(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t status, std::uint8_t controller,
                   int v)
{
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
    e->SetStatus(status);
    e->SetPost1(controller);
    e->SetPost2(static_cast<std::uint8_t>(v));
    e->SetTime(t, 1);
    if (!InsertNew(blk, e)) return 1;
    e->SetCreate(1);
    return 0;
}

} // namespace qv::edit::crv
