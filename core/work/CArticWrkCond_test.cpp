/*
 * Exercises the condition lists on two levels: through a block, where SetCondPos files an event by
 * its kind and GetCondPos turns the condition in force into numbers, and directly on
 * CArticWrkCond, whose lookups hand out the stored copies. A record made by CondRec is the key
 * that selects the kind, and Query fills the outputs beforehand so that an untouched one shows.
 * The later tests set the lookups against a plain scan, a list changed from outside and an event
 * retimed in place. The fixture gives each test its own model and resets CArticErr around it.
 */
#include "work/CArticWrkCond.h"

#include "base/CacheAudit.h"
#include "testing/CacheAuditCatch.h"
#include "testing/WrkTestModel.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The zero defaults fit kinds told by their status alone. CondRec(0xFF, 0x58) adds the meta type,
// CondRec(0xB0, 0, 11) the controller number in Post1, and CondRec(0x20, 0, 0, 1) the two RPN
// numbers in Post1 and Post2.
_WRK_EVNT CondRec(std::uint8_t status, std::uint8_t metaType = 0, std::uint8_t p1 = 0, std::uint8_t p2 = 0)
{
    _WRK_EVNT r;
    r.Status = status;
    r.MetaType = metaType;
    r.Post1 = p1;
    r.Post2 = p2;
    return r;
}

// The outcome of one query: result is 0 for an answer and 1 for none. What the numbers mean
// depends on the kind, for instance numerator and ticks per beat for a time signature, or velocity
// and time for a note.
struct Values {
    int result;
    std::int32_t first, second, third;
};

Values Query(CArticWrkBlk* blk, const _WRK_EVNT& rec, std::int64_t t)
{
    // No condition in these tests has the value -99, so an output that still holds it was not
    // written.
    Values v{0, -99, -99, -99};
    v.result = blk->GetCondPos(rec, t, &v.first, &v.second, &v.third);
    return v;
}

std::vector<std::int64_t> Times(CArticWrkCond::EvntList* list)
{
    std::vector<std::int64_t> out;
    for (CArticWrkEvnt* e : *list) out.push_back(e->GetTime());
    return out;
}

// One lookup of a condition list: result, and the time of the event found.
struct LookupCase {
    const char* what;
    int (CArticWrkCond::*get)(std::int64_t, CArticWrkEvnt**);
    std::int64_t t;
    int result;
    std::int64_t time;
};

// Runs the lookup of c and checks its result and the time found; the event found, or null.
CArticWrkEvnt* ExpectLookup(CArticWrkCond& cond, const LookupCase& c)
{
    CArticWrkEvnt* e = nullptr;
    EXPECT_EQ((cond.*c.get)(c.t, &e), c.result) << c.what;
    // With nothing found there is no time to compare, so the -1 such cases carry is a mere filler.
    if (c.result != 0) return nullptr;
    EXPECT_NE(e, nullptr) << c.what;
    if (e) {
        EXPECT_EQ(e->GetTime(), c.time) << c.what;
    }
    return e;
}

class CArticWrkCondTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override { CArticErr::Delete(); }
    WrkTestModel m;
};

} // namespace

TEST_F(CArticWrkCondTest, NothingInForceGivesTheDefaults)
{
    struct Case {
        const char* what;
        _WRK_EVNT rec;
        Values want; // -99: left untouched
    };
    // Three behaviours are told apart here. Kinds with a default answer 0 and write it, the voice
    // into all three outputs and the others into two. A note has no default: it answers 1, yet
    // still writes two zeros. Events that are no condition answer 1 and leave the outputs alone.
    const Case cases[] = {
        {"time signature", CondRec(0xFF, 0x58), {0, 4, 480, -99}},
        {"key signature", CondRec(0xFF, 0x59), {0, 0, 0, -99}},
        {"tempo", CondRec(0xFF, 0x51), {0, 120, 0, -99}},
        {"pitch-bend range", CondRec(0x20, 0, 0, 0), {0, 2, 0, -99}},
        {"expression", CondRec(0xB0, 0, 11), {0, 127, 0, -99}},
        {"voice", CondRec(0x30), {0, 0, 0, 0}},
        {"note", CondRec(0x90), {1, 0, 0, -99}},
        {"other meta", CondRec(0xFF, 0x01), {1, -99, -99, -99}},
        {"other RPN", CondRec(0x20, 0, 0, 1), {1, -99, -99, -99}},
        {"other controller", CondRec(0xB0, 0, 7), {1, -99, -99, -99}},
        {"pitch bend", CondRec(0xE0), {1, -99, -99, -99}},
    };
    for (const Case& c : cases) {
        Values v = Query(m.blk, c.rec, 960);
        EXPECT_EQ(v.result, c.want.result) << c.what;
        EXPECT_EQ(v.first, c.want.first) << c.what;
        EXPECT_EQ(v.second, c.want.second) << c.what;
        EXPECT_EQ(v.third, c.want.third) << c.what;
    }
    EXPECT_EQ(m.blk->GetCondPos(static_cast<CArticWrkEvnt*>(nullptr), 0, nullptr, nullptr, nullptr), 1);
}

