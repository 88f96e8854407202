// Test fixture of the expression-line loader tests: track 1 of a hand-built model with note A at
// 0, a loader on it, and helpers that read one line into a fresh expression block and print an
// expression back.
#pragma once

#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvtest {

class ExpLineTestFixture : public ::testing::Test {
protected:
    using Lines = std::vector<qv::ByteString>;
    static Lines ToLines(const qv::StringList& list) { return Lines(list.begin(), list.end()); }

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        trk1 = model.AddTrk(1);
        a = model.Note(trk1->Get(0), 0, 60, 240);
        t = "1{:w" + std::to_string(a->GetEvntNo()) + "}";
    }
    void TearDown() override
    {
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }
    // A tree of one track and one block, linked to track 1 and its first block.
    CArticExpBlk* NewBlk(CArticExp& tree)
    {
        tree.Clear();
        auto* trk = new CArticExpTrk(&tree, 1, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
        tree.AddTail(trk);
        trk->SetWrkTrk(trk1);
        auto* blk = new CArticExpBlk(trk, 0);
        trk->AddTail(blk);
        blk->SetWrkBlk(trk1->Get(0));
        return blk;
    }
    // Reads one expression line; the event built, or null.
    CArticExpEvnt* ReadOne(const qv::ByteString& text)
    {
        CArticExpBlk* blk = NewBlk(exp);
        CExString line(text);
        mgr.LoadExpEvnt(line, 7, exp.Get(0), blk);
        return blk->GetCount() == 1 ? blk->Get(0) : nullptr;
    }
    qv::ByteString Printed(CArticExpEvnt* evnt)
    {
        qv::StringList line;
        EXPECT_EQ(evnt->GetStrList(line), 0);
        return line.IsEmpty() ? qv::ByteString() : line.GetHead();
    }

    WrkModelBuilder model;
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkEvnt* a = nullptr;
    qv::ByteString t;  // a one-element target list holding A
    CArticExp exp;
    CArticRul rul{&model.Wrk(), nullptr};
    CArticLoadMgr mgr{&model.Wrk(), &exp, &rul};
};

}  // namespace qvtest
