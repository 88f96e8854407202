/*
 * Checks the static services one group at a time, mostly by running tables of inputs with expected
 * results through one loop. Output variables start at values that a success would not write (99,
 * 200, -1, 0x11), so a refused call can be seen to have left them alone. Random draws are made
 * predictable by computing the generator state that comes just before a wanted number. The library
 * folder and the document registry are shared by the whole process, so the file fixture saves and
 * restores the folder, and the registry test expects an empty registry and empties it again. The
 * other groups build their own data on the stack, in temporary files or in records they free.
 */
#include "work/CArticUtil.h"

#include "base/Cp932.h"
#include "work/CExString.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator state whose next draw gives r.
std::uint32_t StateBefore(int r)
{
    // For an odd number a, a * a is 1 modulo 8, so starting with the number itself gives three
    // correct low bits. Each pass doubles them (3, 6, 12, 24, 48), so all 32 bits are right by the
    // fourth pass and a further one changes nothing.
    std::uint32_t inv = 214013u;  // Newton: inverse of an odd number modulo 2^32
    for (int i = 0; i < 5; ++i) inv *= 2u - 214013u * inv;
    // A draw returns bits 16 to 30 of the new state, so r goes there and the low 16 bits, which no
    // draw shows, are left at 0.
    const std::uint32_t next = static_cast<std::uint32_t>(r) << 16;
    // Undoes s * 214013 + 2531011: the addend comes off first, then the inverse cancels the
    // factor. The arithmetic is unsigned and wraps modulo 2^32 just as the generator does.
    return (next - 2531011u) * inv;
}

// ---------------------------------------------------------------------------------------------
// Random numbers

TEST(CArticUtilRand, FreshThreadStartsAtOne)
{
    // The draws run on a new thread because the test's own thread may already have been seeded.
    // From state 1 the first step gives 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 is 41.
    std::vector<double> draws;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i) draws.push_back(CArticUtil::Rand2());
    });
    // The vector may be read only after the join; the join also keeps the thread's destructor from
    // ending the program.
    t.join();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0], 41 / 32768.0);
    EXPECT_EQ(draws[1], 18467 / 32768.0);
    EXPECT_EQ(draws[2], 6334 / 32768.0);
}

// Seeding one thread must not show in another, and InitRand must store the clock value itself as
// the state, not a state that has already been stepped.
TEST(CArticUtilRand, StateBelongsToTheThread)
{
    CArticUtil::SetRandState(12345);
    std::uint32_t other = 0;
    std::thread t([&] { other = CArticUtil::GetRandState(); });
    t.join();
    EXPECT_EQ(other, 1u);
    EXPECT_EQ(CArticUtil::GetRandState(), 12345u);

    // The clock is read on both sides of the seeding because the second may change in between, so
    // the state is checked against a range and not one value.
    const std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    CArticUtil::InitRand();
    const std::uint32_t after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(CArticUtil::GetRandState(), before);
    EXPECT_LE(CArticUtil::GetRandState(), after);
}

// Skipping n numbers leaves the state n draws leave, from several states and across the
// powers of two where the doubling changes.
TEST(CArticUtilRand, SkipLeavesTheStateOfAsManyDraws)
{
    // The counts sit on and beside powers of two (7, 8, 9 and 255, 256) so that different bits of
    // n take part; 0 must leave the state as it was.
    const std::uint64_t counts[] = {0, 1, 2, 3, 7, 8, 9, 255, 256, 1000, 65537};
    // The start 0xFFFFFFFF makes the very first multiplication wrap.
    for (const std::uint32_t start : {1u, 12345u, 0xFFFFFFFFu}) {
        for (const std::uint64_t n : counts) {
            CArticUtil::SetRandState(start);
            for (std::uint64_t i = 0; i < n; ++i) CArticUtil::Rand2();
            const std::uint32_t drawn = CArticUtil::GetRandState();
            CArticUtil::SetRandState(start);
            CArticUtil::SkipRand(n);
            EXPECT_EQ(CArticUtil::GetRandState(), drawn) << start << " " << n;
        }
    }
    // The period is 2^32: skipping it comes back.
    CArticUtil::SetRandState(777);
    // The 64-bit operand is needed: shifting a 32-bit int by 32 places is undefined, and the count
    // would not fit in 32 bits.
    CArticUtil::SkipRand(std::uint64_t{1} << 32);
    EXPECT_EQ(CArticUtil::GetRandState(), 777u);
}

// Each mapping is checked at both ends and around the middle, with exact comparison of doubles, so
// even a different order of rounding in a formula can fail here.
TEST(CArticUtilRand, DrawsMapToTheirRanges)
{
    struct Case {
        int r;
        double rand1, rand2, rand3;  // Rand3(-2, 6)
    };
    // Rand1 uses two divisors so that both ends are reached: below 16384 it is (r - 16384) /
    // 16384, above it (r - 16384) / 16383, hence -1 for r = 0 and 1 for r = 32767. Rand3 is low +
    // 8 * r / 32768 here, but the largest draw must give exactly 6.0, where the formula alone
    // would stop near 5.99976.
    const Case cases[] = {
        {0, -1.0, 0.0, -2.0},
        {1, -16383 / 16384.0, 1 / 32768.0, -2.0 + 8.0 * 1 / 32768.0},
        {16383, -1 / 16384.0, 16383 / 32768.0, -2.0 + 8.0 * 16383 / 32768.0},
        {16384, 0.0, 0.5, 2.0},
        {16385, 1 / 16383.0, 16385 / 32768.0, -2.0 + 8.0 * 16385 / 32768.0},
        {32767, 1.0, 32767 / 32768.0, 6.0},
    };
    for (const Case& c : cases) {
        // The state is set again before every call, since each draw moves it on and all three
        // functions must see the same r.
        CArticUtil::SetRandState(StateBefore(c.r));
        EXPECT_EQ(CArticUtil::Rand1(), c.rand1) << c.r;
        CArticUtil::SetRandState(StateBefore(c.r));
        EXPECT_EQ(CArticUtil::Rand2(), c.rand2) << c.r;
        CArticUtil::SetRandState(StateBefore(c.r));
        EXPECT_EQ(CArticUtil::Rand3(-2.0, 6.0), c.rand3) << c.r;
    }

    // An empty or reversed range returns low without drawing.
    CArticUtil::SetRandState(777);
    EXPECT_EQ(CArticUtil::Rand3(2.0, 2.0), 2.0);
    EXPECT_EQ(CArticUtil::Rand3(5.0, 1.0), 5.0);
    EXPECT_EQ(CArticUtil::GetRandState(), 777u);
}

// ---------------------------------------------------------------------------------------------
// Narrowing

