#include "engine/CArticEditorMgr.h"

#include "testing/ServedHostSong.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticArrayCh.h"
#include "work/CArticMpLock.h"
#include "work/CArticPos.h"
#include "work/WrkTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qvtest::HostSongBuilder;
using qvtest::ServedHostSong;

namespace {

// A selection list that deletes its positions.
struct Selection {
    ~Selection() { CArticEditorMgr::ClearPosList(&list); }
    void Add(ServedHostSong& s, CTrack* t, CBlock* b, CSongEvent* e = nullptr)
    {
        list.AddTail(new CArticPos(s.b.PosOf(t), b ? HostSongBuilder::PosOf(t, b) : nullptr,
                                   e ? HostSongBuilder::PosOf(b, e) : nullptr));
    }
    CArticEditorMgr::PosList list;
};

} // namespace

TEST(CArticEditorMgr, ConstructionAndClear)
{
    ServedHostSong s;
    CArticEditorMgr& m = s.mgr;
    EXPECT_EQ(m.GetClientBeatMul(), 2u);
    EXPECT_EQ(m.GetSeqTrkNo(), -1);
    EXPECT_EQ(m.GetFirstNoteOnTime(), 0);
    EXPECT_EQ(m.GetUsedArrayCh(), nullptr);
    EXPECT_EQ(m.GetOutEvntList(), nullptr);
    EXPECT_EQ(m.GetMpLock(), nullptr);
    EXPECT_EQ(m.GetMpLockWR(), 1);
    CKPXManager* f = nullptr;
    EXPECT_EQ(m.GetCEditor(&f), 1);
    EXPECT_EQ(f, &s.facade);

    CTrack* t1 = s.AddTrack(11, 0);
    s.b.AddBlock(t1, 0, 960);
    s.b.AddBlock(t1, 960, 1920);
    s.b.AddBlock(s.AddTrack(11, 1), 0, 960);
    ASSERT_EQ(m.SetBlkPosList(), 0);
    EXPECT_EQ(m.GetBlkPosList()->GetCount(), 3);  // the conductor's block is not listed
    m.SetFirstNoteOnTime(5);
    m.SetVoiceState(1);
    EXPECT_EQ(m.Clear(), 0);
    EXPECT_TRUE(m.GetBlkPosList()->IsEmpty());
    EXPECT_EQ(m.GetFirstNoteOnTime(), 0);
    EXPECT_EQ(m.GetVoiceState(), 0);
}

TEST(CArticEditorMgr, SelectionTimesOverBlocksAndOverEvents)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 0);
    CBlock* b1 = s.b.AddBlock(t1, 960, 4800);
    s.b.Cc(b1, 0, 0, 7, 100);                              // engine 480
    CSongEvent* n1 = s.b.Note(b1, 960, 0, 60, 1920);       // engine 960 .. 1920
    CSongEvent* n2 = s.b.Note(b1, 1920, 0, 62, 480);       // engine 1440 .. 1680
    s.b.Cc(b1, 3000, 0, 7, 90);                            // engine 1980

    Selection blocks;
    blocks.Add(s, t1, b1);
    ASSERT_EQ(s.mgr.SetSelectBlkPosList(&s.facade, &blocks.list), 0);
    EXPECT_EQ(s.mgr.GetFirstNoteOnTime(), 960);
    EXPECT_EQ(s.mgr.GetFirstEventTime(), 480);
    EXPECT_EQ(s.mgr.GetLastEventTime(), 1980);
    EXPECT_EQ(s.mgr.GetSelPosList()->GetCount(), 1);
    EXPECT_NE(s.mgr.GetSelPosList()->GetHead(), blocks.list.GetHead());  // a copy

    Selection events;
    events.Add(s, t1, b1, n2);
    events.Add(s, t1, b1, n1);
    ASSERT_EQ(s.mgr.SetSelectEvntPosList(&s.facade, &events.list), 0);
    EXPECT_EQ(s.mgr.GetFirstNoteOnTime(), 960);
    EXPECT_EQ(s.mgr.GetFirstEventTime(), 960);
    EXPECT_EQ(s.mgr.GetLastEventTime(), 1920);

    // A selection without notes: no first note-on.
    CTrack* t2 = s.AddTrack(11, 1);
    CBlock* b2 = s.b.AddBlock(t2, 0, 960);
    s.b.Cc(b2, 0, 1, 7, 100);
    Selection noNotes;
    noNotes.Add(s, t2, b2);
    EXPECT_EQ(s.mgr.SetSelectBlkPosList(&noNotes.list), 0);
    EXPECT_EQ(s.mgr.GetFirstNoteOnTime(), WrkTime::kMax);

    // A failed time conversion leaves the start values.
    s.mgr.SetClientBeatMul(0);
    std::int64_t t = 0;
    EXPECT_EQ(s.mgr.CalcLastEventTime(&t), 1);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(s.mgr.SetSelectBlkPosList(nullptr, &blocks.list), 1);

    // Times gathered elsewhere are taken as they are; failed ones keep the start values.
    CArticSelSpan failed;
    failed.FailAll();
    EXPECT_EQ(s.mgr.TakeSelectedBlocks(&s.facade, &blocks.list, failed), 1);
    EXPECT_EQ(s.mgr.GetFirstNoteOnTime(), WrkTime::kMax);
    EXPECT_EQ(s.mgr.GetFirstEventTime(), WrkTime::kMax);
    EXPECT_EQ(s.mgr.GetLastEventTime(), -1);
}

