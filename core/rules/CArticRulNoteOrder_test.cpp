// The note-ons by number against the model's own answers.
#include "rules/CArticRulNoteOrder.h"

#include "testing/CacheAuditCatch.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

namespace {

std::vector<CArticWrkEvnt*> Plain(CArticWrk& wrk)
{
    std::vector<CArticWrkEvnt*> out;
    const int size = wrk.GetEvntPosArray()->GetSize();
    for (int i = 0; i < size; ++i) out.push_back(wrk.GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(i)));
    return out;
}

std::vector<CArticWrkEvnt*> Kept(CArticRulNoteOrder& order, CArticWrk& wrk, int size)
{
    std::vector<CArticWrkEvnt*> out;
    for (int i = 0; i < size; ++i) out.push_back(order.Get(wrk, static_cast<std::uint32_t>(i)));
    return out;
}

} // namespace

// Notes, controllers and metas of two tracks: every cell answers as the model does, each is
// resolved once for any number of walks, and a grown model or another one is asked.
TEST(CArticRulNoteOrder, AnswersAsTheModelAndResolvesEachCellOnce)
{
    qvtest::WrkModelBuilder model;
    qvtest::WrkModelBuilder other;
    CArticWrkTrk* trk1 = model.AddTrk(1, 1, 0);
    CArticWrkTrk* trk2 = model.AddTrk(2, 0, 1);
    model.TimeSig(0, 4, 2);
    for (int i = 0; i < 6; ++i) {
        model.Note(qvtest::WrkModelBuilder::Blk(i % 2 ? trk2 : trk1), 240 * i, static_cast<std::uint8_t>(60 + i), 120);
        model.Cc(qvtest::WrkModelBuilder::Blk(trk1), 240 * i + 10, 11, 90);
    }
    other.Note(qvtest::WrkModelBuilder::Blk(other.AddTrk(1, 1, 0)), 0, 60, 120);

    CArticWrk& wrk = model.Wrk();
    const std::vector<CArticWrkEvnt*> plain = Plain(wrk);
    const int size = static_cast<int>(plain.size());
    int noteCount = 0;
    for (CArticWrkEvnt* e : plain) noteCount += e ? 1 : 0;
    ASSERT_EQ(noteCount, 6);
    ASSERT_GT(size, noteCount);

    CArticRulNoteOrder order;
    const std::uint64_t before = order.GetResolves();
    EXPECT_EQ(Kept(order, wrk, size), plain);  // not built: every cell asked
    EXPECT_EQ(order.GetResolves() - before, static_cast<std::uint64_t>(size));

    CArticWrkEvnt* onSelected = nullptr;
    CArticWrkEvnt* offSelected = nullptr;
    for (CArticWrkEvnt* e : plain)
        if (e) (e->GetSelTrk() ? onSelected : offSelected) = e;
    ASSERT_TRUE(onSelected && offSelected);
    ASSERT_EQ(offSelected->SetProb(3, 0.5), 1);  // not visited: its cells do not count
    ASSERT_EQ(onSelected->SetProb(4, -0.25), 1);
    order.Build(wrk);
    const std::uint64_t built = order.GetResolves();
    // Prob cells: those held at Build and those reported written.
    EXPECT_TRUE(order.Distinct());
    EXPECT_TRUE(order.MayHoldProb(4));
    EXPECT_FALSE(order.MayHoldProb(3));
    EXPECT_FALSE(order.MayHoldProb(5));
    order.ProbWritten(5);
    order.ProbWritten(0xFFFFFFFE);
    EXPECT_TRUE(order.MayHoldProb(5));
    EXPECT_TRUE(order.MayHoldProb(0xFFFFFFFE));
    EXPECT_TRUE(order.MayHoldProb(0x7FFFFFFF));  // the high numbers are marked together
    EXPECT_FALSE(order.MayHoldProb(6));
    // The visits: the notes of the selected track 1 only, by number.
    std::vector<std::uint32_t> selected;
    for (int i = 0; i < size; ++i)
        if (plain[static_cast<std::size_t>(i)] && plain[static_cast<std::size_t>(i)]->GetSelTrk())
            selected.push_back(static_cast<std::uint32_t>(i));
    ASSERT_EQ(selected.size(), 3u);
    ASSERT_EQ(order.Visits().size(), selected.size());
    for (std::size_t k = 0; k < selected.size(); ++k) {
        EXPECT_EQ(order.Nos()[k], selected[k]);
        EXPECT_EQ(order.Visits()[k].evnt, plain[selected[k]]);
        EXPECT_EQ(order.Visits()[k].evnt->GetOwner()->GetOwner(), trk1);
    }
    for (int walk = 0; walk < 5; ++walk) EXPECT_EQ(Kept(order, wrk, size), plain);
    EXPECT_EQ(order.GetResolves(), built);
    EXPECT_EQ(order.Get(wrk, static_cast<std::uint32_t>(size) + 3), nullptr);

    const std::vector<CArticWrkEvnt*> otherPlain = Plain(other.Wrk());
    EXPECT_EQ(Kept(order, other.Wrk(), static_cast<int>(otherPlain.size())), otherPlain);
    EXPECT_EQ(order.GetResolves(), built + otherPlain.size());

    model.Note(qvtest::WrkModelBuilder::Blk(trk1), 2000, 72, 120);
    const std::vector<CArticWrkEvnt*> grown = Plain(wrk);
    EXPECT_EQ(Kept(order, wrk, static_cast<int>(grown.size())), grown);
    EXPECT_EQ(order.GetResolves(), built + otherPlain.size() + grown.size());

    order.Drop();
    EXPECT_TRUE(order.Visits().empty());
    EXPECT_FALSE(order.MayHoldProb(5));
    EXPECT_EQ(Kept(order, wrk, static_cast<int>(grown.size())), grown);
}