TEST(CArticUtilLimit, RefuseOutOfRangeValues)
{
    struct Case {
        const char* op;
        std::int32_t value;
        int result;
        // 64 bits hold both the largest unsigned 32-bit value and the negative ones, so a single
        // field serves all target types.
        std::int64_t stored;  // the target afterwards; it starts at 99
    };
    // Each range is tried at its limits and one step outside. Word is the exception to the
    // untouched target: 70000 returns 1 yet stores 70000 - 65536 = 4464, and -1 stores 65535.
    const Case cases[] = {
        {"ULong", 0, 0, 0},           {"ULong", INT32_MAX, 0, INT32_MAX}, {"ULong", -1, 1, 99},
        {"DWORD", 300, 0, 300},       {"DWORD", -5, 1, 99},
        {"Short", -32768, 0, -32768}, {"Short", 32767, 0, 32767},        {"Short", 32768, 1, 99},
        {"Short", -32769, 1, 99},
        {"Word", 65535, 0, 65535},    {"Word", 70000, 1, 4464},          {"Word", -1, 1, 65535},
        {"Char", -128, 0, -128},      {"Char", 127, 0, 127},             {"Char", 128, 1, 99},
        {"Char", -129, 1, 99},
        {"Byte", 255, 0, 255},        {"Byte", 256, 1, 99},              {"Byte", -1, 1, 99},
    };
    for (const Case& c : cases) {
        const std::string op = c.op;
        // -1 is neither of the two results, so a branch that failed to call anything would not
        // pass.
        int result = -1;
        std::int64_t stored = 0;
        // The functions take pointers to different integer types, so each branch needs a target of
        // the exact type, which is then widened for the comparison.
        if (op == "ULong" || op == "DWORD") {
            std::uint32_t t = 99;
            result = op == "ULong" ? CArticUtil::LimitULong(c.value, &t) : CArticUtil::LimitDWORD(c.value, &t);
            stored = t;
        } else if (op == "Short") {
            std::int16_t t = 99;
            result = CArticUtil::LimitShort(c.value, &t);
            stored = t;
        } else if (op == "Word") {
            std::uint16_t t = 99;
            result = CArticUtil::LimitWord(c.value, &t);
            stored = t;
        } else if (op == "Char") {
            std::int8_t t = 99;
            result = CArticUtil::LimitChar(c.value, &t);
            stored = t;
        } else {
            std::uint8_t t = 99;
            result = CArticUtil::LimitByte(c.value, &t);
            stored = t;
        }
        EXPECT_EQ(result, c.result) << op << " " << c.value;
        EXPECT_EQ(stored, c.stored) << op << " " << c.value;
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST(CArticUtilKeys, WhiteAndBlackStepping)
{
    using Fn = int (*)(std::uint8_t, std::uint8_t*);
    struct Case {
        const char* name;
        Fn fn;
        int note;
        int result;
        // 200 lies above the highest note, 127, so it cannot be confused with a note that was
        // written.
        int out;  // 200: untouched
    };
    // The plain stepping functions refuse a note of the wrong colour (61 for white, 60 for black).
    // The ones that cross colours take either: 64 is white, yet the next white note after it is
    // found as 65, and 61 is black, yet the next black one is 63. A step that would leave 0..127,
    // such as 126 to 128, gives 0.
    const Case cases[] = {
        {"NextWhite", CArticUtil::GetNextWhiteNote, 59, 1, 60},
        {"NextWhite", CArticUtil::GetNextWhiteNote, 64, 1, 65},
        {"NextWhite", CArticUtil::GetNextWhiteNote, 60, 1, 62},
        {"NextWhite", CArticUtil::GetNextWhiteNote, 127, 0, 200},
        {"NextWhite", CArticUtil::GetNextWhiteNote, 61, 0, 200},
        {"PrevWhite", CArticUtil::GetPrevWhiteNote, 60, 1, 59},
        {"PrevWhite", CArticUtil::GetPrevWhiteNote, 65, 1, 64},
        {"PrevWhite", CArticUtil::GetPrevWhiteNote, 62, 1, 60},
        {"PrevWhite", CArticUtil::GetPrevWhiteNote, 0, 0, 200},
        {"PrevWhite", CArticUtil::GetPrevWhiteNote, 66, 0, 200},
        {"NextBlack", CArticUtil::GetNextBlackNote, 61, 1, 63},
        {"NextBlack", CArticUtil::GetNextBlackNote, 63, 1, 66},
        {"NextBlack", CArticUtil::GetNextBlackNote, 70, 1, 73},
        {"NextBlack", CArticUtil::GetNextBlackNote, 126, 0, 200},
        {"NextBlack", CArticUtil::GetNextBlackNote, 60, 0, 200},
        {"PrevBlack", CArticUtil::GetPrevBlackNote, 61, 1, 58},
        {"PrevBlack", CArticUtil::GetPrevBlackNote, 66, 1, 63},
        {"PrevBlack", CArticUtil::GetPrevBlackNote, 68, 1, 66},
        {"PrevBlack", CArticUtil::GetPrevBlackNote, 1, 0, 200},
        {"PrevBlack", CArticUtil::GetPrevBlackNote, 62, 0, 200},
        {"NextWhiteByBlack", CArticUtil::GetNextWhiteNoteByBlackNote, 61, 1, 62},
        {"NextWhiteByBlack", CArticUtil::GetNextWhiteNoteByBlackNote, 64, 1, 65},
        {"NextWhiteByBlack", CArticUtil::GetNextWhiteNoteByBlackNote, 127, 0, 200},
        {"PrevWhiteByBlack", CArticUtil::GetPrevWhiteNoteByBlackNote, 61, 1, 60},
        {"PrevWhiteByBlack", CArticUtil::GetPrevWhiteNoteByBlackNote, 0, 0, 200},
        {"NextBlackByWhite", CArticUtil::GetNextBlackNoteByWhiteNote, 64, 1, 66},
        {"NextBlackByWhite", CArticUtil::GetNextBlackNoteByWhiteNote, 61, 1, 63},
        {"NextBlackByWhite", CArticUtil::GetNextBlackNoteByWhiteNote, 126, 0, 200},
        {"PrevBlackByWhite", CArticUtil::GetPrevBlackNoteByWhiteNote, 60, 1, 58},
        {"PrevBlackByWhite", CArticUtil::GetPrevBlackNoteByWhiteNote, 1, 0, 200},
    };
    for (const Case& c : cases) {
        std::uint8_t out = 200;
        EXPECT_EQ(c.fn(static_cast<std::uint8_t>(c.note), &out), c.result) << c.name << " " << c.note;
        EXPECT_EQ(out, c.out) << c.name << " " << c.note;
    }
    EXPECT_EQ(CArticUtil::IsWhiteNote(60), 1);
    EXPECT_EQ(CArticUtil::IsWhiteNote(70), 0);
}

// The alteration is removed before the degree is looked up, and the shifts are added to the
// neighbours afterwards. With 60 in C major and shifts 2 and -3 the neighbours 62 and 59 become 64
// and 56.
TEST(CArticUtilKeys, DiatonicNeighbours)
{
    struct Case {
        int note, key, temp, upShift, downShift;
        int result, up, down;  // 200: untouched
    };
    // For 66 with alteration 1 the degree is 65, so the neighbours are 67 and 64. Clamping applies
    // to the neighbours only: 127 has 129 above it, written as 127, whereas note 0 with alteration
    // 1 would itself become -1 and is refused. Seven sharps and five flats sound the same scale,
    // so they give the same notes.
    const Case cases[] = {
        {60, 0, 0, 0, 0, 1, 62, 59},
        {66, 0, 1, 0, 0, 1, 67, 64},   // F# taken as F
        {61, 0, 0, 0, 0, 0, 200, 200},  // not a degree of C major
        {61, 0, 3, 0, 0, 0, 200, 200},  // alteration not accepted
        {58, -2, 0, 0, 0, 1, 60, 57},   // B flat in B-flat major
        {71, 0, 0, 0, 0, 1, 72, 69},    // B: the octave wraps upwards
        {61, 7, 0, 0, 0, 1, 63, 60},    // seven sharps use the row of five flats
        {59, -7, 0, 0, 0, 1, 61, 58},   // seven flats use the row of five sharps
        {60, 0, 0, 2, -3, 1, 64, 56},
        {127, 0, 0, 0, 0, 1, 127, 125},  // G: the upper neighbour clamps
        {0, 0, 0, 0, -5, 1, 2, 0},
        {0, 0, 1, 0, 0, 0, 200, 200},  // below note 0
        {60, -128, 0, 0, 0, 0, 200, 200},
    };
    for (const Case& c : cases) {
        // Both outputs are set to 200 in every round, so a refused case cannot pass on values left
        // by the one before.
        std::uint8_t up = 200, down = 200;
        int r = CArticUtil::GetDia1Note(static_cast<std::uint8_t>(c.note), static_cast<std::int8_t>(c.key),
                                        static_cast<std::int8_t>(c.temp), static_cast<std::int8_t>(c.upShift),
                                        static_cast<std::int8_t>(c.downShift), &up, &down);
        EXPECT_EQ(r, c.result) << c.note << " key " << c.key;
        EXPECT_EQ(up, c.up) << c.note << " key " << c.key;
        EXPECT_EQ(down, c.down) << c.note << " key " << c.key;
    }
}

TEST(CArticUtilKeys, ChordRootPitchClass)
{
    // Letters 1 to 7 stand for C to B, and the accidental adds its value minus 3 semitones, modulo
    // 12. So 0x21 is C lowered by one, 11, and 0x47 is B raised by one, 0. Letters 0, 8 and 15 and
    // accidental 7 are invalid and give 0, which is also the answer for a plain C, so a caller
    // can't tell the two apart.
    const std::pair<int, int> cases[] = {
        {0x31, 0}, {0x21, 11}, {0x47, 0}, {0x37, 11}, {0x36, 9}, {0x61, 3},
        {0x06, 6}, {0x00, 0},  {0x38, 0}, {0x3F, 0},  {0x71, 0}, {0xB1, 0},
    };
    for (auto [root, pc] : cases) EXPECT_EQ(CArticUtil::GetNoteFromChord(static_cast<std::uint8_t>(root)), pc) << root;
}

// ---------------------------------------------------------------------------------------------
// Meta bodies

TEST(CArticUtilMeta, TimeSignatureBody)
{
    struct Case {
        int num, den, len;
        Bytes body;
    };
    // The third byte is the beat length divided by 20 without rounding: 480 gives 24, 30 gives 1
    // and 15 gives 0, so short beats do not survive a round trip. A denominator that is not a
    // power of two, as in 3/3, is stored with exponent 2, that is, as quarters.
    const Case cases[] = {
        {3, 8, 240, {3, 3, 12, 8}},   {4, 4, 480, {4, 2, 24, 8}},  {6, 1, 1920, {6, 0, 96, 8}},
        {2, 2, 960, {2, 1, 48, 8}},   {7, 16, 120, {7, 4, 6, 8}},  {5, 32, 60, {5, 5, 3, 8}},
        {9, 64, 30, {9, 6, 1, 8}},    {1, 128, 15, {1, 7, 0, 8}},  {3, 3, 480, {3, 2, 24, 8}},
    };
    for (const Case& c : cases) {
        std::uint8_t buf[4] = {};
        EXPECT_EQ(CArticUtil::SetBeat(buf, static_cast<std::uint8_t>(c.num), static_cast<std::uint8_t>(c.den),
                                      static_cast<std::uint32_t>(c.len)),
                  4u);
        EXPECT_EQ(Bytes(buf, buf + 4), c.body) << c.num << "/" << c.den;
    }

    struct Read {
        Bytes body;
        int num, den, len;
    };
    // Reading takes 2 to the power of the second byte, up to 7 for 128; the exponents 9 and 255
    // give 4. The length is the third byte times 20, independent of the denominator: 3 gives 60
    // even for 1/128.
    const Read reads[] = {
        {{6, 9, 24, 8}, 6, 4, 480},  {{3, 3, 12, 8}, 3, 8, 240}, {{6, 0, 96, 8}, 6, 1, 1920},
        {{2, 1, 48, 8}, 2, 2, 960},  {{1, 7, 3, 8}, 1, 128, 60}, {{4, 2, 24, 8}, 4, 4, 480},
        {{4, 255, 0, 8}, 4, 4, 0},
    };
    for (const Read& r : reads) {
        std::uint8_t num = 0, den = 0;
        std::uint32_t len = 0;
        CArticUtil::GetBeat(r.body.data(), &num, &den, &len);
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(den, r.den) << int(r.body[1]);
        EXPECT_EQ(len, static_cast<std::uint32_t>(r.len));
    }

    // Passing a null body shows that only the length decides. A whole-note beat of 1920 has no
    // entry of its own and falls to 4, as do 0 and 100.
    const std::pair<std::uint32_t, int> bunbo[] = {{60, 32}, {120, 16}, {240, 8}, {960, 2},
                                                   {480, 4}, {1920, 4}, {0, 4},   {100, 4}};
    for (auto [len, den] : bunbo) EXPECT_EQ(CArticUtil::GetBunbo(nullptr, len), den) << len;
}

TEST(CArticUtilMeta, KeySignatureBody)
{
    std::uint8_t buf[2] = {};
    EXPECT_EQ(CArticUtil::SetMeter(buf, -3, 1), 2u);
    // -3 is stored as its two's complement byte, 256 - 3 = 0xFD, so the reader has to take that
    // byte as signed to get -3 back.
    EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{0xFD, 1}));
    std::int8_t sf = 0;
    std::uint8_t mode = 0;
    CArticUtil::GetMeter(buf, &sf, &mode);
    EXPECT_EQ(sf, -3);
    EXPECT_EQ(mode, 1);
    // Both variables still hold -3 and 1 from the read above, so the zeros that follow must have
    // been written by this call.
    CArticUtil::GetDefaultMeter(&sf, &mode);
    EXPECT_EQ(sf, 0);
    EXPECT_EQ(mode, 0);
}

