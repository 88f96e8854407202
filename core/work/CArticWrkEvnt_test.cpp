/*
 * Exercises work events alone and inside a small model of a measure block and a note block. The
 * tests cover the growing per-set tables, ownership of data blocks and records, the differing
 * reach of assignment, core copies and plain copies, and the link between time and measure
 * position. Several compare one path with a slower or simpler one that must give the same answer.
 * Error messages and the fingering flag are shared between tests, so the tests that touch them
 * reset them.
 */
#include "work/CArticWrkEvnt.h"

#include "work/CArticWrkPrim.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Track 0 with the measure block and track 1 with one block for notes.
struct EvntModel {
    // The four pointers below lead to tracks and blocks created through this model, so they are of
    // use only while it lives.
    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* meas = nullptr;
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkBlk* blk = nullptr;

    // The measure block is set before any note is made, because notes reach it through the model
    // when they turn a time into a measure position.
    EvntModel()
    {
        trk0 = wrk.NewTrk(0);
        meas = trk0->NewBlk();
        wrk.SetMeasBlk(meas);
        trk1 = wrk.NewTrk(0);
        blk = trk1->NewBlk();
    }

    // The new event is handed to the block's list and goes with it. A test that wants to delete
    // one itself must take it out of the list first.
    CArticWrkEvnt* Note(std::uint32_t no, std::int64_t t, std::uint8_t key, std::int64_t gate = 480,
                        std::uint8_t velo = 100)
    {
        auto* e = new CArticWrkEvnt(blk, no);
        e->SetStatus(0x90);
        e->SetPost1(key);
        e->SetPost2(velo);
        e->SetGateTime(gate);
        // The second argument 1 also recalculates the measure position. With no time signature,
        // time 4320 gives 3/2/0, since two measures of 1920 and one beat of 480 come before it.
        e->SetTime(t, 1);
        blk->AddTail(e, 1);
        return e;
    }

    // A measure-block meta event at a position (time computed later).
    CArticWrkEvnt* Meta(std::uint32_t no, std::uint8_t type, std::vector<std::uint8_t> body, std::uint32_t m,
                        std::uint32_t b = 1, std::uint32_t t = 0)
    {
        auto* e = new CArticWrkEvnt(meas, no);
        e->SetStatus(0xFF);
        // An empty body is passed as a null pointer with length 0, which makes a meta event
        // without data.
        e->SetMeta(type, body.empty() ? nullptr : body.data(), static_cast<std::uint32_t>(body.size()));
        meas->AddTail(e, 1);
        e->SetMeas(m, b, t);
        return e;
    }

    CArticWrkEvnt* Beat(std::uint32_t no, std::uint8_t num, std::uint8_t den, std::uint32_t m, std::uint32_t b = 1)
    {
        std::vector<std::uint8_t> body(4);
        // The last argument is the beat length in ticks, rounded to the nearest whole number: 480
        // for denominator 4 and 240 for denominator 8.
        CArticUtil::SetBeat(body.data(), num, den, static_cast<std::uint32_t>(1920.0 / den + 0.5));
        return Meta(no, 0x58, body, m, b);
    }
};

// Returns a copy of the bytes, so a result can be compared after the event's block is replaced. An
// event without a block gives an empty vector.
std::vector<std::uint8_t> Data(const CArticWrkEvnt& e)
{
    std::uint8_t* p = nullptr;
    std::uint32_t n = e.GetSys(&p);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>{};
}

// The default set number leaves the results out. A failure is recorded without ending the test,
// and the returned string is then empty.
std::string Line(CArticWrkEvnt& e, std::uint32_t setNo = 0x7FFFFFFF, int withResult = 0)
{
    qv::StringList lines;
    EXPECT_EQ(e.GetStrList(lines, setNo, withResult), 0);
    return lines.IsEmpty() ? std::string() : lines.GetTail();
}

} // namespace

