// The part separation of the load manager: the selected work tracks split into parts by the
// strings of their fingering.
#include "loader/CArticLoadMgr.h"

#include "edit/CArticWrkUtil.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticArrayCh.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticPref.h"
#include "work/CArticProcView.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <array>
#include <new>
#include <vector>

namespace {

// Size of the fixed part arrays in Separate, so usable string indices run from 0 to 11.
constexpr int kMaxParts = 12;
// Two different marks: kNoCh means no channel and kNoPort no port. Separate compares against both
// to decide whether a part has a channel and port of its own.
constexpr std::uint32_t kNoCh = 0xFFFFFFFE;
constexpr std::uint32_t kNoPort = 0xFFFFFFFF;

// The mask drops the channel, so 0x90 to 0x9F all count. The velocity is not looked at.
bool IsNoteOn(const CArticWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }

// A source track: selected and not the master track.
bool IsSourceTrk(const CArticWrkTrk* trk) { return trk && trk->GetSelTrk() != 0 && trk->GetTrkNo() != 0; }

// A new track numbered no with block 0 named name, both appended; null when either cannot be
// made (what was made stays with out).
CArticWrkTrk* NewPart(CArticWrk* out, std::uint32_t no, std::uint32_t ch, std::uint32_t port,
                      const qv::ByteString& name, CArticWrkBlk** blk)
{
    *blk = nullptr;
    auto* trk = new (std::nothrow) CArticWrkTrk(out, no, ch, port);
    if (!trk) return nullptr;
    // Once appended, the track belongs to out; until then it has to be deleted here.
    if (!out->AddTail(trk)) {
        delete trk;
        return nullptr;
    }
    // The block is only handed back through blk and not yet put into the track. Both callers pass
    // it on to AttachBlk, which appends or deletes it.
    auto* made = new (std::nothrow) CArticWrkBlk(trk, 0);
    if (!made) return trk;
    made->SetBlkName(name);
    *blk = made;
    return trk;
}

// Appends blk to trk; deletes it (and clears it) when it cannot be appended.
void AttachBlk(CArticWrkTrk* trk, CArticWrkBlk*& blk)
{
    // blk is a reference so that the caller's pointer turns null together with the deletion;
    // callers test it afterwards instead of using a dead block.
    if (!blk) return;
    if (!trk->AddTail(blk)) {
        delete blk;
        blk = nullptr;
    }
}

// A copy of src numbered no in blk, inserted by time and registered; false when it cannot be
// made.
bool CopyInto(CArticWrkBlk* blk, const CArticWrkEvnt& src, std::uint32_t no)
{
    // A failed allocation loses just this one event: Separate ignores the result and goes on with
    // the next.
    auto* e = new (std::nothrow) CArticWrkEvnt(blk, no);
    if (!e) return false;
    *e = src;
    blk->Sort(e, 1);
    return true;
}

} // namespace

// Finds the highest string index in use, over all tracks whether selected or not. Indices of 12
// and above are passed over: with 0, 2 and 14 present the result is 2, and Separate makes three
// parts. Without tracks or fingering it is 0, which still gives one part.
std::uint8_t CArticLoadMgr::GetMaxGenNo()
{
    std::uint8_t max = 0;
    CArticWrk::TrkList* tracks = m_wrk ? m_wrk->GetTrkList() : nullptr;
    if (!tracks) return 0;
    for (CArticWrkTrk* trk : *tracks) {
        if (!trk || !trk->GetBlkList()) continue;
        for (CArticWrkBlk* blk : *trk->GetBlkList()) {
            if (!blk || !blk->GetEvntList()) continue;
            for (CArticWrkEvnt* e : *blk->GetEvntList()) {
                const CArticFngrInfo* fngr = e ? e->GetFngrInfo() : nullptr;
                if (fngr && fngr->GetGen() < kMaxParts && fngr->GetGen() > max) max = fngr->GetGen();
            }
        }
    }
    return max;
}

