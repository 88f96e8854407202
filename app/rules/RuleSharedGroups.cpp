#include "rules/RuleSharedGroups.h"

#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>

using namespace ruleLayer;

namespace {

bool isGuitar(const ScriptInfo& s) { return s.voiceType >= 0 && s.voiceType <= 8; }

// Rule global holding the start of the last breath + 1 (0: none yet).
constexpr int kBreathGlobal = 21;

// ---- Phrase-file vibrato ------------------------------------------------------------------------

// What a family's vibrato pastes: the file (at 20 cents and bend range 2, or the guitar's own
// depth), the value scale, the onset delay and the attack, the shortest note (in G and in ms).
struct Vibrato {
    const char* name;
    const char* file;
    int mag;          // percent of the file's depth
    int minG8;        // shortest note, eighths of G
    int minMs;        // and in ms
    int delayMs;
    int attackMs;
    int attackPct;    // > 0: the attack is this percent of the note instead (100: half the note below 80 bpm)
    bool topOnly;     // the top note of a chord or a single note
    int spread;       // depth varied by the note's hash, +-percent
    int slowPct = 100;  // the file's time scale beyond the tempo's, percent (above 100: slower)
    bool singleOnly = false;  // single notes with no held note before them
    bool tiedOn = false;      // also a note the ties join to the next one (its vibrato runs to the join)
};

struct VibratoRow : RowHead {
    int lo8, hi8;  // length band, eighths of G (hi8 0: open)
    int reg;       // -1 any, 0 below key 60, 1 from 60
};

// Rows by length band (eighths of G, hi 0: no bound) and register (-1 any, 0 below 60, 1 from 60).
SetGroup vibratoGroup(const Vibrato& v, const std::vector<std::array<int, 3>>& bands)
{
    std::vector<VibratoRow> rows;
    for (const auto& [lo, hi, reg] : bands) {
        VibratoRow r{{v.name}, std::max(lo, v.minG8), hi, reg};
        // Any register: a step up from the phrase's note before, no leap a scoop would take.
        r.trigger.key = reg == 0 ? 52 : reg == 1 ? 69 : 62;
        r.trigger.dur = std::max(lo, v.minG8) * 480 / 8 + 10;
        r.trigger.dur = std::max(r.trigger.dur, v.minMs + 10);
        r.trigger.velo = 70;  // below the loud notes the scoops and attack rows take
        rows.push_back(r);
    }
    const QByteArray title = QByteArray("phrase-file vibrato \"") + v.file + "\" by length and register";
    return group<VibratoRow>(title, rows, [v](UnitWriter& w, const ScriptInfo&, const VibratoRow& r) {
        if (r.reg >= 0) {
            const QByteArray bit2 = bitOf(w, "_thisEvnt", 7, kUpper);
            require(w, bit2, r.reg);
        }
        requireDurBand(w, r.lo8, r.hi8);
        if (v.topOnly) requireTop(w, "_thisEvnt");
        requireAlone(w, "_thisEvnt");
        if (v.singleOnly) {
            // A single note that no earlier note is still sounding into.
            requireChordSize(w, "_thisEvnt", 1);
            const QByteArray held = srch::HarmoWrkPre(w, "_thisEvnt", kTieGap);
            const QByteArray value = w.val("1 - " + held);
            w.breakIfZero(value);
        }
        // A note or chord whose pitch another row already curves keeps that curve alone.
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        for (const QByteArray& e : {QByteArray("_thisEvnt"), head})
            for (int bit : {kCurveStart, kCurveEnd, kVibrato}) requireFree(w, e, bit);
        // Not a note the ties will join to the next Line note of its key (guitars play through
        // the join: their vibrato runs on the first note to it).
        if (!v.tiedOn) {
            const QByteArray ties = tiesToNext(w);
            const QByteArray value2 = w.val("1 - " + operand(ties));
            w.breakIfZero(value2);
        }
        const QByteArray shortest = w.call1("MsToTicks", {num(v.minMs)});
        requireAtMost(w, shortest, "_thisEvnt.Dur");
        const QByteArray delay = w.call1("MsToTicks", {num(v.delayMs)});
        const QByteArray isMore = more(w, "_thisEvnt.Dur", delay);
        w.breakIfZero(isMore);
        const QByteArray file = w.str(v.file);
        const QByteArray size = srch::GetSmfSize(w, file);
        const QByteArray isMore2 = more(w, size, "0");
        w.breakIfZero(isMore2);
        const QByteArray bpm = w.outVal(), timeMag = w.outVal();
        srch::MstrTempo(w, "_thisEvnt.Time", outVar(bpm));
        const QByteArray value3 = w.val(bpm + " * " + num(v.slowPct) + " / 120");
        srch::Lim(w, value3, 50, 1000, outVar(timeMag));
        QByteArray attack = w.call1("MsToTicks", {num(v.attackMs)});
        if (v.attackPct == 100) {
            const QByteArray ballad = more(w, "81", bpm);
            const QByteArray half = w.outVal(), chosen = w.outVal();
            const QByteArray value4 = w.val("_thisEvnt.Dur / 2");
            srch::Int(w, value4, outVar(half));
            srch::SelSw(w, ballad, attack, half, outVar(chosen));
            attack = chosen;
        } else if (v.attackPct > 0) {
            const QByteArray part = w.outVal();
            const QByteArray value5 = w.val("_thisEvnt.Dur * " + num(v.attackPct) + " / 100");
            srch::Int(w, value5, outVar(part));
            attack = part;
        }
        // The window ends 10 ticks before the note does, clear of the restore at the next note.
        const QByteArray end = w.val("_thisEvnt.Dur - 10");
        const QByteArray isMore3 = more(w, end, delay);
        w.breakIfZero(isMore3);
        // The depth varies by the note's hash, never by the engine's clock-seeded draw: one song
        // and one setting give one bend.
        QByteArray mag = num(v.mag);
        if (v.spread > 0) {
            const QByteArray h = w.call1("Hash", {"11"});
            mag = w.outVal();
            const QByteArray value6 = w.val(num(v.mag) + " * (" + num(100 - v.spread) + " + (" + h + " * " + num(2 * v.spread) + " / 10)) / 100");
            srch::Int(w, value6, outVar(mag));
        }
        claim(w, "_thisEvnt", kVibrato);
        w.prob("1");
        expc::FileSmfContPbEg2(w, notes({"_thisEvnt"}), file, 18, delay, end, mag, attack, 0, timeMag, 0, 10);
    });
}

// Mag for a vibrato of `cents` from a file of 20 cents at bend range 2, at bend range R.
int centsMag(int cents, int range) { return std::max(1, 10 * cents / std::max(1, range)); }

// The family's vibrato, or none.
bool familyVibrato(const ScriptInfo& s, Vibrato* out, int spread)
{
    const int t = s.voiceType;
    const int range = s.pbRange;
    if (isGuitar(s)) {
        // Nylon, jazz, mandolin and ukulele the gentle file, steel and clean the wide one,
        // overdrive and distortion the nervous one; the files' own depth at R_ref 2.
        const char* file = (t == 4 || t == 5) ? "vib4-g02.mid" : (t == 1 || t == 2 || t == 3) ? "vib3-g03.mid" : "vib3-g02.mid";
        // The nervous file's 8 Hz runs at 7 Hz, the fastest a player's vibrato goes.
        *out = {"Vib1", file, 100 * 2 / std::max(1, range), 16, 400, 180, 300, 0, true, spread, (t == 4 || t == 5) ? 114 : 100};
        out->tiedOn = true;
        // A single note: a strum spreads a chord's members apart, out from under its top's curve.
        out->singleOnly = true;
        return true;
    }
    if (t == 9 || t == 12 || s.displayName.contains("Fretless")) {
        *out = {"Vib1", "vib3-g02.mid", centsMag(15, range), 24, 600, 250, 300, 0, true, spread};
        return true;
    }
    if (t == 14 && s.displayName.contains("Adlib")) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 350, 300, 0, true, spread};
        out->singleOnly = true;
        return true;
    }
    if (t == 15) {
        *out = {"BrassVib", "vib3-g02.mid", centsMag(12, range), 24, 800, 400, 300, 0, true, spread};
        return true;
    }
    if (t == 16) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(25, range), 16, 600, 300, 300, 100, true, spread};
        return true;
    }
    if (t == 17) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(30, range), 16, 600, 250, 300, 60, true, spread};
        return true;
    }
    if (t == 18) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 300, 300, 0, true, spread};
        return true;
    }
    return false;
}

} // namespace

