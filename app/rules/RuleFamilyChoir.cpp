#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

namespace {

// Claim bits of slot 9 that the choir and pop-vocal rows add to the layer's: a note whose CC11
// is already shaped (a soft attack or a fall), and a note reached by a fast melisma step from the
// Line note before it.
constexpr int kCc11Shaped = 25;
constexpr int kMelismaNext = 24;

// The choir's syllable variants, from the voice's name.
enum class Syllable { Multi, Adlib, Hmm, Wow, Hee, Aaa };

Syllable syllableOf(const ScriptInfo& info)
{
    static const std::pair<const char*, Syllable> kNames[] = {{"(Adlib)", Syllable::Adlib}, {"(Hmm)", Syllable::Hmm},
                                                              {"(Wow)", Syllable::Wow},     {"(Hee)", Syllable::Hee},
                                                              {"(Aaa)", Syllable::Aaa}};
    for (const auto& [name, s] : kNames)
        if (info.displayName.contains(name)) return s;
    return Syllable::Multi;
}

bool isChoir(const ScriptInfo& info) { return info.voiceType == 14; }
bool isPopVocal(const ScriptInfo& info) { return info.voiceType == 18; }

// ---- Groups ------------------------------------------------------------------------------------

struct LeapRow : RowHead {
    int leap;
};

// Legato within phrases: a note that runs into the next Line note (a rest of at most G/4, no
// long overlap) is held until ms(20) after it starts. leap: 0 steps of up to 2 semitones, 1 leaps.
SetGroup legatoGroup()
{
    std::vector<LeapRow> rows;
    for (int leap : {0, 1}) {
        LeapRow r{{leap ? "LegatoLeap" : "LegatoStep"}, leap};
        r.trigger.dur = 470;
        r.trigger.gap = 480;
        r.trigger.step = leap ? 5 : 2;
        rows.push_back(r);
    }
    return planGroup<LeapRow>("legato within phrases by step and leap", rows, [](UnitWriter& w, const ScriptInfo&, const LeapRow& r) {
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " / 4");
        requireNotAbove(w, gap, value);
        const QByteArray overlap = w.call1("MsToTicks", {"30"});
        const QByteArray value2 = w.val("0 - " + operand(overlap));
        const QByteArray isMore = more(w, gap, value2);
        w.breakIfZero(isMore);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray value3 = w.val(step + " * " + step);
        const QByteArray wide = more(w, value3, "4");
        const QByteArray chosen = r.leap ? wide : QByteArray(w.val("1 - " + wide));
        w.breakIfZero(chosen);
        // A pitch curve at the next note's start would bend this one while it overlaps.
        const QByteArray nextLine = nextLineNote(w);
        requireFree(w, nextLine, 14);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
        const QByteArray value4 = w.val(onset + " + " + operand(msToTicks));
        w.call("PutGate", {value4});
        w.prob("1");
    });
}

struct SoftAttackRow : RowHead {
    int depth; int longer;
};

// Soft attacks of the humming syllables: CC11 from -30 up over the first ms(200) of a phrase.
// depth: the depth; longer: 0 short notes (up to 4G), 1 longer.
SetGroup softAttackGroup()
{
    std::vector<SoftAttackRow> rows;
    for (int longer : {0, 1}) {
        SoftAttackRow r{{longer ? "SoftAttackLong" : "SoftAttack"}, longer ? -30 : -24, longer};
        r.trigger.pre = 960;
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        rows.push_back(r);
    }
    SetGroup g = group<SoftAttackRow>("soft attacks on phrase starts by length", rows, [](UnitWriter& w, const ScriptInfo&, const SoftAttackRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, 12);
        w.breakIfZero(bit);
        if (r.longer) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        requireChordHead(w);
        const QByteArray len = msInSteps(w, 200, 20);
        const QByteArray isMore = more(w, len, "20");
        w.breakIfZero(isMore);
        const QByteArray value = w.val(len + " * 2");
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value);
        w.breakIfZero(isMore2);
        requireFree(w, "_thisEvnt", kCc11Shaped);
        claim(w, "_thisEvnt", kCc11Shaped);
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, 0, len, r.depth, 0, -4, 20);
    });
    return g;
}

