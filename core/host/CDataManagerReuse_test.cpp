/*
 * Tests when a document can stand for a read of the bytes just written from it, so that the read
 * can be skipped. The tests read a small song, and two of them then edit it; IsReadForm, in the
 * first test together with FiltersSysex, must agree with the expected answer. Dump turns a
 * document into text, so that the edited document can be compared with one read from the written
 * bytes. The last test repeats the check with caches filled before the edit and during the write,
 * where a stale walk would give a wrong answer.
 */
#include "host/CDataManager.h"

#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "host/ReadFormCache.h"
#include "host/TrackChunkCache.h"
#include "testing/HostSongBuilder.h"
#include "testing/SmfBytes.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using qvtest::Bytes;

namespace {

// Everything a read builds, by value: tracks, blocks, events, maps and history.
std::string Dump(const CQuorvelDoc& doc)
{
    std::ostringstream o;
    o << doc.GetSongKind() << ' ' << doc.GetUndoGroupCount() << ' ' << doc.GetBlockSelection().size() << ' '
      << doc.GetEventSelection().size() << ' ' << doc.GetMeterMap().GetCount() << '\n';
    // The loop needs no count: the first index that GetTempo refuses ends it.
    for (int i = 0;; ++i) {
        TempoData t;
        if (!doc.GetTempo(i, t)) break;
        o << "tempo " << t.tick << ' ' << t.tempo << '\n';
    }
    for (const CTrack* track : doc.GetTrackList()) {
        const TrackInfo& t = track->GetInfo();
        o << "T " << t.type << ' ' << t.port << ' ' << t.channel << ' ' << t.keyShift << ' ' << t.mute << ' '
          << t.index << " '" << t.name << "' " << t.parts.first << '\n';
        for (const CBlock* blk : track->GetBlockList()) {
            const BlockInfo& b = blk->GetInfo();
            o << " B " << b.type << ' ' << b.start << ' ' << b.end << ' ' << b.name << '\n';
            for (const CSongEvent* ev : blk->GetEventList()) {
                const SongEventRecord& r = ev->GetRecord();
                // The data bytes go through int because a stream prints a std::uint8_t as a
                // character.
                o << "  " << r.time << ' ' << r.kind << ' ' << r.channel << ' ' << r.gate << ' ' << int(r.data1) << ','
                  << int(r.data2) << ',' << int(r.data3) << ',' << int(r.data4) << ' ' << int(r.readOpen) << ' ' << r.ext1
                  << ':';
                // A record with null data prints nothing after the colon, even when its dataLength
                // is not 0.
                for (std::uint32_t i = 0; i < r.dataLength && r.data; ++i) o << ' ' << int(r.data[i]);
                o << '\n';
            }
        }
    }
    return o.str();
}

// gate is the length in ticks, so Note(1000, 60, 800) ends at 1800; release is the velocity the
// writer gives the note-off.
SongEventRecord Note(std::int32_t time, std::uint8_t key, std::int32_t gate, std::uint8_t velocity = 100,
                     std::uint8_t release = 0, std::uint32_t channel = 0)
{
    return HostSongBuilder::ShortRecord(kSongNoteOn, time, channel, key, velocity, release, 0, gate);
}

// A meta (or, given kind, another event of data) holding data.
SongEventRecord DataEvent(std::int32_t time, std::vector<std::uint8_t>& data, std::uint32_t channel = 0,
                          std::uint32_t kind = kSongMeta)
{
    SongEventRecord rec = HostSongBuilder::MetaRecord(time, data);
    rec.channel = channel;
    rec.kind = kind;
    return rec;
}

// qvtest::ConductorAndNotesSong: its notes are the second bucket's track; read at 960 ticks a
// quarter, key 60 sounds from 960 to 1440.
Bytes Song() { return qvtest::ConductorAndNotesSong(); }

// The position of the track at place.
qv::Position TrackAt(const CQuorvelDoc& doc, int place)
{
    // GetNext advances the position it is given, so place 0 stays at the head; place must be below
    // the number of tracks.
    qv::Position track = doc.GetTrackList().GetHeadPosition();
    for (int i = 0; i < place; ++i) doc.GetTrackList().GetNext(track);
    return track;
}

void Insert(CQuorvelDoc& doc, int place, const SongEventRecord& rec)
{
    const qv::Position track = TrackAt(doc, place);
    // A failed ASSERT_TRUE leaves this helper but not the calling test. The insertion is checked
    // with EXPECT_NE so that the undo group is closed even when it fails.
    ASSERT_TRUE(doc.BeginUndoGroup("edit"));
    EXPECT_NE(doc.InsertEvent(track, doc.GetFirstBlockPosition(track), rec, 0, 0), nullptr);
    doc.EndUndoGroup();
}

} // namespace

