/*
 * Checks CArticEditorUtil's static helpers against a host song that each test sets up for itself.
 * Events and blocks are added through the song's builder in host ticks, while the helpers are
 * asked in engine ticks, so Host() doubles times on the way in and query times stay as they are.
 * Calls that change a track record sit between Lock and Unlock on the facade. The last tests put
 * the same context queries inside a rule loop, where a per-thread map of the conductor answers
 * them, and compare that with the plain walk.
 */
#include "engine/CArticEditorUtil.h"

#include "base/CacheAudit.h"
#include "engine/CArticConductorMap.h"
#include "rules/CArticRulValCode.h"
#include "testing/CacheAuditCatch.h"

#include "testing/ServedHostSong.h"
#include "work/CArticPos.h"
#include "work/CArticPrmExp.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkBlk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using qvtest::ServedHostSong;

namespace {

// Host ticks are twice the engine ticks.
constexpr std::int32_t Host(std::int32_t engineTicks)
{
    return engineTicks * 2;
}

// Expects the query to succeed and returns the tempo; when also receives the tempo event's time.
std::uint16_t TempoAt(ServedHostSong& s, std::uint32_t t, std::uint32_t* when = nullptr)
{
    std::uint16_t bpm = 0;
    // 99 is no time used in these tests, so a query that forgot to write its output would show up
    // in the comparison.
    std::uint32_t at = 99;
    EXPECT_EQ(CArticEditorUtil::GetCurTempo(&s.facade, t, &bpm, &at), 0);
    if (when) *when = at;
    return bpm;
}

} // namespace

// The first tempo equals the default of 120, so the bpm alone could not tell the two apart; the
// reported time does, 0 before the event and 960 from it on.
TEST(CArticEditorUtilSong, TempoAtATimeIsTheLastTempoAtOrBeforeIt)
{
    ServedHostSong s;
    s.b.Tempo(Host(960), 500000);
    s.b.Tempo(Host(1920), 600000);
    std::uint32_t when = 0;
    EXPECT_EQ(TempoAt(s, 959, &when), 120);  // before any tempo
    EXPECT_EQ(when, 0u);
    // A query at exactly the event's time already sees it.
    EXPECT_EQ(TempoAt(s, 960, &when), 120);
    EXPECT_EQ(when, 960u);
    EXPECT_EQ(TempoAt(s, 5000, &when), 100);
    EXPECT_EQ(when, 1920u);
    std::uint16_t bpm = 0;
    // The form without a time must agree with the longer one.
    EXPECT_EQ(CArticEditorUtil::GetCurTempo(&s.facade, 5000, &bpm), 0);
    EXPECT_EQ(bpm, 100);
    EXPECT_EQ(CArticEditorUtil::GetCurTempo(nullptr, 5000, &bpm), 1);
}

// The cases cover rounding and both ends of the clamp: 0 and 1 are raised to 200000 us, which is
// 300 bpm, and 0xFFFFFF is lowered to 15000000 us, which is 4.
TEST(CArticEditorUtilSong, TempoValuesRoundHalfUpAndOutOfRangeTemposAreClampedAsTheHostClampsThem)
{
    // Microseconds per quarter note -> beats per minute.
    const struct {
        std::uint32_t us;
        std::uint16_t bpm;
    } cases[] = {
        {500000, 120}, {600000, 100}, {461539, 130},  // 129.99... rounds to 130
        {0, 300},      {1, 300},      {150000, 300},  // below the range: 200000 us
        {0xFFFFFF, 4},                               // above the range: 15000000 us
    };
    for (const auto& c : cases) {
        // A fresh song per case, since tempos added to one song would pile up at time 0 and the
        // last would answer for all.
        ServedHostSong s;
        s.b.Tempo(0, c.us);
        EXPECT_EQ(TempoAt(s, 0), c.bpm) << c.us;
    }
}

