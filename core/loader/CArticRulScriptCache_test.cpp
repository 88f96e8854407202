// The process's kept rule scripts: a load that finds its script kept copies it and runs as a
// fresh load does, every setting a load reads makes another entry, and loads on several threads
// share the cache safely.
#include "loader/CArticRulScriptCache.h"

#include "expr/CArticExp.h"
#include "loader/CArticLoadMgr.h"
#include "rules/ArticRulSrchCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "rules/CArticSrchEvnt.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RuleRun.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An init unit, a subroutine and three sets that write expressions, one of them the grouping
// time's set and one kept only while large pitch bends are handled.
const std::vector<std::string> kCachedScript = {
    "#init:",
    ";##TgMode:3",
    "#procNest:1",
    "#trk1:",
    "#blk0:",
    "#exp1:CArticExpDurAll( \"1/1/0\", \"2/1/0\", 50, 0)",
    "",
    "#sub:10",
    "#name:NoteTimeInterval",
    "#in1:_evnt1",
    "#in2:_evnt2",
    "#val5:_evnt2.Time - _evnt1.Time",
    "#out1:_val5",
    "",
    "#set:139",
    "#name:set_Staccato",
    "#evnt1:_thisEvnt.Next",
    "#val12:_evnt1.Key",
    "#func1:CArticSrchBreak( _val12)",
    "#sub10( _thisEvnt, _evnt1, &_val1)",
    "#val11:_val1 - _thisEvnt.Dur",
    "#func2:CArticSrchBreak( _val11)",
    "#prob:1.00",
    "#exp1:CArticExpDurRel( 1{_thisEvnt}, 60)",
    "",
    "#set:140",
    "#name:slideDown",
    "#val1:_thisEvnt.Key - 60",
    "#prob:1.00",
    "#exp1:_val1:CArticExpKeySft( 1{_thisEvnt}, -12)",
    "",
    "#set:141",
    "#name:GetGrpTime",
    "#prob:1.00",
    "",
};

qv::StringList ScriptLines(const std::vector<std::string>& lines)
{
    qv::StringList list;
    for (const std::string& line : lines) list.AddTail(line);
    return list;
}

// What a loaded container holds, as text: loop settings, init units, subroutines, sets (with
// the grouping set's constant).
std::string ScriptShape(const CArticRul& rul)
{
    std::string out = "nest " + std::to_string(rul.GetProcNestFlag()) + "/" + std::to_string(rul.GetProcNest()) + "/" +
                      std::to_string(rul.GetDirection());
    for (int i = 0; i < CArticRul::kInitCount; ++i) {
        const CArticRulInit* init = rul.GetInit(i);
        out += " init" + std::to_string(init->GetInitNo()) + ":" + std::to_string(init->GetPbProc()) + "," +
               std::to_string(init->GetTgMode()) + "," + std::to_string(init->GetTrkList()->GetCount());
    }
    for (int i = 0; i < rul.GetSubCount(); ++i) out += " sub" + std::to_string(rul.GetSubNo(i));
    for (int i = 0; i < rul.GetCount(); ++i) {
        const CArticRulSet* set = rul.Get(i);
        out += " set" + std::to_string(set->GetSetNo()) + ":" + std::string(set->GetName());
        // This set's constant follows the grouping time of the load, so the shape can tell a load
        // with 480 from one with 240.
        if (set->GetName() == "GetGrpTime") out += "=" + std::to_string(set->GetDataVal()->GetData());
    }
    return out;
}

// Four notes of one part, a rest after the second.
struct CacheSong {
    qvtest::WrkModelBuilder model;
    CacheSong()
    {
        model.TimeSig(0, 4, 4);
        model.Tempo(0, 500000);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        // The notes start 480 apart; less their lengths of 400, 200 and 480 that leaves gaps of
        // 80, 280 and 0, the value set 139 tests in _val11.
        model.Note(blk, 0, 60, 400);
        model.Note(blk, 480, 64, 200);
        model.Note(blk, 960, 67, 480);
        model.Note(blk, 1440, 72, 480);
    }
};

