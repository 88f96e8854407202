#include "rules/RuleFamilies.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <tuple>
#include <vector>

// Brass section (voice type 15), trumpet (16) and tenor sax (17): falls, doits, scoops, the
// unsteady brass attack and sforzando-piano, marcato, trumpet grace flips, lip slurs and bebop
// ghosting, the sax's eighth-line phrasing and subtone, breaths. Every duration and velocity
// change is a plan for the commits; pitch and controller curves sit on Line notes only, since
// they move the whole channel. The phrase-file vibrato decides first; scoops and falls leave
// its notes alone.

using namespace ruleLayer;

namespace {

struct HornFallRow : RowHead {
    int centsTo; int lenLoG4; int lenHiG4; int veloLo; int draw;
};

// ---- Falls and doits ----------------------------------------------------------------------------
//
// A loud Line note ending a phrase (a rest of at least G after it; the last note of its figure,
// whatever its beat): the pitch falls (or rises, a doit) over [Dur - ms(60), Dur + ms(200)], CC11
// dies away over the same window and the note sounds on to its end. Rows: centsTo rise in cents
// (negative: a fall), lenLoG4-lenHiG4 duration band in G/4 (lo < Dur <= hi), veloLo lowest velocity, draw doit
// draw (fires when the hash mod 3 is 0; 0 none). Doit rows come first; fall rows skip the notes
// they took.
// Falls and doits are accents of a phrase, not of every note: slot 9 bit kAccentFree marks the
// phrase ends that may take one. Rule globals keep the last marked end (+1) and how many phrase
// ends in a row were marked.
constexpr int kAccentFree = 24;
constexpr int kAccentTimeGlobal = 31;
constexpr int kAccentRunGlobal = 32;

// The lowest velocity of the script's falls and doits: the solo thresholds for trumpet and sax.
int fallVelo(const ScriptInfo& info) { return info.voiceType == 15 ? 90 : 80; }

// The phrase-accent budget, decided over the whole part in time order before the fall and doit
// rows: a phrase end (a Line note with a rest of at least G after it) that a fall could take is
// marked when the last mark lies four bars or more back and the two phrase ends before it are not
// both marked; a stab (a note with rests of G on both sides, not the part's first) only before a
// rest of a bar or more, the end of a section. Every other phrase end breaks the run.
SetGroup phraseAccentGroup(const ScriptInfo& info)
{
    struct AccentRow : RowHead {
        int veloLo;
    };
    AccentRow r{{"PhraseAccent"}, fallVelo(info)};
    return planGroup<AccentRow>("the phrase ends falls and doits may take", {r}, [](UnitWriter& w, const ScriptInfo&, const AccentRow& r) {
        requireChordHead(w);
        const QByteArray grp = safeGrp(w);
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray value = w.val(gap + " + 1");
        const QByteArray isMore = more(w, value, grp);
        w.breakIfZero(isMore);
        // A phrase end a fall row could take: loud, up to 2G, not coloured by the vibrato.
        const QByteArray loud = srch::VeloMore(w, "_thisEvnt", r.veloLo - 1);
        const QByteArray value2 = w.val(grp + " * 2 + 1");
        const QByteArray shortNote = more(w, value2, "_thisEvnt.Dur");
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, kVibrato);
        const QByteArray plain = w.val("1 - " + bit);
        // A stab needs a rest of a bar or more after it.
        const QByteArray bar = barTicks(w);
        const QByteArray evnt2 = w.evnt("_thisEvnt.Pre");
        const QByteArray earlier = srch::IsEvnt(w, evnt2);
        const QByteArray bit2 = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        const QByteArray stab = w.val(bit2 + " * " + earlier);
        const QByteArray value3 = w.val(gap + " + 1");
        const QByteArray sectionEnd = more(w, value3, bar);
        const QByteArray stabOk = w.val("(1 - " + stab + ") + (" + stab + " * " + sectionEnd + ")");
        // Spacing and run.
        const QByteArray last = srch::GetGlobal(w, kAccentTimeGlobal);
        const QByteArray value4 = w.val(bar + " * 4");
        const QByteArray value5 = w.val("_thisEvnt.Time - " + last + " + 2");
        const QByteArray apart = more(w, value5, value4);
        const QByteArray first = equals(w, last, 0);
        const QByteArray value6 = w.val(apart + " + " + first);
        const QByteArray spaced = srch::ValMore(w, value6, "0");
        const QByteArray run = srch::GetGlobal(w, kAccentRunGlobal);
        const QByteArray fresh = srch::ValLess(w, run, "2");
        const QByteArray free = w.val(loud + " * " + shortNote + " * " + plain + " * " + stabOk + " * " + spaced + " * " + fresh);
        const QByteArray value7 = w.val(free + " * (" + run + " + 1)");
        srch::PutGlobal(w, kAccentRunGlobal, value7);
        const QByteArray value8 = w.val("_thisEvnt.Time + 1");
        const QByteArray chosen = srch::SelSw(w, free, last, value8);
        srch::PutGlobal(w, kAccentTimeGlobal, chosen);
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, kAccentFree, free);
        w.prob("0");
    });
}

