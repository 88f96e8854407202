// Timed cases of the engine: the rule loop, per-note query and edit, the model's whole-song
// operations, rule loading and the work-data text. Each case reports the time per note (or per line) so that growth with size
// shows at a glance; cell_bytes and held_bytes are the heap the notes' cells keep after a run.
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpDebug.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulProc.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CQuorvelProc.h"
#include "testing/ExpStagedRun.h"
#include "testing/HostSongBuilder.h"
#include "testing/ServedDriver.h"
#include "testing/ServedHostSong.h"
#include "testing/SmfBytes.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticArrayCh.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CExString.h"
#include "work/CQVConvPrm.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qvtest::WrkModelBuilder;
using EvntList = qv::PtrList<CArticWrkEvnt>;

// One selected part track of count notes: a walking line with varied gates and velocities,
// four notes to the beat, a 4/4 bar.
std::unique_ptr<WrkModelBuilder> Channel(int count)
{
    auto b = std::make_unique<WrkModelBuilder>();
    b->TimeSig(0, 4, 2);
    CArticWrkBlk* blk = WrkModelBuilder::Blk(b->AddTrk(1));
    for (int i = 0; i < count; ++i) {
        const auto key = static_cast<std::uint8_t>(40 + (i * 7) % 36);
        const auto velo = static_cast<std::uint8_t>(60 + (i * 13) % 60);
        b->Note(blk, std::int64_t{i} * 120, key, 60 + (i * 11) % 100, velo);
    }
    b->Wrk().Renumber();
    return b;
}

void AddLines(qv::StringList& out, std::initializer_list<std::string> lines)
{
    for (const std::string& l : lines) out.AddTail(l);
}

// A rule set as scripts write them: neighbours, arithmetic on their members, a break step,
// a result that fires on a few notes (one in ten or fewer), one expression line.
void RealisticSet(qv::StringList& out, int no)
{
    const std::string n = std::to_string(no);
    AddLines(out, {"#set:" + n, "#name:rule" + n, "#dir:0", "#evnt1:_thisEvnt.Pre", "#evnt2:_thisEvnt.Next",
                   "#val1:_thisEvnt.Key - _evnt1.Key", "#val2:_evnt2.Time - _thisEvnt.Time - _thisEvnt.Dur",
                   "#val3:_val1 * 2 + _val2 / 10 + " + std::to_string(no % 9),
                   "#val4:_thisEvnt.Key - " + std::to_string(40 + no % 36), "#func1:CArticSrchBreak( _val4 )",
                   "#prob:(_thisEvnt.Velo - " + std::to_string(110 + no % 8) + ") / 100",
                   "#exp1:CArticExpTimeSft( 1{_thisEvnt}, _val3)", "", ""});
}

qv::StringList RealisticScript(int sets, int firstNo = 1)
{
    qv::StringList lines;
    for (int i = 0; i < sets; ++i) RealisticSet(lines, firstNo + i);
    return lines;
}

// One set whose value lines each read the one before.
qv::StringList ChainedScript(int count)
{
    qv::StringList lines;
    AddLines(lines, {"#set:1", "#name:chain", "#val1:_thisEvnt.Key"});
    for (int i = 2; i <= count; ++i)
        lines.AddTail("#val" + std::to_string(i) + ":_val" + std::to_string(i - 1) + " + 1");
    AddLines(lines, {"#prob:_val" + std::to_string(count) + " / 1000", "", ""});
    return lines;
}

// The host procedure as the loop sees it: files one expression event per line.
struct FilingProc : CArticRulProc {
    int LoadExpEvnt(const qv::ByteString&, std::uint32_t no, CArticRulExpTrkView*, CArticRulExpBlkView* blk) override
    {
        auto* expBlk = static_cast<CArticExpBlk*>(blk);
        expBlk->AddTail(new CArticExpEvnt(expBlk, no));
        return 0;
    }
    void StepProgress(int) override {}
};

