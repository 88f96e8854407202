// The guitars' bends and grace ornaments through the library interface, as the program converts
// a channel (ScriptSongFixture.h): each case plays one figure where the script's draw takes it,
// h = (trunc(Time / G) * 7 + Key * 13) mod m on the note the set runs on, or where it leaves it,
// and checks the converted notes and pitch bend against the formulas: ms(x) = x * bpm * 8 / 1000
// engine ticks, u = 8192 / R a semitone at R 12, cents in units of u / 100; the converted song
// counts twice the engine's ticks.
#include "song/VoiceTables.h"
#include "testing/ScriptSongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace scriptSong;

constexpr int kG = 240;

// The script's draw on a note at t of key.
int Draw(std::uint32_t t, int key, int m) { return int((t / kG * 7 + std::uint32_t(key) * 13) % std::uint32_t(m)); }

// Semitones in raw bend units at range 12.
int Semis(double s) { return int(std::lround(s * 8192.0 / 12.0)); }

const PartNote* NoteOf(const ChannelPart& p, int key)
{
    const auto n = std::find_if(p.notes.begin(), p.notes.end(), [key](const PartNote& x) { return x.key == key; });
    return n == p.notes.end() ? nullptr : &*n;
}

// The distinct successive levels of the bends in [from, to].
std::vector<int> Levels(const ChannelPart& p, std::uint32_t from, std::uint32_t to)
{
    std::vector<int> out{p.BendAt(from)};
    for (const PartBend& b : p.bends)
        if (b.tick > from && b.tick <= to && b.value != out.back()) out.push_back(b.value);
    return out;
}

bool Rising(const std::vector<int>& v) { return std::is_sorted(v.begin(), v.end()); }

struct Case {
    const char* what;
    const char* script;
    int key;      // the note the deciding set runs on
    int mod;      // its draw
    int residue;  // the draw the case wants
    std::function<std::vector<Note>(std::uint32_t t)> notes;
    std::function<void(const ChannelPart& p, std::uint32_t t)> check;  // t in engine ticks
};

struct GuitarBendRows : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

// A grace a tone below a long note: one attack at the grace's start and pitch, bent up to the
// note's pitch over the last min(ms(80), 40 - 1) ticks before the note's own start; the vibrato
// the long note would get stays off it, so the report counts a bend.
void GraceBent(const ChannelPart& p, std::uint32_t t)
{
    EXPECT_EQ(NoteOf(p, 62), nullptr);
    const PartNote* n = NoteOf(p, 64);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->on, 2 * t);
    const std::uint32_t span = std::uint32_t(std::min(Ms(80), 40 - 1));
    const std::uint32_t main = 2 * (t + 40);
    EXPECT_EQ(p.BendAt(2 * t), Semis(-2));
    EXPECT_EQ(p.BendAt(main - 2 * span - 1), Semis(-2));
    const std::vector<int> rise = Levels(p, 2 * t, main);
    EXPECT_TRUE(Rising(rise));
    EXPECT_GT(rise.size(), 3u) << "a curve, not a step";
    EXPECT_EQ(rise.back(), 0);
    for (const PartBend& b : p.BendsIn(main, n->off)) EXPECT_EQ(b.value, 0) << b.tick;
    EXPECT_EQ(bendShape(p, *n), BendShape::Bend);
}

// The same figure where the draw leaves it: the grace stays and the long note has its vibrato.
void GraceLeft(const ChannelPart& p, std::uint32_t t)
{
    ASSERT_NE(NoteOf(p, 62), nullptr);
    EXPECT_EQ(NoteOf(p, 62)->on, 2 * t);
    const PartNote* n = NoteOf(p, 64);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(bendShape(p, *n), BendShape::Vibrato);
}

// A blue note held 2G or longer: level until ms(40), a curl up to `cents` by ms(160) - 10 (the
// curve's last point a Devide before its end), back to 0 at ms(160) and nothing more.
std::function<void(const ChannelPart&, std::uint32_t)> Curled(int key, int cents)
{
    return [key, cents](const ChannelPart& p, std::uint32_t t) {
        const PartNote* n = NoteOf(p, key);
        ASSERT_NE(n, nullptr);
        for (const PartBend& b : p.BendsIn(n->on, 2 * (t + Ms(40)))) EXPECT_EQ(b.value, 0) << b.tick;
        const std::vector<int> rise = Levels(p, 2 * (t + Ms(40)), 2 * (t + Ms(160) - 10));
        EXPECT_TRUE(Rising(rise));
        EXPECT_EQ(rise.back(), Semis(cents / 100.0));
        EXPECT_EQ(p.BendAt(2 * (t + Ms(160))), 0);
        for (const PartBend& b : p.BendsIn(2 * (t + Ms(160)), n->off)) EXPECT_EQ(b.value, 0) << b.tick;
        EXPECT_EQ(bendShape(p, *n), BendShape::Bend);
    };
}

// Not a blue note: no curl, the vibrato.
void NotCurled(const ChannelPart& p, std::uint32_t)
{
    const PartNote* n = NoteOf(p, 64);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(bendShape(p, *n), BendShape::Vibrato);
}