TEST_F(CArticWrkCondTest, TimeSignaturesThatDoNotCountArePassedOver)
{
    // The measure arithmetic's rule: numerator 0, or a body shorter than four bytes, is not a
    // time signature; the one before it stays in force.
    std::uint8_t threeFour[4], zero[4], tempo[3];
    CArticUtil::SetBeat(threeFour, 3, 4, 480);
    CArticUtil::SetBeat(zero, 0, 8, 240);
    CArticUtil::SetTempo(tempo, 500000);
    // The braced list creates the four events in this order, and all of them before the first is
    // recorded. SetCondPos answers 0 for the two signatures that do not count as well, so its
    // result does not tell whether one will take effect.
    for (CArticWrkEvnt* e : {m.Meta(m.blk, 0x58, 0, {threeFour, threeFour + 4}), m.Meta(m.blk, 0x58, 960, {zero, zero + 4}),
                             m.Meta(m.blk, 0x58, 1920, {6, 3}), m.Meta(m.blk, 0x51, 1920, {tempo, tempo + 3})})
        EXPECT_EQ(m.blk->SetCondPos(e), 0);
    struct Case {
        std::int64_t t;
        Values beat;
        Values bpm;
    };
    // At 0 and 960 no tempo is in force and 120 is the default. At 2000 it is computed: 60,000,000
    // / 500,000 gives 120 quarters a minute, and the 480-tick beat of the 3/4 leaves it at 120.
    // The 240-tick beat of the signature at 960 would double it.
    const Case cases[] = {
        {0, {0, 3, 480, -99}, {0, 120, 0, -99}},
        {960, {0, 3, 480, -99}, {0, 120, 0, -99}},
        {2000, {0, 3, 480, -99}, {0, 120, 0, -99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Values beat = Query(m.blk, CondRec(0xFF, 0x58), c.t);
        EXPECT_EQ(beat.first, c.beat.first);
        EXPECT_EQ(beat.second, c.beat.second);
        EXPECT_EQ(Query(m.blk, CondRec(0xFF, 0x51), c.t).first, c.bpm.first);
    }

    WrkTestModel none;  // only signatures that do not count: the default
    const std::vector<std::uint8_t> zeroBody(zero, zero + 4);
    EXPECT_EQ(none.blk->SetCondPos(none.Meta(none.blk, 0x58, 0, zeroBody)), 0);
    // The signature at tick 0 lies before 100 and would be found if it counted; its own values are
    // 0 and 240.
    const Values v = Query(none.blk, CondRec(0xFF, 0x58), 100);
    EXPECT_EQ(v.first, 4);
    EXPECT_EQ(v.second, 480);
}

TEST_F(CArticWrkCondTest, ValuesOfTheConditionsInForce)
{
    std::uint8_t beat[4], tempo[3];
    CArticUtil::SetBeat(beat, 6, 8, 240);
    CArticUtil::SetTempo(tempo, 500000); // 120 quarter notes per minute
    CArticWrkEvnt* ts = m.Meta(m.blk, 0x58, 0, {beat, beat + 4});
    CArticWrkEvnt* key = m.Meta(m.blk, 0x59, 0, {0xFD, 0x01}); // three flats, minor
    CArticWrkEvnt* tp = m.Meta(m.blk, 0x51, 0, {tempo, tempo + 3});
    CArticWrkEvnt* rpn = m.Sorted(0x20, 0, 0, 0, 12);
    CArticWrkEvnt* ex = m.Sorted(0xB0, 0, 11, 90);
    CArticWrkEvnt* vc = m.Sorted(0x30, 0, 1, 2, 3);
    // The time does not fit in 32 bits, which shows what the 32-bit outputs make of it.
    CArticWrkEvnt* nt = m.Sorted(0x90, 0x100000005LL, 60, 77);
    for (CArticWrkEvnt* e : {ts, key, tp, rpn, ex, vc, nt}) EXPECT_EQ(m.blk->SetCondPos(e), 0);

    struct Case {
        const char* what;
        _WRK_EVNT rec;
        std::int64_t t;
        Values want;
    };
    // Some values are derived. The key byte 0xFD is read as signed, giving -3. The tempo of 120
    // quarters a minute becomes 240 because the 6/8 in force has a beat of 240 ticks, half a
    // quarter. The note's time 0x100000005 comes back as 5, its low 32 bits.
    const Case cases[] = {
        {"6/8", CondRec(0xFF, 0x58), 10, {0, 6, 240, -99}},
        {"three flats minor", CondRec(0xFF, 0x59), 10, {0, -3, 1, -99}},
        {"tempo in eighths", CondRec(0xFF, 0x51), 10, {0, 240, 0, -99}},
        {"RPN 0/0", CondRec(0x20, 0, 0, 0), 10, {0, 12, 0, -99}},
        {"expression", CondRec(0xB0, 0, 11), 10, {0, 90, 0, -99}},
        {"voice", CondRec(0x30), 10, {0, 1, 2, 3}},
        {"note before its time", CondRec(0x90), 10, {1, 0, 0, -99}},
        {"note", CondRec(0x90), 0x200000000LL, {0, 77, 5, -99}},
    };
    for (const Case& c : cases) {
        Values v = Query(m.blk, c.rec, c.t);
        EXPECT_EQ(v.result, c.want.result) << c.what;
        EXPECT_EQ(v.first, c.want.first) << c.what;
        EXPECT_EQ(v.second, c.want.second) << c.what;
        EXPECT_EQ(v.third, c.want.third) << c.what;
    }

    // Tempo without a time signature in force counts 120.
    m.blk->DelCondPos(CondRec(0xFF, 0x58), 0, 0);
    // The tempo event is unchanged; the 240 found before came from the eighth-note beat that has
    // just been deleted.
    EXPECT_EQ(Query(m.blk, CondRec(0xFF, 0x51), 10).first, 120);

    std::int32_t a = -1, b = -1;
    // The note lies far after tick 0, so it is the next one; its time is again cut to the low 32
    // bits.
    EXPECT_EQ(m.blk->GetNextCondPos(CondRec(0x90), 0, &a, &b), 0);
    EXPECT_EQ(a, 77);
    EXPECT_EQ(b, 5);
    // The expression and the voice were recorded at tick 0, and the next condition must lie
    // strictly later. A failed query for the next expression does not keep the old outputs: 77 and
    // 5 are replaced by zeros.
    EXPECT_EQ(m.blk->GetNextCondPos(CondRec(0xB0, 0, 11), 0, &a, &b), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(m.blk->GetNextCondPos(CondRec(0x30), 0, &a, &b), 1);
}

TEST_F(CArticWrkCondTest, PitchBendRangeFromEachKindOfEvent)
{
    // Controller 6 carries the value of whichever RPN is selected at that point, which the event
    // itself does not say. SetCondPosMulti therefore takes the two RPN numbers beside the event.
    CArticWrkEvnt* dataEntry = m.Sorted(0xB0, 100, 6, 7);
    CArticWrkEvnt* sysex = m.SysEx(200, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 0x4C, 0xF7});
    CArticWrkEvnt* voiceSysex = m.SysEx(300, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x03, 0x10, 0xF7});
    CArticWrkEvnt* otherSysex = m.SysEx(400, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x23, 0x4C, 0xF7});

    EXPECT_EQ(m.blk->SetCondPosMulti(dataEntry, 0, 1), 0); // not RPN 0/0: nothing recorded
    EXPECT_EQ(m.blk->GetCond()->GetPbRangeList()->GetCount(), 0);
    // With RPN 0/0 selected, the same event now counts as a range of 7 semitones at tick 100.
    EXPECT_EQ(m.blk->SetCondPosMulti(dataEntry, 0, 0), 0);
    EXPECT_EQ(m.blk->SetCondPosMulti(sysex, 0, 0), 0);
    EXPECT_EQ(m.blk->SetCondPosMulti(voiceSysex, 0, 0), 0);
    EXPECT_EQ(m.blk->SetCondPosMulti(otherSysex, 0, 0), 0);
    EXPECT_EQ(m.blk->SetCondPos(dataEntry), 0); // plain form: controller 6 is no condition
    // Of the four events recorded under RPN 0/0, two are ranges. The one at 300 goes to the voice
    // list, as the lookup below shows, and the one at 400 adds no range.
    EXPECT_EQ(Times(m.blk->GetCond()->GetPbRangeList()), (std::vector<std::int64_t>{100, 200}));

    const _WRK_EVNT rpn = CondRec(0x20, 0, 0, 0);
    EXPECT_EQ(Query(m.blk, rpn, 150).first, 7);
    // The value byte 0x4C reads as 12, which is 0x4C less 0x40.
    EXPECT_EQ(Query(m.blk, rpn, 250).first, 12);
    CArticWrkEvnt* voice = nullptr;
    EXPECT_EQ(m.blk->GetCond()->GetEvntVoice(300, &voice), 0);
    EXPECT_EQ(voice->GetStatus(), 0xF0);

    // A system-exclusive setting of another parameter leaves the outputs as they were.
    CArticWrkEvnt* notRange = m.SysEx(500, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x24, 0x40});
    // Recording straight into the list bypasses the block's choice of kind, so the event gets in
    // although it sets no range. It then is the condition in force from 500 on and hides the 12
    // recorded at 200, hence a result of 0 with nothing written.
    m.blk->GetCond()->SetEvntPbRange(notRange);
    Values v = Query(m.blk, rpn, 600);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.first, -99);
}

