#include "expr/CArticExpEvnt.h"

#include "edit/CArticWrkUtil.h"
#include "base/Texts.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"

#include <gtest/gtest.h>

namespace {

class CArticExpEvntTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override
    {
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }
};

} // namespace

TEST_F(CArticExpEvntTest, ReportsOnceUntilItsErrorKindIsReset)
{
    CArticExpEvnt evnt(nullptr, 12);
    EXPECT_EQ(evnt.GetErrKind(), 0);
    EXPECT_EQ(evnt.GetClassName(), "CArticExpEvnt");

    CArticWrkUtil::SetExpEvnt(&evnt);
    CArticWrkUtil::DelEvnt(nullptr);
    EXPECT_EQ(evnt.GetErrKind(), 3);
    ASSERT_EQ(CArticErr::GetMsgCount(), 1);
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kWrkUtilDelEvntMsg);
    EXPECT_EQ(cls, "CArticExpEvnt");
    EXPECT_EQ(func, "CArticWrkUtil::DelEvnt");
    EXPECT_EQ(detail, "");
    EXPECT_EQ(CArticErr::IsError(), 1);
    // The dialog gets the stage title, one CR and the formatted record, as an error (type 16).
    qv::ByteString formatted;
    CArticErr::Get(formatted);
    ASSERT_NE(CArticErr::GetErrDlg(), nullptr);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetAllMsg(), qv::txt::kWrkUtilEditStage2Title + qv::ByteString("\r") + formatted);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetType(), 0x10u);

    evnt.DispErrMsg("title", "again", "f", "");
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);

    evnt.SetErrKind(0);
    evnt.DispErrMsg("title", "after reset", "f", "d");
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    EXPECT_EQ(evnt.GetErrKind(), 3);
}

TEST(CArticExpEvnt, CopyTakesTypeTgNeedAndPartDataOnly)
{
    CArticExpEvnt src(nullptr, 5);
    src.SetEvntType(2);
    src.SetTgNeed(2);
    src.SetErrKind(3);
    src.SetError(1);
    CArticExpEvnt dst(nullptr, 9);
    dst = src;
    EXPECT_EQ(dst.GetEvntType(), 2);
    EXPECT_EQ(dst.GetTgNeed(), 2);
    EXPECT_EQ(dst.GetEvntNo(), 9u);
    EXPECT_EQ(dst.GetErrKind(), 0);
    EXPECT_EQ(dst.GetError(), 0);
    EXPECT_EQ(CArticExpEvnt().GetTgNeed(), 1);
}