std::vector<std::array<int, 3>> guitarVibratoBands(const ScriptInfo& info, bool every)
{
    std::vector<std::array<int, 3>> bands = {{16, 32, 0}, {32, 64, 0}, {64, 128, 0}, {128, 0, 0},
                                             {16, 32, 1}, {32, 64, 1}, {64, 128, 1}, {128, 0, 1}};
    if (every) return bands;
    if (!isGuitar(info) || info.compact) return {};
    // The mandolin plays its long low notes as tremolo strokes (the rhythm rows): vibrato on
    // the upper register only.
    if (info.voiceType == 7)
        bands.erase(std::remove_if(bands.begin(), bands.end(), [](const std::array<int, 3>& b) { return b[2] == 0; }),
                    bands.end());
    return bands;
}

SetGroup vibratoBandRows(const ScriptInfo& info, const std::vector<std::array<int, 3>>& bands, int spread)
{
    Vibrato v;
    if (!familyVibrato(info, &v, spread)) return {};
    return vibratoGroup(v, bands);
}

SetGroup familyVibratoRows(const ScriptInfo& info)
{
    Vibrato v;
    if (info.compact || !familyVibrato(info, &v, kVibratoDepthSpread)) return {};
    if (isGuitar(info)) return vibratoGroup(v, guitarVibratoBands(info, false));
    // Trumpet and tenor sax: one row over every length (their songs hold few free long notes).
    if (info.voiceType == 16 || info.voiceType == 17) return vibratoGroup(v, {{v.minG8, 0, -1}});
    // Two length bands from the family's shortest note.
    return vibratoGroup(v, {{v.minG8, v.minG8 * 2, -1}, {v.minG8 * 2, 0, -1}});
}