TEST_F(CArticWrkCondTest, ListLookupsByTick)
{
    CArticWrkCond* cond = m.blk->GetCond();
    std::uint8_t beat[4];
    CArticUtil::SetBeat(beat, 4, 4, 480);
    CArticWrkEvnt* mid = m.Meta(m.blk, 0x58, 480, {beat, beat + 4});
    m.blk->SetCondPos(mid);
    CArticWrkEvnt* found = nullptr;
    EXPECT_EQ(cond->GetEvntBeat(0, &found), 1); // the only one lies later
    EXPECT_EQ(cond->GetEvntBeat(5000, &found), 0);
    EXPECT_EQ(found->GetTime(), 480);
    // Both ends of the window belong to it, so 480 to 480 removes the one signature there and the
    // list starts empty for the cases below.
    EXPECT_EQ(cond->DelEvntBeat(480, 480), 0);

    CArticWrkEvnt* first = m.Meta(m.blk, 0x58, 0, {beat, beat + 4});
    CArticWrkEvnt* second = m.Meta(m.blk, 0x58, 1920, {beat, beat + 4});
    // The later signature is recorded first on purpose: the list has to come out in time order
    // whatever the order of recording.
    m.blk->SetCondPos(second);
    m.blk->SetCondPos(first);
    // An event on the asked tick is in force there, but is neither the next nor the previous one.
    // At 1920 the signature at 1920 is in force, the previous is the one at 0, and there is no
    // next.
    const LookupCase cases[] = {
        {"in force at 1919", &CArticWrkCond::GetEvntBeat, 1919, 0, 0},
        {"in force at 1920", &CArticWrkCond::GetEvntBeat, 1920, 0, 1920},
        {"next after 0", &CArticWrkCond::GetNextEvntBeat, 0, 0, 1920},
        {"next after 1920", &CArticWrkCond::GetNextEvntBeat, 1920, 1, -1},
        {"previous before 1920", &CArticWrkCond::GetPrevEvntBeat, 1920, 0, 0},
        {"previous before 0", &CArticWrkCond::GetPrevEvntBeat, 0, 1, -1},
        {"previous before 5000", &CArticWrkCond::GetPrevEvntBeat, 5000, 0, 1920},
    };
    for (const LookupCase& c : cases) {
        if (CArticWrkEvnt* e = ExpectLookup(*cond, c)) {
            // The tick found tells which block event the copy was made from: 0 means first, 1920
            // means second.
            EXPECT_NE(e, c.time ? second : first) << c.what; // a copy, not the block's event
        }
    }
}

