#include "rules/CArticRulEvntOrder.h"

#include "rules/CArticRulEvntArray.h"
#include "testing/RulTestKit.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using namespace rultest;

namespace {

using Order = CArticRulEvntOrder;
using Evnts = std::vector<CArticWrkEvnt*>;

TEST(CArticRulEvntOrder, FindsTheOrderOfTheTimes)
{
    Model m;
    struct Case {
        std::vector<std::int64_t> times;
        std::uint8_t bits;
    };
    const Case cases[] = {
        {{}, Order::kChecked | Order::kRising | Order::kFalling},
        {{40}, Order::kChecked | Order::kRising | Order::kFalling},
        {{30, 30, 30}, Order::kChecked | Order::kRising | Order::kFalling},
        {{10, 20, 20, 30}, Order::kChecked | Order::kRising},
        {{30, 20, 20, 10}, Order::kChecked | Order::kFalling},
        {{10, 30, 20, 40}, Order::kChecked},         // rises from first to last, not all along
        {{40, 20, 30, 10}, Order::kChecked},         // falls from first to last, not all along
        {{20, 10, 30, 20}, Order::kChecked},         // first and last equal, the rest not
        {{-5, 0, 0x7FFFFFFFFFFF}, Order::kChecked | Order::kRising},
    };
    std::uint32_t no = 10;
    for (const Case& c : cases) {
        Evnts notes;
        for (std::int64_t t : c.times) notes.push_back(m.Note(no++, t));
        EXPECT_EQ(Order::Of(notes.data(), static_cast<std::uint32_t>(notes.size())), c.bits) << ::testing::PrintToString(c.times);
    }
}

// The array's slots as the reads see them, up to its size.
Evnts SlotsOf(const CArticRulEvntArray& array)
{
    Evnts out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array.EvntAt(i));
    return out;
}

// The slots emptying the array and storing the notes one by one leaves.
Evnts Stored(const Evnts& notes)
{
    Evnts out = notes;
    out.resize((notes.size() + 4) / 5 * 5, nullptr);
    return out;
}

Evnts NotesIn(const Evnts& slots)
{
    Evnts out;
    for (CArticWrkEvnt* e : slots)
        if (CArticRulEvntArray::IsNote(e)) out.push_back(e);
    return out;
}

// The start-time filter as the removal step runs it: by the time order when the array knows
// one, else over every note.
int KeepByTime(CArticRulEvntArray& array, bool atMost, std::int64_t v)
{
    const int n = array.KeepNotesByTimeOrder(atMost, v);
    if (n >= 0) return n;
    return array.KeepNotesIf([atMost, v](const CArticWrkEvnt* e) { return atMost ? e->GetTime() <= v : e->GetTime() >= v; });
}

