#include "search/CArticSrchPutArrayEvnt.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulEvntArray.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <cstdint>

namespace {

// Stores notes at the shared array's last index + 1, + 2, ... as they come (nulls skipped); the
// first refused slot ends the storing. Fails without a container. The notes are gathered and
// stored a run at a time (the array grows once per run), which stores what storing each in
// turn would: a slot after a refused one is never stored.
class ArrayAppend final : public CArticWrkUtil::NoteSink {
public:
    explicit ArrayAppend(CArticRul* rul)
        : array_(rul ? rul->GetRulDataEvntArray() : nullptr), tail_(array_ ? array_->GetTailElmNo() : -1),
          slot_(static_cast<std::uint32_t>(tail_ + 1)), status_(rul ? 0 : 1)
    {
    }

    [[gnu::hot]] void Add(CArticWrkEvnt* e) override
    {
        if (!e) return;
        if (gathered_ == kRun) Store();
        run_[gathered_++] = e;
    }
    [[gnu::hot]] void AddRun(CArticWrkEvnt* const* evnts, int count) override
    {
        if (count > kRun - gathered_) Store();
        if (count > kRun) {
            for (int i = 0; i < count; ++i) Add(evnts[i]);
            return;
        }
        CArticWrkEvnt** to = run_ + gathered_;
        for (int i = 0; i < count; ++i) {
            *to = evnts[i];
            to += *to != nullptr;
        }
        gathered_ = static_cast<int>(to - run_);
    }
    [[gnu::hot]] CArticWrkEvnt** Room(int count) override
    {
        if (count > kRun) return nullptr;
        if (count > kRun - gathered_) Store();
        return run_ + gathered_;
    }
    [[gnu::hot]] void Took(int count) override { gathered_ += count; }

    int Finish(int* appended, int* newLength)
    {
        Store();
        if (appended) *appended = stored_;
        if (newLength) *newLength = tail_ + 1 + stored_;
        return status_;
    }

    // out gets the new length (newLength set) or the count stored; 1 when storing or
    // collectStatus failed.
    int Put(CArticRulDataVal* out, bool newLength, int collectStatus)
    {
        int appended = 0, length = 0;
        const int status = Finish(&appended, &length);
        out->Write(newLength ? length : appended);
        return status != 0 || collectStatus != 0 ? 1 : 0;
    }

private:
    // Stores the gathered run.
    void Store()
    {
        const int count = gathered_;
        gathered_ = 0;
        if (status_ != 0 || count == 0) return;
        if (!array_) {
            status_ = 1;
            return;
        }
        if (count == 1) {
            // A single note by the array's in-line store.
            if (array_->Set(slot_, run_[0]) == 0) {
                status_ = 1;
                return;
            }
            ++slot_;
            ++stored_;
            return;
        }
        bool refused = false;
        const int stored = array_->AppendDense(slot_, run_, count, &refused);
        slot_ += static_cast<std::uint32_t>(stored);
        stored_ += stored;
        if (refused) status_ = 1;
    }

    static constexpr int kRun = 32;
    CArticRulEvntArray* array_;
    int tail_;
    std::uint32_t slot_;
    int status_;
    int stored_ = 0;
    int gathered_ = 0;
    CArticWrkEvnt* run_[kRun];
};

} // namespace

int CArticSrchPutArrayEvnt::AppendEvntList(const EvntList& list, int* appended, int* newLength)
{
    return AppendEvntList(Container(), list, appended, newLength);
}

int CArticSrchPutArrayEvnt::AppendEvntList(CArticRul* rul, const EvntList& list, int* appended, int* newLength)
{
    ArrayAppend sink(rul);
    for (CArticWrkEvnt* evnt : list) sink.Add(evnt);
    return sink.Finish(appended, newLength);
}

namespace {

template <class Events>
int PutEvnts(CArticRul* rul, bool ok, CArticRulDataVal* out, const Events& evnts, bool newLength, int collectStatus)
{
    if (!ok || !out || !rul) {
        if (out) out->Write(0.0);
        return 1;
    }
    ArrayAppend sink(rul);
    for (CArticWrkEvnt* evnt : evnts) sink.Add(evnt);
    return sink.Put(out, newLength, collectStatus);
}

} // namespace