SetGroup hornFallGroup(const ScriptInfo& info)
{
    std::vector<HornFallRow> rows;
    const int type = info.voiceType;
    // Length bands: 0 up to G/2, 1 from there up to 2G. The sax has no short note ending a
    // phrase: its short band stays a reserve.
    std::vector<int> doits, falls;
    if ((type == 15 && isHot(info)) || type == 16) doits = {0, 1};
    if (type == 15 || type == 16) falls = {0, 1};
    if (type == 17 && isHot(info)) doits = falls = {1};
    const int velo = fallVelo(info);
    auto add = [&](const char* name, int rise, int band, int draw) {
        // Bounds in G/4.
        HornFallRow r{{QByteArray(name)}, rise, band == 0 ? 0 : 2, band == 0 ? 2 : 8, velo, draw};
        r.trigger.velo = 110;
        r.trigger.dur = band == 0 ? 200 : 720;  // for a grouping time of 480
        // Four bars after a soft note, then a rest of a bar: a stab ending a section, clear of
        // the phrase-accent budget's last mark.
        r.trigger.pre = 4 * 1920;
        r.trigger.preVelo = 60;
        r.trigger.gap = r.trigger.dur + 1920 + 40;
        r.trigger.beat = 2;
        // A doit takes the notes hashing to 0, a fall the others.
        r.trigger.hashMod = 3;
        r.trigger.hash = draw ? 0 : 1;
        rows.push_back(r);
    };
    for (int band : doits) add("slideSameRest", 500, band, 1);
    for (int band : falls) add("slideDown", -700, band, 0);
    SetGroup g = group<HornFallRow>("falls and doits before rests, by length band", rows, [](UnitWriter& w, const ScriptInfo& s, const HornFallRow& r) {
        requireVelo(w, r.veloLo, 127);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(operand(grp) + " * " + num(r.lenHiG4) + " / 4");
        const QByteArray value2 = w.val(operand(grp) + " * " + num(r.lenLoG4) + " / 4");
        requireBetween(w, "_thisEvnt.Dur", value2, value);
        // A rest of at least G follows, long enough for the whole window.
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray value3 = w.val(gap + " + 1");
        const QByteArray isMore = more(w, value3, grp);
        w.breakIfZero(isMore);
        requireChordHead(w);
        requireAlone(w, "_thisEvnt");
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, kAccentFree);
        w.breakIfZero(bit);
        requireUnclaimed(w, kCurveEnd);
        // A held note the vibrato colours keeps its pitch to the end.
        requireUnclaimed(w, kVibrato);
        if (r.draw) {
            const QByteArray hash = w.call1("Hash", {"3"});
            require(w, hash, 0);
        }
        const QByteArray lead = ms(w, 60);
        const QByteArray value4 = w.val(lead + " + " + num(kDevide));
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value4);
        w.breakIfZero(isMore2);
        // The curve starts inside the note, after a scoop at its start.
        const QByteArray scooped = bitOf(w, "_thisEvnt", 9, kCurveStart);
        const QByteArray span = msInSteps(w, 70, kDevide);
        const QByteArray floor = w.val(scooped + " * (" + span + " + " + num(kDevide) + ")");
        const QByteArray from = w.outVal();
        const QByteArray value5 = w.val("_thisEvnt.Dur - " + lead);
        srch::Lim(w, value5, floor, "_thisEvnt.Dur", outVar(from));
        // The last curve point sits a step before the end: a window that would leave it 1-4 ticks
        // after the point before is cut back to the step grid.
        const QByteArray plain = ms(w, 200);
        const QByteArray over = w.outVal();
        const QByteArray value6 = w.val("_thisEvnt.Dur + " + plain + " - " + from);
        srch::Rem(w, value6, kDevide, outVar(over));
        const QByteArray close = srch::ValCmp(w, over, 2, 2);
        const QByteArray tail = w.val(plain + " - (" + over + " * " + close + ")");
        const QByteArray value7 = w.val(tail + " + " + num(kDevide));
        const QByteArray isMore3 = more(w, gap, value7);
        w.breakIfZero(isMore3);
        const QByteArray to = w.val("_thisEvnt.Dur + " + tail);
        const QByteArray value8 = w.val(to + " - " + num(2 * kDevide));
        const QByteArray isMore4 = more(w, value8, from);
        w.breakIfZero(isMore4);
        const QByteArray planGate = w.call1("PlanGate", {});
        const QByteArray value9 = w.val(planGate + " + " + tail);
        w.call("PutGate", {value9});
        claim(w, kCurveEnd);
        w.prob("1");
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 4, from, to, 0, pbUnits(r.centsTo, s.pbRange), 8, kDevide);
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, from, to, 0, -40, 4, kDevide);
    });
    return g;
}