// Random runs of stores, filters, sorts and edits of the notes' times and kinds: every answer
// and every slot is that of the plain operations over the notes as they stand at that moment,
// whatever order the array remembers from before an edit.
TEST(CArticRulEvntOrder, ArraysAnswerAsThePlainOperationsOverEditedNotes)
{
    Model m;
    Evnts pool;
    for (std::uint32_t i = 0; i < 16; ++i) pool.push_back(m.Note(100 + i, 10 * (i % 6), static_cast<std::uint8_t>(60 + i % 4)));
    std::uint32_t seed = 4242u;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto byTime = [](bool reverse) {
        return [reverse](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
            return reverse ? a->GetTime() > b->GetTime() : a->GetTime() < b->GetTime();
        };
    };

    for (const std::uint32_t start : {4242u, 7u, 99u, 2026u}) {
        seed = start;
        CArticRulEvntArray array;
        Evnts expected;  // the slots
        // Mostly a note of the array, else any.
        const auto someNote = [&] {
            const Evnts held = NotesIn(expected);
            if (held.empty() || next(4) == 0) return pool[next(static_cast<std::uint32_t>(pool.size()))];
            return held[next(static_cast<std::uint32_t>(held.size()))];
        };
        for (int step = 0; step < 6000; ++step) {
            SCOPED_TRACE(::testing::Message() << "seed " << start << ", step " << step);
            const std::uint32_t op = next(13);
            int got = 0;
            int want = 0;
            if (op <= 2) {
                // A dense run of notes, mostly into the emptied array, in rising, falling or any order.
                if (next(4) != 0) {
                    array.Clear();
                    expected.clear();
                }
                Evnts run;
                const std::uint32_t count = 1 + next(12);
                for (std::uint32_t i = 0; i < count; ++i) run.push_back(pool[next(static_cast<std::uint32_t>(pool.size()))]);
                if (op != 2) std::stable_sort(run.begin(), run.end(), byTime(op == 1));
                bool refused = false;
                const auto from = static_cast<std::uint32_t>(array.GetSize());
                // Half the runs of notes written in place at the end, as the neighbour fills do.
                CArticWrkEvnt** room = std::all_of(run.begin(), run.end(), CArticRulEvntArray::IsNote) && next(2) == 0
                                           ? array.EndRoom(from, static_cast<int>(count))
                                           : nullptr;
                if (room) {
                    std::copy(run.begin(), run.end(), room);
                    array.StoreEndNotes(static_cast<int>(count));
                    got = static_cast<int>(count);
                } else {
                    got = array.AppendDense(from, run.data(), static_cast<int>(run.size()), &refused);
                }
                EXPECT_FALSE(refused);
                want = static_cast<int>(run.size());
                expected.resize(from + (count - 1) / 5 * 5 + 5, nullptr);
                std::copy(run.begin(), run.end(), expected.begin() + from);
                // A run with a note that stopped being one goes through the entries, as before.
                for (std::uint32_t i = 0; i < count; ++i)
                    if (!CArticRulEvntArray::IsNote(run[i])) expected[from + i] = nullptr;
            } else if (op == 3) {
                const bool atMost = next(2) == 0;
                const std::int64_t v = 10 * static_cast<std::int64_t>(next(7)) - 5 + static_cast<std::int64_t>(next(3)) * 5;
                got = KeepByTime(array, atMost, v);
                Evnts kept = NotesIn(expected);
                std::erase_if(kept, [&](const CArticWrkEvnt* e) { return atMost ? e->GetTime() > v : e->GetTime() < v; });
                want = static_cast<int>(kept.size());
                expected = Stored(kept);
            } else if (op <= 6) {
                const bool reverse = op == 6 || (op == 5 && next(2) == 0);
                got = reverse ? array.SortRvsTime() : array.SortFwdTime();
                Evnts sorted = NotesIn(expected);
                std::stable_sort(sorted.begin(), sorted.end(), byTime(reverse));
                want = static_cast<int>(sorted.size());
                expected = Stored(sorted);
            } else if (op == 7) {
                // Another key's sort and filter.
                if (next(2) == 0) {
                    got = array.SortFwdKey();
                    Evnts sorted = NotesIn(expected);
                    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->GetPost1() < b->GetPost1(); });
                    want = static_cast<int>(sorted.size());
                    expected = Stored(sorted);
                } else {
                    const auto key = static_cast<std::uint8_t>(60 + next(4));
                    got = array.KeepNotesIf([key](const CArticWrkEvnt* e) { return e->GetPost1() != key; });
                    Evnts kept = NotesIn(expected);
                    std::erase_if(kept, [key](const CArticWrkEvnt* e) { return e->GetPost1() == key; });
                    want = static_cast<int>(kept.size());
                    expected = Stored(kept);
                }
            } else if (op == 8) {
                // A store into the array, or an entry handed out.
                if (expected.empty()) continue;
                const std::uint32_t at = next(static_cast<std::uint32_t>(expected.size()));
                if (next(2) == 0) {
                    CArticWrkEvnt* e = pool[next(static_cast<std::uint32_t>(pool.size()))];
                    got = array.Set(at, e);
                    want = 1;
                    expected[at] = CArticRulEvntArray::IsNote(e) ? e : nullptr;
                } else {
                    EXPECT_EQ(CArticRulEvntArray::EvntOf(array.Get(at)), expected[at]);
                }
            } else if (op <= 11) {
                // A note moves.
                someNote()->SetTime(5 * static_cast<std::int64_t>(next(12)), 0);
            } else {
                // A note becomes a pitch bend, or a pitch bend a note again.
                CArticWrkEvnt* e = next(2) == 0 ? someNote() : pool[next(static_cast<std::uint32_t>(pool.size()))];
                e->SetStatus(CArticRulEvntArray::IsNote(e) && next(3) == 0 ? 0xE0 : 0x90);
            }
            ASSERT_EQ(got, want);
            ASSERT_EQ(SlotsOf(array), expected);
        }
    }
}