TEST(CArticEditorMgr, SelectionShapeAndSelectedTracks)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 0);
    CTrack* t2 = s.AddTrack(11, 1);
    CTrack* t3 = s.AddTrack(11, 2);
    CBlock* a = s.b.AddBlock(t1, 0, 960);
    CBlock* b = s.b.AddBlock(t1, 960, 1920);
    CBlock* c = s.b.AddBlock(t2, 0, 960);
    CBlock* d = s.b.AddBlock(t3, 0, 960);

    struct Case {
        std::vector<std::pair<CTrack*, CBlock*>> sel;
        int shape;
    };
    const Case cases[] = {
        {{}, 0},
        {{{t1, a}}, 1},
        {{{t1, a}, {t1, b}}, 2},
        {{{t1, a}, {t2, c}}, 3},
        {{{t2, c}, {t1, a}, {t1, b}}, 4},
    };
    for (const Case& k : cases) {
        Selection sel;
        for (const auto& [t, blk] : k.sel) sel.Add(s, t, blk);
        s.mgr.SetSelectBlkPosList(&sel.list);
        EXPECT_EQ(s.mgr.IsSelectBlk(), k.shape) << k.sel.size();
    }

    // The last case stays selected: t2's c, then t1's a and b.
    qv::Position tracks[2] = {};
    int numbers[2] = {};
    EXPECT_EQ(s.mgr.GetSelTrk(tracks, numbers, 2), 2);
    EXPECT_EQ(tracks[0], s.b.PosOf(t1));
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 2);
    EXPECT_EQ(s.mgr.GetSelTrk(tracks, numbers, 1), 1);  // stops at the caller's room
    int order = 9;
    EXPECT_EQ(s.mgr.EstimateTrkNo(s.b.PosOf(t2), &order), 0);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(s.mgr.EstimateTrkNo(s.b.PosOf(t1), &order), 0);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(s.mgr.EstimateTrkNo(s.b.PosOf(t3), &order), 1);
    EXPECT_EQ(order, 0);
    qv::Position blk = nullptr;
    EXPECT_EQ(s.mgr.GetSelBlkID(s.b.PosOf(t1), &blk), 0);
    EXPECT_EQ(blk, HostSongBuilder::PosOf(t1, a));
    EXPECT_EQ(s.mgr.GetSelBlkID(s.b.PosOf(t3), &blk), 1);
    qv::Position trk = nullptr;
    EXPECT_EQ(s.mgr.GetFirstSelectBlk(&trk, &blk), 0);
    EXPECT_EQ(trk, s.b.PosOf(t2));
    EXPECT_EQ(s.mgr.IsSelectTrk(s.b.PosOf(t3)), 0);
    const qv::Position second = s.mgr.GetSelPosList()->FindIndex(1);
    EXPECT_EQ(s.mgr.IsSelectTrk(second, s.b.PosOf(t2)), 1);
    EXPECT_EQ(s.mgr.IsSelectTrk(second, s.b.PosOf(t1)), 0);
    (void)d;
}