// The complete events sit at 0 and the short ones later, at 100, so an answer taken from a short
// one would differ from what is expected at 200.
TEST(CArticEditorUtilSong, ShortTempoAndKeyMetasArePassedOver)
{
    ServedHostSong s;
    s.b.Tempo(0, 600000);
    s.b.KeySig(0, -3, 1);
    s.b.Meta(s.b.CondBlock(), Host(100), 0x51, {0x07, 0xA1});  // two of three tempo bytes
    s.b.Meta(s.b.CondBlock(), Host(100), 0x59, {0x02});        // one of two key bytes
    EXPECT_EQ(TempoAt(s, 200), 100);
    std::uint8_t sf = 9;
    std::uint8_t mi = 9;
    EXPECT_EQ(CArticEditorUtil::GetCurKey(&s.facade, 200, &sf, &mi), 0);
    // -3, three flats, as an unsigned byte.
    EXPECT_EQ(sf, 0xFD);
    EXPECT_EQ(mi, 1);
    std::int64_t since = 0;
    EXPECT_EQ(CArticEditorUtil::GetTimeFromKey(&s.facade, 200, &since), 0);
    // Counted from the key at 0. A result of 100 would mean that the short key at 100 had been
    // accepted here while GetCurKey passed it over.
    EXPECT_EQ(since, 200);
}

