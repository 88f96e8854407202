// The conversion driver's preparation of a run: the request, the selection scan, the position
// list, the working model copied from the song and its expression skeleton in the front.
#include "host/CQuorvelProc.h"

#include "base/Texts.h"
#include "edit/CPgBsel.h"
#include "edit/CVeloSens.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticCoreMN.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "engine/XgPartMsg.h"
#include "expr/CArticExp.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kMidiTracks = 0x2;
constexpr std::uint32_t kAnyBlock = 0x1F;
constexpr std::uint32_t kEventMask = 0x3F0FFF;
// A track record carrying this as its channel has no channel of its own, so MakePosList checks the
// events' channels instead.
constexpr std::uint32_t kNoFixedChannel = 0xFFFFFFFFu;

// Converts a host time to engine ticks through the bridge; a result other than 1 counts as
// failure. The driver has to be registered with SetView first, as Prepare does before it scans.
bool ToEngine(std::int64_t time, _MPTIME_FORMAT format, std::int64_t& out)
{
    return CArticEditorUtil::TimeConvert(time, format, 0, &out, MPTF_TICKS, 0) == 1;
}

// The event masks of a block's walks, in order; 0 for none.
using BlockWalks = std::array<std::uint32_t, 2>;

// Walks every song track but the conductor, its blocks and their events, walks(block record)
// giving the masks of each block's event walks; visit(track record, block record, event record,
// positions, mask) per event and blockDone(positions) after each block. False when a host query
// fails or a visitor asks to fail.
template <class Block, class Walks, class Visit, class BlockDone>
bool WalkSongEvents(CKPXManager* facade, Block onBlock, Walks walks, Visit visit, BlockDone blockDone)
{
    // One position record serves the three nested levels, so a visitor finds the current track,
    // block and event in it together.
    _MPPOSITION pos{};
    return MpWalkLevel(facade, pos, MP_LEVEL_TRACK, kMidiTracks, [&](const MpInfoBuffer& tb) {
        // Tests the low five bits of the index, so tracks 0 and 32 are both passed over while 1
        // and 33 are walked.
        if ((tb.track.index & 0x1F) == 0) return MpStep::GoOn;
        const _MPTRACKINFO track = tb.track;
        const bool blocks = MpWalkLevel(facade, pos, MP_LEVEL_BLOCK, kAnyBlock, [&](const MpInfoBuffer& bb) {
            const _MPBLOCKINFO block = bb.block;
            if (!onBlock(track, block, pos)) return MpStep::Fail;
            // Asked after onBlock, because the masks depend on what onBlock has just noted about
            // this block, such as whether it is selected.
            for (const std::uint32_t mask : walks(block)) {
                if (mask == 0) continue;
                if (!MpWalkLevel(facade, pos, MP_LEVEL_EVENT, mask, [&](const MpInfoBuffer& eb) {
                        return visit(track, block, eb.event, pos, mask) ? MpStep::GoOn : MpStep::Fail;
                    }))
                    return MpStep::Fail;
            }
            return blockDone(pos) ? MpStep::GoOn : MpStep::Fail;
        });
        return blocks ? MpStep::GoOn : MpStep::Fail;
    });
}

// Accepts a null list. The list object stays, and callers that are done with it release it
// themselves.
void ClearPositions(CQuorvelProc::PosList* list)
{
    if (list) CArticEditorMgr::ClearPosList(list);
}

} // namespace

// Has to precede SetResolution, since it puts the resolution back to 480: a request for 240 set
// earlier would be lost. The rule lines remain the request's, so m_rulLines is valid no longer
// than the list in m_prm.
void CQuorvelProc::TakeConvPrm()
{
    m_procMode = 2;
    m_resolution = 480;
    m_procFlag = 1;
    m_procKind = 0;
    m_procKind = m_prm.m_procKind;
    m_procFlag = m_prm.m_procFlag;
    m_rulLines = m_prm.GetRulLineList();
}

