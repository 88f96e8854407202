// Every built expression class through its line: loaded, printed, loaded again into a second
// model made the same way and printed identically; its clones (kept on the same events, and
// re-linked into a third such model) and a self-assignment print the same line.
#include "loader/CArticExpUtil.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/ExpLineTestFixture.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Takes one text line per expression class through reading, printing and cloning, and requires the
// same bytes back each time. Load builds a one-block tree with TreeOver, strips the blanks and
// hands the line to a load manager. The printed result goes through a second manager and model,
// and clones are then made from the first event. Targets are written as event numbers, so the
// three models must be filled alike for a number to name the matching note in each. The test ends
// by comparing the classes it met with the registry, so a registered class without a line fails.
class ExpRoundTrip : public qvtest::ExpLineTestFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the next line already uses the inherited track and
        // model.
        ExpLineTestFixture::SetUp();
        // This is the second target. Together with the inherited note it lets the target lists
        // below hold two entries, so separators and order are exercised as well as a single
        // number.
        b = model.Note(trk1->Get(0), 480, 62, 120);
        // The other models are made as the first, so their events have the same numbers.
        for (qvtest::WrkModelBuilder* m : {&model2, &model3}) {
            // An event added to the first model must be added here too, at the same place in the
            // sequence. Otherwise the numbers printed from the first model would name another note
            // here, or none, and the second reading would fail or print differently.
            CArticWrkTrk* trk = m->AddTrk(1);
            m->Note(trk->Get(0), 0, 60, 240);
            m->Note(trk->Get(0), 480, 62, 120);
        }
    }

    // A fresh one-block tree over the work track's first block.
    static CArticExpBlk* TreeOver(CArticExp& tree, CArticWrkTrk* wrkTrk)
    {
        // Emptying the tree first lets one tree serve every line of the table. It also means that
        // an event got from an earlier call on the same tree must not be used after this one.
        tree.Clear();
        auto* trk = new CArticExpTrk(&tree, 1, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
        tree.AddTail(trk);
        trk->SetWrkTrk(wrkTrk);
        auto* blk = new CArticExpBlk(trk, 0);
        trk->AddTail(blk);
        // The block needs its work block before a line is read or printed, because the target
        // numbers are resolved in the model behind it.
        blk->SetWrkBlk(wrkTrk->Get(0));
        return blk;
    }

    // Reads a printed line into a fresh tree over the work track; the event built, or null.
    static CArticExpEvnt* Load(CArticLoadMgr& loader, CArticExp& tree, CArticWrkTrk* wrkTrk, const qv::ByteString& text)
    {
        CArticExpBlk* blk = TreeOver(tree, wrkTrk);
        CExString line(text);
        // The table holds lines in their printed form, with blanks after commas and inside the
        // parentheses. They are removed before the reader gets the line, so the comparison later
        // shows that the printer puts them back.
        line.RemoveBlank();
        // The reader takes the current track and block by address, so it gets local copies and the
        // block built above stays known for the count below.
        CArticExpTrk* curTrk = tree.Get(0);
        CArticExpBlk* curBlk = blk;
        if (loader.LoadExpEvnt(line, &curTrk, &curBlk) != 0) return nullptr;
        // A line that is accepted but leaves no event in this block, or more than one, also counts
        // as a failure and gives null.
        return blk->GetCount() == 1 ? blk->Get(0) : nullptr;
    }

    // Set in SetUp and owned by the model; its number is the second one in the two-target list.
    CArticWrkEvnt* b = nullptr;
    qvtest::WrkModelBuilder model2;
    CArticExp exp2;
    // The rules and the manager take the addresses of members declared above them. Keep this
    // declaration order, so that the model and tree are constructed before their users and
    // destroyed after them.
    CArticRul rul2{&model2.Wrk(), nullptr};
    CArticLoadMgr mgr2{&model2.Wrk(), &exp2, &rul2};
    // Serves only as the destination of re-linked clones; no line is read into it.
    qvtest::WrkModelBuilder model3;
    CArticExp exp3;
};

