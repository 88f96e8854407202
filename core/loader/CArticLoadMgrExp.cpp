// The expression-data reader of the load manager and the work-model steps of the engine front.
#include "loader/CArticLoadMgr.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpArgs.h"
#include "loader/CArticExpUtil.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulExpLine.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CExCursor.h"
#include "work/CExString.h"

#include <new>

namespace {

// Shared by GetToken and the cursor readers, so both split a line at the same characters.
constexpr const char* kDelims = CArticExpArgs::kDelims;
constexpr CExCursor::Delims kTokenDelims{kDelims};

// A decimal whole number with nothing after it, 0..2147483647.
bool ReadNo(const CExString& token, std::uint32_t* no) { return CArticExpArgs::Convert(token, no); }

// The detail of a report on an expression line.
qv::ByteString LineDetail(std::string_view name, std::uint32_t evntNo)
{
    qv::ByteString line(qv::txt::kClassNameLabel);
    line += name;
    return line + "   " + qv::txt::kEvntNoLabel + qv::Format("%u", evntNo);
}

bool StartsWith(const qv::ByteString& text, const char* prefix)
{
    // Compare from position 0 clamps to the text's length, so a text shorter than the prefix
    // simply differs.
    return text.compare(0, qv::ByteString(prefix).size(), prefix) == 0;
}

} // namespace

// ---- Whole text and lines -------------------------------------------------------------------

int CArticLoadMgr::LoadExp(const qv::StringList& lines)
{
    // The rule object is required too, because its event count is reset along with the model's
    // event positions.
    if (!m_exp || !m_wrk || !m_rul) return 1;
    m_wrk->ResetAllEvntPos();
    m_rul->SetEvntCount(0);
    m_exp->Clear();
    // An empty list is refused only after the clearing above, so the previous tree is gone even
    // when the result is 1.
    if (lines.IsEmpty()) return 1;
    CArticExpTrk* trk = nullptr;
    CArticExpBlk* blk = nullptr;
    int result = 0;
    // trk and blk carry the current headers from line to line. A refused line sets the result to 1
    // for good, but reading goes on.
    for (const qv::ByteString& text : lines) {
        CExString line(text);
        line.RemoveBlank();
        // LoadExpEvnt eats the line as it reads, so the report needs this copy taken beforehand.
        const CExString shown = line;
        if (LoadExpEvnt(line, &trk, &blk) != 0) {
            DispErrMsg(qv::txt::kExpLoadErrTitle, qv::txt::kExpLoadLineMsg, "LoadExp", shown, 1);
            result = 1;
        }
    }
    return result;
}

int CArticLoadMgr::LoadExpEvnt(CExString& line, CArticExpTrk** trk, CArticExpBlk** blk)
{
    if (line.empty() || !trk || !blk) return 1;
    CExString rest;
    const CExString word = line.GetToken(rest, kDelims);
    // Tested before the colon rule, so a comment line needs no colon.
    if (StartsWith(word, ";")) return 0;
    // GetToken leaves the delimiter it stopped at in front of rest; "TRK" alone and "TRK;1" both
    // fail here.
    if (rest.empty() || rest[0] != ':') return 1;
    if (word == "TRK") return LoadTrkHeader(rest, trk, blk);
    if (word == "BLK") return LoadBlkHeader(rest, *trk, blk);
    if (!StartsWith(word, "e")) return 1;
    std::uint32_t no = 0;
    // An event line needs a current track and block. Since each accepted TRK clears the block, a
    // BLK must follow it before the next event.
    if (!CArticExpArgs::ReadEvntNo(word.substr(1), &no) || !*trk || !*blk) return 1;
    return LoadExpEvnt(rest, no, *trk, *blk) != 0 ? 1 : 0;
}