SetGroup vibratoFileGroup(const ScriptInfo& info)
{
    // The families whose style songs hold free long notes; the brass section and the Adlib choir
    // have none, so they get no rows.
    const int t = info.voiceType;
    const bool trumpet = info.name == "65";
    const bool sax = info.name == "83_1" || info.name == "83_2";
    const bool popVocal = t == 18;
    const bool fretlessBass = t == 12;  // its slides and glides leave its held notes alone
    if (!isGuitar(info) && !trumpet && !sax && !popVocal && !fretlessBass) return {};
    return familyVibratoRows(info);
}

// ---- Chord release alignment and fermata ----------------------------------------------------------

namespace {

struct ReleaseAlignRow : RowHead {
    int tolerance;  // members ending within G / tolerance of the chord's latest end
};

struct FermataRow : RowHead {
    int tempoPct;   // the fermata's tempo, percent
    int beats;      // the chord's least length, beats
};

// The member of the current note's chord that ends last (its own end); the set stops when there
// is none. The members stay in the shared array, sorted by their ends.
WriterResult chordMemberEndingLast(UnitWriter& w)
{
    const QByteArray chord = w.outAry(), count = w.outVal();
    srch::GetChord(w, "_thisEvnt", outVar(chord), outVar(count));
    srch::ClrAllArrayEvnt(w);
    const QByteArray put = w.outVal(), byEnd = w.outVal();
    srch::PutArrayEvntAry(w, chord, outVar(put));
    srch::SortArrayEvntType(w, 9, outVar(byEnd));
    const QByteArray last = srch::GetArrayEvnt(w, 0);
    const QByteArray isLast = srch::IsEvnt(w, last);
    w.breakIfZero(isLast);
    return last;
}

} // namespace

// Chord members that end within G/8 of the chord's latest end (its members' own ends, or the
// head's planned end where a decision lengthened or shortened the head) are held to that end.
SetGroup releaseAlignGroup(const ScriptInfo& info)
{
    // Bowed strings, choir and pop vocal: the sustained voices whose chords are held.
    const bool serves = (info.voiceType == 13 || info.voiceType == 14 || info.voiceType == 18) && !info.compact;
    if (!serves) return {};
    ReleaseAlignRow r{{"ReleaseAlign"}, 8};
    r.trigger.dur = 440;  // a member ending 40 ticks before the head of its chord
    return planGroup<ReleaseAlignRow>("chord release alignment", {r}, [](UnitWriter& w, const ScriptInfo&, const ReleaseAlignRow& row) {
        // Chord size from the context slot (low four bits).
        const QByteArray size = w.outVal();
        const QByteArray slot = slotOf(w, "_thisEvnt", 7);
        srch::Rem(w, slot, 16, outVar(size));
        const QByteArray isMore = more(w, size, "1");
        w.breakIfZero(isMore);
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray is = srch::IsEvnt(w, head);
        w.breakIfZero(is);
        // The latest own end among the members.
        const QByteArray last = chordMemberEndingLast(w);
        const QByteArray lastEnd = w.val(last + ".Time + " + last + ".Dur");
        const QByteArray gate2 = plannedGate(w, head);
        const QByteArray headEnd = w.val(head + ".Time + " + gate2);
        const QByteArray target = srch::SelType(w, 0, headEnd, lastEnd);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray diff = w.val(target + " - _thisEvnt.Time - " + gate);
        const QByteArray grp = safeGrp(w);
        const QByteArray g8 = w.val(grp + " / " + num(row.tolerance));
        requireRange(w, diff, "1", g8);
        const QByteArray value = w.val(target + " - _thisEvnt.Time");
        w.call("PutGate", {value});
        w.prob("1");
    });
}