TEST(CArticEditorMgr, EmptyPortChannelSkipsChannelTenAndPrefersTheGivenPort)
{
    ServedHostSong s;
    // Port index 1 (id 12): channels 0-8 used by tracks with blocks.
    for (std::int32_t ch = 0; ch < 9; ++ch) s.b.AddBlock(s.AddTrack(12, ch), 0, 960);
    std::uint32_t port = 1;
    std::uint32_t ch = 99;
    ASSERT_EQ(s.mgr.GetEmptyPortCh(s.pref.GetSep(), 4, &port, &ch), 1);
    EXPECT_EQ(port, 1u);
    EXPECT_EQ(ch, 10u);

    // Channels 10-15 of port 1 used too, one of them only by a muted track: the search goes on
    // to port 0; the second form takes the muted track's channel.
    for (std::int32_t c = 10; c < 15; ++c) s.b.AddBlock(s.AddTrack(12, c), 0, 960);
    s.b.AddBlock(s.AddTrack(12, 15, true), 0, 960);
    port = 1;
    ASSERT_EQ(s.mgr.GetEmptyPortCh(s.pref.GetSep(), 4, &port, &ch), 1);
    EXPECT_EQ(port, 0u);
    EXPECT_EQ(ch, 0u);
    port = 1;
    ASSERT_EQ(s.mgr.GetEmptyPortCh2(s.pref.GetSep(), 4, &port, &ch), 1);
    EXPECT_EQ(port, 1u);
    EXPECT_EQ(ch, 15u);

    // The preference's slots count as used.
    CArticPrefSep* sep = s.pref.GetSep();
    sep->SetGen(1);
    sep->SetPort(0, 0);
    sep->SetCh(0, 0);
    port = 1;
    ASSERT_EQ(s.mgr.GetEmptyPortCh(sep, 4, &port, &ch), 1);
    EXPECT_EQ(port, 0u);
    EXPECT_EQ(ch, 1u);
    port = 1;
    EXPECT_EQ(s.mgr.GetEmptyPortCh(sep, 1, &port, &ch), 1);  // port 0 still has room
    port = 1;
    EXPECT_EQ(s.mgr.GetEmptyPortCh(sep, 0, &port, &ch), 0);      // no other port to try
}

TEST(CArticEditorMgr, HostLockIsTakenOnceAndReleased)
{
    ServedHostSong s;
    ASSERT_TRUE(qv::Succeeded(s.mgr.CreateMpLock(1)));
    ASSERT_NE(s.mgr.GetMpLock(), nullptr);
    EXPECT_EQ(s.mgr.GetMpLockWR(), 1);
    EXPECT_EQ(s.mgr.CreateMpLock(1), qv::hr::Unexpected);
    EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Ok);
    EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Unexpected);
    // The host's write lock is free again.
    ASSERT_TRUE(qv::Succeeded(s.facade.Lock(1, L"test")));
    s.facade.Unlock(1);

    CArticEditorMgr none(nullptr);
    EXPECT_EQ(none.CreateMpLock(1), qv::hr::Fail);
    EXPECT_EQ(none.DeleteMpLock(), qv::hr::Fail);
}

