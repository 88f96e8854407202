#include "work/CArticWrkTempoMap.h"

#include "base/CacheAudit.h"
#include "testing/CacheAuditCatch.h"
#include "testing/WrkEvntSilentEdit.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t kMeta = 0xFF;

// A model whose measure block is block 0 of track 0.
struct TempoModel {
    TempoModel()
    {
        trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        blk = trk0->NewBlk();
        wrk.SetMeasBlk(blk);
    }

    CArticWrkEvnt* Make(std::int64_t t)
    {
        auto* e = new CArticWrkEvnt(blk, no++);
        e->SetStatus(kMeta);
        e->SetTime(t, 0);
        return e;
    }
    // A signature num/den whose own position is meas/beat/0 (num 0: no measure length).
    CArticWrkEvnt* Sig(std::int64_t t, std::uint8_t num, std::uint8_t den, std::uint32_t meas, std::uint32_t beat)
    {
        CArticWrkEvnt* e = Make(t);
        std::uint8_t body[4] = {};
        CArticUtil::SetBeat(body, num, den, 1920u / den);
        e->SetMeta(0x58, body, 4);
        e->SetMeas(meas, beat, 0);
        return e;
    }
    CArticWrkEvnt* Tempo(std::int64_t t, std::uint32_t us)
    {
        CArticWrkEvnt* e = Make(t);
        const std::uint8_t body[3] = {static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                                      static_cast<std::uint8_t>(us)};
        e->SetMeta(0x51, body, 3);
        return e;
    }
    CArticWrkEvnt* Text(std::int64_t t)
    {
        CArticWrkEvnt* e = Make(t);
        const std::uint8_t body[2] = {'a', 'b'};
        e->SetMeta(0x01, body, 2);
        return e;
    }

    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* blk = nullptr;
    std::uint32_t no = 0;
};

bool IsSig(const CArticWrkEvnt* e)
{
    return e->GetTimeSig(nullptr, nullptr);
}

