/*
 * Ties the stages of one channel together by passing calls on to the flat expression block, and
 * answers questions about the models by list index. SortExp or ReLinkExp fills the flat block
 * first; the stage calls then work on whatever it holds. The progress view is only stored when set
 * and reaches the flat block at the start of ConvToWrk. The listings share two helpers that differ
 * from each other only in scope. Failures come back as 1 or as the code of the object called.
 */
#include "expr/CArticExpMgr.h"

#include "base/PtrArray.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticPasn.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kNoSetNo = 0x7FFFFFFF;  // no rule results in the listing
// The limit includes the first pair, which is why the loop over the further parts starts at 1 and
// stops below 16: it adds at most 15.
constexpr int kMaxMidPairs = 16;

// Lists one track (blkIndex below 0) or one block of wrk; 1 when something is missing.
int ListWrk(CArticWrk* wrk, int trkIndex, int blkIndex, qv::StringList& lines, std::uint32_t setNo, int flag)
{
    lines.RemoveAll();
    CArticWrkTrk* trk = wrk && trkIndex >= 0 ? wrk->Get(trkIndex) : nullptr;
    if (!trk) return 1;
    if (blkIndex < 0) return trk->GetStrList(lines, setNo, flag);
    CArticWrkBlk* blk = trk->Get(blkIndex);
    return blk ? blk->GetStrList(lines, setNo, flag) : 1;
}

int ListWrk(CArticWrk* wrk, qv::StringList& lines, std::uint32_t setNo, int flag)
{
    lines.RemoveAll();
    return wrk ? wrk->GetStrList(lines, setNo, flag) : 1;
}

} // namespace

CArticExpMgr::CArticExpMgr(CArticWrk* wrk, CArticExp* exp, CArticExpBlk* flatBlk, CArticPasn* pasn,
                           CArticWrk* midWrk)
    : m_wrk(wrk), m_exp(exp), m_flatBlk(flatBlk), m_pasn(pasn), m_midWrk(midWrk)
{
}

int CArticExpMgr::GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& lines, std::uint32_t setNo, int flag)
{
    return ListWrk(m_wrk, trkIndex, blkIndex, lines, setNo, flag);
}

int CArticExpMgr::GetWrkStrList(qv::StringList& lines, std::uint32_t setNo, int flag)
{
    return ListWrk(m_wrk, lines, setNo, flag);
}

int CArticExpMgr::GetMidStrList(int trkIndex, int blkIndex, qv::StringList& lines)
{
    return ListWrk(m_midWrk, trkIndex, blkIndex, lines, kNoSetNo, 0);
}

int CArticExpMgr::GetMidStrList(qv::StringList& lines) { return ListWrk(m_midWrk, lines, kNoSetNo, 0); }

int CArticExpMgr::GetExpStrList(int trkIndex, int blkIndex, qv::StringList& lines)
{
    lines.RemoveAll();
    CArticExpTrk* trk = m_exp && trkIndex >= 0 ? m_exp->Get(trkIndex) : nullptr;
    if (!trk) return 1;
    if (blkIndex < 0) return trk->GetStrList(lines);
    CArticExpBlk* blk = trk->Get(blkIndex);
    return blk ? blk->GetStrList(lines) : 1;
}

int CArticExpMgr::GetExpStrList(qv::StringList& lines)
{
    lines.RemoveAll();
    return m_exp ? m_exp->GetStrList(lines) : 1;
}

