// Test fixture of the stage tests of the expression classes: track 1 of a hand-built model and
// one expression block linked to (and assigned to) its block, with helpers that run stage 1 and
// stage 2 of an expression (or the block's stage loops) there and read back the block's note
// velocities, controller changes, reports and whether a note is still in the model.
#pragma once

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticPasn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qvtest {

class ExpStageTestFixture : public ::testing::Test {
protected:
    using Targets = qv::PtrList<CArticWrkEvnt>;
    using Points = std::vector<std::pair<std::int64_t, int>>;

    void SetUp() override { Fresh(); }
    // A new model and tree (for each case of a table), the error store emptied.
    void Fresh()
    {
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        exp.reset();
        m = std::make_unique<WrkModelBuilder>();
        exp = std::make_unique<CArticExp>();
        trk1 = m->AddTrk(1);
        wblk = trk1->Get(0);
        auto* trk = new CArticExpTrk(exp.get(), 1, 0, 0);
        exp->AddTail(trk);
        trk->SetWrkTrk(trk1);
        blk = new CArticExpBlk(trk, 0);
        trk->AddTail(blk);
        blk->SetWrkBlk(wblk);
    }
    void TearDown() override
    {
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }

    // A note recorded as a Note condition of its block, as the editor bridge records them.
    CArticWrkEvnt* Note(std::int64_t t, std::uint8_t key, std::int64_t gate, std::uint8_t velocity = 100)
    {
        CArticWrkEvnt* e = m->Note(wblk, t, key, gate, velocity);
        wblk->SetCondPos(e);
        return e;
    }
    // evnt appended to the block, which gets its part assignment (slot 0: the linked work block).
    template <class E>
    E* Add(E* evnt)
    {
        blk->AddTail(evnt);
        blk->PasnExp(&pasn);
        return evnt;
    }
    // Stage 1 of evnt, appended to the block with its part assignment (or without one).
    int Run(CArticExpEvnt* evnt, bool assign = true)
    {
        if (assign)
            Add(evnt);
        else
            blk->AddTail(evnt);
        CArticWrkUtil::SetExpEvnt(evnt);
        const int r = evnt->ConvToWrk();
        CArticWrkUtil::SetExpEvnt(nullptr);
        return r;
    }
    // Stage 2 of evnt (which ran stage 1).
    static int Stage2(CArticExpEvnt* evnt)
    {
        CArticWrkUtil::SetExpEvnt(evnt);
        const int r = evnt->ConvToWrk2();
        CArticWrkUtil::SetExpEvnt(nullptr);
        return r;
    }
    // The block's stage loops over the expressions added to blk; the result of stage 2.
    int Stages()
    {
        blk->PasnExp(&pasn);
        blk->ConvToWrk();
        blk->ConvToWrkCombine();
        return blk->ConvToWrk2();
    }
    // Whether e is still in the model.
    bool Holds(CArticWrkEvnt* e) { return m->Wrk().IsEvntPos(e) != 0; }
    static Targets List(std::initializer_list<CArticWrkEvnt*> events)
    {
        Targets t;
        for (CArticWrkEvnt* e : events) t.AddTail(e);
        return t;
    }
    // (time, velocity) of the block's note-ons.
    Points Velocities() const
    {
        Points out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost2());
        return out;
    }
    // (time, value) of the block's changes of controller.
    Points Cc(std::uint8_t controller) const
    {
        Points out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == 0xB0 && e->GetPost1() == controller) out.emplace_back(e->GetTime(), e->GetPost2());
        return out;
    }
    static bool Reported(const qv::ByteString& text)
    {
        return CArticErr::GetErrDlg()->GetAllMsg().find(text) != qv::ByteString::npos;
    }

    std::unique_ptr<WrkModelBuilder> m;  // declared before the tree, which goes first
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkBlk* wblk = nullptr;
    std::unique_ptr<CArticExp> exp;
    CArticExpBlk* blk = nullptr;
    CArticPasn pasn{nullptr};
};

} // namespace qvtest