struct FallRow : RowHead {
    int longer; int depthCents; int windowMs;
};

// Phrase-end falls with CC11 following them down (Adlib, Wow, pop vocal), by length band.
// longer: 0 notes of 2G up to 4G, 1 longer; depthCents cents; windowMs window in ms.
SetGroup fallGroup(bool longBand)
{
    std::vector<FallRow> rows;
    for (int longer : {0, 1}) {
        if (longer && !longBand) continue;
        FallRow r{{"slideDown"}, longer, longer ? -200 : -150, longer ? 250 : 180};
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur + 960;
        rows.push_back(r);
    }
    SetGroup g = group<FallRow>("phrase-end falls with CC11 by length", rows, [](UnitWriter& w, const ScriptInfo&, const FallRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, 13);
        w.breakIfZero(bit);
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.longer) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        requireChordHead(w);
        requireAlone(w, "_thisEvnt");
        const QByteArray window = msInSteps(w, r.windowMs, 10);
        const QByteArray isMore = more(w, window, "20");
        w.breakIfZero(isMore);
        const QByteArray value = w.val(window + " * 2");
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value);
        w.breakIfZero(isMore2);
        requireFree(w, "_thisEvnt", 14);
        requireFree(w, "_thisEvnt", 15);
        requireFree(w, "_thisEvnt", kCc11Shaped);
        // A note that a tie will join to the one before it falls at the joined note's end: the
        // earlier note carries the curve's claim, so the range is set ahead of it.
        const QByteArray prev = prevLineNote(w);
        const QByteArray value2 = w.val("_thisEvnt.Key - " + prev + ".Key");
        const QByteArray sameKey = equals(w, value2, 0);
        const QByteArray touching = w.outVal();
        const QByteArray value3 = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        srch::ValLess(w, value3, 11, outVar(touching));
        const QByteArray value4 = w.val(sameKey + " * " + touching);
        srch::PutNoteInfoBitType(w, value4, prev, 9, 15, 1);
        claim(w, "_thisEvnt", 15);
        claim(w, "_thisEvnt", kCc11Shaped);
        const QByteArray from = w.val("_thisEvnt.Dur - " + operand(window));
        w.prob("1");
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 5, from, "_thisEvnt.Dur", 0, r.depthCents, 6, 10);
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, from, "_thisEvnt.Dur", 0, -30, 4, 10);
    });
    return g;
}

// Melisma marks (Adlib): a Line note reaching the next one by a fast step (onset at most G/2,
// a rest of at most G/8) marks it; the scoop and velocity rows read the marks.
SetGroup melismaMarkGroup()
{
    std::vector<RowHead> rows;
    rows.push_back(RowHead{"MelismaMark"});
    return planGroup<RowHead>("melisma marks", rows, [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " / 2");
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        requireNotAbove(w, slot, value);
        const QByteArray value2 = w.val(grp + " / 8");
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireNotAbove(w, slot2, value2);
        requireChordHead(w);
        const QByteArray nextLine = nextLineNote(w);
        claim(w, nextLine, kMelismaNext);
        w.prob("0");
    });
}

struct MelismaVeloRow : RowHead {
    int inner; int delta;
};