// The bridge registrations come before HostToWrk, whose time conversions and preferences go
// through them. A failure after the fronts are cleared leaves them without the previous run's
// models.
int CQuorvelProc::Prepare()
{
    if (!m_articProc) return 1;
    CArticEditorUtil::SetView(this);
    CArticEditorMgr* mgr = m_articProc->GetEditorMgr();
    CArticPref* pref = m_articProc->GetPref();
    if (!mgr || !pref) {
        Report(qv::txt::kProcMissingFront);
        return 1;
    }
    CArticEditorUtil::SetEditorMgr(mgr);
    CArticEditorUtil::SetPref(pref);
    int base = 0;
    if (GetTimeBase(&base) != 1) {
        Report(qv::txt::kProcNoTimeBase);
        return 1;
    }
    // The multiplier is host ticks per engine tick in whole numbers: a time base of 960 gives 2,
    // 480 gives 1.
    mgr->SetClientBeatMul(static_cast<std::uint32_t>(base / 480));
    if (m_coreMN) m_coreMN->Clear();  // first: its models link back to the front's events
    m_articProc->Clear();
    m_articProc->SetIsFirst(1);
    m_convPending = 0;
    m_notPrepared = 0;
    CArticEditorUtil::ClearOutEvntList();
    std::unique_ptr<CArticWrk> wrk = HostToWrk();
    if (!wrk || WrkToExp(std::move(wrk)) != 0) return 1;
    m_convPending = 0;
    // The list goes in three steps, positions, list, then the manager's pointer, so that the
    // manager keeps no pointer to a deleted list.
    if (CArticEditorMgr::PosList* seq = mgr->GetOutSeqList()) {
        ClearPositions(seq);
        delete seq;
        mgr->SetOutSeqList(nullptr);
    }
    return 0;
}

std::unique_ptr<CArticWrk> CQuorvelProc::HostToWrk()
{
    auto wrk = std::make_unique<CArticWrk>();
    ResetPortName();
    CArticEditorMgr* mgr = m_articProc ? m_articProc->GetEditorMgr() : nullptr;
    CArticPrefSetting* setting = GetPrefSetting();
    if (!m_facade || !m_articProc || !m_posList || !mgr || !setting) return nullptr;
    mgr->SetSeqTrkNo(-1);
    const int mode = ScanSelection();
    if (mode < 0) {
        // The remaining code, -1, also stands for a failed host query, so that case shows the same
        // text as an empty selection.
        Report(mode == -2 ? qv::txt::kProcSeveralTracks
                          : mode == -3 ? qv::txt::kProcBlockWithoutNotes : qv::txt::kProcNothingSelected);
        // MakePosList normally releases the selected events; it is not reached here, so they are
        // dropped at once.
        ClearPositions(m_selEvntList.get());
        m_selEvntList.reset();
        return nullptr;
    }
    m_articProc->SetSelMode(static_cast<char>(mode));
    mgr->SetSelMode(static_cast<char>(mode));
    // Needs the time range and the selected events that ScanSelection has just left in the
    // members.
    MakePosList(mode);
    // The position list of a block selection holds the blocks the scan read whole.
    const int refused = mode == 0 ? m_articProc->SetPosListWithTimes(m_facade, m_posList.get(), m_selBlockTimes)
                                  : m_articProc->SetPosList(m_facade, m_posList.get());
    if (refused != 0) {
        Report(qv::txt::kProcPosListRefused);
        return nullptr;
    }
    if (m_posList->IsEmpty()) {
        Report(qv::txt::kProcNoWorkModel);
        return nullptr;
    }
    m_articProc->SetBlkPosList();
    // Fills wrk from the listed positions; on a nonzero result the partly built model is freed
    // with the unique_ptr.
    if (CArticEditorUtil::ConvWrk_ch(m_facade, m_posList.get(), setting->GetWrkMstrConv(), setting->GetWrkVceOutput(),
                                     setting->GetVeloMusi(), setting->GetVeloLimit(), setting->GetVelo(),
                                     setting->GetAllWrk(), wrk.get(), 0, m_prm, 1, 0, m_procKind,
                                     static_cast<std::uint32_t>(m_resolution)) != 0) {
        Report(qv::txt::kProcNoWorkModel);
        return nullptr;
    }
    return wrk;
}

