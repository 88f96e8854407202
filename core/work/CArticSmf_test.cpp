/*
 * Tests the MIDI file reader and writer through real files in a temporary directory. Small
 * builders put headers, chunks and tracks together byte by byte; the fixture writes them to disk,
 * the class loads them, and the resulting list is turned into one string to compare with the
 * expected text. The writing test goes the other way: it fills a list with events, saves it and
 * compares the file's bytes with what the same builders give. A last step loads a saved file
 * again.
 */
#include "work/CArticSmf.h"

#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Format and track count are written as single low bytes, so both must stay below 256; the
// division is written in full, high byte first.
Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
            static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
            static_cast<std::uint8_t>(division)};
}

// The declared length is the body's size plus lengthDelta, so 1 makes a chunk that claims one byte
// more than it has.
Bytes Chunk(const char* id, const Bytes& body, int lengthDelta = 0)
{
    Bytes out(id, id + 4);
    const std::uint32_t n = static_cast<std::uint32_t>(static_cast<int>(body.size()) + lengthDelta);
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// At the default division of 480 file ticks equal the reader's ticks, so the deltas in a track can
// be read directly as times and gates.
Bytes Format0(const Bytes& track, std::uint16_t division = 480)
{
    return Cat({Header(0, 1, division), Chunk("MTrk", track)});
}

// "time status post1 post2 gate" per event of a list.
std::string Describe(const CArticSmf::EvntList* list)
{
    std::string out;
    for (const CArticWrkEvnt* e : *list) {
        if (!out.empty()) out += ", ";
        out += std::to_string(e->GetTime()) + " " + std::to_string(e->GetStatus());
        // Null outputs ask for the length alone: a tempo event of type 0x51 with three bytes
        // prints as "m81:3".
        if (e->GetStatus() == 0xFF) {
            out += " m" + std::to_string(e->GetMetaType()) + ":" + std::to_string(e->GetMeta(nullptr, nullptr));
        } else if (e->GetStatus() == 0xF0 || e->GetStatus() == 0xF7) {
            out += " s" + std::to_string(e->GetSys(nullptr));
        } else {
            out += " " + std::to_string(e->GetPost1()) + " " + std::to_string(e->GetPost2());
        }
        // The reader stores a channel message's status without its channel, so a note-on read as
        // 0x91 also prints as 144 and gets its gate here.
        if (e->GetStatus() == 0x90) out += " g" + std::to_string(e->GetGateTime());
    }
    return out;
}

class CArticSmfFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("qv_smf_" + std::to_string(::getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The stream closes when this returns, so the bytes are on disk before the caller loads the
    // path. Calls with the default name overwrite the same file.
    std::string Write(const Bytes& bytes, const char* name = "t.mid")
    {
        const std::string path = (root_ / name).string();
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    Bytes Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    fs::path root_;
};

// End-of-track event with delta 0, the same four bytes that the writer appends to its track.
const Bytes kEot = {0x00, 0xFF, 0x2F, 0x00};

} // namespace

TEST_F(CArticSmfFiles, ReadsFormat0Files)
{
    struct Case {
        const char* name;
        Bytes file;
        const char* list1;
    };
    // Times are scaled to 480 per quarter: at division 96, 24 ticks give 24 * 480 / 96 = 120. At
    // division 960 each tick is worth half, and the carried remainder turns three deltas of 1 into
    // times 0, 1 and 1. Note-offs end a gate but are not stored, so they are absent from the
    // expected text.
    const Case cases[] = {
        {"division 96: 24 ticks are a gate of 120",
         Format0({0x00, 0x90, 60, 100, 0x18, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}, 96),
         "0 144 60 100 g120, 120 255 m47:0"},
        {"division 960: deltas 1, 1, 1 carry the remainder",
         Format0({0x01, 0xB0, 7, 1, 0x01, 0xB0, 7, 2, 0x01, 0xB0, 7, 3}, 960),
         "0 176 7 1, 1 176 7 2, 1 176 7 3"},
        {"overlapping notes of one pitch take the note-offs in turn",
         Format0(Cat({{0x00, 0x90, 60, 100, 0x0A, 0x90, 60, 90, 0x0A, 0x80, 60, 0, 0x14, 0x90, 60, 0}, kEot})),
         "0 144 60 100 g20, 10 144 60 90 g30, 40 255 m47:0"},
        {"a note without note-off lasts to the end of its track",
         Format0(Cat({{0x00, 0x91, 62, 80, 0x64, 0xB1, 11, 64}, kEot})),
         "0 144 62 80 g100, 100 176 11 64, 100 255 m47:0"},
        {"running status, a note-off of another channel and note-on velocity 0",
         Format0(Cat({{0x00, 0x90, 60, 100, 0x00, 64, 100, 0x1E, 0x81, 60, 0, 0x0A, 0x90, 60, 0, 0x0A, 64, 0}, kEot})),
         "0 144 60 100 g40, 0 144 64 100 g50, 50 255 m47:0"},
        {"a note of 0 never takes a note-off that another note has taken",
         Format0(Cat({{0x00, 0x90, 60, 100, 0x0A, 0x90, 0, 100, 0x0A, 0x80, 60, 0, 0x0A, 0x80, 0, 0}, kEot})),
         "0 144 60 100 g20, 10 144 0 100 g20, 30 255 m47:0"},
        {"a delta of 2^24 ticks keeps its time and its note's gate",
         Format0(Cat({{0x00, 0x90, 60, 100, 0x88, 0x80, 0x80, 0x00, 0x80, 60, 0}, kEot})),
         "0 144 60 100 g16777216, 16777216 255 m47:0"},
        {"a note-off at the note-on's time gives gate 1",
         Format0(Cat({{0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0}, kEot})), "0 144 60 100 g1, 0 255 m47:0"},
        {"meta, system-exclusive, program and pitch bend; sys-ex keeps the running status",
         Format0(Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xF0, 0x03, 0x43,
               0x10, 0xF7, 0x05, 0x00, 0x7F, 0x00, 0xC3, 0x18},
              kEot})),
         "0 255 m81:3, 0 224 0 64, 0 240 s3, 5 224 0 127, 5 192 24 0, 5 255 m47:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArticSmf smf;
        ASSERT_EQ(smf.LoadSmf(Write(c.file)), 1);
        EXPECT_EQ(smf.GetKind(), CArticSmf::kFormat0);
        EXPECT_EQ(Describe(smf.GetEvntList(1)), c.list1);
        // In format 0 the meta events stay in list 1 with the rest; list 0 is filled by format 1
        // only.
        EXPECT_TRUE(smf.GetEvntList(0)->IsEmpty());
    }
}

