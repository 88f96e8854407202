#include "rules/CArticRul.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulEvntArray.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "testing/RulTestKit.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace rultest;

namespace {

// A small random sequence for the random arrays: next(n) lies in [0, n).
struct Lcg {
    std::uint32_t seed;
    std::uint32_t operator()(std::uint32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    }
};

// A container over a model whose block holds the notes the tests place in the shared array.
struct SharedArray : ::testing::Test {
    Model m;
    CArticRul rul{&m.wrk, nullptr};

    // Stores the events at 0, 1, 2 ... (null leaves the slot empty).
    void Fill(const std::vector<CArticWrkEvnt*>& evnts)
    {
        rul.ClearRulDataEvntArray();
        for (std::size_t i = 0; i < evnts.size(); ++i) {
            if (evnts[i]) {
                ASSERT_EQ(rul.SetRulDataEvnt(static_cast<std::uint32_t>(i), evnts[i]), 1);
            }
        }
    }

    // The designated events in index order, one per slot (null for an empty slot or entry),
    // up to the last slot that designates one.
    std::vector<CArticWrkEvnt*> Slots() const
    {
        std::vector<CArticWrkEvnt*> out;
        const CArticRulEvntArray* array = rul.GetRulDataEvntArray();
        for (int i = 0; i < array->GetSize(); ++i) out.push_back(CArticRulEvntArray::EvntOf(array->Get(i)));
        while (!out.empty() && !out.back()) out.pop_back();
        return out;
    }

    // Both arrays hold the same entries in the same slots (binding, owner, number, variable
    // followed and code compared).
    static void ExpectSameArrays(const CArticRulEvntArray& array, const CArticRulEvntArray& expected)
    {
        ASSERT_EQ(array.GetSize(), expected.GetSize());
        for (int i = 0; i < array.GetSize(); ++i) {
            const CArticRulDataEvnt* got = array.Get(i);
            const CArticRulDataEvnt* want = expected.Get(i);
            ASSERT_EQ(got == nullptr, want == nullptr) << i;
            if (!got) continue;
            EXPECT_EQ(got->GetBoundEvnt(), want->GetBoundEvnt()) << i;
            EXPECT_EQ(got->GetRulSet(), want->GetRulSet()) << i;
            EXPECT_EQ(got->GetDataNo(), want->GetDataNo()) << i;
            EXPECT_EQ(got->GetDataEvnt(), want->GetDataEvnt()) << i;
            EXPECT_EQ(got->GetDataType(), want->GetDataType()) << i;
        }
    }

    // A note (number no, key) in the one block of a new track with the given attribute.
    CArticWrkEvnt* NoteOnNewTrk(std::int32_t attr, std::uint32_t no, std::uint8_t key)
    {
        CArticWrkTrk* trk = m.wrk.NewTrk(0);
        trk->SetTrkAttr(attr);
        CArticWrkBlk* blk = trk->NewBlk();
        auto* e = new CArticWrkEvnt(blk, no);
        e->SetStatus(0x90);
        e->SetPost1(key);
        blk->AddTail(e, 1);
        return e;
    }
};

} // namespace

TEST_F(SharedArray, SortsAreStableAndDropEmptySlotsAndNonNotes)
{
    CArticWrkEvnt* a = m.Note(10, 0, 64);
    CArticWrkEvnt* b = m.Note(11, 100, 60);
    CArticWrkEvnt* c = m.Note(12, 200, 64);
    CArticWrkEvnt* bend = m.Note(13, 300, 0, 0, 0xE0);

    Fill({a, b, c, nullptr});
    EXPECT_EQ(rul.SortFwdKeyRulDataEvntArray(), 3);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{b, a, c}));  // the two 64s in their old order

    // A pitch bend stored through the array designates nothing and is passed over.
    Fill({a, bend, b, c});
    EXPECT_NE(rul.GetRulDataEvnt(1), nullptr);
    EXPECT_EQ(CArticRulEvntArray::EvntOf(rul.GetRulDataEvnt(1)), nullptr);
    EXPECT_EQ(rul.SortRvsKeyRulDataEvntArray(), 3);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{a, c, b}));
}

TEST_F(SharedArray, EverySortOrdersByItsKey)
{
    // key, time, gate: x (62, 0, 300), y (60, 100, 100), z (64, 50, 100), w (60, 100, 240).
    CArticWrkEvnt* x = m.Note(30, 0, 62);
    CArticWrkEvnt* z = m.Note(20, 50, 64);
    CArticWrkEvnt* y = m.Note(40, 100, 60);
    CArticWrkEvnt* w = m.Note(10, 100, 60);
    x->SetGateTime(300);
    y->SetGateTime(100);
    z->SetGateTime(100);
    w->SetGateTime(240);
    x->SetFngrInfo(0, 2, 1, 0);
    z->SetFngrInfo(0, 1, 1, 0);
    w->SetFngrInfo(0, 2, 1, 0);  // y has no fingering: string 0
    x->SetNoteInfo(3, 5);
    y->SetNoteInfo(3, -1);
    z->SetNoteInfo(3, 5);
    w->SetNoteInfo(3, 7);

    using V = std::vector<CArticWrkEvnt*>;
    struct Case {
        const char* name;
        std::function<int(CArticRul&)> sort;
        V expected;
    };
    const Case cases[] = {
        {"FwdKey", [](CArticRul& r) { return r.SortFwdKeyRulDataEvntArray(); }, {y, w, x, z}},
        {"RvsKey", [](CArticRul& r) { return r.SortRvsKeyRulDataEvntArray(); }, {z, x, y, w}},
        {"FwdTime", [](CArticRul& r) { return r.SortFwdTimeRulDataEvntArray(); }, {x, z, y, w}},
        {"RvsTime", [](CArticRul& r) { return r.SortRvsTimeRulDataEvntArray(); }, {y, w, z, x}},
        {"FwdNo", [](CArticRul& r) { return r.SortFwdNoRulDataEvntArray(); }, {w, z, x, y}},
        {"RvsNo", [](CArticRul& r) { return r.SortRvsNoRulDataEvntArray(); }, {y, x, z, w}},
        {"FwdDur", [](CArticRul& r) { return r.SortFwdDurRulDataEvntArray(); }, {y, z, w, x}},
        {"RvsDur", [](CArticRul& r) { return r.SortRvsDurRulDataEvntArray(); }, {x, w, y, z}},
        {"FwdOff", [](CArticRul& r) { return r.SortFwdOffRulDataEvntArray(); }, {z, y, x, w}},
        {"RvsOff", [](CArticRul& r) { return r.SortRvsOffRulDataEvntArray(); }, {w, x, y, z}},
        {"FwdGen", [](CArticRul& r) { return r.SortFwdGenRulDataEvntArray(); }, {y, z, x, w}},
        {"RvsGen", [](CArticRul& r) { return r.SortRvsGenRulDataEvntArray(); }, {x, w, z, y}},
        {"FwdNoteInfo", [](CArticRul& r) { return r.SortFwdNoteInfoRulDataEvntArray(3); }, {y, x, z, w}},
        {"RvsNoteInfo", [](CArticRul& r) { return r.SortRvsNoteInfoRulDataEvntArray(3); }, {w, x, z, y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({x, y, z, w});
        EXPECT_EQ(c.sort(rul), 4);
        EXPECT_EQ(Slots(), c.expected);
    }

    // A slot outside 0-9 changes nothing.
    Fill({x, nullptr, y});
    EXPECT_EQ(rul.SortFwdNoteInfoRulDataEvntArray(10), 0);
    EXPECT_EQ(rul.SortRvsNoteInfoRulDataEvntArray(-1), 0);
    EXPECT_EQ(Slots(), (V{x, nullptr, y}));
}

TEST_F(SharedArray, StoringGrowsByFivesAndReadingFindsTheTail)
{
    CArticWrkEvnt* a = m.Note(10, 0, 60);
    CArticWrkEvnt* bend = m.Note(11, 10, 0, 0, 0xE0);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);
    EXPECT_EQ(rul.SetRulDataEvnt(7, bend), 1);
    EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(), 10);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);  // the pitch bend designates nothing
    EXPECT_EQ(rul.SetRulDataEvnt(3, a), 1);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), 3);
    EXPECT_EQ(rul.GetRulDataEvnt(3)->GetDataNo(), 3u);
    EXPECT_EQ(rul.GetRulDataEvnt(12), nullptr);
    EXPECT_EQ(rul.GetRulDataEvnt(-1), nullptr);

    CArticWrk::EvntList list;
    list.AddTail(bend);
    EXPECT_EQ(rul.GetRulDataEvntAll(&list), 0);  // appended, not replaced
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetTail(), a);

    // Deleting the entry; an index far beyond any note count is refused.
    EXPECT_EQ(rul.SetRulDataEvnt(3, static_cast<CArticWrkEvnt*>(nullptr)), 1);
    EXPECT_EQ(rul.GetRulDataEvnt(3), nullptr);
    EXPECT_EQ(rul.GetRulDataEvntAll(&list), 1);
    EXPECT_EQ(rul.SetRulDataEvnt(0x7FFFFFFF, a), 0);
    EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(), 10);

    // An entry copied from a variable follows what the variable follows.
    CArticRulSet set(&rul, &m.wrk);
    set.SetWrkEvnt(a);
    EXPECT_EQ(rul.SetRulDataEvnt(4, set.GetDataEvnt()), 1);
    EXPECT_EQ(CArticRulEvntArray::EvntOf(rul.GetRulDataEvnt(4)), a);
}