// The walks the map stands in for.
CArticWrkEvnt* WalkSigAt(CArticWrkBlk* blk, std::int64_t t)
{
    CArticWrkBlk::EvntList* list = blk->GetEvntList();
    for (qv::Position p = list->GetTailPosition(); p;) {
        CArticWrkEvnt* e = list->GetPrev(p);
        if (e->GetTime() <= t && IsSig(e)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* WalkSigAtPos(CArticWrkBlk* blk, std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
{
    CArticWrkBlk::EvntList* list = blk->GetEvntList();
    for (qv::Position p = list->GetTailPosition(); p;) {
        CArticWrkEvnt* e = list->GetPrev(p);
        if (!IsSig(e)) continue;
        std::uint32_t a = 0, b = 0, k = 0;
        e->GetMeas(&a, &b, &k);
        if (a != meas ? a < meas : (b != beat ? b < beat : k <= tick)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* WalkTempoAt(CArticWrkBlk* blk, std::int64_t t)
{
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : *blk->GetEvntList()) {
        if (e->GetStatus() != kMeta || e->GetMetaType() != 0x51) continue;
        if (e->GetTime() > t) break;
        last = e;
        if (e->GetTime() == t) break;
    }
    return last;
}

void ExpectSameAnswers(TempoModel& m, std::int64_t maxTime, const char* when)
{
    for (std::int64_t t = -1; t <= maxTime + 1; t += 7) {
        ASSERT_EQ(m.blk->GetSigAtOrBefore(t), WalkSigAt(m.blk, t)) << when << " at " << t;
        ASSERT_EQ(m.blk->GetTempoAt(t), WalkTempoAt(m.blk, t)) << when << " at " << t;
    }
    for (std::uint32_t meas = 0; meas < 12; ++meas)
        for (std::uint32_t beat = 0; beat < 5; ++beat)
            ASSERT_EQ(m.blk->GetSigAtOrBefore(meas, beat, 0), WalkSigAtPos(m.blk, meas, beat, 0))
                << when << " at " << meas << "/" << beat;
}

} // namespace

// Lists in time order and out of it, with signatures that have no measure length, tempo events
// at equal times, and the edits the block tells the map of: the answers are the walks'.
TEST(CArticWrkTempoMapTest, AnswersAsTheWalksThroughEdits)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        TempoModel m;
        const bool ordered = round % 2 == 0;
        std::vector<CArticWrkEvnt*> evs;
        for (int i = 0; i < 40; ++i) {
            const std::int64_t t = ordered ? i * 60 : static_cast<std::int64_t>(rng() % 2400);
            CArticWrkEvnt* e = nullptr;
            switch (rng() % 4) {
            case 0: e = m.Sig(t, static_cast<std::uint8_t>(rng() % 5), 4, 1 + rng() % 10, 1 + rng() % 4); break;
            case 1: e = m.Tempo(t, 400000 + static_cast<std::uint32_t>(rng() % 200000)); break;
            case 2: e = m.Tempo(ordered && i > 0 ? evs.back()->GetTime() : t, 500000); break;
            default: e = m.Text(t); break;
            }
            m.blk->AddTail(e, 1);
            evs.push_back(e);
        }
        ExpectSameAnswers(m, 2400, "built");
        // In-place changes of time, kind, data and position, and list changes.
        for (int edit = 0; edit < 30; ++edit) {
            CArticWrkEvnt* e = evs[rng() % evs.size()];
            switch (edit % 6) {
            case 0: e->SetTime(static_cast<std::int64_t>(rng() % 2400), 0); break;
            case 1: e->SetMetaType(e->GetMetaType() == 0x58 ? 0x51 : 0x58); break;
            case 2: {
                std::uint8_t body[4] = {};
                CArticUtil::SetBeat(body, static_cast<std::uint8_t>(rng() % 4), 8, 240);
                e->SetMeta(0x58, body, 4);
                break;
            }
            case 3: e->SetMeas(1 + rng() % 10, 1 + rng() % 4, 0); break;
            case 4: e->SetStatus(e->GetStatus() == kMeta ? 0x90 : kMeta); break;
            default: {
                CArticWrkEvnt* t = m.Tempo(static_cast<std::int64_t>(rng() % 2400), 450000);
                m.blk->InsertAfter(e->GetPosEvnt(), t, 1);
                evs.push_back(t);
                break;
            }
            }
            ExpectSameAnswers(m, 2400, "edited");
        }
    }
}

// The measure and tempo queries of a block of many tempo events and a few signatures look at a
// few entries each.
TEST(CArticWrkTempoMapTest, QueriesOnAManyTempoBlockStayShort)
{
    TempoModel m;
    constexpr int kTempos = 20000;
    for (int i = 0; i < kTempos; ++i) {
        if (i % 6000 == 0) m.blk->AddTail(m.Sig(i * 24, 3, 4, 1 + i * 24 / 1440, 1), 1);
        m.blk->AddTail(m.Tempo(i * 24, 400000 + static_cast<std::uint32_t>(i % 97) * 1000), 1);
    }
    ASSERT_EQ(m.blk->GetTempoAt(0), WalkTempoAt(m.blk, 0));
    const CArticWrkTempoMap* map = m.blk->GetTempoMap();
    ASSERT_NE(map, nullptr);
    const std::int64_t steps = map->GetSteps();
    const std::int64_t builds = map->GetBuilds();
    for (std::int64_t t = 0; t < kTempos * 24; t += 97) {
        std::uint32_t meas = 0, beat = 0, tick = 0;
        ASSERT_EQ(m.wrk.GetEvntMeas(t, &meas, &beat, &tick), 0);
        std::int64_t back = -1;
        ASSERT_EQ(m.wrk.GetEvntTime(meas, beat, tick, &back), 0);
        EXPECT_EQ(back, t);
        CArticWrkEvnt* tempo = m.blk->GetTempoAt(t);
        if (t % (97 * 40) == 0) {
            ASSERT_EQ(tempo, WalkTempoAt(m.blk, t));
        }
    }
    const std::int64_t queries = 3 * (kTempos * 24 / 97 + 1);
    EXPECT_LE(map->GetSteps() - steps, 2 * queries);
    EXPECT_LE(map->GetBuilds() - builds, 1);
}

namespace {

using Meas = std::array<std::uint32_t, 3>;

Meas MeasAt(TempoModel& m, std::int64_t t)
{
    Meas out{};
    EXPECT_EQ(m.wrk.GetEvntMeas(t, &out[0], &out[1], &out[2]), 0);
    return out;
}

// The measure of t and the time its first beat starts at.
std::pair<Meas, std::int64_t> MeasAndStart(TempoModel& m, std::int64_t t)
{
    const Meas meas = MeasAt(m, t);
    std::int64_t start = 0;
    EXPECT_EQ(m.wrk.GetEvntTime(meas[0], 1, 0, &start), 0);
    return {meas, start};
}

} // namespace

// Signatures in time order and out of it, some without a measure length; times asked mostly
// rising, sometimes back; signatures added, moved and repositioned while the run is open: the
// run answers as the model does without it.
TEST(CArticWrkMeasRunTest, AnswersAsTheModelWithoutARun)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        TempoModel m;
        const bool ordered = round % 2 == 0;
        std::vector<CArticWrkEvnt*> sigs;
        for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i) {
            const std::int64_t t = ordered ? i * 2000 : static_cast<std::int64_t>(rng() % 12000);
            sigs.push_back(m.Sig(t, static_cast<std::uint8_t>(rng() % 5), 4, 1 + i * 3, 1));
            m.blk->AddTail(sigs.back(), 1);
        }
        std::vector<std::int64_t> times;
        std::int64_t t = -100;
        for (int i = 0; i < 300; ++i) {
            t += rng() % 7 == 0 ? -static_cast<std::int64_t>(rng() % 3000) : static_cast<std::int64_t>(rng() % 90);
            times.push_back(t);
        }
        // One edit of the signatures in the middle of the run (none in every fourth round).
        const auto edit = [&]() {
            switch (round % 4) {
            case 0: m.blk->AddTail(m.Sig(static_cast<std::int64_t>(rng() % 12000), 3, 4, 20, 1), 1); break;
            case 1:
                if (!sigs.empty()) sigs.front()->SetTime(static_cast<std::int64_t>(rng() % 12000), 0);
                break;
            case 2:
                if (!sigs.empty()) sigs.back()->SetMeas(7, 2, 0);
                break;
            default: break;
            }
        };
        std::vector<std::pair<Meas, std::int64_t>> inRun;
        {
            const CArticWrkMeasRun run(&m.wrk);
            for (std::size_t i = 0; i < times.size(); ++i) {
                if (i == times.size() / 2) edit();
                inRun.push_back(MeasAndStart(m, times[i]));
            }
        }
        // The same answers once the run is closed; the edit was made before the second half.
        for (std::size_t i = times.size() / 2; i < times.size(); ++i)
            EXPECT_EQ(inRun[i], MeasAndStart(m, times[i])) << "round " << round << " time " << times[i];
    }
}