// What the check takes for a read of the written bytes is what reading them builds; the edits
// that reading would not give back are refused.
TEST(CDataManagerReuse, TheSongTakenForItsWrittenBytesIsTheSongTheyRead)
{
    // The first byte of a meta is its type, and the writer counts the length without it: this one
    // goes out as FF 51 03 07 A1 20, which is 500000 microseconds a quarter.
    std::vector<std::uint8_t> tempo = {0x51, 0x07, 0xA1, 0x20};
    std::vector<std::uint8_t> text = {0x01, 'h', 'i'};
    // System exclusive data start after the 0xF0, which the writer adds, but include the closing
    // 0xF7.
    std::vector<std::uint8_t> xgReverb = {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7};
    // The filter looks at the fourth byte, 0x08, the low half of the fifth, which must equal the
    // request's m_ch, and the sixth, 0x05. The reverb message above has 0x02 as its fourth byte
    // and passes.
    std::vector<std::uint8_t> xgPart = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x05, 0x01, 0xF7};
    struct Case {
        const char* name;
        int track;  // 0 conductor, 1 the notes' track
        SongEventRecord rec;
        bool taken;
    };
    // Note-offs carry no link to their note-on, so overlaps of key 60 (960 to 1440) depend on
    // their order. An added note from 1000 to 1800 ends second and pairs up again. One ending at
    // 1100 would have its note-off taken by the note of 960, giving gates 140 and 440 instead of
    // 480 and 100. When both end at 1440, the writer puts out the later note's note-off first, so
    // unlike release velocities change places. A note-on of velocity 0 means a note-off in MIDI,
    // and channel 3 is lost because the writer uses the track's channel.
    const Case cases[] = {
        {"a note of its own", 1, Note(2000, 64, 100), true},
        {"overlapping notes of a key ending in order", 1, Note(1000, 60, 800), true},
        {"a note of a key ending before the one it overlaps", 1, Note(1000, 60, 100), false},
        {"notes of a key ending together, released alike", 1, Note(1000, 60, 440), true},
        {"notes of a key ending together, released unlike", 1, Note(1000, 60, 440, 100, 30), false},
        {"a note-on of velocity 0", 1, Note(2000, 64, 100, 0), false},
        {"a note off its track's channel", 1, Note(2000, 64, 100, 100, 0, 3), false},
        {"a tempo with a channel", 0, DataEvent(960, tempo, 0xFFFFFFFE), true},
        {"a text at time 0 of a track chunk", 0, DataEvent(0, text), false},
        {"a text later", 0, DataEvent(10, text), true},
        {"a system exclusive event", 1, DataEvent(100, xgReverb, 0, kSongSysex), true},
        {"an XG part change the writer leaves out", 1, DataEvent(100, xgPart, 0, kSongSysex), false},
    };
    const Bytes song = Song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        ASSERT_EQ(mgr.ReadSong(song.data(), song.size(), header), 1);
        // The check and the write share one request, since its fields decide which XG part changes
        // are left out.
        const CQVConvPrm request;
        // A check before the edit, which learns the kinds the blocks hold, hides nothing after it.
        EXPECT_FALSE(mgr.FiltersSysex(request));
        qv::Position track = doc->GetTrackList().GetHeadPosition();
        for (int i = 0; i < c.track; ++i) doc->GetTrackList().GetNext(track);
        ASSERT_TRUE(doc->BeginUndoGroup("edit"));
        ASSERT_NE(doc->InsertEvent(track, doc->GetFirstBlockPosition(track), c.rec, 0, 0), nullptr);
        doc->EndUndoGroup();

        std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
        ASSERT_EQ(mgr.WriteSong(buffer, length, request), 1);
        // WriteSong hands over a malloc'ed buffer; the bytes are copied so that it can be freed
        // before the checks that may leave the test.
        const Bytes written(buffer, buffer + length);
        std::free(buffer);
        // Both answers are needed: the document must have the form that reading gives, and the
        // filter must leave none of its events out.
        ASSERT_EQ(mgr.IsReadForm() && !mgr.FiltersSysex(request), c.taken);

        std::unique_ptr<CQuorvelDoc> read = CQuorvelDoc::Create();
        CDataManager reader(read.get());
        ASSERT_EQ(reader.ReadSong(written.data(), written.size(), header), 1);
        // Dump includes the undo group count and the selection sizes, so the documents are
        // compared after ReuseSong, when these too must match a fresh read.
        ASSERT_EQ(mgr.ReuseSong(reader.GetSmpteTime(), reader.GetSmpteFraction()), 1);
        // The comparison works both ways: a refused case must really differ, so a check that
        // refuses too much fails as well.
        EXPECT_EQ(Dump(*doc) == Dump(*read), c.taken);
    }
}