int CArticLoadMgr::LoadTrkHeader(CExString& rest, CArticExpTrk** trk, CArticExpBlk** blk)
{
    const CExString noToken = rest.GetToken(rest, kDelims);
    // The track number's unread rest is not looked at.
    std::uint32_t trkNo = 0;
    // The conversion stops at the first non-digit, so "7x" gives track 7, whereas a block number
    // goes through ReadNo and "1x" is refused.
    if (CArticUtil::LimitULong(noToken.ToLong(10), &trkNo) != 0) return 1;
    std::uint32_t ch = CArticExpTrk::kNoCh;
    std::uint32_t port = CArticExpTrk::kNoPort;
    CExString token;
    // The options are read before *trk and *blk change. After a refused header such as
    // "TRK:1,ch0", later event lines still go into the earlier block.
    if (LoadTrkParam(rest, token, ch, port) != 0) return 1;
    *blk = nullptr;
    *trk = new (std::nothrow) CArticExpTrk(m_exp, trkNo, ch, port);
    if (!*trk) return 0;
    // The tree owns the track once AddTail succeeds; until then it must be deleted here. The null
    // left in *trk makes the following BLK and event lines refused.
    if (!m_exp->AddTail(*trk)) {
        delete *trk;
        *trk = nullptr;
        return 0;
    }
    // An unsigned argument looks up by number, an int by index. A work track that already exists
    // keeps its own channel and port, and two headers with one number share it.
    CArticWrkTrk* wrkTrk = m_wrk->Get(trkNo);
    if (!wrkTrk) {
        wrkTrk = new (std::nothrow) CArticWrkTrk(m_wrk, trkNo, ch, port);
        if (wrkTrk && !m_wrk->AddTail(wrkTrk)) {
            delete wrkTrk;
            wrkTrk = nullptr;
        }
    }
    if (wrkTrk) (*trk)->SetWrkTrk(wrkTrk);
    return 0;
}

int CArticLoadMgr::LoadTrkParam(CExString& rest, CExString& token, std::uint32_t& ch, std::uint32_t& port)
{
    // At most two options are read, and an unknown one uses up a turn: in "bank1, ch16, ch3" bank1
    // is skipped, ch16 is taken and ch3 is never reached.
    for (int option = 0; option < 2 && !rest.empty(); ++option) {
        token = rest.GetToken(rest, kDelims);
        std::uint32_t n = 0;
        if (StartsWith(token, "ch")) {
            // Channels count from 1 in the text and from 0 in the model, so "ch16" stores 15. Zero
            // is refused because n - 1 would wrap round.
            if (!ReadNo(token.substr(2), &n) || n < 1) return 1;
            ch = n - 1;
        } else if (StartsWith(token, "port")) {
            if (!ReadNo(token.substr(4), &n)) return 1;
            port = n;
        }
    }
    return 0;
}

int CArticLoadMgr::LoadBlkHeader(CExString& rest, CArticExpTrk* trk, CArticExpBlk** blk)
{
    std::uint32_t blkNo = 0;
    if (!ReadNo(rest.GetToken(rest, kDelims), &blkNo) || !trk) return 1;
    auto* made = new (std::nothrow) CArticExpBlk(trk, blkNo);
    if (!made) return 0;
    if (!trk->AddTail(made)) {
        delete made;
        return 0;
    }
    *blk = made;
    CArticWrkTrk* wrkTrk = trk->GetWrkTrk();
    // Without a work track the expression block still stands, just unlinked.
    if (!wrkTrk) return 0;
    CArticWrkBlk* wrkBlk = wrkTrk->Get(blkNo);
    if (!wrkBlk) {
        wrkBlk = new (std::nothrow) CArticWrkBlk(wrkTrk, blkNo);
        if (wrkBlk && !wrkTrk->AddTail(wrkBlk)) {
            delete wrkBlk;
            wrkBlk = nullptr;
        }
    }
    if (wrkBlk) made->SetWrkBlk(wrkBlk);
    return 0;
}

int CArticLoadMgr::LoadExpEvnt(CExString& text, std::uint32_t evntNo, CArticExpTrk*, CArticExpBlk* blk)
{
    CExCursor cursor(text);
    // The cursor reads without cutting text; StoreRest then hands the unread part back to the
    // caller.
    const int result = LoadExpEvnt(cursor, evntNo, blk);
    cursor.StoreRest(text);
    return result;
}

int CArticLoadMgr::LoadExpEvnt(CExCursor& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    if (text.empty()) return 1;
    const std::string_view name = text.Token(kTokenDelims);  // text keeps the arguments
    const CArticExpUtil::Entry* entry = CArticExpUtil::Find(name);
    // A class that is registered but has no description is reported just like an unknown name.
    if (!entry || !entry->desc) {
        DispErrMsg(qv::txt::kExpLoadErrTitle, qv::txt::kExpUtilParamUnknown, "LoadExpEvnt", LineDetail(name, evntNo), 1);
        // Returns 0 because the error is already reported; a 1 would make LoadExp report the same
        // line again.
        return 0;
    }
    if (CArticExpArgs(*this, text).Load(*entry->desc, evntNo, blk) != 0)
        DispErrMsg(qv::txt::kExpLoadErrTitle, qv::txt::kExpLoadCreMsg, "LoadExpEvnt", LineDetail(name, evntNo), 1);
    return 0;
}