TEST_F(CArticWrkCondTest, SameTickOverwritesAndDeletionLeavesRegistrationsAlone)
{
    CArticWrkCond* cond = m.blk->GetCond();
    std::uint8_t slow[3], fast[3];
    CArticUtil::SetTempo(slow, 1000000);
    CArticUtil::SetTempo(fast, 250000);
    std::vector<CArticWrkEvnt*> events;
    for (std::int64_t t : {0, 960, 961}) events.push_back(m.Meta(m.blk, 0x51, t, {slow, slow + 3}));
    // Shares tick 0 with the first event, so recording it later must replace that copy instead of
    // adding a second one.
    CArticWrkEvnt* again = m.Meta(m.blk, 0x51, 0, {fast, fast + 3});
    for (CArticWrkEvnt* e : events) m.blk->SetCondPos(e);
    m.blk->SetCondPos(again);

    CArticWrkEvnt* found = nullptr;
    ASSERT_EQ(cond->GetEvntTempo(0, &found), 0);
    // The two events at tick 0 have the same kind and time; the number, which a copy keeps from
    // its source, shows which of them is stored.
    EXPECT_EQ(found->GetEvntNo(), again->GetEvntNo());
    // 250,000 microseconds a quarter would be 240 a minute, but without a time signature the
    // answer stays at 120.
    EXPECT_EQ(Query(m.blk, CondRec(0xFF, 0x51), 0).first, 120); // no time signature in force
    ASSERT_EQ(cond->GetNextEvntTempo(0, &found), 0);
    EXPECT_EQ(found->GetTime(), 960);

    // The event passed in merely names the kind. The window takes the conditions at 0 and 960 with
    // it and leaves 961, one tick past its end.
    EXPECT_EQ(m.blk->DelCondPos(events[0], 0, 960), 0);
    ASSERT_EQ(cond->GetEvntTempo(5000, &found), 0);
    EXPECT_EQ(found->GetTime(), 961);
    EXPECT_EQ(cond->GetPrevEvntTempo(961, &found), 1);
    for (CArticWrkEvnt* e : events) {
        CArticWrkEvnt* registered = nullptr;
        // The deleted copies carried the same event numbers as the block's events, so removing a
        // copy must not clear the entry its number has in the model. Unlike the condition lookups,
        // this call answers 1 when it finds the event.
        EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(e->GetEvntNo(), &registered), 1);
        EXPECT_EQ(registered, e);
    }
    // A kind without a condition list is not an error for deletion and gives 0; a null event gives
    // 1.
    EXPECT_EQ(m.blk->DelCondPos(CondRec(0xE0), 0, 5000), 0); // no condition kind
    EXPECT_EQ(m.blk->DelCondPos(static_cast<CArticWrkEvnt*>(nullptr), 0, 5000), 1);
}

