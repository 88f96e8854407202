// CArticEditorUtil: position lists and the client list.
#include "engine/CArticEditorUtil.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "base/TextFile.h"
#include "work/CArticFileIO.h"
#include "work/CArticPos.h"
#include "work/CArticPrmExp.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Keeps lists of song positions and of registered clients. A position list holds heap-allocated
// entries that it owns until ClearPosList deletes them, so the search and copy methods add fresh
// copies rather than share an entry. The searches start from the host's first track and block,
// then append the selection. The client list is one file-wide list of plain pointers, created by
// the first add and dropped by the clear; the clients themselves are not owned.
constexpr std::uint32_t kListsAnyBlock = 0x1F;
constexpr std::uint32_t kListsAnyEvent = 0x3F0FFF;

// The client pointers; created on first use.
std::unique_ptr<qv::List<void*>> g_clients;

// The first host track and its first block; false on a failed host call.
bool FirstBlock(CKPXManager* facade, _MPPOSITION& pos)
{
    // A song without tracks gives true with pos.track null, so callers test track and block before
    // using pos.
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    if (qv::Failed(facade->GetFirst(&pos, MP_LEVEL_TRACK, &buf, &next, 0x1F))) return false;
    if (!pos.track) return true;
    MpClear(buf);
    return qv::Succeeded(facade->GetFirst(&pos, MP_LEVEL_BLOCK, &buf, &next, kListsAnyBlock));
}

} // namespace

void CArticEditorUtil::ClearPosList(PosList* list)
{
    if (!list) return;
    for (CArticPos* p : *list) delete p;
    list->RemoveAll();
}

void CArticEditorUtil::CopyPosList(const PosList* src, PosList* dst)
{
    if (!src || !dst) return;
    for (const CArticPos* p : *src)
        if (p) dst->AddTail(new CArticPos(*p));
}

// The list takes pos itself, and ClearPosList will delete it later. When Find already has it or
// the list is null, nothing is added and the caller still holds it; no result tells which
// happened.
void CArticEditorUtil::MergePosList(PosList* list, CArticPos* pos)
{
    if (list && pos && !list->Find(pos)) list->AddTail(pos);
}

void CArticEditorUtil::CopyMergePosList(PosList* list, CArticPos* pos)
{
    if (list && pos && !list->Find(pos)) list->AddTail(new CArticPos(*pos));
}

// Appends to out without clearing it or looking for duplicates: if the song's first block is also
// selected, it appears twice. A song without a block is no failure.
int CArticEditorUtil::SearchBlk(CKPXManager* facade, const PosList* selection, PosList* out)
{
    if (!facade || !selection || !out) return 1;
    _MPPOSITION first{};
    if (!FirstBlock(facade, first)) return 1;
    if (first.track && first.block) out->AddTail(new CArticPos(first.track, first.block, nullptr));
    for (CArticPos* p : *selection)
        if (p && p->GetTrk() && p->GetBlk()) out->AddTail(new CArticPos(p->GetTrk(), p->GetBlk(), nullptr));
    return 0;
}

int CArticEditorUtil::SearchEvnt(CKPXManager* facade, const PosList* selection, PosList* out)
{
    if (!facade || !selection || !out) return 1;
    _MPPOSITION pos{};
    if (!FirstBlock(facade, pos)) return 1;
    if (pos.track && pos.block) {
        // The walk moves pos, which the lambda reads by reference for each event. If the walk
        // fails midway the result is 1, but out keeps the events added so far.
        const bool ok = MpWalkLevel(facade, pos, MP_LEVEL_EVENT, kListsAnyEvent, [&](const MpInfoBuffer&) {
            out->AddTail(new CArticPos(pos.track, pos.block, pos.event));
            return MpStep::GoOn;
        });
        if (!ok) return 1;
    }
    for (CArticPos* p : *selection)
        if (p && p->GetTrk() && p->GetBlk() && p->GetEvnt())
            out->AddTail(new CArticPos(p->GetTrk(), p->GetBlk(), p->GetEvnt()));
    return 0;
}