// Starts on a song without context events to pin down the defaults, then adds events and asks just
// before, at and after their times.
TEST(CArticEditorUtilSong, MeterKeyAndChordAtATime)
{
    ServedHostSong s;
    std::uint8_t num = 77;
    std::uint8_t den = 77;
    EXPECT_EQ(CArticEditorUtil::GetCurBeat(&s.facade, 0, &num, &den), 0);
    EXPECT_EQ(num, 77);  // unchanged without a time signature
    std::int64_t since = 0;
    EXPECT_EQ(CArticEditorUtil::GetTimeFromMeter(&s.facade, 2400, &since), 0);
    // With no meter yet, the distance is measured from the song's start.
    EXPECT_EQ(since, 2400);

    s.b.TimeSig(0, 4, 2);
    s.b.TimeSig(Host(1920), 3, 2);
    s.b.KeySig(Host(480), 2, 0);
    // With the type byte in front this is eight bytes, the least that GetCurChord accepts.
    s.b.Meta(s.b.CondBlock(), Host(960), 0x7F, {0x43, 0x7B, 0x01, 1, 2, 3, 4});
    s.b.Meta(s.b.CondBlock(), Host(1000), 0x7F, {0x43, 0x7B, 0x01, 5, 6, 7});  // one byte short
    EXPECT_EQ(CArticEditorUtil::GetTimeFromMeter(&s.facade, 2400, &since), 0);
    // From the second meter at 1920, not the one at 0.
    EXPECT_EQ(since, 480);
    EXPECT_EQ(CArticEditorUtil::GetCurBeat(&s.facade, 2400, &num, &den), 0);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(den, 2);
    // One tick before the change the first meter still holds.
    EXPECT_EQ(CArticEditorUtil::GetCurBeat(&s.facade, 1919, &num, &den), 0);
    EXPECT_EQ(num, 4);
    std::uint8_t sf = 9;
    std::uint8_t mi = 9;
    EXPECT_EQ(CArticEditorUtil::GetCurKey(&s.facade, 479, &sf, &mi), 0);
    EXPECT_EQ(sf, 0);
    EXPECT_EQ(mi, 0);
    EXPECT_EQ(CArticEditorUtil::GetCurKey(&s.facade, 480, &sf, &mi), 0);
    EXPECT_EQ(sf, 2);
    std::uint8_t c[4] = {9, 9, 9, 9};
    EXPECT_EQ(CArticEditorUtil::GetCurChord(&s.facade, 959, &c[0], &c[1], &c[2], &c[3]), 0);
    // The nines are overwritten: without a chord the four values are cleared, unlike the meter's,
    // which are left alone.
    EXPECT_EQ(std::vector<std::uint8_t>(c, c + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(CArticEditorUtil::GetCurChord(&s.facade, 5000, &c[0], &c[1], &c[2], &c[3]), 0);
    // The short chord at 1000 is the later one, yet the complete chord at 960 answers.
    EXPECT_EQ(std::vector<std::uint8_t>(c, c + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Without a time conversion nothing can be read.
    s.mgr.SetClientBeatMul(0);
    // With a multiplier of 0 the conversion fails, the conductor walk gives up, and the failure
    // reaches the caller as 1.
    EXPECT_EQ(CArticEditorUtil::GetCurBeat(&s.facade, 2400, &num, &den), 1);
}

// Tracks are found by number, with the conductor as 0 and added tracks from 1; blocks are found by
// index from 0 in song order.
TEST(CArticEditorUtilSong, TracksAndBlocksByNumberAndIndex)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 0);
    CTrack* t2 = s.AddTrack(11, 1);
    CBlock* b0 = s.b.AddBlock(t1, 0, 960);
    CBlock* b1 = s.b.AddBlock(t1, 1920, 2880);
    EXPECT_EQ(CArticEditorUtil::GetTrkID(&s.facade, 0), s.b.PosOf(s.b.CondTrack()));
    EXPECT_EQ(CArticEditorUtil::GetTrkID(&s.facade, 2), s.b.PosOf(t2));
    // Numbers 0 to 2 exist, so 3 is the first that has no track.
    EXPECT_EQ(CArticEditorUtil::GetTrkID(&s.facade, 3), nullptr);
    const qv::Position tp = s.b.PosOf(t1);
    EXPECT_EQ(CArticEditorUtil::GetBlkID(&s.facade, tp, 0), s.b.PosOf(t1, b0));
    EXPECT_EQ(CArticEditorUtil::GetBlkID(&s.facade, tp, 1), s.b.PosOf(t1, b1));
    // An index equal to the block count is already past the end.
    EXPECT_EQ(CArticEditorUtil::GetBlkID(&s.facade, tp, 2), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetBlkNum(&s.facade, tp), 2);
    EXPECT_EQ(CArticEditorUtil::GetBlkNum(&s.facade, s.b.PosOf(t2)), 0);
    EXPECT_EQ(CArticEditorUtil::GetBlkNum(&s.facade, nullptr), 0);
    EXPECT_EQ(CArticEditorUtil::GetTailBlkID(&s.facade, tp), s.b.PosOf(t1, b1));
    EXPECT_EQ(CArticEditorUtil::GetTailBlkID(&s.facade, s.b.PosOf(t2)), nullptr);
}

// Checks the flags in the song's own records, not by asking the helpers again, so the change is
// known to have reached the host.
TEST(CArticEditorUtilSong, SoloAndMuteAreWrittenIntoTheTrackRecords)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 0);
    CTrack* t2 = s.AddTrack(11, 1);
    // Track records can be changed only while the write lock is held; the last check shows the
    // refusal without it.
    ASSERT_TRUE(qv::Succeeded(s.facade.Lock(1, L"test")));
    EXPECT_EQ(CArticEditorUtil::SetTrkSolo(&s.facade, 1, 1), 0);
    EXPECT_EQ(t1->GetInfo().solo, 1);
    EXPECT_EQ(CArticEditorUtil::SetTrkSolo(&s.facade, 1, 0), 0);
    EXPECT_EQ(t1->GetInfo().solo, 0);
    EXPECT_EQ(CArticEditorUtil::SetTrkMute(&s.facade, 2, 1), 0);
    EXPECT_EQ(t2->GetInfo().mute, 1);
    // No track 7, so nothing is written.
    EXPECT_EQ(CArticEditorUtil::SetTrkMute(&s.facade, 7, 1), 1);

    CArticEditorUtil::PosList list;
    CArticPos cond(s.b.PosOf(s.b.CondTrack()), nullptr, nullptr);
    list.AddTail(&cond);
    EXPECT_EQ(CArticEditorUtil::SetTrkMute(&s.facade, &list, 1), 1);  // only the conductor
    EXPECT_EQ(s.b.CondTrack()->GetInfo().mute, 0);
    CArticPos p1(s.b.PosOf(t1), nullptr, nullptr);
    list.AddTail(&p1);
    // The list still holds the conductor. One track written is enough for success.
    EXPECT_EQ(CArticEditorUtil::SetTrkMute(&s.facade, &list, 1), 0);
    EXPECT_EQ(t1->GetInfo().mute, 1);
    s.facade.Unlock(1);
    // Without the write lock the host refuses the change.
    EXPECT_EQ(CArticEditorUtil::SetTrkSolo(&s.facade, 1, 1), 1);
}

