/*
 * Checks the record, the store and the dialog, first alone and then together. The record and
 * dialog tests build their own objects; the store tests share static state, so their fixture
 * clears it before each test and deletes it afterwards. Expected record texts come from a helper
 * that spells out the label bytes, independent of the constants the code uses. Several tests fill
 * outputs with marker values first, to tell "left alone" from "set to empty".
 */
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <vector>

using qv::ByteString;

namespace {

// CR, "内容 : ", CR, "ｸﾗｽ名 : ", CR, "ﾒﾝﾊﾞ関数名 : ", CR, "詳細情報 : ", CR, as CP932 bytes.
ByteString Formatted(const ByteString& text, const ByteString& cls, const ByteString& func, const ByteString& detail)
{
    // A hex escape takes in as many hex digits as follow it, so the space after each label is what
    // ends its last byte.
    return "\r\x93\xE0\x97\x65 : " + text +                              //
           "\r\xB8\xD7\xBD\x96\xBC : " + cls +                         //
           "\r\xD2\xDD\xCA\xDE\x8A\xD6\x90\x94\x96\xBC : " + func +     //
           "\r\x8F\xDA\x8D\xD7\x8F\xEE\x95\xF1 : " + detail + "\r";
}

std::vector<ByteString> ToVector(const qv::StringList& list)
{
    std::vector<ByteString> out;
    // GetNext returns the element and also moves p on, which is why the loop has no step of its
    // own.
    for (qv::Position p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
    return out;
}

class CArticErrTest : public ::testing::Test {
protected:
    // Gives each test an empty list, a new dialog and display flag 1, whatever the test before it
    // left behind.
    void SetUp() override { CArticErr::Clear(); }
    // Does not reset the display flag; the next SetUp does that.
    void TearDown() override { CArticErr::Delete(); }
};

} // namespace

TEST(CArticErrMsg, FormattedTextIsTheLabelledCp932Record)
{
    CArticErrMsg msg;
    ByteString out;
    // A new record still yields all four labels and five CRs, with nothing after each label.
    msg.Get(out);
    EXPECT_EQ(out, Formatted("", "", "", ""));

    // Japanese text (with a second byte that is '\\') passes through unchanged.
    msg.Set("\x83\x5C\x83\x74\x83\x67", "CArticRul", "CArticRul::Load", "line 3");
    msg.Get(out);
    EXPECT_EQ(out, Formatted("\x83\x5C\x83\x74\x83\x67", "CArticRul", "CArticRul::Load", "line 3"));
    EXPECT_EQ(out.find('\n'), ByteString::npos);
}

TEST(CArticErrMsg, SetGetAndClear)
{
    CArticErrMsg msg;
    EXPECT_EQ(msg.GetKind(), 0);
    msg.Set("t", "c", "f", "d");
    EXPECT_EQ(msg.GetKind(), 3);
    // The form with a kind passes through the one that sets 3, so reading 5 below shows that the
    // given kind is stored last.
    msg.Set(5, "t2", "c2", "f2", "d2");
    std::uint8_t kind = 0;
    ByteString t, c, f, d;
    msg.Get(kind, t, c, f, d);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ((std::vector<ByteString>{t, c, f, d}), (std::vector<ByteString>{"t2", "c2", "f2", "d2"}));
    msg.Clear();
    msg.Get(kind, t, c, f, d);
    EXPECT_EQ(kind, 0);
    // The joined string is empty only if each of the four is.
    EXPECT_EQ(t + c + f + d, "");
}

TEST_F(CArticErrTest, SetWithoutKindRecordsAnErrorOfKind3)
{
    CArticErr::Set("msg", "CArticWrk", "CArticWrk::Renumber", "detail");
    std::uint8_t kind = 0;
    ByteString t, c, f, d;
    CArticErr::Get(kind, t, c, f, d);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(t, "msg");
    EXPECT_EQ(c, "CArticWrk");
    EXPECT_EQ(f, "CArticWrk::Renumber");
    EXPECT_EQ(d, "detail");
    EXPECT_EQ(CArticErr::IsError(), 1);

    ByteString out;
    // The same record through the formatted overload, which gives no kind.
    CArticErr::Get(out);
    EXPECT_EQ(out, Formatted("msg", "CArticWrk", "CArticWrk::Renumber", "detail"));
}

TEST_F(CArticErrTest, IsErrorCountsKindsAbove2)
{
    struct Case {
        std::vector<int> kinds;
        int error;
    };
    // The third case stops right at the bound with kind 2. The last uses kind 4, which has no
    // name, to show that the check compares numbers.
    const Case cases[] = {
        {{}, 0},
        {{1, 1}, 0},
        {{0, 1, 2}, 0},
        {{1, 3}, 1},
        {{1, 5}, 1},
        {{4}, 1},
    };
    for (const Case& c : cases) {
        // Without a fresh store the kind 3 record of the fourth case would keep the result at 1 in
        // the cases after it.
        CArticErr::Clear();
        for (int k : c.kinds) CArticErr::Set(static_cast<std::uint8_t>(k), "x", "", "", "");
        EXPECT_EQ(CArticErr::IsError(), c.error) << ::testing::PrintToString(c.kinds);
    }
}

TEST_F(CArticErrTest, MsgStrListHoldsTitlesAndMessageLinesInOrder)
{
    CArticErr::Set(1, "step 1", "", "", "");
    // Kind 3 by default, so it must be missing from the list below, as must the kind 0 record.
    CArticErr::Set("error", "C", "C::F", "detail");
    CArticErr::Set(5, "line A", "C", "C::F", "");
    CArticErr::Set(0, "kind 0", "", "", "");
    CArticErr::Set(1, "step 2", "", "", "");
    CArticErr::Set(5, "line B", "", "", "");

    qv::StringList list;
    // Must be gone afterwards: the call replaces the content of the list and does not add to it.
    list.AddTail("old");
    EXPECT_EQ(CArticErr::GetMsgStrList(list), 0);
    EXPECT_EQ(ToVector(list), (std::vector<ByteString>{"step 1", "line A", "step 2", "line B"}));
    // All six are still stored, the two filtered ones included; building the list takes nothing
    // out.
    EXPECT_EQ(CArticErr::GetMsgCount(), 6);
}

TEST_F(CArticErrTest, MsgStrListHoldsTheWarningsWithWhatTheyName)
{
    CArticErr::Set(1, "step 1", "", "", "");
    // Detail present: the text, two spaces and the detail make one entry, "cut short  no = 7".
    CArticErr::Set(2, "cut short", "C", "C::F", "no = 7");
    // Detail empty: no spaces are added, so the entry is just "plain".
    CArticErr::Set(2, "plain", "C", "C::F", "");
    CArticErr::Set(5, "line A", "C", "C::F", "");
    qv::StringList list;
    EXPECT_EQ(CArticErr::GetMsgStrList(list), 0);
    EXPECT_EQ(ToVector(list), (std::vector<ByteString>{"step 1", "cut short  no = 7", "plain", "line A"}));
    EXPECT_EQ(CArticErr::IsError(), 1);  // the message line; warnings alone are no error
    // Drops the kind 5 record, so that the warning recorded next is alone in the store.
    CArticErr::Clear();
    CArticErr::Set(2, "cut short", "C", "C::F", "no = 7");
    EXPECT_EQ(CArticErr::IsError(), 0);
}

TEST_F(CArticErrTest, ErrStrListHoldsOnlyTheRecordsAboveAWarning)
{
    CArticErr::Set(1, "step 1", "", "", "");
    CArticErr::Set(2, "warned", "C", "C::F", "");
    CArticErr::Set("failed", "C", "C::F", "detail");
    CArticErr::Set(5, "line A", "C", "C::F", "");
    qv::StringList list;
    list.AddTail("old");
    EXPECT_EQ(CArticErr::GetErrStrList(list), 0);
    const std::vector<ByteString> errors = ToVector(list);
    ASSERT_EQ(errors.size(), 2u);  // kinds 3 and 5
    // Searched and not compared, because each entry is the whole labelled record.
    EXPECT_NE(errors[0].find("failed"), ByteString::npos);
    EXPECT_NE(errors[1].find("line A"), ByteString::npos);
    // Delete removes the list itself, and that gives 1; a list that is merely empty gives 0.
    CArticErr::Delete();
    EXPECT_EQ(CArticErr::GetErrStrList(list), 1);
}

TEST_F(CArticErrTest, GetOnAnEmptyListLeavesTheOutputs)
{
    ByteString out = "kept";
    CArticErr::Get(out);
    EXPECT_EQ(out, "kept");
    // Nothing in these tests records kind 9, so finding it again proves that the output was not
    // written.
    std::uint8_t kind = 9;
    ByteString t = "t", c = "c", f = "f", d = "d";
    CArticErr::Get(kind, t, c, f, d);
    CArticErr::Get(t, c, f, d);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(t + c + f + d, "tcfd");
}

TEST_F(CArticErrTest, WithoutAStoreNothingIsRecorded)
{
    // Undoes the Clear of SetUp, which leaves neither list nor dialog.
    CArticErr::Delete();
    EXPECT_EQ(CArticErr::GetErrDlg(), nullptr);
    CArticErr::Set("lost", "", "", "");
    CArticErr::Set(5, "lost", "", "", "");
    EXPECT_EQ(CArticErr::IsError(), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    qv::StringList list;
    list.AddTail("old");
    EXPECT_EQ(CArticErr::GetMsgStrList(list), 1);
    // On result 1 the caller's list keeps its old content.
    EXPECT_EQ(ToVector(list), std::vector<ByteString>{"old"});
    ByteString out = "kept";
    CArticErr::Get(out);
    EXPECT_EQ(out, "kept");
    // 0 means that there is no dialog. It differs from 1 for display switched off and -1 for
    // kModalFailed.
    EXPECT_EQ(CArticErr::DoModalErrDlg("text", 0x10), 0);

    CArticErr::Clear();
    CArticErr::Set("kept", "", "", "");
    // Only the new record counts; the two set without a list were dropped, not held back.
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);
}

TEST_F(CArticErrTest, DoModalFillsTheDialogAndReturnsAtOnce)
{
    ByteString record;
    CArticErr::Set("msg", "CArticRul", "CArticRul::Load", "x");
    CArticErr::Get(record);
    // The record starts with a CR of its own, so the title is followed by two. The empty line
    // between them is skipped, and the first label lands in the second field.
    const ByteString text = "Title\r" + record;

    EXPECT_EQ(CArticErr::DoModalErrDlg(text, 0x10), CArticErrDlg::kModalFailed);
    // The failed modal loop leaves the display flag on, so the next error goes to the dialog
    // again.
    EXPECT_EQ(CArticErr::IsDispErrDlg(), 1);

    const CArticErrDlg* dlg = CArticErr::GetErrDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetType(), 0x10u);
    EXPECT_EQ(dlg->GetAllMsg(), text);
    EXPECT_EQ(dlg->GetIcon(), CArticErrDlg::Icon::Hand);
    // The title and the four labelled lines fill the five fields.
    EXPECT_EQ(dlg->GetItemText(CArticErrDlg::kIdLine1), "Title");
    EXPECT_EQ(dlg->GetItemText(CArticErrDlg::kIdLine2), "\x93\xE0\x97\x65 : msg");
    EXPECT_EQ(dlg->GetItemText(CArticErrDlg::kIdLine3), "\xB8\xD7\xBD\x96\xBC : CArticRul");
    EXPECT_EQ(dlg->GetItemText(CArticErrDlg::kIdLine4),
              "\xD2\xDD\xCA\xDE\x8A\xD6\x90\x94\x96\xBC : CArticRul::Load");
    EXPECT_EQ(dlg->GetItemText(CArticErrDlg::kIdLine5), "\x8F\xDA\x8D\xD7\x8F\xEE\x95\xF1 : x");
}