TEST(CArticEditorMgr, ChannelArraysOfTheSelection)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(12, 3);
    CBlock* b1 = s.b.AddBlock(t1, 0, 1920);
    s.b.Short(b1, 0x200, 0, 3, 40);  // program 40
    s.b.Note(b1, 960, 3, 60, 480);
    s.b.Note(b1, 1200, 5, 62, 480);  // a fixed-channel track plays on its own channel
    s.b.AddBlock(s.AddTrack(21, 7), 0, 960);
    Selection sel;
    sel.Add(s, t1, b1);
    s.mgr.SetSelectBlkPosList(&s.facade, &sel.list);
    const CArticArrayCh* used = s.mgr.GetUsedArrayCh();
    ASSERT_NE(used, nullptr);
    ASSERT_NE(s.mgr.GetClientArrayCh(), nullptr);
    ASSERT_NE(s.mgr.GetOrigArrayCh(), nullptr);
    ASSERT_EQ(used->GetOrigiChNum(), 1);
    EXPECT_EQ(used->GetOrigiChId(0), 1u * 256 + 3);
    EXPECT_EQ(used->GetOrigiCh(0)->GetProNo(), 40);  // taken from the song's voices
    EXPECT_EQ(s.mgr.GetOrigArrayCh()->GetOrigiChNum(), 1);
    EXPECT_EQ(s.mgr.GetClientArrayCh()->GetOrigiChNum(), 1);  // the track without voice events has no entry

    // Other InitSep values leave the client voices out.
    s.mgr.SetInitSep(0);
    EXPECT_NE(s.mgr.CalcArrayCh() & 1, 0);
    EXPECT_EQ(s.mgr.GetClientArrayCh()->GetOrigiChNum(), 0);
}

TEST(CArticEditorMgr, HostChangesOfTheSelectionAndTheOutEvents)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 4);
    CBlock* b1 = s.b.AddBlock(t1, 0, 1920);
    CSongEvent* n1 = s.b.Note(b1, 0, 0, 60, 480);
    CSongEvent* n2 = s.b.Note(b1, 480, 2, 62, 480);
    CTrack* t2 = s.AddTrack(11, -1);  // no fixed channel
    CBlock* b2 = s.b.AddBlock(t2, 0, 960);
    CSongEvent* n3 = s.b.Note(b2, 0, 6, 64, 480);
    Selection sel;
    sel.Add(s, t1, b1);
    sel.Add(s, t2, b2);
    s.mgr.SetSelectBlkPosList(&sel.list);
    ASSERT_TRUE(qv::Succeeded(s.mgr.CreateMpLock(1)));
    EXPECT_EQ(s.mgr.SetEvntChBlkSel(), 0);
    EXPECT_EQ(n1->GetRecord().channel, 4u);
    EXPECT_EQ(n2->GetRecord().channel, 4u);
    EXPECT_EQ(n3->GetRecord().channel, 6u);
    EXPECT_EQ(s.mgr.DeleteSelectEvent(), 1);  // block positions have no event

    Selection events;
    events.Add(s, t1, b1, n2);
    s.mgr.SetSelectBlkPosList(&events.list);
    EXPECT_EQ(s.mgr.DeleteSelectEvent(), 0);
    EXPECT_EQ(b1->GetEventList().GetCount(), 1);

    s.mgr.AddOutEvnt(s.b.PosOf(t2), HostSongBuilder::PosOf(t2, b2), nullptr);
    s.mgr.AddOutEvnt(s.b.PosOf(t1), HostSongBuilder::PosOf(t1, b1), HostSongBuilder::PosOf(b1, n1));
    EXPECT_EQ(s.mgr.IsOutTrkID(s.b.PosOf(t2)), HostSongBuilder::PosOf(t2, b2));
    EXPECT_EQ(s.mgr.IsOutTrkID(s.b.PosOf(t1)), nullptr);
    EXPECT_EQ(s.mgr.DeleteOutEvnt(&s.facade), 0);
    EXPECT_EQ(b1->GetEventList().GetCount(), 0);
    EXPECT_EQ(t2->GetBlockList().GetCount(), 0);
    EXPECT_EQ(s.mgr.DeleteOutEvnt(&s.facade), 1);  // already gone
    s.mgr.ClearOutEvntList();
    EXPECT_EQ(s.mgr.GetOutEvntList(), nullptr);
    EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Ok);
}

