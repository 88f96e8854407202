#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <utility>
#include <vector>

// The rhythm rows of the guitar family: strums and their downstroke contour, palm mutes, dead
// notes, let-ring arpeggios, accents, length bands, the picado, rasgueado, alzapua, rest-stroke
// and p-a-m-i tremolo rows of the Spanish guitars and the mandolin's tremolo. Every row but the
// two tremolos from phrase files plans (slots 0, 1, 3 with claims 21, 19, 20); the commit sets
// turn the plans into one time, gate and velocity line per note, so a strummed note that a
// later row shortens or accents still gets one line of each. The rasgueado and the mandolin
// tremolo replace their notes by strokes on the same keys and claim them (bit 17), so no later
// row moves them. Acoustic voices, the mandolin and the ukulele strum chords of three to six
// strings, the electric ones (clean, overdrive, distortion, jazz) three-string power chords and
// triads.

namespace {

// How a script's voice plays chords.
struct GuitarKind {
    int spreadMs = 10;     // strum spread per string: pick 10, fingers 18, nylon thumb 25, ukulele thumb 30
    int strumLo = 3;       // chord sizes strummed
    int strumHi = 6;
    bool palmMute = false; // overdrive and distortion
    bool rhythmOnly = false;  // "03": strum rows only
    QByteArray strumName = "Strum";
};

GuitarKind kindOf(const ScriptInfo& info)
{
    GuitarKind k;
    switch (info.voiceType) {
    case 0: k.spreadMs = 25; k.strumName = "ThumbStrum"; break;  // nylon, played with the thumb
    case 3: case 4: case 5: case 6:
        k.strumLo = k.strumHi = 3;
        k.palmMute = info.voiceType == 4 || info.voiceType == 5;
        if (info.voiceType == 6) k.spreadMs = 8;  // jazz comping: tight
        break;
    case 8: k.spreadMs = 30; k.strumName = "UkeThumbStrum"; break;
    default: break;
    }
    if (info.displayName.contains("Finger")) k.spreadMs = 18;
    k.rhythmOnly = info.name == "03";
    return k;
}

struct StrumRow : RowHead {
    int size; int up; int spreadMs; int softLow;
};

// Strums, one row per chord size and direction (size size, up 0 down / 1 up, spreadMs spread in ms, softLow
// the lowest members an upstroke reaches softly). String k of the stroke (k from the low string
// down, from the top string up) starts k spreads late and keeps its end, so the chord damps
// together; upstrokes are 0.7 times as wide and their lowest members lose 20 velocity, unless a
// palm mute already softened them.
SetGroup strumGroup(const GuitarKind& kind)
{
    std::vector<StrumRow> rows;
    for (int size = kind.strumLo; size <= kind.strumHi; ++size)
        for (int up : {0, 1}) {
            StrumRow r;
            r.name = kind.strumName + (up ? "Up" : "Down") + num(size);
            r.size = size; r.up = up; r.spreadMs = kind.spreadMs; r.softLow = size / 2;
            r.trigger.key = 52;
            r.trigger.beat = up ? 2 : 0;
            rows.push_back(r);
        }
    return planGroup<StrumRow>("strums by chord size and direction", rows, [](UnitWriter& w, const ScriptInfo&, const StrumRow& r) {
        const int size = r.size, up = r.up;
        const std::vector<QByteArray> chord = w.call("ChordRank", {});
        require(w, chord[0], size);
        requireStroke(w, up);
        requireUnclaimed(w, ruleLayer::kTimePlanned);
        requireUnclaimed(w, ruleLayer::kReplaced);
        QByteArray spread = w.call1("MsToTicks", {num(r.spreadMs)});
        if (up) {
            const QByteArray narrow = w.outVal();
            const QByteArray value = w.val(spread + " * 0.7");
            srch::Int(w, value, outVar(narrow));
            spread = narrow;
        }
        const QByteArray k = up ? chord[1] : QByteArray(w.val(num(size - 1) + " - " + chord[1]));
        const QByteArray shift = w.val(operand(k) + " * " + spread);
        const QByteArray moved = more(w, shift, "0");
        const QByteArray start = srch::GetNoteInfo(w, "_thisEvnt", 0);
        const QByteArray value2 = w.val(start + " + " + shift);
        srch::PutNoteInfo(w, "_thisEvnt", 0, value2);
        srch::PutNoteInfoBitType(w, moved, "_thisEvnt", 9, ruleLayer::kTimePlanned, 1);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray kept = w.outVal();
        const QByteArray value3 = w.val(gate + " - " + shift);
        srch::Lim(w, value3, 1, 2147483647, outVar(kept));
        srch::PutNoteInfo(w, "_thisEvnt", 1, kept);
        srch::PutNoteInfoBitType(w, moved, "_thisEvnt", 9, 19, 1);
        if (up) {
            // The lowest members: rank at least size - low; a member a row before already softened
            // (a palm mute) keeps that damping alone.
            const QByteArray low = more(w, chord[1], num(size - r.softLow - 1));
            const QByteArray v = w.call1("PlanVelo", {});
            const QByteArray softened = more(w, "_thisEvnt.Velo", v);
            const QByteArray value4 = w.val(v + " - (20 * " + low + " * (1 - " + softened + "))");
            w.call("PutVelo", {value4});
        }
        w.prob("1");
    });
}

struct ChordSizeRangeRow : RowHead {
    int lo; int hi;
};

// Downstroke velocity contour: the first string +6, each later one 3 less (lo, hi chord sizes).
SetGroup strumVeloGroup(const GuitarKind& kind)
{
    std::vector<ChordSizeRangeRow> rows;
    const int mid = kind.strumLo == kind.strumHi ? kind.strumLo : 4;
    std::vector<std::pair<int, int>> bands = {{kind.strumLo, mid}};
    if (kind.strumHi > mid) bands.push_back({mid + 1, kind.strumHi});
    for (auto [lo, hi] : bands) {
        ChordSizeRangeRow r;
        r.name = "StrumVelo" + num(lo) + "to" + num(hi);
        r.lo = lo; r.hi = hi;
        r.trigger.key = 52;
        r.trigger.beat = 0;
        rows.push_back(r);
    }
    return planGroup<ChordSizeRangeRow>("downstroke velocity contour by chord size", rows, [](UnitWriter& w, const ScriptInfo&, const ChordSizeRangeRow& r) {
        const std::vector<QByteArray> chord = w.call("ChordRank", {});
        requireRangeConst(w, chord[0], r.lo, r.hi);
        requireStroke(w, 0);
        const QByteArray k = w.val(chord[0] + " - 1 - " + chord[1]);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(v + " + 6 - (3 * " + operand(k) + ")");
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct StrokeRow : RowHead {
    int up; int delta;
};

// Palm mute: runs of at least four notes of about a beat's gate or shorter on the low strings
// (up beat class 0-1 or 2-3, delta velocity change): gate x0.7, softer, off-beats more.
SetGroup palmMuteGroup()
{
    std::vector<StrokeRow> rows;
    for (int off : {0, 1}) {
        StrokeRow r;
        r.name = off ? "PalmMuteOffBeat" : "PalmMuteOnBeat";
        r.up = off; r.delta = off ? -12 : -8;
        r.trigger.key = 40;
        r.trigger.beat = off ? 2 : 1;
        rows.push_back(r);
    }
    return planGroup<StrokeRow>("palm mute on low runs", rows, [](UnitWriter& w, const ScriptInfo&, const StrokeRow& r) {
        requireKeys(w, 0, 52);
        requireStroke(w, r.up);
        const QByteArray grp = safeGrp(w);
        const QByteArray run = w.outVal();
        const QByteArray value = w.val(grp + " * 0.25");
        const QByteArray value2 = w.val(grp + " * 0.75");
        srch::DurCont(w, "_thisEvnt", value2, 4, value, outVar(run));
        w.breakIfZero(run);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray kept = w.outVal();
        const QByteArray value3 = w.val(gate + " * 0.7");
        srch::Int(w, value3, outVar(kept));
        w.call("PutGate", {kept});
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value4 = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value4});
        w.prob("1");
    });
}

struct SingleAccentRow : RowHead {
    enum By { BeatClass, ContextBit };
    By by;
    int which;  // the beat class, or the context bit (slot 7)
    int delta;
};

// Accents of single notes (chord size 1): by beat class, on the climax and at phrase ends
// (by 0 beat class / 1 context bit, which class or bit, delta velocity change).
SetGroup accentGroup(const ScriptInfo& info)
{
    std::vector<SingleAccentRow> rows;
    static const int kBeat[4] = {4, 2, -1, -2};
    for (int beat = 0; beat < 4; ++beat) {
        SingleAccentRow r{{"GtrAccentBeat" + num(beat)}, SingleAccentRow::BeatClass, beat, kBeat[beat] * info.accentPct / 100};
        r.trigger.key = 64;
        r.trigger.beat = beat;
        rows.push_back(r);
    }
    SingleAccentRow climax{{"GtrAccentClimax"}, SingleAccentRow::ContextBit, 14, 5};
    climax.trigger.key = 72;
    rows.push_back(climax);
    SingleAccentRow end{{"GtrPhraseEndSoft"}, SingleAccentRow::ContextBit, 13, -4};
    end.trigger.key = 64;
    end.trigger.gap = 1200;
    rows.push_back(end);
    for (SingleAccentRow& r : rows)
        if (r.delta == 0) r.delta = kBeat[r.which] > 0 ? 1 : -1;
    return planGroup<SingleAccentRow>("accents of single notes by beat class, climax and phrase end", rows, [](UnitWriter& w, const ScriptInfo&, const SingleAccentRow& r) {
        const std::vector<QByteArray> chord = w.call("ChordRank", {});
        require(w, chord[0], 1);
        if (r.by == SingleAccentRow::BeatClass) {
            const QByteArray beatClass2 = w.call1("BeatClass", {});
            require(w, beatClass2, r.which);
        } else {
            const QByteArray bit = srch::GetNoteInfoBit(w, "_thisEvnt", 7, r.which);
            w.breakIfZero(bit);
        }
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct HotAttackRow : RowHead {
    int rankLo; int rankHi; int delta;
};

// Hot: strummed chords on the bar line +8, by chord size (rankLo, rankHi sizes, delta velocity change).
SetGroup hotAttackGroup(const GuitarKind& kind)
{
    std::vector<HotAttackRow> rows;
    const int mid = kind.strumLo == kind.strumHi ? kind.strumLo : 4;
    std::vector<std::pair<int, int>> bands = {{kind.strumLo, mid}};
    if (kind.strumHi > mid) bands.push_back({mid + 1, kind.strumHi});
    for (auto [lo, hi] : bands) {
        HotAttackRow r{{"HotAttack" + num(lo) + "to" + num(hi)}, lo, hi, 8};
        r.trigger.key = 52;
        r.trigger.beat = 0;
        rows.push_back(r);
    }
    return planGroup<HotAttackRow>("hot attack accents on bar-line chords", rows, [](UnitWriter& w, const ScriptInfo&, const HotAttackRow& r) {
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, 0);
        const auto chordRankOuts = w.call("ChordRank", {});
        requireRangeConst(w, chordRankOuts[0], r.rankLo, r.rankHi);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(v + " + " + num(r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct LengthRow : RowHead {
    int band; int staccato; int keptPct;
};

// Lengths by duration band (up to G/2, 3G/2, longer) and what follows: a short rest (up to
// G/4) is closed, legato; a longer one opens further, staccato (band band, staccato 0 legato / 1
// staccato, keptPct percent of the gate kept).
SetGroup lengthGroup()
{
    std::vector<LengthRow> rows;
    static const int kKept[3] = {85, 90, 94};
    static const char* kBand[3] = {"Short", "Mid", "Long"};
    static const int kDur[3] = {110, 300, 700};
    for (int staccato : {0, 1})
        for (int band = 0; band < 3; ++band) {
            LengthRow r{{QByteArray(staccato ? "Staccato" : "Legato") + kBand[band]}, band, staccato, kKept[band]};
            r.trigger.key = 64;
            r.trigger.dur = kDur[band];
            r.trigger.gap = kDur[band] + (staccato ? 120 : 10);
            rows.push_back(r);
        }
    return planGroup<LengthRow>("legato and staccato by length band", rows, [](UnitWriter& w, const ScriptInfo&, const LengthRow& r) {
        const QByteArray gap = srch::GetNoteInfo(w, "_thisEvnt", 4);
        const QByteArray grp = safeGrp(w);
        const QByteArray quarter = w.val(grp + " / 4");
        if (r.staccato) {
            const QByteArray isMore = more(w, gap, quarter);
            w.breakIfZero(isMore);
        } else {
            const QByteArray isMore2 = more(w, gap, "0");
            w.breakIfZero(isMore2);
            const QByteArray value = w.val(quarter + " + 1");
            const QByteArray isMore3 = more(w, value, gap);
            w.breakIfZero(isMore3);
        }
        const QByteArray value2 = w.val(grp + " / 2");
        const QByteArray a = more(w, "_thisEvnt.Dur", value2);
        const QByteArray value3 = w.val(grp + " * 1.5");
        const QByteArray b = more(w, "_thisEvnt.Dur", value3);
        const QByteArray value4 = w.val(a + " + " + b);
        require(w, value4, r.band);
        const QByteArray gate = w.call1("PlanGate", {});
        if (r.staccato) {
            const QByteArray kept = w.outVal();
            const QByteArray value5 = w.val(gate + " * " + num(r.keptPct) + " / 100");
            srch::Int(w, value5, outVar(kept));
            w.call("PutGate", {kept});
        } else {
            const QByteArray value6 = w.val(gate + " + " + gap);
            w.call("PutGate", {value6});
        }
        w.prob("1");
    });
}

struct PicadoRow : RowHead {
    int finger; int delta;
};

// Flamenco picado: fast single-note runs (onsets up to G/2) alternate index and middle finger,
// the index stroke the stronger (finger the finger: the parity of the note's G/2 cell, delta velocity
// change).
SetGroup picadoGroup()
{
    std::vector<PicadoRow> rows;
    for (int finger : {0, 1}) {
        PicadoRow r{{finger ? "PicadoMiddle" : "PicadoIndex"}, finger, finger ? -2 : 3};
        r.trigger.key = 64;
        r.trigger.dur = 110;
        r.trigger.gap = 120;
        rows.push_back(r);
    }
    return planGroup<PicadoRow>("picado: alternating fingers in fast runs", rows, [](UnitWriter& w, const ScriptInfo&, const PicadoRow& r) {
        const auto chordRankOuts = w.call("ChordRank", {});
        require(w, chordRankOuts[0], 1);
        const QByteArray onset = srch::GetNoteInfo(w, "_thisEvnt", 6);
        const QByteArray half = w.outVal();
        const QByteArray value = w.val(grpTime() + " / 2");
        srch::Lim(w, value, 1, 99999, outVar(half));
        const QByteArray value2 = w.val(half + " + 1");
        const QByteArray isMore = more(w, value2, onset);
        w.breakIfZero(isMore);
        const QByteArray cell = w.outVal(), parity = w.outVal();
        const QByteArray value3 = w.val("_thisEvnt.Time / " + half);
        srch::Int(w, value3, outVar(cell));
        srch::Rem(w, cell, 2, outVar(parity));
        require(w, parity, r.finger);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value4 = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value4});
        w.prob("1");
    });
}

struct DeltaRow : RowHead {
    int delta;
};

// Spanish guitars: melody notes of at least G on the bar line or a beat played as rest strokes
// (apoyando), fuller than free strokes (delta velocity change).
SetGroup restStrokeGroup()
{
    std::vector<DeltaRow> rows;
    DeltaRow r{{"RestStrokeAccent"}, 5};
    r.trigger.key = 64;
    r.trigger.dur = 960;  // for a grouping time of 480
    r.trigger.beat = 1;
    rows.push_back(r);
    return planGroup<DeltaRow>("rest-stroke accent on long melody notes", rows, [](UnitWriter& w, const ScriptInfo&, const DeltaRow& row) {
        const auto chordRankOuts = w.call("ChordRank", {});
        require(w, chordRankOuts[0], 1);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        const QByteArray isMore = more(w, "2", beatClass2);
        w.breakIfZero(isMore);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " - 1");
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value);
        w.breakIfZero(isMore2);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value2 = w.val(v + " + " + num(row.delta));
        w.call("PutVelo", {value2});
        w.prob("1");
    });
}

struct DeadNoteRow : RowHead {
    int veloLo; int veloHi; int chord; int keptPct;
};

// Dead and muted notes: short soft notes, and soft chords a little longer (veloLo, veloHi velocity band,
// chord 0 any note up to min(G/4, ms(60)), 1 a chord member longer than that up to G/3, keptPct percent
// of the velocity kept): the gate at most 30 ticks, softer, flagged dead (bit 22).
SetGroup deadNoteGroup()
{
    std::vector<DeadNoteRow> rows;
    const struct {
        const char* name;
        int lo, hi, chord, kept;
    } lines[] = {
        {"DeadNoteSoft", 1, 20, 0, 70},  {"DeadNoteMid", 21, 30, 0, 60},  {"DeadNoteLoud", 31, 40, 0, 60},
        {"DeadChordSoft", 1, 25, 1, 70}, {"DeadChordMid", 26, 40, 1, 60}, {"DeadChordLoud", 41, 50, 1, 60},
    };
    for (const auto& row : lines) {
        DeadNoteRow r{{row.name}, row.lo, row.hi, row.chord, row.kept};
        r.trigger.key = 52;
        r.trigger.velo = (row.lo + row.hi) / 2;
        r.trigger.dur = row.chord ? 100 : 40;  // for a grouping time of 480 at 120 bpm
        rows.push_back(r);
    }
    return planGroup<DeadNoteRow>("dead and muted notes by velocity and length", rows, [](UnitWriter& w, const ScriptInfo&, const DeadNoteRow& r) {
        requireVelo(w, r.veloLo, r.veloHi);
        const QByteArray shortest = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"60"});
        const QByteArray part = grpPart(w, 1, 4);
        srch::Lim(w, part, 1, msToTicks, outVar(shortest));
        if (r.chord == 0) {
            requireAtMost(w, "_thisEvnt.Dur", shortest);
        } else {
            const QByteArray isMore = more(w, "_thisEvnt.Dur", shortest);
            w.breakIfZero(isMore);
            const QByteArray part2 = grpPart(w, 1, 3);
            requireAtMost(w, "_thisEvnt.Dur", part2);
            const auto chordRankOuts = w.call("ChordRank", {});
            const QByteArray isMore2 = more(w, chordRankOuts[0], "1");
            w.breakIfZero(isMore2);
        }
        requireUnclaimed(w, ruleLayer::kReplaced);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray muted = srch::Lim(w, gate, 1, 30);
        w.call("PutGate", {muted});
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray soft = w.outVal();
        const QByteArray value = w.val(v + " * " + num(r.keptPct) + " / 100");
        srch::Int(w, value, outVar(soft));
        w.call("PutVelo", {soft});
        claim(w, "_thisEvnt", ruleLayer::kDeadOrGhost);
        w.prob("1");
    });
}

struct ChordSizeRow : RowHead {
    int size;
};

// Let ring: a broken chord of single notes, each a leap of 4 to 9 semitones in one direction
// with onsets up to G, rings to the end of its figure (size notes in the figure from this one on;
// the figure ends where the leaps do). Minor thirds are left out: pentatonic lines leap them
// too, and a ringing line would slur. A figure whose later notes an earlier row bends or
// vibrates does not ring: the ringing note would bend with them; nor does a note whose string
// is struck again before the figure ends.
SetGroup letRingGroup()
{
    std::vector<ChordSizeRow> rows;
    for (int size : {4, 3, 2}) {
        ChordSizeRow r{{"LetRing" + num(size)}, size};
        r.trigger.key = 52;
        r.trigger.dur = 200;
        r.trigger.gap = 240;
        r.trigger.step = 4;
        rows.push_back(r);
    }
    return planGroup<ChordSizeRow>("let ring over broken chords by figure size", rows, [](UnitWriter& w, const ScriptInfo&, const ChordSizeRow& r) {
        const int size = r.size;
        requireChordSize(w, "_thisEvnt", 1);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kJoinedNext, ruleLayer::kReplaced, ruleLayer::kDeadOrGhost})
            requireUnclaimed(w, bit);
        const QByteArray grp = safeGrp(w);
        const QByteArray step0 = slotOf(w, "_thisEvnt", 5);
        const QByteArray isMore = more(w, step0, "0");
        const QByteArray dir = w.val("(2 * " + isMore + ") - 1");
        const QByteArray leaps = leapsOn(w, "_thisEvnt", grp, dir);
        w.breakIfZero(leaps);
        const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
        const QByteArray after = w.val("_thisEvnt.Time + " + operand(msToTicks) + " + 1");
        const QByteArray n1 = w.outVal(), n2 = w.outVal(), n3 = w.outVal();
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkNext(w, "_thisEvnt", 8, outVar(n1));
        srch::RmvArrayEvntType(w, 0, after, outVar(n2));
        srch::SortArrayEvntFwdTime(w, outVar(n3));
        std::vector<QByteArray> figure;
        for (int i = 0; i + 1 < size; ++i) {
            const QByteArray e = w.outEvnt(), is = w.outVal();
            srch::GetArrayEvnt(w, i, outVar(e));
            srch::IsEvnt(w, e, outVar(is));
            w.breakIfZero(is);
            // The bend wheel moves the whole channel: no ringing over a note that curves.
            for (int bit : {ruleLayer::kDeadOrGhost, ruleLayer::kCurveStart, ruleLayer::kCurveEnd, ruleLayer::kVibrato})
                requireFree(w, e, bit);
            figure.push_back(e);
        }
        for (std::size_t i = 0; i + 1 < figure.size(); ++i) {
            const QByteArray leaps2 = leapsOn(w, figure[i], grp, dir);
            w.breakIfZero(leaps2);
        }
        const QByteArray last = figure.back();
        const QByteArray leaps3 = leapsOn(w, last, grp, dir);
        const QByteArray value = w.val("1 - " + operand(leaps3));
        w.breakIfZero(value);
        const QByteArray ring = w.val(last + ".Time + " + last + ".Dur - _thisEvnt.Time");
        // Not over the next stroke of the same string.
        const QByteArray isNear = near(w, "1", ring, "_thisEvnt.Key");
        const QByteArray negated = negate(w, isNear);
        w.breakIfZero(negated);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray held = w.outVal();
        const QByteArray isMore2 = more(w, ring, gate);
        srch::SelSw(w, isMore2, gate, ring, outVar(held));
        w.call("PutGate", {held});
        w.prob("1");
    });
}

// The rasgueado's length step: "rasg.mid" holds five strokes of 120 ticks, the upper half 20
// ticks into each, so a length of a multiple of 30 puts every stroke on a whole tick.
constexpr int kRasgueadoGrid = 30;

// Rasgueado: a loud chord of at least G on the bar line or a beat is fanned into the phrase
// file's five strokes, its lower half and its upper half in turn, over at most ms(250) (size chord
// size). Runs on the chord's head; every member is claimed as replaced.
SetGroup rasgueadoGroup()
{
    std::vector<ChordSizeRow> rows;
    for (int size = 3; size <= 6; ++size) {
        ChordSizeRow r{{"Rasgueado" + num(size)}, size};
        r.trigger.key = 52;
        r.trigger.velo = 110;
        r.trigger.dur = 480;
        r.trigger.beat = 0;
        // It fires only on chords, which no phrase of a single row's trigger holds: like the
        // commits, it may stay silent on such fixtures (the flamenco style song has them).
        r.needsPlan = true;
        rows.push_back(r);
    }
    SetGroup g = group<ChordSizeRow>("rasgueado on loud chords by chord size", rows, [](UnitWriter& w, const ScriptInfo&, const ChordSizeRow& r) {
        const int size = r.size;
        const auto chordRankOuts = w.call("ChordRank", {});
        require(w, chordRankOuts[0], size);
        requireChordHead(w);
        requireVelo(w, 100, 127);
        const QByteArray grp = safeGrp(w);
        requireAtMost(w, grp, "_thisEvnt.Dur");
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        requireAtMost(w, beatClass2, "1");
        requireUnclaimed(w, ruleLayer::kReplaced);
        requireNoTie(w);
        const QByteArray file = requireFile(w, "rasg.mid");
        const QByteArray chord = w.outAry(), count = w.outVal(), n1 = w.outVal(), n2 = w.outVal();
        srch::GetChord(w, "_thisEvnt", outVar(chord), outVar(count));
        require(w, count, size);
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntAry(w, chord, outVar(n1));
        srch::SortArrayEvntFwdKey(w, outVar(n2));
        std::vector<QByteArray> members;
        for (int i = 0; i < size; ++i) {
            members.push_back(w.outEvnt());
            srch::GetArrayEvnt(w, i, outVar(members.back()));
        }
        // No time or velocity jitter (the engine draws it from its clock-seeded generator): the
        // chord's hash stretches the strokes by 90-110 % and softens the inner strings by 4-8.
        // The length is a whole number of kRasgueadoGrid ticks, so the file's strokes land on
        // whole ticks and a string's stroke ends where its next one starts.
        const QByteArray h = w.call1("Hash", {"11"});
        const QByteArray span = w.outVal(), length = w.outVal(), inner = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"250"});
        srch::Lim(w, "_thisEvnt.Dur", 1, msToTicks, outVar(span));
        const QByteArray value = w.val(span + " * (90 + (" + h + " * 2)) / " + num(100 * kRasgueadoGrid));
        srch::Int(w, value, outVar(length));
        w.breakIfZero(length);
        const QByteArray value2 = w.val("0 - 4 - (" + h + " * 4 / 10)");
        srch::Int(w, value2, outVar(inner));
        for (const QByteArray& e : members) claim(w, e, ruleLayer::kReplaced);
        const auto list = [&](int from, int to) {
            return noteList({members.begin() + from, members.begin() + to});
        };
        w.prob("1");
        const QByteArray value3 = w.val(length + " * " + num(kRasgueadoGrid));
        expc::FileSmfNoteTrml2(w, list(0, size / 2), list(size / 2, size), file, value3, 5, 0, 0, 0, inner);
    });
    return g;
}