TEST(CArticWrkEvnt, FreshEventDefaults)
{
    CArticWrkEvnt e;
    EXPECT_STREQ(e.GetRuntimeClassName(), "CArticWrkEvnt");
    // The tick starts at 9 so that reading back 0 shows that GetMeas wrote it.
    std::uint32_t m = 0, b = 0, t = 9;
    e.GetMeas(&m, &b, &t);
    EXPECT_EQ(m, 1u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(e.GetSeqEvntNo(), 0xFFFFFFFFu);
    EXPECT_EQ(e.GetOwner(), nullptr);
    EXPECT_EQ(e.GetPrmExpArraySize(), 0u);
    EXPECT_EQ(e.GetFngrInfo(), nullptr);
    EXPECT_EQ(e.GetProb(3), 0.0);
    EXPECT_EQ(e.GetWrkMeasBlk(), nullptr);
    EXPECT_EQ(e.DeleteEvntPos(), 1);  // no model to reach
    // The 5 must survive: a failed time lookup returns 1 and leaves the caller's variable alone.
    std::int64_t out = 5;
    EXPECT_EQ(e.GetEvntTime(1, 1, 0, &out), 1);
    EXPECT_EQ(out, 5);
}

// A store past the end grows the table by the fewest steps of five that cover the set number. From
// size 5, number 7 needs 8 places and gives 10; number 10 needs 11 and gives 15. Number 99999
// needs exactly 100000, so nothing is added beyond it. Size and held cells are counted apart,
// which is what keeps a high number cheap.
TEST(CArticWrkEvnt, SparseCellsGrowFiveAtATime)
{
    struct Step {
        std::uint32_t n;
        std::int32_t value;
        std::uint32_t size;   // Out table size afterwards
        int cells;            // cells that hold a value
    };
    // The steps run in order on one event, so each expected size and cell count builds on the rows
    // before it.
    const Step steps[] = {
        {3, 0, 5, 0},    // a zero grows the table but makes no cell
        {7, 1, 10, 1},   // cells 0-6 and 8-9 stay empty
        {10, 1, 15, 2},
        {4, 0, 15, 2},
        {7, 0, 15, 2},   // an existing cell keeps holding the zero
        {15, 2, 20, 3},
        {99999, 3, 100000, 4},  // a high set number adds one cell, not a hundred thousand
        {5, 4, 100000, 5},      // a cell between held ones
    };
    CArticWrkEvnt e;
    for (const Step& s : steps) {
        EXPECT_EQ(e.SetOut(s.n, s.value), 1) << s.n;
        // Ends the test here if the table is missing, because the next lines dereference it.
        ASSERT_NE(e.GetOutArray(), nullptr);
        EXPECT_EQ(e.GetOutArray()->GetSize(), s.size) << s.n;
        EXPECT_EQ(e.GetOutArray()->GetExist(), s.cells) << s.n;
        EXPECT_EQ(e.GetOut(s.n), s.value) << s.n;
    }
    // Number 8 lies inside the table but has no cell, and 100000 is one past the end. Both read 0,
    // so a reader cannot tell a gap from a stored zero.
    EXPECT_EQ(e.GetOut(8), 0);
    EXPECT_EQ(e.GetOut(1000), 0);
    EXPECT_EQ(e.GetOut(10), 1);
    EXPECT_EQ(e.GetOut(15), 2);
    EXPECT_EQ(e.GetOut(99999), 3);
    EXPECT_EQ(e.GetOut(100000), 0);

    EXPECT_EQ(e.SetProb(3, 0.0), 1);
    EXPECT_EQ(e.SetProb(2, 0.75), 1);
    EXPECT_EQ(e.GetProb(2), 0.75);
    EXPECT_EQ(e.GetProb(99), 0.0);

    // Every setter refuses the set number -1 with its failure status.
    EXPECT_EQ(e.SetExv(0xFFFFFFFF, 1), 0);
    EXPECT_EQ(e.SetSearch(0xFFFFFFFF, 1), 0);
    EXPECT_EQ(e.SetProb(0xFFFFFFFF, 0.5), 0);
    EXPECT_EQ(e.SetOut(0xFFFFFFFF, 1), 0);
    EXPECT_EQ(e.SetErr(0xFFFFFFFF, 1), 0);
    qv::StringList lines;
    lines.AddTail("x");
    EXPECT_EQ(e.SetExpEvntList(0xFFFFFFFF, &lines), 0);
    // This setter reports the other way round: 1 is its failure and 0 its success, while the
    // setters above return 0 for failure.
    EXPECT_EQ(e.SetPrmExpArray(0xFFFFFFFF, std::make_unique<CArticPrmExp>()), 1);
    EXPECT_EQ(e.GetPrmExpArraySize(), 0u);

    // Missing tables.
    e.DeleteSearchArray();
    // A deleted table is not made again by a store: the setter fails and the getter reads 0.
    // Clearing differs from deleting, as the Out table is still there afterwards with size 0.
    EXPECT_EQ(e.SetSearch(1, 1), 0);
    EXPECT_EQ(e.GetSearch(1), 0);
    EXPECT_EQ(e.ClearSearchArray(), 0);
    EXPECT_EQ(e.ClearOutArray(), 1);
    EXPECT_EQ(e.GetOutArray()->GetSize(), 0u);
}

// Random stores in any set order against a plain table of every index.
TEST(CArticWrkEvnt, SparseCellsAnswerAsAPlainTable)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    CArticWrkEvnt e;
    std::vector<std::int32_t> plain;           // the value of every index below the size
    std::vector<bool> held;                    // whether the index has a cell
    int cells = 0;
    for (int i = 0; i < 3000; ++i) {
        // One draw in four ranges up to 99999 and the rest stay below 300, so the run has both
        // wide gaps and repeated stores into the same cells.
        const std::uint32_t n = rng() % 4 == 0 ? rng() % 100000 : rng() % 300;
        const std::int32_t value = rng() % 3 == 0 ? 0 : static_cast<std::int32_t>(rng() % 1000) - 500;
        if (plain.size() < n + 1) {
            // Rounds the shortfall up to a multiple of five. With size 5 and n 7, the shortfall is
            // 3, (3 + 4) / 5 * 5 is 5, and the new size is 10.
            const std::size_t grown = plain.size() + (n + 1 - plain.size() + 4) / 5 * 5;
            plain.resize(grown, 0);
            held.resize(grown, false);
        }
        // A zero makes no new cell but does overwrite a held one, which then still counts as held.
        if (value != 0 || held[n]) {
            plain[n] = value;
            cells += !held[n];
            held[n] = true;
        }
        ASSERT_EQ(e.SetOut(n, value), 1);
        ASSERT_EQ(e.GetOutArray()->GetSize(), plain.size());
        ASSERT_EQ(e.GetOutArray()->GetExist(), cells);
        // Reaches up to nine places past the end, where the answer must be 0.
        const std::uint32_t probe = rng() % static_cast<std::uint32_t>(plain.size() + 10);
        ASSERT_EQ(e.GetOut(probe), probe < plain.size() ? plain[probe] : 0) << probe;
    }
    // The probes above are random; this pass reads each index once, so a value displaced by a
    // later insertion cannot go unnoticed.
    for (std::uint32_t n = 0; n < plain.size(); ++n) ASSERT_EQ(e.GetOut(n), plain[n]) << n;
}

// A table keeps its size and its presence in one word while it holds no block and in the block
// while it does: every change between the two forms keeps both.
TEST(CArticWrkEvnt, TableSizeAndPresenceSurviveEachForm)
{
    using Cells = CArticWrkEvnt::ProbCells;
    struct Step {
        const char* name;
        void (*apply)(Cells&);
        std::uint32_t size;
        int cells;
    };
    // The steps share one table and depend on their order. Grow takes an index, not a size: 12
    // needs 13 places and gives 15, and 40 then needs 41 and gives 45. Reserve and Fit change only
    // the room for cells, so size and count stay put. The ten stores from 4 to 13 join the cell at
    // 3 to make 11.
    const Step steps[] = {
        {"grow without a cell", [](Cells& c) { c.Grow(12); }, 15, 0},
        {"room without a cell", [](Cells& c) { c.Reserve(6); }, 15, 0},
        {"room given back", [](Cells& c) { c.Fit(); }, 15, 0},
        {"first cell", [](Cells& c) { *c.Put(3) = 0.5; }, 15, 1},
        {"grow with a cell", [](Cells& c) { c.Grow(40); }, 45, 1},
        {"more cells", [](Cells& c) { for (std::uint32_t n = 4; n < 14; ++n) *c.Put(n) = n; }, 45, 11},
        {"fitted", [](Cells& c) { c.Fit(); }, 45, 11},
        {"cleared", [](Cells& c) { c.Clear(); }, 0, 0},
        {"grown again", [](Cells& c) { c.Grow(0); }, 5, 0},
    };
    CArticCellsBox<Cells> box{std::in_place};
    for (const Step& s : steps) {
        s.apply(*box);
        // A box must count as present even when its table has no cells and size 0, as after the
        // clearing step.
        ASSERT_TRUE(box) << s.name;
        EXPECT_EQ(box->GetSize(), s.size) << s.name;
        EXPECT_EQ(box->GetExist(), s.cells) << s.name;
        // The index equal to the size is the first one outside the table, so it has no cell.
        EXPECT_EQ(box->GetAt(s.size), nullptr) << s.name;
    }
    Cells copy;
    *box->Put(2) = 0.25;
    // The table was last grown to 5 and now has one cell at 2; the copy must take over both the
    // size and the value.
    copy.CopyFrom(*box);
    EXPECT_EQ(copy.GetSize(), 5u);
    EXPECT_EQ(*copy.GetAt(2), 0.25);
    // An absent table and an empty one are different states: after reset the box tests false,
    // after Make it tests true with size 0.
    box.reset();
    EXPECT_FALSE(box);
    box.Make();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetSize(), 0u);
    EXPECT_EQ(box->GetExist(), 0);
}

// Storing a line list has three outcomes. A list with no entries succeeds without making a cell, a
// null list fails with 0, and a list with entries makes a cell that holds its own lines.
TEST(CArticWrkEvnt, ExpressionLineCells)
{
    CArticWrkEvnt e;
    qv::StringList none;
    EXPECT_EQ(e.SetExpEvntList(2, &none), 1);
    EXPECT_EQ(e.GetExpEvntList(2), nullptr);
    EXPECT_EQ(e.SetExpEvntList(2, nullptr), 0);

    qv::StringList blanks;
    blanks.AddTail("");
    blanks.AddTail("");
    EXPECT_EQ(e.SetExpEvntList(2, &blanks), 1);
    ASSERT_NE(e.GetExpEvntList(2), nullptr);
    EXPECT_TRUE(e.GetExpEvntList(2)->IsEmpty());

    qv::StringList mixed;
    mixed.AddTail("a");
    mixed.AddTail("");
    mixed.AddTail("b");
    EXPECT_EQ(e.SetExpEvntList(2, &mixed), 1);
    qv::StringList* got = nullptr;
    // This form hands the list out through the pointer and returns 1 when there is a cell.
    EXPECT_EQ(e.GetExpEvntList(2, &got), 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<std::string>(got->begin(), got->end()), (std::vector<std::string>{"a", "b"}));

    // Handing a cell its own list keeps the lines.
    EXPECT_EQ(e.SetExpEvntList(2, got), 1);
    // Source and target are the same list here. A setter that emptied the cell before reading its
    // argument would leave 0 lines instead of 2.
    EXPECT_EQ(e.GetExpEvntList(2)->GetCount(), 2);
}