// Once the array knows its order (after a time sort), a note moved or turned into another kind
// of event is sorted and filtered as it now stands: for every step that reads the order.
TEST(CArticRulEvntOrder, EditsAfterTheOrderIsKnownCount)
{
    struct Step {
        const char* name;
        std::function<int(CArticRulEvntArray&)> run;
        std::function<void(Evnts&)> expect;  // on the notes as they stand
    };
    const auto byTime = [](bool reverse) {
        return [reverse](Evnts& v) {
            std::stable_sort(v.begin(), v.end(), [reverse](auto* a, auto* b) {
                return reverse ? a->GetTime() > b->GetTime() : a->GetTime() < b->GetTime();
            });
        };
    };
    const auto keepFrom = [](std::int64_t v) {
        return [v](Evnts& notes) { std::erase_if(notes, [v](const CArticWrkEvnt* e) { return e->GetTime() < v; }); };
    };
    const auto keepUpTo = [](std::int64_t v) {
        return [v](Evnts& notes) { std::erase_if(notes, [v](const CArticWrkEvnt* e) { return e->GetTime() > v; }); };
    };
    const std::vector<Step> steps = {
        {"by time", [](CArticRulEvntArray& a) { return a.SortFwdTime(); }, byTime(false)},
        {"by time, descending", [](CArticRulEvntArray& a) { return a.SortRvsTime(); }, byTime(true)},
        {"from 25", [](CArticRulEvntArray& a) { return KeepByTime(a, false, 25); }, keepFrom(25)},
        {"up to 25", [](CArticRulEvntArray& a) { return KeepByTime(a, true, 25); }, keepUpTo(25)},
    };
    for (const bool descending : {false, true}) {
        for (int edit = 0; edit < 3; ++edit) {
            for (const Step& step : steps) {
                SCOPED_TRACE(testing::Message() << step.name << ", descending " << descending << ", edit " << edit);
                Model m;
                Evnts notes{m.Note(1, 10), m.Note(2, 20), m.Note(3, 30), m.Note(4, 40)};
                CArticRulEvntArray array;
                bool refused = false;
                ASSERT_EQ(array.AppendDense(0, notes.data(), 4, &refused), 4);
                ASSERT_EQ(descending ? array.SortRvsTime() : array.SortFwdTime(), 4);  // the order is known
                Evnts held = NotesIn(SlotsOf(array));
                if (edit == 0) held.front()->SetTime(held.back()->GetTime() + (descending ? -5 : 5), 0);
                if (edit == 1) held[1]->SetTime(held.front()->GetTime() + (descending ? 5 : -5), 0);
                if (edit == 2) held[2]->SetStatus(0xE0);
                Evnts want = NotesIn(held);
                step.expect(want);
                EXPECT_EQ(step.run(array), static_cast<int>(want.size()));
                EXPECT_EQ(SlotsOf(array), Stored(want));
            }
        }
    }
}

// Notes written in place at the end of the array (as the neighbour fills write them) are sorted
// with the notes it held, whatever it knew of their order.
TEST(CArticRulEvntOrder, NotesWrittenAtTheEndAreSortedWithTheRest)
{
    Model m;
    Evnts notes{m.Note(1, 10), m.Note(2, 20), m.Note(3, 30), m.Note(4, 5), m.Note(5, 40), m.Note(6, 25)};
    for (const bool intoEmpty : {true, false}) {
        SCOPED_TRACE(testing::Message() << "into the emptied array " << intoEmpty);
        CArticRulEvntArray array;
        bool refused = false;
        // Room in the storage: a longer array emptied.
        Evnts twice(notes);
        twice.insert(twice.end(), notes.begin(), notes.end());
        ASSERT_EQ(array.AppendDense(0, twice.data(), 12, &refused), 12);
        array.Clear();
        std::uint32_t from = 0;
        if (!intoEmpty) {
            ASSERT_EQ(array.AppendDense(0, notes.data(), 3, &refused), 3);
            ASSERT_EQ(array.SortFwdTime(), 3);  // the order is known
            from = static_cast<std::uint32_t>(array.GetSize());
        }
        const int written = intoEmpty ? 6 : 3;
        CArticWrkEvnt** room = array.EndRoom(from, written);
        ASSERT_NE(room, nullptr);
        std::copy(notes.end() - written, notes.end(), room);
        array.StoreEndNotes(written);
        Evnts held = NotesIn(SlotsOf(array));
        std::stable_sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->GetTime() < b->GetTime(); });
        EXPECT_EQ(array.SortFwdTime(), static_cast<int>(held.size()));
        EXPECT_EQ(SlotsOf(array), Stored(held));
    }
}

} // namespace