// Melisma velocities (Adlib): the notes after the first are sung lighter, the inner ones most.
// inner: 1 the run goes on after the note, 0 it lands here; delta the change.
SetGroup melismaVeloGroup()
{
    std::vector<MelismaVeloRow> rows;
    for (int inner : {1, 0}) {
        MelismaVeloRow r{{inner ? "MelismaInner" : "MelismaLanding"}, inner, inner ? -6 : -4};
        rows.push_back(r);
    }
    return planGroup<MelismaVeloRow>("melisma velocities by position in the run", rows, [](UnitWriter& w, const ScriptInfo&, const MelismaVeloRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, kMelismaNext);
        w.breakIfZero(bit);
        const QByteArray grp = safeGrp(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        const QByteArray value = w.val(grp + " / 2 + 1");
        const QByteArray goesOn = more(w, value, slot);
        const QByteArray chosen = r.inner ? goesOn : QByteArray(w.val("1 - " + goesOn));
        w.breakIfZero(chosen);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value2 = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value2});
        w.prob("1");
    });
}

// The melisma scoop "vibGlissMono" (Adlib): the first note of a run of three or more Line notes
// rises into its pitch from 80 cents below over ms(80). The set runs for the second note of the
// run, the first one before it being unmarked.
SetGroup melismaScoopGroup()
{
    std::vector<RowHead> rows;
    RowHead r{"vibGlissMono"};
    r.trigger.pre = 150;
    r.trigger.dur = 140;
    r.trigger.gap = 150;
    r.trigger.step = 2;
    rows.push_back(r);
    SetGroup g = group<RowHead>("melisma scoops", rows, [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, kMelismaNext);
        w.breakIfZero(bit);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " / 2");
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        requireNotAbove(w, slot, value);
        requireChordHead(w);
        const QByteArray first = prevLineNote(w);
        requireFree(w, first, kMelismaNext);
        requireFree(w, first, 14);
        requireFree(w, first, 15);
        requireAlone(w, first);
        const QByteArray len = msInSteps(w, 80, 10);
        const QByteArray isMore = more(w, len, "10");
        w.breakIfZero(isMore);
        const QByteArray value2 = w.val(len + " + 10");
        const QByteArray isMore2 = more(w, first + ".Dur", value2);
        w.breakIfZero(isMore2);
        claim(w, first, 14);
        w.prob("1");
        expc::PitchCrv2(w, notes({first}), 5, 0, len, -80, 0, -4, 10);
    });
    return g;
}

struct DirRow : RowHead {
    int dir;
};

// Chordal glides "vibGliss2Poly": a Line note of 2G or longer touching the next one a step or two
// away lets the next chord glide in from half the interval, over ms(60). dir: 1 up, -1 down.
SetGroup glideGroup()
{
    std::vector<DirRow> rows;
    for (int dir : {1, -1}) {
        DirRow r{{"vibGliss2Poly"}, dir};
        r.trigger.dur = 950;
        r.trigger.gap = 960;
        r.trigger.step = 2 * dir;
        rows.push_back(r);
    }
    SetGroup g = group<DirRow>("chordal glides up and down", rows, [](UnitWriter& w, const ScriptInfo&, const DirRow& r) {
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray signedStep = w.val(step + " * " + num(r.dir));
        const QByteArray isMore = more(w, signedStep, "0");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "3", signedStep);
        w.breakIfZero(isMore2);
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray msToTicks = w.call1("MsToTicks", {"30"});
        requireNotAbove(w, gap, msToTicks);
        const QByteArray value = w.val(gap + " + 1");
        const QByteArray isMore3 = more(w, value, "0");
        w.breakIfZero(isMore3);
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        requireDurAtLeastG(w, slot, 8);
        requireChordHead(w);
        const QByteArray next = nextLineNote(w);
        requireFree(w, next, 14);
        requireAlone(w, next);
        const QByteArray len = msInSteps(w, 60, 10);
        const QByteArray isMore4 = more(w, len, "10");
        w.breakIfZero(isMore4);
        const QByteArray value2 = w.val(len + " * 2");
        const QByteArray isMore5 = more(w, next + ".Dur", value2);
        w.breakIfZero(isMore5);
        claim(w, next, 14);
        const QByteArray from = w.val("0 - (" + signedStep + " * " + num(50 * r.dir) + ")");
        w.prob("1");
        expc::PitchCrv2(w, notes({next}), 5, 0, len, from, 0, -4, 10);
    });
    return g;
}