int CArticEditorUtil::IsTrk(const PosList* list, qv::Position track)
{
    if (!list) return 0;
    return std::any_of(list->begin(), list->end(), [&](CArticPos* p) { return p && p->GetTrk() == track; }) ? 1 : 0;
}

int CArticEditorUtil::GetFirstSelectBlk(CArticWrkBlk* blk, qv::Position& track, qv::Position& block)
{
    track = nullptr;
    block = nullptr;
    if (!blk) return 0;
    blk->GetPos(0u, track, block);
    if (track && block) return 1;
    track = nullptr;
    block = nullptr;
    return 0;
}

int CArticEditorUtil::IsSelectBlk(CArticWrkBlk* blk, qv::Position track, qv::Position block)
{
    const CArticWrkBlk::PosArray* cells = blk ? blk->GetPosArray() : nullptr;
    if (!cells) return 0;
    for (int i = 0; i < cells->GetSize(); ++i) {
        CArticPos* cell = cells->GetAt(i);
        if (cell && cell->GetTrk() == track && cell->GetBlk() == block) return 1;
    }
    return 0;
}

// Rebuilds exp from a copy, keeping track number 0 and the selected tracks under consecutive
// numbers. With tracks 0, 1 and 2 where 1 is unselected, 0 and 2 are recreated as 0 and 1. An
// entry without a work track is dropped.
int CArticEditorUtil::DeleteExpTrkNonSel(CArticWrk* wrk, CArticExp* exp)
{
    if (!wrk || !exp) return 0;
    CArticExp old;
    old = *exp;
    exp->Clear();
    std::uint32_t no = 0;
    for (qv::Position p = old.GetHeadPos(); p;) {
        CArticExpTrk* trk = old.GetNext(p);
        CArticWrkTrk* wrkTrk = trk ? trk->GetWrkTrk() : nullptr;
        if (!wrkTrk || (wrkTrk->GetTrkNo() != 0 && !wrkTrk->GetSelTrk())) continue;
        if (exp->Get(no)) return 1;
        auto* kept = new CArticExpTrk(exp, no, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
        exp->AddTail(kept);
        *kept = *trk;
        kept->SetWrkTrk(wrkTrk);
        ++no;
    }
    return 0;
}

int CArticEditorUtil::GetBlkSelect(CKPXManager*, PosList* list)
{
    ClearPosList(list);
    return 0;
}

int CArticEditorUtil::GetSelTrkNum(CKPXManager*)
{
    return 0;
}

int CArticEditorUtil::SaveSmf(const qv::ByteString& path, qv::PtrList<CArticWrkEvnt>* events)
{
    CArticFileIO io;
    io.SetEvntList(events);
    return io.Save(path);
}

int CArticEditorUtil::DebugTextOut(const qv::ByteString& path, const qv::ByteString& text)
{
    return qv::TextFile::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end())) ? 0 : 1;
}

int CArticEditorUtil::AddClientList(void* client)
{
    if (!client) return 1;
    if (!g_clients) g_clients = std::make_unique<qv::List<void*>>();
    g_clients->AddTail(client);
    return 0;
}

// Takes out one entry per call. AddClientList does not check for duplicates, so a client added
// twice needs two removals.
int CArticEditorUtil::RemoveClientList(void* client)
{
    if (!client || !g_clients) return 1;
    const qv::Position p = g_clients->Find(client);
    if (!p) return 1;
    g_clients->RemoveAt(p);
    return 0;
}

// Here 1 means found, unlike the add and remove calls, where 0 is success.
int CArticEditorUtil::FindClientList(void* client)
{
    if (!client) return 1;
    return g_clients && g_clients->Find(client) ? 1 : 0;
}

void CArticEditorUtil::ClearClientList()
{
    g_clients.reset();
}