// A format-1 song without events is written without track chunks, which does not read back.
TEST(CDataManagerReuse, AFormatOneSongWithoutEventsIsNotTaken)
{
    qvtest::TrackBytes empty;
    empty.End(0);
    const Bytes song = qvtest::SmfBytes().Header(1, 2, 480).Track(empty).Track(empty).Data();
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    CDataManager mgr(doc.get());
    SongFileHeader header;
    ASSERT_EQ(mgr.ReadSong(song.data(), song.size(), header), 1);
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    // Tracks without events get no chunk and are not counted, so the output is the 14-byte header
    // with a track count of 0.
    ASSERT_EQ(mgr.WriteSong(buffer, length, CQVConvPrm()), 1);
    std::unique_ptr<CQuorvelDoc> read = CQuorvelDoc::Create();
    EXPECT_EQ(CDataManager(read.get()).ReadSong(buffer, length, header), 0);
    std::free(buffer);
    EXPECT_FALSE(mgr.IsReadForm());
}

// A check with the walks kept from the check before, or from the write before (which walks the
// one block of each track it encodes), answers as a check that walks every block.
TEST(CDataManagerReuse, KeptWalksAnswerAsWalkingAgain)
{
    struct Case {
        const char* what;
        // check runs the check between the steps of the edit
        std::function<void(CQuorvelDoc&, const std::function<void()>& check)> edit;
        bool taken;
    } cases[] = {
        {"nothing changed", [](CQuorvelDoc&, auto&) {}, true},
        {"a note of its own", [](CQuorvelDoc& doc, auto&) { Insert(doc, 1, Note(2000, 64, 100)); }, true},
        {"a note of a key ending before the one it overlaps",
         [](CQuorvelDoc& doc, auto&) { Insert(doc, 1, Note(1000, 60, 100)); }, false},
        {"that note undone",
         [](CQuorvelDoc& doc, auto& check) {
             // The check in between keeps a walk of the block with the added note; after the undo
             // that walk must not be used for the answer.
             Insert(doc, 1, Note(1000, 60, 100));
             check();
             doc.Undo();
         },
         true},
        {"a note off its track's channel", [](CQuorvelDoc& doc, auto&) { Insert(doc, 1, Note(2000, 64, 100, 100, 0, 3)); }, false},
        {"a text at time 0 of the conductor",
         [](CQuorvelDoc& doc, auto&) {
             std::vector<std::uint8_t> text = {0x01, 'h', 'i'};
             Insert(doc, 0, HostSongBuilder::MetaRecord(0, text));
         },
         false},
    };
    const Bytes song = Song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        // The manager holds a pointer to the cache, so the cache is declared first and destroyed
        // last.
        ReadFormCache walks;
        CDataManager mgr(doc.get());
        mgr.SetReadFormCache(&walks);
        SongFileHeader header;
        ASSERT_EQ(mgr.ReadSong(song.data(), song.size(), header), 1);
        // This check also fills the cache before the edit, so a walk that has gone stale is there
        // to be misused.
        ASSERT_TRUE(mgr.IsReadForm());
        c.edit(*doc, [&] { mgr.IsReadForm(); });
        EXPECT_EQ(mgr.IsReadForm(), c.taken);
        // A manager without a cache has no kept walks to rely on and serves as the reference.
        EXPECT_EQ(CDataManager(doc.get()).IsReadForm(), c.taken);
        EXPECT_EQ(mgr.IsReadForm(), c.taken);  // from the walks kept

        // A new cache, so that a walk found in it below was put there by this write.
        ReadFormCache written;
        // The writer makes a walk only when it has a chunk cache too, and only while encoding: a
        // chunk already kept would be copied without walking the block. Hence an empty chunk
        // cache.
        TrackChunkCache chunks;
        CDataManager writer(doc.get());
        writer.SetReadFormCache(&written);
        writer.SetChunkCache(&chunks);
        std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
        ASSERT_EQ(writer.WriteSong(buffer, length, CQVConvPrm()), 1);
        std::free(buffer);
        // The walk of the notes' track is kept: the check finds it (and the debug build checks
        // it against walking).
        const qv::Position track = TrackAt(*doc, 1);
        CBlock* blk = nullptr;
        ASSERT_TRUE(doc->GetBlock(track, doc->GetFirstBlockPosition(track), blk));
        const auto channel = static_cast<std::uint32_t>(doc->GetTrackList().GetAt(track)->GetInfo().channel);
        // The key must match the writer's field by field: the block's event stamp, the bucket of
        // the track's place, and the track's channel cast to unsigned. The document must not
        // change between the write and this lookup, or the stamp may differ.
        const ReadFormCache::Key key{blk->GetEventStamp(), CDataManager::ReadBucketOf(1, doc->GetTrackCount()), channel,
                                     true};
        // The 1 is the track's place in the list, which the writer counts over all tracks,
        // including those it does not write.
        EXPECT_NE(written.Find(1, key), nullptr);
        EXPECT_EQ(writer.IsReadForm(), c.taken);
    }
}