struct SwellRow : RowHead {
    int longer; int rise; int fall;
};

// Swell shapes per syllable: crescendo over the first half of a long Line note and a diminuendo
// over the second (4G and longer), or the crescendo alone (2G up to 4G), added to CC11 in force
// and restored at each curve end; the pop vocal's scat swells are the lightest. longer: 1 long; rise
// the crescendo's start level; fall the diminuendo's end level.
SetGroup swellGroup(const ScriptInfo& info)
{
    std::vector<SwellRow> rows;
    struct Shape {
        int from, to;
    };
    Shape shape{-25, -15};
    if (isPopVocal(info)) shape = {-18, -10};
    else switch (syllableOf(info)) {
    case Syllable::Multi: break;
    case Syllable::Adlib: shape = {-20, -12}; break;
    case Syllable::Hmm: shape = {-30, -20}; break;
    case Syllable::Wow: shape = {-35, -20}; break;
    case Syllable::Hee: shape = {-20, -10}; break;
    case Syllable::Aaa: shape = {-28, -18}; break;
    }
    for (int longer : {1, 0}) {
        SwellRow r{{longer ? "SwellLong" : "Swell"}, longer, shape.from, shape.to};
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        rows.push_back(r);
    }
    SetGroup g = group<SwellRow>("swells by length, shaped by the syllable", rows, [](UnitWriter& w, const ScriptInfo&, const SwellRow& r) {
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.longer) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        const QByteArray overlap = w.call1("MsToTicks", {"30"});
        const QByteArray value = w.val("0 - " + operand(overlap));
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        const QByteArray isMore = more(w, slot, value);
        w.breakIfZero(isMore);
        requireChordHead(w);
        requireFree(w, "_thisEvnt", kCc11Shaped);
        claim(w, "_thisEvnt", kCc11Shaped);
        // Curve ends on whole steps, the diminuendo back to the level in force a step before
        // the note ends.
        const QByteArray value2 = w.val("_thisEvnt.Dur / 2");
        const QByteArray half = roundDown(w, value2, 20);
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, 0, half, r.rise, 0, 4, 20);
        if (r.longer) {
            const QByteArray end = w.val("_thisEvnt.Dur - 20");
            const QByteArray value3 = w.val(end + " - " + half + " - 20");
            const QByteArray rounded = roundDown(w, value3, 20);
            const QByteArray from = w.val(end + " - " + operand(rounded));
            expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, from, end, 0, r.fall, -4, 20);
        }
    });
    return g;
}

struct Cc1VibratoRow : RowHead {
    int longer; int level;
};

// Delayed CC1 vibrato on long Line notes (at least max(2G, ms(700))): CC1 rises from 0 after
// ms(300) and is back to its earlier level at the note's end. longer: 1 notes of 4G and longer;
// level the depth.
SetGroup cc1VibratoGroup()
{
    std::vector<Cc1VibratoRow> rows;
    for (int longer : {1, 0}) {
        Cc1VibratoRow r{{longer ? "Cc1VibLong" : "Cc1Vib"}, longer, longer ? 70 : 50};
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        rows.push_back(r);
    }
    SetGroup g = group<Cc1VibratoRow>("delayed CC1 vibrato by length", rows, [](UnitWriter& w, const ScriptInfo&, const Cc1VibratoRow& r) {
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.longer) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        const QByteArray msToTicks = w.call1("MsToTicks", {"700"});
        const QByteArray value = w.val("_thisEvnt.Dur + 1");
        const QByteArray isMore = more(w, value, msToTicks);
        w.breakIfZero(isMore);
        requireChordHead(w);
        // From ms(300) on, on whole steps, back to the level in force a step before the end.
        const QByteArray end = w.val("_thisEvnt.Dur - 20");
        const QByteArray msToTicks2 = w.call1("MsToTicks", {"300"});
        const QByteArray value2 = w.val(end + " - " + operand(msToTicks2));
        const QByteArray span = roundDown(w, value2, 20);
        const QByteArray isMore2 = more(w, span, "39");
        w.breakIfZero(isMore2);
        const QByteArray from = w.val(end + " - " + span);
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 3, 1, from, end, 0, r.level, 6, 20);
    });
    return g;
}