// Status 0 means success for these stores. The table takes ownership of a record, a later store in
// the same cell replaces it, and a null store empties the cell.
TEST(CArticWrkEvnt, ParameterRecordCells)
{
    CArticWrkEvnt e;
    EXPECT_EQ(e.SetPrmExpArray(1, nullptr), 0);
    // Storing null at 1 still grows the table to its first five places, though no cell is held.
    EXPECT_EQ(e.GetPrmExpArraySize(), 5u);
    EXPECT_EQ(e.GetPrmExpArrayExist(), 0);

    auto rec = std::make_unique<CArticPrmExp>();
    rec->AddExpStr("first");
    // The address is taken before the move, because `rec` is null afterwards. The check below then
    // shows that the very same record was stored, not a copy.
    CArticPrmExp* first = rec.get();
    EXPECT_EQ(e.SetPrmExpArray(1, std::move(rec)), 0);
    EXPECT_EQ(e.GetPrmExp(1), first);
    auto second = std::make_unique<CArticPrmExp>();
    EXPECT_EQ(e.SetPrmExpArray(1, std::move(second)), 0);  // the first record is deleted
    EXPECT_NE(e.GetPrmExp(1), nullptr);
    // Replacing a record leaves the count at 1, as the cell was already held.
    EXPECT_EQ(e.GetPrmExpArrayExist(), 1);
    EXPECT_EQ(e.SetPrmExpArray(1, nullptr), 0);
    EXPECT_EQ(e.GetPrmExp(1), nullptr);
    EXPECT_EQ(e.ClearPrmExpArray(), 1);
    EXPECT_EQ(e.GetPrmExpArraySize(), 0u);
}

// Boxed cells stored and emptied in any order keep their own records (same address, same
// lines) while the table grows around them; a copied table holds copies of them.
TEST(CArticWrkEvnt, BoxedCellsKeepTheirRecordsThroughGrowthAndCopies)
{
    std::mt19937 rng(7);
    CArticWrkEvnt e;
    // The expected record for each number, null where the cell is empty. These pointers are not
    // owned; the event's table deletes the records.
    std::vector<CArticPrmExp*> held(200, nullptr);
    for (int i = 0; i < 600; ++i) {
        const std::uint32_t n = rng() % static_cast<std::uint32_t>(held.size());
        // About one pass in four empties a cell, so removals mix with insertions and replacements.
        if (rng() % 4 == 0) {
            ASSERT_EQ(e.SetPrmExpArray(n, nullptr), 0);
            held[n] = nullptr;
            continue;
        }
        auto rec = std::make_unique<CArticPrmExp>();
        rec->AddExpStr(std::to_string(n));
        // Must come before the move on the next line, which empties `rec`.
        held[n] = rec.get();
        ASSERT_EQ(e.SetPrmExpArray(n, std::move(rec)), 0);
    }
    int count = 0;
    for (std::uint32_t n = 0; n < held.size(); ++n) {
        ASSERT_EQ(e.GetPrmExp(n), held[n]) << n;
        if (!held[n]) continue;
        ++count;
        // The record's line was written as its own set number, so a record that ended up in the
        // wrong cell shows here.
        ASSERT_EQ(held[n]->GetExpStr()->GetHead(), std::to_string(n));
    }
    EXPECT_EQ(e.GetPrmExpArrayExist(), count);

    CArticWrkEvnt copy;
    copy = e;
    EXPECT_EQ(copy.GetPrmExpArrayExist(), count);
    for (std::uint32_t n = 0; n < held.size(); ++n) {
        CArticPrmExp* got = copy.GetPrmExp(n);
        ASSERT_EQ(got != nullptr, held[n] != nullptr) << n;
        if (!got) continue;
        // The copy must have a record of its own at another address. Sharing one would have both
        // events delete it.
        EXPECT_NE(got, held[n]);
        EXPECT_EQ(got->GetExpStr()->GetHead(), std::to_string(n));
    }
}

// Room given back after a walk over the rule sets changes no answer.
TEST(CArticWrkEvnt, ProbCellsKeepTheirValuesThroughFit)
{
    CArticWrkEvnt e;
    // Fills 3, 6, up to 120 with eighths, which a double holds exactly, so the later comparisons
    // need no tolerance.
    for (std::uint32_t n = 1; n <= 40; ++n) ASSERT_EQ(e.SetProb(n * 3, n / 8.0), 1);
    e.FitProb();
    ASSERT_EQ(e.SetProb(2, 0.5), 1);  // before the first cell, after the fit
    e.FitProb();
    EXPECT_EQ(e.GetProb(2), 0.5);
    for (std::uint32_t n = 1; n <= 40; ++n) {
        EXPECT_EQ(e.GetProb(n * 3), n / 8.0) << n;
        // The number after each multiple of three was never stored. It must read 0 and not the
        // value of a neighbouring cell.
        EXPECT_EQ(e.GetProb(n * 3 + 1), 0.0) << n;
    }
    // Forty multiples of three and the one cell at 2.
    EXPECT_EQ(e.GetProbCells()->GetExist(), 41);
}

// A store into a cell known to be empty leaves what SetProb leaves, around held cells spread
// unevenly (every read of the table agrees, each way of finding a cell included).
TEST(CArticWrkEvnt, UnheldProbStoresAsSetProb)
{
    // The zeros test that no cell is made for them unless SetProb makes one too, and -0.0 tests
    // the case where a value equals zero but has other bits.
    const double values[] = {0.0, -0.0, 0.75, -0.5};
    // None of these is among the numbers held below, as SetUnheldProb requires. 0 and 1 come
    // before the first cell, 4, 8, 60 and 61 fall in gaps, and 200 and 203 lie past the last cell
    // at 150.
    const std::uint32_t numbers[] = {0, 1, 4, 8, 60, 61, 200, 203};
    for (double value : values) {
        for (std::uint32_t n : numbers) {
            CArticWrkEvnt plain;
            CArticWrkEvnt unheld;
            for (std::uint32_t held : {2u, 3u, 9u, 40u, 62u, 150u}) {
                ASSERT_EQ(plain.SetProb(held, 0.25), 1);
                ASSERT_EQ(unheld.SetProb(held, 0.25), 1);
            }
            ASSERT_EQ(plain.SetProb(n, value), 1);
            ASSERT_EQ(unheld.SetUnheldProb(n, value), 1);
            ASSERT_EQ(unheld.GetProbCells()->GetSize(), plain.GetProbCells()->GetSize());
            ASSERT_EQ(unheld.GetProbCells()->GetExist(), plain.GetProbCells()->GetExist());
            // Compares bit patterns, because 0.0 == -0.0 would hide a difference in sign. The loop
            // also reads three places past the end.
            for (std::uint32_t m = 0; m < plain.GetProbCells()->GetSize() + 3; ++m)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(unheld.GetProb(m)), std::bit_cast<std::uint64_t>(plain.GetProb(m)))
                    << value << " at " << n << ", read " << m;
        }
    }
    CArticWrkEvnt none;
    none.DeleteProbArray();
    // Without a table the store fails with 0, as the ordinary setters do.
    EXPECT_EQ(none.SetUnheldProb(1, 0.5), 0);
}