// Reads the song in one pass whose four callbacks share the locals below: onBlock sets the block's
// state, walks chooses what to read, visit collects and blockDone checks for notes. The range,
// block times and event list start afresh, while m_pbInUse and the two parameter lists keep what
// they held.
int CQuorvelProc::ScanSelection()
{
    m_selStart = 0;
    m_selEnd = 0;
    m_selBlockTimes = CArticSelSpan();
    if (!m_facade) return -1;
    ClearPositions(m_selEvntList.get());
    m_selEvntList = std::make_unique<PosList>();

    int blkTracks = 0;
    int evTracks = 0;
    int selBlocks = 0;
    int selEvents = 0;
    // Remembering the last track is enough to count tracks, because the walk finishes one track
    // before the next: two selected blocks on one track count once.
    qv::Position lastBlkTrack = nullptr;
    qv::Position lastEvTrack = nullptr;
    std::uint16_t mask = 0;
    bool noNotes = false;
    bool blockSelected = false;
    bool blockHasNote = false;
    std::int64_t blockStart = 0;

    auto onBlock = [&](const _MPTRACKINFO& track, const _MPBLOCKINFO& block, const _MPPOSITION& pos) {
        // A block start that cannot be converted ends the scan, even for an unselected block,
        // since its selected events need that start.
        if (!ToEngine(block.start, block.timeFormat, blockStart)) return false;
        blockSelected = (block.flags & MP_FLAG_SELECTED) != 0;
        blockHasNote = false;
        if (blockSelected) {
            ++selBlocks;
            if (pos.track != lastBlkTrack) {
                ++blkTracks;
                lastBlkTrack = pos.track;
            }
            // A track without a fixed channel (or a channel past 15) has no bit.
            if (track.channel < 16) mask = static_cast<std::uint16_t>(mask | (1u << track.channel));
        }
        return true;
    };
    // A selected block is read whole; another gives only its selected events and, in a second
    // walk, its part messages, which count only for the channels of the selected blocks met so far.
    auto walks = [&](const _MPBLOCKINFO&) {
        return blockSelected ? BlockWalks{kEventMask, 0}
                             : BlockWalks{kEventMask | MP_MASK_SELECTEDONLY, mask != 0 ? MP_EVENT_SYSEX : 0u};
    };
    auto visit = [&](const _MPTRACKINFO&, const _MPBLOCKINFO&, const tagMPEVENT& e, const _MPPOSITION& pos,
                     std::uint32_t walk) {
        // The mask identifies the second walk. Returning here keeps its messages out of the
        // selection counts.
        if (walk == MP_EVENT_SYSEX) {
            ScanPartParam(e, pos, mask);
            return true;
        }
        if (e.type == 0x40) blockHasNote = true;
        if (blockSelected) m_selBlockTimes.Take(e, blockStart);
        if (e.flags & MP_FLAG_SELECTED) {
            ++selEvents;
            if (pos.track != lastEvTrack) {
                ++evTracks;
                lastEvTrack = pos.track;
            }
            std::int64_t start = 0;
            std::int64_t end = 0;
            if (!CArticSelSpan::EventSpan(e, blockStart, start, end)) return false;
            // The first event seeds both ends; starting from the zeros would pin the range's start
            // at 0. Events at 240 to 480 and 480 to 720 give 240 to 720.
            if (selEvents == 1) {
                m_selStart = start;
                m_selEnd = end;
            } else {
                m_selStart = std::min(m_selStart, start);
                m_selEnd = std::max(m_selEnd, end);
            }
            // The event's record goes along with its position because MakePosList later reads the
            // channel from it.
            auto* p = new CArticPos(pos.track, pos.block, pos.event);
            tagMPEVENT copy = e;
            p->Set(&copy);
            m_selEvntList->AddTail(p);
        }
        // The bend joins two 7-bit halves: 64 and 0 give 64 * 128 + 0 = 8192, the centre, while 64
        // and 1 give 8193 and mark the bend as used.
        if (blockSelected && e.type == 0x800 && e.shortMsg.data2 * 128 + e.shortMsg.data1 != 8192) {
            m_pbInUse = 1;
            m_prm.m_pbCtrl = 1;
        }
        // onBlock has already added this track's channel to the mask, so a block's own part
        // messages count from its first event.
        if (blockSelected) ScanPartParam(e, pos, mask);
        return true;
    };
    auto blockDone = [&](const _MPPOSITION&) {
        // A selected block with no events ends up here too. The walk goes on, and the flag is
        // judged after it.
        if (blockSelected && !blockHasNote) noNotes = true;
        return true;
    };
    if (!WalkSongEvents(m_facade, onBlock, walks, visit, blockDone)) return -1;

    // Tested before the mode is chosen, so a selected block without notes refuses the selection
    // even when events are selected as well.
    if (noNotes) return -3;
    int mode = -1;
    if (selBlocks > 0) {
        CArticPrefSetting* setting = GetPrefSetting();
        // With both blocks and events selected the preference decides; without settings the blocks
        // win.
        mode = selEvents == 0 ? 0 : (setting ? setting->GetBlkEvntPriority() : 0);
    } else if (selEvents > 0) {
        mode = 1;
    }
    // Only the kind in use is limited to one track: in block mode, selected events on two tracks
    // do not matter.
    if ((mode == 0 && blkTracks > 1) || (mode == 1 && evTracks > 1)) return -2;
    return mode;
}