// Chord members of a fall or doit sound on with their head, whatever gate a row planned for them
// before: the curve bends the chord as one.
SetGroup fallChordGroup()
{
    std::vector<RowHead> rows;
    RowHead r{"FallChord"};
    r.trigger.velo = 110;
    r.trigger.dur = 200;
    r.trigger.gap = 1160;
    r.trigger.beat = 2;
    rows.push_back(r);
    return planGroup<RowHead>("chord members ending with their head's fall", rows, [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray same = srch::IsSameEvnt(w, head, "_thisEvnt");
        const QByteArray value = w.val("1 - " + same);
        w.breakIfZero(value);
        const QByteArray isHead = srch::IsEvnt(w, head);
        w.breakIfZero(isHead);
        const QByteArray bit = bitOf(w, head, 9, kCurveEnd);
        w.breakIfZero(bit);
        const QByteArray slot = slotOf(w, head, 1);
        const QByteArray end = w.val(slot + " + " + head + ".Time - _thisEvnt.Time");
        w.call("PutGate", {end});
        w.prob("1");
    });
}

// The vibrato claims the top note of a chord, while pitch curves sit on its head and bend the
// whole chord: the head of a chord whose member the vibrato colours takes the claim too, so that
// scoops and falls pass the chord by.
SetGroup vibratoChordGroup()
{
    std::vector<RowHead> rows;
    RowHead r{"VibChord"};
    r.needsPlan = true;  // only after the vibrato
    rows.push_back(r);
    return planGroup<RowHead>("vibrato claims of chords", rows, [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, kVibrato);
        w.breakIfZero(bit);
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray is = srch::IsEvnt(w, head);
        w.breakIfZero(is);
        requireFree(w, head, kVibrato);
        ::claim(w, head, kVibrato);
        w.prob("1");
    });
}

// Likewise a tie joins notes of one key into one sounding note, while the vibrato leaves out the
// notes the ties join to the next one and may colour the last: a note (and its chord head) the
// ties may join to a coloured Line note takes the claim too. The set runs backwards, so the claim
// reaches the first note of a longer chain.
SetGroup vibratoTieGroup()
{
    std::vector<RowHead> rows;
    RowHead r{"VibTie"};
    r.needsPlan = true;  // only after the vibrato
    rows.push_back(r);
    SetGroup g = group<RowHead>("vibrato claims of tied notes", rows, [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
        const QByteArray ties = tiesToNext(w);
        const QByteArray value = w.val(ties);
        w.breakIfZero(value);
        requireFree(w, "_thisEvnt", kVibrato);
        const QByteArray nextLine = nextLineNote(w);
        const QByteArray bit = bitOf(w, nextLine, 9, kVibrato);
        w.breakIfZero(bit);
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray is = srch::IsEvnt(w, head);
        w.breakIfZero(is);
        ::claim(w, "_thisEvnt", kVibrato);
        ::claim(w, head, kVibrato);
        w.prob("1");
    });
    g.emits = false;
    g.dir = 1;
    return g;
}