std::vector<std::string> RunScriptOnSong(const std::vector<std::string>& script, std::uint32_t grpTime = 480)
{
    CacheSong song;
    CArticExp exp;
    return qvtest::RunRules(song.model.Wrk(), exp, ScriptLines(script), grpTime, true).text;
}

// The cache outlives each test, so it is emptied before and after: entries left by another test
// would spoil the counts, and an entry planted by the audit test would be copied by later loads.
struct ScriptCache : qvtest::ErrStoreTest {
    CArticRulScriptCache& cache = CArticRulScriptCache::Process();
    void SetUp() override
    {
        ErrStoreTest::SetUp();
        cache.Clear();
    }
    void TearDown() override
    {
        cache.Clear();
        ErrStoreTest::TearDown();
    }
};

} // namespace

TEST_F(ScriptCache, AKeptScriptIsCopiedAndRunsAsAFreshLoad)
{
    const std::vector<std::string> fresh = RunScriptOnSong(kCachedScript);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(cache.GetCount(), 1u);
    // Song, container and loader are new for this run, so only the cache carries anything over. A
    // count above 1 afterwards would mean that equal loads had built different keys.
    EXPECT_EQ(RunScriptOnSong(kCachedScript), fresh);  // from the kept copy
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // Two containers loaded from one entry share nothing and each is built over its own model.
    CacheSong a, b;
    CArticRul rulA(&a.model.Wrk(), nullptr), rulB(&b.model.Wrk(), nullptr);
    CArticLoadMgr mgrA(&a.model.Wrk(), nullptr, &rulA), mgrB(&b.model.Wrk(), nullptr, &rulB);
    ASSERT_EQ(mgrA.LoadRul(0, ScriptLines(kCachedScript)), 0);
    ASSERT_EQ(mgrB.LoadRul(0, ScriptLines(kCachedScript)), 0);
    // Both values must come from the outcome kept with the entry, since a copied script is not
    // read line by line. The mode has moved from a fresh loader's 1 to 0.
    EXPECT_EQ(mgrB.GetTgMode(), 3);
    EXPECT_EQ(mgrB.GetPbProc(), 0);  // a unit without the line
    ASSERT_EQ(rulB.GetCount(), 3);
    int steps = 0;
    for (int i = 0; i < rulB.GetCount(); ++i) {
        const CArticRulSet* setA = rulA.Get(i);
        const CArticRulSet* setB = rulB.Get(i);
        EXPECT_NE(setB, setA);
        EXPECT_EQ(setB->GetWrk(), &b.model.Wrk());
        // Its steps' arguments are elements of its own, over its own variables.
        for (int no = 0; no < setB->GetSrchEvntArraySize(); ++no) {
            CArticSrchEvnt* stepB = setB->GetSrchEvnt(no);
            if (!stepB) continue;
            ++steps;
            CArticRulElm* elmsA[rul::kMaxSrchElms] = {};
            CArticRulElm* elmsB[rul::kMaxSrchElms] = {};
            const int count = stepB->GetRulElms(elmsB);
            // The same slot has to be filled in both sets, with the same number of arguments,
            // before they can be compared pairwise.
            ASSERT_EQ(setA->GetSrchEvnt(no)->GetRulElms(elmsA), count);
            for (int k = 0; k < count; ++k) {
                EXPECT_NE(elmsB[k], elmsA[k]);
                if (const CArticRulData* var = elmsB[k]->GetRulData()) {
                    // A variable that still belonged to the set of the entry or of rulA would make
                    // this set read values of another container.
                    EXPECT_EQ(var->GetRulSet(), setB);
                }
            }
        }
    }
    // Set 139 is the only set with func lines, #func1 and #func2; the count proves that the checks
    // above did compare something.
    EXPECT_EQ(steps, 2);
    EXPECT_NE(rulB.GetBySubNo(10), rulA.GetBySubNo(10));
    const std::string shape = ScriptShape(rulB);
    // Clearing one container destroys its script; the other must keep its shape, which it could
    // not if they shared units.
    rulA.Clear();
    EXPECT_EQ(ScriptShape(rulB), shape);

    // The same shape as a load that parses.
    cache.Clear();
    CacheSong c;
    CArticRul rulC(&c.model.Wrk(), nullptr);
    CArticLoadMgr mgrC(&c.model.Wrk(), nullptr, &rulC);
    ASSERT_EQ(mgrC.LoadRul(0, ScriptLines(kCachedScript)), 0);
    EXPECT_EQ(ScriptShape(rulC), shape);
}