// Removing the selected blocks before the channel is set leaves the song as the other order
// does, unless a selected position holds a reference block (whose events refuse the channel).
// Each row: whether the selection takes the reference block of the track.
TEST(CArticEditorMgr, SelectedBlocksRemovedFirstLeaveTheSongAsChannelFirst)
{
    for (const bool withReference : {false, true}) {
        SCOPED_TRACE(withReference);
        // The tracks' blocks after one order: start and the channel of each event.
        const auto run = [&](bool removeFirst, bool* ordinary) {
            ServedHostSong s;
            CTrack* t = s.AddTrack(11, 4);
            CBlock* selected = s.b.AddBlock(t, 0, 1920);
            s.b.Note(selected, 0, 0, 60, 480);
            s.b.Cc(selected, 480, 1, 7, 100);
            CBlock* kept = s.b.AddBlock(t, 1920, 3840);
            s.b.Note(kept, 0, 2, 62, 480);
            s.b.Cc(kept, 240, 3, 10, 64);
            CBlock* reference = s.b.AddReference(t, 3840, 5760, t, kept);
            CTrack* other = s.AddTrack(12, 5);
            CBlock* otherBlk = s.b.AddBlock(other, 0, 960);
            s.b.Note(otherBlk, 0, 9, 64, 480);
            Selection sel;
            sel.Add(s, t, selected);
            if (withReference) sel.Add(s, t, reference);
            s.mgr.SetSelectBlkPosList(&sel.list);
            EXPECT_TRUE(qv::Succeeded(s.mgr.CreateMpLock(1)));
            *ordinary = s.mgr.SelBlocksOrdinary();
            if (removeFirst) s.mgr.DeleteSelectBlock();
            s.mgr.SetEvntChBlkSel();
            if (!removeFirst) s.mgr.DeleteSelectBlock();
            EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Ok);
            std::vector<std::vector<std::int64_t>> song;
            for (CTrack* trk : {t, other})
                for (CBlock* blk : trk->GetBlockList()) {
                    song.push_back({blk->GetInfo().start, blk->GetInfo().type});
                    for (CSongEvent* e : blk->GetEventList()) song.back().push_back(e->GetRecord().channel);
                }
            return song;
        };
        bool ordinary = false;
        const auto channelFirst = run(false, &ordinary);
        EXPECT_EQ(ordinary, !withReference);
        EXPECT_EQ(channelFirst.size(), withReference ? 2u : 3u);
        if (ordinary) {
            EXPECT_EQ(run(true, &ordinary), channelFirst);
        }
    }
}

// A list that names host items to remove never removes a later item that was made at the
// position of one already gone (the host hands out a freed position again after enough
// removals). Each row: which list, and whether it names an event or a whole block.
TEST(CArticEditorMgr, RemovalsNeverTakeALaterItemMadeAtAFreedPosition)
{
    enum class Names { OutEvent, OutBlock, SelectedEvent, SelectedBlock };
    for (Names names : {Names::OutEvent, Names::OutBlock, Names::SelectedEvent, Names::SelectedBlock}) {
        SCOPED_TRACE(static_cast<int>(names));
        const bool blocks = names == Names::OutBlock || names == Names::SelectedBlock;
        const int level = blocks ? MP_LEVEL_BLOCK : MP_LEVEL_EVENT;
        ServedHostSong s;
        CTrack* t = s.AddTrack(11, 0);
        CBlock* b = s.b.AddBlock(t, 0, 1920);
        s.b.Note(b, 0, 0, 60, 480);
        CSongEvent* gone = s.b.Note(b, 480, 0, 62, 480);
        CBlock* goneBlock = s.b.AddBlock(t, 1920, 3840);
        _MPPOSITION first{s.b.PosOf(t), HostSongBuilder::PosOf(t, blocks ? goneBlock : b),
                          blocks ? nullptr : HostSongBuilder::PosOf(b, gone)};
        ASSERT_TRUE(qv::Succeeded(s.mgr.CreateMpLock(1)));
        Selection sel;
        if (names == Names::OutEvent || names == Names::OutBlock) {
            s.mgr.AddOutEvnt(first.track, first.block, first.event);
        } else {
            sel.Add(s, t, blocks ? goneBlock : b, blocks ? nullptr : gone);
            s.mgr.SetSelectBlkPosList(&sel.list);
        }

        // The first deletion, then items come and go until one is made at the freed position.
        ASSERT_TRUE(s.RemakeAtFreedPosition(level, first));

        // The second deletion finds another item there and leaves it.
        switch (names) {
        case Names::OutEvent:
        case Names::OutBlock: EXPECT_EQ(s.mgr.DeleteOutEvnt(&s.facade), 1); break;
        case Names::SelectedEvent: EXPECT_EQ(s.mgr.DeleteSelectEvent(), 1); break;
        case Names::SelectedBlock: s.mgr.DeleteSelectBlock(); break;
        }
        if (blocks)
            EXPECT_EQ(t->GetBlockList().GetCount(), 2);
        else
            EXPECT_EQ(b->GetEventList().GetCount(), 2);
        MpInfoBuffer now;
        MpClear(now);
        _MPPOSITION later = first;
        EXPECT_TRUE(qv::Succeeded(s.facade.GetInfo(&later, level, &now, 0)));
        EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Ok);
    }
}

