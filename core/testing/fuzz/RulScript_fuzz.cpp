// Fuzz target: a rule script (one line per '\n') loaded by the load manager and run by the rule
// loop over a small two-track model, the way a conversion runs one channel.
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulProc.h"
#include "testing/FuzzInput.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The host procedure as the loop sees it: files an expression event for every line.
struct FilingProc : CArticRulProc {
    int LoadExpEvnt(const qv::ByteString&, std::uint32_t no, CArticRulExpTrkView*, CArticRulExpBlkView* blk) override
    {
        auto* expBlk = static_cast<CArticExpBlk*>(blk);
        if (expBlk) expBlk->AddTail(new CArticExpEvnt(expBlk, no));
        return 0;
    }
    void StepProgress(int) override {}
};

// Notes on two selected tracks and a third one left out, with a change of metre and fingering.
void Fill(qvtest::WrkModelBuilder& model)
{
    model.TimeSig(0, 4, 4);
    model.TimeSig(3840, 3, 4);
    CArticWrkTrk* a = model.AddTrk(1, 1, 0);
    CArticWrkTrk* b = model.AddTrk(2, 1, 1);
    CArticWrkTrk* c = model.AddTrk(3, 0, 2);
    const std::uint8_t keys[] = {60, 64, 67, 72, 71, 69, 67, 65};
    for (int i = 0; i < 8; ++i) {
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(i % 3 == 0 ? b : a);
        model.Note(blk, 240 * i, keys[i], i % 2 ? 480 : 120, static_cast<std::uint8_t>(60 + 8 * i),
                   static_cast<std::uint8_t>(1 + i % 6));
    }
    model.Note(qvtest::WrkModelBuilder::Blk(a), 960, 48, 960);  // a chord partner
    model.Note(qvtest::WrkModelBuilder::Blk(c), 0, 36, 1920);
    model.Cc(qvtest::WrkModelBuilder::Blk(a), 480, 11, 90);
    model.Pb(qvtest::WrkModelBuilder::Blk(a), 600, -2048);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qv::StringList lines = qvtest::SplitLines(data, size);

    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    CArticUtil::SetRandState(1);
    {
        qvtest::WrkModelBuilder model;
        Fill(model);
        CArticExp exp;
        CArticRul rul{&model.Wrk(), nullptr};
        CArticLoadMgr loader{&model.Wrk(), &exp, &rul};
        loader.LoadRul(0, lines);  // the sets that loaded run even when others failed
        FilingProc proc;
        CArticCreExpMgr loop{&model.Wrk(), &exp, &rul};
        loop.SetProcDialog(&proc);
        loop.Create();
        qv::StringList text;
        loop.OutExpStrList(text);
    }
    CArticErr::Delete();
    return 0;
}