int CArticSrchPutArrayEvnt::PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out, const EvntList& list,
                                         bool newLength, int collectStatus)
{
    return PutEvnts(rul, ok, out, list, newLength, collectStatus);
}

int CArticSrchPutArrayEvnt::PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out,
                                         const std::vector<CArticWrkEvnt*>& evnts, bool newLength, int collectStatus)
{
    return PutEvnts(rul, ok, out, evnts, newLength, collectStatus);
}

namespace {

// evnt into room[0], then up to more of its neighbours over the selected tracks (after it for
// near > 0, else before) read off the model's note index: the number of those, or -1 when the
// index cannot answer (room[0] alone written).
int WriteNear(CArticWrkEvnt** room, CArticWrkEvnt* evnt, int more, int near)
{
    room[0] = evnt;
    return CArticWrkUtil::GetWrkNotesNear(evnt, near > 0, more, room + 1);
}

// Takes the notes a neighbour walk finds into room (size slots) past the shared array's end.
// An event that is no note, or one beyond the room, spoils it: what it took is emptied again.
class RoomSink final : public CArticWrkUtil::NoteSink {
public:
    RoomSink(CArticWrkEvnt** room, int size) : room_(room), size_(size) {}

    void Add(CArticWrkEvnt* e) override
    {
        if (!e) return;
        if (taken_ < size_ && CArticRulEvntArray::IsNote(e)) room_[taken_++] = e;
        else spoiled_ = true;
    }
    CArticWrkEvnt** Room(int count) override { return count <= size_ - taken_ ? room_ + taken_ : nullptr; }
    void Took(int count) override { taken_ += count; }

    // The number taken, or -1 when spoiled.
    int Taken()
    {
        if (!spoiled_) return taken_;
        std::fill(room_, room_ + taken_, nullptr);
        return -1;
    }

private:
    CArticWrkEvnt** room_;
    int size_;
    int taken_ = 0;
    bool spoiled_ = false;
};

} // namespace

[[gnu::hot]] int CArticSrchPutArrayEvnt::PutNum(bool ok, CArticWrkEvnt* evnt, double n, CArticRulDataVal* out, Collector collect,
                                                 int near)
{
    ok = ok && n >= 1.0;  // below 1 (or NaN) fails without a report
    CArticRul* rul = Container();
    if (!ok || !out || !rul) return PutCollected(rul, false, out, EvntList(), true, 0);
    const int more = qv::Numbers::TruncToInt32(n) - 1;
    CArticRulEvntArray* array = rul->GetRulDataEvntArray();
    if (CArticRulEvntArray::IsNote(evnt) && array) {
        // The note and its neighbours written straight past the array's end, when it has the
        // room: as the index hands them over (notes only), else as the walk finds them.
        const int from = array->GetTailElmNo() + 1;
        if (CArticWrkEvnt** room = array->EndRoom(static_cast<std::uint32_t>(from), more + 1)) {
            int got = near != 0 ? WriteNear(room, evnt, more, near) : -1;
            if (got < 0) {
                room[0] = evnt;
                RoomSink sink(room + 1, more);
                collect(evnt, more, &sink);  // fewer notes is no failure
                got = sink.Taken();
            }
            if (got >= 0) {
                array->StoreEndNotes(1 + got);
                out->Write(from + 1 + got);
                return 0;
            }
            room[0] = nullptr;  // stored below instead
        }
    }
    return PutNumWalk(evnt, more, out, collect, near);
}