// ---- Brass attack and marcato -----------------------------------------------------------------

struct WobbleRow : RowHead {
    int shortestG2;
};

// Hot brass: a long Line note starts a little sharp and settles ("BrassUnstab"). shortestG2 shortest note
// in G/2 units.
SetGroup wobbleGroup()
{
    std::vector<WobbleRow> rows;
    WobbleRow r{{"BrassUnstab"}, 4};
    r.trigger.velo = 100;
    r.trigger.dur = 1200;
    r.trigger.gap = 1440;
    rows.push_back(r);
    SetGroup g = group<WobbleRow>("unsteady attack of long notes", rows, [](UnitWriter& w, const ScriptInfo& s, const WobbleRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(operand(grp) + " * " + num(r.shortestG2) + " / 2");
        const QByteArray value2 = w.val("_thisEvnt.Dur + 1");
        const QByteArray isMore = more(w, value2, value);
        w.breakIfZero(isMore);
        requireChordHead(w);
        requireAlone(w, "_thisEvnt");
        requireUnclaimed(w, kCurveStart);
        const QByteArray len = msInSteps(w, 60, kDevide);
        const QByteArray isMore2 = more(w, len, num(kDevide));
        w.breakIfZero(isMore2);
        claim(w, kCurveStart);
        w.prob("1");
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 4, 0, len, pbUnits(12, s.pbRange), 0, 0, kDevide);
    });
    return g;
}

struct SfzPianoRow : RowHead {
    int shortestG; int veloLo; int dip;
};

// Hot brass: a long loud Line note is struck hard and at once held back (sforzando-piano): CC11
// falls by 35 over ms(120), then swells back by 0.8 of the note. Two curves; the swell is not
// note-anchored (Type 6): anchored, it would hold its start level from the note-on, under the
// dip, so the note would start 35 down and dip to 70 down. shortestG shortest note in G, veloLo lowest
// velocity, dip dip.
SetGroup sfzPianoGroup()
{
    std::vector<SfzPianoRow> rows;
    SfzPianoRow r{{"SfzPiano"}, 4, 105, -35};
    r.trigger.velo = 110;
    r.trigger.dur = 2000;
    r.trigger.gap = 2400;
    rows.push_back(r);
    SetGroup g = group<SfzPianoRow>("sforzando-piano of long loud notes", rows, [](UnitWriter& w, const ScriptInfo&, const SfzPianoRow& r) {
        requireVelo(w, r.veloLo, 127);
        requireDurBand(w, 8 * r.shortestG, 0);
        requireChordHead(w);
        const QByteArray dip = msInSteps(w, 120, kDevide);
        const QByteArray isMore = more(w, dip, num(kDevide));
        w.breakIfZero(isMore);
        const QByteArray back = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Dur * 0.8 / " + num(kDevide));
        srch::Int(w, value, outVar(back));
        const QByteArray to = w.val(back + " * " + num(kDevide));
        const QByteArray value2 = w.val(dip + " + " + num(2 * kDevide));
        const QByteArray isMore2 = more(w, to, value2);
        w.breakIfZero(isMore2);
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, 0, dip, 0, r.dip, 0, kDevide);
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 6, 11, dip, to, r.dip, 0, -4, kDevide);
    });
    return g;
}

struct MarcatoRow : RowHead {
    int beatLo; int beatHi; int accent;
};

