/*
 * Connects the engine with the host song: it keeps a copy of the selection, derives times and
 * channel records from it, looks for free port and channel pairs, and rewrites or removes events
 * in the song. Taking a selection stores positions together with host references, and the delete
 * methods work from those references. Nested walks over tracks, blocks and events share one
 * position that the walk moves along, so the callbacks read the current place from it. Most
 * methods answer 0 for success, but searches and yes/no questions answer non-zero when something
 * was found.
 */
#include "engine/CArticEditorMgr.h"

#include "engine/CArticEditorUtil.h"
#include "work/CArticArrayCh.h"
#include "work/CArticMpLock.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"
#include "work/MpWalk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::uint32_t kMidiTracks = 2;
constexpr std::uint32_t kAnyBlock = 0x1F;
constexpr std::uint32_t kAnyEvent = 0x3F0FFF;
// SetEvntCh passes over tracks with this channel value, so their events keep the channels they
// have.
constexpr std::uint32_t kNoFixedChannel = 0xFFFFFFFFu;
constexpr std::uint32_t kOrdinaryBlock = 2;
// CalcArrayCh still fills its arrays above this number but reports failure: 12 channels pass, 13
// do not.
constexpr std::uint32_t kMaxUsedChannels = 12;

bool EngineTime(std::int64_t time, _MPTIME_FORMAT format, std::int64_t& out)
{
    // TimeConvert answers 1 on success, unlike the 0 used by most methods here, hence the
    // comparison.
    return CArticEditorUtil::TimeConvert(time, format, 0, &out, MPTF_TICKS, 0) == 1;
}

// The engine time of a block's start; false on a failed host call.
bool BlockStart(CKPXManager* facade, qv::Position track, qv::Position block, std::int64_t& out)
{
    _MPPOSITION pos{track, block, nullptr};
    MpInfoBuffer buf;
    MpClear(buf);
    if (qv::Failed(facade->GetInfo(&pos, MP_LEVEL_BLOCK, &buf, 0))) return false;
    // A block states its start in its own time format, so the value cannot be used before it is
    // converted to engine ticks.
    return EngineTime(buf.block.start, buf.block.timeFormat, out);
}

// Voice of the client record with the same key copied into every record of arr.
int TakeClientVoices(CArticArrayCh* arr, const CArticArrayCh* client)
{
    // A record without a counterpart sets the status but does not end the loop, so the others
    // still get their voices. With a null client every record counts as missing, while an empty
    // arr gives 0.
    int status = 0;
    for (int i = 0; i < arr->GetOrigiChNum(); ++i) {
        // The two arrays hold different sets of channels, so records are matched by key and never
        // by index.
        const std::uint32_t key = arr->GetOrigiChId(i);
        const int at = client ? client->SearchOrigiCh(key) : -1;
        const CArrayChInfo* voice = at >= 0 ? client->GetOrigiCh(at) : nullptr;
        if (!voice) {
            status |= 1;
            continue;
        }
        arr->UpdateBSelMsb(key, voice->GetBSelMsb());
        arr->UpdateBSelLsb(key, voice->GetBSelLsb());
        arr->UpdateProNo(key, voice->GetProNo());
    }
    return status;
}

} // namespace

void CArticEvntID::GetEvntID(qv::Position* track, qv::Position* block, qv::Position* event) const
{
    if (track) *track = m_ref.pos.track;
    if (block) *block = m_ref.pos.block;
    if (event) *event = m_ref.pos.event;
}

// The facade is only stored, not owned, and may be null; methods such as SetBlkPosList then answer
// 1. The out-event list is not created here but on the first AddOutEvnt.
CArticEditorMgr::CArticEditorMgr(CKPXManager* facade)
    : m_facade(facade),
      m_blkPosList(std::make_unique<PosList>()),
      m_selPosList(std::make_unique<PosList>()),
      m_patternPosList(std::make_unique<PosList>()),
      m_timeRangeList(std::make_unique<TimeRangeList>())
{
    CArticEditorUtil::PlugWork();
}