TEST(CArticUtilMeta, TempoBodyInMicroseconds)
{
    // The bytes go highest first: 500000 is 0x07A120. Zero is raised to 1, so a written body never
    // holds a tempo of 0.
    const std::pair<std::uint32_t, Bytes> cases[] = {
        {500000, {0x07, 0xA1, 0x20}},
        {1, {0x00, 0x00, 0x01}},
        {0xFFFFFF, {0xFF, 0xFF, 0xFF}},
        {0x1000000, {0xFF, 0xFF, 0xFF}},  // limited, never wrapped to 0
        {0, {0x00, 0x00, 0x01}},
    };
    for (const auto& [us, body] : cases) {
        std::uint8_t buf[3] = {};
        EXPECT_EQ(CArticUtil::SetTempo(buf, us), 3u);
        EXPECT_EQ(Bytes(buf, buf + 3), body) << us;
    }
    const std::uint8_t body[3] = {0x0F, 0x42, 0x40};
    std::uint32_t us = 0;
    CArticUtil::GetTempo(body, &us);
    EXPECT_EQ(us, 1000000u);
    EXPECT_EQ(CArticUtil::GetDefaultTempo(), 500000u);
}

TEST(CArticUtilMeta, TempoBodyInBeatsPerMinute)
{
    struct Case {
        int beatLength, bpm;
        Bytes body;
    };
    // The stored value is 60000000 * 480 / (beat length * bpm), rounded to the nearest: 960 and
    // 120 give 250000. The dividend, 28800000000, needs more than 32 bits, and the last row drives
    // the divisor to 4294836225, beyond a signed 32-bit int, for a quotient of about 6.7, stored
    // as 7.
    const Case cases[] = {
        {480, 120, {0x07, 0xA1, 0x20}},  // 500000
        {960, 120, {0x03, 0xD0, 0x90}},  // 250000
        {240, 60, {0x1E, 0x84, 0x80}},   // 2000000
        {480, 7, {0x82, 0xCA, 0x25}},    // 8571428.57 -> 8571429
        {480, 0, {0x07, 0xA1, 0x20}},    // no bpm: the default tempo
        {0, 120, {0x07, 0xA1, 0x20}},    // no beat length: the default tempo
        {120, 1, {0xFF, 0xFF, 0xFF}},    // 240000000 limited to 3 bytes
        {65535, 65535, {0x00, 0x00, 0x07}},
    };
    for (const Case& c : cases) {
        std::uint8_t buf[3] = {};
        EXPECT_EQ(CArticUtil::SetTempo(buf, static_cast<std::uint16_t>(c.beatLength), static_cast<std::uint16_t>(c.bpm)),
                  3u);
        EXPECT_EQ(Bytes(buf, buf + 3), c.body) << c.beatLength << " " << c.bpm;
    }

    struct Read {
        Bytes body;
        int beatLength, bpm;
    };
    // Reading is the same division with the microseconds in place of the bpm: 28800000000 /
    // (1000000 * 480) = 60. One microsecond with a beat of 120 would give 240000000, so the result
    // stops at 65535.
    const Read reads[] = {
        {{0x0F, 0x42, 0x40}, 480, 60},    // 1000000 us per quarter
        {{0x0F, 0x42, 0x40}, 960, 30},
        {{0x07, 0xA1, 0x20}, 240, 240},
        {{0x00, 0x00, 0x00}, 480, 120},   // zero body
        {{0x07, 0xA1, 0x20}, 0, 120},     // zero beat length
        {{0x00, 0x00, 0x01}, 120, 65535}, // clamped into 16 bits
    };
    for (const Read& r : reads) {
        std::uint16_t bpm = 0;
        CArticUtil::GetTempo(r.body.data(), static_cast<std::uint16_t>(r.beatLength), &bpm);
        EXPECT_EQ(bpm, r.bpm) << r.beatLength;
    }
    std::uint16_t len = 0, bpm = 0;
    CArticUtil::GetDefaultTempo(&len, &bpm);
    EXPECT_EQ(len, 480);
    EXPECT_EQ(bpm, 120);
}