// Short notes with room after them are played short: gate x 0.7, accented on the bar line and the
// beats (also where a fall keeps the gate). Rows by beat class: beatLo-beatHi beat classes, accent accent.
SetGroup marcatoGroup()
{
    std::vector<MarcatoRow> rows;
    for (const auto& [name, lo, hi, accent] : {std::tuple{"MarcatoBeat", 0, 1, 6}, std::tuple{"MarcatoOff", 2, 3, 0}}) {
        MarcatoRow r{{name}, lo, hi, accent};
        r.trigger.dur = 200;
        r.trigger.gap = 480;
        r.trigger.beat = lo;
        rows.push_back(r);
    }
    return planGroup<MarcatoRow>("marcato of short notes by beat class", rows, [](UnitWriter& w, const ScriptInfo&, const MarcatoRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(operand(grp) + " + 1");
        const QByteArray isMore = more(w, value, "_thisEvnt.Dur");
        w.breakIfZero(isMore);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray value2 = w.val("_thisEvnt.Dur * 2");
        const QByteArray value3 = w.val(onset + " + 1");
        const QByteArray isMore2 = more(w, value3, value2);
        w.breakIfZero(isMore2);
        // Without an accent the row only shortens, so it leaves planned gates (a fall's) alone;
        // with one it accents them and shortens only the others.
        const QByteArray planned = bitOf(w, "_thisEvnt", 9, kDurPlanned);
        if (!r.accent) {
            const QByteArray value4 = w.val("1 - " + planned);
            w.breakIfZero(value4);
        }
        const QByteArray beat = beatClass(w);
        const QByteArray isMore3 = more(w, beat, num(r.beatLo - 1));
        w.breakIfZero(isMore3);
        const QByteArray isMore4 = more(w, num(r.beatHi + 1), beat);
        w.breakIfZero(isMore4);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray shorter = w.outVal(), kept = w.outVal();
        const QByteArray value5 = w.val(gate + " * 0.7");
        srch::Int(w, value5, outVar(shorter));
        srch::SelSw(w, planned, shorter, gate, outVar(kept));
        w.call("PutGate", {kept});
        if (r.accent) {
            const QByteArray planVelo = w.call1("PlanVelo", {});
            const QByteArray value6 = w.val(planVelo + " + " + num(r.accent));
            w.call("PutVelo", {value6});
        }
        w.prob("1");
    });
}

// ---- Trumpet ------------------------------------------------------------------------------------

struct LipSlurRow : RowHead {
    int sign; int stepLo; int stepHi;
};

// Lip slurs: a single note stepping 3-7 semitones to the next Line note within G, at 110 bpm or
// faster, is slurred: the note sounds ms(10) into the next, unless that one starts with a scoop. Rows by direction: sign sign, stepLo-stepHi step range.
SetGroup lipSlurGroup()
{
    std::vector<LipSlurRow> rows;
    for (const auto& [name, sign] : {std::pair{"LipSlurUp", 1}, std::pair{"LipSlurDown", -1}}) {
        LipSlurRow r{{name}, sign, 3, 7};
        r.trigger.dur = 200;
        r.trigger.gap = 240;
        r.trigger.step = 4 * sign;
        rows.push_back(r);
    }
    return planGroup<LipSlurRow>("lip slurs by direction", rows, [](UnitWriter& w, const ScriptInfo&, const LipSlurRow& r) {
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(operand(grp) + " + 1");
        const QByteArray isMore = more(w, value, onset);
        w.breakIfZero(isMore);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        const QByteArray step = w.val(slot + " * " + num(r.sign));
        requireBetween(w, step, num(r.stepLo - 1), num(r.stepHi));
        const QByteArray bpm = srch::MstrTempo(w, "_thisEvnt.Time");
        const QByteArray isMore2 = more(w, bpm, "109");
        w.breakIfZero(isMore2);
        // A single note: a chord head held on alone would leave its members behind.
        requireChordSize(w, "_thisEvnt", 1);
        requireUnclaimed(w, kDurPlanned);
        requireNextStartsPlain(w);
        const QByteArray msTicks2 = ms(w, 10);
        const QByteArray value2 = w.val(onset + " + " + msTicks2);
        w.call("PutGate", {value2});
        w.prob("1");
    });
}

struct HornGhostRow : RowHead {
    int beat; int delta;
};