TEST_F(CArticWrkCondTest, ShiftMovesOnlyPackedRangeValuesOfTheWindow)
{
    CArticWrkEvnt* r0 = m.Sorted(0x20, 0, 0, 0, 2);
    CArticWrkEvnt* r1 = m.Sorted(0x20, 480, 0, 0, 120);
    CArticWrkEvnt* r2 = m.Sorted(0x20, 960, 0, 0, 5);
    CArticWrkEvnt* dataEntry = m.Sorted(0xB0, 500, 6, 3);
    for (CArticWrkEvnt* e : {r0, r1, r2}) m.blk->SetCondPos(e);
    m.blk->SetCondPosMulti(dataEntry, 0, 0);

    // The window holds the conditions at 480 and 500, and just the first is packed. Its 120 + 20 =
    // 140 is held at 127, while the 3 from the data entry at 500 stays as it is. Those at 0 and
    // 960 lie outside.
    EXPECT_EQ(m.blk->ShiftCondPos(r0, 400, 900, 20), 0);
    // Here the event passed in is the key, and a data entry does not select the packed ranges. The
    // call answers 0 and shifts nothing, although its window covers all four conditions.
    EXPECT_EQ(m.blk->ShiftCondPos(dataEntry, 0, 2000, 20), 0); // not packed RPN 0/0
    const _WRK_EVNT rpn = CondRec(0x20, 0, 0, 0);
    EXPECT_EQ(Query(m.blk, rpn, 0).first, 2);
    EXPECT_EQ(Query(m.blk, rpn, 480).first, 127);
    EXPECT_EQ(Query(m.blk, rpn, 500).first, 3);
    EXPECT_EQ(Query(m.blk, rpn, 960).first, 5);
    // The lower limit works the same way: 2 - 10 = -8 is held at 0.
    EXPECT_EQ(m.blk->ShiftCondPos(rpn, 0, 0, -10), 0);
    EXPECT_EQ(Query(m.blk, rpn, 0).first, 0);
    EXPECT_EQ(r1->GetPost3(), 120); // the block's own events are untouched
}

TEST_F(CArticWrkCondTest, CopiesAreIndependentOfTheirSource)
{
    CArticWrkEvnt* ex = m.Sorted(0xB0, 100, 11, 64);
    m.blk->SetCondPos(ex);
    // Starts without an owner; the assignment takes over the owner of the source along with its
    // lists.
    CArticWrkCond copy(nullptr);
    copy = *m.blk->GetCond();
    // Emptying the source first shows that the assigned object has events of its own and does not
    // share the source's.
    m.blk->GetCond()->Clear();
    CArticWrkEvnt* found = nullptr;
    EXPECT_EQ(m.blk->GetCond()->GetEvntExpr(200, &found), 1);
    ASSERT_EQ(copy.GetEvntExpr(200, &found), 0);
    EXPECT_EQ(found->GetPost2(), 64);
    EXPECT_EQ(found->GetEvntNo(), ex->GetEvntNo());
    // A plain assignment keeps the block as the owner of the copied events, so the result still
    // points to that block. CopyFrom is the form that replaces it.
    EXPECT_EQ(found->GetOwner(), m.blk);
}