// Checks the round trip from time to measure, beat and tick and back; the three values themselves
// are not compared. Here 1 means success and 0 failure, the reverse of the context queries.
TEST(CArticEditorUtilSong, MeasuresGoThroughTheRunningProcedure)
{
    ServedHostSong s;
    s.b.TimeSig(0, 3, 2);
    // The two tests that ask about measures or the host's meter information build the maps after
    // their last time signature. The tests that walk the conductor do without this.
    s.b.BuildMaps();
    std::uint32_t m = 0;
    std::uint32_t b = 0;
    std::uint32_t t = 0;
    ASSERT_EQ(CArticEditorUtil::TimeToMeas(3 * 960 + 960 + 5, MPTF_TICKS, 0, &m, &b, &t), 1);
    std::int64_t back = 0;
    ASSERT_EQ(CArticEditorUtil::MeasToTime(m, b, t, &back, MPTF_TICKS, 0), 1);
    EXPECT_EQ(back, 3 * 960 + 960 + 5);  // host ticks, not divided
    // A time format that the conversion does not take is refused.
    EXPECT_EQ(CArticEditorUtil::TimeToMeas(0, MPTF_OTHER, 0, &m, &b, &t), 0);
    // Both directions depend on the editor manager, so without one they fail.
    CArticEditorUtil::SetEditorMgr(nullptr);
    EXPECT_EQ(CArticEditorUtil::TimeToMeas(0, MPTF_TICKS, 0, &m, &b, &t), 0);
    EXPECT_EQ(CArticEditorUtil::MeasToTime(m, b, t, &back, MPTF_TICKS, 0), 0);
}

// The selection holds one position that names a block and one that names an event in the same
// block, which shows how each search treats the other kind.
TEST(CArticEditorUtilSong, PositionListsAndSelections)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t1, 0, 960);
    CSongEvent* n = s.b.Note(blk, 0, 0, 60, 100);
    s.b.Tempo(0, 500000);
    s.b.TimeSig(0, 4, 2);

    // This list holds pointers to the locals below, so it is not passed to ClearPosList as the
    // lists filled by the helpers are.
    CArticEditorUtil::PosList sel;
    CArticPos a(s.b.PosOf(t1), s.b.PosOf(t1, blk), nullptr);
    CArticPos e(s.b.PosOf(t1), s.b.PosOf(t1, blk), qvtest::HostSongBuilder::PosOf(blk, n));
    sel.AddTail(&a);
    sel.AddTail(&e);

    CArticEditorUtil::PosList blocks;
    ASSERT_EQ(CArticEditorUtil::SearchBlk(&s.facade, &sel, &blocks), 0);
    ASSERT_EQ(blocks.GetCount(), 3);  // the conductor block, then both selected positions
    EXPECT_EQ(blocks.GetHead()->GetBlk(), s.b.PosOf(s.b.CondTrack(), s.b.CondBlock()));
    // The last entry comes from the event position, reduced to its block.
    EXPECT_EQ(blocks.GetTail()->GetEvnt(), nullptr);
    CArticEditorUtil::PosList events;
    ASSERT_EQ(CArticEditorUtil::SearchEvnt(&s.facade, &sel, &events), 0);
    // The tempo and the time signature added above are the two conductor events. The block
    // position names no event and adds nothing.
    ASSERT_EQ(events.GetCount(), 3);  // two conductor events, then the selected event
    EXPECT_EQ(events.GetTail()->GetEvnt(), e.GetEvnt());
    EXPECT_EQ(CArticEditorUtil::SearchEvnt(nullptr, &sel, &events), 1);

    // IsTrk looks through the positions for a track; the conductor is not part of the selection,
    // although both searches add its contents.
    EXPECT_EQ(CArticEditorUtil::IsTrk(&sel, s.b.PosOf(t1)), 1);
    EXPECT_EQ(CArticEditorUtil::IsTrk(&sel, s.b.PosOf(s.b.CondTrack())), 0);

    // Merging adds an object once; the copying form adds a copy.
    CArticEditorUtil::MergePosList(&sel, &a);
    // a was in the list already, so the count stays at 2.
    EXPECT_EQ(sel.GetCount(), 2);
    CArticEditorUtil::PosList copies;
    CArticEditorUtil::CopyMergePosList(&copies, &a);
    CArticEditorUtil::CopyPosList(&sel, &copies);
    // One copy from the merge and two from sel. CopyPosList appends without looking for
    // duplicates, so a's position is in the list twice.
    ASSERT_EQ(copies.GetCount(), 3);
    // The same position in a different object.
    EXPECT_NE(copies.GetHead(), &a);
    EXPECT_EQ(copies.GetTail()->GetEvnt(), e.GetEvnt());

    CArticEditorUtil::ClearPosList(&blocks);
    CArticEditorUtil::ClearPosList(&events);
    CArticEditorUtil::ClearPosList(&copies);
    EXPECT_TRUE(copies.IsEmpty());

    // A work block's host positions.
    CArticWrkBlk wb(nullptr, 0);
    qv::Position tr = nullptr;
    qv::Position bl = nullptr;
    // A new work block has no host position yet, so there is nothing to select.
    EXPECT_EQ(CArticEditorUtil::GetFirstSelectBlk(&wb, tr, bl), 0);
    wb.SetPos(s.b.PosOf(t1), s.b.PosOf(t1, blk));
    EXPECT_EQ(CArticEditorUtil::GetFirstSelectBlk(&wb, tr, bl), 1);
    EXPECT_EQ(bl, s.b.PosOf(t1, blk));
    EXPECT_EQ(CArticEditorUtil::IsSelectBlk(&wb, tr, bl), 1);
    // The track alone is not enough; the block must match too.
    EXPECT_EQ(CArticEditorUtil::IsSelectBlk(&wb, tr, nullptr), 0);
}