// A grace a tone above, pulled off: both notes stay where they were, the grace rings ms(8) into
// the note; no bend.
void GraceHammered(const ChannelPart& p, std::uint32_t t)
{
    const PartNote* grace = NoteOf(p, 66);
    const PartNote* n = NoteOf(p, 64);
    ASSERT_NE(grace, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(grace->on, 2 * t);
    EXPECT_EQ(grace->off, 2 * (t + 40 + Ms(8)));
    EXPECT_EQ(n->on, 2 * (t + 40));
    for (const PartBend& b : p.bends) EXPECT_EQ(b.value, 0) << b.tick;
}

// A grace a major third below: one attack at the grace's start and pitch, slid up in four
// semitone steps over the last min(ms(90), 40 - 1) ticks before the note's own start.
void GraceSlid(const ChannelPart& p, std::uint32_t t)
{
    EXPECT_EQ(NoteOf(p, 60), nullptr);
    const PartNote* n = NoteOf(p, 64);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->on, 2 * t);
    const std::uint32_t span = std::uint32_t(std::min(Ms(90), 40 - 1));
    const std::uint32_t main = 2 * (t + 40);
    EXPECT_EQ(p.BendAt(2 * t), Semis(-4));
    const std::vector<int> steps = Levels(p, main - 2 * span - 1, main);
    ASSERT_EQ(steps.size(), 5u);
    const int u = int(8192.0 / 12 + 0.5);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], u, 1);
    EXPECT_EQ(steps.back(), 0);
    EXPECT_EQ(bendShape(p, *n), BendShape::Slide);
}

// Two double stops a tone apart: the second starts with the first, a tone low, and both its
// notes slide up in semitone steps over the last min(220 / 3, ms(90)) ticks before its start.
void DoubleSlid(const ChannelPart& p, std::uint32_t t)
{
    EXPECT_EQ(NoteOf(p, 62), nullptr);
    EXPECT_EQ(NoteOf(p, 67), nullptr);
    for (int key : {64, 69}) {
        const PartNote* n = NoteOf(p, key);
        ASSERT_NE(n, nullptr) << key;
        EXPECT_EQ(n->on, 2 * t) << key;
        EXPECT_EQ(bendShape(p, *n), BendShape::Slide) << key;
    }
    const std::uint32_t span = std::uint32_t(std::min(220 / 3, Ms(90)));
    const std::uint32_t second = 2 * (t + 240);
    EXPECT_EQ(p.BendAt(2 * t), Semis(-2));
    EXPECT_EQ(p.BendAt(second - 2 * span - 1), Semis(-2));
    // Semitone steps of u = trunc(8192 / 12 + 0.5) from the shifted start, the last one to 0.
    const int u = int(8192.0 / 12 + 0.5);
    EXPECT_EQ(Levels(p, second - 2 * span - 1, second), (std::vector<int>{Semis(-2), Semis(-2) + u, 0}));
}

} // namespace

TEST_F(GuitarBendRows, FiguresTakenOrLeftByTheDraw)
{
    const auto grace = [](int from, int to, std::uint32_t dur) {
        return [from, to, dur](std::uint32_t t) {
            return std::vector<Note>{{t, std::uint8_t(from), 84, 40}, {t + 40, std::uint8_t(to), 100, dur}, {t + 1920, 57, 90, 240}};
        };
    };
    const auto held = [](int key) {
        return [key](std::uint32_t t) { return std::vector<Note>{{t, std::uint8_t(key), 96, 600}, {t + 1920, 57, 90, 240}}; };
    };
    const Case cases[] = {
        {"grace bend", "02", 62, 3, 1, grace(62, 64, 860), GraceBent},
        {"grace the draw leaves: vibrato", "02", 62, 3, 2, grace(62, 64, 860), GraceLeft},
        {"jazz guitar: no bends", "07", 62, 3, 1, grace(62, 64, 860), GraceLeft},
        {"ukulele: no bends", "8_0_14", 62, 3, 1, grace(62, 64, 860), GraceLeft},
        {"curl on a minor third over C", "02", 63, 3, 0, held(63), Curled(63, 30)},
        {"curl on a minor seventh, Hot wider", "01", 70, 3, 0, held(70), Curled(70, 50)},
        {"a major third: no curl", "02", 64, 3, 0, held(64), NotCurled},
        {"grace pulled off", "02", 66, 3, 0, grace(66, 64, 400), GraceHammered},
        {"grace slid from", "02", 60, 3, 0, grace(60, 64, 400), GraceSlid},
        {"double-stop slide", "02", 67, 2, 0,
         [](std::uint32_t t) {
             return std::vector<Note>{{t, 62, 96, 220}, {t, 67, 96, 220}, {t + 240, 64, 96, 480}, {t + 240, 69, 96, 480},
                                      {t + 1920, 57, 90, 240}};
         },
         DoubleSlid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + c.script + ")");
        std::uint32_t t = 1920;
        while (Draw(t, c.key, c.mod) != c.residue) t += kG;
        const ChannelPart p = Convert(c.notes(t), c.script);
        ASSERT_TRUE(p.ok);
        c.check(p, t);
    }
}