// Every whole bpm from 20 to 300 must come back for each beat length from 120 to 1920. It can,
// because the stored values run from 50000 to 12000000: the largest stays under the three-byte
// limit, and at the smallest a rounding error of half a microsecond shifts 300 bpm by only about
// 0.003, which rounding on the read removes.
TEST(CArticUtilMeta, GetTempoInvertsSetTempo)
{
    for (int beatLength = 120; beatLength <= 1920; ++beatLength) {
        for (int bpm = 20; bpm <= 300; ++bpm) {
            std::uint8_t buf[3] = {};
            CArticUtil::SetTempo(buf, static_cast<std::uint16_t>(beatLength), static_cast<std::uint16_t>(bpm));
            std::uint16_t back = 0;
            CArticUtil::GetTempo(buf, static_cast<std::uint16_t>(beatLength), &back);
            // ASSERT stops at the first mismatch; with about half a million pairs, EXPECT could
            // flood the log.
            ASSERT_EQ(back, bpm) << "beat length " << beatLength;
        }
    }
}

TEST(CArticUtilMeta, SetMetaCopiesIntoTaskMemory)
{
    const std::uint8_t tempo[3] = {0x07, 0xA1, 0x20};
    tagMPEVENT ev{};
    ev.type = 0x100000;
    // The type byte is put before the data and counted in the length, so three bytes of tempo make
    // a block of four.
    EXPECT_EQ(CArticUtil::SetMeta(&ev, 0x51, 3, tempo), 0);
    ASSERT_NE(ev.dataBlock.data, nullptr);
    EXPECT_EQ(ev.dataBlock.length, 4u);
    EXPECT_EQ(Bytes(ev.dataBlock.data, ev.dataBlock.data + 4), (Bytes{0x51, 0x07, 0xA1, 0x20}));
    // The record owns the block that SetMeta allocated, so it has to be released through the
    // record once the checks are done.
    MpFreeEventData(ev);

    tagMPEVENT raw{};
    raw.type = 0x10000;
    EXPECT_EQ(CArticUtil::SetMeta(&raw, 3, tempo), 0);
    ASSERT_NE(raw.dataBlock.data, nullptr);
    // The pointer must differ from the source: the block is later freed with the record, which
    // would be wrong for a stack array.
    EXPECT_NE(raw.dataBlock.data, tempo);
    EXPECT_EQ(Bytes(raw.dataBlock.data, raw.dataBlock.data + raw.dataBlock.length), (Bytes{0x07, 0xA1, 0x20}));
    MpFreeEventData(raw);

    // One zeroed record goes through all four refused calls, so the two checks at the end show
    // that none of them stored a pointer or a length.
    tagMPEVENT untouched{};
    EXPECT_EQ(CArticUtil::SetMeta(nullptr, 3, tempo), 1);
    EXPECT_EQ(CArticUtil::SetMeta(&untouched, 3, nullptr), 1);
    EXPECT_EQ(CArticUtil::SetMeta(&untouched, 0, tempo), 1);
    EXPECT_EQ(CArticUtil::SetMeta(&untouched, 0x51, 0, tempo), 1);
    EXPECT_EQ(CArticUtil::SetMeta(&untouched, 0x51, 3, nullptr), 1);
    EXPECT_EQ(untouched.dataBlock.data, nullptr);
    EXPECT_EQ(untouched.dataBlock.length, 0u);
}