// Rebuilds the master track in out from block 0 of the source's master track. Separate calls it
// before any part is made, so that the master track comes first in the list. If the source has no
// such block, out gets no master track and no measure block.
void CArticLoadMgr::CopyWrkTrkMstr(CArticWrk* out)
{
    if (!out || !m_wrk) return;
    CArticWrkTrk* srcTrk = m_wrk->Get(0u);
    CArticWrkBlk* srcBlk = srcTrk ? srcTrk->Get(0u) : nullptr;
    if (!srcBlk) return;
    auto* trk = new (std::nothrow) CArticWrkTrk(out, 0, kNoCh, kNoPort);
    if (!trk) return;
    trk->SetSelTrk(srcTrk->GetSelTrk());
    trk->SetTrkAttr(srcTrk->GetTrkAttr());
    trk->SetOrgTrkID(srcTrk->GetOrgTrkID());
    if (!out->AddTail(trk)) {
        delete trk;
        return;
    }
    auto* blk = new (std::nothrow) CArticWrkBlk(trk, 0);
    AttachBlk(trk, blk);
    if (!blk) return;
    if (CArticWrkBlk::EvntList* events = srcBlk->GetEvntList()) {
        for (CArticWrkEvnt* src : *events) {
            if (!src) continue;
            // Events keep their numbers and are appended in the source's order, so no sorting by
            // time is needed. One that cannot be allocated is left out and the rest still follow.
            auto* e = new (std::nothrow) CArticWrkEvnt(blk, src->GetEvntNo());
            if (!e) continue;
            *e = *src;
            blk->AddTail(e, 1);
        }
    }
    // Reached only when the block is attached, so out is never given a deleted block.
    out->SetMeasBlk(blk);
}

// Makes count parts and pairs each with the next selected source track, whose attributes, ids and
// measure positions it takes over. Parts beyond the last source are still made, without those
// attributes. counter is the next track number and is handed back advanced: starting at 1, three
// parts get 1, 2 and 3, and it ends at 4.
void CArticLoadMgr::AssignWrkTrk(CArticWrk* out, CArticWrkTrk** trks, CArticWrkBlk** blks, CArticPrefSep* sep,
                                 CArticPrefSetting* setting, int count, int& counter)
{
    if (!out || !trks || !blks || !sep || !setting) return;
    const qv::ByteString name = setting->GetDefBlkName();
    const int srcCount = m_wrk ? m_wrk->GetCount() : 0;
    int cursor = 1;  // list index; the master track's place is never looked at
    // The positions of the first source block that has any; parts left without a source track
    // borrow them.
    const CArticWrkBlk::PosArray* firstPositions = nullptr;
    for (int i = 0; i < count && i < kMaxParts; ++i) {
        trks[i] = nullptr;
        blks[i] = nullptr;
        CArticWrkBlk* blk = nullptr;
        CArticWrkTrk* trk = NewPart(out, static_cast<std::uint32_t>(counter), sep->GetCh(i), sep->GetPort(i), name, &blk);
        if (trk) trk->SetSelTrk(1);
        while (cursor < srcCount && m_wrk->Get(cursor) && m_wrk->Get(cursor)->GetSelTrk() == 0) ++cursor;
        // With the master track, a selected, an unselected and another selected track, part 0
        // takes index 1, part 1 skips 2 and takes 3, and part 2 finds the cursor at 4, past the
        // end, so src is null.
        CArticWrkTrk* src = cursor < srcCount ? m_wrk->Get(cursor) : nullptr;
        if (trk && src) {
            trk->SetTrkAttr(src->GetTrkAttr());
            trk->SetOrgTrkID(src->GetOrgTrkID());
            trk->SetSeqTrkNo(src->GetSeqTrkNo());
        }
        CArticWrkBlk* srcBlk = src ? src->Get(0) : nullptr;
        if (srcBlk && srcBlk->GetPosArray()) {
            if (blk) blk->CopyPosArray(srcBlk->GetPosArray());
            if (!firstPositions) firstPositions = srcBlk->GetPosArray();
        } else if (!src && firstPositions && blk) {
            blk->CopyPosArray(firstPositions);
        }
        // Attaching may delete the block and clear blk, so the slot below is filled only
        // afterwards and holds either an attached block or null.
        if (trk) AttachBlk(trk, blk);
        trks[i] = trk;
        blks[i] = blk;
        // Advances even if the track could not be made, so the numbers may have gaps.
        ++counter;
        ++cursor;
    }
}