// The array keeps emptied entries and the filters work in place: an entry reused for a new slot
// answers as a new one (no owner, number = index), and a filter leaves what emptying the array
// and storing the kept events one by one leaves, size included.
TEST_F(SharedArray, ReusedEntriesAndInPlaceFiltersAnswerAsNewOnes)
{
    CArticWrkEvnt* a = m.Note(10, 0, 60);
    CArticWrkEvnt* b = m.Note(11, 100, 62);
    CArticRulSet set(&rul, &m.wrk);
    set.SetSetNo(1);
    set.SetWrkEvnt(a);
    CArticRulDataEvnt* thisEvnt = set.GetDataEvnt();
    CArticRulDataEvnt follower(&set, 3, thisEvnt, rul::kNavSelf);
    ASSERT_EQ(rul.SetRulDataEvnt(2, &follower), 1);  // the entry follows _thisEvnt
    ASSERT_EQ(rul.GetRulDataEvnt(2)->GetDataEvnt(), thisEvnt);
    rul.ClearRulDataEvntArray();
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rul.SetRulDataEvnt(i, b), 1);
        CArticRulDataEvnt* entry = rul.GetRulDataEvnt(i);
        EXPECT_EQ(entry->GetRulSet(), nullptr);
        EXPECT_EQ(entry->GetDataNo(), i);
        EXPECT_EQ(entry->GetDataEvnt(), nullptr);
        EXPECT_EQ(CArticRulEvntArray::EvntOf(entry), b);
    }
    // A store into an occupied slot rebinds its entry; a pitch bend leaves it designating nothing.
    CArticWrkEvnt* bend = m.Note(12, 50, 0, 0, 0xE0);
    CArticRulDataEvnt* before = rul.GetRulDataEvnt(1);
    ASSERT_EQ(rul.SetRulDataEvnt(1, a), 1);
    EXPECT_EQ(rul.GetRulDataEvnt(1), before);
    EXPECT_EQ(CArticRulEvntArray::EvntOf(before), a);
    ASSERT_EQ(rul.SetRulDataEvnt(1, bend), 1);
    ASSERT_NE(rul.GetRulDataEvnt(1), nullptr);
    EXPECT_EQ(CArticRulEvntArray::EvntOf(rul.GetRulDataEvnt(1)), nullptr);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), 2);

    // Seven notes and a gap; keeping the notes at or above key 62 keeps four of them.
    std::vector<CArticWrkEvnt*> notes;
    for (std::uint32_t i = 0; i < 7; ++i) notes.push_back(m.Note(20 + i, 10 * i, static_cast<std::uint8_t>(58 + 2 * (i % 4))));
    std::vector<CArticWrkEvnt*> slots = notes;
    slots.insert(slots.begin() + 3, nullptr);
    Fill(slots);
    ASSERT_EQ(rul.SetRulDataEvnt(5, thisEvnt), 1);  // one entry owned by the set, designating a (key 60)
    CArticRulEvntArray* array = rul.GetRulDataEvntArray();
    const int kept = array->KeepIf([](const CArticWrkEvnt* e) { return e->GetPost1() >= 62; });
    std::vector<CArticWrkEvnt*> expected;
    for (CArticWrkEvnt* e : slots)
        if (e && e != notes[4] && e->GetPost1() >= 62) expected.push_back(e);
    EXPECT_EQ(kept, static_cast<int>(expected.size()));
    EXPECT_EQ(Slots(), expected);
    EXPECT_EQ(array->GetSize(), 5);
    for (int i = 0; i < kept; ++i) {
        EXPECT_EQ(array->Get(i)->GetRulSet(), nullptr);
        EXPECT_EQ(array->Get(i)->GetDataNo(), static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(array->KeepIf([](const CArticWrkEvnt*) { return false; }), 0);
    EXPECT_EQ(array->GetSize(), 0);
}

// The in-place filters leave what emptying the array and storing the kept events one by one
// leaves, on random arrays of notes with tied keys, pitch bends, empty slots and entries that
// follow a variable, carry an owner or another number.
TEST_F(SharedArray, InPlaceFiltersMatchEmptyingAndStoringOnRandomArrays)
{
    std::vector<CArticWrkEvnt*> pool;
    for (std::uint32_t i = 0; i < 12; ++i) pool.push_back(m.Note(30 + i, 10 * (i % 5), static_cast<std::uint8_t>(60 + i % 3)));
    pool.push_back(m.Note(50, 20, 0, 0, 0xE0));
    pool.push_back(m.Note(51, 40, 0, 0, 0xB0));
    CArticRulSet set(&rul, &m.wrk);
    set.SetSetNo(1);
    set.SetWrkEvnt(pool[4]);
    CArticRulDataEvnt follower(&set, 3, set.GetDataEvnt(), rul::kNavSelf);
    CArticRul ref{&m.wrk, nullptr};

    struct Filter {
        const char* name;
        bool notesOnly;
        std::function<bool(const CArticWrkEvnt*)> keep;
    };
    const std::vector<Filter> filters = {
        {"every event", false, [](const CArticWrkEvnt*) { return true; }},
        {"key 61 or more, any event", false, [](const CArticWrkEvnt* e) { return e->GetPost1() >= 61; }},
        {"every note", true, [](const CArticWrkEvnt*) { return true; }},
        {"notes at time 20 or later", true, [](const CArticWrkEvnt* e) { return e->GetTime() >= 20; }},
        {"no note", true, [](const CArticWrkEvnt*) { return false; }},
    };
    Lcg next{12345u};
    for (int round = 0; round < 200; ++round) {
        for (const Filter& f : filters) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << f.name);
            const std::uint32_t length = next(14);
            rul.ClearRulDataEvntArray();
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t kind = next(10);
                if (kind == 0) continue;  // an empty slot
                if (kind == 1) {
                    ASSERT_EQ(rul.SetRulDataEvnt(i, &follower), 1);
                    continue;
                }
                ASSERT_EQ(rul.SetRulDataEvnt(i, pool[next(static_cast<std::uint32_t>(pool.size()))]), 1);
                if (kind == 2) rul.GetRulDataEvnt(i)->SetRulSet(&set);
                if (kind == 3) rul.GetRulDataEvnt(i)->SetDataNo(99);
            }
            std::vector<CArticWrkEvnt*> kept;
            const CArticRulEvntArray* filled = rul.GetRulDataEvntArray();
            for (int i = 0; i < filled->GetSize(); ++i) {
                CArticRulDataEvnt* entry = filled->Get(i);
                CArticWrkEvnt* e = entry ? entry->GetEvnt(1) : nullptr;
                if (e && (!f.notesOnly || CArticRulEvntArray::IsNote(e)) && f.keep(e)) kept.push_back(e);
            }
            ref.ClearRulDataEvntArray();
            for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(ref.SetRulDataEvnt(static_cast<std::uint32_t>(i), kept[i]), 1);

            CArticRulEvntArray* array = rul.GetRulDataEvntArray();
            const int n = f.notesOnly ? array->KeepNotesIf(f.keep) : array->KeepIf(f.keep);
            EXPECT_EQ(n, static_cast<int>(kept.size()));
            ExpectSameArrays(*array, *ref.GetRulDataEvntArray());
        }
    }
}

