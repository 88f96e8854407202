/*
 * Loads a script into a local rule container, runs the rule loop over it and collects the
 * expression lines that the loop passes to LoadingProc, which also feeds them back to the same
 * loader. Failure messages come from the static error store, which RunRules itself does not empty,
 * so tests clear it beforehand.
 */
#include "testing/RuleRun.h"

#include "base/Cp932.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

namespace qvtest {

std::string FirstError()
{
    qv::ByteString text, cls, func, detail;
    if (CArticErr::GetMsgCount() == 0) return {};
    CArticErr::Get(text, cls, func, detail);
    return qv::Cp932::ToUtf8(text) + " | " + cls + "::" + func + " | " + detail;
}

int LoadingProc::LoadExpEvnt(const qv::ByteString& line, std::uint32_t no, CArticRulExpTrkView* trk,
                             CArticRulExpBlkView* blk)
{
    // Kept before loading, so a line the loader rejects still shows up in text.
    text.push_back(m_numbered ? "e" + std::to_string(no) + ":" + std::string(line) : std::string(line));
    CExString copy(line);
    // The casts are unchecked: the views handed over must really be these tree types.
    return m_mgr.LoadExpEvnt(copy, no, static_cast<CArticExpTrk*>(trk), static_cast<CArticExpBlk*>(blk));
}

int LoadingProc::LoadExpLine(CArticRulExpLine& line, std::uint32_t no, CArticRulExpTrkView*,
                             CArticRulExpBlkView* blk)
{
    const std::string shown(line.HandOverText());
    text.push_back(m_numbered ? "e" + std::to_string(no) + ":" + shown : shown);
    return m_mgr.LoadExpLine(line, no, static_cast<CArticExpBlk*>(blk));
}

RuleRunResult RunRules(CArticWrk& wrk, CArticExp& exp, const qv::StringList& lines, std::uint32_t grpTime,
                       bool numbered, std::uint8_t pbCtrl)
{
    RuleRunResult out;
    CArticRul rul(&wrk, nullptr);
    CArticLoadMgr loader(&wrk, &exp, &rul);
    loader.SetGrpTime(grpTime);
    const int loaded = loader.LoadRul(pbCtrl, lines);
    EXPECT_EQ(loaded, 0) << FirstError();
    // EXPECT_EQ does not stop the function, so a failed load returns here with no text and ok
    // false.
    if (loaded != 0) return out;
    CArticCreExpMgr loop(&wrk, &exp, &rul);
    LoadingProc proc(loader, numbered);
    loop.SetProcDialog(&proc);
    const int created = loop.Create();
    EXPECT_EQ(created, 0) << FirstError();
    // Taken even when Create failed, leaving the lines handed over until then for inspection.
    out.text = std::move(proc.text);
    out.ok = created == 0;
    return out;
}

void ErrStoreTest::SetUp()
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
}

void ErrStoreTest::TearDown() { CArticErr::Delete(); }

} // namespace qvtest