// ---------------------------------------------------------------------------------------------
// Default values

TEST(CArticUtilDefaults, ControllersAndPackedParameters)
{
    // Neighbouring numbers mark where the values change: 70 and 79 give 0 but 71 and 78 give 64,
    // and 97 and 102 give 0 but 98 and 101 give 127.
    const std::pair<int, int> cont[] = {
        {0, 0},    {6, 0},    {7, 100},  {10, 64},  {11, 127}, {70, 0},  {71, 64},  {78, 64},
        {79, 0},   {91, 40},  {97, 0},   {98, 127}, {99, 127}, {100, 127}, {101, 127}, {102, 0},
        {126, 127}, {127, 0},
    };
    for (auto [c, v] : cont) EXPECT_EQ(CArticUtil::GetDefaultContVal(static_cast<std::uint8_t>(c)), v) << c;

    struct Packed {
        int kind, msb, lsb, value;
    };
    // The kind is tested first: 48 and 0 give 0 even with an MSB that has its own value under kind
    // 16. Under kind 16 the LSB matters for MSB 0, where 0 and 5 give 2 but 1 gives 64; an MSB
    // without a value of its own, such as 1 or 127, gives 64.
    const Packed packed[] = {
        {16, 0, 0, 2},   {16, 0, 5, 2},   {16, 0, 1, 64},  {16, 26, 3, 127}, {16, 29, 0, 40},
        {16, 30, 0, 0},  {16, 31, 9, 0},  {16, 1, 0, 64},  {16, 127, 0, 64}, {32, 0, 0, 0},
        {48, 26, 0, 0},  {0, 29, 0, 0},
    };
    for (const Packed& p : packed)
        EXPECT_EQ(CArticUtil::GetDefaultPackedVal(static_cast<std::uint8_t>(p.kind), static_cast<std::uint8_t>(p.msb),
                                                  static_cast<std::uint8_t>(p.lsb)),
                  p.value)
            << p.kind << " " << p.msb << " " << p.lsb;
}

// ---------------------------------------------------------------------------------------------
// System exclusive

TEST(CArticUtilSysEx, SystemParameterMessages)
{
    struct Case {
        int high, mid, low, value;
        Bytes message;  // empty: refused
    };
    // Most accepted addresses carry one data byte, the low eight bits of the value, so 0x123 is
    // sent as 0x23. Address 0 carries four bytes of four bits each, highest first: 0x1234 becomes
    // 01 02 03 04, which makes the message 11 bytes instead of 8. A high or mid address other than
    // 0 is refused even when the low one is valid.
    const Case cases[] = {
        {0, 0, 0x7E, 5, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},  // system-on message, value forced to 0
        {0, 0, 0x04, 0x123, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x23, 0xF7}},
        {0, 0, 0x7F, 0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7F, 0x00, 0xF7}},
        {0, 0, 0x00, 0x1234, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7}},
        {0, 0, 0x01, 0, {}},
        {0, 0, 0x07, 0, {}},
        {0, 0, 0x7C, 0, {}},
        {0, 0, 0x80, 0, {}},
        {1, 0, 0x7E, 0, {}},
        {0, 1, 0x7E, 0, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<std::uint8_t[]> body;
        std::uint8_t status = 0x11;
        std::uint32_t n = CArticUtil::SetSysExParam(&body, &status, static_cast<std::uint8_t>(c.high),
                                                    static_cast<std::uint8_t>(c.mid),
                                                    static_cast<std::uint8_t>(c.low), c.value);
        // The length is asserted first because the comparison below reads that many bytes from the
        // body.
        ASSERT_EQ(n, c.message.size()) << c.low;
        if (c.message.empty()) {
            // A refusal must leave both outputs alone: no buffer is allocated and the status keeps
            // its starting value.
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(status, 0x11);
            continue;
        }
        EXPECT_EQ(status, 0xF0);
        EXPECT_EQ(Bytes(body.get(), body.get() + n), c.message) << c.low;
    }
}