// FindClientList answers 1 for found and 0 for not found, while adding and removing answer 0 for
// success. The entries are plain addresses, so two local integers will do.
TEST(CArticEditorUtilSong, ClientList)
{
    int x = 0;
    int y = 0;
    EXPECT_EQ(CArticEditorUtil::FindClientList(&x), 0);  // never added
    EXPECT_EQ(CArticEditorUtil::FindClientList(nullptr), 1);
    EXPECT_EQ(CArticEditorUtil::AddClientList(nullptr), 1);
    EXPECT_EQ(CArticEditorUtil::AddClientList(&x), 0);
    // Adding the same client again succeeds and makes a second entry.
    EXPECT_EQ(CArticEditorUtil::AddClientList(&x), 0);
    EXPECT_EQ(CArticEditorUtil::FindClientList(&x), 1);
    EXPECT_EQ(CArticEditorUtil::FindClientList(&y), 0);
    EXPECT_EQ(CArticEditorUtil::RemoveClientList(&x), 0);
    // Each removal takes out one entry, so a client added twice must be removed twice.
    EXPECT_EQ(CArticEditorUtil::FindClientList(&x), 1);  // the second entry stays
    EXPECT_EQ(CArticEditorUtil::RemoveClientList(&y), 1);
    // The list is reached through static calls and belongs to no song, so it is emptied here
    // rather than left to whatever runs next.
    CArticEditorUtil::ClearClientList();
    EXPECT_EQ(CArticEditorUtil::FindClientList(&x), 0);
    EXPECT_EQ(CArticEditorUtil::RemoveClientList(&x), 1);
}