CArticEditorMgr::~CArticEditorMgr()
{
    // The lists hold plain pointers to positions on the heap. Destroying a list frees only the
    // list, so the positions have to be cleared first.
    ClearPosList(m_blkPosList.get());
    ClearPosList(m_selPosList.get());
    ClearOutEvntList();
    if (m_outSeqList) {
        ClearPosList(m_outSeqList);
        delete m_outSeqList;
    }
    ClearPosList(m_patternPosList.get());
    // The static slot is emptied only if it still points to this object; a manager registered
    // later stays in place.
    if (CArticEditorUtil::GetEditorMgr() == this) CArticEditorUtil::SetEditorMgr(nullptr);
}

int CArticEditorMgr::Clear()
{
    // The references go together with the selection they were made from, since the delete methods
    // walk the references. The first and last event times, the channel arrays and the facade keep
    // their values.
    ClearPosList(m_blkPosList.get());
    ClearPosList(m_selPosList.get());
    m_selRefs.clear();
    m_firstNoteOnTime = 0;
    m_voiceState = 0;
    return 0;
}

// The answer is 1 even when the stored facade is null, so a caller has to test the pointer it
// receives.
int CArticEditorMgr::GetCEditor(CKPXManager** out) const
{
    if (out) *out = m_facade;
    return 1;
}

// Takes ownership of the list and its entries and frees those held before, so the list passed in
// must not be the one already held.
void CArticEditorMgr::SetOutEvntList(OutEvntList* list)
{
    ClearOutEvntList();
    m_outEvntList.reset(list);
}

void CArticEditorMgr::SetOutSeqList(PosList* list)
{
    m_outSeqList = list;
}

// ---- Selection and times

int CArticEditorMgr::CopySelection(CKPXManager* facade, const PosList* list)
{
    // Everything is checked before anything changes: a refused call keeps the earlier facade and
    // selection.
    if (!facade || !list || !m_selPosList) return 1;
    m_facade = facade;
    TakeSelection(list);
    return 0;
}

void CArticEditorMgr::TakeSelection(const PosList* list)
{
    CopyPosList(list, m_selPosList.get());
    // One reference is stored for each selection entry, in the same order. An entry without a
    // track or block gets an empty one, which DeleteSelectEvent later counts as a failure. Event
    // entries get a block reference as well, so either delete method can work on them.
    m_selRefs.clear();
    for (CArticPos* p : *m_selPosList) {
        SelRef r;
        if (p && p->GetTrk() && p->GetBlk()) {
            r.block = MpRefAt(m_facade, MP_LEVEL_BLOCK, {p->GetTrk(), p->GetBlk(), nullptr});
            if (p->GetEvnt()) r.event = MpRefAt(m_facade, MP_LEVEL_EVENT, {p->GetTrk(), p->GetBlk(), p->GetEvnt()});
        }
        m_selRefs.push_back(r);
    }
}

int CArticEditorMgr::SetSelectBlkPosList(CKPXManager* facade, const PosList* list)
{
    if (CopySelection(facade, list) != 0) return 1;
    // The bitwise operator runs both calculations even if one fails, so the channel arrays are
    // rebuilt although a time could not be found.
    return SetSelTimes(Over::Blocks) | CalcArrayCh();
}

int CArticEditorMgr::SetSelectEvntPosList(CKPXManager* facade, const PosList* list)
{
    if (CopySelection(facade, list) != 0) return 1;
    return SetSelTimes(Over::Events) | CalcArrayCh();
}

// Stores times the caller has gathered already, so the events are not walked again to find them.
int CArticEditorMgr::TakeSelectedBlocks(CKPXManager* facade, const PosList* list, const CArticSelSpan& times)
{
    if (CopySelection(facade, list) != 0) return 1;
    return StoreSelTimes(times) | CalcArrayCh();
}

int CArticEditorMgr::SetSelTimes(Over over)
{
    return StoreSelTimes(GatherTimes(over));
}

int CArticEditorMgr::StoreSelTimes(const CArticSelSpan& times)
{
    std::int64_t all[3];
    // Result answers with one bit for each time that failed. All three members are overwritten in
    // any case, and any bit at all makes the result 1.
    const int failed = times.Result(all);
    m_firstNoteOnTime = all[static_cast<int>(Want::FirstNoteOn)];
    m_lastEventTime = all[static_cast<int>(Want::LastEvent)];
    m_firstEventTime = all[static_cast<int>(Want::FirstEvent)];
    return failed != 0 ? 1 : 0;
}