// Note-ons that wait long for their note-offs, or wait in vain, cost the reader one step each:
// the pairing never rescans the track.
TEST_F(CArticSmfFiles, PairsNotesInOneWalk)
{
    constexpr int kNotes = 3000;
    Bytes track;
    for (int i = 0; i < kNotes; ++i) track.insert(track.end(), {0x01, 0x90, 60, 100});
    for (int i = 0; i < kNotes; ++i) track.insert(track.end(), {0x01, 0x80, 60, 0});
    // These are on channel 1, which gets no note-offs, so they wait until the track ends. 3000
    // notes over 128 pitches also make many wait in the same queue.
    for (int i = 0; i < kNotes; ++i) track.insert(track.end(), {0x01, 0x91, static_cast<std::uint8_t>(i % 128), 90});
    track.insert(track.end(), {0x01, 0xFF, 0x2F, 0x00});
    CArticSmf smf;
    ASSERT_EQ(smf.LoadSmf(Write(Format0(track))), 1);
    const CArticSmf::EvntList* list = smf.GetEvntList(1);
    ASSERT_EQ(list->GetCount(), 2 * kNotes + 1);
    int index = 0;
    for (const CArticWrkEvnt* e : *list) {
        // The i-th note-on takes the i-th note-off; the later ones last to the end of the track.
        const std::int64_t gate = index < kNotes ? kNotes : 3 * kNotes + 1 - e->GetTime();
        // Index 6000 is the end-of-track event, which has no gate. The track ends at tick 9001, so
        // the unpaired note-ons have gates from 3000 down to 1.
        if (index < 2 * kNotes) {
            EXPECT_EQ(e->GetGateTime(), gate) << index;
        }
        ++index;
    }
    // The load takes 9001 steps for reading and 6000 for closing note-ons, 15001 against a bound
    // of 27003. Searching the track again for each note-on would need millions.
    EXPECT_LE(smf.GetReadSteps(), std::uint64_t{3} * (3 * kNotes + 1));
}