TEST_F(CArticWrkCondTest, LookupsOnALongListAgreeWithAPlainScan)
{
    // Note conditions every 10 ticks from 0 to 9990, recorded in a scrambled order; the ones in
    // [2000, 2995] deleted again.
    CArticWrkCond cond(nullptr);
    for (int i = 0; i < 1000; ++i) {
        // The event lives for one pass of the loop, which is enough because SetEvntNote stores a
        // copy.
        CArticWrkEvnt e;
        e.SetStatus(0x90);
        // 379 has no factor in common with 1000, so the 1000 passes reach each multiple of 10
        // below 10000 exactly once: 0, 3790, 7580, 1370 and so on. Most inserts therefore fall in
        // the middle of the list.
        e.SetTime((i * 379) % 1000 * 10, 0);
        e.SetPost2(static_cast<std::uint8_t>(i % 128));
        ASSERT_EQ(cond.SetEvntNote(&e), 0);
    }
    CArticWrkEvnt again;
    again.SetStatus(0x90);
    again.SetTime(500, 0);
    // The note at 500 came from i = 950 and had the value 950 % 128 = 54, so reading 1 at the end
    // proves the overwrite.
    again.SetPost2(1);
    EXPECT_EQ(cond.SetEvntNote(&again), 0); // overwrites the one at 500
    // No event lies at 2995; the last one removed is at 2990, which makes 100 removed and 900
    // kept.
    EXPECT_EQ(cond.DelEvntNote(2000, 2995), 0);

    std::vector<std::int64_t> kept;
    for (std::int64_t t = 0; t < 10000; t += 10)
        if (t < 2000 || t > 2995) kept.push_back(t);
    std::vector<std::int64_t> listed;
    // Walks the list by asking for the next event after the last one found, starting at -1 so that
    // the event at 0 counts as next. The walk ends when nothing follows; the bound ends it if a
    // lookup should fail to move on.
    for (int i = 0; i < 1000; ++i) {
        CArticWrkEvnt* e = nullptr;
        if (cond.GetNextEvntNote(i == 0 ? -1 : listed.back(), &e) != 0) break;
        listed.push_back(e->GetTime());
    }
    EXPECT_EQ(listed, kept);

    // Steps of 7 from -15 land between events as well as on them (20, 90, 160), in the deleted
    // gap, before the first event and behind the last one at 9990.
    for (std::int64_t t = -15; t <= 10015; t += 7) {
        // The two searches on the plain times give the expected answers. For t = 20, after points
        // to 30, so the event before it, 20, is in force and 30 is next; notBefore points to 20,
        // so the previous one is 10.
        auto after = std::upper_bound(kept.begin(), kept.end(), t);
        auto notBefore = std::lower_bound(kept.begin(), kept.end(), t);
        CArticWrkEvnt* e = nullptr;
        const int inForce = cond.GetEvntNote(t, &e);
        ASSERT_EQ(inForce, after == kept.begin() ? 1 : 0) << t;
        if (inForce == 0) {
            EXPECT_EQ(e->GetTime(), *(after - 1)) << t;
        }
        const int next = cond.GetNextEvntNote(t, &e);
        ASSERT_EQ(next, after == kept.end() ? 1 : 0) << t;
        if (next == 0) {
            EXPECT_EQ(e->GetTime(), *after) << t;
        }
        const int prev = cond.GetPrevEvntNote(t, &e);
        ASSERT_EQ(prev, notBefore == kept.begin() ? 1 : 0) << t;
        if (prev == 0) {
            EXPECT_EQ(e->GetTime(), *(notBefore - 1)) << t;
        }
    }
    CArticWrkEvnt* e = nullptr;
    ASSERT_EQ(cond.GetEvntNote(505, &e), 0);
    EXPECT_EQ(e->GetPost2(), 1);
}