// What a visit keeps for the walk is what its note holds: time, gate, key, velocity and
// note-info slots (a note given its first slot later is asked), and a Prob column kept until a
// walk of its number is reported.
TEST(CArticRulNoteOrder, VisitsKeepWhatTheirNotesHold)
{
    qvtest::WrkModelBuilder model;
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1, 1, 0));
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < 5; ++i) {
        notes.push_back(model.Note(blk, 240 * i, static_cast<std::uint8_t>(60 + i), 100 + 7 * i));
        if (i % 2 == 0) notes.back()->SetNoteInfo(3, 10 + i);
        if (i != 1) notes.back()->SetProb(1, 0.5 * i);
    }
    CArticRulNoteOrder order;
    order.Build(model.Wrk());
    ASSERT_EQ(order.Visits().size(), notes.size());
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const CArticRulNoteOrder::Visit& v = order.Visits()[k];
        ASSERT_EQ(v.evnt, notes[k]);
        EXPECT_EQ(order.Times(k).time, notes[k]->GetTime());
        EXPECT_EQ(order.Times(k).gate, notes[k]->GetGateTime());
        EXPECT_EQ(order.KeysAndVelocities()[k].key, notes[k]->GetPost1());
        EXPECT_EQ(order.KeysAndVelocities()[k].velocity, notes[k]->GetPost2());
        EXPECT_EQ(v.infoSlots, notes[k]->GetNoteInfoSlots());
        EXPECT_EQ(v.infoSlots == nullptr, k % 2 == 1);
    }
    notes[1]->SetNoteInfo(3, 99);  // its first slot, made after Build
    ASSERT_NE(order.Visits()[1].Slots(), nullptr);
    EXPECT_EQ(order.Visits()[1].Slots()[3], 99);

    const auto column = [&](std::uint32_t n) { return order.ProbColumn(n); };
    const auto cells = [&](std::uint32_t n) {
        std::vector<double> out;
        for (CArticWrkEvnt* e : notes) out.push_back(e->GetProb(n));
        return out;
    };
    EXPECT_EQ(column(1), cells(1));
    EXPECT_EQ(column(2), cells(2));  // another number: its own column
    EXPECT_EQ(column(1), cells(1));
    notes[3]->SetProb(1, 4.0);  // as a walk of set 1 writes it
    order.ProbWritten(2);
    EXPECT_NE(column(1), cells(1));  // kept while no walk of 1 is reported
    order.ProbWritten(1);
    EXPECT_EQ(column(1), cells(1));
}