// Keeps a message only if it addresses a part in the channel mask. For example, 43 10 4C 08 00 01
// 30 F7 is group 8, part 0, parameter 1 with the value hex 30, and passes when bit 0 is set.
void CQuorvelProc::ScanPartParam(const tagMPEVENT& e, const _MPPOSITION& pos, std::uint16_t channelMask)
{
    XgPartMsg xg;
    if (e.type != 0x10000 || !XgPartMsg::Parse(e.dataBlock.data, e.dataBlock.length, 7, false, xg) ||
        xg.group != 0x08)
        return;
    // Parts 16 and above have no bit in the mask.
    if (xg.part >= 16 || !(channelMask & (1u << xg.part))) return;
    const std::uint8_t value = e.dataBlock.data[6];
    std::int64_t t = 0;
    // An unconvertible time drops this one message and lets the scan continue, unlike the
    // conversions in ScanSelection.
    if (!ToEngine(e.time, e.timeFormat, t)) return;
    if (xg.IsVoiceParam()) {
        auto* entry = new CPgBselEvnt();
        entry->SetKind(static_cast<std::int8_t>(xg.param));
        entry->SetValue(value);
        entry->SetTime(t);
        // The source event is remembered so that the voice set-up can take it out of the song
        // later.
        entry->SetEventIDs(pos.track, pos.block, pos.event);
        m_pgBsel->InsertEvnt(entry);
    } else if (xg.param == 0x0C || xg.param == 0x0D) {
        // Parameter 0x0C becomes kind 0 and 0x0D becomes kind 1.
        auto* entry = new CVeloSensEvnt();
        entry->SetKind(static_cast<std::int8_t>(xg.param - 0x0C));
        entry->SetValue(value);
        entry->SetTime(t);
        m_veloSens->InsertEvnt(entry);
    }
}