// Every curve point is an event: an event whose tables hold nothing keeps each in a word of its
// own, with no heap block behind it, and the event fits three cache lines.
TEST(CArticWrkEvnt, EmptyTablesAreSmall)
{
    static_assert(sizeof(CArticWrkEvnt::ProbCells) <= sizeof(void*));
    static_assert(sizeof(CArticWrkEvnt::LineCells) <= sizeof(void*));
    // The event's size limit applies only where pointers have eight bytes; elsewhere the first
    // condition makes the check pass.
    static_assert(sizeof(void*) != 8 || sizeof(CArticWrkEvnt) <= 192);
    CArticWrkEvnt e;
    EXPECT_EQ(e.GetProbCells()->GetExist(), 0);
    // Fitting a table that holds nothing must be harmless and must not create a cell.
    e.FitProb();
    EXPECT_EQ(e.GetProbCells()->GetExist(), 0);
}

// Covers three unrelated groups of note state: a key shift that stops at the limits of a signed
// byte, lists of partner events, and a fingering record that exists only once it is set.
TEST(CArticWrkEvnt, ShiftsChordsAndFingering)
{
    struct ShiftCase {
        int step;
        int expected;
    };
    for (const ShiftCase c : {ShiftCase{100, 127}, ShiftCase{-100, -128}, ShiftCase{50, 100}}) {
        CArticWrkEvnt e;
        e.AddKeyShift(static_cast<std::int8_t>(c.step));
        // The sum is held at the limit and does not wrap: 100 + 100 stops at 127 and -100 - 100 at
        // -128, while 50 + 50 gives 100.
        e.AddKeyShift(static_cast<std::int8_t>(c.step));
        EXPECT_EQ(e.GetKeyShift(), c.expected) << c.step;
    }

    CArticWrkEvnt e, other;
    e.AddHarmoEvnt(&other);
    e.AddHarmoEvnt(&other);
    e.AddChordEvnt(&other);
    e.AddChordEvnt(&other);
    // The harmony list takes the same event once, but the chord list keeps the repeat. `other` is
    // a local object, so these lists must not own what they point to.
    EXPECT_EQ(e.GetHarmoEvntList()->GetCount(), 1);
    EXPECT_EQ(e.GetChordEvntList()->GetCount(), 2);
    e.SetChordFirstEvnt(&other);
    // One call drops both lists and the link to the chord's first event; the getters then return
    // null, not empty lists.
    e.ClearChordInfo();
    EXPECT_EQ(e.GetHarmoEvntList(), nullptr);
    EXPECT_EQ(e.GetChordEvntList(), nullptr);
    EXPECT_EQ(e.GetChordFirstEvnt(), nullptr);

    e.SetOrgTrkID(5);  // no record yet: nothing
    EXPECT_EQ(e.GetFngrInfo(), nullptr);
    e.SetFngrInfo(nullptr);
    EXPECT_EQ(e.GetFngrInfo(), nullptr);
    e.SetFngrInfo(3, 2, 1, -1);
    e.SetOrgTrkID(5);
    // Setting the track number afterwards changes the existing record and leaves its position at
    // 3.
    ASSERT_NE(e.GetFngrInfo(), nullptr);
    EXPECT_EQ(e.GetFngrInfo()->GetPos(), 3);
    EXPECT_EQ(e.GetFngrInfo()->GetOrgTrkID(), 5u);
}

