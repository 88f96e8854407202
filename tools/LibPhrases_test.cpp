#include "tools/LibPhrases.h"

#include "edit/CArticWrkUtil.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticCash.h"
#include "work/CArticFileIO.h"
#include "work/CArticSmf.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qvtest::WrkModelBuilder;

namespace {

// The files the program checks at start-up, in its order and letter case, then the optional ones.
const char* const kChecked[] = {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid"};
const char* const kOptional[] = {"trm16.mid", "rasg.mid", "shake.mid", "turn.mid"};

Bytes Read(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The copy of data/Lib that the build puts beside this test program.
fs::path InstalledLib() { return fs::read_symlink("/proc/self/exe").parent_path() / "Lib"; }

// One event read back: value is the velocity, the controller value or the signed pitch bend.
struct Ev {
    std::int64_t t;
    int status;
    int key;
    int value;
    std::int64_t gate;
    int metaType;
    std::string data;
};

int Value(const CArticWrkEvnt& e)
{
    return e.GetStatus() == 0xE0 ? (e.GetPost2() << 7 | e.GetPost1()) - 8192 : e.GetPost2();
}

std::vector<Ev> Events(const CArticFileIO::EvntList& list)
{
    std::vector<Ev> out;
    for (const CArticWrkEvnt* e : list) {
        std::uint8_t* data = nullptr;
        const std::uint32_t len = e->GetStatus() == 0xFF ? e->GetMeta(nullptr, &data) : 0;
        out.push_back({e->GetTime(), e->GetStatus(), e->GetPost1(), Value(*e), e->GetGateTime(),
                       e->GetStatus() == 0xFF ? e->GetMetaType() : -1,
                       data ? std::string(reinterpret_cast<const char*>(data), len) : std::string()});
    }
    return out;
}

std::vector<Ev> Only(const std::vector<Ev>& events, int status)
{
    std::vector<Ev> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out), [&](const Ev& e) { return e.status == status; });
    return out;
}

std::vector<int> Values(const std::vector<Ev>& events)
{
    std::vector<int> out;
    for (const Ev& e : events) out.push_back(e.value);
    return out;
}

// Sign changes of a curve (points at 0 do not count).
int ZeroCrossings(const std::vector<int>& v)
{
    int crossings = 0;
    int sign = 0;
    for (int x : v) {
        const int s = (x > 0) - (x < 0);
        if (s != 0 && sign != 0 && s != sign) ++crossings;
        if (s != 0) sign = s;
    }
    return crossings;
}

// Sign changes per pass of a curve that repeats: those of two passes less those of one.
int LoopCrossings(const std::vector<int>& v)
{
    std::vector<int> twice(v);
    twice.insert(twice.end(), v.begin() + 1, v.end());
    return ZeroCrossings(twice) - ZeroCrossings(v);
}

// The value in force at t (the last point at or before it).
int At(const std::vector<Ev>& curve, std::int64_t t)
{
    int v = curve.front().value;
    for (const Ev& e : curve)
        if (e.t <= t) v = e.value;
    return v;
}

// Semitones as pitch bend at a bend range, rounded half away from zero.
int Bend(double semitones, int range) { return static_cast<int>(std::lround(semitones * 8192.0 / range)); }

// The installed library folder as the engine's, with an empty phrase-file cache.
class ShippedPhrases : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = CArticUtil::GetLibPath();
        CArticUtil::SetLibPath(InstalledLib().string().c_str());
        CArticCash::Clear();
    }
    void TearDown() override
    {
        CArticCash::Clear();
        CArticUtil::SetLibPath(m_saved.c_str());
    }

    // A file found by the program's library lookup and read by its phrase-file reader.
    static std::vector<Ev> Load(const std::string& name)
    {
        qv::ByteString path;
        if (CArticUtil::FindLibFile(CArticUtil::GetLibFullPath(name), &path) != 0) return {};
        CArticFileIO io;
        if (io.Load(path) != 1 || !io.GetEvntList()) return {};
        return Events(*io.GetEvntList());
    }

    // The phrase file as a template list of the toolkit's note patterns, read from disk.
    struct Template {
        CArticFileIO io;
        CArticFileIO::EvntList* list = nullptr;
        explicit Template(const char* name)
        {
            qv::ByteString path;
            if (CArticUtil::FindLibFile(CArticUtil::GetLibFullPath(name), &path) == 0 && io.Load(path) == 1)
                list = io.GetEvntList();
        }
    };

