/*
 * Exercises the engine object as a whole: how it reports errors, which steps it runs and what they
 * answer, who owns the models passed to it, and how the separation preferences are filled. A
 * subclass places loader and transfer doubles with fixed answers inside the engine, so a step's
 * failure can be chosen and its calls counted without a song. The message store and the error
 * dialog are static state that the tests read back. Message counts start again with each engine
 * object, while the dialog text is emptied by hand where an empty dialog has to prove something.
 */
#include "engine/CArticCore.h"

#include "base/Texts.h"
#include "engine/CArticTransMgr.h"
#include "expr/CArticExp.h"
#include "loader/CArticLoadMgr.h"
#include "testing/ServedHostSong.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the list into a standard vector, which gtest can compare as a whole and print element by
// element when a check fails.
std::vector<std::string> Texts(const qv::StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Plain error records do not appear in this list. After DispErrMsg("text", "Func", "detail", 1)
// two messages are stored, yet only "detail" comes back, so the tests check errors through
// GetMsgCount and IsError instead.
std::vector<std::string> StoredTitlesAndLines()
{
    qv::StringList list;
    CArticErr::GetMsgStrList(list);
    return Texts(list);
}

// The text stays in the dialog until it is replaced. A test that expects an empty result first
// calls Set(16, "", 1).
qv::ByteString Shown()
{
    return CArticErr::GetErrDlg()->GetAllMsg();
}

// A loader whose three copy steps answer fixed results and count their calls.
class FixedLoader : public CArticLoadMgr {
public:
    // The base class gets three null pointers, which is enough because the steps under test are
    // overridden and use none of them. Distinct non-zero results show which step's failure reached
    // the caller.
    FixedLoader(int pasn, int copy, int assign) : CArticLoadMgr(nullptr, nullptr, nullptr), m_r{pasn, copy, assign} {}
    // The comma operator counts the call before the answer is given, so a failing step is counted
    // like a successful one.
    int PasnExp() override { return ++calls, m_r[0]; }
    int CopyWrk() override { return ++calls, m_r[1]; }
    int AssignWrk() override { return ++calls, m_r[2]; }
    int calls = 0;

private:
    int m_r[3];
};

// A transfer manager whose tidy-up and write-back answer fixed results.
class FixedTransfer : public CArticTransMgr {
public:
    FixedTransfer(int tidy, int write) : CArticTransMgr(nullptr, nullptr, nullptr), m_tidy(tidy), m_write(write) {}
    int EditToWrk(WrkTimeRange*) override { return m_tidy; }
    // Only this call is counted, since the question for the tests is whether a write-back followed
    // the tidy-up's answer.
    int ConvToCEditorRep(qv::Position*, qv::Position, int*, const WrkTimeRange*) override { return ++writes, m_write; }
    int writes = 0;

private:
    int m_tidy;
    int m_write;
};

// The engine object with its managers replaced or removed.
class TestCore : public CArticCore {
public:
    using CArticCore::CArticCore;
    void DropManagers() { DeleteManager(); }
    // The raw pointer is taken before ownership moves into the engine. It stays usable only while
    // the engine holds this loader, so call counts must be read before the core goes out of scope.
    FixedLoader* UseLoader(int pasn, int copy, int assign)
    {
        auto loader = std::make_unique<FixedLoader>(pasn, copy, assign);
        FixedLoader* raw = loader.get();
        m_loadMgr = std::move(loader);
        return raw;
    }
    FixedTransfer* UseTransfer(int tidy, int write)
    {
        auto transfer = std::make_unique<FixedTransfer>(tidy, write);
        FixedTransfer* raw = transfer.get();
        m_transMgr = std::move(transfer);
        return raw;
    }
};

} // namespace

// An empty detail with the flag set adds one record, and so does a detail without the flag, which
// is then kept inside the error record. Only a non-empty detail together with the flag adds a
// second record.
TEST(CArticCore, DispErrMsgRecordsTheTextAndWithTheFlagItsDetail)
{
    struct Case {
        const char* detail;
        int flag;
        int added;
    };
    for (const Case& c : {Case{"", 1, 1}, Case{"detail", 0, 1}, Case{"detail", 1, 2}}) {
        CArticCore core;
        core.DispErrMsg("text", "Func", c.detail, c.flag);
        ASSERT_EQ(CArticErr::GetMsgCount(), c.added) << c.detail << c.flag;
        EXPECT_EQ(core.IsError(), 1);
        std::uint8_t kind = 0;
        qv::ByteString text, cls, func, detail;
        // Get answers the newest record. With two added that is the detail line, which carries the
        // detail as its text and has an empty detail field of its own.
        CArticErr::Get(kind, text, cls, func, detail);
        EXPECT_EQ(cls, "CArticCore");
        EXPECT_EQ(func, "Func");
        if (c.added == 2) {
            EXPECT_EQ(kind, CArticErr::kKindMsgLine);
            EXPECT_EQ(text, "detail");
            EXPECT_EQ(detail, "");
            EXPECT_EQ(StoredTitlesAndLines(), std::vector<std::string>{"detail"});
        } else {
            EXPECT_EQ(kind, CArticErr::kKindError);
            EXPECT_EQ(text, "text");
            EXPECT_EQ(detail, c.detail);
        }
        // The dialog shows a carriage return, then the error record formatted.
        const qv::ByteString shown = Shown();
        // Must be fatal: the next check reads the first character.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], '\r');
        EXPECT_NE(shown.find("text"), std::string::npos);
    }
}