// Works in three passes over the selected tracks: it routes every event to a part, then collects
// each track's events before the first note together with its voice, and last sets channels and
// voices and adds those events to the parts. Returns 1 only when the work or a required argument
// is missing; events or parts that cannot be allocated are left out without changing the 0.
int CArticLoadMgr::Separate(CKPXManager* host, CArticPrefSep* sep, CArticPrefSetting* setting, CArticWrk* out, char,
                            CArticArrayCh* usedCh, CArticArrayCh* clientCh)
{
    if (!m_wrk || !sep || !setting || !out) return 1;
    const qv::ByteString name = setting->GetDefBlkName();
    // Empties the target while m_wrk is still to be read, so out must not be the source work.
    out->Clear();
    // Between 1 and 12, since GetMaxGenNo returns at most 11.
    const int count = GetMaxGenNo() + 1;
    CopyWrkTrkMstr(out);

    std::array<CArticWrkTrk*, kMaxParts> trks{};
    std::array<CArticWrkBlk*, kMaxParts> blks{};
    // The original track id that has claimed each slot; 0 means the slot is free.
    std::array<std::uint32_t, kMaxParts> owner{};
    // Number 0 is the master track's.
    int counter = 1;
    std::int64_t firstNoteOn = CArticWrk::kNoTime;
    // Kept across events on purpose: an event with a nonzero GetVceSet() goes to the same part as
    // the one before it. Until a first target is chosen, such events are dropped.
    CArticWrkTrk* targetTrk = nullptr;
    CArticWrkBlk* targetBlk = nullptr;

    // Collected once, so that both later loops see the same tracks in the same order.
    std::vector<CArticWrkTrk*> sources;
    if (CArticWrk::TrkList* tracks = m_wrk->GetTrkList())
        for (CArticWrkTrk* trk : *tracks)
            if (IsSourceTrk(trk)) sources.push_back(trk);

    // Routing: each event to the part of its string and owner track.
    CArticProgressCount progress;
    // Parts are made at the first source block, so without a selected track that has a block, out
    // holds no parts at all.
    bool partsMade = false;
    for (CArticWrkTrk* src : sources) {
        if (!src->GetBlkList()) continue;
        for (CArticWrkBlk* srcBlk : *src->GetBlkList()) {
            if (!srcBlk) continue;
            if (!partsMade) {
                AssignWrkTrk(out, trks.data(), blks.data(), sep, setting, count, counter);
                partsMade = true;
            }
            if (!srcBlk->GetEvntList()) continue;
            for (CArticWrkEvnt* e : *srcBlk->GetEvntList()) {
                if (!e) continue;
                progress.Step();
                // The earliest note over all source tracks, not per track; the next pass needs it
                // complete, which is why the events are walked twice.
                if (IsNoteOn(e) && e->GetTime() < firstNoteOn) firstNoteOn = e->GetTime();
                if (e->GetVceSet() == 0) {
                    targetTrk = nullptr;
                    targetBlk = nullptr;
                    const CArticFngrInfo* fngr = e->GetFngrInfo();
                    // An event without fingering counts as string 0 of track id 0. Claiming a slot
                    // with id 0 leaves it free for others.
                    const int gen = fngr ? fngr->GetGen() : 0;
                    const std::uint32_t group = fngr ? fngr->GetOrgTrkID() : 0;
                    int slot = -1;
                    // Strings beyond the parts made go to part 0, whoever owns it.
                    if (gen >= count || gen >= kMaxParts) {
                        slot = 0;
                    } else if (owner[gen] == 0 || owner[gen] == group) {
                        slot = gen;
                        owner[gen] = group;
                    } else {
                        // Another track already holds this string's slot. If ids 5 and 7 both use
                        // string 2 and count is 3, id 5 keeps slot 2; id 7 searches from 3 up,
                        // finds 3 free and gets a new part there. Its next event on string 2 finds
                        // slot 3 as its own.
                        int own = -1, free = -1;
                        for (int s = gen + 1; s < kMaxParts; ++s) {
                            if (own < 0 && owner[s] == group) own = s;
                            if (free < 0 && owner[s] == 0) free = s;
                        }
                        if (own >= 0 && trks[own] && blks[own]) {
                            slot = own;
                        } else if (free >= 0) {
                            // Slots from count upward have no part until one is needed.
                            if (!trks[free] || !blks[free]) {
                                ++counter;
                                trks[free] = NewPart(out, static_cast<std::uint32_t>(counter), sep->GetCh(free),
                                                     sep->GetPort(free), name, &blks[free]);
                                if (trks[free]) {
                                    AttachBlk(trks[free], blks[free]);
                                    trks[free]->SetOrgTrkID(group);
                                }
                            }
                            slot = free;
                            owner[free] = group;
                        }
                    }
                    // With every higher slot taken, or no track to be had, part 0 receives the
                    // event.
                    if (slot < 0 || !trks[slot]) slot = 0;
                    targetTrk = trks[slot];
                    targetBlk = blks[slot];
                }
                if (targetTrk && targetBlk) CopyInto(targetBlk, *e, e->GetEvntNo());
            }
        }
    }

    // The events before the first note, and the voice of each source track.
    struct Source {
        std::vector<CArticWrkEvnt*> preNote;  // not owned
        // Stays at kNoCh in entries beyond the last source track, which is how the last pass
        // recognizes them.
        std::uint32_t ch = kNoCh;
        std::uint32_t port = 0;
        std::uint8_t proNo = 0, msb = 0, lsb = 0;
    };
    std::array<Source, kMaxParts> info{};
    const int usedNum = usedCh ? usedCh->GetOrigiChNum() : 0;
    // The client record of the used channel at index r; null when there is none.
    auto clientRecord = [&](int r) -> const CArrayChInfo* {
        if (!clientCh || usedNum <= 0) return nullptr;
        // A track beyond the used channels takes the record of the first one. A negative index
        // means the client list does not know the channel.
        const int index = clientCh->SearchOrigiCh(usedCh->GetOrigiChId(r < usedNum ? r : 0));
        return index >= 0 ? clientCh->GetOrigiCh(index) : nullptr;
    };
    int lists = 0;
    for (CArticWrkTrk* src : sources) {
        if (lists >= kMaxParts) break;
        Source& s = info[lists];
        s.ch = src->GetCh();
        s.port = src->GetPort();
        if (usedNum > 0 && src->GetBlkList()) {
            for (CArticWrkBlk* srcBlk : *src->GetBlkList()) {
                if (!srcBlk || !srcBlk->GetEvntList()) continue;
                for (CArticWrkEvnt* e : *srcBlk->GetEvntList()) {
                    // Leaves out note-ons, text meta events (0xFF with type 1) and whatever starts
                    // at or after the first note.
                    if (!e || IsNoteOn(e) || (e->GetStatus() == 0xFF && e->GetMetaType() == 1) ||
                        e->GetTime() >= firstNoteOn)
                        continue;
                    s.preNote.push_back(e);
                    if (const CArrayChInfo* rec = clientRecord(lists)) {
                        s.proNo = rec->GetProNo();
                        s.msb = rec->GetBSelMsb();
                        s.lsb = rec->GetBSelLsb();
                        // Writes the voice into the source block too, so separating changes m_wrk
                        // and not only out. This happens only for blocks with at least one such
                        // event.
                        srcBlk->SetBSelMsb(s.msb);
                        srcBlk->SetBSelLsb(s.lsb);
                        srcBlk->SetProNo(s.proNo);
                    }
                }
            }
        }
        ++lists;
    }

    // Finishing: channels, voices and the pre-note events of each part.
    const auto portAdrs = work::GetBridgePlug().portAdrsFromPortNo;
    for (int j = 0; j < count && j < kMaxParts; ++j) {
        if (!trks[j] || !blks[j]) continue;
        Source& s = info[j];
        trks[j]->SetCh(s.ch);
        trks[j]->SetPort(s.port);
        const bool own = s.ch != kNoCh && s.port != kNoPort;
        // A part without a source track borrows the first source's channel and port as its
        // original ones. With one source on channel 3, part 1 gets SetCh(kNoCh) but SetOrigCh(3).
        const std::uint32_t ch = own ? s.ch : info[0].ch;
        const std::uint32_t port = own ? s.port : info[0].port;
        trks[j]->SetOrigCh(ch);
        trks[j]->SetOrigPort(port);
        // All zero means the pass above found no voice, as for a part without a source track, so
        // the client record is asked directly.
        if (s.proNo == 0 && s.msb == 0 && s.lsb == 0) {
            if (const CArrayChInfo* rec = clientRecord(j)) {
                s.proNo = rec->GetProNo();
                s.msb = rec->GetBSelMsb();
                s.lsb = rec->GetBSelLsb();
            }
        }
        blks[j]->SetProNo(s.proNo);
        blks[j]->SetBSelMsb(s.msb);
        blks[j]->SetBSelLsb(s.lsb);

        const int list = j < lists ? j : 0;
        if (lists == 0) continue;
        std::uint32_t address = 0;
        // Part 0 copies without a check and needs no address. For the others a missing or failing
        // lookup leaves 0.
        if (j > 0 && (!portAdrs || portAdrs(host, port, &address) != 0)) address = 0;
        for (CArticWrkEvnt* e : info[list].preNote) {
            // Part 0 takes over all events of its list; further parts get only those that
            // IsCopyEvnt accepts for their channel and port address.
            if (j > 0 && !CArticWrkUtil::IsCopyEvnt(e, ch, address)) continue;
            CArticWrkEvnt* copy = nullptr;
            // A failure ends the copying for this part only; the next part starts afresh.
            if (CArticWrkUtil::CreateWrkEvnt(out, blks[j], &copy) != 0 || !copy) break;
            *copy = *e;
            blks[j]->Sort(copy, 1);
        }
    }
    return 0;
}