// The measure block freed and a new one made (it may take the freed address and count)
// while the run is open: the run answers from the new block.
TEST(CArticWrkMeasRunTest, ForgetsAFreedMeasureBlock)
{
    TempoModel m;
    m.blk->AddTail(m.Sig(0, 3, 4, 1, 1), 1);
    const CArticWrkMeasRun run(&m.wrk);
    EXPECT_EQ(MeasAndStart(m, 2000), (std::pair<Meas, std::int64_t>{Meas{2, 2, 80}, 1440}));
    m.wrk.Clear();
    m.trk0 = new CArticWrkTrk(&m.wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    m.wrk.AddTail(m.trk0);
    m.blk = m.trk0->NewBlk();
    m.wrk.SetMeasBlk(m.blk);
    m.blk->AddTail(m.Sig(0, 4, 4, 1, 1), 1);
    EXPECT_EQ(MeasAndStart(m, 2000), (std::pair<Meas, std::int64_t>{Meas{2, 1, 80}, 1920}));
}

// A second scope on a model with an open one leaves the model to the first, which keeps
// answering once the second is gone.
TEST(CArticWrkMeasRunTest, InnerScopeLeavesTheModelToTheOuterOne)
{
    TempoModel m;
    m.blk->AddTail(m.Sig(0, 3, 4, 1, 1), 1);
    m.blk->AddTail(m.Sig(3000, 4, 4, 5, 1), 1);
    const Meas before = MeasAt(m, 3500);
    {
        const CArticWrkMeasRun outer(&m.wrk);
        EXPECT_EQ(MeasAt(m, 2000), (Meas{2, 2, 80}));
        {
            const CArticWrkMeasRun inner(&m.wrk);
            EXPECT_EQ(MeasAt(m, 3500), before);
        }
        EXPECT_EQ(MeasAt(m, 3500), before);
        EXPECT_EQ(MeasAt(m, 100), (Meas{1, 1, 100}));
    }
    EXPECT_EQ(MeasAt(m, 3500), (Meas{5, 2, 20}));
}

// A later signature listed before one without a measure length governs once its time comes,
// although the minima of the list have passed it already.
TEST(CArticWrkMeasRunTest, ALaterSignatureListedEarlierGovernsFromItsTime)
{
    TempoModel m;
    m.blk->AddTail(m.Sig(0, 3, 4, 1, 1), 1);
    m.blk->AddTail(m.Sig(5000, 4, 4, 9, 1), 1);
    m.blk->AddTail(m.Sig(1000, 0, 4, 2, 1), 1);
    const std::vector<std::int64_t> times = {2000, 4999, 5000, 6000};
    std::vector<Meas> plain;
    for (std::int64_t t : times) plain.push_back(MeasAt(m, t));
    EXPECT_EQ(plain[3], (Meas{9, 3, 40}));
    const CArticWrkMeasRun run(&m.wrk);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(MeasAt(m, times[i]), plain[i]) << times[i];
}

namespace {

// A signature of 4/4 (3/4 with three) at t, measure meas, listed at the block's tail.
CArticWrkEvnt* AddSilentSig(TempoModel& m, std::int64_t t, std::uint8_t num, std::uint32_t meas)
{
    auto* e = new CArticWrkEvnt(m.blk, m.no++);
    e->SetStatus(kMeta);
    e->SetTime(t, 0);
    std::uint8_t body[4] = {};
    CArticUtil::SetBeat(body, num, 4, 480);
    e->SetMeta(0x58, body, 4);
    e->SetMeas(meas, 1, 0);
    m.blk->AddTail(e, 1);
    return e;
}

// A hundred notes ten ticks apart, numbered 0 to 99, listed in time order.
std::vector<CArticWrkEvnt*> AddSilentNotes(TempoModel& m)
{
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < 100; ++i) {
        auto* e = new CArticWrkEvnt(m.blk, m.no++);
        e->SetStatus(0x90);
        e->SetValueBytes(60, 100, 0);
        e->SetTime(i * 10, 0);
        e->SetGateTime(5);
        m.blk->AddTail(e, 1);
        notes.push_back(e);
    }
    return notes;
}

} // namespace