// Bebop ghosting: a single Line note finer than the eighth grid between a louder note before and
// after it is played softer. beat beat class, delta velocity change.
SetGroup hornGhostGroup()
{
    std::vector<HornGhostRow> rows;
    HornGhostRow r{{"GhostFiner"}, 3, -10};
    r.trigger.velo = 80;
    r.trigger.preVelo = 100;
    r.trigger.beat = 3;
    r.trigger.pre = 160;
    r.trigger.dur = 150;
    r.trigger.gap = 160;
    rows.push_back(r);
    return planGroup<HornGhostRow>("ghosted notes between louder neighbours", rows, [](UnitWriter& w, const ScriptInfo&, const HornGhostRow& r) {
        const QByteArray beatOf = beatClass(w);
        require(w, beatOf, r.beat);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kDeadOrGhost);
        for (const char* side : {"_thisEvnt.Pre", "_thisEvnt.Next"}) {
            const QByteArray e = w.evnt(side);
            const QByteArray is = srch::IsEvnt(w, e);
            w.breakIfZero(is);
            const QByteArray isMore = more(w, e + ".Velo", "_thisEvnt.Velo");
            w.breakIfZero(isMore);
        }
        const QByteArray planVelo = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(planVelo, -r.delta));
        w.call("PutVelo", {value});
        ::claim(w, "_thisEvnt", kDeadOrGhost);
        w.prob("1");
    });
}

struct HornStepRangeRow : RowHead {
    int lo; int hi;
};

// Grace flips ("choUpUp"): a grace 1-3 semitones from its note is played as one attack, the note
// starting at the grace's time on the grace's pitch and flipping to its own; the grace goes. The
// grace is a Line note whose next Line note is the note. lo-hi step range (absolute).
SetGroup flipGroup()
{
    std::vector<HornStepRangeRow> rows;
    HornStepRangeRow r{{"choUpUp"}, 1, 3};
    r.needsPlan = true;  // a grace group, which no single trigger note makes
    rows.push_back(r);
    SetGroup g = group<HornStepRangeRow>("grace flips", rows, [](UnitWriter& w, const ScriptInfo&, const HornStepRangeRow& r) {
        const QByteArray bit2 = bitOf(w, "_thisEvnt", 9, kGrace);
        w.breakIfZero(bit2);
        requireChordSize(w, "_thisEvnt", 1);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray value = w.val(step + " * " + step);
        requireBetween(w, value, num(r.lo * r.lo - 1), num(r.hi * r.hi));
        for (int bit : {kJoinedPrev, kJoinedNext, kCurveStart, kVibrato}) requireFree(w, "_thisEvnt", bit);
        // The note: the next one, a chord head starting where the next Line note does.
        const QByteArray next = nextNoteAtOnset(w);
        for (int bit : {kJoinedPrev, kCurveStart, kDeleted}) requireFree(w, next, bit);
        requireAlone(w, "_thisEvnt");
        requireAlone(w, next);
        ::claim(w, "_thisEvnt", kJoinedNext);
        ::claim(w, "_thisEvnt", kCurveEnd);
        ::claim(w, "_thisEvnt", kDeleted);
        ::claim(w, "_thisEvnt", kCurveStart);
        ::claim(w, next, kJoinedPrev);
        ::claim(w, next, kCurveStart);
        w.prob("1");
        expc::ArraySlurPb(w, notes({"_thisEvnt", next}), 3);
    });
    return g;
}

// ---- Tenor sax ----------------------------------------------------------------------------------

struct SubtoneRow : RowHead {
    int keyHi; int veloHi; int delta; int level;
};

// Smooth sax subtone: a low soft Line note is played softer and its CC11 rises over ms(80) from
// below. keyHi highest key, veloHi loudest velocity, delta velocity change, level CC11 start.
SetGroup subtoneGroup()
{
    std::vector<SubtoneRow> rows;
    SubtoneRow r{{"Subtone"}, 55, 70, -8, -24};
    r.trigger.key = 52;
    r.trigger.velo = 60;
    r.trigger.dur = 480;
    rows.push_back(r);
    SetGroup g = group<SubtoneRow>("subtone of low soft notes", rows, [](UnitWriter& w, const ScriptInfo&, const SubtoneRow& r) {
        requireKeys(w, 0, r.keyHi);
        requireVelo(w, 1, r.veloHi);
        requireChordHead(w);
        const QByteArray len = msInSteps(w, 80, kDevide);
        const QByteArray isMore = more(w, len, num(kDevide));
        w.breakIfZero(isMore);
        const QByteArray value = w.val(len + " + " + num(kDevide));
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value);
        w.breakIfZero(isMore2);
        const QByteArray planVelo = w.call1("PlanVelo", {});
        const QByteArray value2 = w.val(minusConst(planVelo, -r.delta));
        w.call("PutVelo", {value2});
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, 0, len, r.level, 0, -4, kDevide);
    });
    return g;
}