private:
    qv::ByteString m_saved;
};

// (time, key, gate, velocity) of a block's notes in time order.
std::vector<std::tuple<std::int64_t, int, std::int64_t, int>> NotesOf(const CArticWrkBlk* blk)
{
    std::vector<std::tuple<std::int64_t, int, std::int64_t, int>> out;
    for (const CArticWrkEvnt* e : qvtest::Events(blk))
        if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime(), e->GetPost2());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return out;
}

} // namespace

TEST(LibPhrases, TheCommittedFilesAreTheGeneratorsOutputAndLieBesideThePrograms)
{
    std::vector<std::string> names;
    for (const qvtools::LibPhrase& p : qvtools::LibPhrases()) {
        EXPECT_EQ(p.checked, names.size() < std::size(kChecked)) << p.name;
        names.push_back(p.name);
    }
    std::vector<std::string> expected(std::begin(kChecked), std::end(kChecked));
    expected.insert(expected.end(), std::begin(kOptional), std::end(kOptional));
    ASSERT_EQ(names, expected);

    const fs::path out = fs::temp_directory_path() / ("qv_libphrases_" + std::to_string(::getpid()));
    fs::create_directories(out);
    ASSERT_TRUE(qvtools::WriteLibPhrases(out.string()));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes generated = Read(out / name);
        ASSERT_GT(generated.size(), 29u);
        EXPECT_EQ(generated, Read(fs::path(QV_SOURCE_DIR) / "data" / "Lib" / name));
        EXPECT_EQ(generated, Read(InstalledLib() / name));
        // One format-0 track at 480 ticks per quarter note, opening with tempo 120 and ending
        // with FF 2F 00, nothing after.
        EXPECT_EQ(Bytes(generated.begin(), generated.begin() + 18),
                  Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'}));
        EXPECT_EQ(Bytes(generated.begin() + 22, generated.begin() + 29),
                  Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
        EXPECT_EQ(Bytes(generated.end() - 4, generated.end()), Bytes({0x00, 0xFF, 0x2F, 0x00}));
        EXPECT_EQ(generated.size() - 22, static_cast<std::size_t>(generated[20] << 8 | generated[21]));
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}

TEST_F(ShippedPhrases, EachFileIsOneTrackAtTempo120WhoseLengthIsItsLastEvent)
{
    for (const qvtools::LibPhrase& phrase : qvtools::LibPhrases()) {
        SCOPED_TRACE(phrase.name);
        qv::ByteString path;
        ASSERT_EQ(CArticUtil::FindLibFile(CArticUtil::GetLibFullPath(phrase.name), &path), 0);
        EXPECT_EQ(fs::path(path).filename(), phrase.name);
        CArticSmf smf;
        ASSERT_EQ(smf.LoadSmf(path), 1);
        EXPECT_EQ(smf.GetKind(), CArticSmf::kFormat0);

        const std::vector<Ev> ev = Load(phrase.name);
        ASSERT_GE(ev.size(), 4u);
        EXPECT_EQ(ev.front().t, 0);
        EXPECT_EQ(ev.front().metaType, 0x51);
        EXPECT_EQ(ev.front().data, std::string("\x07\xA1\x20", 3));
        // The end of track lies at the last event (a note counts to its end): the file's length.
        const Ev& eot = ev.back();
        EXPECT_EQ(eot.metaType, 0x2F);
        std::int64_t last = 0;
        for (std::size_t i = 1; i + 1 < ev.size(); ++i)
            last = std::max(last, ev[i].t + (ev[i].status == 0x90 ? ev[i].gate : 0));
        EXPECT_EQ(eot.t, last);
        EXPECT_GT(eot.t, 0);
        // What lies between is the generator's content, nothing else.
        ASSERT_EQ(ev.size(), phrase.events.size() + 2);
        for (std::size_t i = 0; i < phrase.events.size(); ++i) {
            EXPECT_EQ(ev[i + 1].t, phrase.events[i].tick) << i;
            EXPECT_EQ(ev[i + 1].status, phrase.events[i].status) << i;
        }
    }
    // Scripts write "Vib3-g02.mid": the installed "vib3-g02.mid" answers.
    EXPECT_FALSE(Load("Vib3-g02.mid").empty());
}

TEST_F(ShippedPhrases, VibratosLoopAtTheirRateAndDepthAtBendRange2)
{
    const struct {
        const char* name;
        int cyclesPerQuarter;
        int cents;
    } cases[] = {{"vib3-g02.mid", 3, 20}, {"vib3-g03.mid", 3, 30}, {"vib4-g02.mid", 4, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Ev> all = Load(c.name);
        const std::vector<Ev> pb = Only(all, 0xE0);
        ASSERT_EQ(pb.size() + 2, all.size());  // the tempo, the bends, the end of track
        // A point every 10 ticks over one quarter.
        ASSERT_EQ(pb.size(), 49u);
        for (std::size_t i = 0; i < pb.size(); ++i) EXPECT_EQ(pb[i].t, static_cast<std::int64_t>(10 * i));
        const std::vector<int> v = Values(pb);
        EXPECT_EQ(LoopCrossings(v), 2 * c.cyclesPerQuarter);
        // 1 cent = 40.96 at bend range 2.
        const int peak = static_cast<int>(std::lround(c.cents * 40.96));
        EXPECT_EQ(*std::max_element(v.begin(), v.end()), peak);
        EXPECT_EQ(*std::min_element(v.begin(), v.end()), -peak);
        // 0 at both ends, leaving upward and arriving from below: a repeat continues the wave.
        EXPECT_EQ(v.front(), 0);
        EXPECT_EQ(v.back(), 0);
        EXPECT_GT(v[1], 0);
        EXPECT_EQ(v[v.size() - 2], -v[1]);
    }
}

TEST_F(ShippedPhrases, TheFallStepsDownFiveSemitonesAtRange12Accelerating)
{
    const std::vector<Ev> pb = Only(Load("Sdn5nt.mid"), 0xE0);
    ASSERT_GE(pb.size(), 6u);
    EXPECT_EQ(pb.front().t, 0);
    EXPECT_EQ(pb.front().value, 0);
    EXPECT_EQ(pb.back().t, 480);
    EXPECT_EQ(pb.back().value, Bend(-5, 12));
    // Whole semitones, one step down at a time, each held shorter than the one before.
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < pb.size(); ++i) {
        const int semitones = -static_cast<int>(std::lround(pb[i].value * 12.0 / 8192));
        EXPECT_EQ(pb[i].value, Bend(-semitones, 12)) << i;
        const int before = -static_cast<int>(std::lround(pb[i - 1].value * 12.0 / 8192));
        if (semitones != before) {
            EXPECT_EQ(semitones, before + 1) << i;
            steps.push_back(pb[i].t);
        }
    }
    ASSERT_EQ(steps.size(), 5u);
    std::int64_t held = steps[0];
    for (std::size_t k = 1; k < steps.size(); ++k) {
        EXPECT_LT(steps[k] - steps[k - 1], held) << k;
        held = steps[k] - steps[k - 1];
    }
    // The last step still sounds before the quarter ends.
    EXPECT_LT(steps.back(), 480);
}

TEST_F(ShippedPhrases, TheExpressionGlideFallsConcaveFromTheCentre)
{
    const std::vector<Ev> all = Load("GlisDn.mid");
    const std::vector<Ev> cc = Only(all, 0xB0);
    ASSERT_EQ(cc.size() + 2, all.size());
    ASSERT_GE(cc.size(), 20u);
    for (const Ev& e : cc) EXPECT_EQ(e.key, 11);
    EXPECT_EQ(cc.front().t, 0);
    EXPECT_EQ(cc.front().value, 64);  // centred: unchanged at the start
    EXPECT_EQ(cc.back().t, 480);
    EXPECT_EQ(cc.back().value, 0);
    for (std::size_t i = 1; i < cc.size(); ++i) {
        EXPECT_LT(cc[i].value, cc[i - 1].value) << cc[i].t;
        EXPECT_LE(cc[i].t - cc[i - 1].t, 60) << cc[i].t;
        // Concave: on or above the straight line from 64 to 0.
        EXPECT_GE(cc[i].value, 64.0 * (480 - cc[i].t) / 480 - 0.5) << cc[i].t;
    }
    // Each quarter of the glide falls further than the one before.
    int drop = 0;
    for (std::int64_t q = 1; q <= 4; ++q) {
        const int d = At(cc, 120 * (q - 1)) - At(cc, 120 * q);
        EXPECT_GT(d, drop) << q;
        drop = d;
    }
}

TEST_F(ShippedPhrases, TheShakeSwingsTwoSemitonesAtRange12SevenTimesASecond)
{
    const std::vector<Ev> pb = Only(Load("shake.mid"), 0xE0);
    ASSERT_GE(pb.size(), 90u);
    const std::vector<int> v = Values(pb);
    // Two quarters at 120 BPM are one second.
    EXPECT_EQ(pb.back().t, 960);
    EXPECT_EQ(LoopCrossings(v), 14);
    const int peak = Bend(2, 12);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), peak);
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), -peak);
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v.back(), 0);
    // Square-ish: most points sit at a peak.
    const auto atPeak = std::count_if(v.begin(), v.end(), [&](int x) { return std::abs(x) == peak; });
    EXPECT_GT(2 * atPeak, static_cast<long>(v.size()));
}