int CArticEditorMgr::SetSelectBlkPosList(const PosList* list)
{
    if (!list || !m_selPosList) return 1;
    // This overload keeps the current facade and refreshes only the first note-on time. The other
    // two times and the channel arrays still describe the selection before it.
    TakeSelection(list);
    return CalcFirstNoteOnTime(&m_firstNoteOnTime);
}

// One pass collects all three times. By events, each selected event is read on its own; by blocks,
// all events of each selected block are walked. The block start is fetched first because every
// event is handed over together with it.
CArticSelSpan CArticEditorMgr::GatherTimes(Over over) const
{
    CArticSelSpan span;
    if (!m_facade || !m_selPosList) {
        span.FailAll();
        return span;
    }
    for (CArticPos* p : *m_selPosList) {
        if (!p || !p->GetTrk() || !p->GetBlk()) continue;
        std::int64_t blockStart = 0;
        bool ok = BlockStart(m_facade, p->GetTrk(), p->GetBlk(), blockStart);
        if (ok && over == Over::Events) {
            if (!p->GetEvnt()) continue;
            _MPPOSITION pos{p->GetTrk(), p->GetBlk(), p->GetEvnt()};
            MpInfoBuffer buf;
            MpClear(buf);
            ok = qv::Succeeded(m_facade->GetInfo(&pos, MP_LEVEL_EVENT, &buf, 0));
            if (ok) span.Take(buf.event, blockStart);
            // Released on both paths, after a failed read too; the span has taken what it needs by
            // then.
            MpFreeEventData(buf.event);
        } else if (ok) {
            _MPPOSITION pos{p->GetTrk(), p->GetBlk(), nullptr};
            ok = MpWalkLevel(m_facade, pos, MP_LEVEL_EVENT, kAnyEvent, [&](const MpInfoBuffer& eb) {
                return span.Take(eb.event, blockStart) ? MpStep::GoOn : MpStep::Stop;
            });
        }
        // One failed host call spoils all three times, since an event that could not be read might
        // have been the first or the last.
        if (!ok) span.FailAll();
        if (span.AllFailed()) break;
    }
    return span;
}

int CArticEditorMgr::CalcTimes(Over over, std::int64_t (&out)[3]) const
{
    return GatherTimes(over).Result(out);
}

int CArticEditorMgr::CalcTime(Over over, Want want, std::int64_t* out) const
{
    std::int64_t all[3];
    const int failed = CalcTimes(over, all);
    if (!out) return 1;
    *out = all[static_cast<int>(want)];
    // Picks the bit of the wanted time. With a failure mask of 5, bits 0 and 2, index 1 gives 0
    // and index 2 gives 1. The value is written to out even when its bit says it failed.
    return (failed >> static_cast<int>(want)) & 1;
}

int CArticEditorMgr::CalcFirstNoteOnTime(std::int64_t* out)
{
    return CalcTime(Over::Blocks, Want::FirstNoteOn, out);
}

// The EvntSel variants look only at the selected events and pass over entries that name just a
// block. Their counterparts take in every event of the selected blocks.
int CArticEditorMgr::EvntSelCalcFirstNoteOnTime(std::int64_t* out)
{
    return CalcTime(Over::Events, Want::FirstNoteOn, out);
}

int CArticEditorMgr::CalcFirstEventTime(std::int64_t* out)
{
    return CalcTime(Over::Blocks, Want::FirstEvent, out);
}

int CArticEditorMgr::EvntSelCalcFirstEventTime(std::int64_t* out)
{
    return CalcTime(Over::Events, Want::FirstEvent, out);
}

int CArticEditorMgr::CalcLastEventTime(std::int64_t* out)
{
    return CalcTime(Over::Blocks, Want::LastEvent, out);
}

int CArticEditorMgr::EvntSelCalcLastEventTime(std::int64_t* out)
{
    return CalcTime(Over::Events, Want::LastEvent, out);
}