// A fermata over the song's last chord (held at least two beats): the tempo slows to 85 % for the
// chord's length. The tempo is the song's, so the chord must end the song: no note of any track
// starts after the chord's last member starts or sounds past its longest member's end (the
// song's end, CArticSrchMstrSongEnd), and a part that ends while others play on gets none. Channels
// convert one after another, so a channel whose part ends where an earlier one already left a
// tempo event (within the last two bars, or anywhere after them) adds none, and one fermata is
// never stretched twice.
SetGroup fermataGroup(const ScriptInfo& info)
{
    if (info.compact || (info.voiceType != 13 && info.voiceType != 14)) return {};
    FermataRow r{{"Fermata"}, 85, 2};
    r.trigger.dur = 960;
    r.trigger.gap = 99999;
    // It fires only on the song's last chord, which no phrase of a single row's trigger is: like
    // the commits, it may stay silent on such fixtures (most style songs end on one).
    r.needsPlan = true;
    return group<FermataRow>("fermata on the last chord", {r}, [](UnitWriter& w, const ScriptInfo&, const FermataRow& row) {
        // The last Line note: no next one.
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        require(w, slot, ruleLayer::kNone);
        requireHeadWithKey(w);
        // Two beats of the meter in force (a quarter beat where none is known).
        const QByteArray meter = w.outVal(), pow = w.outVal(), den = w.outVal();
        srch::MstrMeter(w, "_thisEvnt.Time", outVar(meter), outVar(pow));
        srch::Pow(w, 2, pow, outVar(den));
        const QByteArray known = more(w, meter, "0");
        const QByteArray beat = w.outVal();
        const QByteArray value = w.val("1920 / " + den);
        srch::SelSw(w, known, 480, value, outVar(beat));
        const QByteArray value2 = w.val(beat + " * " + num(row.beats) + " - 1");
        const QByteArray isMore = more(w, "_thisEvnt.Dur", value2);
        w.breakIfZero(isMore);
        // The chord's last start and latest end against the song's.
        const QByteArray longest = chordMemberEndingLast(w);
        const QByteArray chordEnd = w.val(longest + ".Time + " + longest + ".Dur");
        const QByteArray byStart = w.outVal();
        srch::SortArrayEvntType(w, 3, outVar(byStart));
        const QByteArray latest = srch::GetArrayEvnt(w, 0);
        const QByteArray isLatest = srch::IsEvnt(w, latest);
        w.breakIfZero(isLatest);
        const QByteArray songStart = w.outVal(), songEnd = w.outVal();
        srch::MstrSongEnd(w, "_thisEvnt.Time", outVar(songStart), outVar(songEnd));
        const QByteArray chordStart = w.val(latest + ".Time + 1");
        const QByteArray startsLast = more(w, chordStart, songStart);
        w.breakIfZero(startsLast);
        const QByteArray chordEnd2 = w.val(chordEnd + " + 1");
        const QByteArray endsLast = more(w, chordEnd2, songEnd);
        w.breakIfZero(endsLast);
        const QByteArray bar = w.outVal();
        const QByteArray value3 = w.val(beat + " * " + meter);
        srch::SelSw(w, known, 1920, value3, outVar(bar));
        // The last tempo event of the song, wherever it lies after this chord: none may start
        // later than two bars before it (the song's opening tempo at tick 0 excepted).
        const QByteArray bpm = w.outVal(), since = w.outVal();
        const QByteArray value4 = w.val("_thisEvnt.Time + _thisEvnt.Dur + (" + bar + " * 64)");
        srch::MstrTempo2(w, value4, outVar(bpm), outVar(since));
        const QByteArray opening = srch::ValLess(w, since, 1);
        const QByteArray value5 = w.val(since + " - 1");
        const QByteArray value6 = w.val("_thisEvnt.Time - (" + bar + " * 2)");
        const QByteArray early = more(w, value6, value5);
        const QByteArray clear = srch::SelType(w, 0, opening, early);
        w.breakIfZero(clear);
        w.prob("1");
        expc::TempoFermata(w, stepcall::ExpLine{{}, false, true}, 1, notes({"_thisEvnt"}), row.tempoPct, 0);
    });
}

// ---- Breaths -----------------------------------------------------------------------------------

namespace {

struct BreathRow : RowHead {
    int clockMs;  // the least phrase clock, ms
    int cutMs;    // the gate taken off for the breath, ms
};

} // namespace