TEST_F(CArticWrkCondTest, AppendsInTimeOrderMixedWithEarlierAndSameTickConditions)
{
    // Expression conditions (time, value) recorded in turn: a run in time order, an overwrite of
    // the last tick, an earlier one, an overwrite in the middle, then the run goes on.
    struct Step {
        std::int64_t t;
        std::uint8_t value;
    };
    const Step steps[] = {{0, 1},  {10, 2}, {20, 3}, {20, 4}, {5, 5},
                          {30, 6}, {10, 7}, {40, 8}, {-5, 9}, {50, 10}};
    CArticWrkCond cond(nullptr);
    for (const Step& s : steps) {
        CArticWrkEvnt e;
        e.SetStatus(0xB0);
        e.SetPost1(11);
        e.SetPost2(s.value);
        e.SetTime(s.t, 0);
        ASSERT_EQ(cond.SetEvntExpr(&e), 0) << s.t;
        // Every lookup goes through the index, kept up by each recording.
        CArticWrkEvnt* found = nullptr;
        // Asking after each step catches an index that missed that step; a check at the end alone
        // could pass on an index rebuilt in between.
        ASSERT_EQ(cond.GetEvntExpr(s.t, &found), 0) << s.t;
        EXPECT_EQ(found->GetPost2(), s.value) << s.t;
    }
    struct Want {
        std::int64_t t;
        int result;
        std::uint8_t value;
    };
    // Ten recordings leave eight conditions: 9 at -5, 1 at 0, 5 at 5, 7 at 10, 4 at 20, 6 at 30, 8
    // at 40 and 10 at 50. So 15 falls to the 7 at 10, and -6 lies before them all.
    const Want wants[] = {{-6, 1, 0}, {-5, 0, 9}, {4, 0, 1},  {5, 0, 5},  {15, 0, 7},
                          {20, 0, 4}, {35, 0, 6}, {45, 0, 8}, {99, 0, 10}};
    for (const Want& w : wants) {
        CArticWrkEvnt* found = nullptr;
        ASSERT_EQ(cond.GetEvntExpr(w.t, &found), w.result) << w.t;
        if (w.result == 0) {
            EXPECT_EQ(found->GetPost2(), w.value) << w.t;
        }
    }
    CArticWrkEvnt* next = nullptr;
    ASSERT_EQ(cond.GetNextEvntExpr(20, &next), 0);
    EXPECT_EQ(next->GetTime(), 30);
    CArticWrkEvnt* prev = nullptr;
    ASSERT_EQ(cond.GetPrevEvntExpr(5, &prev), 0);
    EXPECT_EQ(prev->GetTime(), 0);
}

TEST_F(CArticWrkCondTest, AListChangedOutOfOrderIsScanned)
{
    // Ranges at 100 and 200, then one at 50 appended behind them through the list itself.
    CArticWrkCond cond(nullptr);
    for (std::int64_t t : {200, 100}) {
        CArticWrkEvnt e;
        e.SetStatus(0x20);
        e.SetTime(t, 0);
        cond.SetEvntPbRange(&e);
    }
    CArticWrkEvnt* found = nullptr;
    EXPECT_EQ(cond.GetEvntPbRange(150, &found), 0); // the lists are indexed by now
    auto* late = new CArticWrkEvnt;
    late->SetTime(50, 0);
    // Fetching the list anew through GetPbRangeList matters: that call is what makes the lookups
    // read the list again. A new index cannot be built either, since 50 follows 200.
    cond.GetPbRangeList()->AddTail(late);

    // The list now reads 100, 200, 50, and the answers follow from where a scan starts and stops.
    // For 60 the head at 100 is already later, so nothing is in force although 50 would fit. For
    // 500 and for the event before 300, the tail at 50 is taken at once, although 200 is nearer.
    const LookupCase cases[] = {
        {"in force at 60: the head lies later", &CArticWrkCond::GetEvntPbRange, 60, 1, -1},
        {"in force at 150", &CArticWrkCond::GetEvntPbRange, 150, 0, 100},
        {"in force at 500: the tail", &CArticWrkCond::GetEvntPbRange, 500, 0, 50},
        {"previous before 300: from the tail", &CArticWrkCond::GetPrevEvntPbRange, 300, 0, 50},
        {"next after 60: from the head", &CArticWrkCond::GetNextEvntPbRange, 60, 0, 100},
    };
    for (const LookupCase& c : cases) ExpectLookup(cond, c);
    // A new condition goes in after the first earlier one found from the tail.
    CArticWrkEvnt at70;
    at70.SetStatus(0x20);
    at70.SetTime(70, 0);
    // The tail at 50 is already earlier than 70, so the new condition goes right behind it and the
    // rest of the list keeps its order.
    EXPECT_EQ(cond.SetEvntPbRange(&at70), 0);
    std::vector<std::int64_t> times = Times(cond.GetPbRangeList());
    EXPECT_EQ(times, (std::vector<std::int64_t>{100, 200, 50, 70}));
    // The deletion takes 100 and ends at the first event past the window. 50 and 70 lie inside the
    // window but behind 200, so they remain.
    EXPECT_EQ(cond.DelEvntPbRange(0, 150), 0); // stops at 200
    EXPECT_EQ(Times(cond.GetPbRangeList()), (std::vector<std::int64_t>{200, 50, 70}));
}