int CArticLoadMgr::LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticExpBlk* blk)
{
    const CArticExpUtil::Entry* entry = line.IsPlain() ? CArticExpUtil::Find(line.GetName()) : nullptr;
    // Reading from the pieces is a shortcut that must give the same expressions and reports as the
    // text. Whatever it can't take, unknown classes included, goes through the text reader.
    if (!entry || !entry->desc || !CArticExpArgs::ReadsPlain(*entry->desc, line)) {
        CExCursor text(line.HandOverText());
        return LoadExpEvnt(text, evntNo, blk);
    }
    if (CArticExpArgs(*this, line).Load(*entry->desc, evntNo, blk) != 0)
        DispErrMsg(qv::txt::kExpLoadErrTitle, qv::txt::kExpLoadCreMsg, "LoadExpEvnt", LineDetail(line.GetName(), evntNo), 1);
    return 0;
}

// ---- Target lists and positions -------------------------------------------------------------

namespace {

// The next item ":w<no>" of a list: false when the text ended, the token is no item or the
// number cannot be read.
bool NextItem(CExCursor& text, std::uint32_t* no)
{
    if (text.empty()) return false;
    const std::string_view token = text.Token(kTokenDelims);
    return !token.empty() && token[0] == 'w' && CArticExpArgs::ReadEvntNo(token.substr(1), no);
}

// Runs read on a cursor over text and leaves what it did not read in text.
template <class Read>
int OnCursor(CExString& text, Read read)
{
    CExCursor cursor(text);
    const int result = read(cursor);
    cursor.StoreRest(text);
    return result;
}

} // namespace

int CArticLoadMgr::LoadWrkEvntList(CExString& text, std::uint32_t count, std::unique_ptr<EvntList>& list)
{
    return OnCursor(text, [&](CExCursor& cursor) { return LoadWrkEvntList(cursor, count, list); });
}

int CArticLoadMgr::LoadWrkEvntList2(CExString& text, std::uint32_t count, std::unique_ptr<EvntList>& list)
{
    return OnCursor(text, [&](CExCursor& cursor) { return LoadWrkEvntList2(cursor, count, list); });
}

int CArticLoadMgr::LoadWrkEvntList(CExCursor& text, std::uint32_t count, std::unique_ptr<EvntList>& list)
{
    // The caller supplies the list, and a refusal frees it. The events in it stay the model's.
    if (!list) return 1;
    if (count == 0) return 0;
    // count is an upper limit: "3{:w1,:w2}" loads two events because the bracket ends it early,
    // while "1{:w1,:w2}" stops after the first and leaves the rest unread.
    for (std::uint32_t read = 0; read < count;) {
        std::uint32_t no = 0;
        CArticWrkEvnt* evnt = nullptr;
        if (NextItem(text, &no) && m_wrk) evnt = m_wrk->GetEvntInEvntPosArray(no, 0);
        if (!evnt) break;
        list->AddTail(evnt);
        ++read;
        // Text that ends straight after an item is refused even when count is reached, since the
        // closing bracket is missing.
        if (text.empty()) break;
        if (text.Front() == '}' || read == count) return 0;
    }
    list.reset();
    return 1;
}

const CArticLoadMgr::EvntList* CArticLoadMgr::LineTargets(const CArticRulExpLine& line)
{
    // The answer's nodes are rewritten in place, as many kept as the line has items.
    const int count = line.GetEvntCount();
    while (m_lineTargets.GetCount() > count) m_lineTargets.RemoveTail();
    qv::Position at = m_lineTargets.GetHeadPosition();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t no = line.GetEvntNo(i);
        // The bound is checked first, so an oversized number never reaches the position array.
        CArticWrkEvnt* evnt = no <= CArticWrk::kMaxEvntNo && m_wrk ? m_wrk->GetEvntInEvntPosArray(no, 0) : nullptr;
        if (!evnt) {
            m_lineTargets.RemoveAll();
            return nullptr;
        }
        // A null position means the kept nodes are used up, and further targets are appended.
        if (at) {
            m_lineTargets.SetAt(at, evnt);
            m_lineTargets.GetNext(at);
        } else {
            m_lineTargets.AddTail(evnt);
        }
    }
    return &m_lineTargets;
}