int CArticSrchPutArrayEvnt::PutNumWalk(CArticWrkEvnt* evnt, int more, CArticRulDataVal* out, Collector collect, int near)
{
    ArrayAppend sink(Container());
    if (near != 0 && evnt) {
        // evnt and its neighbours written in place, when the run holds them.
        if (CArticWrkEvnt** room = sink.Room(more + 1)) {
            const int got = WriteNear(room, evnt, more, near);
            sink.Took(got < 0 ? 0 : 1 + got);
            if (got >= 0) return sink.Put(out, true, 0);
        }
    }
    sink.Add(evnt);
    collect(evnt, more, &sink);  // fewer notes is no failure
    return sink.Put(out, true, 0);
}

std::uint32_t CArticSrchPutArrayEvnt::Ticks(double value)
{
    return static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(value));
}

int CArticSrchPutArrayEvnt::StoreAt(double index, CArticWrkEvnt* note, const CArticRulElm* indexElm)
{
    CArticRul* rul = Container();
    if (!rul) return 1;
    const auto slot = index < 0.0 ? static_cast<std::uint32_t>(rul->GetTailElmNoRulDataEvnt() + 1)
                                  : static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(index));
    if (rul->SetRulDataEvnt(slot, note) != 0) return 0;
    // The index comes from a rule value: name it, so the script's author sees why nothing was
    // stored.
    if (slot > CArticRulEvntArray::kMaxIndex) SetErrInfo(indexElm);
    return 1;
}

int CArticSrchPutArrayEvnt::Search()
{
    double index = 0.0;
    CArticWrkEvnt* note = nullptr;
    const bool ok = ReadInsI(1, &index, &note);
    return ok ? StoreAt(index, note, RulElmI(1)) : 1;
}

int CArticSrchPutArrayEvntType::Search()
{
    double sw = 0.0;
    double index = 0.0;
    CArticWrkEvnt* note = nullptr;
    const bool swOk = ReadNumI(1, &sw);
    const bool ok = ReadInsI(2, &index, &note) && swOk;
    if (swOk && sw == 0.0) return 0;
    return ok ? StoreAt(index, note, RulElmI(2)) : 1;
}

// The n-note steps: (event, n, &length).
#define QV_PUT_NUM_STEP(Name, collector, near)                                                    \
    [[gnu::hot]] int Name::Search()                                                                \
    {                                                                                              \
        CArticWrkEvnt* evnt = nullptr;                                                             \
        double n = 0.0;                                                                            \
        const bool ok = ReadInsI(1, &evnt, &n);                                                    \
        return PutNum(ok, evnt, n, FindValO(1), &collector, near);                                 \
    }

QV_PUT_NUM_STEP(CArticSrchPutArrayEvntNumNext, CArticWrkUtil::GetNextNote, 0)
QV_PUT_NUM_STEP(CArticSrchPutArrayEvntNumPre, CArticWrkUtil::GetPrevNote, 0)
QV_PUT_NUM_STEP(CArticSrchPutArrayEvntNumWrkNext, CArticWrkUtil::GetWrkNextNote, 1)
QV_PUT_NUM_STEP(CArticSrchPutArrayEvntNumWrkPre, CArticWrkUtil::GetWrkPrevNote, -1)

#undef QV_PUT_NUM_STEP

namespace {

// A window end or margin: a value below zero is reported.
bool NotBelowZero(double v) { return !(v < 0.0); }

// The working model of the step's rule set.
CArticWrk* PutWrkOf(const CArticSrchEvnt& step)
{
    CArticRulSet* set = step.GetRulSet();
    return set ? set->GetWrk() : nullptr;
}

} // namespace

bool CArticSrchPutArrayEvnt::ReadWindow(std::uint32_t* t1, std::uint32_t* t2)
{
    double v1 = 0.0, v2 = 0.0;
    if (!ReadInsI(1, NumIn{&v1, NotBelowZero}, NumIn{&v2, NotBelowZero})) return false;
    *t1 = Ticks(v1);
    *t2 = Ticks(v2);
    if (*t2 >= *t1) return true;
    SetErrInfo(RulElmI(1));
    SetErrInfo(RulElmI(2));
    return false;
}