TEST_F(ShippedPhrases, TheNoteFiguresHaveTheirKeysAndMarkers)
{
    // Tremolo: eight sixteenths of 60, the first the loudest, "EOD" where a ninth would start.
    std::vector<Ev> ev = Load("trm16.mid");
    std::vector<Ev> notes = Only(ev, 0x90);
    ASSERT_EQ(notes.size(), 8u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].t, static_cast<std::int64_t>(120 * i));
        EXPECT_EQ(notes[i].key, 60);
        EXPECT_GT(notes[i].gate, 0);
        EXPECT_LE(notes[i].gate, 120);
        if (i > 0) {
            EXPECT_LT(notes[i].value, notes[0].value);
        }
    }
    std::vector<Ev> text = Only(ev, 0xFF);
    ASSERT_EQ(text.size(), 3u);  // tempo, marker, end of track
    EXPECT_EQ(text[1].metaType, 0x01);
    EXPECT_EQ(text[1].data, "EOD");
    EXPECT_EQ(text[1].t, 960);

    // Rasgueado: 60 then 67 as adjacent events, the 67 a little later in each stroke.
    ev = Load("rasg.mid");
    notes = Only(ev, 0x90);
    ASSERT_EQ(notes.size(), 10u);
    for (std::size_t i = 1; i + 1 < ev.size(); i += 2) {
        if (ev[i].status != 0x90) {
            EXPECT_EQ(ev[i].data, "EOD");
            EXPECT_EQ(i, ev.size() - 2);
            break;
        }
        EXPECT_EQ(ev[i].key, 60);
        ASSERT_EQ(ev[i + 1].status, 0x90);
        EXPECT_EQ(ev[i + 1].key, 67);
        EXPECT_GT(ev[i + 1].t, ev[i].t);
        EXPECT_LT(ev[i + 1].t, ev[i].t + ev[i].gate);
    }

    // Turn: upper, note, lower, note.
    notes = Only(Load("turn.mid"), 0x90);
    std::vector<int> keys;
    for (const Ev& n : notes) keys.push_back(n.key);
    EXPECT_EQ(keys, (std::vector<int>{62, 60, 59, 60}));
}

