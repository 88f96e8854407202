// The built-in rule scripts on the static engine: each loads without error; on a model made from
// its own parameter tables every rule set with expression lines hands lines over, the load
// manager reads every line with its class's loader, and the staged road runs them.
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "base/Cp932.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulProc.h"
#include "search/CArticSrchUtil.h"
#include "testing/ExpStagedRun.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The host procedure as the conversion driver will be: every line goes to the load manager's
// expression-line reader. A line counts as refused when it names no built class or
// when the reader builds nothing from it (the reader records its refusal and goes on).
struct CheckingProc : CArticRulProc {
    CArticLoadMgr* mgr = nullptr;
    std::vector<std::string> refused;
    int lines = 0;
    int loaded = 0;

    int LoadExpEvnt(const qv::ByteString& line, std::uint32_t no, CArticRulExpTrkView* trk, CArticRulExpBlkView* blk) override
    {
        ++lines;
        const std::string text = line;
        const std::string name = text.substr(0, text.find('('));
        const CArticExpUtil::Entry* entry = CArticExpUtil::Find(name);
        auto* expBlk = static_cast<CArticExpBlk*>(blk);
        const int before = expBlk ? expBlk->GetCount() : 0;
        CExString copy(line);
        if (!entry || !entry->desc || mgr->LoadExpEvnt(copy, no, static_cast<CArticExpTrk*>(trk), expBlk) != 0 ||
            !expBlk || expBlk->GetCount() != before + 1) {
            refused.push_back(text);
            return 1;
        }
        ++loaded;
        return 0;
    }
    void StepProgress(int) override {}
};

// Notes which set handed lines over.
struct RecordingLoop : CArticCreExpMgr {
    using CArticCreExpMgr::CArticCreExpMgr;
    std::map<std::uint32_t, int> handed;  // set number -> notes with lines

    int SetPrmExpLinesOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo, std::span<CArticRulExpLine> lines,
                                int master) override
    {
        if (!lines.empty()) ++handed[setNo];
        return CArticCreExpMgr::SetPrmExpLinesOnWrkEvnt(evnt, setNo, lines, master);
    }
};

// One phrase per set of the plan with expression lines (or, with reserves, per reserve row too): a
// previous note, the note the set reacts to and the next note (that pair repeated as often as the
// trigger asks), spaced, stepped and placed as the set's trigger says (4/4, 480 ticks a quarter, a grouping time of 480).
// Returns each set's own note by set number.
std::map<std::uint32_t, CArticWrkEvnt*> addPhrases(qvtest::WrkModelBuilder& model, CArticWrkBlk* blk,
                                                   const RuleScriptPlan& plan, bool reserves = false)
{
    std::map<std::uint32_t, CArticWrkEvnt*> own;
    std::int64_t t = 0;
    for (const RuleSetPlan& set : plan.sets) {
        if (!set.emits && !(reserves && set.reserve)) continue;
        const RuleSetTrigger& g = set.trigger;
        const int key = g.key >= 0 ? g.key : 60;
        if (g.leadIn) {
            for (const TriggerNote& n : triggerLeadIn())
                model.Note(blk, t + n.at, std::uint8_t(n.key), n.dur, std::uint8_t(n.velo));
            t += kTriggerLeadInSpan;
        }
        if (g.beat >= 0) {
            static const int kOffset[4] = {0, 480, 720, 600};  // into a bar
            t = (t + g.pre + 1919) / 1920 * 1920 + kOffset[g.beat] - g.pre;
        }
        if (g.hashMod > 0)
            while (((t + g.pre) / 480 * 7 + key * 13) % g.hashMod != g.hash) t += 480;
        model.Note(blk, t, 60, 120, std::uint8_t(g.preVelo));
        t += g.pre;
        own[std::uint32_t(set.no)] = model.Note(blk, t, std::uint8_t(key), g.dur, std::uint8_t(g.velo));
        model.Note(blk, t + g.gap, std::uint8_t(std::clamp(key + g.step, 1, 127)), g.nextDur, 100);
        for (int i = 1; i <= g.repeats; ++i) {
            t += 2 * g.gap;
            model.Note(blk, t, std::uint8_t(key), g.dur, std::uint8_t(g.velo));
            model.Note(blk, t + g.gap, std::uint8_t(std::clamp(key + g.step, 1, 127)), g.nextDur, 100);
        }
        // The next phrase starts a bar after this one's notes: a long note rings no later one.
        t += std::max(g.gap, g.dur) + 1920;
    }
    return own;
}