int CArticSrchPutArrayEvntArea::Search()
{
    std::uint32_t t1 = 0, t2 = 0;
    const bool ok = ReadWindow(&t1, &t2);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    EvntList list;
    int status = 0;
    if (ok && out && rul) {
        // The current note's block, read without marking.
        CArticRulDataEvnt* self = GetRulSet()->GetDataEvnt();
        CArticWrkEvnt* current = self ? self->GetEvnt(0) : nullptr;
        status = CArticWrkUtil::GetAreaNote(current ? current->GetOwner() : nullptr, t1, t2, &list);
    }
    return PutCollected(rul, ok, out, list, false, status);
}

int CArticSrchPutArrayEvntAreaWrk::Search()
{
    std::uint32_t t1 = 0, t2 = 0;
    const bool ok = ReadWindow(&t1, &t2);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    CArticWrk* wrk = PutWrkOf(*this);
    EvntList list;
    int status = 0;
    if (ok && out && rul) status = wrk ? wrk->GetAreaWrkEvntInEvntPosArray(t1, t2, 1, &list) : 1;
    return PutCollected(rul, ok, out, list, false, status);
}

int CArticSrchPutArrayEvntAreaEvnt::Search()
{
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    const bool hasA = ReadEvntI(1, &a, true);
    const bool hasB = ReadEvntI(2, &b, true);
    // A single bound event stands for both; the other leaves no mark.
    if (hasA && !hasB) {
        SetErrInfo(RulElmI(2), 0);
        b = a;
    } else if (hasB && !hasA) {
        SetErrInfo(RulElmI(1), 0);
        a = b;
    }
    const bool ok = hasA || hasB;
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    CArticWrk* wrk = PutWrkOf(*this);
    EvntList list;
    int status = 0;
    if (ok && out && rul) {
        CArticWrk::PosArray* positions = wrk ? wrk->GetEvntPosArray() : nullptr;
        if (!positions) {
            status = 1;
        } else {
            const std::uint64_t i = std::min(a->GetEvntNo(), b->GetEvntNo());
            const std::uint64_t j = std::min<std::uint64_t>(std::max(a->GetEvntNo(), b->GetEvntNo()),
                                                            static_cast<std::uint64_t>(positions->GetSize()));
            for (std::uint64_t k = i; k <= j; ++k) {
                CArticWrkEvnt* e = wrk->GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(k));
                CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
                CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
                if (trk && trk->GetSelTrk()) list.AddTail(e);
            }
        }
    }
    return PutCollected(rul, ok, out, list, false, status);
}

int CArticSrchPutArrayEvntAreaWrkByEvnt::FindEvntByOnTime(CArticWrkEvnt* evnt, std::uint32_t t1, std::uint32_t t2,
                                                         int* count)
{
    if (count) *count = 0;
    if (!evnt) return 1;
    EvntList list;
    const int status = CArticWrkUtil::GetAreaNoteByEvnt(evnt, t1, t2, &list);
    const int appendStatus = AppendEvntList(list, count, nullptr);
    return status != 0 || appendStatus != 0 ? 1 : 0;
}

int CArticSrchPutArrayEvntAreaWrkByEvnt::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double type = 0.0, v1 = 0.0, v2 = 0.0;
    bool ok = ReadInsI(1, &evnt, &type, &v1, &v2);
    CArticRulDataVal* out = FindValO(1);
    ok = ok && qv::Numbers::TruncToInt32(type) == 0;  // another type fails without a report
    if (!ok || !out || !Container()) {
        if (out) out->Write(0.0);
        return 1;
    }
    int count = 0;
    const int status = FindEvntByOnTime(evnt, Ticks(v1), Ticks(v2), &count);
    out->Write(count);
    return status;
}

[[gnu::hot]] int CArticSrchPutArrayEvntChord::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double width = 0.0;
    const bool ok = ReadInsI(1, &evnt, &width);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    CArticWrk* wrk = PutWrkOf(*this);
    m_chord.clear();
    int status = 0;
    if (ok && out && rul) {
        // 32-bit window from the low word of the start; a negative width looks backward.
        const auto t = std::max(static_cast<std::int32_t>(static_cast<std::uint32_t>(evnt->GetTime())), 0);
        const auto u = std::max(static_cast<std::int32_t>(static_cast<std::uint32_t>(t) +
                                                          static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(width))),
                                0);
        status = wrk ? wrk->GetAreaWrkEvnts(std::min(t, u), std::max(t, u), 1, &m_chord) : 1;
    }
    return PutCollected(rul, ok, out, m_chord, true, status);
}