TEST_F(ShippedPhrases, TheToolkitPlaysTheNoteFigures)
{
    // The tremolo repeats without a seam: 15 notes over 1800 ticks fall every 120, the first at
    // the note's velocity.
    {
        Template trm("trm16.mid");
        ASSERT_NE(trm.list, nullptr);
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        ASSERT_EQ(CArticWrkUtil::InsertNoteTrml(&m.Wrk(), blk, trm.list, 76, 90, 15, 0, 0, 1000, 1800), 0);
        const auto got = NotesOf(blk);
        ASSERT_EQ(got.size(), 15u);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::get<0>(got[i]), static_cast<std::int64_t>(1000 + 120 * i)) << i;
            EXPECT_EQ(std::get<1>(got[i]), 76);
        }
        EXPECT_EQ(std::get<3>(got[0]), 90);
    }
    // The rasgueado pairs pass the two-chord tremolo's rule: five strokes, each the lower chord
    // then the upper one, inside the length.
    {
        Template rasg("rasg.mid");
        ASSERT_NE(rasg.list, nullptr);
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        CArticWrkEvnt* low1 = m.Note(blk, 0, 40, 480, 110);
        CArticWrkEvnt* low2 = m.Note(blk, 0, 47, 480, 110);
        CArticWrkEvnt* high1 = m.Note(blk, 0, 52, 480, 110);
        CArticWrkEvnt* high2 = m.Note(blk, 0, 56, 480, 110);
        CArticWrkUtil::EvntList lower;
        CArticWrkUtil::EvntList upper;
        lower.AddTail(low1);
        lower.AddTail(low2);
        upper.AddTail(high1);
        upper.AddTail(high2);
        const std::size_t before = NotesOf(blk).size();
        ASSERT_EQ(CArticWrkUtil::InsertNoteTrml2(&m.Wrk(), blk, &lower, &upper, rasg.list, 5, 0, 0, 0, 0, 960, 240), 0);
        auto got = NotesOf(blk);
        ASSERT_EQ(got.size(), before + 20);
        got.erase(std::remove_if(got.begin(), got.end(), [](const auto& n) { return std::get<0>(n) < 960; }),
                  got.end());
        ASSERT_EQ(got.size(), 20u);
        for (std::size_t s = 0; s < 5; ++s) {
            const std::int64_t lowAt = std::get<0>(got[4 * s]);
            EXPECT_EQ(std::get<0>(got[4 * s + 1]), lowAt) << s;
            EXPECT_LT(std::max(std::get<1>(got[4 * s]), std::get<1>(got[4 * s + 1])), 50) << s;
            EXPECT_GT(std::get<0>(got[4 * s + 2]), lowAt) << s;
            EXPECT_GE(std::min(std::get<1>(got[4 * s + 2]), std::get<1>(got[4 * s + 3])), 52) << s;
            EXPECT_LE(std::get<0>(got[4 * s + 3]) + std::get<2>(got[4 * s + 3]), 960 + 240) << s;
        }
        lower.RemoveAll();
        upper.RemoveAll();
    }
    // The turn over E in C major: F, E, D, E filling the length.
    {
        Template turn("turn.mid");
        ASSERT_NE(turn.list, nullptr);
        std::int64_t start = -1;
        std::int64_t end = -1;
        ASSERT_EQ(CArticWrkUtil::GetNoteTimeRange(turn.list, &start, &end), 0);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 480);
        WrkModelBuilder m;
        m.KeySig(0, 0, 0);
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        ASSERT_EQ(CArticWrkUtil::InsNoteTrill(&m.Wrk(), blk, turn.list, 64, 100, 0, 0, 0, 960, 960, start, end - start,
                                              0, nullptr),
                  0);
        const auto got = NotesOf(blk);
        ASSERT_EQ(got.size(), 4u);
        std::vector<int> keys;
        for (const auto& n : got) keys.push_back(std::get<1>(n));
        EXPECT_EQ(keys, (std::vector<int>{65, 64, 62, 64}));
        EXPECT_EQ(std::get<0>(got.front()), 960);
        EXPECT_EQ(std::get<3>(got.front()), 100);
        EXPECT_EQ(std::get<0>(got.back()) + std::get<2>(got.back()), 960 + 960);
    }
}
