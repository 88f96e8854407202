// The expression-data reader: headers, lines, target lists, the class loaders and the
// work-model steps of the engine front.
#include "loader/CArticLoadMgr.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticExpArgs.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpCre.h"
#include "expr/CArticExpDebug.h"
#include "expr/CArticExpDel.h"
#include "expr/CArticExpTrk.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulExpLine.h"
#include "testing/ExpLineTestFixture.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticPasn.h"
#include "work/CExCursor.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using ExpLines = std::vector<qv::ByteString>;
using EvntList = CArticLoadMgr::EvntList;

qv::StringList ToList(std::initializer_list<qv::ByteString> lines)
{
    qv::StringList list;
    for (const qv::ByteString& l : lines) list.AddTail(l);
    return list;
}

ExpLines LoadMgrLines(const qv::StringList& list) { return ExpLines(list.begin(), list.end()); }

std::vector<CArticWrkEvnt*> Items(const EvntList* list)
{
    std::vector<CArticWrkEvnt*> out;
    if (list)
        for (CArticWrkEvnt* e : *list) out.push_back(e);
    return out;
}

// The kind-5 message lines of the error store.
ExpLines MsgLines()
{
    qv::StringList out;
    CArticErr::GetMsgStrList(out);
    return LoadMgrLines(out);
}

qv::ByteString Detail(const char* cls, std::uint32_t no)
{
    return qv::ByteString(qv::txt::kClassNameLabel) + cls + "   " + qv::txt::kEvntNoLabel + std::to_string(no);
}

// A model of track 1 (block 0) with notes A at 0 and B at 480, and a loader on it.
class ExpReading : public qvtest::ExpLineTestFixture {
protected:
    void SetUp() override
    {
        ExpLineTestFixture::SetUp();
        b = model.Note(trk1->Get(0), 480, 62, 240);
    }

    qv::ByteString W(const CArticWrkEvnt* e) const { return ":w" + std::to_string(e->GetEvntNo()); }
    // "1{:wA}" for a, and so on.
    qv::ByteString ListOf(std::initializer_list<const CArticWrkEvnt*> events) const
    {
        qv::ByteString items;
        for (const CArticWrkEvnt* e : events) items += (items.empty() ? "" : ",") + W(e);
        return std::to_string(events.size()) + "{" + items + "}";
    }
    // Reads one expression into a fresh block of the tree, which the loader takes; the event
    // built, or null.
    CArticExpEvnt* ReadOne(const qv::ByteString& text)
    {
        CArticExpBlk* blk = NewBlk(exp);
        CExString line(text);
        EXPECT_EQ(mgr.LoadExpEvnt(line, 7, exp.Get(0), blk), 0) << text;
        return blk->GetCount() == 1 ? blk->Get(0) : nullptr;
    }

    CArticWrkEvnt* b = nullptr;
};

