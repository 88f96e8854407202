// Test fixture of the expression-line loader tests: track 1 of a hand-built model with note A at
// 0, a loader on it, and helpers that read one line into a fresh expression block, print an
// expression back, check a table of lines and check that printed lines read back and clones
// print the same.
#pragma once

#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

    // What a line gives: an expression (printed back with printed as its parameters, and no
    // report), nothing (and no report), or a refusal (reported).
    enum Outcome { kBuilt, kNothing, kRefused };
    struct Line {
        qv::ByteString text;
        Outcome outcome;
        qv::ByteString printed = {};  // the parameters, when built
        int evntType = 0;  // checked when not 0
    };
    // Reads each line with ReadOne, the error store emptied before each; each expression built
    // is handed to more (when given).
    void Check(const std::vector<Line>& lines, const std::function<void(CArticExpEvnt&)>& more = {})
    {
        for (const Line& l : lines) {
            CArticErr::Clear();
            CArticExpEvnt* evnt = ReadOne(l.text);
            const Outcome got = evnt ? kBuilt : CArticErr::GetMsgCount() == 0 ? kNothing : kRefused;
            EXPECT_EQ(got, l.outcome) << l.text;
            if (!evnt) continue;
            EXPECT_EQ(CArticErr::GetMsgCount(), 0) << l.text;
            EXPECT_EQ(Printed(evnt), "e7:" + evnt->GetClassName() + "( " + l.printed + " )") << l.text;
            if (l.evntType) {
                EXPECT_EQ(evnt->GetEvntType(), l.evntType) << l.text;
            }
            if (more) more(*evnt);
        }
    }

    // src printed, read into exp without a report and printed again the same; the lines.
    Lines ExpectReadBack(CArticExp& src)
    {
        qv::StringList printed;
        EXPECT_EQ(src.GetStrList(printed), 0);
        EXPECT_EQ(mgr.LoadExp(printed), 0);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
        qv::StringList again;
        EXPECT_EQ(exp.GetStrList(again), 0);
        EXPECT_EQ(ToLines(again), ToLines(printed));
        return ToLines(printed);
    }
    // Each event of blk cloned into blk under its own number: a clone of the same class and
    // type that prints the same, handed to more (when given) with its original.
    void ExpectClonesPrintTheSame(CArticExpBlk* blk,
                                  const std::function<void(CArticExpEvnt& original, CArticExpEvnt& clone)>& more = {})
    {
        for (int i = 0; i < blk->GetCount(); ++i) {
            CArticExpEvnt* original = blk->Get(i);
            CArticExpEvnt* clone = nullptr;
            ASSERT_EQ(CArticExpUtil::CopyEvnt(original, &clone, blk, original->GetEvntNo(), nullptr), 0);
            ASSERT_NE(clone, nullptr);
            const std::unique_ptr<CArticExpEvnt> owned(clone);
            EXPECT_EQ(clone->GetClassName(), original->GetClassName());
            EXPECT_EQ(clone->GetEvntType(), original->GetEvntType());
            EXPECT_EQ(Printed(clone), Printed(original));
            if (more) more(*original, *clone);
        }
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