// A selected event that is gone before the deletion (the voice set-up may remove a selected
// message) does not keep the ones after it in the song.
TEST(CArticEditorMgr, ASelectedEventGoneAlreadyLeavesTheOthersToBeRemoved)
{
    ServedHostSong s;
    CTrack* t = s.AddTrack(11, 0);
    CBlock* b = s.b.AddBlock(t, 0, 1920);
    CSongEvent* notes[] = {s.b.Note(b, 0, 0, 60, 240), s.b.Note(b, 480, 0, 62, 240), s.b.Note(b, 960, 0, 64, 240)};
    CSongEvent* kept = s.b.Note(b, 1440, 0, 65, 240);
    Selection sel;
    for (CSongEvent* n : notes) sel.Add(s, t, b, n);
    s.mgr.SetSelectBlkPosList(&sel.list);
    ASSERT_TRUE(qv::Succeeded(s.mgr.CreateMpLock(1)));
    _MPPOSITION middle{s.b.PosOf(t), HostSongBuilder::PosOf(t, b), HostSongBuilder::PosOf(b, notes[1])};
    ASSERT_TRUE(qv::Succeeded(s.facade.Remove(MP_LEVEL_EVENT, &middle)));
    EXPECT_EQ(s.mgr.DeleteSelectEvent(), 1);
    ASSERT_EQ(b->GetEventList().GetCount(), 1);
    EXPECT_EQ(b->GetEventList().GetHead(), kept);
    EXPECT_EQ(s.mgr.DeleteMpLock(), qv::hr::Ok);
}

TEST(CArticEditorMgr, VoiceSetUpEventsEndAtTheFirstNoteOrTheFirstNoteOnTime)
{
    qvtest::WrkModelBuilder w;
    CArticWrkBlk* blk = w.AddBlk(w.AddTrk(1));
    CArticWrkEvnt* cc = w.Cc(blk, 0, 7, 100);
    CArticWrkEvnt* note = w.Note(blk, 100, 60, 50);
    CArticWrkEvnt* after = w.Cc(blk, 200, 7, 90);
    CArticWrkBlk* blk2 = w.AddBlk(w.AddTrk(2));
    CArticWrkEvnt* early = w.Cc(blk2, 40, 7, 100);
    CArticWrkEvnt* late = w.Cc(blk2, 60, 7, 100);
    ServedHostSong s;
    s.mgr.SetFirstNoteOnTime(50);
    EXPECT_EQ(s.mgr.SearchVceSet(&w.Wrk()), 0);
    EXPECT_EQ(cc->GetVceSet(), 1);
    EXPECT_EQ(note->GetVceSet(), 0);
    EXPECT_EQ(after->GetVceSet(), 0);
    EXPECT_EQ(early->GetVceSet(), 1);
    EXPECT_EQ(late->GetVceSet(), 0);
    EXPECT_EQ(s.mgr.SearchVceSet(nullptr), 1);
}