// Arrays that never handed out an entry hold their notes plainly; filtering and sorting them in
// place must leave what emptying and storing leaves: over empty slots, a note that became a
// pitch bend after it was stored, and runs that stand in either order.
TEST_F(SharedArray, PlainArraysFilterAndSortAsEmptyingAndStoring)
{
    std::vector<CArticWrkEvnt*> pool;
    for (std::uint32_t i = 0; i < 12; ++i) pool.push_back(m.Note(30 + i, 10 * (i % 5), static_cast<std::uint8_t>(60 + i % 3)));
    CArticWrkEvnt* turned = m.Note(50, 20, 61);
    pool.push_back(turned);
    struct Step {
        const char* name;
        std::function<int(CArticRulEvntArray&)> run;
        std::function<void(std::vector<CArticWrkEvnt*>&)> expect;  // on the array's notes
    };
    const auto byTime = [](bool reverse) {
        return [reverse](std::vector<CArticWrkEvnt*>& v) {
            std::stable_sort(v.begin(), v.end(), [reverse](auto* x, auto* y) {
                return reverse ? x->GetTime() > y->GetTime() : x->GetTime() < y->GetTime();
            });
        };
    };
    const auto keepIf = [](auto keep) {
        return [keep](std::vector<CArticWrkEvnt*>& v) { std::erase_if(v, [keep](auto* e) { return !keep(e); }); };
    };
    const auto late = [](const CArticWrkEvnt* e) { return e->GetTime() >= 20; };
    const std::vector<Step> steps = {
        {"notes at time 20 or later", [&](CArticRulEvntArray& a) { return a.KeepNotesIf(late); }, keepIf(late)},
        {"every note", [](CArticRulEvntArray& a) { return a.KeepNotesIf([](const CArticWrkEvnt*) { return true; }); },
         [](std::vector<CArticWrkEvnt*>&) {}},
        {"no note", [](CArticRulEvntArray& a) { return a.KeepNotesIf([](const CArticWrkEvnt*) { return false; }); },
         [](std::vector<CArticWrkEvnt*>& v) { v.clear(); }},
        {"by time", [](CArticRulEvntArray& a) { return a.SortFwdTime(); }, byTime(false)},
        {"by time, descending", [](CArticRulEvntArray& a) { return a.SortRvsTime(); }, byTime(true)},
    };
    Lcg next{777u};
    for (int round = 0; round < 300; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << step.name);
            turned->SetStatus(0x90);
            std::vector<CArticWrkEvnt*> stored;
            const std::uint32_t length = next(14);
            const std::uint32_t shape = next(3);  // 0 any order, 1 rising times, 2 falling times
            for (std::uint32_t i = 0; i < length; ++i)
                stored.push_back(shape == 0 && next(6) == 0 ? nullptr : pool[next(static_cast<std::uint32_t>(pool.size()))]);
            if (shape != 0) byTime(shape == 2)(stored);
            Fill(stored);
            if (next(4) == 0) turned->SetStatus(0xE0);
            std::vector<CArticWrkEvnt*> notes;
            for (CArticWrkEvnt* e : stored)
                if (CArticRulEvntArray::IsNote(e)) notes.push_back(e);
            step.expect(notes);
            CArticRul ref{&m.wrk, nullptr};
            for (std::size_t i = 0; i < notes.size(); ++i) ASSERT_EQ(ref.SetRulDataEvnt(static_cast<std::uint32_t>(i), notes[i]), 1);

            CArticRulEvntArray& array = *rul.GetRulDataEvntArray();
            EXPECT_EQ(step.run(array), static_cast<int>(notes.size()));
            ExpectSameArrays(array, *ref.GetRulDataEvntArray());
        }
    }
    turned->SetStatus(0x90);
}

// Storing a run at once leaves what storing its events one by one leaves: over arrays with
// empty slots, entries that follow a variable or carry an owner or another number, runs with
// nulls and pitch bends, starting inside, at or beyond the end, and up to the largest index.
TEST_F(SharedArray, AppendingARunStoresAsStoringEachEventInTurn)
{
    std::vector<CArticWrkEvnt*> pool;
    for (std::uint32_t i = 0; i < 8; ++i) pool.push_back(m.Note(30 + i, 10 * i, static_cast<std::uint8_t>(60 + i)));
    pool.push_back(m.Note(50, 20, 0, 0, 0xE0));
    pool.push_back(nullptr);
    CArticRulSet set(&rul, &m.wrk);
    set.SetWrkEvnt(pool[2]);
    CArticRulDataEvnt follower(&set, 3, set.GetDataEvnt(), rul::kNavSelf);
    CArticRul ref{&m.wrk, nullptr};
    constexpr std::uint32_t kTop = CArticRulEvntArray::kMaxIndex;

    Lcg next{777u};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The same random content in both containers.
        const std::uint32_t length = next(12);
        rul.ClearRulDataEvntArray();
        ref.ClearRulDataEvntArray();
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t kind = next(6);
            if (kind == 0) continue;
            for (CArticRul* r : {&rul, &ref}) {
                if (kind == 1) {
                    ASSERT_EQ(r->SetRulDataEvnt(i, &follower), 1);
                    continue;
                }
                ASSERT_EQ(r->SetRulDataEvnt(i, pool[(i * 7 + round) % 9]), 1);
                if (kind == 2) r->GetRulDataEvnt(i)->SetRulSet(&set);
                if (kind == 3) r->GetRulDataEvnt(i)->SetDataNo(99);
            }
        }
        std::vector<CArticWrkEvnt*> run;
        const std::uint32_t count = next(16);
        for (std::uint32_t i = 0; i < count; ++i) run.push_back(pool[next(static_cast<std::uint32_t>(pool.size()))]);
        const std::uint32_t from = round % 10 == 9 ? kTop - next(4) : next(length + 8);

        int expected = 0;
        bool expectRefused = false;
        for (CArticWrkEvnt* e : run) {
            if (!e) continue;
            if (ref.SetRulDataEvnt(from + static_cast<std::uint32_t>(expected), e) == 0) {
                expectRefused = true;
                break;
            }
            ++expected;
        }
        CArticRulEvntArray* array = rul.GetRulDataEvntArray();
        bool refused = !expectRefused;
        EXPECT_EQ(array->Append(from, run.data(), static_cast<int>(run.size()), &refused), expected);
        EXPECT_EQ(refused, expectRefused);
        ExpectSameArrays(*array, *ref.GetRulDataEvntArray());
    }
}

// A run without nulls appended densely leaves what the general append leaves: inside, at and
// beyond the end, over entries that follow a variable, with a pitch bend, up to the largest
// index (refused from there on).
TEST_F(SharedArray, ADenseRunAppendsAsTheGeneralAppend)
{
    std::vector<CArticWrkEvnt*> notes;
    for (std::uint32_t i = 0; i < 3; ++i) notes.push_back(m.Note(30 + i, 10 * i, static_cast<std::uint8_t>(60 + i)));
    CArticWrkEvnt* const a = notes[0];
    CArticWrkEvnt* const b = notes[1];
    CArticWrkEvnt* const c = notes[2];
    CArticWrkEvnt* bend = m.Note(33, 30, 0, 0, 0xE0);
    CArticRulSet set(&rul, &m.wrk);
    set.SetWrkEvnt(a);
    CArticRulDataEvnt follower(&set, 3, set.GetDataEvnt(), rul::kNavSelf);
    constexpr std::uint32_t kTop = CArticRulEvntArray::kMaxIndex;
    using Evs = std::vector<CArticWrkEvnt*>;
    struct Case {
        const char* name;
        Evs before;
        bool followerAt1;
        std::uint32_t from;
        Evs run;
    };
    const Case cases[] = {
        {"into an empty array", {}, false, 0, {a, b, c}},
        {"at the end", {a, b}, false, 2, {c, a}},
        {"over the last slots", {a, b, c, a, b}, false, 3, {c, c, c, c}},
        // Right after the last slot, the storage holding the grown array: stored in line.
        {"right after a full array", {a, b, c, a, b}, false, 5, {c, a, b}},
        {"right after a full array, a pitch bend last", {a, b, c, a, b}, false, 5, {c, bend}},
        {"right after a full array with a follower", {a, b, c, a, b}, true, 5, {c, a}},
        {"beyond the end", {a}, false, 12, {b}},
        {"over a follower", {a, nullptr, b}, true, 1, {c, bend, a}},
        {"a pitch bend first", {}, false, 0, {bend, a}},
        {"a pitch bend between notes at the end", {a}, false, 1, {b, bend, c, bend}},
        {"up to the largest index", {}, false, kTop - 1, {a, b, c}},
        {"from beyond the largest index", {}, false, kTop + 1, {a}},
    };
    CArticRul ref{&m.wrk, nullptr};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (CArticRul* r : {&rul, &ref}) {
            r->ClearRulDataEvntArray();
            for (std::size_t i = 0; i < k.before.size(); ++i) {
                if (k.before[i]) {
                    ASSERT_EQ(r->SetRulDataEvnt(static_cast<std::uint32_t>(i), k.before[i]), 1);
                }
            }
            if (k.followerAt1) {
                ASSERT_EQ(r->SetRulDataEvnt(1, &follower), 1);
            }
        }
        bool refused = false;
        bool expectRefused = true;
        const int count = static_cast<int>(k.run.size());
        const int expected = ref.GetRulDataEvntArray()->Append(k.from, k.run.data(), count, &expectRefused);
        EXPECT_EQ(rul.GetRulDataEvntArray()->AppendDense(k.from, k.run.data(), count, &refused), expected);
        EXPECT_EQ(refused, expectRefused);
        ExpectSameArrays(*rul.GetRulDataEvntArray(), *ref.GetRulDataEvntArray());
    }
}