TEST(CArticUtilSysEx, ParameterChangeFromHexTexts)
{
    struct Case {
        const char* model;
        const char* adrs;
        const char* data;
        Bytes message;  // empty: refused
    };
    // Model and address need exactly 2 and 6 digits, and digits of either case are read. The
    // message has 7 fixed bytes plus one for each pair of data digits, so "01ff" makes 9. "12 4"
    // has an even length but is refused for the space, so the digits themselves are checked as
    // well as their count.
    const Case cases[] = {
        {"4C", "000004", "7F", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x7F, 0xF7}},
        {"4c", "08010c", "01ff", {0x43, 0x10, 0x4C, 0x08, 0x01, 0x0C, 0x01, 0xFF, 0xF7}},
        {"4", "000004", "7F", {}},
        {"4C0", "000004", "7F", {}},
        {"G0", "000004", "7F", {}},
        {"4C", "00000", "7F", {}},
        {"4C", "0000000", "7F", {}},
        {"4C", "00000G", "7F", {}},
        {"4C", "000004", "", {}},
        {"4C", "000004", "1", {}},
        {"4C", "000004", "123", {}},
        {"4C", "000004", "1G", {}},
        {"4C", "000004", "12 4", {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<std::uint8_t[]> body;
        std::uint8_t status = 0x11;
        std::uint32_t n = CArticUtil::SetSysExParam(&body, &status, c.model, c.adrs, c.data);
        ASSERT_EQ(n, c.message.size()) << c.model << " " << c.adrs << " " << c.data;
        if (c.message.empty()) {
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(status, 0x11);
            continue;
        }
        EXPECT_EQ(status, 0xF0);
        EXPECT_EQ(Bytes(body.get(), body.get() + n), c.message);
    }
}

TEST(CArticUtilSysEx, ReadingTheAddressAndValue)
{
    struct Case {
        Bytes message;
        int high, mid, low, value;  // 99: untouched
    };
    // The address is reported for any complete message, but the value only for a known parameter:
    // low address 7, or a high and mid of 2 and 1, give 0 although the data byte is 0x55. A
    // message that ends after the address leaves the address outputs alone and still sets the
    // value to 0.
    const Case cases[] = {
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 0, 0, 0x7E, 0},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x55, 0xF7}, 0, 0, 0x04, 0x55},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7D, 0x01, 0xF7}, 0, 0, 0x7D, 1},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x07, 0x55, 0xF7}, 0, 0, 0x07, 0},
        {{0x43, 0x10, 0x4C, 0x02, 0x01, 0x04, 0x55, 0xF7}, 2, 1, 0x04, 0},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x04}, 99, 99, 99, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t hi = 99, mid = 99, lo = 99;
        // Starting at 77 shows that the zeros expected for unknown and short messages are really
        // written.
        std::int32_t value = 77;
        CArticUtil::GetSysExParam(c.message.data(), static_cast<std::uint32_t>(c.message.size()), &hi, &mid, &lo,
                                  &value);
        EXPECT_EQ(hi, c.high);
        EXPECT_EQ(mid, c.mid);
        EXPECT_EQ(lo, c.low);
        EXPECT_EQ(value, c.value);
    }
    // Without a value nothing is written.
    const Bytes msg = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x55, 0xF7};
    std::uint8_t hi = 99, mid = 99, lo = 99;
    CArticUtil::GetSysExParam(msg.data(), 8, &hi, &mid, &lo, nullptr);
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(lo, 99);
}

// ---------------------------------------------------------------------------------------------
// Notes and texts