TEST_F(ExpReading, HeadersBuildTheTreeAndLinkOrCreateWorkTracksAndBlocks)
{
    const qv::StringList text = ToList({
        ";TRK:9 a comment that looks like a header",
        "TRK:1, ch2, port3",
        "BLK:0",
        "e1:CArticExpDebug_i( " + ListOf({a}) + ", 5 )",
        "TRK:1",
        "BLK:4",
        "TRK:7x, bank1, ch16, ch3",  // number's rest unread; unknown option skipped; third not read
        "BLK:0",
        "e2:CArticExpDel( " + ListOf({b}) + " )",
    });
    EXPECT_EQ(mgr.LoadExp(text), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    ASSERT_EQ(exp.GetCount(), 3);
    CArticExpTrk* first = exp.Get(0);
    CArticExpTrk* second = exp.Get(1);
    CArticExpTrk* third = exp.Get(2);
    EXPECT_EQ(first->GetCh(), 1u);
    EXPECT_EQ(first->GetPort(), 3u);
    EXPECT_EQ(second->GetCh(), CArticExpTrk::kNoCh);
    EXPECT_EQ(second->GetPort(), CArticExpTrk::kNoPort);
    // Two headers with one number: two tracks linked to the same work track.
    EXPECT_EQ(first->GetWrkTrk(), trk1);
    EXPECT_EQ(second->GetWrkTrk(), trk1);
    EXPECT_EQ(first->Get(0)->GetWrkBlk(), trk1->Get(0));
    // Block 4 and track 7 did not exist: made in the work model.
    ASSERT_NE(trk1->Get(4u), nullptr);
    EXPECT_EQ(second->Get(0)->GetWrkBlk(), trk1->Get(4u));
    CArticWrkTrk* made = model.Wrk().Get(7u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(third->GetWrkTrk(), made);
    EXPECT_EQ(third->GetCh(), 15u);
    EXPECT_EQ(made->GetCh(), 15u);
    EXPECT_EQ(third->Get(0)->GetWrkBlk(), made->Get(0u));
    // Expressions went into the current block.
    ASSERT_EQ(first->Get(0)->GetCount(), 1);
    auto* debug = dynamic_cast<CArticExpDebug_i*>(first->Get(0)->Get(0));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetValue(), 5);
    EXPECT_EQ(debug->GetEvntNo(), 1u);
    EXPECT_EQ(exp.GetEvntInEvntPosArray(2), third->Get(0)->Get(0));
    // A new read starts from an empty tree.
    EXPECT_EQ(mgr.LoadExp(ToList({"TRK:2"})), 0);
    EXPECT_EQ(exp.GetCount(), 1);
}

TEST_F(ExpReading, RefusedLinesAreReportedOnceAndReadingGoesOn)
{
    const qv::ByteString bad[] = {
        "",
        " \t ",
        "TRK",
        "TRK;1",
        "TRK:1,ch0",
        "TRK:1,chx",
        "TRK:1,port-1",
        "BLK:1x",
        "XYZ:1",
        "e5x:CArticExpDel(0{})",
        "E5:CArticExpDel(0{})",
        "e16777216:CArticExpDel(0{})",  // above the event-number bound
    };
    for (const qv::ByteString& line : bad) {
        CArticErr::Clear();
        exp.Clear();
        const qv::StringList text = ToList({"TRK:1", "BLK:0", line, "e3:CArticExpDel(0{})"});
        EXPECT_EQ(mgr.LoadExp(text), 1) << line;
        CExString shown(line);
        shown.RemoveBlank();
        // One error record and its message line (none for an empty line); the line after it
        // was still read.
        EXPECT_EQ(CArticErr::GetMsgCount(), shown.empty() ? 1 : 2) << line;
        EXPECT_EQ(MsgLines(), shown.empty() ? ExpLines{} : ExpLines{shown}) << line;
        EXPECT_EQ(exp.GetEvntNum(), 1u) << line;
    }
    // ExpLines before a block or a track are refused too.
    CArticErr::Clear();
    EXPECT_EQ(mgr.LoadExp(ToList({"BLK:0", "TRK:1", "e1:CArticExpDel(0{})", "BLK:0"})), 1);
    EXPECT_EQ(MsgLines(), (ExpLines{"BLK:0", "e1:CArticExpDel(0{})"}));
    // The position array was not sized by the refused number.
    ASSERT_NE(exp.GetEvntPosArray(), nullptr);
    EXPECT_LT(exp.GetEvntPosArray()->GetSize(), 1000);
    // The result is the last refused line's even when later lines are accepted.
    EXPECT_EQ(mgr.LoadExp(ToList({"TRK:1", "oops", "BLK:0"})), 1);
    EXPECT_EQ(mgr.LoadExp(qv::StringList()), 1);
    CArticLoadMgr noRules(&model.Wrk(), &exp, nullptr);
    EXPECT_EQ(noRules.LoadExp(ToList({"TRK:1"})), 1);
}

TEST_F(ExpReading, UnknownClassesAndRefusedArgumentsAreReportedAsEventErrors)
{
    struct Case {
        qv::ByteString line;
        const char* cls;
        const char* message;
    };
    std::vector<Case> cases = {
        {"e4:CArticExpNoSuch(1{:w0})", "CArticExpNoSuch", qv::txt::kExpUtilParamUnknown},
        {"e4:carticexpdel(0{})", "carticexpdel", qv::txt::kExpUtilParamUnknown},  // names are case-sensitive
        {"e4:CArticExpDurRel(" + ListOf({a}) + ",80,5)", "CArticExpDurRel", qv::txt::kExpLoadCreMsg},
        {"e4:CArticExpCreNote(" + ListOf({a}) + ",0,0,10,300,1)", "CArticExpCreNote", qv::txt::kExpLoadCreMsg},
    };
    // A registered class not built yet (the first in registry order), while there is one.
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* e = CArticExpUtil::GetEntry(i);
        if (e->desc) continue;
        static const std::string name(e->name);
        cases.push_back({"e4:" + name + "(" + ListOf({a}) + ",80)", name.c_str(), qv::txt::kExpUtilParamUnknown});
        break;
    }
    for (const Case& c : cases) {
        CArticErr::Clear();
        EXPECT_EQ(mgr.LoadExp(ToList({"TRK:1", "BLK:0", c.line})), 0) << c.line;
        ASSERT_EQ(CArticErr::GetMsgCount(), 2) << c.line;
        EXPECT_EQ(MsgLines(), ExpLines{Detail(c.cls, 4)});
        const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
        EXPECT_EQ(shown.rfind(qv::txt::kExpLoadErrTitle, 0), 0u) << c.line;
        EXPECT_NE(shown.find(c.message), qv::ByteString::npos) << c.line;
        EXPECT_EQ(exp.GetEvntNum(), 0u) << c.line;
    }
    CExString empty;
    EXPECT_EQ(mgr.LoadExpEvnt(empty, 1, nullptr, nullptr), 1);
}