TEST_F(CArticSmfFiles, RefusesFilesItCannotReadWhole)
{
    const Bytes track = Cat({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, kEot});
    const Bytes good = Format0(track);
    // The reader looks for the first track at byte 14 whatever length the header declares; the two
    // extra bytes move it to 16, so no track is found.
    Bytes longHeader = Cat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0x01, 0xE0, 0, 0}, Chunk("MTrk", track)});
    // With zeros after the first 8 bytes the block and track counts are 0, so the check of the
    // container's chunks ends at once and the kind is recognised, though its content is not
    // loaded.
    Bytes s4w = {'S', '4', 'W', 'H', 0, 0, 0, 64};
    s4w.resize(72, 0);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"format 0 followed by XF chunks", Cat({good, Chunk("XFIH", {1, 2}), Chunk("XFKM", {3})})},
        {"own container", s4w},
        {"division 0", Format0(track, 0)},
        {"track length past the data", Cat({Header(0, 1, 480), Chunk("MTrk", track, 1)})},
        {"file cut inside the track", Bytes(good.begin(), good.end() - 3)},
        {"header only", Header(0, 1, 480)},
        {"empty file", {}},
        {"header longer than 6 bytes", longHeader},
        {"event running past its track", Format0({0x00, 0x90, 60})},
        {"number of five bytes", Format0({0x81, 0x81, 0x81, 0x81, 0x01, 0xB0, 7, 1})},
        {"meta running past its track", Format0({0x00, 0xFF, 0x01, 0x05, 'a', 'b'})},
        {"sys-ex running past its track", Format0({0x00, 0xF0, 0x7F, 0x43})},
        {"data byte before any status", Format0({0x00, 60, 100})},
        {"other system status", Format0({0x00, 0xF8})},
        {"format 1 with a missing track", Cat({Header(1, 2, 480), Chunk("MTrk", kEot)})},
        {"format 2", Cat({Header(2, 1, 480), Chunk("MTrk", kEot)})},
        {"format 0 with two tracks", Cat({Header(0, 2, 480), Chunk("MTrk", kEot), Chunk("MTrk", kEot)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArticSmf smf;
        EXPECT_EQ(smf.LoadSmf(Write(c.file)), 0);
        // The lists are empty because each file here fails before its first event is stored. A
        // file that fails later keeps the events read up to that point.
        for (int i = 0; i < CArticSmf::kListCount; ++i) EXPECT_TRUE(smf.GetEvntList(i)->IsEmpty());
    }
    CArticSmf smf;
    EXPECT_EQ(smf.LoadSmf((root_ / "missing.mid").string()), 0);
    // The same object is loaded again and again: each load sets the kind anew, and a refused file
    // still reports what it was recognised as.
    EXPECT_EQ(smf.LoadSmf(Write(cases[0].file)), 0);
    EXPECT_EQ(smf.GetKind(), CArticSmf::kFormat0Xf);
    EXPECT_EQ(smf.LoadSmf(Write(s4w)), 0);
    EXPECT_EQ(smf.GetKind(), CArticSmf::kOwn);
}

TEST_F(CArticSmfFiles, Format1SplitsMetaEventsOfTheFirstTrack)
{
    // At division 240 the delta 0x78 is 120 ticks, or 240 after scaling. In the second track the
    // name and the text at time 0 and the end-of-track event are dropped, while the later text "y"
    // stays.
    const Bytes file = Cat({Header(1, 2, 240),
                            Chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}),
                            Chunk("MTrk", {0x00, 0xFF, 0x03, 0x01, 'g', 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x90, 60,
                                           100, 0x78, 0xFF, 0x01, 0x01, 'y', 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F,
                                           0x00})});
    const std::string path = Write(file);
    CArticSmf smf;
    ASSERT_EQ(smf.LoadSmf(path), 1);
    EXPECT_EQ(smf.GetKind(), CArticSmf::kFormat1);
    EXPECT_EQ(smf.GetTrkCount(), 2);
    EXPECT_EQ(smf.GetDivision(), 240);
    EXPECT_EQ(Describe(smf.GetEvntList(0)), "0 255 m81:3, 0 255 m47:0");
    EXPECT_EQ(Describe(smf.GetEvntList(1)), "0 144 60 100 g240, 240 255 m1:1");
    CArticSmf::EvntList* list = nullptr;
    EXPECT_EQ(smf.GetEvntList(100, &list), 1);
    // Index 100 is the last list. For 101 the pointer left from the call before is overwritten
    // with null.
    EXPECT_EQ(smf.GetEvntList(101, &list), 0);
    EXPECT_EQ(list, nullptr);

    EXPECT_EQ(smf.LoadSmfFormat0(path), 0);
    // The lists are cleared before the kind is checked, so a refused load also removes what the
    // earlier load had read.
    EXPECT_TRUE(smf.GetEvntList(1)->IsEmpty());
    EXPECT_EQ(smf.LoadSmfFormat1(path), 1);
    EXPECT_EQ(smf.LoadSmfFormat1(Write(Format0(kEot))), 0);
    EXPECT_EQ(smf.LoadSmfFormat0(Write(Format0(kEot))), 1);
}