TEST(CArticCore, AFailingDumpShowsItsFixedTextAndTheLatestMessage)
{
    CArticCore core;
    CArticErr::Set("latest", "C", "F", "");
    qv::StringList out;
    struct Case {
        const char* name;
        int result;
        const char* text;
    };
    // The three dumps run while this array is initialised, and a braced list is evaluated from
    // left to right. The work dump is therefore the last to write to the dialog, which the check
    // of the shown text relies on.
    const Case cases[] = {
        {"mid", core.GetMidStrList(5, 0, out), qv::txt::kMidDumpErrMsg},
        {"exp", core.GetExpStrList(5, 0, out), qv::txt::kExpDumpErrMsg},
        {"wrk", core.GetWrkStrList(5, 0, out, 0, 0), qv::txt::kWrkDumpErrMsg},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 1) << c.name;
    }
    // Each showed its own text; the last one shown is the work dump's.
    const qv::ByteString shown = Shown();
    // rfind with position 0 tests for a prefix: the shown text has to begin with the fixed text
    // and a carriage return.
    EXPECT_EQ(shown.rfind(qv::txt::kWrkDumpErrMsg + std::string("\r"), 0), 0u);
    EXPECT_NE(shown.find("latest"), std::string::npos);
    // Whole-model dumps of empty models succeed and show nothing new.
    CArticErr::GetErrDlg()->Set(16, "", 1);
    EXPECT_EQ(core.GetMidStrList(out), 0);
    EXPECT_EQ(core.GetExpStrList(out), 0);
    EXPECT_EQ(Shown(), "");
}

// All three calls run even after a failure, and a later non-zero result replaces an earlier one,
// while a later zero does not. So 4, 0, 0 gives 4, whereas 4, 5, 0 gives 5.
TEST(CArticCore, CopyRunsItsThreeCallsAndReturnsTheLastFailure)
{
    struct Case {
        int pasn, copy, assign, result;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 2, 0, 2}, Case{0, 2, 3, 3}, Case{4, 0, 0, 4}, Case{4, 5, 0, 5}}) {
        TestCore core;
        FixedLoader* loader = core.UseLoader(c.pasn, c.copy, c.assign);
        EXPECT_EQ(core.Copy(), c.result) << c.pasn << c.copy << c.assign;
        EXPECT_EQ(loader->calls, 3);
        // A failing call leaves no message of its own; the title stays the only entry.
        EXPECT_EQ(StoredTitlesAndLines(), std::vector<std::string>{qv::txt::kCopyStepTitle});
    }
}