TEST_F(ExpReading, TargetListsAreBoundedByTheirCountAndMustResolve)
{
    struct Case {
        qv::ByteString list;
        bool loads;
        std::vector<CArticWrkEvnt*> items;
    };
    const Case cases[] = {
        {"3{" + W(a) + "," + W(b) + "}", true, {a, b}},  // "}" ends early
        {"1{" + W(a) + "," + W(b) + "}", false, {}},     // the second item is left for Value
        {"0{}", true, {}},
        {"3{" + W(a) + "," + W(b), false, {}},  // fewer items, then no item
        {"1{:w??}", false, {}},
        {"1{:w99}", false, {}},        // no such event
        {"1{:w16777216}", false, {}},  // above the bound
        {"2{" + W(a) + ":" + W(b) + "}", true, {a, b}},
        {"1" + W(a) + "}", false, {}},  // no "{"
        {"x{" + W(a) + "}", false, {}},
    };
    for (const Case& c : cases) {
        auto* evnt = dynamic_cast<CArticExpDebug_i*>(ReadOne("CArticExpDebug_i(" + c.list + ",5)"));
        EXPECT_EQ(evnt != nullptr, c.loads) << c.list;
        if (!evnt) continue;
        EXPECT_EQ(Items(evnt->GetWrkEvntList()), c.items) << c.list;
        EXPECT_EQ(evnt->GetValue(), 5) << c.list;
    }
    EXPECT_EQ(ReadOne("CArticExpDebug_i(2{" + W(a) + "," + W(b)), nullptr);  // cut before "}"
    // The reader itself: a null list is refused, count 0 reads nothing, a refusal frees the list.
    std::unique_ptr<EvntList> none;
    CExString text("{" + W(a) + "}");
    EXPECT_EQ(mgr.LoadWrkEvntList(text, 1, none), 1);
    auto list = std::make_unique<EvntList>();
    EXPECT_EQ(mgr.LoadWrkEvntList(text, 0, list), 0);
    EXPECT_EQ(text, "{" + W(a) + "}");
    text = "{:wx}";
    EXPECT_EQ(mgr.LoadWrkEvntList(text, 1, list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST_F(ExpReading, NewEventListsRegisterDetachedEventsTheModelOwns)
{
    auto list = std::make_unique<EvntList>();
    CExString text("{:w100,:w101},7");
    EXPECT_EQ(mgr.LoadWrkEvntList2(text, 2, list), 0);
    EXPECT_EQ(text, "},7");
    const std::vector<CArticWrkEvnt*> made = Items(list.get());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetEvntNo(), 100u);
    EXPECT_EQ(made[0]->GetOwner(), nullptr);
    EXPECT_EQ(made[0]->GetRegWrk(), &model.Wrk());
    // Numbers the model holds are refused: a placed note, a detached event, a number above the
    // bound. A refusal frees the list, not the events made before it.
    const qv::ByteString taken[] = {"{" + W(a) + "}", "{:w101}", "{:w16777216}", "{:w102,:wx}"};
    for (const qv::ByteString& t : taken) {
        auto refused = std::make_unique<EvntList>();
        CExString line(t);
        EXPECT_EQ(mgr.LoadWrkEvntList2(line, 2, refused), 1) << t;
        EXPECT_EQ(refused, nullptr) << t;
    }
    ASSERT_NE(model.Wrk().GetEvntInEvntPosArray(102, 0), nullptr);
    // Dropped by the reader's caller, the events stay the model's: still found, never freed twice
    // (the sanitizers check both), and a record never holds a freed event.
    list.reset();
    EXPECT_EQ(model.Wrk().GetEvntInEvntPosArray(100, 0), made[0]);
    model.Wrk().ResetAllEvntPos();
    CArticWrkEvnt* held = nullptr;
    if (model.Wrk().GetEvntPos(100, &held) == 0 && held) {
        EXPECT_EQ(held->GetEvntNo(), 100u);
    }
}

TEST_F(ExpReading, ArgumentRulesOfTheLoadedClasses)
{
    const qv::ByteString t = ListOf({a});
    struct Case {
        qv::ByteString text;
        bool loads;
        qv::ByteString printed;  // the parameter words when loaded
    };
    const Case cases[] = {
        {"CArticExpCreNote(" + t + ",0,-1,10,60,1)", true, t + ", 0, -1, 10, 60, 1"},
        {"CArticExpCreNote(" + t + ",0,0,-1,60,1)", false, ""},   // Dur below 0
        {"CArticExpCreNote(" + t + ",0,0,10,256,1)", false, ""},  // Key above 255
        {"CArticExpCreNote(" + t + ",0,0,10,200,1)", true, t + ", 0, 0, 10, 200, 1"},
        {"CArticExpCreNote(" + t + ",0,0,10,60)", false, ""},  // Velo missing
        {"CArticExpCreNote(" + t + ",0,0,10,60,1,9)", true, t + ", 0, 0, 10, 60, 1"},
        {"CArticExpCreNote(" + t + ",7:-1,10,60,1)", true, t + ", 0, -1, 10, 60, 1"},  // Type passed over
        {"CArticExpCreNote(" + t + ",0,1x,10,60,1)", false, ""},
        {"CArticExpCreNote(" + t + ")", false, ""},
        {"CArticExpCreNote2(" + t + ",1,2,3,4,5:6)", true, t + ", 1, 2, 3, 4, 5, 6"},  // Velo read anyway
        {"CArticExpCreNote2(" + t + ",1,2,3,4:5,6)", true, t + ", 1, 2, 3, 0, 5, 6"},  // Key passed over
        {"CArticExpCreNote2(" + t + ",1,2,3,4,5)", false, ""},
        {"CArticExpDel(" + t + ",9,x)", true, t},  // text after the list ignored
        {"CArticExpDel()", false, ""},
        {"CArticExpArraySlurDur(" + t + ",3,-20)", true, t + ", 3, -20"},
        {"CArticExpArraySlurDur(" + t + ",256,1)", false, ""},
        {"CArticExpDebug_i(" + t + ")", true, t + ", 0"},  // the empty last argument reads as 0
        {"CArticExpDebug_i(" + t + ",-2147483648)", true, t + ", -2147483648"},
        {"CArticExpDebug_d(" + t + ",2.5e1)", true, t + ", 25.0"},
        {"CArticExpDebug_d(" + t + ",1.5x)", false, ""},
        {"CArticExpDebug_d(" + t + ")", true, t + ", 0.0"},
        {"CArticExpDebug_i2(" + t + ",\"P\"g\":x,3)", true, t + ", \"Pg:x\", 3"},
        {"CArticExpDebug_i2(" + t + ",\"Pg\")", false, ""},       // no "," after the text
        {"CArticExpDebug_i2(" + t + ",P(g,3)", false, ""},        // a bracket cuts the text
        {"CArticExpDebug_i2(" + t + ",\xB1,3)", true, t + ", \"\xB1\", 3"},  // half-width katakana last
        {"CArticExpDebug_i2(" + t + ",\x83\x7B,3)", true, t + ", \"\x83\x7B\", 3"},  // 2-byte char
    };
    for (const Case& c : cases) {
        CArticExpEvnt* evnt = ReadOne(c.text);
        EXPECT_EQ(evnt != nullptr, c.loads) << c.text;
        if (!evnt) continue;
        qv::StringList line;
        ASSERT_EQ(evnt->GetStrList(line), 0) << c.text;
        EXPECT_EQ(line.GetHead(), "e7:" + evnt->GetClassName() + "( " + c.printed + " )") << c.text;
    }
}

TEST_F(ExpReading, PrintedLinesReadBackAsEqualExpressions)
{
    CArticExp src;
    auto* trk = new CArticExpTrk(&src, 1, 0, 2);
    src.AddTail(trk);
    trk->SetWrkTrk(trk1);
    auto* blk = new CArticExpBlk(trk, 0);
    trk->AddTail(blk);
    blk->SetWrkBlk(trk1->Get(0));
    EvntList both;
    both.AddTail(a);
    both.AddTail(b);
    blk->AddTail(new CArticExpCreNote(blk, 1, &both, 3, -240, 120, 67, 80));
    blk->AddTail(new CArticExpCreNote2(blk, 2, &both, 0, 5, 7, 200, 1, 4));
    blk->AddTail(new CArticExpDel(blk, 3, &both));
    blk->AddTail(new CArticExpArraySlurDur(blk, 4, &both, 255, -2147483647 - 1));
    blk->AddTail(new CArticExpDebug_i(blk, 5, &both, 2147483647));
    blk->AddTail(new CArticExpDebug_i2(blk, 6, &both, "P\xB1g", -1));
    blk->AddTail(new CArticExpDebug_d(blk, 7, nullptr, 0.125));
    ExpectReadBack(src);
    EXPECT_EQ(exp.GetEvntNum(), 7u);
}

TEST_F(ExpReading, PositionsNeedThreeNumbers)
{
    struct Case {
        const char* text;
        int result;
        std::uint32_t meas, beat, tick;
        const char* rest;
    };
    const Case cases[] = {
        {"3/2/120", 0, 3, 2, 120, ""},
        {"3/2/120/9", 0, 3, 2, 120, "/9"},
        {"010/08/0x1", 1, 0, 0, 0, ""},  // decimal only: "0x1" is no number
        {"010/08/1", 0, 10, 8, 1, ""},
        {"3/2", 1, 0, 0, 0, ""},
        {"3/2/", 1, 0, 0, 0, ""},
        {"3/x/1", 1, 0, 0, 0, ""},
        {"", 1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CExString text(c.text);
        std::uint32_t meas = 0, beat = 0, tick = 0;
        EXPECT_EQ(mgr.GetMeas(text, &meas, &beat, &tick), c.result) << c.text;
        if (c.result != 0) continue;
        EXPECT_EQ(meas, c.meas);
        EXPECT_EQ(beat, c.beat);
        EXPECT_EQ(tick, c.tick);
        EXPECT_EQ(text, c.rest);
    }
}

TEST_F(ExpReading, CheckExpCompletesTheSkeletonOnce)
{
    model.AddBlk(trk1);               // track 1: blocks 0 and 1
    model.Wrk().AddTail(new CArticWrkTrk(&model.Wrk(), 2, 0, 0));  // no blocks: no expression track
    // An expression track without a work counterpart stays; an existing one is not re-linked.
    auto* stray = new CArticExpTrk(&exp, 9, 0, 0);
    exp.AddTail(stray);
    auto* linked = new CArticExpTrk(&exp, 1, 0, 0);
    exp.AddTail(linked);
    EXPECT_EQ(mgr.CheckExp(), 0);
    // Track 0 (the conductor, block 0) and the blocks of track 1 joined the tree.
    ASSERT_EQ(exp.GetCount(), 3);
    EXPECT_EQ(linked->GetWrkTrk(), nullptr);
    ASSERT_EQ(linked->GetCount(), 2);
    EXPECT_EQ(linked->Get(0)->GetWrkBlk(), trk1->Get(0));
    EXPECT_EQ(linked->Get(1)->GetWrkBlk(), trk1->Get(1));
    CArticExpTrk* conductor = exp.Get(2);
    EXPECT_EQ(conductor->GetTrkNo(), 0u);
    EXPECT_EQ(conductor->GetWrkTrk(), model.CondTrk());
    EXPECT_EQ(conductor->GetCount(), 1);
    EXPECT_EQ(mgr.CheckExp(), 0);
    EXPECT_EQ(exp.GetCount(), 3);
    EXPECT_EQ(linked->GetCount(), 2);
    CArticLoadMgr noModel(nullptr, &exp, nullptr);
    EXPECT_EQ(noModel.CheckExp(), 1);
}

TEST_F(ExpReading, FrontStepsNeedTheirLinks)
{
    CArticPasn pasn{nullptr};
    CArticWrk mid;
    CArticLoadMgr bare(nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.PasnExp(), 1);
    EXPECT_EQ(bare.CopyWrk(), 1);
    EXPECT_EQ(bare.AssignWrk(), 1);
    model.Wrk().SetFng(1);
    CArticLoadMgr core(&model.Wrk(), &exp, nullptr, nullptr, &pasn, &mid);
    EXPECT_EQ(core.CopyWrk(), 0);
    EXPECT_EQ(mid.GetFng(), 1);
    ASSERT_NE(mid.Get(1u), nullptr);
    EXPECT_EQ(mid.Get(1u)->Get(0)->GetCount(), 2);
    EXPECT_EQ(core.CopyWrk(), 0);  // replaces, not appends
    EXPECT_EQ(mid.Get(1u)->Get(0)->GetCount(), 2);
    EXPECT_EQ(core.AssignWrk(), mid.AssignWrk());
}

} // namespace

namespace {

// A rule-loop line: name(count{:w<no>, ...}, ints...), optionally with a text piece after the
// group or a group count that differs from its items.
struct PieceLine {
    const char* name;
    std::vector<std::uint32_t> evnts;
    std::vector<std::int32_t> ints;
    bool plain;              // read from its pieces
    const char* text = "";   // a text piece before the numbers
    std::int64_t count = -1; // the group's count when not the number of items
    bool mstr = false;
};

} // namespace

TEST_F(ExpReading, LinesAsPiecesReadAsTheirTextReads)
{
    const std::uint32_t na = a->GetEvntNo();
    const std::uint32_t nb = b->GetEvntNo();
    const std::vector<PieceLine> cases = {
        {"CArticExpStresVeloNoteAbs", {na}, {100}, true},
        {"CArticExpStresVeloNoteAbs", {na}, {300}, true},  // above a byte: refused
        {"CArticExpStresVeloNoteAbs", {na}, {-1}, true},
        {"CArticExpStresVeloNoteAbs", {na}, {100, 5}, false},  // one number too many
        {"CArticExpStresVeloNoteAbs", {na, nb}, {64}, true},
        {"CArticExpStresVeloNoteAbs", {na}, {100}, false, "", 2},  // count above the items
        {"CArticExpStresVeloNoteAbs", {na}, {100}, false, "", -1, true},  // master mark after it
        {"CArticExpStresVeloNoteAbs", {na}, {1000000000}, false},  // ten digits
        {"CArticExpStresVeloNoteAbs", {999999}, {100}, true},      // no such event
        {"CArticExpStresVeloNoteAbs", {999999999}, {100}, true},   // above the event-number bound
        {"CArticExpDurAbs", {nb}, {999999999}, true},
        {"CArticExpDurAbs", {nb}, {-999999999}, true},
        {"CArticExpArraySlurDur", {na, nb}, {1, 30}, true},
        {"CArticExpArraySlurDur", {na, nb}, {1}, false},  // the last number is read by the comma rule
        {"CArticExpPitchGtrSlide", {na, nb}, {0, 10, 20, 1, 2, 4}, true},
        {"CArticExpPitchGtrSlide", {na, nb}, {0, 10, 20, 1, 2, 0}, true},  // Devide 0 refuses
        {"CArticExpDel", {na}, {}, false},
        {"CArticExpDebug_i2", {na}, {3}, true, "\"Pg\""},
        // Texts read whole where the class reads one; else, or with a cut or a blank, as text.
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, true, "\"Vib3-g02.mid\""},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, true, "a:b\"c"},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30}, false, "x.mid"},  // a number short
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, false, "\"a b.mid\""},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, false, "a,b"},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, false, "a}b"},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, false, "\xB1.mid"},
        {"CArticExpFileSmfContPbEg2", {na}, {22, 120, 960, 100, 240, 0, 100, 30, 10}, false, "\"\t\""},
        {"CArticExpFileSmfContPbEg2", {na}, {7, 22, 120, 960, 100, 240, 0, 100, 30, 10}, false},  // a number for the text
        {"CArticExpNoSuch", {na}, {3}, true},
        {"Bad Name", {na}, {3}, false},
    };
    for (const PieceLine& c : cases) {
        CArticRulExpLine line;
        line.Start(c.name);
        line.OpenGroup(c.count < 0 ? static_cast<std::int64_t>(c.evnts.size()) : c.count);
        for (std::uint32_t no : c.evnts) line.AddEvnt(no);
        line.CloseGroup();
        if (*c.text) line.AddText(c.text);
        for (std::int32_t n : c.ints) line.AddInt(n);
        line.SetMstr(c.mstr);
        const CArticExpUtil::Entry* entry = CArticExpUtil::Find(c.name);
        EXPECT_EQ(line.IsPlain() && entry && entry->desc && CArticExpArgs::ReadsPlain(*entry->desc, line),
                  c.plain && entry != nullptr)
            << line.HandOverText();

        // The expressions built and the reports, by pieces and by text.
        const auto load = [&](bool pieces) {
            CArticErr::Clear();
            CArticExpBlk* blk = NewBlk(exp);
            if (pieces) {
                EXPECT_EQ(mgr.LoadExpLine(line, 7, blk), 0);
            } else {
                CExCursor text(line.HandOverText());
                EXPECT_EQ(mgr.LoadExpEvnt(text, 7, blk), 0);
            }
            ExpLines out = MsgLines();
            qv::StringList printed;
            for (int i = 0; i < blk->GetCount(); ++i) blk->Get(i)->GetStrList(printed);
            for (const qv::ByteString& l : printed) out.push_back(l);
            out.push_back(std::to_string(CArticErr::GetMsgCount()));
            return out;
        };
        EXPECT_EQ(load(true), load(false)) << line.HandOverText();
    }
}