int CArticEditorMgr::SetBlkPosList()
{
    if (!m_facade || !m_blkPosList) return 1;
    ClearPosList(m_blkPosList.get());
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(m_facade, pos, MP_LEVEL_TRACK, kMidiTracks, [&](const MpInfoBuffer& tb) {
        // Passes over tracks whose index has its low five bits clear, such as 0 and 32, and keeps
        // 1 to 31.
        if ((tb.track.index & 0x1F) == 0) return MpStep::GoOn;
        return MpWalkLevel(m_facade, pos, MP_LEVEL_BLOCK, kAnyBlock, [&](const MpInfoBuffer&) {
                   // The inner walk moves only the block, so pos.track still names the outer
                   // track. The list holds the new position until ClearPosList. After a failed
                   // walk the positions found so far remain in it.
                   m_blkPosList->AddTail(new CArticPos(pos.track, pos.block, nullptr));
                   return MpStep::GoOn;
               })
                   ? MpStep::GoOn
                   : MpStep::Fail;
    });
    return ok ? 0 : 1;
}

// Answers 0 for no selection, 1 for one entry, 2 for several on one track, 3 when each entry has
// its own track, and 4 when several tracks are involved and one of them has more than one entry.
// Tracks A, A give 2, A, B give 3, and A, B, A give 4.
int CArticEditorMgr::IsSelectBlk() const
{
    if (!m_facade || !m_selPosList || m_selPosList->IsEmpty()) return 0;
    if (m_selPosList->GetCount() == 1) return 1;
    CArticPos* first = m_selPosList->GetHead();
    const qv::Position firstTrack = first ? first->GetTrk() : nullptr;
    std::map<qv::Position, int> perTrack;
    bool oneTrack = true;
    for (CArticPos* p : *m_selPosList) {
        const qv::Position t = p ? p->GetTrk() : nullptr;
        if (t != firstTrack) oneTrack = false;
        ++perTrack[t];
    }
    if (oneTrack) return 2;
    const bool shared = std::any_of(perTrack.begin(), perTrack.end(), [](const auto& e) { return e.second > 1; });
    return shared ? 4 : 3;
}

int CArticEditorMgr::IsSelectTrk(qv::Position track) const
{
    return CArticEditorUtil::IsTrk(m_selPosList.get(), track);
}

int CArticEditorMgr::IsSelectTrk(qv::Position before, qv::Position track) const
{
    if (!m_selPosList) return 0;
    // Looks only at entries ahead of the given position, which is itself excluded. A null
    // position, or one not in the list, makes the search cover the whole list.
    for (qv::Position p = m_selPosList->GetHeadPosition(); p && p != before;) {
        CArticPos* pos = m_selPosList->GetNext(p);
        if (pos && pos->GetTrk() == track) return 1;
    }
    return 0;
}

int CArticEditorMgr::GetFirstSelectBlk(qv::Position* track, qv::Position* block) const
{
    if (!m_selPosList || m_selPosList->IsEmpty() || !m_selPosList->GetHead()) return 1;
    // Only the head entry counts, even if a later one is complete. What it has is written out
    // before the result tells whether a part was missing.
    CArticPos* first = m_selPosList->GetHead();
    if (track) *track = first->GetTrk();
    if (block) *block = first->GetBlk();
    return first->GetTrk() && first->GetBlk() ? 0 : 1;
}

int CArticEditorMgr::GetSelBlkID(qv::Position track, qv::Position* block) const
{
    if (!m_selPosList) return 1;
    for (CArticPos* p : *m_selPosList)
        if (p && p->GetTrk() == track) {
            if (block) *block = p->GetBlk();
            return 0;
        }
    return 1;
}

// Goes through the host's tracks by number, so the output follows track order and not the order of
// selection. With tracks 3 and 1 selected, indexes becomes 1, 3 and the result is 2. Selected
// tracks beyond the capacity are left out.
int CArticEditorMgr::GetSelTrk(qv::Position* trackIds, int* indexes, int capacity) const
{
    if (!trackIds || !indexes) return 0;
    int count = 0;
    for (int no = 0; count < capacity; ++no) {
        const qv::Position track = GetTrkID(m_facade, no);
        if (!track) break;
        if (!IsSelectTrk(track)) continue;
        trackIds[count] = track;
        indexes[count] = no;
        ++count;
    }
    return count;
}