// A note condition answers its note's velocity and time, also once copied and overwritten at
// its tick; it keeps none of the note's tables or links, so the note and the events it links to
// may go first.
TEST_F(CArticWrkCondTest, NoteConditionsKeepTheMessageOnly)
{
    CArticWrkEvnt* other = m.Sorted(0xB0, 0, 7, 100);
    CArticWrkEvnt* note = m.Sorted(0x90, 480, 60, 90);
    note->SetGateTime(240);
    // SetProb answers 1 on success. The probability and the link set below are state that the
    // condition copy must not take over, so both are given values that differ from the empty ones
    // checked later.
    ASSERT_EQ(note->SetProb(0, 0.5), 1);
    note->SetFngrInfo(1, 1, 2, 0);
    note->SetSeqWrkEvnt(other);
    m.blk->SetCondPos(note);
    CArticWrkCond copy(nullptr);
    copy = *m.blk->GetCond();

    const _WRK_EVNT on = CondRec(0x90);
    // The second object holds a copy of a copy, so copying whole lists must leave out the tables
    // and links just as recording does.
    for (CArticWrkCond* cond : {m.blk->GetCond(), &copy}) {
        CArticWrkEvnt* found = nullptr;
        ASSERT_EQ(cond->GetEvntNote(500, &found), 0);
        EXPECT_EQ(found->GetTime(), 480);
        EXPECT_EQ(found->GetPost1(), 60);
        EXPECT_EQ(found->GetPost2(), 90);
        EXPECT_EQ(found->GetGateTime(), 240);
        EXPECT_EQ(found->GetEvntNo(), note->GetEvntNo());
        EXPECT_EQ(found->GetSeqWrkEvnt(), nullptr);
        EXPECT_EQ(found->GetProb(0), 0.0);
    }
    const Values v = Query(m.blk, on, 500);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.first, 90);
    EXPECT_EQ(v.second, 480);
    std::int32_t velo = 0;
    std::int32_t time = 0;
    // The next note after tick 0 is the one at 480, which fits in 32 bits and comes back whole.
    ASSERT_EQ(m.blk->GetNextCondPos(on, 0, &velo, &time), 0);
    EXPECT_EQ(velo, 90);
    EXPECT_EQ(time, 480);

    CArticWrkEvnt* louder = m.Sorted(0x90, 480, 62, 110);
    m.blk->SetCondPos(louder);
    EXPECT_EQ(Query(m.blk, on, 480).first, 110);
    // The louder note took the place of the first at 480, and nothing was added before that tick.
    EXPECT_EQ(Query(m.blk, on, 479).result, 1);

    // The linked event goes first, while the note still points to it, and the note follows. Both
    // are taken out of the block before they are deleted, so that the block's list keeps no
    // pointer to them.
    m.blk->Remove(other, nullptr);
    delete other;
    m.blk->Remove(note, nullptr);
    delete note;
    CArticWrkEvnt* found = nullptr;
    // The object was assigned before the louder note came, so it still answers 90, now with both
    // source events gone.
    ASSERT_EQ(copy.GetEvntNote(480, &found), 0);
    EXPECT_EQ(found->GetPost2(), 90);
}

// A condition copy retimed through the pointer a lookup handed out, the list not told: the
// index's answers and places for new conditions no longer are the scan's, and the audit says so.
TEST_F(CArticWrkCondTest, AuditReportsAConditionRetimedBehindTheIndex)
{
    // Without the audit compiled in nothing would be reported, and the retimed runs could not meet
    // their expectation.
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct Case {
        const char* name;
        void (*ask)(CArticWrkCond& cond);
    };
    // Once the event at 2000 is moved to 1950, index and scan part ways. For the last event before
    // 1990 the index entries give 1900 and a scan gives 1950. For a new condition at 1950 the
    // index sees a free place, while a scan meets an event on that very tick.
    const Case cases[] = {
        {"last before a time", [](CArticWrkCond& cond) { cond.GetPrevEvntNote(1990, nullptr); }},
        {"place of a new condition",
         [](CArticWrkCond& cond) {
             CArticWrkEvnt e;
             e.SetTime(1950, 0);
             cond.SetEvntNote(&e);
             // Takes the condition out again, so that in the run without a retimed event each
             // round starts from the same 100 events.
             cond.DelEvntNote(1950, 1950);
         }},
    };
    for (const Case& c : cases) {
        // The run without the change is the control: the same questions must then raise no report.
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (changed ? ", retimed" : ""));
            qvtest::AuditCatch caught;
            CArticWrkCond cond(nullptr);
            for (int i = 0; i < 100; ++i) {
                CArticWrkEvnt e;
                e.SetStatus(0x90);
                e.SetTime(i * 100, 0);
                ASSERT_EQ(cond.SetEvntNote(&e), 0);
            }
            CArticWrkEvnt* at2000 = nullptr;
            ASSERT_EQ(cond.GetEvntNote(2000, &at2000), 0);
            // The lookup handed out the event held in the list itself, so this moves a list entry
            // while the index keeps the time 2000 for it. The neighbours are at 1900 and 2100, so
            // the list stays in ascending order.
            if (changed) at2000->SetTime(1950, 0);
            for (int i = 0; i < 16; ++i) c.ask(cond);
            EXPECT_EQ(caught.Caught("CArticWrkCondIndex"), changed) << caught.Caches();
        }
    }
}