// The work model's caches of one block and of the whole model, each asked while its data is as
// it saw it (no report) and after a change made behind its back (the audit reports it).
TEST(CArticWrkCacheAuditTest, AuditReportsDataChangedBehindEachCache)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct Case {
        const char* cache;
        void (*run)(TempoModel& m, bool changed);
    };
    const Case cases[] = {
        {"CArticWrkTempoMap",
         [](TempoModel& m, bool changed) {
             AddSilentSig(m, 0, 4, 1);
             CArticWrkEvnt* later = AddSilentSig(m, 1920, 3, 2);
             for (int i = 0; i < 16; ++i) m.blk->GetSigAtOrBefore(std::int64_t{2000 + i});
             if (changed) CArticWrkEvntSilentEdit::Move(later, 5000);
             for (int i = 0; i < 16; ++i) m.blk->GetSigAtOrBefore(std::int64_t{2000 + i});
         }},
        {"CArticWrkMeasRun",
         [](TempoModel& m, bool changed) {
             AddSilentSig(m, 0, 4, 1);
             CArticWrkEvnt* later = AddSilentSig(m, 1920, 3, 2);
             CArticWrkMeasRun run(&m.wrk);
             std::uint32_t meas = 0, beat = 0, tick = 0;
             m.wrk.GetEvntMeas(2000, &meas, &beat, &tick);
             if (changed) CArticWrkEvntSilentEdit::Move(later, 5000);
             for (int i = 0; i < 16; ++i) m.wrk.GetEvntMeas(2001 + i, &meas, &beat, &tick);
         }},
        {"CArticWrkBlkIndex",
         [](TempoModel& m, bool changed) {
             std::vector<CArticWrkEvnt*> notes = AddSilentNotes(m);
             int ordered = 0;
             for (int i = 0; i < 16; ++i) m.blk->GetTimePos(500, &ordered);
             ASSERT_EQ(ordered, 1);
             if (changed) CArticWrkEvntSilentEdit::Move(notes[10], 1000);
             for (std::int64_t t = 0; t < 1000; t += 5) m.blk->GetTimePos(t, &ordered);
         }},
        {"CArticWrkEvntMap",
         [](TempoModel& m, bool changed) {
             std::vector<CArticWrkEvnt*> notes = AddSilentNotes(m);
             for (int round = 0; round < 8; ++round)
                 for (std::uint32_t no = 0; no < 100; ++no) m.wrk.GetEvntByEvntNo(no);
             if (changed) CArticWrkEvntSilentEdit::Renumber(notes[50], 1000);
             for (int i = 0; i < 16; ++i) m.wrk.GetEvntByEvntNo(50);
         }},
    };
    for (const Case& c : cases) {
        for (const bool changed : {false, true}) {
            qvtest::AuditCatch caught;
            TempoModel m;
            c.run(m, changed);
            EXPECT_EQ(caught.Caught(c.cache), changed) << c.cache << (changed ? " after" : " before") << " the change: "
                                                       << caught.Caches();
        }
    }
}