TEST_F(ScriptCache, EverySettingALoadReadsMakesItsOwnEntry)
{
    struct Case {
        const char* what;
        std::function<void(CArticLoadMgr&, CArticRul&)> prepare;
        std::uint8_t pbCtrl;
        std::vector<std::string> script;
    };
    std::vector<std::string> otherLine = kCachedScript;
    // The last line is blank, so the one before it is the "#prob:1.00" of set 141. The change need
    // not show in the shape; the entry count in the second pass tells the two scripts apart.
    otherLine[otherLine.size() - 2] = "#prob:0.50";
    // Two cases load another script first. In one it sets the loader's mode to 0, which matters
    // because the script that follows has no init unit; in the other it leaves settings in the
    // container's init unit, which are part of the key.
    const std::vector<Case> cases = {
        {"as first loaded", [](CArticLoadMgr&, CArticRul&) {}, 0, kCachedScript},
        {"control byte", [](CArticLoadMgr&, CArticRul&) {}, 1, kCachedScript},
        {"grouping time", [](CArticLoadMgr& m, CArticRul&) { m.SetGrpTime(240); }, 0, kCachedScript},
        {"a line", [](CArticLoadMgr&, CArticRul&) {}, 0, otherLine},
        {"loader's bend mode",
         [](CArticLoadMgr& m, CArticRul&) { m.LoadRul(0, ScriptLines({"#init:", ";##PbProc:0", "", "#set:1", "#prob:1", ""})); },
         0, {"#set:1", "#name:Vib1", "#prob:1", "", "#set:2", "#name:slideDown", "#prob:1", ""}},
        {"init unit kept from before",
         [](CArticLoadMgr& m, CArticRul&) { m.LoadRul(0, ScriptLines({"#init:", ";##InstNum:9", "", "#set:1", "#prob:1", ""})); },
         0, kCachedScript},
    };
    // Each case loaded first with the cache empty, then with every earlier case kept: the same.
    std::vector<std::string> parsed;
    for (const Case& c : cases) {
        // With the cache empty, the load under test has to parse, which gives the shape the second
        // pass is held against.
        cache.Clear();
        CacheSong song;
        CArticRul rul(&song.model.Wrk(), nullptr);
        CArticLoadMgr mgr(&song.model.Wrk(), nullptr, &rul);
        c.prepare(mgr, rul);
        ASSERT_EQ(mgr.LoadRul(c.pbCtrl, ScriptLines(c.script)), 0) << c.what;
        parsed.push_back(ScriptShape(rul) + " mode " + std::to_string(mgr.GetPbProc()) + "/" +
                         std::to_string(mgr.GetInstNum()));
    }
    cache.Clear();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CacheSong song;
        CArticRul rul(&song.model.Wrk(), nullptr);
        CArticLoadMgr mgr(&song.model.Wrk(), nullptr, &rul);
        c.prepare(mgr, rul);
        // Taken after prepare, because a load made there may store an entry of its own.
        const std::size_t before = cache.GetCount();
        ASSERT_EQ(mgr.LoadRul(c.pbCtrl, ScriptLines(c.script)), 0) << c.what;
        EXPECT_EQ(ScriptShape(rul) + " mode " + std::to_string(mgr.GetPbProc()) + "/" + std::to_string(mgr.GetInstNum()),
                  parsed[i])
            << c.what;
        // Exactly one more entry means the case did not hit an earlier one. The six cases and the
        // two preparing loads make at most 8 entries, below kMaxEntries of 16, so nothing is
        // dropped that would hide the growth.
        EXPECT_EQ(cache.GetCount(), before + 1) << c.what;
    }
    EXPECT_NE(parsed[0], parsed[1]);
    EXPECT_NE(parsed[0], parsed[2]);
}