using qvtest::FirstError;

struct RuleScriptsOnTheEngine : qvtest::ScriptEngineTest {};

} // namespace

TEST_F(RuleScriptsOnTheEngine, EmptyLineIsTheCommentOfTheChangePcVoices)
{
    const RuleFileList list;
    const RuleFile* empty = list.Find("Empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->GetLines().size(), 1);
    const QByteArray& line = empty->GetLines().front();
    EXPECT_EQ(qv::Cp932::ToUtf8(qv::ByteString(line.constData(), std::size_t(line.size()))),
              "; PC変更のみのための空のアルゴリズム\t2017/9/12");
    EXPECT_EQ(qv::Cp932::FromUtf8("; PC変更のみのための空のアルゴリズム\t2017/9/12"), line.toStdString());
}

struct EachScript : RuleScriptsOnTheEngine, ::testing::WithParamInterface<const char*> {};

TEST_P(EachScript, LoadsWithoutErrorAndEverySetWithLinesFires)
{
    const RuleFileList list;
    const RuleFile* file = list.Find(GetParam());
    ASSERT_NE(file, nullptr);
    const RuleScriptPlan plan = ruleScriptPlan(GetParam());

    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    CArticWrkTrk* trk = model.AddTrk(1);
    addPhrases(model, qvtest::WrkModelBuilder::Blk(trk), plan);

    CArticExp exp;
    CArticRul rul(&model.Wrk(), nullptr);
    CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
    qv::StringList lines;
    for (const QByteArray& line : file->GetLines()) lines.AddTail(line.toStdString());
    ASSERT_EQ(loader.LoadRul(0, lines), 0) << FirstError();
    ASSERT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
    EXPECT_EQ(rul.GetCount(), plan.setCount);
    EXPECT_EQ(rul.GetSubCount(), plan.subCount);

    RecordingLoop loop(&model.Wrk(), &exp, &rul);
    CheckingProc proc;
    proc.mgr = &loader;
    loop.SetProcDialog(&proc);
    EXPECT_EQ(loop.Create(), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
    EXPECT_GT(proc.lines, 0);
    // Every line is read by its class's own loader.
    EXPECT_EQ(proc.refused, std::vector<std::string>{});
    EXPECT_EQ(proc.loaded, proc.lines);
    EXPECT_EQ(exp.GetCount(), 2);
    std::vector<std::string> silent;
    for (const RuleSetPlan& set : plan.sets)
        if (set.emits && !set.needsPlan && loop.handed[std::uint32_t(set.no)] == 0)
            silent.push_back(set.name.toStdString());
    EXPECT_EQ(silent, std::vector<std::string>{});
    RecordProperty("lines", proc.lines);

    // The staged road: every step succeeds; the planned velocities and gates are committed. A
    // kit's deleted notes are gone from the intermediate model, its flams come on top.
    if (plan.family == RuleFamily::Debug) return;
    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
    // Notes as (time, key, velocity, gate) before and after the stages.
    auto notes = [](CArticWrk& wrk) {
        std::multiset<std::tuple<std::int64_t, int, int, std::int64_t>> out;
        for (qv::Position p = wrk.GetHeadPos(); p;) {
            CArticWrkTrk* trk = wrk.GetNext(p);
            if (!trk || trk->GetTrkNo() == 0) continue;
            for (int b = 0; b < trk->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(trk->Get(b)))
                    if ((e->GetStatus() & 0xF0) == 0x90)
                        out.insert({e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime()});
        }
        return out;
    };
    if (plan.family != RuleFamily::Kit) {
        EXPECT_NE(notes(model.Wrk()), notes(run.Mid())) << "planned velocities and gates committed";
        return;
    }
    std::multiset<int> before, after;
    auto keys = [](CArticWrk& wrk, std::multiset<int>& out) {
        for (qv::Position p = wrk.GetHeadPos(); p;) {
            CArticWrkTrk* trk = wrk.GetNext(p);
            if (!trk || trk->GetTrkNo() == 0) continue;
            for (int b = 0; b < trk->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(trk->Get(b)))
                    if ((e->GetStatus() & 0xF0) == 0x90) out.insert(e->GetPost1());
        }
    };
    keys(model.Wrk(), before);
    keys(run.Mid(), after);
    std::set<int> deleted;
    for (const RuleSetPlan& set : plan.sets)
        if (set.name.startsWith("DeleteKey")) deleted.insert(set.trigger.key);
    for (int key = 0; key < 128; ++key) {
        if (deleted.count(key)) {
            EXPECT_EQ(after.count(key), 0u) << "deleted key " << key;
        } else {
            EXPECT_GE(after.count(key), before.count(key)) << "key " << key;
        }
    }
    std::size_t kept = before.size();
    for (int key : deleted) kept -= before.count(key);
    const bool flams = std::any_of(plan.sets.begin(), plan.sets.end(),
                                   [](const RuleSetPlan& set) { return set.name.startsWith("SnareFlam"); });
    if (flams) {
        EXPECT_GT(after.size(), kept);
    }
}

// Reserve rows emit nothing themselves: each fires (its result is above 0) on the note of the
// phrase its trigger describes.
TEST_F(RuleScriptsOnTheEngine, EveryReserveRowFiresOnItsTrigger)
{
    // A guitar, a bass, strings, a vocal group and a kit.
    for (const char* name : {"01", "18", "49_1", "L96_01", "127_08_18_1"}) {
        SCOPED_TRACE(name);
        CArticErr::Clear();
        const RuleFileList list;
        const RuleFile* file = list.Find(name);
        ASSERT_NE(file, nullptr);
        const RuleScriptPlan plan = ruleScriptPlan(name);
        qvtest::WrkModelBuilder model;
        model.TimeSig(0, 4, 4);
        CArticWrkTrk* trk = model.AddTrk(1);
        const auto own = addPhrases(model, qvtest::WrkModelBuilder::Blk(trk), plan, true);

        CArticExp exp;
        CArticRul rul(&model.Wrk(), nullptr);
        CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
        loader.SetGrpTime(480);
        qv::StringList lines;
        for (const QByteArray& line : file->GetLines()) lines.AddTail(line.toStdString());
        ASSERT_EQ(loader.LoadRul(0, lines), 0) << FirstError();
        CArticCreExpMgr loop(&model.Wrk(), &exp, &rul);
        CheckingProc proc;
        proc.mgr = &loader;
        loop.SetProcDialog(&proc);
        EXPECT_EQ(loop.Create(), 0);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();

        std::vector<std::string> silent;
        int reserves = 0;
        for (const RuleSetPlan& set : plan.sets) {
            if (!set.reserve) continue;
            ++reserves;
            const auto it = own.find(std::uint32_t(set.no));
            if (it == own.end() || !(it->second->GetProb(std::uint32_t(set.no)) > 0))
                silent.push_back(set.name.toStdString());
        }
        EXPECT_GT(reserves, 0);
        EXPECT_EQ(silent, std::vector<std::string>{});
        EXPECT_EQ(proc.refused, std::vector<std::string>{});
    }
}

std::vector<const char*> scriptsButEmpty()
{
    std::vector<const char*> names;
    for (const char* name : RuleFileNames)
        if (std::string(name) != "Empty") names.push_back(name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EachScript, ::testing::ValuesIn(scriptsButEmpty()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string("s") + info.param;
                             return name;
                         });

// Every "#funcN:" line of every built-in script names a bound search step exactly.
TEST(BuiltInScripts, EveryFuncLineNamesABoundStep)
{
    const RuleFileList list;
    ASSERT_GT(list.GetCount(), 0);
    std::vector<std::string> unmatched;
    int seen = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        for (const QByteArray& bytes : list.Get(i)->GetLines()) {
            const std::string line = bytes.toStdString();
            if (line.rfind("#func", 0) != 0) continue;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos || line.find_first_not_of("0123456789", 5) != colon) continue;
            std::string name = line.substr(colon + 1, line.find('(', colon) - colon - 1);
            name.erase(name.find_last_not_of(" \t") + 1);
            ++seen;
            int in = 0, out = 0;
            if (CArticSrchUtil::GetArgmentInfo(qv::ByteString(name), &in, nullptr, &out, nullptr) != 0)
                unmatched.push_back(name);
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(unmatched, std::vector<std::string>{});
}