struct SwingRow : RowHead {
    int swingClass; int keyLo; int keyHi; int delta; int slur;
};

// Jazz phrasing in eighth lines: off-beats lean in and slur into the next beat (ms(8) over it),
// beats give way. Rows: swingClass swing class, keyLo-keyHi key range, delta velocity change, slur slur (1) or not.
SetGroup jazzGroup()
{
    std::vector<SwingRow> rows;
    struct Line {
        const char* name;
        int cls, lo, hi, delta, slur;
    };
    for (const Line& x : {Line{"SwingOffLo", 2, 0, 63, 8, 1}, Line{"SwingOffHi", 2, 64, 127, 8, 1},
                          Line{"SwingOnLo", 1, 0, 63, -4, 0}, Line{"SwingOnHi", 1, 64, 127, -4, 0}}) {
        SwingRow r{{x.name}, x.cls, x.lo, x.hi, x.delta, x.slur};
        r.trigger.key = x.lo == 0 ? 58 : 70;
        r.trigger.dur = 440;
        r.trigger.gap = 480;
        r.trigger.beat = x.cls == 2 ? 2 : 1;
        rows.push_back(r);
    }
    return planGroup<SwingRow>("jazz phrasing of eighth lines by beat and register", rows, [](UnitWriter& w, const ScriptInfo&, const SwingRow& r) {
        requireKeys(w, r.keyLo, r.keyHi);
        const QByteArray swingClass2 = w.call1("SwingClass", {});
        require(w, swingClass2, r.swingClass);
        requireChordHead(w);
        const QByteArray planVelo = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(planVelo, -r.delta));
        w.call("PutVelo", {value});
        if (r.slur) {
            // A single note: a chord head held on alone would leave its members behind.
            requireChordSize(w, "_thisEvnt", 1);
            requireUnclaimed(w, kDurPlanned);
            requireNextStartsPlain(w);
            const QByteArray msTicks2 = ms(w, 8);
            const QByteArray slot = slotOf(w, "_thisEvnt", 6);
            const QByteArray value2 = w.val(slot + " + " + msTicks2);
            w.call("PutGate", {value2});
        }
        w.prob("1");
    });
}

} // namespace

ScriptTemplate hornRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    const int type = info.voiceType;
    if (type < 15 || type > 17 || info.compact) return t;
    if (type == 17) t.subs.add(swingClassDef());
    // The vibrato first: scoops and falls leave the notes (chords, tied notes) it colours alone.
    if (SetGroup vib = vibratoFileGroup(info); !vib.rows.empty()) {
        t.add(std::move(vib));
        t.add(vibratoChordGroup());
        t.add(vibratoTieGroup());
    }
    if (type == 16) t.add(flipGroup());
    t.add(scoopGroup(info));
    if (type == 15 && isHot(info)) t.add(wobbleGroup());
    if (SetGroup falls = hornFallGroup(info); !falls.rows.empty()) {
        t.add(phraseAccentGroup(info));
        t.add(std::move(falls));
        t.add(fallChordGroup());
    }
    if (type == 15 && isHot(info)) t.add(sfzPianoGroup());
    if (type != 17) t.add(marcatoGroup());
    if (type == 16) t.add(lipSlurGroup());
    if (type == 16) t.add(hornGhostGroup());
    if (type == 17) t.add(jazzGroup());
    if (type == 17 && !isHot(info)) t.add(subtoneGroup());
    t.add(breathGroup(info));
    t.add(releaseAlignGroup(info));
    return t;
}
