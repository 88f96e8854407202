#include "tools/LibPhrases.h"

#include "work/CArticFileIO.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace qvtools {
namespace {

constexpr std::int64_t kQuarter = 480;
constexpr std::int64_t kPointStep = 10;   // curves carry a point every 10 ticks
constexpr std::uint32_t kTempo = 500000;  // microseconds per quarter: 120 BPM

// A bend of the given semitones at a bend range of range semitones, rounded half away from zero.
int Bend(double semitones, int range)
{
    return static_cast<int>(std::clamp<long>(std::lround(semitones * 8192.0 / range), -8192, 8191));
}

LibEvent Pb(std::int64_t t, int value) { return {t, 0xE0, 0, value}; }
LibEvent Note(std::int64_t t, std::uint8_t key, int velocity, std::int64_t gate) { return {t, 0x90, key, velocity, gate}; }
LibEvent Text(std::int64_t t, const char* text) { return {t, 0xFF, 0, 0, 0, text}; }

// f(t) sampled every 10 ticks over [0, length].
template <class F>
std::vector<LibEvent> PbCurve(std::int64_t length, F f)
{
    std::vector<LibEvent> out;
    for (std::int64_t t = 0; t <= length; t += kPointStep) out.push_back(Pb(t, f(t)));
    return out;
}

// One quarter of a sine vibrato, peak in cents at bend range 2; the quarter holds whole cycles,
// so it starts and ends at 0 rising and a repeat continues the wave.
std::vector<LibEvent> Vibrato(int cyclesPerQuarter, int cents)
{
    return PbCurve(kQuarter, [=](std::int64_t t) {
        const double phase = 2.0 * std::numbers::pi * cyclesPerQuarter * static_cast<double>(t) / kQuarter;
        return Bend(cents / 100.0 * std::sin(phase), 2);
    });
}

// Five semitone steps down at bend range 12, accelerating: the nearest semitone of a fall of
// 5 (t / 480)^2 semitones, so step k comes at 480 sqrt((k - 0.5) / 5); the last step is held
// to the end of the quarter, which marks the template's length.
std::vector<LibEvent> FallFiveSemitones()
{
    constexpr int kSteps = 5;
    std::vector<LibEvent> out{Pb(0, 0)};
    for (int k = 1; k <= kSteps; ++k) {
        const auto t = std::lround(kQuarter * std::sqrt((k - 0.5) / kSteps));
        out.push_back(Pb(t, Bend(-k, 12)));
    }
    out.push_back(Pb(kQuarter, Bend(-kSteps, 12)));
    return out;
}

// Controller 11 from the centre 64 down to 0 in a quarter, concave: 64 (1 - (t / 480)^2), a
// point every 10 ticks where the value changes, and the end.
std::vector<LibEvent> ExpressionGlide()
{
    std::vector<LibEvent> out;
    for (std::int64_t t = 0; t <= kQuarter; t += kPointStep) {
        const double x = static_cast<double>(t) / kQuarter;
        const int v = static_cast<int>(std::lround(64.0 * (1.0 - x * x)));
        if (out.empty() || out.back().value != v || t == kQuarter) out.push_back({t, 0xB0, 11, v});
    }
    return out;
}

// A shake of +-2 semitones at bend range 12, 7 cycles per second at 120 BPM (7 in two
// quarters): a sine doubled and clipped, so it sits at the peaks two thirds of the time.
std::vector<LibEvent> Shake()
{
    constexpr int kCycles = 7;
    constexpr std::int64_t kLength = 2 * kQuarter;
    return PbCurve(kLength, [](std::int64_t t) {
        const double phase = 2.0 * std::numbers::pi * kCycles * static_cast<double>(t) / kLength;
        return Bend(2.0 * std::clamp(2.0 * std::sin(phase), -1.0, 1.0), 12);
    });
}

// Eight sixteenths of key 60, accented on the beats and less on the eighths, then "EOD" where
// the ninth would start. The tremolo plays the first note once and repeats from the second.
std::vector<LibEvent> Tremolo16()
{
    constexpr std::int64_t kSixteenth = kQuarter / 4;
    constexpr int kVelocity[8] = {100, 80, 88, 80, 96, 80, 88, 80};
    std::vector<LibEvent> out;
    for (int i = 0; i < 8; ++i) out.push_back(Note(i * kSixteenth, 60, kVelocity[i], kSixteenth - 20));
    out.push_back(Text(8 * kSixteenth, "EOD"));
    return out;
}

// Five down-strokes a sixteenth apart: each a 60 (the lower half of the chord) and 20 ticks
// later a 67 (the upper half), both ringing to the next stroke; the opening and the closing
// stroke are the strongest, the upper half 6 softer. "EOD" where a sixth stroke would start.
std::vector<LibEvent> Rasgueado()
{
    constexpr std::int64_t kStroke = kQuarter / 4;
    constexpr std::int64_t kSweep = 20;
    constexpr int kVelocity[5] = {100, 86, 90, 94, 104};
    std::vector<LibEvent> out;
    for (int i = 0; i < 5; ++i) {
        out.push_back(Note(i * kStroke, 60, kVelocity[i], kStroke));
        out.push_back(Note(i * kStroke + kSweep, 67, kVelocity[i] - 6, kStroke - kSweep));
    }
    out.push_back(Text(5 * kStroke, "EOD"));
    return out;
}

// A turn in a quarter: upper neighbour (62), the note (60), lower neighbour (59) as 32nds, then
// the note held to the end of the quarter.
std::vector<LibEvent> Turn()
{
    constexpr std::int64_t k32nd = kQuarter / 8;
    return {Note(0, 62, 96, k32nd), Note(k32nd, 60, 84, k32nd), Note(2 * k32nd, 59, 84, k32nd),
            Note(3 * k32nd, 60, 92, kQuarter - 3 * k32nd)};
}

std::unique_ptr<CArticWrkEvnt> Meta(std::int64_t t, std::uint8_t type, const std::uint8_t* data, std::uint32_t len)
{
    auto e = std::make_unique<CArticWrkEvnt>();
    e->SetStatus(0xFF);
    e->SetTime(t, 0);
    e->SetMeta(type, data, len);
    return e;
}

std::unique_ptr<CArticWrkEvnt> MakeEvent(const LibEvent& ev)
{
    if (ev.status == 0xFF)
        return Meta(ev.tick, 0x01, reinterpret_cast<const std::uint8_t*>(ev.text),
                    static_cast<std::uint32_t>(std::strlen(ev.text)));
    auto e = std::make_unique<CArticWrkEvnt>();
    e->SetStatus(ev.status);
    e->SetTime(ev.tick, 0);
    if (ev.status == 0xE0) {
        const int u = ev.value + 8192;
        e->SetPost1(static_cast<std::uint8_t>(u & 0x7F));
        e->SetPost2(static_cast<std::uint8_t>(u >> 7));
    } else {
        e->SetPost1(ev.key);
        e->SetPost2(static_cast<std::uint8_t>(ev.value));
        if (ev.status == 0x90) e->SetGateTime(ev.gate);
    }
    return e;
}

} // namespace