// Notes written into the room past the end store as the general append of them. The room is
// given only where the dense append stores in line: at the end of an array without entry
// objects whose storage holds the grown array, up to the largest index.
TEST_F(SharedArray, NotesWrittenPastTheEndStoreAsTheGeneralAppend)
{
    std::vector<CArticWrkEvnt*> notes;
    for (std::uint32_t i = 0; i < 12; ++i) notes.push_back(m.Note(30 + i, 10 * i, static_cast<std::uint8_t>(60 + i)));
    using Evs = std::vector<CArticWrkEvnt*>;
    const Evs five(notes.begin(), notes.begin() + 5);
    constexpr std::uint32_t kTop = CArticRulEvntArray::kMaxIndex;
    Evs toTop(kTop);  // the tail at kTop - 1, the array kTop slots long
    toTop.back() = notes[0];
    struct Case {
        const char* name;
        std::uint32_t grownAt;  // a store here grew the storage
        const Evs before;
        bool entry;  // an entry object handed out at 0
        std::uint32_t from;
        int count;  // the room asked for
        int written;
        bool room;
    };
    const Case cases[] = {
        {"into an emptied array", 9, {}, false, 0, 8, 8, true},
        {"fewer written than asked", 9, {}, false, 0, 8, 3, true},
        {"none written", 9, {}, false, 0, 8, 0, true},
        {"right after a full array", 9, five, false, 5, 5, 5, true},
        {"up to the storage's last slot", 9, {}, false, 0, 10, 10, true},
        {"beyond the storage", 9, {}, false, 0, 11, 0, false},
        {"not at the end", 9, {notes[0], nullptr, notes[1]}, false, 3, 1, 0, false},
        {"over an entry object", 9, five, true, 5, 1, 0, false},
        {"beyond the largest index", kTop, toTop, false, kTop, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CArticRul array{&m.wrk, nullptr};
        CArticRul ref{&m.wrk, nullptr};
        for (CArticRul* r : {&array, &ref}) {
            ASSERT_EQ(r->SetRulDataEvnt(k.grownAt, notes[0]), 1);
            r->ClearRulDataEvntArray();
            for (std::size_t i = 0; i < k.before.size(); ++i) {
                if (k.before[i]) {
                    ASSERT_EQ(r->SetRulDataEvnt(static_cast<std::uint32_t>(i), k.before[i]), 1);
                }
            }
            if (k.entry) {
                ASSERT_NE(r->GetRulDataEvnt(0), nullptr);
            }
        }
        CArticRulEvntArray* a = array.GetRulDataEvntArray();
        CArticWrkEvnt** room = a->EndRoom(k.from, k.count);
        ASSERT_EQ(room != nullptr, k.room);
        const Evs run(notes.begin(), notes.begin() + k.written);
        if (room) {
            std::copy(run.begin(), run.end(), room);
            a->StoreEndNotes(k.written);
            bool refused = false;
            ref.GetRulDataEvntArray()->Append(k.from, run.data(), k.written, &refused);
            EXPECT_FALSE(refused);
        }
        ExpectSameArrays(*a, *ref.GetRulDataEvntArray());
    }
}

// An array that shrank keeps its storage: growing it again (a store, a run) shows empty slots
// where it held notes before, as a new array holding the same notes does.
TEST_F(SharedArray, AShrunkArrayGrowsAsANewOne)
{
    std::vector<CArticWrkEvnt*> notes;
    for (std::uint32_t i = 0; i < 12; ++i) notes.push_back(m.Note(40 + i, 10 * i, static_cast<std::uint8_t>(60 + i)));
    CArticWrkEvnt* late = m.Note(60, 500, 70);
    struct Shrink {
        const char* name;
        bool entryFirst;  // an entry handed out before: the filters take their general path
        int (*run)(CArticRulEvntArray&);
    };
    const Shrink shrinks[] = {
        {"notes filtered", false, [](CArticRulEvntArray& a) { return a.KeepNotesIf([](const CArticWrkEvnt* e) { return e->GetPost1() < 62; }); }},
        {"notes filtered past an entry", true, [](CArticRulEvntArray& a) { return a.KeepNotesIf([](const CArticWrkEvnt* e) { return e->GetPost1() < 62; }); }},
        {"events filtered past an entry", true, [](CArticRulEvntArray& a) { return a.KeepIf([](const CArticWrkEvnt* e) { return e->GetPost1() < 62; }); }},
        {"window from the first note", false, [](CArticRulEvntArray& a) { return a.RmvTimeCmp(10); }},
        {"emptied", false, [](CArticRulEvntArray& a) { a.Clear(); return 0; }},
    };
    struct Grow {
        const char* name;
        void (*run)(CArticRulEvntArray&, CArticWrkEvnt*);
    };
    const Grow grows[] = {
        {"a store past the end", [](CArticRulEvntArray& a, CArticWrkEvnt* e) { a.Set(13, e); }},
        {"a store at the end", [](CArticRulEvntArray& a, CArticWrkEvnt* e) { a.Set(static_cast<std::uint32_t>(a.GetSize()), e); }},
        {"a run past the end", [](CArticRulEvntArray& a, CArticWrkEvnt* e) {
             CArticWrkEvnt* const run[] = {e, nullptr, e};
             bool refused = false;
             a.Append(8, run, 3, &refused);
         }},
        {"a copy of a short array", [](CArticRulEvntArray& a, CArticWrkEvnt* e) {
             CArticRulEvntArray src;
             src.Set(1, e);
             a = src;
         }},
    };
    CArticRul ref{&m.wrk, nullptr};
    for (const Shrink& s : shrinks) {
        for (const Grow& g : grows) {
            SCOPED_TRACE(std::string(s.name) + ", then " + g.name);
            Fill(notes);
            CArticRulEvntArray* array = rul.GetRulDataEvntArray();
            if (s.entryFirst) {
                ASSERT_NE(array->Get(5), nullptr);
            }
            const int kept = s.run(*array);
            // The new array: the kept notes stored one by one.
            ref.ClearRulDataEvntArray();
            for (int i = 0; i < kept; ++i) ref.SetRulDataEvnt(static_cast<std::uint32_t>(i), notes[static_cast<std::size_t>(i)]);
            ASSERT_EQ(Slots(), (std::vector<CArticWrkEvnt*>(notes.begin(), notes.begin() + kept)));
            g.run(*array, late);
            g.run(*ref.GetRulDataEvntArray(), late);
            ExpectSameArrays(*array, *ref.GetRulDataEvntArray());
            for (int i = 0; i < array->GetSize(); ++i) EXPECT_EQ(array->Occupied(i), ref.GetRulDataEvntArray()->Occupied(i)) << i;
        }
    }
}

// Notes are held plainly until an entry is asked for: two containers filled alike, one with
// the entries of some slots handed out first, answer every operation alike (results, events
// read, entries compared after), over random arrays with empty slots, pitch bends, entries that
// follow a variable or carry an owner, and an entry handed out keeps answering for its index.
TEST_F(SharedArray, HandingOutEntriesChangesNoAnswer)
{
    std::vector<CArticWrkEvnt*> pool;
    for (std::uint32_t i = 0; i < 10; ++i) pool.push_back(m.Note(30 + i, 10 * (i % 4), static_cast<std::uint8_t>(60 + i % 3)));
    pool.push_back(m.Note(50, 20, 0, 0, 0xE0));
    CArticRulSet set(&rul, &m.wrk);
    set.SetSetNo(1);
    set.SetWrkEvnt(pool[3]);
    CArticRulDataEvnt follower(&set, 3, set.GetDataEvnt(), rul::kNavSelf);
    CArticRulDataEvnt plainCopy(nullptr, 9, pool[5]);
    CArticRul plain{&m.wrk, nullptr};
    CArticRul copyA{&m.wrk, nullptr};
    CArticRul copyB{&m.wrk, nullptr};
    CArticRulEvntArray::EvntList excluded;
    excluded.AddTail(pool[1]);
    excluded.AddTail(pool[6]);

    using Op = std::function<int(CArticRulEvntArray&)>;
    struct Case {
        const char* name;
        Op op;
        bool keepsEntries;  // the handed-out entries stay those of their indexes
    };
    CArticWrkEvnt* run[] = {pool[2], nullptr, pool[10], pool[7], pool[0]};
    const std::vector<Case> cases = {
        {"nothing", [](CArticRulEvntArray&) { return 0; }, true},
        {"keep notes from time 10", [](CArticRulEvntArray& a) { return a.KeepNotesIf([](const CArticWrkEvnt* e) { return e->GetTime() >= 10; }); }, true},
        {"keep any event of key 61 or more", [](CArticRulEvntArray& a) { return a.KeepIf([](const CArticWrkEvnt* e) { return e->GetPost1() >= 61; }); }, true},
        {"sort by time", [](CArticRulEvntArray& a) { return a.SortFwdTime(); }, true},
        {"sort by key, descending", [](CArticRulEvntArray& a) { return a.SortRvsKey(); }, true},
        {"append a run at 2", [&](CArticRulEvntArray& a) { bool refused = false; return a.Append(2, run, 5, &refused); }, true},
        {"append a run at the tail", [&](CArticRulEvntArray& a) { bool refused = false; return a.Append(static_cast<std::uint32_t>(a.GetTailElmNo() + 1), run, 5, &refused); }, true},
        {"store a note at 1", [&](CArticRulEvntArray& a) { return a.Set(1, pool[8]); }, true},
        {"store a pitch bend at 0", [&](CArticRulEvntArray& a) { return a.Set(0, pool[10]); }, true},
        {"delete slot 2", [&](CArticRulEvntArray& a) { return a.Set(2, static_cast<CArticWrkEvnt*>(nullptr)); }, true},
        {"copy a follower to 1", [&](CArticRulEvntArray& a) { return a.Set(1, &follower); }, true},
        {"copy a plain entry to 3", [&](CArticRulEvntArray& a) { return a.Set(3, &plainCopy); }, true},
        {"clear repeats", [](CArticRulEvntArray& a) { return a.ClearDup(); }, false},
        {"clear excluded events", [&](CArticRulEvntArray& a) { return a.ClearExv(&excluded); }, false},
        {"time window around slot 0", [](CArticRulEvntArray& a) { return a.RmvTimeCmp(10); }, true},
        {"search the last key 61", [](CArticRulEvntArray& a) { CArticWrkEvnt* e = nullptr; a.SearchRvsKey(61, &e); return e ? static_cast<int>(e->GetEvntNo()) : -1; }, true},
        {"gaps in time", [](CArticRulEvntArray& a) { return a.IntervalTime(15); }, true},
        {"tail", [](CArticRulEvntArray& a) { return a.GetTailElmNo(); }, true},
    };
    Lcg next{4242u};
    for (int round = 0; round < 150; ++round) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << k.name);
            const std::uint32_t length = next(12);
            std::vector<CArticRulDataEvnt*> handed(length, nullptr);
            rul.ClearRulDataEvntArray();
            plain.ClearRulDataEvntArray();
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t kind = next(12);
                if (kind == 0) continue;  // an empty slot
                for (CArticRul* r : {&rul, &plain}) {
                    if (kind == 1) {
                        ASSERT_EQ(r->SetRulDataEvnt(i, &follower), 1);
                        continue;
                    }
                    ASSERT_EQ(r->SetRulDataEvnt(i, pool[(i * 5 + static_cast<std::uint32_t>(round)) % pool.size()]), 1);
                    if (kind == 2) r->GetRulDataEvnt(i)->SetRulSet(&set);
                }
                if (next(2) == 0) handed[i] = rul.GetRulDataEvnt(i);
            }
            CArticRulEvntArray& a = *rul.GetRulDataEvntArray();
            CArticRulEvntArray& b = *plain.GetRulDataEvntArray();
            EXPECT_EQ(k.op(a), k.op(b));
            ASSERT_EQ(a.GetSize(), b.GetSize());
            for (int i = 0; i < a.GetSize(); ++i) {
                EXPECT_EQ(a.Occupied(i), b.Occupied(i)) << i;
                EXPECT_EQ(a.EvntAt(i), b.EvntAt(i)) << i;
                EXPECT_EQ(a.EvntAt(i, 0), b.EvntAt(i, 0)) << i;
            }
            // A copy of either array is the same array.
            *copyA.GetRulDataEvntArray() = a;
            *copyB.GetRulDataEvntArray() = b;
            ExpectSameArrays(*copyA.GetRulDataEvntArray(), *copyB.GetRulDataEvntArray());
            if (k.keepsEntries) {
                for (std::uint32_t i = 0; i < length; ++i) {
                    if (handed[i] && a.Occupied(i)) {
                        EXPECT_EQ(a.Get(i), handed[i]) << i;
                    }
                }
            }
            ExpectSameArrays(a, b);
        }
    }
}