// Once the intermediate track is found the result is 0, even if the block there is missing or has
// no part assignment; the caller then gets just the first pair. A block whose array holds three
// usable entries gives three pairs: its own and those of entries 1 and 2.
int CArticExpMgr::GetMidTrkBlkNo(int trkIndex, int blkIndex, int* count, std::vector<int>& trkIndexes,
                                 std::vector<int>& blkIndexes)
{
    trkIndexes.clear();
    blkIndexes.clear();
    if (count) *count = 0;
    if (!m_wrk || !m_midWrk || trkIndex < 0) return 1;
    CArticWrkTrk* wrkTrk = m_wrk->Get(trkIndex);
    if (!wrkTrk) return 1;
    // The track is matched by its number, because its place in the list may differ between the two
    // models.
    const int midIndex = m_midWrk->GetOrigTrkIndex(wrkTrk->GetTrkNo());
    if (midIndex < 0) return 1;
    trkIndexes.push_back(midIndex);
    blkIndexes.push_back(blkIndex);
    if (count) *count = 1;
    if (!m_pasn || blkIndex < 0) return 0;
    CArticWrkTrk* midTrk = m_midWrk->Get(midIndex);
    CArticWrkBlk* midBlk = midTrk ? midTrk->Get(blkIndex) : nullptr;
    if (!midBlk) return 0;
    qv::PtrArray<CArticWrkBlk> blocks;
    int found = 0;
    if (!m_pasn->GetWrkBlkArray(midBlk, &found, blocks)) return 0;
    // Entry 0 is left out because the first pair already stands for it. An entry without a block
    // or track is skipped but still uses up its index.
    for (int i = 1; i < blocks.GetSize() && i < kMaxMidPairs; ++i) {
        CArticWrkBlk* part = blocks.GetAt(i);
        CArticWrkTrk* partTrk = part ? part->GetOwner() : nullptr;
        if (!partTrk) continue;
        trkIndexes.push_back(m_midWrk->GetIndex(partTrk));
        blkIndexes.push_back(partTrk->GetIndex(part));
    }
    if (count) *count = static_cast<int>(trkIndexes.size());
    return 0;
}

// Reads the positions kept by the working block itself, so the intermediate model is not needed
// here.
int CArticExpMgr::GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, std::vector<qv::Position>& trkPos,
                                  std::vector<qv::Position>& blkPos)
{
    trkPos.clear();
    blkPos.clear();
    if (count) *count = 0;
    if (!m_wrk || trkIndex < 0 || blkIndex < 0) return 1;
    CArticWrkTrk* trk = m_wrk->Get(trkIndex);
    CArticWrkBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    CArticWrkBlk::PosArray* positions = blk ? blk->GetPosArray() : nullptr;
    if (!positions) return 1;
    int result = 1;
    for (int i = 0; i < positions->GetSize(); ++i) {
        CArticPos* pos = positions->GetAt(i);
        // A position counts only with both its track and its block, which keeps the two result
        // lists the same length and in step.
        if (!pos || !pos->GetTrk() || !pos->GetBlk()) continue;
        trkPos.push_back(pos->GetTrk());
        blkPos.push_back(pos->GetBlk());
        result = 0;
    }
    if (count) *count = static_cast<int>(trkPos.size());
    return result;
}

CArticWrk* CArticExpMgr::GetWrk() const { return m_wrk; }
CArticExp* CArticExpMgr::GetExp() const { return m_exp; }
void CArticExpMgr::SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
void CArticExpMgr::SetExp(CArticExp* exp) { m_exp = exp; }
void CArticExpMgr::SetProcDialog(CArticProcView* proc) { m_procDialog = proc; }

// Does not test m_exp; the caller must have done so, as SortExp does.
int CArticExpMgr::Flatten() { return m_exp->CopyExp(m_flatBlk); }

int CArticExpMgr::SortExp(const qv::StringList& classNames)
{
    if (!m_exp || !m_flatBlk || !m_midWrk) return 1;
    // The sort works on the entries of the flat block, so they must be there first. A failure of
    // the copy is passed on and nothing is sorted.
    if (const int r = Flatten()) return r;
    return m_flatBlk->SortExp(classNames, m_midWrk);
}

int CArticExpMgr::ReLinkExp()
{
    if (!m_exp || !m_flatBlk || !m_midWrk) return 1;
    // Flatten is not called here: the flat block is given the tree and takes the events from it
    // while cloning.
    return m_flatBlk->ReLinkExp(m_exp, m_midWrk);
}

int CArticExpMgr::ConvToWrk()
{
    // This comes before the stage starts, as the new events it makes need their numbers settled by
    // then. A missing intermediate model is no error at this point, but a missing flat block is.
    if (m_midWrk) m_midWrk->ChangeEvntNo(1);
    if (!m_flatBlk) return 1;
    m_flatBlk->SetProcDialog(m_procDialog);
    return m_flatBlk->ConvToWrk();
}

int CArticExpMgr::ConvToWrkCombine() { return m_flatBlk ? m_flatBlk->ConvToWrkCombine() : 1; }
int CArticExpMgr::ConvToWrk2() { return m_flatBlk ? m_flatBlk->ConvToWrk2() : 1; }
int CArticExpMgr::ConvToWrk3() { return m_flatBlk ? m_flatBlk->ConvToWrk3() : 1; }

int CArticExpMgr::GetSortExpEvntNum() const { return m_flatBlk ? m_flatBlk->GetCount() : 0; }