TEST_F(ExpRoundTrip, EveryBuiltClassReadsBackPrintsAndClonesItsLine)
{
    // A target list is a count followed by the event numbers in braces: if the two notes had the
    // numbers 3 and 4, this would give 2{:w3,:w4}.
    const qv::ByteString t2 = "2{:w" + std::to_string(a->GetEvntNo()) + ",:w" + std::to_string(b->GetEvntNo()) + "}";
    // Builds the exact printed form, blanks included, since the same string is both input and
    // expected output. For example, KeySft with the two targets and -128 becomes
    // e7:CArticExpKeySft( 2{...}, -128 ). The event number is fixed at 7, which the clones must
    // reuse to print alike.
    const auto line = [](const char* cls, const qv::ByteString& params) {
        return "e7:CArticExp" + qv::ByteString(cls) + "( " + params + " )";
    };
    // Every argument set off its preset, range ends where a class has them; both time forms.
    const qv::ByteString lines[] = {
        line("TempoAbs", "1, 5/3/120, 480, 96"),
        line("TempoAbs", "2, 7680, 65535, 65535"),
        line("TempoAbsRel", "255, 4/1/0"),
        line("TempoAbsRel", "1, 2147483647"),
        line("TempoRelFix", "0, 4/1/0, 70"),
        line("TempoRelFix", "2, 1920, 65535"),
        line("TempoRelCrv", "1, 2/1/0, 3/2/1, 100, 50, -128, 240"),
        line("TempoRelCrv", "0, 2/1/0, 960, 65535, 0, 127, 65535"),
        line("TempoRelCrv", "2, 3840, 960, 100, 200, 16, 1"),
        line("TempoFermata", "1, " + t2 + ", 50, 0"),
        line("TempoBreath", "255, " + t2 + ", 65535, 2147483647"),
        line("InitPrmChange", "2/1/0, \"4B\", \"080107\", \"0040\""),
        line("InitPrmChange", "1920, \"43\", \"000000\", \"7F\""),
        line("InitPrmChange2", "1, 2, 3/2/1, \"4B\", \"080107\", \"0040\""),
        line("InitPrmChange3", t2 + ", -5, \"4B\", \"080107\", \"00\""),
        line("InitPrmChangeXg", "960, \"000004\", \"7F\""),
        line("InitPrmChangeXg2", "2, 1, 3/1/0, \"000004\", \"7F01\""),
        line("InitPrmChangeXg3", t2 + ", 7, \"000004\", \"7F\""),
        line("InitXginit", "1/1/0"),
        line("InitXginit2", "1, 65535, 1920"),
        line("InitPro", "1920, 8, 3, 24"),
        line("InitPro2", "1, 2, 2/1/0, 8, 3, 255"),
        line("InitPro3", t2 + ", -240, 8, 1, 25"),
        line("InitPbRange", "1, 4/3/7, 12"),
        line("InitPbRange2", "1, 65535, 9, 0, 255"),
        line("InitPbRange3", t2 + ", -2147483648, 12"),
        line("ArraySlurDur", t2 + ", 255, -20"),
        line("DurRel", t2 + ", 65535"),
        line("DurRel2", t2 + ", -2147483648"),
        line("DurAbs", t2 + ", 2147483647"),
        line("DurBp", t2 + ", 480, 80"),
        line("DurAll", "3/1/0, 5/2/7, 240, 65535"),
        line("KeySft", t2 + ", -128"),
        line("ArrayTurn1", t2 + ", 255, -128, 127"),
        line("ArrayTurn2", t2 + ", 1, 2, -1"),
        line("ArrayTurn3", t2 + ", 0, 1, -2"),
        line("ArrayTurn4", t2 + ", 4, -1, 2, -3"),
        line("ArrayTurn5", t2 + ", 2, 0, 1, 1"),
        line("ArrayTurn6", t2 + ", 1, -128, 127, 0"),
        line("ArrayTrill1", t2 + ", 2147483647, -2, 1, 2, 120, 14, 180"),
        line("ArrayTrill2", t2 + ", 60, 1, -128, 127, 3, 0, 255, 7"),
        line("ArrayStop", t2 + ", -1, 30, 60"),
        line("ArrayUsrStop", t2 + ", \"Name\", 255, 2/1/0, 3/2/1, 1, 30, 2147483647"),
        line("TimeSft", t2 + ", -2147483648"),
        line("TimeSft2", t2 + ", 30, 1"),
        line("TimeSwing", t2 + ", 7, 480, 2, 1, 320"),
        line("TimeWaltz", t2 + ", 1, 1440, 3, 1, 400, 2, 880"),
        line("ArraySlurPb", t2 + ", 3"),
        line("ArrayTie", t2 + ", 255"),
        line("StresContCcNoteCrv", t2 + ", 15, 11, -120, 480, -32768, 32767, -16, 65535"),
        line("StresContCcNoteCreAbs", t2 + ", 3, 7, -10, 127"),
        line("StresContCcNoteCreAbs2", t2 + ", 4, 11, 5, -30, 90"),
        line("StresContCcNoteCreRel", t2 + ", 1, 1, 2147483647, -128"),
        line("StresContCcNoteCreRel2", t2 + ", 8, 74, 20, 40, 127"),
        line("StresVeloNoteAbs", t2 + ", 255"),
        line("StresVeloNoteRel", t2 + ", -128"),
        line("StresVeloTimeAbs", "5, 2/1/0, 100"),
        line("StresVeloTimeRel", "1, 3/2/1, -20"),
        line("StresVeloTimeRelCrv", "4, " + t2 + ", 2/1/0, 3/1/0, 0, 40, 0"),
        line("StresVeloTimeRelCrv", "7, " + t2 + ", 2/1/1, 960, -10, 127, -16"),
        line("StresContCcTimeAbs", "255, 4/3/7, 200, 255"),
        line("StresContCcTimeRelFix", "3, 2/1/0, 11, -128"),
        line("StresContCcTimeRelAreaFix", "12, 2/1/0, 3/1/0, 7, 65535, 127"),
        line("StresContCcTimeRelAreaFix", "1, 2/1/0, 2147483647, 11, 50, -5"),
        line("StresContCcTimeRelCrv", "5, 2/1/0, 3/2/1, 11, -128, 127, -16, 65535"),
        line("StresContCcTimeRelCrv", "3, 1/1/0, 960, 10, 0, 40, 16, 1"),
        line("PackNrpnNoteCreAbs", t2 + ", 255, 1, 8, -2147483648, 255"),
        line("PackNrpnNoteCreRel", t2 + ", 7, 255, 0, 2147483647, -128"),
        line("PackRpnNoteCreAbs", t2 + ", 1, 0, 0, -5, 12"),
        line("PackRpnNoteCreRel", t2 + ", 3, 0, 1, 240, 127"),
        line("OrgContCc", t2 + ", 255, -2147483648, 2147483647, 7, 65526, 65535"),
        line("PitchCrv", "255, 2/1/0, 3/2/1, -32768, 32767, -128, 65535"),
        line("PitchCrv", "17, 1/1/0, 480, 100, 0, 16, 10"),
        line("PitchCrv2", t2 + ", 30, -2147483648, 2147483647, -32768, 32767, -128, 65535"),
        line("PitchSlide", t2 + ", 9, 20, 200, -8192, 8191, 16, 10"),
        line("PitchSlide2", t2 + ", 5, -60, 0, -300, 0, -3, 1"),
        line("PitchGtrBend", t2 + ", 3, -60, 0, 3, -3, 10"),
        line("PitchGtrSlide", t2 + ", 255, -2147483648, 2147483647, -128, 127, 65535"),
        line("FileSmfContCc", t2 + ", \"GlisDn.mid\", 255, 2/1/0, 3/2/1, 11, 65535"),
        line("FileSmfContCc", t2 + ", \"Lib/a.mid\", 1, 1/1/0, 960, 7, 0"),
        line("FileSmfContCc2", t2 + ", \"x.mid\", 32, -2147483648, 2147483647, 10, 50"),
        line("FileSmfContCc3", t2 + ", \"GlisDn.mid\", 40, 120, 240, 11, 70, 65535"),
        line("FileSmfContPb", t2 + ", \"Sdn5nt.mid\", 5, 2/1/0, 3/1/0, 200"),
        line("FileSmfContPb", t2 + ", \"\", 7, 1/1/0, 2147483647, 100"),
        line("FileSmfContPb2", t2 + ", \"b.mid\", 2, -10, 100, 65535"),
        line("FileSmfContPb3", t2 + ", \"b.mid\", 4, 0, 480, 100, 20"),
        line("FileSmfContPb4", t2 + ", \"Sdn5nt.mid\", 8, 30, 480, 100, 100, 1"),
        line("FileSmfContPbEg", t2 + ", \"c.mid\", 16, 10, 960, 80, 2147483647, 0, 50, 5"),
        line("FileSmfContPbEg2", t2 + ", \"Vib3-g02.mid\", 22, 120, 960, 100, 240, 0, 100, 30, 10"),
        line("FileSmfNoteTril2",
             t2 + ", \"Fr.mid\", \"Body.mid\", \"Bk.mid\", 2147483647, 120, 0, 255, 1, 2, -128, 127, -1"),
        line("FileSmfNoteTril3", t2 + ", \"Fr.mid\", \"\", \"Bk.mid\", 960, 120, 240, 2, -2, 3"),
        line("FileSmfNoteTurn", t2 + ", \"tn.mid\", 960, 255, -2, 1, -1"),
        line("FileSmfNoteTurn2", t2 + ", \"tn.mid\", 480, 2, -128, 127"),
        line("FileSmfNoteMord2", t2 + ", \"mord.mid\", 480, -1, 1, -2"),
        line("FileSmfNoteTrml1", t2 + ", \"tr.mid\", 2147483647, 255, 0, 7"),
        line("FileSmfNoteTrml2", t + ", " + t2 + ", \"tr.mid\", 960, 8, 5, 6, -128, 127"),
        line("FileSmfNoteGlis1", t2 + ", \"Glis.mid\", 480"),
        line("FileSmfNoteArpg", t2 + ", \"arpg.mid\", 2147483647"),
        line("FileSmfFree", "\"\xB1" "B.mid\", 2/1/0"),
        line("LayerBow1", t2 + ", 1, 65535"),
        line("LayerBow2", t2 + ", 1, 2, 120"),
        line("LayerNote1", t2 + ", 1, 2, -30, 240, 64, 100, 8, 3, 25"),
        line("LayerNote2", t2 + ", 1, 2, -30, 2147483647, 64, 100, 8, 3, 25, 2{:w800,:w801}"),
        line("CreNote", t2 + ", 3, -240, 120, 67, 80"),
        line("CreNote2", t2 + ", 5, 5, 7, 200, 1, 4"),
        line("Del", t2),
        line("Debug_i", t2 + ", 2147483647"),
        line("Debug_i2", t2 + ", \"P\xB1" "g\", -1"),
        line("Debug_d", t2 + ", -0.125"),
    };
    // Collects names in a set because several classes have more than one line, such as TempoAbs
    // with its two time forms; each still counts once.
    std::set<std::string> covered;
    for (const qv::ByteString& text : lines) {
        SCOPED_TRACE(text);
        // Rebuilding the tree drops the event of the previous line, so nothing from an earlier
        // pass may be kept across this call.
        CArticExpEvnt* evnt = Load(mgr, exp, trk1, text);
        ASSERT_NE(evnt, nullptr);
        covered.insert(evnt->GetClassName());
        EXPECT_EQ(Printed(evnt), text);

        // The input here is the printed text, not the table's line, so this checks that the
        // printer's own output can be read. The numbers in it are resolved in the second model.
        CArticExpEvnt* again = Load(mgr2, exp2, model2.Wrk().Get(1), Printed(evnt));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Printed(again), text);

        // A clone on the same events, and one re-linked into model 3 (and owned there).
        for (CArticWrk* relinkTo : {static_cast<CArticWrk*>(nullptr), &model3.Wrk()}) {
            // Without re-linking the clone names the source's block as its owner; with it, a fresh
            // block in the third tree. The owner is only recorded in the clone: the block's list
            // does not receive it.
            CArticExpBlk* owner = relinkTo ? TreeOver(exp3, model3.Wrk().Get(1)) : evnt->GetOwner();
            CArticExpEvnt* clone = nullptr;
            // The number 7 matches the e7 prefix of the table lines; another number would make the
            // printed clone differ from the text.
            ASSERT_EQ(CArticExpUtil::CopyEvnt(evnt, &clone, owner, 7, relinkTo), 0);
            ASSERT_NE(clone, nullptr);
            EXPECT_EQ(Printed(clone), text);
            const CArticExpUtil::Entry* entry = CArticExpUtil::Find(evnt->GetClassName());
            ASSERT_NE(entry, nullptr);
            // Source and destination are the same object, which catches an assignment that empties
            // its lists or strings before copying from them.
            entry->desc->assign(*clone, *clone);
            EXPECT_EQ(Printed(clone), text);
            // The clone was never put in a block's list, so the test has to delete it itself, once
            // per pass.
            delete clone;
        }
    }
    // Checked once after the loop: a message recorded for one of the lines fails here even if that
    // line printed correctly.
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* e = CArticExpUtil::GetEntry(i);
        // Entries without a descriptor are classes that are not built, so they need no line. A
        // newly built class fails here by name until the table has a line for it.
        if (e->desc) {
            EXPECT_EQ(covered.count(std::string(e->name)), 1u) << e->name << " has no line above";
        }
    }
}

} // namespace