// An array already in a sort's order ends as sorting rebuilds it, also when only the state of
// an entry or a slot differs from what a store leaves: each entry as a store makes it (no owner,
// number = index, bound to its note and following nothing), the notes at 0 .. n - 1, the size
// grown by fives from empty. Equal starts keep their array order.
TEST_F(SharedArray, AnArrayAlreadyInOrderEndsAsASortLeavesIt)
{
    CArticWrkEvnt* a = m.Note(10, 0, 60);
    CArticWrkEvnt* b = m.Note(11, 100, 62);
    CArticWrkEvnt* c = m.Note(12, 100, 64);
    CArticWrkEvnt* d = m.Note(13, 200, 65);
    CArticWrkEvnt* bend = m.Note(14, 300, 0, 0, 0xE0);
    CArticRulSet set(&rul, &m.wrk);
    set.SetWrkEvnt(b);
    CArticRulDataEvnt follower(&set, 3, set.GetDataEvnt(), rul::kNavSelf);
    auto* none = static_cast<CArticWrkEvnt*>(nullptr);

    struct Case {
        const char* name;
        std::function<void(const std::vector<CArticWrkEvnt*>&)> spoil;  // on the filled array
        int dropped;                                                     // the index it empties, or -1
    };
    const std::vector<Case> cases = {
        {"as stored", [](const auto&) {}, -1},
        // Slot 1 holds b in both fills, the note the variable designates.
        {"an entry following a variable", [&](const auto&) { rul.SetRulDataEvnt(1, &follower); }, -1},
        {"an entry with an owner", [&](const auto&) { rul.GetRulDataEvnt(2)->SetRulSet(&set); }, -1},
        {"an entry with another number", [&](const auto&) { rul.GetRulDataEvnt(0)->SetDataNo(7); }, -1},
        {"an entry with a navigation code", [&](const auto&) { rul.GetRulDataEvnt(3)->SetDataType(rul::kNavPre); }, -1},
        {"an empty slot between notes", [&](const auto&) { rul.SetRulDataEvnt(1, none); }, 1},
        {"a pitch bend in the last slot", [&](const auto&) { rul.SetRulDataEvnt(3, bend); }, 3},
        {"empty slots past the notes", [&](const auto&) { rul.SetRulDataEvnt(12, a); rul.SetRulDataEvnt(12, none); }, -1},
    };
    for (const Case& k : cases) {
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (reverse ? ", descending" : ", ascending"));
            const std::vector<CArticWrkEvnt*> filled = reverse ? std::vector<CArticWrkEvnt*>{d, b, c, a}
                                                               : std::vector<CArticWrkEvnt*>{a, b, c, d};
            Fill(filled);
            k.spoil(filled);
            std::vector<CArticWrkEvnt*> expected = filled;
            if (k.dropped >= 0) expected.erase(expected.begin() + k.dropped);
            const int n = static_cast<int>(expected.size());
            EXPECT_EQ(reverse ? rul.SortRvsTimeRulDataEvntArray() : rul.SortFwdTimeRulDataEvntArray(), n);
            EXPECT_EQ(Slots(), expected);
            const CArticRulEvntArray* array = rul.GetRulDataEvntArray();
            EXPECT_EQ(array->GetSize(), (n + 4) / 5 * 5);
            for (int i = 0; i < array->GetSize(); ++i) {
                CArticRulDataEvnt* entry = array->Get(i);
                if (i >= n) {
                    EXPECT_EQ(entry, nullptr) << i;
                    continue;
                }
                ASSERT_NE(entry, nullptr) << i;
                EXPECT_EQ(entry->GetRulSet(), nullptr) << i;
                EXPECT_EQ(entry->GetDataNo(), static_cast<std::uint32_t>(i));
                EXPECT_EQ(entry->GetDataEvnt(), nullptr) << i;
                EXPECT_EQ(entry->GetDataType(), 0) << i;
                EXPECT_EQ(entry->GetBoundEvnt(), expected[static_cast<std::size_t>(i)]) << i;
            }
        }
    }
}