// Breaths by the phrase clock: once the clock (restarted by the last breath) reaches the
// family's length and the next Line note starts a bar, the note (and its chord) ends a little
// early. Choir: ms(7000), ms(150); brass, trumpet and sax: ms(6000), ms(120); pop vocal:
// ms(6000), ms(150). At most one breath per ms(5000) follows from the clock lengths.
SetGroup breathGroup(const ScriptInfo& info)
{
    if (info.voiceType < 14 || info.voiceType > 18) return {};
    int clock = 0, cut = 0;
    switch (info.voiceType) {
    case 14: clock = 7000, cut = 150; break;
    case 15: case 16: case 17: clock = 6000, cut = 120; break;
    case 18: clock = 6000, cut = 150; break;
    default: return {};
    }
    if (info.compact) return {};
    return planGroup<BreathRow>("breaths by the phrase clock", {{{"Breath"}, clock, cut}},
                                  [](UnitWriter& w, const ScriptInfo&, const BreathRow& r) {
        const QByteArray length = w.call1("MsToTicks", {num(r.clockMs)});
        const QByteArray clockNow = slotOf(w, "_thisEvnt", 8);
        const QByteArray value = w.val(clockNow + " + 1");
        const QByteArray isMore = more(w, value, length);
        w.breakIfZero(isMore);
        // Ticks since the last breath + 1; 0 for another note of the breath's chord.
        const QByteArray last = srch::GetGlobal(w, kBreathGlobal);
        const QByteArray since = w.val("_thisEvnt.Time + 1 - " + last);
        const QByteArray sameChord = equals(w, since, 0);
        const QByteArray value2 = w.val(since + " + 1");
        const QByteArray rested = more(w, value2, length);
        const QByteArray ok = w.outVal();
        const QByteArray value3 = w.val(sameChord + " + " + rested);
        srch::Lim(w, value3, 0, 1, outVar(ok));
        w.breakIfZero(ok);
        // Inside a phrase, and the next Line note on a bar line.
        const QByteArray grp = safeGrp(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        const QByteArray isMore2 = more(w, grp, slot);
        w.breakIfZero(isMore2);
        const QByteArray nextLine = nextLineNote(w);
        const QByteArray beatOf = beatClassOf(w, nextLine);
        require(w, beatOf, 0);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray shorter = w.call1("MsToTicks", {num(r.cutMs)});
        const QByteArray value4 = w.val(shorter + " * 2");
        const QByteArray isMore3 = more(w, gate, value4);
        w.breakIfZero(isMore3);
        const QByteArray value5 = w.val(gate + " - " + operand(shorter));
        w.call("PutGate", {value5});
        const QByteArray value6 = w.val("_thisEvnt.Time + 1");
        srch::PutGlobal(w, kBreathGlobal, value6);
        w.prob("1");
    });
}

// ---- Scoops (brass, trumpet, sax, choir and pop vocal) ------------------------------------------

namespace {

// How a scoop row finds its note.
enum class ScoopAt { PhraseStart, LeapUp, FastRun };

struct ScoopRow : RowHead {
    ScoopAt at;
    int keyLo, keyHi;
    int veloLo;      // lowest velocity
    int leap;        // smallest leap up onto the note (LeapUp)
    int depthCents;
    int lengthMs;
    int curve;
    int shortestG4;  // shortest note, quarters of G (0: any)
};

} // namespace

// A bend up into the note from below: Type 4 (raw units at the script's range, added, ending at
// the given time).
SetGroup scoopGroup(const ScriptInfo& info)
{
    const int type = info.voiceType;
    const bool pop = info.displayName.contains("PopHorns");
    struct Band {
        const char* reg;
        int lo, hi;
    };
    const Band mid{"Mid", 0, 71}, high{"Hi", 72, 127};
    std::vector<ScoopRow> rows;
    auto add = [&](const char* name, ScoopAt at, const Band& b, int velo, int leap, int depth, int len, int curve,
                   int shortest) {
        ScoopRow r{{name}, at, b.lo, b.hi, velo, leap, depth, len, curve, shortest};
        r.trigger.key = b.lo >= 72 ? 74 : 62;
        r.trigger.velo = std::max(velo, 100);
        r.trigger.dur = 480;
        if (at == ScoopAt::PhraseStart) r.trigger.pre = 1440;
        if (at == ScoopAt::LeapUp) {
            r.trigger.pre = 480;  // after a short key 60
            r.trigger.key = 60 + leap + 2;
        }
        if (at == ScoopAt::FastRun) {
            r.trigger.pre = 1440;
            r.trigger.gap = 120;
        }
        rows.push_back(r);
    };
    const Band any{"", 0, 127};
    if ((type == 15 && pop) || type == 16) {
        const int velo = type == 15 ? 100 : 90;  // solo threshold for the trumpet
        add("StartSlide", ScoopAt::PhraseStart, any, velo, 0, -150, 70, -4, 0);
        add("StartSlide", ScoopAt::LeapUp, any, velo, 5, -150, 70, -4, 0);
    } else if (type == 17) {
        // Smooth: every phrase start; Hot: from velocity 90. Both: a leap up of 4 onto a note of G.
        const int velo = isHot(info) ? 90 : 1;
        if (isHot(info)) add("StartSlide", ScoopAt::PhraseStart, any, velo, 0, -120, 60, -4, 0);
        else
            for (const Band& b : {mid, high}) add("StartSlide", ScoopAt::PhraseStart, b, velo, 0, -120, 60, -4, 0);
        add("StartSlide", ScoopAt::LeapUp, any, velo, 4, -120, 60, -4, 4);
    }
    return group<ScoopRow>("scoops into notes", rows, [](UnitWriter& w, const ScriptInfo& s, const ScoopRow& r) {
        if (r.veloLo > 1) requireVelo(w, r.veloLo, 127);
        requireKeys(w, r.keyLo, r.keyHi);
        requireChordHead(w);
        requireAlone(w, "_thisEvnt");
        requireUnclaimed(w, kCurveStart);
        requireUnclaimed(w, kVibrato);
        requireCurveBackBefore(w);
        if (r.shortestG4 > 0) {
            const QByteArray grp = safeGrp(w);
            const QByteArray value = w.val(operand(grp) + " * " + num(r.shortestG4) + " / 4");
            const QByteArray value2 = w.val("_thisEvnt.Dur + 1");
            const QByteArray isMore = more(w, value2, value);
            w.breakIfZero(isMore);
        }
        const QByteArray start = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        if (r.at == ScoopAt::PhraseStart) {
            w.breakIfZero(start);
        } else if (r.at == ScoopAt::LeapUp) {
            // A leap up from the previous Line note: its step to this one.
            const QByteArray value3 = w.val("1 - " + start);
            w.breakIfZero(value3);
            const QByteArray pre = w.evnt("_thisEvnt.Pre");
            const QByteArray isPre = srch::IsEvnt(w, pre);
            w.breakIfZero(isPre);
            const QByteArray head = srch::GetChordFirst(w, pre);
            const QByteArray isHead = srch::IsEvnt(w, head);
            w.breakIfZero(isHead);
            const QByteArray slot = slotOf(w, head, 5);
            const QByteArray isMore2 = more(w, slot, num(r.leap - 1));
            w.breakIfZero(isMore2);
        } else {
            // A phrase starting with a fast run: the next Line note within G/2.
            w.breakIfZero(start);
            const QByteArray slot2 = slotOf(w, "_thisEvnt", 6);
            const QByteArray grp2 = safeGrp(w);
            const QByteArray value4 = w.val(operand(grp2) + " / 2 + 1");
            const QByteArray isMore3 = more(w, value4, slot2);
            w.breakIfZero(isMore3);
        }
        const QByteArray len = msInSteps(w, r.lengthMs, kDevide);
        const QByteArray isMore4 = more(w, len, num(kDevide));
        w.breakIfZero(isMore4);
        claim(w, kCurveStart);
        w.prob("1");
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 4, 0, len, pbUnits(r.depthCents, s.pbRange), 0, r.curve, kDevide);
    });
}