// Track numbers come out as 1 for the used track, 2 for the audio track and 3 for the drums. The
// used track drops out for its block, which leaves one candidate for each kind of request.
TEST(CArticEditorUtilSong, EmptyTrackForDrumsOrOtherParts)
{
    ServedHostSong s;
    CTrack* used = s.AddTrack(11, 0);
    s.b.AddBlock(used, 0, 960);
    TrackInfo other;
    other.type = 4;
    other.channel = 2;
    // The track count before adding is the next free number, here 2.
    other.index = s.b.Doc().GetTrackCount();
    CTrack* audio = s.b.AddTrack(other);  // not a MIDI track yet
    CTrack* drums = s.AddTrack(11, 9);
    // The second search changes a track's type, which the host allows only under the lock.
    ASSERT_TRUE(qv::Succeeded(s.facade.Lock(1, L"test")));
    qv::Position track = nullptr;
    int no = -1;
    // 0x0A asks for drums, which the track record holds as channel 9.
    ASSERT_EQ(CArticEditorUtil::GetEmptyTrk(&s.facade, 0x0A, &track, &no), 0);
    EXPECT_EQ(track, s.b.PosOf(drums));
    EXPECT_EQ(no, 3);
    // The low four bits are 1, so any empty track that is not for drums will do; the audio track's
    // channel 2 need not match.
    ASSERT_EQ(CArticEditorUtil::GetEmptyTrk(&s.facade, 0x100 + 0x01, &track, &no), 0);
    EXPECT_EQ(track, s.b.PosOf(audio));
    EXPECT_EQ(audio->GetInfo().type, 2);  // made a MIDI track
    s.facade.Unlock(1);
    s.b.AddBlock(drums, 0, 960);
    // With a block on the drum track, no empty one is left for drums. The audio track is still
    // empty but does not qualify.
    EXPECT_EQ(CArticEditorUtil::GetEmptyTrk(&s.facade, 0x0A, &track, &no), 1);
}

TEST(CArticEditorUtilSong, DiagnosticFiles)
{
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("qv_bridge_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = (dir / "out.txt").string();
    EXPECT_EQ(CArticEditorUtil::DebugTextOut(text, "a\r\nb"), 0);
    // Four bytes means that the carriage return and line feed went out as given, with no line end
    // translated or added.
    EXPECT_EQ(fs::file_size(text), 4u);
    // A missing directory is not created; the write fails.
    EXPECT_EQ(CArticEditorUtil::DebugTextOut((dir / "no" / "x.txt").string(), "a"), 1);

    qvtest::WrkModelBuilder w;
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(w.AddTrk(1));
    qv::PtrList<CArticWrkEvnt> events;
    events.AddTail(w.Note(blk, 0, 60, 240));
    const std::string smf = (dir / "phrase.mid").string();
    CArticEditorUtil::SaveSmf(smf, &events);
    ASSERT_TRUE(fs::exists(smf));
    // A standard MIDI file's header chunk takes 14 bytes: four of name, four of length and six of
    // data. A larger file has something after it.
    EXPECT_GT(fs::file_size(smf), 14u);  // the header chunk and a track
    fs::remove_all(dir);
}

// Three tracks share one port and channel, and the question is put for the first of them. Times
// are host ticks within a block, so 10 in a block at 0 is engine tick 5.
TEST(CArticEditorUtilSong, VoiceInEffectOnATracksPortAndChannel)
{
    ServedHostSong s;
    CTrack* t1 = s.AddTrack(12, 3);  // port "A 2": XG part address 1
    CBlock* b1 = s.b.AddBlock(t1, 0, 3840);
    s.b.Cc(b1, 0, 3, 0, 8);
    s.b.Cc(b1, 0, 3, 32, 1);
    s.b.Short(b1, 0x200, 10, 3, 40);          // engine 5: 8 / 1 / 40
    // Later than the program change above, so it would win at 100 if the channel were not
    // compared.
    s.b.Short(b1, 0x200, 20, 4, 50);          // another channel
    CTrack* t2 = s.AddTrack(12, 3);
    CBlock* b2 = s.b.AddBlock(t2, 960, 3840);
    // 0x13 is part 19: address 1 times 16 plus channel 3. This message sets the high half of the
    // bank, and the next one, at the same time, brings the program that puts it into effect.
    s.b.Data(b2, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x13, 0x01, 0x00, 0xF7});
    s.b.Data(b2, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x13, 0x03, 0x19, 0xF7});  // engine 480: 0 / 0 / 25
    CTrack* muted = s.AddTrack(12, 3, true);
    CBlock* b3 = s.b.AddBlock(muted, 1920, 3840);
    // At engine tick 960 this would be the latest change before 2000 and would give 99 if muted
    // tracks counted.
    s.b.Short(b3, 0x200, 0, 3, 99);

    std::uint8_t m = 9, l = 9, p = 9;
    const qv::Position tp = s.b.PosOf(t1);
    ASSERT_EQ(CArticEditorUtil::GetProNum(&s.facade, tp, 0, 4, &m, &l, &p), 0);
    // At 4 the bank controllers have passed but no program change has, so the outputs stay at 0.
    EXPECT_EQ(p, 0);  // before the program change
    ASSERT_EQ(CArticEditorUtil::GetProNum(&s.facade, tp, 0, 100, &m, &l, &p), 0);
    EXPECT_EQ(m, 8);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(p, 40);
    ASSERT_EQ(CArticEditorUtil::GetProNum(&s.facade, tp, 0, 2000, &m, &l, &p), 0);
    // The bank 8 chosen on the first track does not carry over to the second track's program.
    EXPECT_EQ(m, 0);
    EXPECT_EQ(p, 25);  // the XG part message is later; the muted track does not count
    EXPECT_EQ(CArticEditorUtil::GetProNum(&s.facade, nullptr, 0, 0, &m, &l, &p), 1);
}