// The values an event carries for a note read 0 until set, travel with a copy (assignment, or
// the copy for the conversion core where it takes them), and a copy from an event without them
// sets them back to 0; Init empties them.
TEST(CArticWrkEvnt, NoteValuesTravelWithCopiesAndClearFromPlainOnes)
{
    struct Field {
        const char* name;
        void (*set)(CArticWrkEvnt&, int);
        std::int64_t (*get)(const CArticWrkEvnt&);
        bool forCore;  // CopyForCore takes it
    } const fields[] = {
        {"NoteInfo0", [](CArticWrkEvnt& e, int v) { e.SetNoteInfo(0, v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetNoteInfo(0); }, false},
        {"NoteInfo9", [](CArticWrkEvnt& e, int v) { e.SetNoteInfo(9, v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetNoteInfo(9); }, false},
        {"VceSet", [](CArticWrkEvnt& e, int v) { e.SetVceSet(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetVceSet(); }, true},
        {"VceOtherBlk", [](CArticWrkEvnt& e, int v) { e.SetVceOtherBlk(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetVceOtherBlk(); }, true},
        {"SelVce", [](CArticWrkEvnt& e, int v) { e.SetSelVce(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetSelVce(); }, true},
        {"Graced", [](CArticWrkEvnt& e, int v) { e.SetGraced(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetGraced(); }, true},
        {"PbWhiten", [](CArticWrkEvnt& e, int v) { e.SetPbWhiten(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetPbWhiten(); }, true},
        {"TimeShift", [](CArticWrkEvnt& e, int v) { e.SetTimeShift(v); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetTimeShift(); }, false},
        {"KeyShift", [](CArticWrkEvnt& e, int v) { e.SetKeyShift(static_cast<std::int8_t>(v)); }, [](const CArticWrkEvnt& e) -> std::int64_t { return e.GetKeyShift(); }, false},
    };
    // Each field gets four fresh events: `src` holds the value, `copy` and `core` receive it, and
    // `plain` supplies the zero that must overwrite it.
    for (const Field& f : fields) {
        CArticWrkEvnt src, copy, core, plain;
        EXPECT_EQ(f.get(src), 0) << f.name;
        f.set(src, 0);  // a zero on a fresh event
        EXPECT_EQ(f.get(src), 0) << f.name;
        // A negative value shows that the sign survives storage and copying, in the signed byte of
        // the key shift as well.
        f.set(src, -7);
        EXPECT_EQ(f.get(src), -7) << f.name;
        copy = src;
        EXPECT_EQ(f.get(copy), -7) << f.name;
        core.CopyForCore(src);
        // Fields the core copy does not take must read 0 on its target.
        EXPECT_EQ(f.get(core), f.forCore ? -7 : 0) << f.name;
        f.set(plain, 0);
        // `copy` still holds -7, so reading 0 next proves that the assignment writes the zero
        // instead of skipping a source without note values.
        copy = plain;
        EXPECT_EQ(f.get(copy), 0) << f.name;
        f.set(src, 3);
        src.SetFngrInfo(1, 2, 3, 4);
        // Remembers the record's address. Init makes GetFngrInfo return null, yet the next set
        // must reuse the same record, so code holding this pointer must not take null to mean that
        // it was freed.
        const CArticFngrInfo* fngr = src.GetFngrInfo();
        src.Init();
        EXPECT_EQ(f.get(src), 0) << f.name;
        EXPECT_EQ(src.GetFngrInfo(), nullptr) << f.name;
        src.SetFngrInfo(5, 6, 7, 8);
        EXPECT_EQ(src.GetFngrInfo(), fngr) << f.name;  // the record keeps its place
        EXPECT_EQ(src.GetFngrInfo()->GetPos(), 5) << f.name;
    }
}

// An event copies the bytes it is given and frees its own block. Get is the exception to watch: it
// lends a pointer to the event's block, and Set treats that same pointer as the block already in
// place.
TEST(CArticWrkEvnt, DataBlocksAreOwnedCopies)
{
    const std::uint8_t text[] = {'a', 'b', 'c'};
    auto src = std::make_unique<CArticWrkEvnt>();
    src->SetStatus(0xFF);
    src->SetMeta(0x01, text, 3);
    std::uint8_t type = 0;
    std::uint8_t* p = nullptr;
    EXPECT_EQ(src->GetMeta(&type, &p), 3u);
    EXPECT_EQ(type, 0x01);
    // The event must not point at the caller's array, which it does not own.
    EXPECT_NE(p, text);

    // Replacing the block clears the meta type.
    CArticWrkEvnt sys;
    sys.SetMeta(0x05, text, 3);
    sys.SetSys(text, 2);
    EXPECT_EQ(sys.GetMetaType(), 0);
    EXPECT_EQ(Data(sys), (std::vector<std::uint8_t>{'a', 'b'}));

    // A clone made through Get / Set owns its own bytes.
    _WRK_EVNT rec;
    // `rec.Data` points into the source's block, so it is valid only while the source lives. The
    // record is filled again from the clone before its data is used after the source is gone.
    src->Get(rec);
    CArticWrkEvnt clone;
    clone.SetSys(text, 1);  // a block of its own that Set must replace
    clone.Set(rec);
    std::uint8_t* cp = nullptr;
    // The length and type come from the record; the single byte stored before is replaced.
    EXPECT_EQ(clone.GetMeta(&type, &cp), 3u);
    EXPECT_NE(cp, rec.Data);
    EXPECT_EQ(type, 0x01);
    src.reset();  // frees the source's bytes only
    EXPECT_EQ(Data(clone), (std::vector<std::uint8_t>{'a', 'b', 'c'}));

    // Writing back a record read from the same event keeps the block and its changes.
    clone.Get(rec);
    // Writes straight into the clone's block, since the record only borrows it.
    rec.Data[1] = 'X';
    rec.Post1 = 7;
    clone.Set(rec);
    clone.GetSys(&p);
    // The block has the same address as before, so Set neither freed nor copied it.
    EXPECT_EQ(p, cp);
    EXPECT_EQ(Data(clone), (std::vector<std::uint8_t>{'a', 'X', 'c'}));
    EXPECT_EQ(clone.GetPost1(), 7);

    // A longer length with the own pointer never reaches past the block.
    rec.Length = 100;
    clone.Set(rec);
    // Asks for the length alone. It is still 3, because the length of 100 was limited to the
    // block's size.
    EXPECT_EQ(clone.GetSys(nullptr), 3u);

    // A null pointer with length 0 removes the block.
    rec.Data = nullptr;
    rec.Length = 0;
    clone.Set(rec);
    EXPECT_EQ(clone.GetSys(&p), 0u);
    EXPECT_EQ(p, nullptr);
}

TEST(CArticWrkEvnt, DataTakenFromTheOwnBlock)
{
    // Bytes handed in from the event's own block are read before that block is replaced, and
    // never past its end (the rest of a longer block is zero).
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    CArticWrkEvnt e;
    e.SetMeta(0x01, abc, 3);
    std::uint8_t* own = nullptr;
    e.GetSys(&own);
    // The source starts at the second of three bytes and asks for four. Only b and c remain before
    // the end, so two zeros follow. Freeing the old block first would make this read freed memory.
    e.SetMeta(0x05, own + 1, 4);
    EXPECT_EQ(e.GetMetaType(), 0x05);
    EXPECT_EQ(Data(e), (std::vector<std::uint8_t>{'b', 'c', 0, 0}));

    e.GetSys(&own);
    // The source is the block's own start with a shorter length: two bytes are kept and the meta
    // type is cleared.
    e.SetSys(own, 2);
    EXPECT_EQ(e.GetMetaType(), 0);
    EXPECT_EQ(Data(e), (std::vector<std::uint8_t>{'b', 'c'}));

    _WRK_EVNT rec;
    e.Get(rec);
    // A pointer inside the block is not its start, so Set makes a new block instead of keeping
    // this one. From b, c it takes c and adds two zeros, where a pointer to the start would have
    // had its length limited.
    rec.Data += 1;
    rec.Length = 3;
    e.Set(rec);
    EXPECT_EQ(Data(e), (std::vector<std::uint8_t>{'c', 0, 0}));
}

// Assignment copies what the event says, not which event it is: message, time, data, tables, note
// state and records travel, while number, sequence link, error mark and list position stay with
// the target.
TEST(CArticWrkEvnt, CopyAssignment)
{
    EvntModel m;
    CArticWrkEvnt* src = m.Note(4, 960, 60);
    const std::uint8_t bytes[] = {1, 2};
    src->SetSys(bytes, 2);
    src->SetExv(1, 1);
    src->SetSearch(2, 1);
    src->SetProb(3, 0.5);
    src->SetOut(3, 1);
    src->SetErr(4, 1);
    qv::StringList lines;
    lines.AddTail("L");
    src->SetExpEvntList(0, &lines);
    src->SetNoteInfo(9, -7);
    src->SetFngrInfo(1, 2, 3, 4);
    auto rec = std::make_unique<CArticPrmExp>();
    rec->AddExpStr("P");
    src->SetPrmExpArray(3, std::move(rec));
    src->SetSeqEvntNo(77);
    src->SetErrKind(3);
    src->AddKeyShift(5);
    src->SetTimeShift(12);

    // The target has its own number and belongs to the block, but it is not in the block's list.
    CArticWrkEvnt dst(m.blk, 9);
    dst = *src;
    EXPECT_EQ(dst.GetTime(), 960);
    EXPECT_EQ(dst.GetPost1(), 60);
    EXPECT_EQ(Data(dst), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(dst.GetExv(1), 1);
    EXPECT_EQ(dst.GetSearch(2), 1);
    EXPECT_EQ(dst.GetProb(3), 0.5);
    EXPECT_EQ(dst.GetOut(3), 1);
    EXPECT_EQ(dst.GetErr(4), 1);
    ASSERT_NE(dst.GetExpEvntList(0), nullptr);
    // Equal content at another address: lists, fingering and parameter records are copied, so
    // either event can be deleted without harming the other.
    EXPECT_NE(dst.GetExpEvntList(0), src->GetExpEvntList(0));
    EXPECT_EQ(dst.GetNoteInfo(9), -7);
    ASSERT_NE(dst.GetFngrInfo(), nullptr);
    EXPECT_NE(dst.GetFngrInfo(), src->GetFngrInfo());
    EXPECT_EQ(dst.GetFngrInfo()->GetCho(), 4);
    ASSERT_NE(dst.GetPrmExp(3), nullptr);
    EXPECT_NE(dst.GetPrmExp(3), src->GetPrmExp(3));
    EXPECT_EQ(dst.GetPrmExp(3)->GetExpStr()->GetHead(), "P");
    EXPECT_EQ(dst.GetKeyShift(), 5);
    EXPECT_EQ(dst.GetTimeShift(), 12);
    // Identity and error state stay.
    EXPECT_EQ(dst.GetEvntNo(), 9u);
    // The source has partner number 77 and error kind 3, so the defaults read here show that
    // neither was copied.
    EXPECT_EQ(dst.GetSeqEvntNo(), 0xFFFFFFFFu);
    EXPECT_EQ(dst.GetErrKind(), 0);
    // Still null, because copying a listed event does not put the target in a list.
    EXPECT_EQ(dst.GetPosEvnt(), nullptr);

    // A source without fingering removes the target's.
    CArticWrkEvnt plain;
    dst = plain;
    EXPECT_EQ(dst.GetFngrInfo(), nullptr);
    EXPECT_EQ(dst.GetSys(nullptr), 0u);
    // The plain source has a Prob table without cells, and it replaces the target's table, so the
    // old 0.5 is gone.
    EXPECT_EQ(dst.GetProb(3), 0.0);
}

// A plain event's copy by message is the assignment into a new event: the same message,
// measure position, data, marks, tables and (no) note state. Events with note state, links,
// cells or a grown table are not plain.
TEST(CArticWrkEvnt, PlainCopyIsTheAssignmentIntoANewEvent)
{
    // Declared before the cases because two of them link events to it by address.
    CArticWrkEvnt partner;
    const std::uint8_t bytes[] = {7, 8, 9};
    struct Case {
        const char* name;
        std::function<void(CArticWrkEvnt&)> make;
        bool plain;
    };
    // The grown-table case stores a zero, so its table has a size but no cell. That is enough to
    // rule the event out, as a new event's table has size 0.
    const std::vector<Case> cases = {
        {"new", [](CArticWrkEvnt&) {}, true},
        {"message, gate, position and marks",
         [](CArticWrkEvnt& e) {
             e.SetStatus(0xE0);
             e.SetPost1(1);
             e.SetPost2(2);
             e.SetPost3(3);
             e.SetPost4(4);
             e.SetGateTime(5);
             e.SetTime(777, 0);
             e.SetMeas(3, 2, 1);
             e.SetCreate(1);
             e.SetOutsideSel(2);
         },
         true},
        {"meta with data", [&](CArticWrkEvnt& e) { e.SetStatus(0xFF); e.SetMeta(0x01, bytes, 3); }, true},
        {"tables left out",
         [](CArticWrkEvnt& e) {
             e.DeleteProbArray();
             e.DeleteSearchArray();
             e.DeleteOutArray();
             e.DeleteExvArray();
         },
         true},
        {"grown table", [](CArticWrkEvnt& e) { e.SetProb(7, 0.0); }, false},
        {"a cell", [](CArticWrkEvnt& e) { e.SetExv(1, 3); }, false},
        {"note state", [](CArticWrkEvnt& e) { e.SetNoteInfo(0, 1); }, false},
        {"key shift", [](CArticWrkEvnt& e) { e.AddKeyShift(1); }, false},
        {"sequence link", [&](CArticWrkEvnt& e) { e.SetSeqWrkEvnt(&partner); }, false},
        {"chord head", [&](CArticWrkEvnt& e) { e.SetChordFirstEvnt(&partner); }, false},
    };
    const auto fields = [](const CArticWrkEvnt& e) {
        _WRK_EVNT r;
        e.Get(r);
        // Gives -1 for a missing table and 0 for an empty one, so the two cannot pass as equal.
        const auto size = [](const auto* cells) { return cells ? static_cast<int>(cells->GetSize()) : -1; };
        return std::vector<std::int64_t>{r.Status, r.Post1, r.Post2, r.Post3, r.Post4, r.Meas, r.Beat, r.Tick,
                                         r.Time, r.Gate, r.MetaType, r.Length, e.GetCreate(), e.GetOutsideSel(),
                                         e.GetSeqEvntNo(), e.GetEvntNo(), e.GetNoteInfo(0),
                                         size(e.GetProbCells()), size(e.GetSearchCells()), size(e.GetOutArray()),
                                         e.GetFngrInfo() != nullptr, e.GetSeqWrkEvnt() != nullptr};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArticWrkEvnt src;
        c.make(src);
        EXPECT_EQ(src.IsPlain(), c.plain);
        // NewPlainCopy is called only for events that IsPlain accepts.
        if (!c.plain) continue;
        // The copy is measured against an assigned event, not against the source. Where the source
        // has no table, a new target keeps its own empty one, so the source's fields would differ.
        CArticWrkEvnt want;
        want = src;
        // The copy is a new heap object that belongs to the caller.
        std::unique_ptr<CArticWrkEvnt> copy(CArticWrkEvnt::NewPlainCopy(src));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(fields(*copy), fields(want));
        EXPECT_EQ(Data(*copy), Data(want));
        EXPECT_EQ(copy->GetExv(1), 0);
    }
}

TEST(CArticWrkEvnt, AssignmentReplacesOnlyTheTablesTheSourceHas)
{
    // A listed target with fired Prob cells; the source has no Exv, Search or Err table.
    EvntModel m;
    // The target has to be listed, because the block counts the fired Prob cells of the events in
    // its list.
    CArticWrkEvnt* dst = m.Note(1, 0, 60);
    dst->SetExv(2, 7);
    dst->SetSearch(1, 3);
    dst->SetErr(4, 9);
    dst->SetProb(3, 0.5);
    dst->SetProb(5, 0.25);
    EXPECT_EQ(m.blk->GetFiredCount().Count(3), 1u);

    // Shares the block as owner but is never listed, so its Prob cells do not enter the block's
    // count.
    CArticWrkEvnt src(m.blk, 2);
    src.SetStatus(0x90);
    src.SetTime(480, 0);
    // Removing these three tables makes the assignment leave the target's 7, 3 and 9 in place. An
    // empty table would have replaced them.
    src.DeleteExvArray();
    src.DeleteSearchArray();
    src.DeleteErrArray();
    src.SetProb(5, 0.75);
    src.SetProb(8, 0.0);  // grows the table without a cell
    src.SetOut(1, 4);
    *dst = src;

    EXPECT_EQ(dst->GetExv(2), 7);
    EXPECT_EQ(dst->GetSearch(1), 3);
    EXPECT_EQ(dst->GetErr(4), 9);
    // The Prob table is replaced as a whole, not merged: the source has no cell at 3, so the old
    // 0.5 disappears.
    EXPECT_EQ(dst->GetProb(3), 0.0);
    EXPECT_EQ(dst->GetProb(5), 0.75);
    EXPECT_EQ(dst->GetProbCells()->GetSize(), src.GetProbCells()->GetSize());
    EXPECT_EQ(dst->GetOut(1), 4);
    // The block's count must follow the assignment: set 3 loses its only event, and set 5 still
    // has one although its value changed.
    EXPECT_EQ(m.blk->GetFiredCount().Count(3), 0u);
    EXPECT_EQ(m.blk->GetFiredCount().Count(5), 1u);

    // A new event holds every table empty, as one emptied by Init.
    CArticWrkEvnt fresh(m.blk, 3);
    CArticWrkEvnt reset(m.blk, 4);
    reset.SetExv(1, 1);
    reset.Init();
    for (const CArticWrkEvnt* e : {&fresh, &reset}) {
        ASSERT_NE(e->GetOutArray(), nullptr);
        ASSERT_NE(e->GetProbCells(), nullptr);
        ASSERT_NE(e->GetSearchCells(), nullptr);
        EXPECT_EQ(e->GetProbCells()->GetSize(), 0u);
        EXPECT_EQ(e->GetExv(1), 0);
        qv::StringList* lines = nullptr;
        // Returns 0 because there is no cell to hand out.
        EXPECT_EQ(e->GetExpEvntList(0, &lines), 0);
    }
}

// A core copy leaves the Prob cells behind and stores a link to the event it came from, through
// which RestoreProb's source can be found again. Copying also raises a fingering flag that all
// events share.
TEST(CArticWrkEvnt, CopyForCoreLeadsBackToTheFirstEvent)
{
    CArticWrkEvnt first;
    first.SetStatus(0x90);
    first.SetProb(1, 0.5);
    first.SetErr(1, 1);
    first.SetFngrInfo(0, 0, 1, 0);

    // Cleared first, so that a 1 read later can come only from the copies made here.
    CArticWrkPrim::SetFng(0);
    CArticWrkEvnt core1;
    core1.CopyForCore(first);
    EXPECT_EQ(core1.GetProcWrkEvnt(), &first);
    EXPECT_EQ(core1.GetProb(1), 0.0);  // only the Err cells travel
    EXPECT_EQ(core1.GetErr(1), 1);
    EXPECT_EQ(CArticWrkPrim::GetFng(), 0);  // string number 0: no fingering

    // String number 3 replaces 0, which is what makes the next copy raise the flag.
    core1.SetFngrInfo(0, 3, 1, 0);
    CArticWrkEvnt core2;
    core2.CopyForCore(core1);
    // A copy of a copy links to the first event and not to `core1`, so the link stays one step
    // long.
    EXPECT_EQ(core2.GetProcWrkEvnt(), &first);
    EXPECT_EQ(CArticWrkPrim::GetFng(), 1);
    // Puts the shared flag back for the tests that follow.
    CArticWrkPrim::SetFng(0);

    CArticWrkEvnt restored;
    // A null source is refused with 1; success is 0.
    EXPECT_EQ(restored.RestoreProb(nullptr), 1);
    EXPECT_EQ(restored.RestoreProb(&first), 0);
    EXPECT_EQ(restored.GetProb(1), 0.5);
    EXPECT_EQ(restored.GetErr(1), 1);
}

// Follows an event's links up to its block, track and model, then checks that the model forgets
// the event when it is destroyed.
TEST(CArticWrkEvnt, LinksToBlockTrackAndModel)
{
    EvntModel m;
    CArticWrkEvnt* e = m.Note(2, 0, 60);
    qv::Position trk = nullptr, blk = nullptr, ev = nullptr;
    e->GetPos(&trk, &blk, &ev);
    EXPECT_EQ(ev, e->GetPosEvnt());
    EXPECT_EQ(blk, m.blk->GetPosBlk());
    EXPECT_EQ(trk, m.trk1->GetPosTrk());
    EXPECT_NE(ev, nullptr);
    EXPECT_EQ(e->GetWrkMeasBlk(), m.meas);
    EXPECT_EQ(e->GetWrk(), &m.wrk);
    EXPECT_EQ(e->GetSelTrk(), 0);
    // Selection is stored on the track; the event passes it on, so the change shows at once.
    m.trk1->SetSelTrk(1);
    EXPECT_EQ(e->GetSelTrk(), 1);

    // Destroying an event blanks its registration.
    EXPECT_EQ(m.wrk.IsEvntPos(e), 1);
    // Remove only takes the event out of the list, so the test owns it again and deletes it.
    // Without this step the list would keep a pointer to a deleted event.
    m.blk->Remove(e, nullptr);
    delete e;
    CArticWrkEvnt* stored = nullptr;
    m.wrk.GetEvntPos(2, &stored);
    EXPECT_EQ(stored, nullptr);
}

TEST(CArticWrkEvnt, DeletingACopyKeepsTheOriginalsRegistration)
{
    EvntModel m;
    CArticWrkEvnt* e = m.Note(3, 0, 60);
    {
        // When this copy is destroyed at the end of the scope, it has the same number as the
        // registered event. The destructor must blank the entry only if it refers to the event
        // itself.
        CArticWrkEvnt copy(m.blk, 3); // same owner and number, never registered
        copy = *e;
    }
    CArticWrkEvnt* stored = nullptr;
    EXPECT_EQ(m.wrk.GetEvntPos(3, &stored), 0);
    EXPECT_EQ(stored, e);
}

// Time and measure position are derived from each other, but SetTime does so only when its second
// argument asks for it.
TEST(CArticWrkEvnt, MeasurePositionsOfNotes)
{
    EvntModel m;
    CArticWrkEvnt* n = m.Note(1, 0, 60);
    n->SetMeas(3, 2, 0);  // no time signature: 4/4 at 480
    // Two full measures of 1920 and one beat of 480 come before measure 3, beat 2.
    EXPECT_EQ(n->GetTime(), 4320);
    n->SetTime(1920, 1);
    std::uint32_t a = 0, b = 0, t = 0;
    n->GetMeas(&a, &b, &t);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(t, 0u);
    // At 1920 ticks a measure, 5000 would lie in measure 3. The position still says 2, which shows
    // that the two can disagree until someone recalculates.
    n->SetTime(5000, 0);  // no recalculation
    n->GetMeas(&a, &b, &t);
    EXPECT_EQ(a, 2u);
}

// Times in the measure block depend on the signatures before them, so CalcEvntTime works forward
// through the list from the given position. These events must therefore be added in musical order.
TEST(CArticWrkEvnt, MeasureBlockTimesFollowTheTimeSignatures)
{
    EvntModel m;
    CArticWrkEvnt* sig34 = m.Beat(0, 3, 4, 1);
    CArticWrkEvnt* tempo = m.Meta(1, 0x51, {0x07, 0xA1, 0x20}, 2);
    CArticWrkEvnt* zero = m.Beat(2, 0, 4, 2, 2);  // numerator 0: passed over
    CArticWrkEvnt* sig68 = m.Beat(3, 6, 8, 3);
    CArticWrkEvnt* key = m.Meta(4, 0x59, {0x01, 0x00}, 4, 2);
    (void)zero;

    qv::Position head = nullptr;
    EXPECT_EQ(sig34->CalcEvntTime(head), 0);
    EXPECT_EQ(sig34->GetTime(), 0);
    // One measure of three quarter beats is 3 * 480 = 1440.
    EXPECT_EQ(tempo->GetTime(), 1440);
    // Two such measures give 2880. Had the signature with numerator 0 counted, the second measure
    // would have had no length.
    EXPECT_EQ(sig68->GetTime(), 2880);
    // From the 6/8 signature at 2880, measure 4, beat 2 is one measure of six eighths and one more
    // eighth away: 7 * 240 = 1680, so 4560.
    EXPECT_EQ(key->GetTime(), 2880 + (1 * 6 + 1) * 240);

    // Moving the first signature one measure on moves everything after it.
    sig34->SetMeas(1, 1, 0);
    // Sets the time without recalculating, so the signature sits at 480 while its position still
    // reads 1/1/0. Later times are measured from that time.
    sig34->SetTime(480, 0);
    // Starts at the event after the signature, because the signature's own time is the given base
    // and must not be recomputed.
    qv::Position pos = m.meas->Find(tempo);
    EXPECT_EQ(sig34->CalcEvntTime(pos), 0);
    EXPECT_EQ(tempo->GetTime(), 480 + 1440);
    EXPECT_EQ(key->GetTime(), 480 + 2880 + 7 * 240);

    // A time signature without data leaves the events after it as they were.
    EvntModel bare;
    CArticWrkEvnt* empty = bare.Meta(0, 0x58, {}, 1);
    CArticWrkEvnt* after = bare.Meta(1, 0x51, {0x07, 0xA1, 0x20}, 2);
    // A value no calculation here would give, so finding 123 afterwards proves that the event was
    // not touched.
    after->SetTime(123, 0);
    qv::Position p2 = bare.meas->Find(after);
    EXPECT_EQ(empty->CalcEvntTime(p2), 1);
    EXPECT_EQ(after->GetTime(), 123);
}

// The first report marks the event, and that mark keeps later reports from the same event out of
// the shared message list.
TEST(CArticWrkEvnt, ErrorIsReportedOnce)
{
    // Messages are shared between tests, so the counts below hold only from an empty start.
    CArticErr::Clear();
    EvntModel m;
    CArticWrkEvnt* e = m.Note(3, 0, 60, 480, 100);
    e->DispErrMsg("Title", "Message", "Func", "Detail");
    EXPECT_EQ(e->GetErrKind(), 3);
    ASSERT_EQ(CArticErr::GetMsgCount(), 2);
    std::uint8_t kind = 0;
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(kind, text, cls, func, detail);
    EXPECT_EQ(kind, 5);
    // The message text is the event's work-data line, with key 60 written as C3, then gate 480 and
    // velocity 100.
    EXPECT_EQ(text, "w3:1/1/0, Note, C3, 480, 100");
    EXPECT_EQ(cls, "");
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the title.
    EXPECT_EQ(shown.rfind("Title\r", 0), 0u);
    EXPECT_NE(shown.find("CArticWrkEvnt"), qv::ByteString::npos);
    EXPECT_NE(shown.find("Func"), qv::ByteString::npos);

    e->DispErrMsg("Again", "Message", "Func", "Detail");
    // The count stays at 2, since the event was already marked.
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    CArticErr::Delete();
}

// Checks the exact text of the line, so a change in separators, order or number of decimals fails
// here.
TEST(CArticWrkEvnt, WorkDataLines)
{
    EvntModel m;
    CArticWrkEvnt* n = m.Note(12, 4320, 60, 480, 100);
    EXPECT_EQ(Line(*n), "w12:3/2/0, Note, C3, 480, 100");
    n->SetProb(2, 0.75);
    n->SetOut(2, 5);
    // Out was stored as 5 but is printed as 1, because the line tells only whether it is zero.
    // Probabilities have nine decimals.
    EXPECT_EQ(Line(*n, 2, 1), "w12:3/2/0, Note, C3, 480, 100, prob = 0.750000000, err = 0, out = 1");
    EXPECT_EQ(Line(*n, 0x7FFFFFFF, 1), "w12:3/2/0, Note, C3, 480, 100");
    // Set 4 was never stored, so it prints zeros just as stored zeros would.
    EXPECT_EQ(Line(*n, 4, 1), "w12:3/2/0, Note, C3, 480, 100, prob = 0.000000000, err = 0, out = 0");
    EXPECT_EQ(Line(*n, 2, 0), "w12:3/2/0, Note, C3, 480, 100");

    // The position follows the time when the line is written.
    n->SetTime(0, 0);
    // SetTime left the old position in place; writing the line brought it up to date.
    EXPECT_EQ(Line(*n), "w12:1/1/0, Note, C3, 480, 100");

    // A meta type without a word of its own is written "SysEx".
    CArticWrkEvnt* meta = m.Meta(13, 0x21, {0x00}, 1);
    EXPECT_EQ(Line(*meta), "w13:1/1/0, SysEx");

    // An event without a word writes nothing and fails.
    CArticErr::Clear();
    // Given the block as owner but not listed, so it is destroyed with the test's scope.
    CArticWrkEvnt off(m.blk, 14);
    off.SetStatus(0x80);
    qv::StringList lines;
    // Fails at the status word, before anything is added, so the list stays empty.
    EXPECT_EQ(off.GetStrList(lines, 0, 0), 1);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(CArticErr::IsError(), 1);
    CArticErr::Delete();
}

// SetValueBytes is the short way to change three message bytes. It must leave the event and the
// change counts of its blocks as the longer Get, edit and Set would.
TEST(CArticWrkEvnt, ValueBytesAreSetAsTheOwnRecordWrittenBack)
{
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    // What each event is before its value bytes change: listed or not, with a block or not.
    const std::vector<std::pair<const char*, std::function<CArticWrkEvnt*(EvntModel&)>>> cases = {
        {"listed note", [](EvntModel& m) { return m.Note(1, 480, 60); }},
        {"listed meta with a block", [&](EvntModel& m) { return m.Meta(2, 0x01, {'a', 'b', 'c'}, 2); }},
        {"unlisted bend of the block",
         [](EvntModel& m) {
             auto* e = new CArticWrkEvnt(m.blk, 3);
             e->SetStatus(0xE0);
             e->SetTime(960, 1);
             return e;
         }},
        {"unlisted event with a block",
         [&](EvntModel&) {
             auto* e = new CArticWrkEvnt();
             e->SetSys(abc, 3);
             return e;
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Two separate models, so the change counts of one path are not mixed with those of the
        // other.
        EvntModel viaRecord;
        EvntModel viaBytes;
        CArticWrkEvnt* a = make(viaRecord);
        CArticWrkEvnt* b = make(viaBytes);
        _WRK_EVNT rec;
        // Reading the full record first means that the write back changes three bytes and nothing
        // else.
        a->Get(rec);
        rec.Post1 = 5;
        rec.Post2 = 6;
        rec.Post3 = 7;
        a->Set(rec);
        b->SetValueBytes(5, 6, 7);
        _WRK_EVNT ra;
        _WRK_EVNT rb;
        a->Get(ra);
        b->Get(rb);
        // The data pointer is left out, since each event has a block of its own at another
        // address. The bytes are compared right after.
        EXPECT_EQ(std::tie(ra.Status, ra.Post1, ra.Post2, ra.Post3, ra.Post4, ra.Meas, ra.Beat, ra.Tick, ra.Time, ra.Gate,
                           ra.MetaType, ra.Length),
                  std::tie(rb.Status, rb.Post1, rb.Post2, rb.Post3, rb.Post4, rb.Meas, rb.Beat, rb.Tick, rb.Time, rb.Gate,
                           rb.MetaType, rb.Length));
        EXPECT_EQ(Data(*a), Data(*b));
        // Both blocks are checked, because the listed meta event belongs to the measure block and
        // the notes to the other.
        EXPECT_EQ(viaRecord.blk->GetSigChanges(), viaBytes.blk->GetSigChanges());
        EXPECT_EQ(viaRecord.meas->GetSigChanges(), viaBytes.meas->GetSigChanges());
        // Done while both models still exist, since one of the unlisted events has a model's block
        // as its owner.
        if (!a->GetPosEvnt()) {  // the listed ones go with their blocks
            delete a;
            delete b;
        }
    }
}