// The dialog text of the latest record is made when it is read; it is the record recorded at
// the call, whatever is recorded or cleared after it, and reads as the text passed whole.
TEST_F(CArticErrTest, DialogWithLastShowsTheRecordOfTheCall)
{
    struct Case {
        bool withRecord;
        ByteString expected;
    };
    ByteString record;
    // Formatted outside the store, so the expected text does not depend on the calls under test.
    CArticErrMsg msg;
    msg.Set("msg", "CArticRul", "CArticRul::Load", "x");
    msg.Get(record);
    // The second case has no record at the call, which leaves the title and a CR.
    for (const Case& c : {Case{true, "Title\r" + record}, Case{false, "Title\r"}}) {
        CArticErr::Clear();
        if (c.withRecord) CArticErr::Set("msg", "CArticRul", "CArticRul::Load", "x");
        EXPECT_EQ(CArticErr::DoModalErrDlgWithLast("Title", 0x10), CArticErrDlg::kModalFailed);
        // This record and the clearing come before the first read of the text. The dialog must
        // show neither the later record nor a destroyed one.
        CArticErr::Set("later", "CArticWrk", "f", "d");
        CArticErr::ClearMsgList();

        const CArticErrDlg* lazy = CArticErr::GetErrDlg();
        // This constructor cuts its message at once, which gives the reference for the lines made
        // on demand.
        CArticErrDlg eager(0x10, c.expected, 1);
        EXPECT_EQ(lazy->GetType(), 0x10u);
        // Lines are read before the whole message, so the first read must both format the record
        // and cut it.
        for (int id : CArticErrDlg::kLineIds) EXPECT_EQ(lazy->GetItemText(id), eager.GetItemText(id)) << id;
        EXPECT_EQ(lazy->GetAllMsg(), c.expected);
        ByteString viaPointer;
        // The pointer form must give the same text once it has been made and the record released.
        lazy->GetAllMsg(&viaPointer);
        EXPECT_EQ(viaPointer, c.expected);
    }
}