// Reports a script that does not load, with the loader's messages.
bool Loaded(benchmark::State& state, int result)
{
    if (result == 0) return true;
    qv::StringList msgs;
    CArticErr::GetMsgStrList(msgs);
    for (const qv::ByteString& m : msgs) std::fprintf(stderr, "%s\n", m.c_str());
    state.SkipWithError("script did not load");
    return false;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void RuleLoop(benchmark::State& state, int sets, int firstNo)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    CArticWrk& wrk = model->Wrk();
    CArticRul rul{&wrk, nullptr};
    CArticLoadMgr loader{&wrk, nullptr, &rul};
    if (!Loaded(state, loader.LoadRul(0, RealisticScript(sets, firstNo)))) return;
    CArticExp exp;
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    FilingProc proc;
    mgr.SetProcDialog(&proc);
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mgr.ClearWrk(1);
        exp.Clear();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        benchmark::DoNotOptimize(mgr.Create());
        state.PauseTiming();
        held = HeapInUse() - before;
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.counters["held_bytes"] = static_cast<double>(held);
    CArticErr::Delete();
}

// The rule loop over one channel with 100 rule sets.
void BM_RuleLoop(benchmark::State& state)
{
    RuleLoop(state, 100, 1);
}
BENCHMARK(BM_RuleLoop)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// One set numbered 1 against one numbered 99,999: the cells a note keeps must not grow with the number.
void BM_RuleLoopSetNumber(benchmark::State& state)
{
    RuleLoop(state, 1, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_RuleLoopSetNumber)->Args({1750, 1})->Args({1750, 99999})->Unit(benchmark::kMillisecond);

// The rule loop over one channel with a script given as lines; the shared event array is emptied
// before each pass. The entries counter is the array's length after the last pass.
void ScriptOnChannel(benchmark::State& state, std::initializer_list<std::string> script)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    CArticWrk& wrk = model->Wrk();
    CArticRul rul{&wrk, nullptr};
    CArticLoadMgr loader{&wrk, nullptr, &rul};
    qv::StringList lines;
    AddLines(lines, script);
    if (!Loaded(state, loader.LoadRul(0, lines))) return;
    CArticExp exp;
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    FilingProc proc;
    mgr.SetProcDialog(&proc);
    for (auto _ : state) {
        state.PauseTiming();
        mgr.ClearWrk(1);
        exp.Clear();
        rul.ClearRulDataEvntArray();
        state.ResumeTiming();
        benchmark::DoNotOptimize(mgr.Create());
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.counters["entries"] = static_cast<double>(rul.GetTailElmNoRulDataEvnt() + 1);
    CArticErr::Delete();
}

// The rule loop with a set that fills the shared event array around every note (neighbours, a
// chord window, a tick window, the notes sounding with it) and reads members back. Nothing
// empties the array here, so it grows by about eight entries a note.
void BM_SharedArrayFill(benchmark::State& state)
{
    ScriptOnChannel(state, {"#set:1", "#name:fill", "#dir:0", "#val1:_thisEvnt.Time + 240",
                            "#func1:CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 3, &_val2)",
                            "#func2:CArticSrchPutArrayEvntChord( _thisEvnt, 60, &_val3)",
                            "#func3:CArticSrchPutArrayEvntAreaWrk( _thisEvnt.Time, _val1, &_val4)",
                            "#func4:CArticSrchPutArrayEvntHarmo( _thisEvnt, 0, &_val5)",
                            "#func5:CArticSrchGetArrayEvnt( 0, &_evnt1)",
                            "#func6:CArticSrchPutArrayEvntType( 1, -1, _evnt1)",
                            "#prob:_val2 / 1000000", "", ""});
}
BENCHMARK(BM_SharedArrayFill)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// The rule loop with the early scripts' chord registration and the later sets' read-back: each
// note collects a few neighbours, sorts and judges them, registers them as its chord and chord
// head, thins them, and a second set fetches the chord and head again.
void BM_ChordRegistration(benchmark::State& state)
{
    ScriptOnChannel(state, {"#set:1", "#name:chord", "#dir:0",
                            "#func1:CArticSrchClrAllArrayEvnt()",
                            "#func2:CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 3, &_val1)",
                            "#func3:CArticSrchSortArrayEvntRvsKey( &_val2)",
                            "#func4:CArticSrchEvaArrayEvntRng( 2, &_val3)",
                            "#func5:CArticSrchEvaArrayEvntType( 1, 480, &_val4)",
                            "#func6:CArticSrchGetArrayEvntAry( &_ary1, &_val5)",
                            "#func7:CArticSrchPutChordAry( _ary1, _ary1)",
                            "#func8:CArticSrchPutHarmoAryAry( _ary1, _ary1)",
                            "#func9:CArticSrchPutChordFirstAry( _ary1, _thisEvnt)",
                            "#func10:CArticSrchRmvArrayEvntChord( 0, 10, &_val6)",
                            "#prob:_val6 / 1000000", "", "",
                            "#set:2", "#name:read", "#dir:0",
                            "#func1:CArticSrchGetChord( _thisEvnt, &_ary1, &_val1)",
                            "#func2:CArticSrchGetHarmo( _thisEvnt, &_ary2, &_val2)",
                            "#func3:CArticSrchGetChordFirst( _thisEvnt, &_evnt1)",
                            "#prob:_val1 / 1000000", "", ""});
}
BENCHMARK(BM_ChordRegistration)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A stage that asks for the notes around each note and then changes that note's gate.
void BM_AreaQueryAndEdit(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    CArticWrk& wrk = model->Wrk();
    std::vector<CArticWrkEvnt*> order;
    for (CArticWrkEvnt* e = wrk.GetFirstEvntInEvntPosArray(1); e;
         e = wrk.GetWrkNextEvntInEvntPosArray(e->GetEvntNo(), 1))
        order.push_back(e);
    std::int64_t delta = 1;
    for (auto _ : state) {
        std::size_t found = 0;
        for (CArticWrkEvnt* e : order) {
            EvntList list;
            wrk.GetAreaWrkEvntInEvntPosArray(e->GetTime() - 240, e->GetTime() + 240, 1, &list);
            found += static_cast<std::size_t>(list.GetCount());
            e->SetGateTime(e->GetGateTime() + delta);
        }
        delta = -delta;
        benchmark::DoNotOptimize(found);
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_AreaQueryAndEdit)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A controller swell and a pitch bend drawn under every note (eleven points each), as the
// note-anchored curve expressions do: curve pipelines inserting into a growing block.
// held_per_event is the heap the pipelines' new events keep, per event.
void BM_CurvePipelines(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    std::size_t events = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = Channel(notes);
        CArticWrk& wrk = model->Wrk();
        CArticWrkBlk* blk = model->Blk(wrk.Get(1));
        const int before = blk->GetCount();
        const std::size_t heapBefore = HeapInUse();
        state.ResumeTiming();
        for (int i = 0; i < notes; ++i) {
            const std::int64_t t = std::int64_t{i} * 120;
            CArticWrkUtil::CreContCcCrv(&wrk, blk, 1, 1, 0, 0, t, t + 100, t + 100, 0xB0, 11, 0, -20, 8, 10);
            CArticWrkUtil::CrePitchCrv(&wrk, blk, 1, 1, 0, 0, t, t + 100, t + 100, 0xE0, 0, 500, -8, 10);
        }
        state.PauseTiming();
        events = static_cast<std::size_t>(blk->GetCount());
        const std::size_t made = events - static_cast<std::size_t>(before);
        held = made ? (HeapInUse() - heapBefore) / made : 0;
        model.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["held_per_event"] = static_cast<double>(held);
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_CurvePipelines)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// The guitar scripts' template curves under every note: a vibrato cycle of pitch bend repeated
// over the note (held to its end) and an expression glide stretched over it, pasted from
// in-memory templates as the template-file expressions paste them.
void BM_TemplateCurves(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    EvntList vib;
    EvntList glide;
    std::vector<std::unique_ptr<CArticWrkEvnt>> owned;
    const auto point = [&](EvntList& list, std::uint8_t status, std::int64_t t, int v) {
        auto e = std::make_unique<CArticWrkEvnt>();
        e->SetStatus(status);
        e->SetTime(t, 0);
        if (status == 0xB0) {
            e->SetPost1(11);
            e->SetPost2(static_cast<std::uint8_t>(v));
        } else {
            e->SetPost1(static_cast<std::uint8_t>((v + 8192) & 0x7F));
            e->SetPost2(static_cast<std::uint8_t>((v + 8192) >> 7));
        }
        list.AddTail(e.get());
        owned.push_back(std::move(e));
    };
    for (const auto& [t, v] : {std::pair{0, 0}, {15, 256}, {30, 0}, {45, -256}, {60, 0}}) point(vib, 0xE0, t, v);
    for (const auto& [t, v] : {std::pair{0, 64}, {30, 58}, {60, 48}, {90, 34}, {120, 16}}) point(glide, 0xB0, t, v);
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        auto model = Channel(notes);
        CArticWrk& wrk = model->Wrk();
        CArticWrkBlk* blk = model->Blk(wrk.Get(1));
        state.ResumeTiming();
        for (int i = 0; i < notes; ++i) {
            const std::int64_t t = std::int64_t{i} * 120;
            CArticWrkUtil::CreFileSmfContPbEg2(&wrk, blk, t, t + 110, &vib, 0x24, 30, 0, 100, 0, 100);
            CArticWrkUtil::CreFileSmfContCc2(&wrk, blk, t, t + 110, &glide, 0x2C, 11, 70);
        }
        state.PauseTiming();
        events = static_cast<std::size_t>(blk->GetCount());
        model.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_TemplateCurves)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// The model's whole-song operations on two interleaved parts of half the notes each:
// renumbering, sorting every block after one event moved to the end, merging the parts into
// one block and copying the model.
void BM_ModelOperations(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<WrkModelBuilder>();
        b->TimeSig(0, 4, 2);
        CArticWrkBlk* first = WrkModelBuilder::Blk(b->AddTrk(1));
        CArticWrkBlk* second = WrkModelBuilder::Blk(b->AddTrk(2));
        for (int i = 0; i < notes / 2; ++i) {
            b->Note(first, std::int64_t{i} * 240, static_cast<std::uint8_t>(40 + i % 40), 100);
            b->Note(second, std::int64_t{i} * 240 + 120, static_cast<std::uint8_t>(50 + i % 30), 100);
        }
        CArticWrk& wrk = b->Wrk();
        state.ResumeTiming();
        wrk.Renumber();
        first->Get(0)->SetTime(std::int64_t{notes} * 240, 0);
        wrk.SortTrkList();
        wrk.MergeBlk();
        CArticWrk copy;
        copy = wrk;
        benchmark::DoNotOptimize(copy.GetEvntNum());
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModelOperations)->Arg(7000)->Arg(28000)->Arg(50000)->Unit(benchmark::kMillisecond);

void LoadScript(benchmark::State& state, const qv::StringList& lines)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    auto model = Channel(1);
    for (auto _ : state) {
        CArticRul rul{&model->Wrk(), nullptr};
        CArticLoadMgr loader{&model->Wrk(), nullptr, &rul};
        if (!Loaded(state, loader.LoadRul(0, lines))) break;
    }
    state.counters["per_line"] = benchmark::Counter(lines.GetCount(), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    CArticErr::Delete();
}

// Loading 100 rule sets.
void BM_LoadRuleSets(benchmark::State& state)
{
    LoadScript(state, RealisticScript(100));
}
BENCHMARK(BM_LoadRuleSets)->Unit(benchmark::kMillisecond);

// Loading one set of chained value lines (a chain above CArticRulVarGraph::kMaxValChain links
// is refused, so the largest case stays just below it).
void BM_LoadChainedScript(benchmark::State& state)
{
    LoadScript(state, ChainedScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadChainedScript)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain of subroutines, each calling the one before it, and a set calling the last.
qv::StringList SubChainScript(int depth)
{
    qv::StringList lines;
    AddLines(lines, {"#sub:1", "#in1:_val1", "#val2:_val1 + 1", "#out1:_val2", "", ""});
    for (int i = 2; i <= depth; ++i)
        AddLines(lines, {"#sub:" + std::to_string(i), "#in1:_val1",
                         "#sub" + std::to_string(i - 1) + "(_val1, &_val2)", "#out1:_val2", "", ""});
    AddLines(lines, {"#set:1", "#name:chain", "#val1:_thisEvnt.Key",
                     "#sub" + std::to_string(depth) + "(_val1, &_val2)", "#prob:_val2 / 1000", "", ""});
    return lines;
}

// Loading a chain of subroutines: every call line and header looks its number up.
void BM_LoadSubChain(benchmark::State& state)
{
    LoadScript(state, SubChainScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadSubChain)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The work-data text of a whole model.
void BM_WorkDataText(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    for (auto _ : state) {
        qv::StringList out;
        benchmark::DoNotOptimize(model->Wrk().GetStrList(out, 0, 0));
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorkDataText)->Arg(28000)->Unit(benchmark::kMillisecond);

// The expression tree of one channel, three trace expressions per note: the tree copied into
// another, flattened into one block, sorted by the registry's class names with re-linking, and
// listed.
void BM_ExpTree(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    CArticWrkTrk* wrkTrk = model->Wrk().Get(1u);
    CArticExp tree;
    auto* trk = new CArticExpTrk(&tree, 1, 0, 0);
    tree.AddTail(trk);
    trk->SetWrkTrk(wrkTrk);
    auto* blk = new CArticExpBlk(trk, 0);
    trk->AddTail(blk);
    blk->SetWrkBlk(WrkModelBuilder::Blk(wrkTrk));
    std::uint32_t no = 0;
    for (CArticWrkEvnt* e : qvtest::Events(WrkModelBuilder::Blk(wrkTrk))) {
        EvntList targets;
        targets.AddTail(e);
        blk->AddTail(new CArticExpDebug_i2(blk, no++, &targets, "Pg", 1));
        blk->AddTail(new CArticExpDebug_i(blk, no++, &targets, 2));
        blk->AddTail(new CArticExpDebug_d(blk, no++, &targets, 0.5));
    }
    qv::StringList names;
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) names.AddTail(std::string(CArticExpUtil::GetEntry(i)->name));
    for (auto _ : state) {
        CArticExp copy;
        CArticExpUtil::CopyExp(&tree, &copy, &model->Wrk());
        CArticExpBlk flat(nullptr, 0);
        copy.CopyExp(&flat);
        flat.SortExp(names, &model->Wrk());
        qv::StringList out;
        benchmark::DoNotOptimize(copy.GetStrList(out));
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExpTree)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// Per iteration: the lines read into a fresh expression tree as the rule loop hands them over,
// then the four stages run on the channel's model.
void LoadAndRunStages(benchmark::State& state, WrkModelBuilder& model, const std::vector<std::string>& lines,
                      int notes)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    for (auto _ : state) {
        CArticExp exp;
        CArticRul rul(&model.Wrk(), nullptr);
        CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
        loader.CheckExp();
        CArticExpTrk* trk = exp.Get(1u);
        CArticExpBlk* blk = trk->Get(0u);
        std::uint32_t no = 0;
        for (const std::string& l : lines) {
            CExString text(l);
            loader.LoadExpEvnt(text, no++, trk, blk);
        }
        qvtest::ExpStagedRun run(model.Wrk(), exp);
        benchmark::DoNotOptimize(run.Mid().GetEvntNum());
    }
    CArticErr::Delete();
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// The expressions of one channel on their road: per note a created note, a trace line and, on
// every fourth note, a deletion and a slur by gate, read as the rule loop hands them over,
// copied by the front onto the intermediate model, re-linked and run through the four stages.
void BM_ExpLoadAndStages(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    std::vector<std::string> lines;
    std::uint32_t prev = 0;
    for (CArticWrkEvnt* e : qvtest::Events(WrkModelBuilder::Blk(model->Wrk().Get(1u)))) {
        const std::string w = std::to_string(e->GetEvntNo());
        lines.push_back("CArticExpCreNote(1{:w" + w + "},0,-30,20,70,50)");
        lines.push_back("CArticExpDebug_i2(1{:w" + w + "},\"Pg\",3)");
        if (e->GetEvntNo() % 4 == 3) {
            lines.push_back("CArticExpDel(1{:w" + w + "})");
            lines.push_back("CArticExpArraySlurDur(2{:w" + std::to_string(prev) + ",:w" + w + "},0,5)");
        }
        prev = e->GetEvntNo();
    }
    LoadAndRunStages(state, *model, lines, notes);
}
BENCHMARK(BM_ExpLoadAndStages)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// The note joins of one channel: of every three notes the second joined to the first, in turn
// by a legato by pitch bend, a tie, a guitar bend and a guitar slide (the built-in scripts'
// Types), read as the rule loop hands them over and run through the four stages.
void BM_NoteJoins(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    auto model = Channel(notes);
    std::vector<std::string> lines;
    std::string prev;
    int i = 0;
    for (CArticWrkEvnt* e : qvtest::Events(WrkModelBuilder::Blk(model->Wrk().Get(1u)))) {
        const std::string w = std::to_string(e->GetEvntNo());
        if (i++ % 3 == 1) {
            const std::string pair = "(2{:w" + prev + ",:w" + w + "},";
            switch (i / 3 % 4) {
            case 0: lines.push_back("CArticExpArraySlurPb" + pair + "3)"); break;
            case 1: lines.push_back("CArticExpArrayTie" + pair + "15)"); break;
            case 2: lines.push_back("CArticExpPitchGtrBend" + pair + "3,-60,0,3,3,10)"); break;
            default: lines.push_back("CArticExpPitchGtrSlide" + pair + "3,-60,0,3,3,1)"); break;
            }
        }
        prev = w;
    }
    LoadAndRunStages(state, *model, lines, notes);
}
BENCHMARK(BM_NoteJoins)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// The song host side of a channel: count notes appended to one block as the SMF reader appends
// them (time order, a chord of two on every beat), each note's time converted to real time and
// to measure, beat and tick over a conductor block of tempo and meter changes, then the whole
// song deleted.
void BM_HostBlockFillAndTimes(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        qvtest::HostSongBuilder song;
        for (int i = 0; i < 16; ++i) {
            song.Tempo(i * 15360, 400000 + 20000 * static_cast<std::uint32_t>(i));
            song.TimeSig(i * 15360, static_cast<std::uint8_t>(3 + i % 3), 2);
        }
        song.BuildMaps();
        CBlock* blk = song.AddBlock(song.AddTrack(0), 0, 0);
        std::int64_t sum = 0;
        for (int i = 0; i < notes; ++i) {
            const std::int32_t t = (i / 2) * 240;
            song.Note(blk, t, 0, static_cast<std::uint8_t>(40 + i % 36), 200);
            MeasureBeatTick mbt;
            song.Doc().GetMeterMap().TickToMeasure(t, mbt);
            sum += song.Doc().TickToRealTime(t) + mbt.measure;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostBlockFillAndTimes)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A write-back as the engine makes it under the host lock: inside one undo group the source
// block is removed, a new block inserted and count notes inserted into it in time order (each
// recorded for undo); then the group is undone and redone.
void BM_HostWriteBackUndoRedo(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CQuorvelDoc doc;
        doc.EmptyDocument();
        const qv::Position track = doc.GetTrackList().FindIndex(10);
        BlockInfo info;
        doc.BeginUndoGroup("source");
        const qv::Position source = doc.InsertBlock(track, info, 0, 0);
        doc.EndUndoGroup();

        doc.BeginUndoGroup("write-back");
        doc.RemoveBlock(track, source);
        const qv::Position block = doc.InsertBlock(track, info, 0, 0);
        for (int i = 0; i < notes; ++i) {
            const SongEventRecord rec = qvtest::HostSongBuilder::ShortRecord(
                kSongNoteOn, (i / 2) * 240, 0, static_cast<std::uint8_t>(40 + i % 36), 100, 64, 0, 200);
            doc.InsertEvent(track, block, rec, 0, 0);
        }
        doc.EndUndoGroup();
        doc.Undo();
        doc.Redo();
        benchmark::DoNotOptimize(doc.GetUndoIndex());
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostWriteBackUndoRedo)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A format-1 song of count notes at division 480: a tempo track and sixteen channel tracks with
// a program change, a control change every fourth note and overlapping notes.
qvtest::Bytes HostBenchSong(int notes)
{
    qvtest::SmfBytes smf;
    smf.Header(1, 17, 480).Track(qvtest::TrackBytes().Tempo(0, 500000).TimeSig(0, 4, 2).End(0));
    const int perTrack = notes / 16;
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        qvtest::TrackBytes track;
        track.Program(0, ch, ch);
        for (int i = 0; i < perTrack; ++i) {
            const auto t = static_cast<std::uint32_t>(i * 120);
            if (i % 4 == 0) track.Control(t, ch, 11, static_cast<std::uint8_t>(i % 128));
            track.NoteOn(t, ch, static_cast<std::uint8_t>(40 + i % 40), 100);
            if (i > 0) track.NoteOff(t, ch, static_cast<std::uint8_t>(40 + (i - 1) % 40), 64);
        }
        track.NoteOff(static_cast<std::uint32_t>(perTrack * 120), ch, static_cast<std::uint8_t>(40 + (perTrack - 1) % 40), 64);
        smf.Track(track.End(static_cast<std::uint32_t>(perTrack * 120)));
    }
    return smf.Data();
}

// Reading the song's bytes into a new document.
void BM_HostReadSong(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const qvtest::Bytes song = HostBenchSong(notes);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        state.ResumeTiming();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        benchmark::DoNotOptimize(mgr.ReadSong(song.data(), song.size(), header));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostReadSong)->Arg(28000)->Unit(benchmark::kMillisecond);

// Writing the read song back as bytes.
void BM_HostWriteSong(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const qvtest::Bytes song = HostBenchSong(notes);
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    CDataManager mgr(doc.get());
    SongFileHeader header;
    mgr.ReadSong(song.data(), song.size(), header);
    CQVConvPrm request;
    for (auto _ : state) {
        std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
        benchmark::DoNotOptimize(mgr.WriteSong(buffer, length, request));
        std::free(buffer);
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostWriteSong)->Arg(28000)->Unit(benchmark::kMillisecond);

// The engine reading a channel through the host services: count notes (a control change on
// every beat) in a block of a track without fixed channel, walked event by event through the
// facade as the editor bridge reads them, then the song's channel and voice scan.
void BM_HostServiceWalkAndScan(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    qvtest::ServedHostSong song;
    CTrack* trk = song.AddTrack(11, -1);
    CBlock* blk = song.b.AddBlock(trk, 0, 0);
    for (int i = 0; i < notes; ++i) {
        const std::int32_t t = (i / 2) * 240;
        if (i % 8 == 0) song.b.Cc(blk, t, static_cast<std::uint32_t>(i % 3), 7, 100);
        song.b.Note(blk, t, static_cast<std::uint32_t>(i % 3), static_cast<std::uint8_t>(40 + i % 36), 200);
    }
    _MPPOSITION pos{song.b.PosOf(trk), qvtest::HostSongBuilder::PosOf(trk, blk), nullptr};
    for (auto _ : state) {
        MpInfoBuffer buf;
        MpClear(buf);
        qv::Position next = nullptr;
        std::int64_t sum = 0;
        qv::HResult r = song.facade.GetFirst(&pos, MP_LEVEL_EVENT, &buf, &next, 0x3F0FFF);
        while (qv::Succeeded(r) && pos.event) {
            sum += buf.event.time;
            MpFreeEventData(buf.event);
            if (!next) break;
            MpClear(buf);
            r = song.facade.GetNext(&pos, MP_LEVEL_EVENT, &buf, &next, 0x3F0FFF);
        }
        CArticArrayCh channels;
        int count = 0;
        channels.ScanClientCh(&song.facade, 0, 1 << 30, &count);
        benchmark::DoNotOptimize(sum + count);
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostServiceWalkAndScan)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// One channel's whole conversion as the library runs it: a format-0 song of count notes on
// channel 3 read into a document whose channel blocks are selected, then the driver's run with
// 100 rule sets (preparation, rule loading, the rule loop, the staged conversion, the write-back
// and the room before the first note). Reading the song is not timed.
void BM_ChannelConversion(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    qvtest::TrackBytes track;
    track.Tempo(0, 500000);
    for (int i = 0; i < notes; ++i) {
        const auto t = static_cast<std::uint32_t>(960 + i * 120);
        const auto key = static_cast<std::uint8_t>(40 + (i * 7) % 36);
        track.NoteOn(t, 3, key, static_cast<std::uint8_t>(60 + (i * 13) % 60));
        track.NoteOff(t + static_cast<std::uint32_t>(60 + (i * 11) % 50), 3, key);
    }
    const qvtest::Bytes smf =
        qvtest::SmfBytes().Header(0, 1, 480).Track(track.End(static_cast<std::uint32_t>(960 + notes * 120))).Data();
    GetQuorvelApp().InitInstance();
    CQuorvelProc proc;
    proc.PresetPreference();
    CQVConvPrm& prm = proc.GetConvPrm();
    prm.m_ch = 3;
    prm.m_program = 25;
    const qv::StringList script = RealisticScript(100);
    for (const qv::ByteString& line : script) prm.GetRulLineList()->AddTail(line);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = CQuorvelDoc::Create();
        CDataManager data(doc.get());
        SongFileHeader header;
        data.ReadSong(smf.data(), smf.size(), header);
        doc->SelectChannelBlocks(3);
        proc.SetManager(doc->GetKPXManager());
        proc.SetCoreMN(true);
        CArticErr::DispErrDlg(0);
        state.ResumeTiming();
        if (proc.Run(doc.get()) != 0) {
            state.SkipWithError(proc.GetErrorText().c_str());
            break;
        }
        state.PauseTiming();
        proc.SetManager(nullptr);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChannelConversion)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// One channel of the song into the work model with its clean-up and voice set-up, as the
// driver's preparation runs it: notes with a controller after every fourth.
void BM_HostToWork(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    qvtest::DrivenHostSong song;
    song.b.Tempo(0, 500000);
    CTrack* t = song.AddTrack(11, 0);
    CBlock* blk = song.b.AddBlock(t, 0, notes * 240 + 960);
    song.b.Short(blk, 0x200, 0, 0, 5);
    for (int i = 0; i < notes; ++i) {
        song.b.Note(blk, 240 + i * 240, 0, static_cast<std::uint8_t>(60 + i % 12), 200);
        if (i % 4 == 0) song.b.Cc(blk, 250 + i * 240, 0, 11, static_cast<std::uint8_t>(i % 128));
    }
    song.b.Select(t, blk);
    song.b.BuildMaps();
    CArticEditorMgr::PosList sel;
    sel.AddTail(new CArticPos(song.b.PosOf(t), qvtest::HostSongBuilder::PosOf(t, blk), nullptr));
    song.mgr.SetSelMode(0);
    song.mgr.SetSelectBlkPosList(&song.facade, &sel);
    song.mgr.SetBlkPosList();
    CArticWrk wrk;
    for (auto _ : state) {
        const int r = CArticEditorUtil::ConvWrk_ch(&song.facade, &sel, 1, 1, 0, 0, 10, 0, &wrk, 0, song.driver.prm, 1,
                                                   0, 0, 240);
        benchmark::DoNotOptimize(r);
    }
    CArticEditorMgr::ClearPosList(&sel);
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostToWork)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

} // namespace

// The bench runs as the program does: its folder is the current folder, Lib/ beside it, and the
// heap at its defaults. Every case runs untimed first (--benchmark_min_warmup_time, which a flag
// given on the command line overrides), so that no case's figure depends on the cases run before
// it; the first conversion of a process is timed by the ...First cases of SongConversionBench.cpp
// in a fresh process (BenchMain.h), which this main serves too.
int main(int argc, char** argv)
{
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The folder of songs of the song-file cases, taken from the folder the bench started in.
    if (const char* songs = std::getenv(kSongFolderVariable))
        setenv(kSongFolderVariable, std::filesystem::absolute(songs).c_str(), 1);
    std::filesystem::current_path(folder);
    CArticLoadMgr::PlugRulEngine();
    if (argc == 2 && std::string_view(argv[1]).substr(0, kFreshFlag.size()) == kFreshFlag)
        return runFreshConversions(std::string_view(argv[1]).substr(kFreshFlag.size()));
    std::vector<char*> args(argv, argv + argc);
    std::string warmUp = "--benchmark_min_warmup_time=0.01";
    args.insert(args.begin() + 1, warmUp.data());
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