int CArticEditorMgr::EstimateTrkNo(qv::Position track, int* order) const
{
    if (order) *order = 0;
    if (!m_selPosList) return 1;
    bool otherFirst = false;
    for (CArticPos* p : *m_selPosList) {
        if (!p || !p->GetBlk()) continue;
        if (p->GetTrk() == track) {
            // 1 means the track leads the selection, 2 that an entry on another track comes before
            // it. Entries without a block are ignored, and a track not found leaves the order at
            // 0.
            if (order) *order = otherFirst ? 2 : 1;
            return 0;
        }
        otherFirst = true;
    }
    return 1;
}

int CArticEditorMgr::SearchVceSet(CArticWrk* wrk)
{
    if (!wrk) return 1;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            for (qv::Position ep = blk->GetHeadPos(); ep;) {
                CArticWrkEvnt* e = blk->GetNext(ep);
                if (!e) continue;
                // Marks the events that come before the music starts, and relies on the events of
                // a block being in time order. With a first note-on at 480, an event at 480 is
                // still marked and one at 481 ends the block. A note-on, status 0x90, ends it as
                // well. The break leaves only this block; the next one is examined afresh.
                if (e->GetStatus() == 0x90 || e->GetTime() > m_firstNoteOnTime) break;
                e->SetVceSet(1);
            }
        }
    }
    return 0;
}

// ---- Channel arrays

int CArticEditorMgr::CalcArrayCh()
{
    // The arrays are created on first use and refilled on later calls. The client array has to be
    // ready first, because the other two copy their voices from it.
    if (!m_clientArrayCh) m_clientArrayCh = std::make_unique<CArticArrayCh>();
    if (!m_origArrayCh) m_origArrayCh = std::make_unique<CArticArrayCh>();
    if (!m_usedArrayCh) m_usedArrayCh = std::make_unique<CArticArrayCh>();
    int status = 0;
    int count = 0;

    m_clientArrayCh->InitOrigiCh();
    // The values 1 and 2 become scan modes 0 and 1, and the scan uses the stored first note-on
    // time. With any other value the client array is not scanned and the status is 1, but the
    // other two arrays are still built.
    if (m_initSep == 1 || m_initSep == 2) {
        status |= m_clientArrayCh->ScanClientCh(m_facade, m_initSep - 1, m_firstNoteOnTime, &count);
        if (count < 0) status |= 1;
        m_clientArrayCh->SortOrigiCh();
    } else {
        status |= 1;
    }

    m_origArrayCh->InitOrigiCh();
    status |= m_origArrayCh->ScanOrigiCh(m_facade, m_selPosList.get(), &count);
    m_origArrayCh->SortOrigiCh();
    status |= TakeClientVoices(m_origArrayCh.get(), m_clientArrayCh.get());

    m_usedArrayCh->InitOrigiCh();
    status |= m_usedArrayCh->ScanUsedCh(m_facade, m_selPosList.get(), &count);
    if (count < 0 || count > static_cast<int>(kMaxUsedChannels)) status |= 1;
    m_usedArrayCh->SortOrigiCh();
    status |= TakeClientVoices(m_usedArrayCh.get(), m_clientArrayCh.get());
    return status;
}

std::uint32_t CArticEditorMgr::GetPortFromPortID(std::uint32_t portId) const
{
    return m_facade ? CArticEditorUtil::GetPortFromPortID(m_facade, portId) : 0;
}

int CArticEditorMgr::GetTrkCh(qv::Position track, std::uint32_t* ch) const
{
    if (!m_facade || !track) return 1;
    _MPPOSITION pos{track, nullptr, nullptr};
    MpInfoBuffer buf;
    MpClear(buf);
    if (qv::Failed(m_facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, 0))) return 1;
    // A null ch is allowed and turns the call into a test of whether the track can be read. The
    // channel is passed on as the host gives it, which may be the value for no fixed channel.
    if (ch) *ch = buf.track.channel;
    return 0;
}

qv::Position CArticEditorMgr::GetTrkID(CKPXManager* facade, int trackNo) const
{
    return CArticEditorUtil::GetTrkID(facade, trackNo);
}