// Sorting a short run by insertion and a long one by merging give std::stable_sort's order.
TEST_F(SharedArray, SortsOfShortAndLongArraysKeepTiesInArrayOrder)
{
    for (const int count : {9, 33, 70}) {
        Model model;
        CArticRul container{&model.wrk, nullptr};
        std::vector<CArticWrkEvnt*> notes;
        std::uint32_t seed = 7;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            notes.push_back(model.Note(static_cast<std::uint32_t>(i), (seed >> 16) % 5 * 10,
                                       static_cast<std::uint8_t>(60 + (seed >> 20) % 3)));
        }
        for (const bool reverse : {false, true}) {
            container.ClearRulDataEvntArray();
            for (int i = 0; i < count; ++i) container.SetRulDataEvnt(static_cast<std::uint32_t>(i), notes[static_cast<std::size_t>(i)]);
            EXPECT_EQ(reverse ? container.SortRvsKeyRulDataEvntArray() : container.SortFwdKeyRulDataEvntArray(), count);
            std::vector<CArticWrkEvnt*> expected = notes;
            std::stable_sort(expected.begin(), expected.end(), [reverse](auto* x, auto* y) {
                return reverse ? x->GetPost1() > y->GetPost1() : x->GetPost1() < y->GetPost1();
            });
            std::vector<CArticWrkEvnt*> got;
            for (int i = 0; i < count; ++i) got.push_back(CArticRulEvntArray::EvntOf(container.GetRulDataEvnt(i)));
            EXPECT_EQ(got, expected) << count << (reverse ? " reverse" : "");
        }
    }
}

// Arrays whose notes stand in the opposite order of the sort (as the neighbour fills leave
// them), with runs of equal keys, sort as std::stable_sort does: each run keeps its array order.
TEST_F(SharedArray, ArraysInTheOppositeOrderSortAsTheStableSort)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> times;  // in array order
    };
    const std::vector<Case> cases = {
        {"one note", {5}},
        {"falling", {40, 30, 20, 10}},
        {"falling with a tie", {40, 30, 30, 10}},
        {"all equal", {7, 7, 7}},
        {"ties at both ends", {9, 9, 5, 1, 1, 1}},
        {"one pair out of the pattern", {40, 30, 35, 10}},
        {"long and falling with ties", {90, 90, 80, 70, 70, 70, 60, 50, 40, 40, 30, 20, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"falling in pairs past 64 notes",
         [] {
             std::vector<std::int64_t> times;
             for (int i = 0; i < 70; ++i) times.push_back((70 - i) / 2);
             return times;
         }()},
    };
    for (const Case& k : cases) {
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (reverse ? ", descending" : ", ascending"));
            Model model;
            CArticRul container{&model.wrk, nullptr};
            std::vector<CArticWrkEvnt*> notes;
            for (std::size_t i = 0; i < k.times.size(); ++i) {
                // The descending sort is given the same pattern rising.
                const std::int64_t t = reverse ? 100 - k.times[i] : k.times[i];
                notes.push_back(model.Note(static_cast<std::uint32_t>(i), t, static_cast<std::uint8_t>(60 + i)));
            }
            for (std::size_t i = 0; i < notes.size(); ++i) container.SetRulDataEvnt(static_cast<std::uint32_t>(i), notes[i]);
            const int n = static_cast<int>(notes.size());
            EXPECT_EQ(reverse ? container.SortRvsTimeRulDataEvntArray() : container.SortFwdTimeRulDataEvntArray(), n);
            std::vector<CArticWrkEvnt*> expected = notes;
            std::stable_sort(expected.begin(), expected.end(), [reverse](auto* x, auto* y) {
                return reverse ? x->GetTime() > y->GetTime() : x->GetTime() < y->GetTime();
            });
            std::vector<CArticWrkEvnt*> got;
            for (int i = 0; i < n; ++i) got.push_back(CArticRulEvntArray::EvntOf(container.GetRulDataEvnt(i)));
            EXPECT_EQ(got, expected);
        }
    }
}

TEST_F(SharedArray, ClearingDuplicatesAndExcludedEventsKeepsFirstOccurrences)
{
    CArticWrkEvnt* e1 = m.Note(10, 0, 60);
    CArticWrkEvnt* e2 = m.Note(11, 10, 62);
    CArticWrkEvnt* e3 = m.Note(12, 20, 64);
    CArticWrkEvnt* bend = m.Note(13, 30, 0, 0, 0xE0);

    Fill({e1, e2, e1, bend, e3, nullptr, e2});
    EXPECT_EQ(rul.ClearDupRulDataEvntArray(), 3);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{e1, e2, e3}));
    EXPECT_EQ(rul.GetRulDataEvnt(2)->GetDataNo(), 2u);

    Fill({e1, bend, e2, e3, e1});
    CArticWrk::EvntList exv;
    exv.AddTail(e1);
    EXPECT_EQ(rul.ClearExvRulDataEvntArray(&exv), 2);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{e2, e3}));
    EXPECT_EQ(rul.ClearExvRulDataEvntArray(nullptr), 0);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{e2, e3}));
}

TEST_F(SharedArray, TimeWindowKeepsNotesNearTheFirstSlot)
{
    CArticWrkEvnt* at0 = m.Note(10, 0, 60);
    CArticWrkEvnt* at5 = m.Note(11, 5, 61);
    CArticWrkEvnt* at15 = m.Note(12, 15, 62);
    CArticWrkEvnt* at16 = m.Note(13, 16, 63);
    CArticWrkEvnt* bend = m.Note(14, 6, 0, 0, 0xE0);

    Fill({at5, at16, bend, at0, at15, at5});
    EXPECT_EQ(rul.RmvTimeCmpRulDataEvntArray(10), 4);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{at5, at0, at15, at5}));

    // A huge tolerance keeps everything instead of wrapping around.
    Fill({at5, at16, at0});
    EXPECT_EQ(rul.RmvTimeCmpRulDataEvntArray(0xFFFFFFFF), 3);

    // Slot 0 without a note empties the array.
    Fill({nullptr, at0});
    EXPECT_EQ(rul.RmvTimeCmpRulDataEvntArray(10), 0);
    EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(), 0);
}