// ---- Reserve rows -----------------------------------------------------------------------------
//
// Engine-layer refinements that fill a family's budget until its own rows land, ranked by value.
// Each group's rows split the notes along musical dimensions so that a note falls in at most one
// row of a group; the rows plan a small velocity or gate change (slots 3 and 1, claims 20 and 19)
// for the commit sets.

namespace {

constexpr const char* kRegName[3] = {"Lo", "Mid", "Hi"};
int registerKey(int reg) { return reg == 0 ? 40 : reg == 1 ? 60 : 76; }

struct AccentRow : RowHead {
    int beat, reg, veloBand, delta;
    std::vector<int> constants() const { return {beat, reg, veloBand, delta}; }
};

// Metric accents: beat class x register x velocity band.
SetGroup accentRows(const ScriptInfo& info)
{
    static const int kBase[4] = {3, 1, -1, -2};
    static const char* kBandName[3] = {"Mf", "F", "P"};
    std::vector<AccentRow> rows;
    for (int beat = 0; beat < 4; ++beat)
        for (int reg : {1, 0, 2})
            for (int band = 0; band < 3; ++band) {
                int delta = kBase[beat] * info.accentPct / 100;
                if (band == 2) delta = delta / 2;
                if (reg == 2 && beat >= 2) --delta;
                if (delta == 0) delta = kBase[beat] > 0 ? 1 : -1;
                static const int kVeloBand[3] = {1, 2, 0};  // VeloBand of the row's band
                static const int kVelo[3] = {80, 110, 40};
                AccentRow r{{"Accent" + num(beat) + kRegName[reg] + kBandName[band]}, beat, reg, kVeloBand[band], delta};
                r.trigger.velo = kVelo[band];
                r.trigger.beat = beat;
                r.trigger.key = registerKey(reg);
                r.reserve = true;
                rows.push_back(r);
            }
    const QByteArray first = rows.front().name;
    return planGroup<AccentRow>("reserve: metric accents by beat class, register and velocity band", rows,
                                  [first](UnitWriter& w, const ScriptInfo&, const AccentRow& r) {
        requireVeloBand(w, r.veloBand, r.name == first);
        requireRegister(w, r.reg, r.name == first);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, r.beat);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct GateRow : RowHead {
    int durBand, rest, reg, keptPct;
};

// Articulation of lengths: duration band x the rest that follows x register.
SetGroup lengthRows()
{
    // Percent of the gate kept, [rest class][duration band]: notes before long rests separate
    // most, short notes more than long ones; low notes ring a little longer.
    static const int kPct[3][5] = {{97, 98, 98, 99, 99}, {94, 95, 96, 97, 98}, {88, 90, 92, 95, 97}};
    static const char* kRest[3] = {"Legato", "ShortRest", "LongRest"};
    std::vector<GateRow> rows;
    for (int rest : {2, 1, 0})
        for (int band = 0; band < 5; ++band)
            for (int reg : {1, 0, 2}) {
                const int pct = std::min(99, kPct[rest][band] + (reg == 0 ? 1 : reg == 2 ? -1 : 0));
                GateRow r{{QByteArray("Gate") + kRest[rest] + "D" + num(band) + kRegName[reg]}, band, rest, reg, pct};
                // For a grouping time of 480.
                static const int kDur[5] = {60, 180, 360, 720, 1200};
                r.trigger.dur = kDur[band];
                r.trigger.gap = r.trigger.dur + (rest == 0 ? 0 : rest == 1 ? 60 : 480);
                r.trigger.key = registerKey(reg);
                r.reserve = true;
                rows.push_back(r);
            }
    const QByteArray first = rows.front().name;
    return planGroup<GateRow>("reserve: gates by duration band, following rest and register", rows,
                                [first](UnitWriter& w, const ScriptInfo&, const GateRow& r) {
        requireDurClass(w, r.durBand, r.name == first);
        requireRegister(w, r.reg, r.name == first);
        // A chord that a curve bends keeps the gates its curve row planned: its members end together.
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray exists = srch::IsEvnt(w, head);
        w.breakIfZero(exists);
        requireFree(w, head, {kCurveStart, kCurveEnd, kVibrato});
        const QByteArray gap = w.call1("NextGap", {});
        const QByteArray touch = w.call1("MsToTicks", {"20"});
        const QByteArray gapClass = w.call1("GapClass", {gap, touch});
        require(w, gapClass, r.rest);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray kept = w.outVal();
        const QByteArray value = w.val(gate + " * " + num(r.keptPct) + " / 100");
        srch::Int(w, value, outVar(kept));
        w.call("PutGate", {kept});
        w.prob("1");
    });
}

struct PhraseEdgeRow : RowHead {
    int edge;    // 0 a phrase's first note, 1 its last
    int reg;
    int longer;  // 1 longer than G
    int delta;
};

// Phrase shape: the first note of a phrase leans in, the last one relaxes, by register and
// by length (up to G, longer).
SetGroup phraseRows()
{
    std::vector<PhraseEdgeRow> rows;
    for (int edge : {0, 1})
        for (int reg : {1, 2, 0})
            for (int longer : {0, 1}) {
                int delta = edge == 0 ? (reg == 0 ? 1 : 2) : (reg == 2 ? -3 : -2);
                if (longer) delta += edge == 0 ? 1 : -1;
                PhraseEdgeRow r{{QByteArray(edge == 0 ? "PhraseStart" : "PhraseEnd") + kRegName[reg] + (longer ? "Long" : "Short")},
                                edge, reg, longer, delta};
                r.trigger.key = registerKey(reg);
                r.trigger.dur = longer ? 960 : 240;  // for a grouping time of 480
                r.trigger.pre = 960;
                if (edge == 1) r.trigger.gap = r.trigger.dur + 960;
                r.reserve = true;
                rows.push_back(r);
            }
    const QByteArray first = rows.front().name;
    return planGroup<PhraseEdgeRow>("reserve: phrase starts and ends by register and length", rows,
                                      [first](UnitWriter& w, const ScriptInfo&, const PhraseEdgeRow& r) {
        requireRegister(w, r.reg, r.name == first);
        requireLongNote(w, r.longer, r.name == first);
        const QByteArray nextGap = w.call1("NextGap", {});
        const QByteArray edge = w.call1("PhraseEdge", {nextGap});
        const QByteArray bit = w.outVal();
        srch::GetBit(w, edge, r.edge, outVar(bit));
        w.breakIfZero(bit);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct HumaniseRow : RowHead {
    int residue, reg, delta;
};

// Velocity humanising by the deterministic draw: residue x register.
SetGroup humaniseRows()
{
    // The grid cell counts 7 times in the hash: a modulus of 7 would see the key only.
    static const int kDelta[5] = {0, 1, -1, 2, -2};
    std::vector<HumaniseRow> rows;
    for (int h = 1; h < 5; ++h)
        for (int reg : {1, 0, 2}) {
            HumaniseRow r{{"Humanise" + num(h) + kRegName[reg]}, h, reg, kDelta[h]};
            r.trigger.key = registerKey(reg);
            r.trigger.hashMod = 5;
            r.trigger.hash = h;
            r.reserve = true;
            rows.push_back(r);
        }
    const QByteArray first = rows.front().name;
    return planGroup<HumaniseRow>("reserve: velocity humanising by draw and register", rows,
                                    [first](UnitWriter& w, const ScriptInfo&, const HumaniseRow& r) {
        requireRegister(w, r.reg, r.name == first);
        const QByteArray hash = w.call1("Hash", {"5"});
        require(w, hash, r.residue);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct DrumHumaniseRow : RowHead {
    int key, range;
};

// Kits: velocity humanising per drum key, stronger on hand-played keys, none on crashes; the
// backbeat leans in.
SetGroup drumHumaniseRows(const ScriptInfo& info)
{
    static const int kCrashes[] = {49, 52, 55, 57};
    std::vector<int> keys = {36, 38, 42, 44, 46, 40, 35, 37, 39, 41, 43, 45, 47, 48, 50, 51, 53, 54, 56, 59};
    for (int key = 27; key <= 87; ++key)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    std::vector<DrumHumaniseRow> rows;
    for (int key : keys) {
        if (std::find(std::begin(kCrashes), std::end(kCrashes), key) != std::end(kCrashes)) continue;
        if (std::find(info.deleted.begin(), info.deleted.end(), key) != info.deleted.end()) continue;
        const bool kickSnare = key == 35 || key == 36 || key == 38 || key == 40;
        DrumHumaniseRow r{{"DrumHumanise" + num(key)}, key, kickSnare ? 2 : 3};
        r.trigger.key = key;
        r.reserve = true;
        rows.push_back(r);
    }
    return planGroup<DrumHumaniseRow>("reserve: velocity humanising per drum key", rows,
                                        [](UnitWriter& w, const ScriptInfo&, const DrumHumaniseRow& r) {
        requireKeys(w, r.key, r.key);
        const QByteArray h = w.call1("Hash", {"2"});
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(v + " + (((" + h + " * 2) - 1) * " + num(r.range) + ")");
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

// The reserve pool of a family, best first.
std::vector<SetGroup> reservePool(const ScriptInfo& info)
{
    if (info.family == RuleFamily::Kit) return {drumHumaniseRows(info), accentRows(info)};
    return {accentRows(info), phraseRows(), lengthRows(), humaniseRows()};
}

} // namespace

std::vector<SetGroup> reserveGroups(const ScriptInfo& info, int n)
{
    std::vector<SetGroup> pool = reservePool(info);
    std::vector<std::size_t> take(pool.size(), 0);
    for (bool grew = true; n > 0 && grew;) {
        grew = false;
        for (std::size_t k = 0; k < pool.size() && n > 0; ++k)
            if (take[k] < pool[k].rows.size()) {
                ++take[k];
                --n;
                grew = true;
            }
    }
    std::vector<SetGroup> out;
    for (std::size_t k = 0; k < pool.size(); ++k) {
        if (take[k] == 0) continue;
        pool[k].rows.resize(take[k]);
        out.push_back(std::move(pool[k]));
    }
    return out;
}

// ---- The basses' reserves ------------------------------------------------------------------------
//
// Engine refinements standing in for rows of the voice layer; unlike the shared reserves they
// leave claimed notes (ghosts, joins, planned gates) alone, so the family's plans stay exact.

namespace {

struct BassGateRow : RowHead {
    int durBand, rest, keptPct;
};

// Which note a bass velocity reserve takes.
enum class BassVeloBy { BeatAndBand, DrawAndRegister };

struct BassVeloRow : RowHead {
    BassVeloBy by;
    int first;   // beat class, or draw residue
    int second;  // velocity band, or register
    int delta;
};

} // namespace

SetGroup bassGateReserves()
{
    static const int kPct[3][5] = {{97, 98, 98, 99, 99}, {94, 95, 96, 97, 98}, {88, 90, 92, 95, 97}};
    static const char* kRest[3] = {"Legato", "ShortRest", "LongRest"};
    std::vector<BassGateRow> rows;
    for (int rest : {2, 1, 0})
        for (int band = 0; band < 5; ++band) {
            BassGateRow r{{QByteArray("BassGate") + kRest[rest] + "D" + num(band)}, band, rest, kPct[rest][band]};
            static const int kDur[5] = {60, 180, 360, 720, 1200};
            r.trigger.dur = kDur[band];
            r.trigger.gap = r.trigger.dur + (rest == 0 ? 0 : rest == 1 ? 180 : 480);  // past the sustain rows
            r.reserve = true;
            rows.push_back(r);
        }
    return planGroup<BassGateRow>("reserve: gates by duration band and following rest", rows,
                                    [](UnitWriter& w, const ScriptInfo&, const BassGateRow& r) {
        const QByteArray durBand2 = w.call1("DurBand", {});
        require(w, durBand2, r.durBand);
        const QByteArray gap = w.call1("NextGap", {});
        const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
        const QByteArray gapClass = w.call1("GapClass", {gap, msToTicks});
        require(w, gapClass, r.rest);
        requireFree(w, "_thisEvnt", {Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost, Flag::kDurPlanned});
        const QByteArray kept = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Dur * " + num(r.keptPct) + " / 100");
        srch::Int(w, value, outVar(kept));
        w.call("PutGate", {kept});
        w.prob("1");
    });
}

SetGroup bassVeloReserves()
{
    std::vector<BassVeloRow> rows;
    static const int kBeat[4] = {3, 1, 0, -1};
    for (int beat = 0; beat < 4; ++beat)
        for (int band : {1, 2, 0}) {
            BassVeloRow r{{"BassBeat" + num(beat) + "V" + num(band)}, BassVeloBy::BeatAndBand, beat, band,
                          kBeat[beat] + (band == 0 ? 1 : band == 2 ? -1 : 0)};
            r.trigger.beat = beat;
            r.trigger.velo = band == 0 ? 50 : band == 1 ? 80 : 110;
            r.reserve = true;
            rows.push_back(r);
        }
    static const int kDelta[5] = {0, 1, -1, 2, -2};
    for (int h = 1; h < 5; ++h)
        for (int reg : {0, 1, 2}) {
            BassVeloRow r{{"BassHumanise" + num(h) + "R" + num(reg)}, BassVeloBy::DrawAndRegister, h, reg, kDelta[h]};
            r.trigger.key = registerKey(reg);
            r.trigger.hashMod = 5;
            r.trigger.hash = h;
            r.reserve = true;
            rows.push_back(r);
        }
    return planGroup<BassVeloRow>("reserve: metric accents and humanising", rows,
                                    [](UnitWriter& w, const ScriptInfo&, const BassVeloRow& r) {
        if (r.by == BassVeloBy::BeatAndBand) {
            const QByteArray beatClass2 = w.call1("BeatClass", {});
            require(w, beatClass2, r.first);
            const QByteArray veloBand = w.call1("VeloBand", {});
            require(w, veloBand, r.second);
        } else {
            const QByteArray hash = w.call1("Hash", {"5"});
            require(w, hash, r.first);
            const QByteArray registerVal = w.call1("Register", {});
            require(w, registerVal, r.second);
        }
        requireFree(w, "_thisEvnt", {Flag::kDeadOrGhost, Flag::kDeleted});
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}