TEST(CArticCore, StepsRecordTheirTitlesInRunOrderAndWithoutTheirManagerReturnOne)
{
    qv::StringList names;
    {
        CArticCore core;
        core.Copy();
        core.ReLink();
        core.Convert();
        core.ConvertCombine();
        core.Convert2();
        core.Convert3();
        core.Sort(names);
        // The expected order is the call order above, with the combined conversion's title between
        // those of the first and second conversions.
        EXPECT_EQ(StoredTitlesAndLines(),
                  (std::vector<std::string>{qv::txt::kCopyStepTitle, qv::txt::kReLinkStepTitle,
                                            qv::txt::kConvert1StepTitle, qv::txt::kConvert12StepTitle,
                                            qv::txt::kConvert2StepTitle, qv::txt::kConvert3StepTitle,
                                            qv::txt::kSortStepTitle}));
        // Titles are messages but not errors, so seven of them leave the error state at 0.
        EXPECT_EQ(core.IsError(), 0);
    }
    TestCore core;
    core.DropManagers();
    const int results[] = {core.Copy(),     core.ReLink(),   core.Sort(names),         core.Convert(),
                           core.Convert2(), core.Convert3(), core.ConvertCombine(),    core.Load(names, names),
                           core.LoadExp(names), core.TransferRep(nullptr, nullptr, nullptr), core.PasnExp()};
    for (const int r : results) EXPECT_EQ(r, 1);
    // The manager is checked before the title is recorded, so a refused step leaves no trace in
    // the store.
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST(CArticCore, TransferRepWritesBackOnlyAfterATidyUpAndReportsAFailedWrite)
{
    struct Case {
        int tidy, write, result, writes, messages;
    };
    // Tidy-up failing: no write-back, only the title. Write failing: the title, the error
    // and its detail line.
    for (const Case& c : {Case{0, 0, 0, 1, 1}, Case{7, 0, 7, 0, 1}, Case{0, 9, 9, 1, 3}}) {
        TestCore core;
        FixedTransfer* transfer = core.UseTransfer(c.tidy, c.write);
        CArticErr::GetErrDlg()->Set(16, "", 1);
        EXPECT_EQ(core.TransferRep(nullptr, nullptr, nullptr), c.result);
        EXPECT_EQ(transfer->writes, c.writes);
        EXPECT_EQ(CArticErr::GetMsgCount(), c.messages);
        // A failed tidy-up hands its 7 to the caller but is not reported: no dialog text and no
        // error state. Only a failed write-back is.
        if (c.messages == 1) {
            EXPECT_EQ(Shown(), "");
            EXPECT_EQ(core.IsError(), 0);
            continue;
        }
        // Three messages are stored but two are listed, because the error record itself is not
        // part of the string list.
        EXPECT_EQ(StoredTitlesAndLines(),
                  (std::vector<std::string>{qv::txt::kTransferStepTitle, "m_pTransMgr->ConvToCEditorRep()"}));
        EXPECT_EQ(core.IsError(), 1);
        EXPECT_NE(Shown().find(qv::txt::kTransferErrMsg), std::string::npos);
    }
}

TEST(CArticCore, ReplaceBackupAndRestoreOwnTheModelsTheyAreGiven)
{
    CArticCore core;
    CArticWrk* held = core.GetWrk();
    CArticExp* heldExp = core.GetExp();
    // A null for either model refuses the whole exchange, and the engine keeps the pair it had.
    EXPECT_EQ(core.Replace(nullptr, heldExp), 1);
    EXPECT_EQ(core.Replace(held, nullptr), 1);
    EXPECT_EQ(core.GetWrk(), held);

    qvtest::WrkModelBuilder w;
    w.Note(qvtest::WrkModelBuilder::Blk(w.AddTrk(1)), 0, 60, 240);
    // Allocated on the heap and never deleted here, because the engine owns it once Replace has
    // taken it.
    auto* wrk = new CArticWrk;
    *wrk = w.Wrk();
    EXPECT_EQ(core.Replace(wrk, heldExp), 0);  // the tree is kept, the model taken
    EXPECT_EQ(core.GetWrk(), wrk);
    EXPECT_EQ(core.GetExp(), heldExp);
    EXPECT_EQ(core.GetWrkTrkCount(), 2);
    EXPECT_EQ(core.GetExpTrkCount(), 2);  // the expression check gave every track one
    // Handing back the pair already held must not destroy it; the checks that follow go on using
    // wrk.
    EXPECT_EQ(core.Replace(wrk, heldExp), 0);
    EXPECT_EQ(core.GetWrk(), wrk);

    EXPECT_EQ(core.BackupWrk(), 0);
    qv::StringList a, b;
    wrk->GetStrList(a, 0x7FFFFFFF, 0);
    CArticWrk copy;
    // The backup into a caller's model is compared through the text dumps of both models.
    EXPECT_EQ(core.BackupWrk(&copy), 0);
    copy.GetStrList(b, 0x7FFFFFFF, 0);
    EXPECT_EQ(Texts(a), Texts(b));
    EXPECT_EQ(core.RestoreProb(), 0);
    CArticWrk* out = nullptr;
    // GetWrk answers 1 when it wrote the pointer and 0 for a null target, the reverse of the step
    // methods, where 0 means success.
    EXPECT_EQ(core.GetWrk(&out), 1);
    EXPECT_EQ(out, wrk);
    EXPECT_EQ(core.GetWrk(nullptr), 0);

    core.Clear();
    EXPECT_EQ(core.GetWrkTrkCount(), 0);
    EXPECT_EQ(core.GetExpTrkCount(), 0);
}

TEST(CArticCore, SeparateWithoutFingeringGivesOnePartAndNeedsATarget)
{
    CArticCore core;
    qvtest::WrkModelBuilder w;
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(w.AddTrk(1));
    w.Note(blk, 0, 60, 240);
    w.Note(blk, 480, 62, 240);
    auto* wrk = new CArticWrk;
    *wrk = w.Wrk();
    ASSERT_EQ(core.Replace(wrk, new CArticExp), 0);
    EXPECT_EQ(core.Separate2(nullptr, 0, nullptr, nullptr), 1);

    CArticWrk target;
    ASSERT_EQ(core.Separate2(&target, 0, nullptr, nullptr), 0);
    // The single part expected below depends on this setting being 0.
    EXPECT_EQ(core.GetPref()->GetSep()->GetProcess(), 0);
    ASSERT_EQ(target.GetCount(), 2);  // the master copy and one part
    EXPECT_EQ(target.GetTrkNo(0), 0u);
    EXPECT_EQ(target.GetTrkNo(1), 1u);
}

TEST(CArticCore, PrefSepFromTheTracksOrFromFreePairsByInitSep)
{
    qvtest::ServedHostSong song;
    CArticCore core(&song.facade);
    ASSERT_EQ(core.GetEditorMgr(), &song.mgr);
    qv::StringList names;
    for (const char* n : {"A 1", "A 2", "B 1", "B 2"}) names.AddTail(n);
    const std::uint32_t ids[] = {11, 12, 21, 22};
    std::uint32_t trkPorts[12];
    std::uint32_t trkChs[12];
    // Each string gets a port id by cycling through the four ids. String 6 gets ids[2], which is
    // 21, and the preferences must turn that into the index 2, the position of the id in the list.
    for (int i = 0; i < 12; ++i) {
        trkPorts[i] = ids[i % 4];
        trkChs[i] = static_cast<std::uint32_t>(i);
    }
    CArticPrefSetting* setting = core.GetPref()->GetSetting();
    CArticPrefSep* sep = core.GetPref()->GetSep();

    setting->SetInitSep(0);
    ASSERT_EQ(core.ResetPrefSep(&names, ids, 4, trkPorts, trkChs), 0);
    EXPECT_EQ(sep->GetGen(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(sep->GetPort(i), static_cast<std::uint32_t>(i % 4)) << i;
        EXPECT_EQ(sep->GetCh(i), static_cast<std::uint32_t>(i)) << i;
    }

    // Free pairs from the first track's: string 0 keeps it, the others differ from every
    // string before them.
    setting->SetInitSep(1);
    ASSERT_EQ(core.ResetPrefSep(&names, ids, 4, trkPorts, trkChs), 0);
    EXPECT_EQ(sep->GetPort(0), 0u);
    EXPECT_EQ(sep->GetCh(0), 0u);
    // Checks all 66 pairs of the 12 strings. Sharing a port or sharing a channel is allowed,
    // sharing both is not.
    for (int i = 1; i < 12; ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(sep->GetPort(i) == sep->GetPort(j) && sep->GetCh(i) == sep->GetCh(j)) << i << " " << j;

    setting->SetInitSep(3);
    EXPECT_EQ(core.ResetPrefSep(&names, ids, 4, trkPorts, trkChs), 1);
    EXPECT_EQ(core.ResetPrefSep(nullptr, ids, 4, trkPorts, trkChs), 1);
    EXPECT_EQ(core.ResetPasnData(4, 0, 0, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(CArticCore, HandedInModelsStayTheCallersAndTheRestIsBuiltAroundThem)
{
    qvtest::WrkModelBuilder w;
    w.Note(qvtest::WrkModelBuilder::Blk(w.AddTrk(1)), 0, 60, 240);
    // Both models live on the stack, so an engine that deleted them would break the program. Each
    // engine below sits in its own scope so that its destructor has run before the models are
    // looked at again.
    CArticWrk wrk;
    wrk = w.Wrk();
    CArticExp exp;
    {
        CArticCore core(nullptr, &wrk, &exp);
        EXPECT_EQ(core.GetConstructionKind(), 2);
        EXPECT_EQ(core.GetWrk(), &wrk);
        EXPECT_EQ(core.GetExp(), &exp);
        EXPECT_NE(core.GetMidWrk(), nullptr);
        EXPECT_NE(core.GetLoadMgr(), nullptr);
        EXPECT_NE(core.GetExpMgr(), nullptr);
        EXPECT_EQ(core.BackupWrk(), 0);
        // A pair given later belongs to the engine object; the handed-in pair is only let go.
        EXPECT_EQ(core.Replace(new CArticWrk, new CArticExp), 0);
        EXPECT_NE(core.GetWrk(), &wrk);
        EXPECT_EQ(core.Replace(&wrk, &exp), 0);  // handed back: still the caller's
    }
    EXPECT_EQ(wrk.GetCount(), 2);  // alive, untouched by the destruction
    {
        CArticCore core(nullptr, &wrk, &exp);
        // Ownership is tracked for each model separately: here the engine owns the new work model
        // while the expression model stays the caller's.
        EXPECT_EQ(core.Replace(new CArticWrk, &exp), 0);
    }
    EXPECT_EQ(wrk.GetCount(), 2);
    CArticCore plain;
    EXPECT_EQ(plain.GetConstructionKind(), 0);
}