// On entry port holds the preferred port, which is tried first and need not lie below portCount;
// the others follow in ascending order. With 2 preferred out of 4 the order is 2, 0, 1, 3. A pair
// is free if neither the preferences nor the song use it. The answer is 1 when one was found,
// otherwise 0 with port and ch unchanged.
int CArticEditorMgr::EmptyPortCh(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port,
                                 std::uint32_t* ch, bool skipMuted)
{
    if (!m_facade || !port || !ch) return 0;
    auto freeOn = [&](std::uint32_t p) {
        for (std::uint32_t c = 0; c < 16; ++c) {
            // Counted from zero this is MIDI channel 10, the percussion channel of General MIDI,
            // so it is never offered.
            if (c == 9) continue;
            if (sep && sep->UsedPortCh1(p, c)) continue;
            const int used = skipMuted ? CArticEditorUtil::UsedPortCh2(m_facade, p, c)
                                       : CArticEditorUtil::UsedPortCh(m_facade, p, c);
            if (used) continue;
            *port = p;
            *ch = c;
            return true;
        }
        return false;
    };
    const std::uint32_t given = *port;
    if (freeOn(given)) return 1;
    for (std::uint32_t p = 0; p < portCount; ++p)
        if (p != given && freeOn(p)) return 1;
    return 0;
}

int CArticEditorMgr::GetEmptyPortCh(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port,
                                    std::uint32_t* ch)
{
    return EmptyPortCh(sep, portCount, port, ch, false);
}

int CArticEditorMgr::GetEmptyPortCh2(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port,
                                     std::uint32_t* ch)
{
    return EmptyPortCh(sep, portCount, port, ch, true);
}

// ---- Host changes

int CArticEditorMgr::SetEvntCh(bool byEvent)
{
    if (!m_facade) return 1;
    _MPPOSITION pos{};
    const bool ok = MpWalkLevel(m_facade, pos, MP_LEVEL_TRACK, kMidiTracks, [&](const MpInfoBuffer& tb) {
        const _MPTRACKINFO& t = tb.track;
        if ((t.index & 0x1F) == 0 || t.channel == kNoFixedChannel) return MpStep::GoOn;
        // The selection decides only which tracks are treated. Once a track has a matching entry,
        // every event in all its blocks is written, including unselected ones. With byEvent set,
        // an entry that names just a block does not count.
        const bool selected =
            std::any_of(m_selPosList->begin(), m_selPosList->end(), [&](CArticPos* p) {
                return p && p->GetTrk() == pos.track && p->GetBlk() && (!byEvent || p->GetEvnt());
            });
        if (!selected) return MpStep::GoOn;
        const std::uint32_t ch = t.channel;
        const bool blocksOk = MpWalkLevel(m_facade, pos, MP_LEVEL_BLOCK, kAnyBlock, [&](const MpInfoBuffer&) {
            return MpWalkLevel(m_facade, pos, MP_LEVEL_EVENT, kAnyEvent, [&](const MpInfoBuffer& eb) {
                       // The record arrives as const, so a copy is changed and written back at the
                       // current position. A failed write ends all three walks, and events written
                       // before it keep their new channel.
                       MpInfoBuffer rec = eb;
                       rec.event.channel = ch;
                       return qv::Succeeded(m_facade->SetInfo(&pos, MP_LEVEL_EVENT, &rec, 0xFFFF)) ? MpStep::GoOn
                                                                                                    : MpStep::Fail;
                   })
                       ? MpStep::GoOn
                       : MpStep::Fail;
        });
        return blocksOk ? MpStep::GoOn : MpStep::Fail;
    });
    return ok ? 0 : 1;
}

int CArticEditorMgr::SetEvntChBlkSel()
{
    return SetEvntCh(false);
}

int CArticEditorMgr::SetEvntChEvntSel()
{
    return SetEvntCh(true);
}

int CArticEditorMgr::DeleteSelectEvent()
{
    if (!m_facade || !m_selPosList) return 1;
    // One that is gone already does not keep the others in the song to be written twice.
    int status = 0;
    for (const SelRef& r : m_selRefs)
        if (!r.event.pos.event || qv::Failed(MpRemoveRef(m_facade, r.event))) status = 1;
    return status;
}

int CArticEditorMgr::DeleteSelectBlock()
{
    if (!m_facade || !m_selPosList) return 1;
    // Entries without a block are skipped and the outcome of a removal is not looked at; the
    // result is 1 in every case.
    for (const SelRef& r : m_selRefs)
        if (r.block.pos.block) MpRemoveRef(m_facade, r.block);
    return 1;
}