// Alzapua: the thumb's rest stroke on a bass note that a chord of at least three notes follows
// within G/2 sounds out (up 0 on the bar line or a beat / 1 off it, delta velocity change).
SetGroup alzapuaGroup()
{
    std::vector<StrokeRow> rows;
    for (int off : {0, 1}) {
        StrokeRow r{{off ? "AlzapuaOffBeat" : "AlzapuaOnBeat"}, off, off ? 3 : 6};
        r.trigger.key = 40;
        r.trigger.dur = 110;
        r.trigger.gap = 120;
        r.trigger.beat = off ? 2 : 0;
        rows.push_back(r);
    }
    return planGroup<StrokeRow>("alzapua thumb strokes before chords", rows, [](UnitWriter& w, const ScriptInfo&, const StrokeRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        requireKeys(w, 0, 52);
        requireStroke(w, r.up);
        const QByteArray part = grpPart(w, 1, 2);
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        requireAtMost(w, slot, part);
        const QByteArray next = nextLineNote(w);
        const QByteArray chordSize = chordSizeOf(w, next);
        const QByteArray isMore = more(w, chordSize, "2");
        w.breakIfZero(isMore);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(v + " + " + num(r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct PamiRow : RowHead {
    int place; int delta;
};

// p-a-m-i tremolo: a melody note struck four times in G/2 steps, the group on the G/2 grid: the
// thumb's stroke fuller, the fingers' a, m and i softer (place place in the group, delta velocity
// change).
SetGroup pamiGroup()
{
    std::vector<PamiRow> rows;
    const struct {
        const char* name;
        int change;
    } strokes[] = {{"TremoloThumb", 6}, {"TremoloRing", -2}, {"TremoloMiddle", -4}, {"TremoloIndex", -3}};
    for (int place = 0; place < 4; ++place) {
        PamiRow r{{strokes[place].name}, place, strokes[place].change};
        r.trigger.key = 71;
        r.trigger.dur = 200;
        r.trigger.gap = 240;
        rows.push_back(r);
    }
    return planGroup<PamiRow>("p-a-m-i tremolo contour by stroke", rows, [](UnitWriter& w, const ScriptInfo&, const PamiRow& r) {
        const QByteArray half = w.outVal();
        const QByteArray part = grpPart(w, 1, 2);
        srch::Lim(w, part, 1, 99999, outVar(half));
        const QByteArray cell = w.outVal(), place = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Time / " + half);
        srch::Int(w, value, outVar(cell));
        srch::Rem(w, cell, 4, outVar(place));
        require(w, place, r.place);
        const QByteArray from = w.val("(" + cell + " - " + place + ") * " + half);
        const QByteArray n = w.outVal(), a = w.outVal(), strokes = w.outVal();
        srch::ClrAllArrayEvnt(w);
        const QByteArray value2 = w.val(from + " + (4 * " + half + ") - 1");
        srch::PutArrayEvntAreaWrk(w, from, value2, outVar(n));
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key", outVar(a));
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key", outVar(strokes));
        require(w, strokes, 4);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value3 = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value3});
        w.prob("1");
    });
}

struct LengthBandRow : RowHead {
    int lo8; int hi8;
};

// Mandolin tremolo: a single note of at least 2G is played as the phrase file's strokes over its
// whole length from its written onset, one stroke per ms(70) (lo8, hi8 length band in eighths of
// G). Notes a join, a curve or a vibrato holds are left alone.
SetGroup mandolinTremoloGroup()
{
    std::vector<LengthBandRow> rows;
    for (const auto& [lo, hi] : {std::pair{16, 32}, std::pair{32, 0}}) {
        LengthBandRow r{{hi ? "MandolinTremolo" : "MandolinTremoloLong"}, lo, hi};
        r.trigger.key = 55;
        r.trigger.dur = lo * 480 / 8 + 10;
        r.trigger.gap = r.trigger.dur + 240;
        rows.push_back(r);
    }
    SetGroup g = group<LengthBandRow>("mandolin tremolo by length", rows, [](UnitWriter& w, const ScriptInfo&, const LengthBandRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        requireDurBand(w, r.lo8, r.hi8);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kJoinedNext, ruleLayer::kCurveStart, ruleLayer::kCurveEnd,
                        ruleLayer::kVibrato, ruleLayer::kReplaced})
            requireUnclaimed(w, bit);
        requireNoTie(w);
        const QByteArray file = requireFile(w, "trm16.mid");
        const QByteArray stroke = w.outVal(), strokes = w.outVal(), count = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"70"});
        srch::Lim(w, msToTicks, 1, 99999, outVar(stroke));
        const QByteArray value = w.val("_thisEvnt.Dur / " + stroke);
        srch::Lim(w, value, 1, 255, outVar(strokes));
        srch::Int(w, strokes, outVar(count));
        claim(w, "_thisEvnt", ruleLayer::kReplaced);
        w.prob("1");
        // No time or velocity jitter: the engine draws it from its clock-seeded generator, and one
        // song must convert to one result; the strokes' accents come from the file.
        expc::FileSmfNoteTrml1(w, notes({"_thisEvnt"}), file, "_thisEvnt.Dur", count, 0, 0);
    });
    return g;
}

} // namespace