TEST_F(ScriptCache, LoadsOnSeveralThreadsGetEqualIndependentScripts)
{
    const std::vector<std::string> fresh = RunScriptOnSong(kCachedScript);
    cache.Clear();
    constexpr int kThreads = 4;
    // Sized before the threads start; each thread then appends only to its own element, so the
    // results need no lock.
    std::vector<std::vector<std::string>> shapes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shapes, t] {
            for (int round = 0; round < 8; ++round) {
                CacheSong song;
                CArticRul rul(&song.model.Wrk(), nullptr);
                CArticLoadMgr mgr(&song.model.Wrk(), nullptr, &rul);
                // Even rounds use 480 and odd rounds 240, so every thread asks for both keys while
                // the others store or copy them.
                mgr.SetGrpTime(round % 2 == 0 ? 480 : 240);
                // A failed load adds no shape and is noticed after the join, when the count falls
                // short of 8.
                if (mgr.LoadRul(0, ScriptLines(kCachedScript)) == 0) shapes[t].push_back(ScriptShape(rul));
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(shapes[t].size(), 8u);
        // Round 5, for example, is compared with shapes[0][1], the first thread's first result for
        // 240.
        for (int round = 0; round < 8; ++round) EXPECT_EQ(shapes[t][round], shapes[0][round % 2]);
    }
    // Several threads may have missed and parsed at once, yet each of the two keys is kept once.
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(RunScriptOnSong(kCachedScript), fresh);
}

// An entry that holds another script's container than its key's (put there behind the loads'
// back): the audit reports it at the loads that copy it, and nothing for an entry a load made.
TEST_F(ScriptCache, AuditReportsAnEntryThatIsNotItsScriptsLoad)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    std::vector<std::string> other = kCachedScript;
    for (std::string& line : other)
        if (line == "#name:slideDown") line = "#name:slideOther";
    ASSERT_NE(other, kCachedScript);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        cache.Clear();
        RunScriptOnSong(kCachedScript);
        if (changed) {
            // The entry's key, as a fresh loader and container make it, and its outcome.
            CacheSong song;
            CArticRul fresh(&song.model.Wrk(), nullptr);
            // The key reads the init units of fresh, so it has to be built before CopyTo below
            // replaces them with those of the script. The values 0, 1 and 480 are the control
            // byte, mode and grouping time.
            const CArticRulScriptCache::Key key(ScriptLines(kCachedScript), 0, 1, 480, fresh);
            CArticRulScriptCache::Outcome outcome;
            // A hit proves that the key built by hand equals the one the loader made; it also
            // yields the outcome to store again.
            ASSERT_TRUE(cache.CopyTo(key, fresh, outcome));
            CArticRul loaded(&song.model.Wrk(), nullptr);
            CArticLoadMgr mgr(&song.model.Wrk(), nullptr, &loaded);
            ASSERT_EQ(mgr.LoadRul(0, ScriptLines(other)), 0);
            // Store leaves a kept key alone, so the true entry must go first. This also removes
            // the entry that loading the other script made.
            cache.Clear();
            cache.Store(key, loaded, outcome);
        }
        ASSERT_EQ(cache.GetCount(), 1u);
        qvtest::AuditCatch caught;
        // Each round takes a new loader and container, so the request reaches the cache instead of
        // being answered by a loader's own stamp; eight rounds give the audit a turn.
        for (int i = 0; i < 8; ++i) {
            CacheSong song;
            CArticRul rul(&song.model.Wrk(), nullptr);
            CArticLoadMgr mgr(&song.model.Wrk(), nullptr, &rul);
            ASSERT_EQ(mgr.LoadRul(0, ScriptLines(kCachedScript)), 0);
        }
        EXPECT_EQ(cache.GetCount(), 1u);  // every load copied the entry
        EXPECT_EQ(caught.Caught("CArticRulScriptCache"), changed) << caught.Caches();
    }
}