// The visits a walk goes over past the key and velocity stops are those the stops let through,
// in rising order, for stops on either side or both, with more visits than one word holds.
TEST(CArticRulNoteOrder, PassingListsTheVisitsTheStopsLetThrough)
{
    qvtest::WrkModelBuilder model;
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1, 1, 0));
    for (int i = 0; i < 150; ++i)
        model.Note(blk, 120 * i, static_cast<std::uint8_t>(40 + i * 7 % 30), static_cast<std::uint8_t>(60 + i * 13 % 50));
    CArticRulNoteOrder order;
    order.Build(model.Wrk());
    const std::size_t count = order.Visits().size();
    ASSERT_EQ(count, 150u);
    ASSERT_EQ(order.Places().size(), count);
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(order.Places()[k], k);

    using Stops = CArticRulNoteOrder::ByteStops;
    const auto range = [](int from, int to) {
        Stops s{};
        for (int b = from; b < to; ++b) s[static_cast<std::size_t>(b) / 64] |= std::uint64_t{1} << (b % 64);
        return s;
    };
    const struct {
        Stops key;
        Stops velocity;
    } cases[] = {
        {Stops{}, Stops{}},          // nothing stops
        {range(0, 256), Stops{}},    // every key
        {range(0, 45), Stops{}},     // few keys stop
        {range(0, 66), Stops{}},     // most keys stop
        {Stops{}, range(100, 256)},  // loud notes
        {range(50, 55), range(0, 70)},
        {range(41, 69), range(61, 109)},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> expected;
        for (std::size_t k = 0; k < count; ++k) {
            const CArticRulNoteOrder::Bytes b = order.KeysAndVelocities()[k];
            const bool stops = (c.key[b.key / 64] >> (b.key % 64) & 1) != 0 || (c.velocity[b.velocity / 64] >> (b.velocity % 64) & 1) != 0;
            if (!stops) expected.push_back(static_cast<std::uint32_t>(k));
        }
        const std::span<const std::uint32_t> passing = order.Passing(c.key, c.velocity);
        EXPECT_EQ(std::vector<std::uint32_t>(passing.begin(), passing.end()), expected);
    }
    // A model built anew lists its own visits.
    qvtest::WrkModelBuilder small;
    small.Note(qvtest::WrkModelBuilder::Blk(small.AddTrk(1, 1, 0)), 0, 50, 90);
    order.Build(small.Wrk());
    EXPECT_EQ(order.Passing(range(0, 45), Stops{}).size(), 1u);
    EXPECT_TRUE(order.Passing(range(50, 51), Stops{}).empty());
}

// Each change the rule loop never makes while the order is built (so nothing tells it), made
// behind its back: the audit reports the order at its next answers, and nothing without one.
TEST(CArticRulNoteOrder, AuditReportsTheModelChangedBehindTheOrder)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct Case {
        const char* what;
        std::function<void(CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>&, CArticWrkTrk*)> change;
    };
    const Case cases[] = {
        {"unchanged (reports nothing)", [](CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>&, CArticWrkTrk*) {}},
        {"a key", [](CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>& notes, CArticWrkTrk*) { notes[1]->SetPost1(90); }},
        {"a gate", [](CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>& notes, CArticWrkTrk*) { notes[2]->SetGateTime(7); }},
        {"the track's selection", [](CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>&, CArticWrkTrk* trk) { trk->SetSelTrk(0); }},
        {"a Prob cell of a set number not reported",
         [](CArticRulNoteOrder&, std::vector<CArticWrkEvnt*>& notes, CArticWrkTrk*) { notes[0]->SetProb(9, 0.5); }},
        {"a cell of the kept column",
         [](CArticRulNoteOrder& order, std::vector<CArticWrkEvnt*>& notes, CArticWrkTrk*) {
             order.ProbColumn(1);
             notes[2]->SetProb(1, 2.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::WrkModelBuilder model;
        CArticWrkTrk* trk = model.AddTrk(1, 1, 0);
        std::vector<CArticWrkEvnt*> notes;
        for (int i = 0; i < 4; ++i) {
            notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk), 240 * i, static_cast<std::uint8_t>(60 + i), 120));
            notes.back()->SetProb(1, 0.25 * i);
        }
        CArticWrk& wrk = model.Wrk();
        CArticRulNoteOrder order;
        order.Build(wrk);
        qvtest::AuditCatch caught;
        c.change(order, notes, trk);
        const int size = wrk.GetEvntPosArray()->GetSize();
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(order.Holds(wrk, size));
        EXPECT_EQ(caught.Caught("CArticRulNoteOrder"), &c != &cases[0]) << caught.Caches();
    }
}