// Pop-vocal melisma: a Line note a step or two from the Line note just before it, in the same
// beat (this one off the beat, the onset at most G) and touching it (a rest of at most G/8),
// is sung on the earlier note's syllable: one attack whose pitch moves. dir: 1 up, -1 down.
SetGroup slurPbGroup()
{
    std::vector<DirRow> rows;
    for (int dir : {1, -1}) {
        DirRow r{{"vibGlissMono"}, dir};
        r.trigger.key = 60 + 2 * dir;
        r.trigger.pre = 120;
        r.trigger.beat = 3;
        rows.push_back(r);
    }
    SetGroup g = group<DirRow>("melisma slurs up and down", rows, [](UnitWriter& w, const ScriptInfo&, const DirRow& r) {
        const QByteArray beatOf = beatClassOf(w, "_thisEvnt");
        const QByteArray isMore = more(w, beatOf, "1");
        w.breakIfZero(isMore);
        requireChordHead(w);
        requireFree(w, "_thisEvnt", 12);
        requireFree(w, "_thisEvnt", 14);
        const QByteArray prev = prevLineNote(w);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val("_thisEvnt.Time - " + prev + ".Time");
        requireNotAbove(w, value, grp);
        const QByteArray value2 = w.val(grp + " / 8");
        const QByteArray value3 = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        requireNotAbove(w, value3, value2);
        const QByteArray step = w.val("(_thisEvnt.Key - " + prev + ".Key) * " + num(r.dir));
        const QByteArray isMore2 = more(w, step, "0");
        w.breakIfZero(isMore2);
        const QByteArray isMore3 = more(w, "3", step);
        w.breakIfZero(isMore3);
        requireFree(w, prev, 12);
        requireFree(w, prev, 13);
        requireFree(w, prev, 14);
        requireFree(w, prev, 15);
        requireAlone(w, prev);
        requireAlone(w, "_thisEvnt");
        claim(w, prev, 13);
        claim(w, prev, 15);
        claim(w, "_thisEvnt", 12);
        claim(w, "_thisEvnt", 14);
        w.prob("1");
        expc::ArraySlurPb(w, notes({prev, "_thisEvnt"}), 0);
    });
    return g;
}

} // namespace

ScriptTemplate choirRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    if (info.compact) return t;
    if (isPopVocal(info)) {
        t.add(slurPbGroup());
        t.add(breathGroup(info));
        t.add(scoopGroup(info));
        t.add(fallGroup(false));
        t.add(swellGroup(info));
        t.add(vibratoFileGroup(info));
        t.add(releaseAlignGroup(info));
        return t;
    }
    if (!isChoir(info)) return t;
    const Syllable s = syllableOf(info);
    // Pitch curves first: legato holds a note into the next only where no curve starts it.
    if (s == Syllable::Adlib) {
        t.add(melismaMarkGroup());
        t.add(melismaScoopGroup());
        t.add(melismaVeloGroup());
    }
    t.add(scoopGroup(info));
    t.add(glideGroup());
    t.add(legatoGroup());
    t.add(breathGroup(info));
    if (s == Syllable::Hmm || s == Syllable::Aaa) t.add(softAttackGroup());
    if (s == Syllable::Adlib || s == Syllable::Wow) t.add(fallGroup(true));
    t.add(swellGroup(info));
    t.add(cc1VibratoGroup());
    if (s == Syllable::Adlib) t.add(vibratoFileGroup(info));
    t.add(releaseAlignGroup(info));
    t.add(fermataGroup(info));
    return t;
}