TEST_F(SharedArray, AttributeFilterKeepsByTrackAttribute)
{
    m.trk1->SetTrkAttr(2);
    CArticWrkEvnt* two = m.Note(10, 0, 60);
    CArticWrkEvnt* zero = NoteOnNewTrk(0, 20, 61);
    CArticWrkEvnt* five = NoteOnNewTrk(5, 30, 62);

    using V = std::vector<CArticWrkEvnt*>;
    struct Case {
        int type;
        V kept;
    };
    const Case cases[] = {
        {0, {zero, five}}, {1, {two}}, {2, {five}}, {3, {two, zero}}, {4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Fill({two, nullptr, zero, five});
        EXPECT_EQ(rul.RmvAttriRulDataEvntArray(c.type, 2), static_cast<int>(c.kept.size()));
        EXPECT_EQ(Slots(), c.kept);
    }
}

TEST_F(SharedArray, SearchesFindTheFirstOrLastMatchingNote)
{
    CArticWrkEvnt* a = m.Note(10, 0, 60, 2);
    CArticWrkEvnt* b = m.Note(11, 480, 62, 1);
    CArticWrkEvnt* c = m.Note(12, 480, 60, 2);
    CArticWrkEvnt* d = m.Note(13, 960, 64);  // no fingering
    Fill({a, nullptr, b, c, d});

    CArticWrkEvnt* out = d;
    EXPECT_EQ(rul.SearchFwdKeyRulDataEvntArray(60, &out), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(rul.SearchRvsKeyRulDataEvntArray(60, &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(rul.SearchFwdTimeRulDataEvntArray(480, &out), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(rul.SearchRvsTimeRulDataEvntArray(480, &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(rul.SearchFwdGenRulDataEvntArray(2, &out), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(rul.SearchRvsGenRulDataEvntArray(2, &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(rul.SearchFwdGenRulDataEvntArray(0, &out), 0);  // no fingering never matches
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(rul.SearchFwdKeyRulDataEvntArray(70, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{a, nullptr, b, c, d}));  // unchanged
}

TEST_F(SharedArray, PairTestsWalkTheNotesInTimeOrder)
{
    CArticWrkEvnt* n60 = m.Note(10, 0, 60);     // 0-240
    CArticWrkEvnt* n62 = m.Note(11, 200, 62);   // overlaps n60
    CArticWrkEvnt* n64 = m.Note(12, 500, 64);   // rest of 60 after n62
    CArticWrkEvnt* n63 = m.Note(13, 1000, 63);

    Fill({n60});
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(1000), 0);  // one note
    Fill({n62, n60});
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(0), 1);      // overlapping notes pass for any a
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(200), 0);
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(201), 1);
    Fill({n64, n62, n60});
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(60), 0);
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(61), 1);
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(3), 1);  // 60, 62, 64
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(0), 0);
    Fill({n60, n63});
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(3), 0);  // 60, 63
    EXPECT_EQ(Slots(), (std::vector<CArticWrkEvnt*>{n60, n63}));

    // The time-ordered copy takes part with what the list holds already.
    Fill({n64, n60});
    CArticRul::EntryList list;
    list.AddTail(new CArticRulDataEvnt(nullptr, 0, n62));
    EXPECT_EQ(rul.SortFwdTimeRulDataEvntArray(&list), 3);
    std::vector<CArticWrkEvnt*> order;
    for (CArticRulDataEvnt* entry : list) {
        order.push_back(entry->GetEvnt(0));
        delete entry;
    }
    EXPECT_EQ(order, (std::vector<CArticWrkEvnt*>{n60, n62, n64}));
}

TEST(CArticRulGlobals, GrowByFivesWithZeroCells)
{
    CArticRul rul;
    EXPECT_EQ(rul.SetGlobal(7, 2.5), 1);
    EXPECT_DOUBLE_EQ(rul.GetGlobal(7), 2.5);
    for (std::uint32_t i : {0u, 6u, 8u, 9u}) EXPECT_DOUBLE_EQ(rul.GetGlobal(i), 0.0);
    EXPECT_DOUBLE_EQ(rul.GetGlobal(12), 0.0);
    EXPECT_EQ(rul.SetGlobal(CArticRul::kMaxGlobal + 1, 1.0), 0);
    EXPECT_DOUBLE_EQ(rul.GetGlobal(CArticRul::kMaxGlobal + 1), 0.0);
}

TEST(CArticRulEvntNo, ReservesNumbersAboveTheModelsFreeNumber)
{
    Model m;
    m.Note(499, 0);
    CArticRul master(&m.wrk, nullptr);
    EXPECT_EQ(master.GetFreeEvntNo(), 500u);
    EXPECT_EQ(master.GetFreeEvntNo(), 501u);
    EXPECT_EQ(master.GetEvntCount(), 2u);
    CArticRul none;
    EXPECT_EQ(none.GetFreeEvntNo(), 0x7FFFFFFFu);
}

// Value-event arrays ask the master container (the Rul of their owner's container) for new
// event numbers.
TEST(CArticRulEvntNo, ValueEventArraysReserveFromTheMasterContainer)
{
    Model m;
    m.Note(499, 0);
    CArticRul master(&m.wrk, nullptr);
    Model range;
    CArticRul linked(&range.wrk, nullptr);
    linked.SetRul(&master);

    // A set of the master: the master's own link is empty, so nothing is reserved.
    CArticRulSet masterSet(&master, &m.wrk);
    CArticRulDataVAry alone(&masterSet, 1);
    alone.SetData(2);
    EXPECT_EQ(alone.GetDataEvnt(0), nullptr);
    EXPECT_EQ(master.GetEvntCount(), 0u);

    // A set of the linked container takes its numbers from the master.
    CArticRulSet set(&linked, &range.wrk);
    CArticRulDataVAry vary(&set, 1);
    vary.SetData(2);
    ASSERT_NE(vary.GetDataEvnt(1), nullptr);
    EXPECT_EQ(vary.GetDataEvnt(0)->GetEvntNo(), 500u);
    EXPECT_EQ(vary.GetDataEvnt(1)->GetEvntNo(), 501u);
    EXPECT_EQ(master.GetEvntCount(), 2u);
    EXPECT_EQ(linked.GetEvntCount(), 0u);
}

TEST(CArticRulLists, LookupsByNumberAndPosition)
{
    CArticRul rul;
    auto add = [&](int no) {
        auto set = std::make_unique<CArticRulSet>(&rul, nullptr);
        set->SetSetNo(no);
        CArticRulSet* raw = set.get();
        EXPECT_NE(rul.AddTail(std::move(set)), nullptr);
        return raw;
    };
    CArticRulSet* s7 = add(7);
    CArticRulSet* s3 = add(3);
    CArticRulSet* s7b = add(7);
    EXPECT_EQ(rul.GetCount(), 3);
    EXPECT_EQ(rul.GetBySetNo(7), s7);
    EXPECT_EQ(rul.GetBySetNo(8), nullptr);
    CArticRulSet* out = s3;
    EXPECT_EQ(rul.GetBySetNo(8, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(rul.GetSetNo(1), 3);
    EXPECT_EQ(rul.GetSetNo(5), 0);
    EXPECT_EQ(rul.Get(2), s7b);

    qv::Position pos = rul.GetHeadPos();
    EXPECT_EQ(rul.GetNext(pos), s7);
    EXPECT_EQ(rul.GetNext(pos, &out), 1);
    EXPECT_EQ(out, s3);
    pos = rul.GetTailPos();
    EXPECT_EQ(rul.GetPrev(pos), s7b);

    // Removing deletes the first set of the number only; an unknown number is no error.
    EXPECT_EQ(rul.RemoveRulSetNo(7), 0);
    EXPECT_EQ(rul.GetBySetNo(7), s7b);
    EXPECT_EQ(rul.RemoveRulSetNo(99), 0);
    EXPECT_EQ(rul.GetCount(), 2);

    auto sub = std::make_unique<CArticRulSub>(&rul, nullptr);
    sub->SetSubNo(10);
    CArticRulSub* sub10 = sub.get();
    rul.AddSubTail(std::move(sub));
    EXPECT_EQ(rul.GetBySubNo(10), sub10);
    EXPECT_EQ(rul.GetSubNo(0), 10);
    EXPECT_EQ(rul.GetBySubNo(11), nullptr);

    // A position of the other list ends a walk and reads as nothing, in both directions.
    for (const bool forward : {true, false}) {
        qv::Position setPos = rul.GetHeadPos();
        EXPECT_EQ(forward ? rul.GetSubNext(setPos) : rul.GetSubPrev(setPos), nullptr);
        EXPECT_EQ(setPos, nullptr);
        qv::Position subPos = rul.GetSubHeadPos();
        EXPECT_EQ(forward ? rul.GetNext(subPos) : rul.GetPrev(subPos), nullptr);
        EXPECT_EQ(subPos, nullptr);
    }
    EXPECT_EQ(rul.Get(rul.GetSubHeadPos()), nullptr);
    EXPECT_EQ(rul.GetSub(rul.GetHeadPos()), nullptr);

    EXPECT_NE(rul.GetInit(0), nullptr);
    EXPECT_NE(rul.GetInit(1), nullptr);
    EXPECT_EQ(rul.GetInit(2), nullptr);
    EXPECT_EQ(rul.GetInit(-1, nullptr), 0);
}

// Each listed set and subroutine stores its own position in the list that holds it: the
// position walks to it, stays good while others go, is not copied with the container, and a
// position of another container's list ends a walk.
TEST(CArticRulLists, ListedSetsAndSubroutinesKnowTheirPlace)
{
    CArticRul rul;
    std::vector<CArticRulSet*> sets;
    for (const int no : {1, 2, 3}) {
        auto set = std::make_unique<CArticRulSet>(&rul, nullptr);
        set->SetSetNo(no);
        CArticRulSet* raw = set.get();
        EXPECT_EQ(raw->GetListPos(), nullptr);
        const qv::Position pos = no == 3 ? rul.AddHead(std::move(set)) : rul.AddTail(std::move(set));
        EXPECT_EQ(raw->GetListPos(), pos);
        sets.push_back(raw);
    }
    auto sub = std::make_unique<CArticRulSub>(&rul, nullptr);
    CArticRulSub* sub0 = sub.get();
    const qv::Position subPos = rul.AddSubHead(std::move(sub));
    EXPECT_EQ(sub0->GetListPos(), subPos);
    EXPECT_EQ(rul.GetSub(sub0->GetListPos()), sub0);
    EXPECT_EQ(rul.AddTail(nullptr), nullptr);
    EXPECT_EQ(rul.AddSubTail(nullptr), nullptr);

    EXPECT_EQ(rul.RemoveRulSetNo(1), 0);
    qv::Position pos = sets[1]->GetListPos();
    EXPECT_EQ(rul.GetPrev(pos), sets[1]);
    EXPECT_EQ(rul.GetPrev(pos), sets[2]);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(rul.Get(sets[2]->GetListPos()), sets[2]);

    CArticRul copy;
    copy = rul;
    ASSERT_EQ(copy.GetCount(), 2);
    ASSERT_EQ(copy.GetSubCount(), 1);
    for (int i = 0; i < copy.GetCount(); ++i) {
        CArticRulSet* set = copy.Get(i);
        EXPECT_EQ(set->GetListPos(), copy.GetPos(i));
        EXPECT_NE(set->GetListPos(), rul.GetPos(i));
    }
    EXPECT_EQ(copy.GetSub(0)->GetListPos(), copy.GetSubHeadPos());
    for (const bool forward : {true, false}) {
        qv::Position foreign = copy.GetHeadPos();
        EXPECT_EQ(forward ? rul.GetNext(foreign) : rul.GetPrev(foreign), nullptr);
        EXPECT_EQ(foreign, nullptr);
        foreign = copy.GetSubHeadPos();
        EXPECT_EQ(forward ? rul.GetSubNext(foreign) : rul.GetSubPrev(foreign), nullptr);
        EXPECT_EQ(foreign, nullptr);
    }
    EXPECT_EQ(rul.Get(copy.GetHeadPos()), nullptr);
    EXPECT_EQ(rul.GetSub(copy.GetSubHeadPos()), nullptr);
}

// The lookup by number answers what a walk of the list answers, whatever happened to the list
// and to the numbers of the subroutines in it since the last lookup.
TEST(CArticRulLists, TheLookupByNumberFollowsTheListAndTheNumbers)
{
    Model m;
    CArticRul rul(&m.wrk, nullptr);
    auto walk = [&](std::int32_t no) -> CArticRulSub* {
        for (qv::Position pos = rul.GetSubHeadPos(); pos;)
            if (CArticRulSub* sub = rul.GetSubNext(pos); sub->GetSubNo() == no) return sub;
        return nullptr;
    };
    auto sameAsTheWalk = [&](const char* step) {
        for (std::int32_t no = -1; no <= 16; ++no) EXPECT_EQ(rul.GetBySubNo(no), walk(no)) << step << ", number " << no;
    };
    auto add = [&](std::int32_t no, bool atHead) {
        auto sub = std::make_unique<CArticRulSub>(&rul, &m.wrk);
        sub->SetSubNo(no);
        CArticRulSub* raw = sub.get();
        if (atHead)
            rul.AddSubHead(std::move(sub));
        else
            rul.AddSubTail(std::move(sub));
        return raw;
    };

    EXPECT_EQ(rul.GetBySubNo(10), nullptr);  // looked up while empty
    CArticRulSub* s10 = add(10, false);
    EXPECT_EQ(rul.GetBySubNo(10), s10);
    CArticRulSub* s11 = add(11, false);
    add(10, false);  // a second 10 behind the first is not found
    EXPECT_EQ(rul.GetBySubNo(11), s11);
    EXPECT_EQ(rul.GetBySubNo(10), s10);
    CArticRulSub* head10 = add(10, true);  // at the head it comes first
    EXPECT_EQ(rul.GetBySubNo(10), head10);
    sameAsTheWalk("added");

    // Numbers of listed subroutines change by every way there is.
    s11->SetSubNo(12);
    EXPECT_EQ(rul.GetBySubNo(11), nullptr);
    EXPECT_EQ(rul.GetBySubNo(12), s11);
    head10->Clear();
    EXPECT_EQ(rul.GetBySubNo(10), s10);
    ASSERT_EQ(head10->Load(Lines({"#sub:14", "#in1:_val1", "#out1:_val1"})), 0);
    EXPECT_EQ(rul.GetBySubNo(14), head10);
    CArticRulSub other(&rul, &m.wrk);
    other.SetSubNo(15);
    *s10 = other;
    EXPECT_EQ(rul.GetBySubNo(15), s10);
    sameAsTheWalk("renumbered");
    // A subroutine in no list changes nothing.
    other.SetSubNo(16);
    EXPECT_EQ(rul.GetBySubNo(16), nullptr);

    // Removals.
    rul.ClearRulSubList();
    EXPECT_EQ(rul.GetBySubNo(15), nullptr);
    sameAsTheWalk("cleared");
    CArticRulSub* again = add(15, false);
    EXPECT_EQ(rul.GetBySubNo(15), again);

    // A copied container finds its own copies.
    add(13, false);
    CArticRul copy;
    copy = rul;
    ASSERT_NE(copy.GetBySubNo(13), nullptr);
    EXPECT_NE(copy.GetBySubNo(13), rul.GetBySubNo(13));
    EXPECT_EQ(copy.GetBySubNo(13), copy.GetSub(1));
    EXPECT_EQ(copy.GetBySubNo(15), copy.GetSub(0));
}

TEST(CArticRulLists, ClearEmptiesEverythingButKeepsTheContainers)
{
    Model m;
    CArticWrkEvnt* a = m.Note(10, 0);
    CArticRul rul(&m.wrk, nullptr);
    rul.SetProcNestFlag(1);
    rul.SetProcNest(1);
    rul.SetDirection(1);
    rul.SetEvntCount(4);
    rul.AddTail(std::make_unique<CArticRulSet>(&rul, &m.wrk));
    rul.AddSubTail(std::make_unique<CArticRulSub>(&rul, &m.wrk));
    rul.SetGlobal(2, 1.0);
    rul.SetRulDataEvnt(0, a);
    qv::StringList init;
    init.AddTail("#init:");
    init.AddTail("#procNest:1");
    init.AddTail("#trk1:");
    ASSERT_EQ(rul.GetInit(0)->Load(init), 0);

    rul.Clear();
    EXPECT_EQ(rul.GetProcNestFlag() + rul.GetProcNest() + rul.GetDirection(), 0);
    EXPECT_EQ(rul.GetEvntCount(), 0u);
    EXPECT_EQ(rul.GetCount(), 0);
    EXPECT_EQ(rul.GetSubCount(), 0);
    EXPECT_DOUBLE_EQ(rul.GetGlobal(2), 0.0);
    EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(), 0);
    EXPECT_EQ(rul.GetInit(0)->GetCount(), 0);
    EXPECT_EQ(rul.GetInit(0)->GetProcNestFlag(), 0);
    EXPECT_NE(rul.GetRulSetList(), nullptr);
    EXPECT_EQ(rul.SetGlobal(0, 3.0), 1);
}

TEST(CArticRulLists, LinksAndSettingsAreCopied)
{
    Model m;
    Model master;
    CArticRul top(&master.wrk, nullptr);
    auto* editor = reinterpret_cast<CKPXManager*>(&m);  // stored only, never used
    CArticRul rul(&m.wrk, editor);
    EXPECT_EQ(rul.GetCEditor(), editor);
    CKPXManager* out = nullptr;
    EXPECT_EQ(rul.GetCEditor(&out), 1);
    EXPECT_EQ(out, editor);
    EXPECT_EQ(rul.GetRul(), nullptr);
    // Rule sets reach the facade through their container.
    CArticRulSet set(&rul, &m.wrk);
    EXPECT_EQ(set.GetCEditor(), editor);
    out = nullptr;
    EXPECT_EQ(set.GetCEditor(&out), 1);
    EXPECT_EQ(out, editor);
    CArticRulSet loose(nullptr, &m.wrk);
    EXPECT_EQ(loose.GetCEditor(), nullptr);
    out = editor;
    EXPECT_EQ(loose.GetCEditor(&out), 0);
    EXPECT_EQ(out, nullptr);
    rul.SetRul(&top);
    rul.SetProcNest(1);
    rul.SetDirection(1);
    rul.GetFreeEvntNo();

    CArticRul copy;
    copy = rul;
    EXPECT_EQ(copy.GetWrk(), &m.wrk);
    EXPECT_EQ(copy.GetRul(), &top);
    EXPECT_EQ(copy.GetCEditor(), editor);
    EXPECT_EQ(copy.GetProcNest(), 1);
    EXPECT_EQ(copy.GetDirection(), 1);
    EXPECT_EQ(copy.GetEvntCount(), 1u);
    EXPECT_STREQ(copy.GetRuntimeClassName(), "CArticRul");
    EXPECT_EQ(top.GetRul(), nullptr);
}
