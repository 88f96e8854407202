#include "engine/CArticEditorUtil.h"

#include "work/CArticProcView.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

namespace {

class CountingProc : public CArticProcView {
public:
    void StepProgress(int step) override
    {
        EXPECT_EQ(step, 0);
        ++calls;
    }
    int calls = 0;
};

} // namespace

TEST(CArticEditorUtil, TheRunningProcedureReceivesTheModelsProgressSteps)
{
    CountingProc proc;
    CArticEditorUtil::SetView(&proc);
    EXPECT_EQ(CArticEditorUtil::GetView(), &proc);
    EXPECT_EQ(CArticProcView::GetCurrent(), &proc);

    CArticWrk wrk;
    auto* trk = new CArticWrkTrk(&wrk, 1, 0, 0);
    wrk.AddTail(trk);
    CArticWrkBlk* blk = trk->NewBlk();
    for (std::uint32_t i = 0; i < 51; ++i) {
        auto* e = new CArticWrkEvnt(blk, i);
        e->SetStatus(0x90);
        e->SetTime(i * 10, 0);
        blk->AddTail(e, 1);
    }
    EXPECT_EQ(wrk.Renumber(), 0);
    EXPECT_EQ(proc.calls, 1);

    CArticEditorUtil::SetView(nullptr);
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
    EXPECT_EQ(wrk.Renumber(), 0);
    EXPECT_EQ(proc.calls, 1);
}