bool CArticEditorMgr::SelBlocksOrdinary()
{
    if (!m_facade) return false;
    for (const SelRef& r : m_selRefs) {
        if (!r.block.pos.block) continue;
        _MPPOSITION pos = r.block.pos;
        MpInfoBuffer buf;
        MpClear(buf);
        // Only a block that was read and has another type gives false. One that cannot be read is
        // passed over, and a selection without blocks gives true.
        if (qv::Succeeded(m_facade->GetInfo(&pos, MP_LEVEL_BLOCK, &buf, 0)) && buf.block.type != kOrdinaryBlock)
            return false;
    }
    return true;
}

// ---- Out events

void CArticEditorMgr::AddOutEvnt(qv::Position track, qv::Position block, qv::Position event)
{
    if (!m_outEvntList) m_outEvntList = std::make_unique<OutEvntList>();
    const _MPPOSITION pos{track, block, event};
    // A null event records the block as a whole, which is the kind of entry IsOutTrkID looks for.
    m_outEvntList->AddTail(new CArticEvntID(MpRefAt(m_facade, event ? MP_LEVEL_EVENT : MP_LEVEL_BLOCK, pos)));
}

void CArticEditorMgr::ClearOutEvntList()
{
    if (!m_outEvntList) return;
    for (CArticEvntID* e : *m_outEvntList) delete e;
    m_outEvntList.reset();
}

int CArticEditorMgr::DeleteOutEvnt(CKPXManager* facade)
{
    if (!facade || !m_outEvntList) return 0;
    // Ends at the first failure, unlike DeleteSelectEvent, so later entries stay in the song. The
    // list itself is kept, and having no list counts as success.
    for (CArticEvntID* e : *m_outEvntList)
        if (e && qv::Failed(MpRemoveRef(facade, e->GetRef()))) return 1;
    return 0;
}

qv::Position CArticEditorMgr::IsOutTrkID(qv::Position track) const
{
    if (!m_outEvntList) return nullptr;
    for (CArticEvntID* e : *m_outEvntList) {
        qv::Position t = nullptr;
        qv::Position b = nullptr;
        qv::Position ev = nullptr;
        if (e) e->GetEvntID(&t, &b, &ev);
        // Answers the block of the first whole-block entry on this track, not the track itself.
        // Entries for single events do not count.
        if (e && t == track && !ev) return b;
    }
    return nullptr;
}

// ---- Lists

void CArticEditorMgr::NewPosList(std::unique_ptr<PosList>& list)
{
    if (!list) list = std::make_unique<PosList>();
}

void CArticEditorMgr::DeletePosList(std::unique_ptr<PosList>& list)
{
    ClearPosList(list.get());
    list.reset();
}

void CArticEditorMgr::ClearPosList(PosList* list)
{
    CArticEditorUtil::ClearPosList(list);
}

void CArticEditorMgr::CopyPosList(const PosList* src, PosList* dst)
{
    // Copying a list onto itself has to stop here, because clearing the target would destroy the
    // source before it was read.
    if (!src || !dst || src == dst) return;
    ClearPosList(dst);
    CArticEditorUtil::CopyPosList(src, dst);
}

void CArticEditorMgr::ClearTimeRangeList(TimeRangeList* list)
{
    if (list) list->RemoveAll();
}

// ---- Host data lock

qv::HResult CArticEditorMgr::CreateMpLock(int mode)
{
    // Only one lock can be held at a time, and a second request leaves the first in place. The
    // object is kept even when its own result is a failure, so DeleteMpLock has to be called
    // before another attempt.
    if (!m_facade) return qv::hr::Fail;
    if (m_mpLock) return qv::hr::Unexpected;
    m_mpLock = std::make_unique<CArticMpLock>(m_facade, mode);
    return static_cast<qv::HResult>(m_mpLock->GetResult());
}

qv::HResult CArticEditorMgr::DeleteMpLock()
{
    if (!m_facade) return qv::hr::Fail;
    if (!m_mpLock) return qv::hr::Unexpected;
    m_mpLock.reset();
    return qv::hr::Ok;
}

int CArticEditorMgr::GetMpLockWR() const
{
    // Without a lock the answer is 1 and not an error, so it does not tell whether a lock is held.
    return m_mpLock ? m_mpLock->GetMode() : 1;
}