ScriptTemplate guitarRhythmRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    if (info.compact || info.voiceType < 0 || info.voiceType > 8) return t;
    const GuitarKind kind = kindOf(info);
    const bool flamenco = info.name == "01_2", spanish = info.name == "01_3" || info.name == "01_4";
    t.subs.add(chordRankDef());
    if (kind.palmMute) t.add(palmMuteGroup());
    // The replacing rows first: the strums and every later row leave their notes alone.
    if (info.voiceType == 7) t.add(mandolinTremoloGroup());
    if (flamenco) t.add(rasgueadoGroup());
    t.add(strumGroup(kind));
    t.add(strumVeloGroup(kind));
    if (!kind.rhythmOnly) {
        t.add(accentGroup(info));
        if (isHot(info)) t.add(hotAttackGroup(kind));
        if (flamenco) {
            t.add(picadoGroup());
            t.add(alzapuaGroup());
        }
        if (spanish) {
            t.add(restStrokeGroup());
            t.add(pamiGroup());
        }
        // Strummed chords already end together; aligning their ends again would run a member
        // into the next chord's note of its key.
        t.add(lengthGroup());
    }
    // After the length bands: a dead note's gate and a ringing note's end are the last word.
    t.add(deadNoteGroup());
    t.add(letRingGroup());
    return t;
}