int CArticSrchPutArrayEvntChord2::PutChord(ChordCollector collect)
{
    CArticWrkEvnt* evnt = nullptr;
    double gap = 0.0, ratio = 0.0, maxLen = 0.0;
    const bool ok = ReadInsI(1, &evnt, &gap, &ratio, &maxLen);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    EvntList list;
    int status = 0;
    if (ok && out && rul) status = collect(PutWrkOf(*this), &list, evnt, gap, ratio, maxLen);
    return PutCollected(rul, ok, out, list, true, status);
}

int CArticSrchPutArrayEvntChord2::Search() { return PutChord(&CArticWrkUtil::GetChordEvnt); }
int CArticSrchPutArrayEvntChord3::Search() { return PutChord(&CArticWrkUtil::GetChordEvnt3); }

int CArticSrchPutArrayEvntHarmo::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double margin = 0.0;
    const bool ok = ReadInsI(1, &evnt, NumIn{&margin, NotBelowZero});
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    EvntList list;
    int status = 0;
    if (ok && out && rul) status = CArticWrkUtil::GetWrkHarmoNote(evnt, Ticks(margin), &list);
    return PutCollected(rul, ok, out, list, true, status);
}

int CArticSrchPutArrayEvntMeas::PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out, const EvntList& list,
                                             bool newLength, int collectStatus)
{
    return CArticSrchPutArrayEvnt::PutCollected(rul, ok, out, list, newLength, collectStatus);
}

int CArticSrchPutArrayEvntMeas::PutMeas(MeasCollector collect)
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    EvntList list;
    int status = 0;
    if (ok && out && rul) status = collect(evnt, &list);
    return PutCollected(rul, ok, out, list, false, status);
}

int CArticSrchPutArrayEvntMeas::Search() { return PutMeas(&CArticWrkUtil::GetSameMeasNote); }
int CArticSrchPutArrayEvntMeasWrk::Search() { return PutMeas(&CArticWrkUtil::GetSameWrkMeasNote); }

namespace {

// The array variable's events appended one by one; out gets the new length.
[[gnu::noinline]] int AppendAry(CArticRul* rul, CArticRulDataAry* ary, CArticRulDataVal* out)
{
    ArrayAppend sink(rul);
    ary->ForEachEvnt([&sink](CArticWrkEvnt* e) { sink.Add(e); });
    return sink.Put(out, true, 0);
}

} // namespace

[[gnu::hot]] int CArticSrchPutArrayEvntAry::Search()
{
    CArticRulDataAry* ary = ReadAryI(1);
    CArticRulDataVal* out = FindValO(1);
    CArticRul* rul = Container();
    if (!ary || !out || !rul) return PutCollected(rul, false, out, EvntList(), true, 0);
    // Appended as the array gives them: its entries follow no entry of the shared array. Notes
    // alone go straight past the shared array's end when it has the room for them all.
    CArticRulEvntArray* array = rul->GetRulDataEvntArray();
    const int from = array ? array->GetTailElmNo() + 1 : 0;
    if (CArticWrkEvnt** room = array ? array->EndRoom(static_cast<std::uint32_t>(from), ary->GetSize()) : nullptr) {
        int n = 0;
        bool notes = true;
        ary->ForEachEvnt([&](CArticWrkEvnt* e) {
            room[n++] = e;
            notes = notes && CArticRulEvntArray::IsNote(e);
        });
        if (notes) {
            array->StoreEndNotes(n);
            out->Write(from + n);
            return 0;
        }
        std::fill(room, room + n, nullptr);  // the room is left empty
    }
    return AppendAry(rul, ary, out);
}