// A listed signature's bytes rewritten or replaced by other bytes, and its kind taken away by
// new bytes: the block's signature count moves, and the answers are the walks'.
TEST(CArticWrkCacheAuditTest, SignatureByteWritesTellTheBlock)
{
    struct Case {
        const char* name;
        void (*write)(CArticWrkEvnt* sig);
        bool stillSig;
    };
    const Case cases[] = {
        {"SetMeta, same type",
         [](CArticWrkEvnt* sig) {
             std::uint8_t body[4] = {};
             CArticUtil::SetBeat(body, 5, 8, 240);
             sig->SetMeta(0x58, body, 4);
         },
         true},
        {"SetSys", [](CArticWrkEvnt* sig) { sig->SetSys(reinterpret_cast<const std::uint8_t*>("\x02\x02\x18\x08"), 4); }, false},
        {"DeleteGmem", [](CArticWrkEvnt* sig) { sig->DeleteGmem(); }, false},
        {"CopyGmem, numerator 0",
         [](CArticWrkEvnt* sig) { sig->CopyGmem(reinterpret_cast<const std::uint8_t*>("\x00\x02\x18\x08"), 4); }, true},
    };
    for (const Case& c : cases) {
        TempoModel m;
        CArticWrkEvnt* first = m.Sig(0, 4, 4, 1, 1);
        m.blk->AddTail(first, 1);
        CArticWrkEvnt* sig = m.Sig(1920, 3, 4, 2, 1);
        m.blk->AddTail(sig, 1);
        ASSERT_EQ(m.blk->GetSigAtOrBefore(std::int64_t{2000}), sig) << c.name;
        const std::uint64_t before = m.blk->GetSigChanges();
        c.write(sig);
        EXPECT_NE(m.blk->GetSigChanges(), before) << c.name;
        EXPECT_EQ(CArticWrkTempoMap::IsSig(sig), c.stillSig) << c.name;
        EXPECT_EQ(m.blk->GetSigAtOrBefore(std::int64_t{2000}), WalkSigAt(m.blk, 2000)) << c.name;
        EXPECT_EQ(m.blk->GetSigAtOrBefore(2, 1, 0), WalkSigAtPos(m.blk, 2, 1, 0)) << c.name;
    }
}

// The events' value-edit count moves when an event dies, so a reader holding its address does
// not take a later event made at it for the same one.
TEST(CArticWrkCacheAuditTest, DyingEventMovesTheValueEditCount)
{
    auto* e = new CArticWrkEvnt();
    const std::uint64_t before = CArticWrkEvnt::GetValueEdits();
    delete e;
    EXPECT_NE(CArticWrkEvnt::GetValueEdits(), before);
}