TEST(CArticUtilNotes, NoteNames)
{
    struct Case {
        int note, flag;
        const char* name;
    };
    // The octave is note / 12 - 2 and the remainder picks the letter: 127 is 10 * 12 + 7, so G in
    // octave 8. 132 would work out as a C in octave 9, so the range check has to come before the
    // name is built.
    const Case cases[] = {
        {60, 1, "C3"},    {61, 1, "C#3"},      {61, 0, "C#3(061)"}, {0, 0, "C-2(000)"}, {11, 1, "B-2"},
        {12, 1, "C-1"},   {127, 1, "G8"},      {127, 0, "G8(127)"}, {-1, 0, ""},        {128, 1, ""},
        {132, 1, ""},     {200, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CArticUtil::ConvValueToNote(c.note, c.flag), c.name) << c.note;
}

TEST(CArticUtilNotes, ReadingNoteNamesAndNumbers)
{
    struct Case {
        const char* text;
        int upper, lower;
        int result, value;  // value 999: untouched
    };
    // A text is tried as a number in C notation, so "010" is octal 8 and an empty text counts as
    // 0. Only numbers are clamped: "200" becomes 127 but "B8" gives (8 + 2) * 12 + 11 = 131, so a
    // caller has to check the range of a note name itself. Letter case is ignored, E and B take no
    // sharp, and octaves run from -2 to 8. Anything left over refuses the text, including the
    // "(061)" that ConvValueToNote adds with flag 0.
    const Case cases[] = {
        {"e#3", 127, 0, 0, 999},  {"c#-1", 127, 0, 1, 13}, {"200", 127, 0, 1, 127},  {"-5", 127, 0, 1, 0},
        {"0x10", 127, 0, 1, 16},  {"010", 127, 0, 1, 8},   {"", 127, 0, 1, 0},       {" 42", 127, 0, 1, 42},
        {"C-2", 127, 0, 1, 0},    {"C3", 127, 0, 1, 60},   {"a#3", 127, 0, 1, 70},   {"G8", 127, 0, 1, 127},
        {"B8", 127, 0, 1, 131},   {"b#3", 127, 0, 0, 999}, {"H3", 127, 0, 0, 999},   {"C9", 127, 0, 0, 999},
        {"C-3", 127, 0, 0, 999},  {"C3x", 127, 0, 0, 999}, {"C", 127, 0, 0, 999},    {"12ab", 127, 0, 0, 999},
        {"C#3(061)", 127, 0, 0, 999},
    };
    for (const Case& c : cases) {
        int value = 999;
        EXPECT_EQ(CArticUtil::ConvNoteToValue(c.text, &value, c.upper, c.lower), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Every name the writer produces reads back as its note.
    for (int note = 0; note <= 127; ++note) {
        // -1 is not a note, so a read that wrote nothing would be noticed.
        int value = -1;
        ASSERT_EQ(CArticUtil::ConvNoteToValue(CArticUtil::ConvValueToNote(note, 1), &value, 127, 0), 1) << note;
        EXPECT_EQ(value, note);
    }
}

TEST(CArticUtilTexts, MeasurePositions)
{
    struct Case {
        const char* text;
        int result;
        std::uint32_t measure, beat, tick;  // 99: untouched
    };
    // Fields are stored one by one as they are read, so after a result of 1 the earlier outputs
    // have already changed: "3/1" sets measure and beat and leaves the tick. Empty fields are
    // skipped and a fourth is ignored, but a trailing space or letter in a field ends the reading.
    const Case cases[] = {
        {"3/1/0", 0, 3, 1, 0},       {"3/1", 1, 3, 1, 99},       {"3/x/0", 1, 3, 99, 99},
        {"", 1, 99, 99, 99},         {"0x10/010/2", 0, 16, 8, 2}, {"3/-1/0", 1, 3, 99, 99},
        {"3/1/0/9", 0, 3, 1, 0},     {"3/1/0x", 1, 3, 1, 99},     {"//3//1/0", 0, 3, 1, 0},
        {"3 /1/0", 1, 99, 99, 99},
    };
    for (const Case& c : cases) {
        const CExString text(c.text);
        std::uint32_t m = 99, b = 99, t = 99;
        EXPECT_EQ(CArticUtil::GetMeas(text, &m, &b, &t), c.result) << c.text;
        EXPECT_EQ(m, c.measure) << c.text;
        EXPECT_EQ(b, c.beat) << c.text;
        EXPECT_EQ(t, c.tick) << c.text;
        // The text must come through the splitting unchanged, since the parameter is const.
        EXPECT_EQ(text, c.text);
    }
}

TEST(CArticUtilTexts, DoubleQuotes)
{
    // A single quote character cannot serve as both opening and closing quote, so it is refused
    // and kept, while a pair with nothing between becomes an empty text with result 0.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"\"abc\"", 0, "abc"}, {"\"\"", 0, ""}, {"\"", 1, "\""}, {"abc", 1, "abc"}, {"\"abc", 1, "\"abc"}, {"", 1, ""},
    };
    for (const auto& [in, result, out] : cases) {
        CExString s(in);
        EXPECT_EQ(CArticUtil::EraseDQ(s), result) << in;
        EXPECT_EQ(s, out) << in;
    }
    CExString s("4C");
    EXPECT_EQ(CArticUtil::AddDQ(s), 0);
    EXPECT_EQ(s, "\"4C\"");
}

TEST(CArticUtilTexts, AddTailStr)
{
    qv::StringList src;
    src.AddTail("a");
    src.AddTail("b");
    qv::StringList dst;
    dst.AddTail("x");
    EXPECT_EQ(CArticUtil::AddTailStr(src, dst, 0), 0);
    EXPECT_EQ(std::vector<std::string>(dst.begin(), dst.end()), (std::vector<std::string>{"x", "a", "b"}));
    EXPECT_EQ(CArticUtil::AddTailStr(src, dst, 1), 0);
    EXPECT_EQ(std::vector<std::string>(dst.begin(), dst.end()), (std::vector<std::string>{"a", "b"}));
    // Source and target are the same list here. Only the two lines present at the start may be
    // copied; following the list to its moving end would never finish.
    CArticUtil::AddTailStr(dst, dst, 0);
    EXPECT_EQ(std::vector<std::string>(dst.begin(), dst.end()), (std::vector<std::string>{"a", "b", "a", "b"}));
}

// ---------------------------------------------------------------------------------------------
// Library folder and files

class CArticUtilFiles : public ::testing::Test {
protected:
    // The library folder is shared by the process, so the current one is kept for TearDown before
    // a test sets its own.
    void SetUp() override
    {
        saved_ = CArticUtil::GetLibPath();
        // The process id in the name keeps test runs at the same time from deleting each other's
        // files.
        root_ = fs::temp_directory_path() / ("qv_util_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Lib");
    }
    void TearDown() override
    {
        CArticUtil::SetLibPath(saved_.c_str());
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Binary mode keeps the line ends exactly as given, and the stream closes on return, so the
    // bytes are in the file before the next call reads it.
    void Write(const fs::path& p, const std::string& bytes)
    {
        std::ofstream f(p, std::ios::binary);
        f << bytes;
    }
    qv::ByteString saved_;
    fs::path root_;
};

TEST_F(CArticUtilFiles, LibFullPath)
{
    CArticUtil::SetLibPath("C:\\Prog\\Lib\\");
    EXPECT_EQ(CArticUtil::GetLibPath(), "C:\\Prog\\Lib\\");
    // A drive needs a letter, a colon and something after it. "c:" alone and "1:x.mid" therefore
    // count as plain names and get the folder in front.
    EXPECT_EQ(CArticUtil::GetLibFullPath("c:x.mid"), "c:x.mid");
    EXPECT_EQ(CArticUtil::GetLibFullPath("vib3-g02.mid"), "C:\\Prog\\Lib\\vib3-g02.mid");
    EXPECT_EQ(CArticUtil::GetLibFullPath("c:"), "C:\\Prog\\Lib\\c:");
    EXPECT_EQ(CArticUtil::GetLibFullPath("1:x.mid"), "C:\\Prog\\Lib\\1:x.mid");

    CArticUtil::SetLibPath("/opt/q/Lib");
    // The added separator is a backslash even after a folder written with slashes, but a folder
    // already ending in "/" gets none. Code that opens such a path has to cope with mixed
    // separators, as FindLibFile does.
    EXPECT_EQ(CArticUtil::GetLibFullPath("a.mid"), "/opt/q/Lib\\a.mid");
    CArticUtil::SetLibPath("/opt/q/Lib/");
    EXPECT_EQ(CArticUtil::GetLibFullPath("a.mid"), "/opt/q/Lib/a.mid");
    // A full path of this platform is used as it is.
    EXPECT_EQ(CArticUtil::GetLibFullPath("/home/u/a.mid"), "/home/u/a.mid");
    // A folder ending in a two-byte character whose second byte is 0x5C still needs a separator.
    CArticUtil::SetLibPath("/opt/\x95\x5C");
    EXPECT_EQ(CArticUtil::GetLibFullPath("a.mid"), "/opt/\x95\x5C\\a.mid");

    // A null folder becomes the empty one, and then the name stays bare; a separator in front
    // would turn it into another path.
    CArticUtil::SetLibPath(nullptr);
    EXPECT_EQ(CArticUtil::GetLibPath(), "");
    EXPECT_EQ(CArticUtil::GetLibFullPath("a.mid"), "a.mid");
}

TEST_F(CArticUtilFiles, LoadStrFile)
{
    // The file is stored as "Inc.TXT" and asked for below as "inc.txt" behind a backslash, so
    // loading works only if the path is resolved without regard to letter case. The text mixes
    // both kinds of line end; the empty line counts, and the final line end starts no further
    // line.
    Write(root_ / "Lib" / "Inc.TXT", "line1\r\n\r\nline 3\n");
    CArticUtil::SetLibPath(((root_ / "Lib").string() + "\\").c_str());

    qv::StringList lines;
    // The old entry shows that the list is emptied before the new lines are added.
    lines.AddTail("old");
    EXPECT_EQ(CArticUtil::LoadStrFile(CArticUtil::GetLibFullPath("inc.txt"), lines), 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
              (std::vector<std::string>{"line1", "", "line 3"}));

    // The list is emptied for a missing file too, so after a result of 1 the caller's former lines
    // are gone.
    EXPECT_EQ(CArticUtil::LoadStrFile((root_ / "missing.txt").string(), lines), 1);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(CArticUtil::LoadStrFile("", lines), 1);  // no name: nothing exists

    lines.AddTail("old");
    // The result tells only whether the path exists: a folder gives 0 with no lines, so 0 does not
    // promise any content.
    EXPECT_EQ(CArticUtil::LoadStrFile((root_ / "Lib").string(), lines), 0);  // exists, cannot be read
    EXPECT_TRUE(lines.IsEmpty());
}

TEST_F(CArticUtilFiles, FindLibFileIgnoresTheLetterCaseOfLibraryNames)
{
    Write(root_ / "Lib" / "vib3-g02.mid", "x");
    fs::create_directories(root_ / "Lib" / "Sub");
    Write(root_ / "Lib" / "Sub" / "GlisDn.mid", "x");
    Write(root_ / "Other.mid", "x");
    const std::string lib = (root_ / "Lib").string();
    CArticUtil::SetLibPath((lib + "\\").c_str());
    const std::string root = root_.string();
    struct Case {
        std::string path;
        int result;
        std::string found;
    };
    // The rows follow the order of the search: the path as it stands, a name below the library
    // folder in other letter case, the same through a subfolder, and a file outside the library
    // matched in its own folder. The found path has forward slashes and the spelling on disk.
    const Case cases[] = {
        {lib + "/vib3-g02.mid", 0, lib + "/vib3-g02.mid"},
        {CArticUtil::GetLibFullPath("Vib3-G02.MID"), 0, lib + "/vib3-g02.mid"},
        {CArticUtil::GetLibFullPath("sub\\glisdn.mid"), 0, lib + "/Sub/GlisDn.mid"},
        {root + "/other.MID", 0, root + "/Other.mid"},
        {CArticUtil::GetLibFullPath("vib4-g02.mid"), 1, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        qv::ByteString found;
        EXPECT_EQ(CArticUtil::FindLibFile(c.path, &found), c.result);
        // After a result of 1 the found text is not looked at, so its content in that case is not
        // part of what is checked.
        if (c.result == 0) {
            EXPECT_EQ(found, c.found);
        }
    }
    // The file exists, but with nowhere to put the path the answer is 1.
    EXPECT_EQ(CArticUtil::FindLibFile(lib + "/vib3-g02.mid", nullptr), 1);
}

// ---------------------------------------------------------------------------------------------
// Wide texts

TEST(CArticUtilWide, GetMultiByteStringKeepsTwoByteCharactersWhole)
{
    EXPECT_EQ(CArticUtil::GetMultiByteString(nullptr), "");
    EXPECT_EQ(CArticUtil::GetMultiByteString(L"Port 1"), "Port 1");
    EXPECT_EQ(CArticUtil::GetMultiByteString(L"\u97F3\u6E90"), qv::Cp932::FromUtf8("音源"));

    // The limit counts bytes, and each "a" takes one, so 300 characters are cut to 260.
    EXPECT_EQ(CArticUtil::GetMultiByteString(std::wstring(300, L'a').c_str()), std::string(260, 'a'));

    // 1 + 130 x 2 bytes: the cut comes before the character that would cross 260 bytes.
    std::wstring mixed = L"a" + std::wstring(130, L'\u97F3');
    // The "a" and 129 two-byte characters make 1 + 258 = 259 bytes. The next character would need
    // bytes 260 and 261, so it is dropped whole and one byte of the limit stays unused.
    qv::ByteString cut = CArticUtil::GetMultiByteString(mixed.c_str());
    EXPECT_EQ(cut.size(), 259u);
    EXPECT_EQ(cut, qv::Cp932::FromWide(L"a" + std::wstring(129, L'\u97F3')));

    // Here 130 characters fill the 260 bytes exactly, so the last one must be kept and only the
    // "b" is lost.
    std::wstring even = std::wstring(130, L'\u97F3') + L"b";
    EXPECT_EQ(CArticUtil::GetMultiByteString(even.c_str()).size(), 260u);
}

TEST(CArticUtilWide, SetMultiByteStringStaysInsideTheBuffer)
{
    // The default capacity is 261, for 260 characters and the terminator. The array has one
    // element more, whose "#" shows any write past the end.
    wchar_t buf[CArticUtil::kMultiByteMax + 2];
    std::fill(std::begin(buf), std::end(buf), L'#');
    CArticUtil::SetMultiByteString(std::string(300, 'x'), buf);
    EXPECT_EQ(std::wstring(buf), std::wstring(260, L'x'));
    EXPECT_EQ(buf[CArticUtil::kMultiByteMax + 1], L'#');

    CArticUtil::SetMultiByteString(qv::Cp932::FromUtf8("音源A"), buf);
    EXPECT_EQ(std::wstring(buf), L"\u97F3\u6E90A");

    wchar_t small[3] = {L'#', L'#', L'#'};
    // A capacity of 2 leaves room for one character and the terminator; the third element must
    // keep its mark.
    CArticUtil::SetMultiByteString("abcdef", small, 2);
    EXPECT_EQ(std::wstring(small), L"a");
    EXPECT_EQ(small[2], L'#');
}

// ---------------------------------------------------------------------------------------------
// Document registry

TEST(CArticUtilDocuments, RegistryComesAndGoes)
{
    // The integers only lend their addresses: the registry compares pointers.
    int docA = 0, docB = 0, wndA = 0, wndA2 = 0, wndB = 0;
    // The registry belongs to the process, so this holds only while every other test in the
    // program leaves it empty.
    EXPECT_EQ(CArticUtil::GetDocumentCount(), 0);
    EXPECT_EQ(CArticUtil::IsDocument(&docA), 0);

    CArticUtil::AddDocument(&docA, &wndA);
    CArticUtil::AddDocument(&docB, &wndB);
    // Adding a document again stores a second pair and does not replace the first, so the count
    // becomes 3.
    CArticUtil::AddDocument(&docA, &wndA2);
    EXPECT_EQ(CArticUtil::GetDocumentCount(), 3);
    EXPECT_EQ(CArticUtil::IsDocument(&docB), 1);
    void* wnd = nullptr;
    // GetProc returns the window and writes the same pointer to the output; with two pairs for a
    // document the one added first is found.
    EXPECT_EQ(CArticUtil::GetProc(&docA, &wnd), &wndA);
    EXPECT_EQ(wnd, &wndA);

    // One call removes one pair, the oldest, so a document added twice stays registered with its
    // second window until it is removed again.
    CArticUtil::RemoveDocument(&docA);
    EXPECT_EQ(CArticUtil::GetProc(&docA, &wnd), &wndA2);
    CArticUtil::RemoveDocument(&docA);
    EXPECT_EQ(CArticUtil::IsDocument(&docA), 0);
    EXPECT_EQ(CArticUtil::GetProc(&docA, &wnd), nullptr);
    // For a document that is not registered the output is set to null, not left with the window of
    // the earlier call.
    EXPECT_EQ(wnd, nullptr);
    CArticUtil::RemoveDocument(&docB);
    EXPECT_EQ(CArticUtil::GetDocumentCount(), 0);
}

} // namespace