int CArticLoadMgr::LoadWrkEvntList2(CExCursor& text, std::uint32_t count, std::unique_ptr<EvntList>& list)
{
    if (!list) return 1;
    if (count == 0) return 0;
    int result = 1;
    for (std::uint32_t read = 0; read < count; ++read) {
        std::uint32_t no = 0;
        // The number must be free: neither a placed event nor a detached one holds it.
        CArticWrkEvnt* held = nullptr;
        if (!NextItem(text, &no) || !m_wrk || m_wrk->GetEvntInEvntPosArray(no, 1) ||
            (m_wrk->GetEvntPos(no, &held) == 0 && held))
            break;
        if (auto* evnt = new (std::nothrow) CArticWrkEvnt(nullptr, no)) {
            // Registering hands the event to the model; if that fails, it is still ours to delete.
            if (m_wrk->SetEvntPos(evnt) != 0) {
                delete evnt;
                break;
            }
            list->AddTail(evnt);  // the model owns it
            result = 0;
        }
        if (text.empty()) break;
        if (text.Front() == '}') return result;
        if (read + 1 == count) return result;
    }
    // Only the list is dropped. Events registered before the bad item stay in the model:
    // "{:w102,:wx}" is refused, yet 102 is now taken.
    list.reset();
    return 1;
}

int CArticLoadMgr::GetMeas(CExString& text, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick)
{
    std::uint32_t* fields[3] = {meas, beat, tick};
    for (int i = 0; i < 3; ++i) {
        if (text.empty()) return 1;
        std::uint32_t v = 0;
        if (!ReadNo(text.GetToken(text, "/"), &v)) return 1;
        // Null outputs are skipped. Fields are stored as they are read, so "3/x/1" fails with meas
        // already set to 3; "3/2/120/9" succeeds and leaves "/9".
        if (fields[i]) *fields[i] = v;
    }
    return 0;
}

// ---- Work-model steps -----------------------------------------------------------------------

int CArticLoadMgr::CheckExp()
{
    if (!m_wrk || !m_exp) return 1;
    CArticWrk::TrkList* tracks = m_wrk->GetTrkList();
    if (!tracks) return 0;
    for (CArticWrkTrk* wrkTrk : *tracks) {
        if (!wrkTrk) continue;
        for (int i = 0; i < wrkTrk->GetCount(); ++i) {
            CArticWrkBlk* wrkBlk = wrkTrk->Get(i);
            if (!wrkBlk) continue;
            // Looked up inside the block loop, so a work track without blocks gets no expression
            // track, and the first block's new track is found again for the next.
            CArticExpTrk* trk = m_exp->Get(wrkTrk->GetTrkNo());
            if (!trk) {
                trk = new (std::nothrow) CArticExpTrk(m_exp, wrkTrk->GetTrkNo(), wrkTrk->GetCh(), wrkTrk->GetPort());
                if (!trk) continue;
                // Only a track made here is linked; one already in the tree keeps its link as it
                // is, even a null one.
                trk->SetWrkTrk(wrkTrk);
                if (!m_exp->AddTail(trk)) {
                    delete trk;
                    continue;
                }
            }
            // Skipping blocks already present makes a second call add nothing.
            if (trk->Get(wrkBlk->GetBlkNo())) continue;
            auto* blk = new (std::nothrow) CArticExpBlk(trk, wrkBlk->GetBlkNo());
            if (!blk) continue;
            blk->SetWrkBlk(wrkBlk);
            if (!trk->AddTail(blk)) delete blk;
        }
    }
    return 0;
}

int CArticLoadMgr::PasnExp() { return m_exp && m_pasn ? m_exp->PasnExp(m_pasn) : 1; }

int CArticLoadMgr::CopyWrk()
{
    if (!m_wrk || !m_midWrk) return 1;
    // Clearing first makes a repeated copy replace the middle model instead of adding to it.
    m_midWrk->Clear();
    m_midWrk->CopyForCore(*m_wrk);
    m_midWrk->SetFng(m_wrk->GetFng());
    return 0;
}

int CArticLoadMgr::AssignWrk() { return m_midWrk ? m_midWrk->AssignWrk() : 1; }