// Block mode lists one position per selected block, with a null event. Event mode lists the events
// within the selected range, selected or not, on the tracks that hold a selected event.
int CQuorvelProc::MakePosList(int mode)
{
    ClearPositions(m_posList.get());
    if (!m_facade || !m_posList) return 1;
    std::int64_t blockStart = 0;
    bool blockSelected = false;
    // Looks for a selected event on the track, with the given channel unless anyChannel is set; no
    // list means no match.
    auto inSelection = [&](qv::Position track, std::uint32_t ch, bool anyChannel) {
        if (!m_selEvntList) return false;
        for (CArticPos* p : *m_selEvntList) {
            if (!p || p->GetTrk() != track) continue;
            tagMPEVENT* rec = nullptr;
            p->Get(&rec);
            if (anyChannel || (rec && rec->channel == ch)) return true;
        }
        return false;
    };
    auto onBlock = [&](const _MPTRACKINFO&, const _MPBLOCKINFO& block, const _MPPOSITION& pos) {
        blockSelected = (block.flags & MP_FLAG_SELECTED) != 0;
        if (mode == 0) {
            if (blockSelected) m_posList->AddTail(new CArticPos(pos.track, pos.block, nullptr));
            return true;
        }
        return ToEngine(block.start, block.timeFormat, blockStart);
    };
    auto visit = [&](const _MPTRACKINFO& track, const _MPBLOCKINFO&, const tagMPEVENT& e, const _MPPOSITION& pos,
                     std::uint32_t) {
        if (!inSelection(pos.track, 0, true)) return true;
        std::int64_t start = 0;
        std::int64_t end = 0;
        if (!CArticSelSpan::EventSpan(e, blockStart, start, end)) return false;
        // Both ends are inclusive and the whole event must fit. For a range of 240 to 720, a
        // controller at 300 is taken and a note from 720 to 960 is not.
        if (start < m_selStart || end > m_selEnd) return true;
        // On a track without a fixed channel, events of channels that have no selected event there
        // are left out.
        if (track.channel == kNoFixedChannel && !inSelection(pos.track, e.channel, false)) return true;
        m_posList->AddTail(new CArticPos(pos.track, pos.block, pos.event));
        return true;
    };
    auto blockDone = [](const _MPPOSITION&) { return true; };
    // Selected blocks are taken whole: their events need no visit.
    auto walks = [mode](const _MPBLOCKINFO&) { return BlockWalks{mode == 1 ? kEventMask : 0, 0}; };
    const bool ok = WalkSongEvents(m_facade, onBlock, walks, visit, blockDone);
    if (ok) {
        // The selected events have served their purpose. After a failed walk they stay until the
        // next scan clears them.
        ClearPositions(m_selEvntList.get());
        m_selEvntList.reset();
    }
    return ok ? 0 : 1;
}

// Builds the expression skeleton from the model and gives both to the front; if that fails, both
// are freed here.
int CQuorvelProc::WrkToExp(std::unique_ptr<CArticWrk> wrk)
{
    CArticPrefSetting* setting = GetPrefSetting();
    const int merge = setting ? setting->GetWrkMerge() : 1;
    const int reNum = setting ? setting->GetWrkReNum() : 1;
    auto exp = std::make_unique<CArticExp>();
    if (!wrk || CArticEditorUtil::CreExpFromWrk(wrk.get(), exp.get()) != 0) {
        Report(qv::txt::kProcNoExpSkeleton);
        return 1;
    }
    // Ownership passes to the front before the merging and renumbering, which work on the front's
    // models; wrk and exp are null from here on.
    m_articProc->Replace(wrk.release(), exp.release());
    if (merge) m_articProc->MergeWrkBlk();
    if (reNum) m_articProc->RenumberWrk();
    m_articProc->LoadRul_Reset(m_prm);
    if (CArticEditorMgr* mgr = m_articProc->GetEditorMgr()) mgr->SearchVceSet(m_articProc->GetWrk());
    return 0;
}