TEST_F(CArticErrTest, DisplayOffLastsUntilClear)
{
    CArticErr::DispErrDlg(0);
    EXPECT_EQ(CArticErr::DoModalErrDlg("a", 0x10), 1);
    // A second call shows that the flag taken back from the dialog is still 0.
    EXPECT_EQ(CArticErr::DoModalErrDlg("b", 0x10), 1);
    EXPECT_EQ(CArticErr::IsDispErrDlg(), 0);
    // The box is ticked because the store passes its flag to the dialog with each message.
    EXPECT_TRUE(CArticErr::GetErrDlg()->IsChkDispTicked());

    CArticErr::Set("x", "", "", "");
    CArticErr::Clear();
    EXPECT_EQ(CArticErr::IsDispErrDlg(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(CArticErr::IsError(), 0);
    // Display is on again, so the result goes from 1 back to kModalFailed.
    EXPECT_EQ(CArticErr::DoModalErrDlg("c", 0x10), CArticErrDlg::kModalFailed);
}

TEST(CArticErrDlg, DefaultsAndIconForTheType)
{
    CArticErrDlg dlg;
    // The outputs start with values other than the expected defaults, so each one must really be
    // written.
    unsigned type = 0;
    ByteString msg = "x";
    int disp = 0;
    dlg.Get(&type, &msg, &disp);
    EXPECT_EQ(type, 0x30u);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(disp, 1);
    EXPECT_EQ(dlg.GetIcon(), CArticErrDlg::Icon::Exclamation);
    EXPECT_FALSE(dlg.IsChkDispTicked());
    // Null outputs are skipped one by one; the call only has to return.
    dlg.Get(nullptr, nullptr, nullptr);

    struct Case {
        unsigned type;
        CArticErrDlg::Icon icon;
    };
    // Only the bits 0xF0 choose the icon: 0x14 counts as 0x10 and 0x140 as 0x40, while 0x00 and
    // 0x50 match no case and give Application.
    const Case cases[] = {
        {0x10, CArticErrDlg::Icon::Hand},         {0x20, CArticErrDlg::Icon::Question},
        {0x30, CArticErrDlg::Icon::Exclamation},  {0x40, CArticErrDlg::Icon::Asterisk},
        {0x00, CArticErrDlg::Icon::Application},  {0x50, CArticErrDlg::Icon::Application},
        {0x14, CArticErrDlg::Icon::Hand},         {0x140, CArticErrDlg::Icon::Asterisk},
    };
    for (const Case& c : cases) {
        dlg.SetType(c.type);
        EXPECT_EQ(dlg.GetIcon(), c.icon) << c.type;
    }
}

TEST(CArticErrDlg, LinesFillTheFiveFields)
{
    struct Case {
        const char* message;
        std::vector<ByteString> lines;
    };
    // Covers lines beyond the fifth, leading and repeated separators, exactly three lines with and
    // without a final CR, a message without separators, an empty one, and two-byte characters that
    // must stay whole.
    const Case cases[] = {
        {"1\r2\r3\r4\r5\r6\r7", {"1", "2", "3", "4", "5"}},
        {"\r\r1\r\n\r\n2\n", {"1", "2", "", "", ""}},
        {"a\rb\rc", {"a", "b", "c", "", ""}},
        {"a\rb\rc\r", {"a", "b", "c", "", ""}},
        {"only", {"only", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"\x93\xE0\x97\x65\r\x83\x5C", {"\x93\xE0\x97\x65", "\x83\x5C", "", "", ""}},
    };
    // Starts with all five fields filled, so a field that is not emptied would show "stale" in a
    // shorter case.
    CArticErrDlg dlg(0x10, "stale\rstale\rstale\rstale\rstale", 1);
    for (const Case& c : cases) {
        dlg.SetAllMsg(c.message);
        std::vector<ByteString> got;
        // The first of these reads cuts the message; the other four use the lines already made.
        for (int id : CArticErrDlg::kLineIds) got.push_back(dlg.GetItemText(id));
        EXPECT_EQ(got, c.lines) << ::testing::PrintToString(ByteString(c.message));
    }
    // A control id of the dialog, but not one of the line fields, so it reads as empty.
    EXPECT_EQ(dlg.GetItemText(CArticErrDlg::kIdIcon), "");
}

TEST(CArticErrDlg, CheckBoxFollowsTheDisplayFlag)
{
    CArticErrDlg dlg;
    dlg.Set(0x10, "m", 0);
    EXPECT_TRUE(dlg.IsChkDispTicked());
    // With flag 0 the result is 1, as if the dialog had been answered.
    EXPECT_EQ(dlg.DoModal(), 1);

    dlg.SetDisp(1);
    EXPECT_FALSE(dlg.IsChkDispTicked());
    EXPECT_EQ(dlg.DoModal(), CArticErrDlg::kModalFailed);
    // DoModal itself does not change the flag, even when it fails.
    EXPECT_EQ(dlg.GetDisp(), 1);

    // The click works the other way round from SetDisp: here the box sets the flag, and ticked
    // means 0.
    dlg.OnChkDisp(true);
    EXPECT_EQ(dlg.GetDisp(), 0);
    EXPECT_EQ(dlg.DoModal(), 1);
    dlg.OnChkDisp(false);
    EXPECT_EQ(dlg.GetDisp(), 1);
    EXPECT_EQ(dlg.OnInitDialog(), 1);
}