const std::vector<LibPhrase>& LibPhrases()
{
    static const std::vector<LibPhrase> phrases = {
        {"GlisDn.mid", true, ExpressionGlide()},
        {"Sdn5nt.mid", true, FallFiveSemitones()},
        {"vib3-g02.mid", true, Vibrato(3, 20)},
        {"vib3-g03.mid", true, Vibrato(3, 30)},
        {"vib4-g02.mid", true, Vibrato(4, 20)},
        {"trm16.mid", false, Tremolo16()},
        {"rasg.mid", false, Rasgueado()},
        {"shake.mid", false, Shake()},
        {"turn.mid", false, Turn()},
    };
    return phrases;
}

bool WriteLibPhrases(const std::string& folder)
{
    static const std::uint8_t kTempoBytes[3] = {kTempo >> 16, (kTempo >> 8) & 0xFF, kTempo & 0xFF};
    for (const LibPhrase& phrase : LibPhrases()) {
        std::vector<std::unique_ptr<CArticWrkEvnt>> events;
        events.push_back(Meta(0, 0x51, kTempoBytes, 3));
        for (const LibEvent& ev : phrase.events) events.push_back(MakeEvent(ev));
        CArticFileIO::EvntList list;
        for (const auto& e : events) list.AddTail(e.get());
        CArticFileIO io;
        io.SetEvntList(&list);
        if (io.Save(folder + "/" + phrase.name) != 1) return false;
    }
    return true;
}

} // namespace qvtools