TEST_F(CArticSmfFiles, WritesFormat0Tracks)
{
    // The gate comes before the third and fourth data bytes: make(0x31, 0, 0, 1, 0, 24) is bank 0
    // and 1, gate 0, program 24. The caller must delete the event.
    auto make = [](std::uint8_t status, std::int64_t t, std::uint8_t d1, std::uint8_t d2 = 0, std::int64_t gate = 0,
                   std::uint8_t d3 = 0, std::uint8_t d4 = 0) {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(status);
        e->SetTime(t, 0);
        e->SetPost1(d1);
        e->SetPost2(d2);
        e->SetPost3(d3);
        e->SetPost4(d4);
        e->SetGateTime(gate);
        return e;
    };
    const std::uint8_t sysData[] = {0x43, 0x10, 0xF7};
    struct Case {
        const char* name;
        std::vector<CArticWrkEvnt*> events;
        Bytes track;
    };
    // At time 3 the message cannot go 5 ticks back and is held at 0. Its note-on follows at 5 on
    // channel 1 and, with gate 20, its note-off at 25.
    CArticWrkEvnt* sys = make(0x61, 3, 0, 0, 20);
    sys->SetSys(sysData, 3);
    CArticWrkEvnt* meta = make(0xFF, 0, 0);
    meta->SetMeta(0x03, reinterpret_cast<const std::uint8_t*>("ab"), 2);
    // A note-off is a copy of its note-on, so it repeats the velocity 100; its delta of 480 is
    // stored as 0x83 0x60, 3 * 128 + 96. In the unordered list the times 100, 50 and 130 give
    // deltas 100, 0 and 30, because the last written time stays at 100.
    Case cases[] = {
        {"one note", {make(0x90, 0, 60, 100, 480)}, {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 100}},
        {"status 0x40 writes nothing and no delta",
         {make(0x90, 0, 60, 100, 10), make(0x40, 5, 1), make(0x91, 20, 62, 90)},
         {0x00, 0x90, 60, 100, 0x0A, 0x80, 60, 100, 0x0A, 0x91, 62, 90}},
        {"packed NRPN and RPN",
         {make(0x12, 0, 1, 8, 0, 64, 0), make(0x20, 0, 0, 0, 0, 12, 0)},
         {0x00, 0xB2, 0x63, 1, 0, 0xB2, 0x62, 8, 0, 0xB2, 0x06, 64, 0, 0xB2, 0x26, 0,
          0x00, 0xB0, 0x65, 0, 0, 0xB0, 0x64, 0, 0, 0xB0, 0x06, 12, 0, 0xB0, 0x26, 0}},
        {"voice: bank MSB, LSB 5 ticks later, program 10 ticks later",
         {make(0x31, 0, 0, 1, 0, 24), make(0xB1, 7, 7, 100)},
         {0x00, 0xB1, 0x00, 0, 0x05, 0xB1, 32, 1, 0x02, 0xB1, 7, 100, 0x03, 0xC1, 24}},
        {"sys-ex message 5 ticks earlier, then a note-on 5 ticks later",
         {sys, make(0x90, 1, 60, 100, 0)},
         {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7, 0x01, 0x90, 60, 100, 0x04, 0x91, 0, 0, 0x14, 0x81, 0, 0}},
        {"meta and program", {meta, make(0xC0, 0, 5)}, {0x00, 0xFF, 0x03, 0x02, 'a', 'b', 0x00, 0xC0, 5}},
        {"a list out of time order writes delta 0", {make(0xB0, 100, 7, 1), make(0xB0, 50, 7, 2), make(0xB0, 130, 7, 3)},
         {0x64, 0xB0, 7, 1, 0x00, 0xB0, 7, 2, 0x1E, 0xB0, 7, 3}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArticSmf::EvntList list;
        for (CArticWrkEvnt* e : c.events) list.AddTail(e);
        const std::string path = (root_ / "w.mid").string();
        CArticSmf smf;
        ASSERT_EQ(smf.SaveSmf(path, &list), 1);
        const Bytes track = Cat({c.track, kEot});
        const Bytes expected = Format0(track);
        EXPECT_EQ(Read(path), expected);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.events.size()));  // the list is not changed
        EXPECT_EQ(list.GetHead(), c.events.front());
        // The list does not delete what it holds, so the events made for the case are freed here.
        for (CArticWrkEvnt* e : c.events) delete e;
    }
    // One note: track length 13.
    CArticSmf::EvntList one;
    std::unique_ptr<CArticWrkEvnt> note(make(0x90, 0, 60, 100, 480));
    one.AddTail(note.get());
    CArticSmf smf;
    const std::string path = (root_ / "one.mid").string();
    ASSERT_EQ(smf.SaveSmf(path, &one), 1);
    const Bytes bytes = Read(path);
    // 14 header bytes, 8 for the track's id and length, then 4 for the note-on, 5 for the note-off
    // with its two-byte delta and 4 for the end of track.
    ASSERT_EQ(bytes.size(), 35u);
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 22), Bytes({0, 0, 0, 13}));
    // A null list or an empty path returns before anything is written, so the file saved above is
    // still whole for the load below.
    EXPECT_EQ(smf.SaveSmf(path, nullptr), 0);
    EXPECT_EQ(smf.SaveSmf("", &one), 0);
    EXPECT_EQ(smf.SaveSmf((root_ / "no" / "dir.mid").string(), &one), 0);
    // What is written reads back.
    ASSERT_EQ(smf.LoadSmf(path), 1);
    EXPECT_EQ(Describe(smf.GetEvntList(1)), "0 144 60 100 g480, 480 255 m47:0");
}