// Uses the same meters as the conductor test, so both ways of measuring must give 480 at 2400.
TEST(CArticEditorUtilSong, TimeFromMeterThroughTheHostsMeterInformation)
{
    ServedHostSong s;
    s.b.TimeSig(0, 4, 2);
    s.b.TimeSig(Host(1920), 3, 2);
    s.b.BuildMaps();
    std::int64_t since = 0;
    ASSERT_EQ(CArticEditorUtil::GetTimeFromMeterClientInfo(&s.facade, 2400, &since), 0);
    EXPECT_EQ(since, 480);
    // Before the second meter the distance is counted from the first one, at 0.
    ASSERT_EQ(CArticEditorUtil::GetTimeFromMeterClientInfo(&s.facade, 1000, &since), 0);
    EXPECT_EQ(since, 1000);
    EXPECT_EQ(CArticEditorUtil::GetTimeFromMeterClientInfo(nullptr, 1000, &since), 1);
}

namespace {

// Every context query's outputs and result at t, as one text.
std::string ContextAt(CKPXManager* facade, std::uint32_t t)
{
    std::uint16_t bpm = 0;
    std::uint32_t tempoAt = 0;
    std::uint8_t num = 77, den = 77, sf = 9, mi = 9;
    std::uint8_t c[4] = {9, 9, 9, 9};
    std::int64_t sinceMeter = -1, sinceKey = -1;
    // A braced list is evaluated from left to right, so all six queries have run before their
    // outputs are put into text.
    const int r[] = {CArticEditorUtil::GetCurTempo(facade, t, &bpm, &tempoAt),
                     CArticEditorUtil::GetCurBeat(facade, t, &num, &den),
                     CArticEditorUtil::GetCurKey(facade, t, &sf, &mi),
                     CArticEditorUtil::GetCurChord(facade, t, &c[0], &c[1], &c[2], &c[3]),
                     CArticEditorUtil::GetTimeFromMeter(facade, t, &sinceMeter),
                     CArticEditorUtil::GetTimeFromKey(facade, t, &sinceKey)};
    std::string s;
    for (int v : r) s += std::to_string(v) + ",";
    for (long long v : {(long long)bpm, (long long)tempoAt, (long long)num, (long long)den, (long long)sf,
                        (long long)mi, (long long)c[0], (long long)c[3], (long long)sinceMeter, (long long)sinceKey})
        s += std::to_string(v) + " ";
    return s;
}

} // namespace

// Inside a rule loop the conductor is read once and every query answers as the walk outside it:
// tempo events at equal times, short metas, meters, keys and chords among many tempo changes.
TEST(CArticEditorUtilSong, ContextQueriesInsideARuleLoopAnswerAsTheWalk)
{
    ServedHostSong s;
    for (std::int32_t i = 0; i < 400; ++i) {
        // Thirteen tempos from 400000 to 640000 us in turn, so neighbouring events differ and an
        // answer from the wrong one is noticed.
        s.b.Tempo(Host(i * 60), 400000 + static_cast<std::uint32_t>(i % 13) * 20000);
        // Of two tempos at one time the later added must win, in the map as in the walk.
        if (i % 7 == 0) s.b.Tempo(Host(i * 60), 500000);  // a second one at the same time
        if (i % 50 == 10) s.b.TimeSig(Host(i * 60), static_cast<std::uint8_t>(2 + i % 5), 2);
        if (i % 45 == 5) s.b.KeySig(Host(i * 60), static_cast<std::int8_t>(i % 7), i % 2);
        if (i % 33 == 3) s.b.Meta(s.b.CondBlock(), Host(i * 60), 0x7F, {0x43, 0x7B, 0x01, 1, 2, static_cast<std::uint8_t>(i), 4});
        if (i % 31 == 1) s.b.Meta(s.b.CondBlock(), Host(i * 60), 0x51, {0x07, 0xA1});  // short
    }
    std::vector<std::string> walked;
    // Steps of 37 against events 60 apart land at every distance from an event, including exactly
    // on one at each multiple of 2220. These answers are taken outside a rule loop and serve as
    // the reference.
    for (std::uint32_t t = 0; t < 400 * 60 + 100; t += 37) walked.push_back(ContextAt(&s.facade, t));
    CArticConductorMap& map = CArticConductorMap::ForThread();
    // The counter runs on for the thread, so the checks below compare differences and not totals.
    const std::uint64_t fills = map.GetFills();
    {
        // The rule loop lasts as long as this object, so the braces set where it begins and ends.
        CArticRulValCode::Loop loop;
        std::size_t i = 0;
        for (std::uint32_t t = 0; t < 400 * 60 + 100; t += 37) EXPECT_EQ(ContextAt(&s.facade, t), walked[i++]) << t;
    }
    // 652 times with six queries at each were answered from a single reading.
    EXPECT_EQ(map.GetFills() - fills, 1u);
    {
        // A new loop reads the conductor again; without a time conversion every query fails.
        CArticRulValCode::Loop loop;
        // Set before this loop's first query, so its reading of the conductor meets the failing
        // conversion.
        s.mgr.SetClientBeatMul(0);
        std::uint16_t bpm = 0;
        EXPECT_EQ(CArticEditorUtil::GetCurTempo(&s.facade, 100, &bpm), 1);
        // The default is still written when the query fails.
        EXPECT_EQ(bpm, 120);
    }
    // The failed reading counts as well, which makes one per loop.
    EXPECT_EQ(map.GetFills() - fills, 2u);
}

// A tempo event added to the conductor inside a rule loop, behind the map read at its start:
// the audit reports the map's answers; a conductor left alone is reported by none.
TEST(CArticEditorUtilSong, AuditReportsAConductorChangedBehindTheMap)
{
    // The audit exists only in some builds; elsewhere there is nothing to catch.
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    // The unchanged run is the control: it shows that the audit stays silent when the map and the
    // conductor agree.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "left alone");
        ServedHostSong s;
        s.b.Tempo(Host(0), 500000);
        const CArticRulValCode::Loop loop;
        // This first query makes the map read the conductor, so the tempo added next comes too
        // late for it.
        EXPECT_EQ(TempoAt(s, 960), 120);
        // At 480, before the time asked: a fresh walk would now give 150 at 960, while the map
        // still says 120.
        if (changed) s.b.Tempo(Host(480), 400000);
        qvtest::AuditCatch caught;
        // Repeated several times kEvery, so that the audit gets its turn. The tempo itself is not
        // checked, since the map's answer is out of date in the changed run.
        for (std::uint32_t i = 0; i < 4 * qv::audit::kEvery; ++i) TempoAt(s, 960);
        EXPECT_EQ(caught.Caught("CArticConductorMap"), changed) << caught.Caches();
    }
}
