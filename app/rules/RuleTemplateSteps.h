// The step vocabulary of the built-in rule scripts' templates: every step writer and helper
// subroutine the family sources, the shared groups, the analysis layer and RuleScriptWriter.cpp
// use. No template keeps writers of its own; a writer's name says what it writes.
//
// The writers emit a few search steps into a unit (a test that stops the set, a comparison); the
// helper subroutines are SubroutineDefs a template adds to its table, each reading the note the
// calling set runs for (_thisEvnt). None can fail: neighbours are tested before their members
// are read, divisors are at least 1.
#pragma once

#include "rules/RuleSetGroup.h"

#include <functional>
#include <vector>

SubroutineDef helper(const char* name, std::vector<SubroutineDef::Kind> in, int outs,
                     std::function<std::vector<QByteArray>(UnitWriter&, const std::vector<QByteArray>&)> body);

// The grouping time, at least 1 tick.
WriterResult safeGrp(UnitWriter& w);
// 1.0 when a > b.
WriterResult more(UnitWriter& w, const WriterInput& a, const WriterInput& b);
// 1.0 when v equals k.
WriterResult equals(UnitWriter& w, const WriterInput& v, int k);
// Stops the set unless v equals k.
void require(UnitWriter& w, const WriterInput& v, int k);
// Stops the set unless the note's key lies in [lo, hi].
void requireKeys(UnitWriter& w, int lo, int hi);
// Stops the set unless the note's velocity lies in [lo, hi].
void requireVelo(UnitWriter& w, int lo, int hi);

// Slot k of event e, and bit b of it.
WriterResult slotOf(UnitWriter& w, const WriterInput& e, int k);
WriterResult bitOf(UnitWriter& w, const WriterInput& e, int k, int b);
// Stops the set when event e holds claim bit b (slot 9).
void requireFree(UnitWriter& w, const WriterInput& e, int b);
// Sets claim bit b of event e (reached only by a firing set).
void claim(UnitWriter& w, const WriterInput& e, int b);
// Stops the set unless event e sounds alone (context bit kAlone of slot 7): every row that curves
// a note's pitch reads it on the note the curve is made for, since pitch bend acts on the whole
// channel.
void requireAlone(UnitWriter& w, const WriterInput& e);
// Stops a start curve's set (a scoop: its first point leads the note) unless the bend is back at
// the centre by then: the latest earlier note and its chord head hold no vibrato, which puts the
// bend back only at the next note. Without an earlier note the set goes on.
void requireCurveBackBefore(UnitWriter& w);
// Stops the set unless the next Line note is free of a start curve: a note held into it, or a
// curve that puts the bend back only at that note, would run under the start curve's first point.
void requireNextStartsPlain(UnitWriter& w);
// Stops the set unless the chord of event e (slot 7) has `size` members.
void requireChordSize(UnitWriter& w, const WriterInput& e, int size);
// Stops the set unless event e is the top note of its chord (rank 0).
void requireTop(UnitWriter& w, const WriterInput& e);
// Stops the set unless a <= b (integer operands).
void requireAtMost(UnitWriter& w, const WriterInput& a, const WriterInput& b);
// The next Line note (the head of the earliest note starting more than 20 ms later); stops the
// set without one.
WriterResult nextLineNote(UnitWriter& w);
// The Line note after event e, the same way.
WriterResult nextLineOf(UnitWriter& w, const WriterInput& e);
// The same, with the chord width (20 ms in ticks) given.
WriterResult nextLineOf(UnitWriter& w, const WriterInput& e, const WriterInput& chordWidth);
// The next note when it starts at this note's onset (slot 6) and is a single note, as a grace's
// note or a short note's landing; stops the set otherwise.
WriterResult nextNoteAtOnset(UnitWriter& w);
// The grouping time times num_ / den, at least 1.
WriterResult grpPart(UnitWriter& w, int num_, int den);
// Stops the set unless lo <= the note's length < hi (hi 0: no upper bound), both in eighths of G.
void requireDurBand(UnitWriter& w, int lo8, int hi8);
// Stops the set when a tie could join the note to another of its key: one ending at most
// kTieGap ticks from its start, or one starting at most kTieGap ticks after its end.
void requireNoTie(UnitWriter& w);
// An expression, 1.0 when a tie may join the note to the next Line note: one of its key starting
// within kTieGap ticks of its end (slots 4 and 5).
WriterResult tiesToNext(UnitWriter& w);

// Ticks of a quarter in the engine's model.
constexpr int kBeatTicks = 480;
// Beat-class masks: bit n for beat class n.
constexpr int kBar = 1, kOnBeat = 2, kOff = 4, kSixteenth = 8;
constexpr int kBeats = kBar | kOnBeat, kOffBeats = kOff | kSixteenth, kAny = 15;

// Curve spacing of the horn and scoop pitch and controller curves, in ticks.
constexpr int kDevide = 10;
// cents as raw pitch-bend units at the script's range, rounded half away from zero. The curves
// are drawn in stage 1 before "init_cc" (the last set) has set the range, so cents would be
// converted at the default range of 2 and sound six times too deep at 12.
int pbUnits(int cents, int range);

// Band tops of the helpers, shared with the in-place tests below: VeloBand 0 up to 63, 1 up to
// 98, 2 louder; Register 0 up to key 47, 1 up to 71, 2 higher.
constexpr int kVeloBandTop[2] = {63, 98};
constexpr int kRegisterTop[2] = {47, 71};

// Stop the set unless the helper of that name would answer the given class, testing the class
// in place with fewer steps than the helper's body and the same answer. With viaUnit set they
// call the helper's unit where the script holds one: one row of a group does, so that every unit
// the script holds stays called.
void requireVeloBand(UnitWriter& w, int band, bool viaUnit);   // "VeloBand"
void requireRegister(UnitWriter& w, int reg, bool viaUnit);    // "Register"
void requireDurClass(UnitWriter& w, int band, bool viaUnit);   // "DurBand"
void requireLongNote(UnitWriter& w, int longer, bool viaUnit); // "LongNote"

// ---- Tests that stop the set
// Stops unless a <= b.
void requireNotAbove(UnitWriter& w, const WriterInput& a, const WriterInput& b);
// Stops the set unless lo <= v <= hi.
void requireRange(UnitWriter& w, const WriterInput& v, const WriterInput& lo, const WriterInput& hi);
// Stops the set unless lo <= v <= hi.
void requireRangeConst(UnitWriter& w, const WriterInput& v, int lo, int hi);
// Stops unless lo < v <= hi (hi < 0: no upper bound).
void requireBetween(UnitWriter& w, const WriterInput& v, const WriterInput& lo, const WriterInput& hi);
// Stops the set unless the note lasts at least lo and less than hi ticks (hi empty: no bound).
void requireDur(UnitWriter& w, const WriterInput& lo, const WriterInput& hi = {});
// Stops unless the grouping time G times num / den is below (lower) or at least (!lower) v.
void requireDurAtLeastG(UnitWriter& w, const WriterInput& v, int num4);
void requireDurBelowG(UnitWriter& w, const WriterInput& v, int num4);
// Stops the set unless the note's key lies on the row's side of middle C (0 below, 1 from 60).
void requireSide(UnitWriter& w, int upper);
// Downstrokes on the bar line and the beats, upstrokes off them.
void requireStroke(UnitWriter& w, int up);
// Stops the set unless the note's beat class is in mask.
WriterResult requireBeat(UnitWriter& w, int mask, WriterInput beat = {});
// Stops the set unless event e's rest to its next Line note is at most G/8 and the onset at
// most G/den.
void requireTight(UnitWriter& w, const WriterInput& e, int den);
// Stops the set unless the step of event e to its next Line note is 1 or 2 semitones either
// way, played tight (requireTight, G/2); returns the step.
WriterResult requireTrillStep(UnitWriter& w, const WriterInput& e);
// Stops the set when the note's claim bit of slot 9 is set.
void requireUnclaimed(UnitWriter& w, int bit);
// Stops the set when e carries any of the bits.
void requireFree(UnitWriter& w, const WriterInput& e, std::initializer_list<int> bits);
// Stops unless a and b are free of every join and curve claim, and neither is deleted.
void requireUnjoined(UnitWriter& w, const WriterInput& a, const WriterInput& b);
// Stops the set unless the note ends before the next Line note starts: a controller curve of a
// note that a later one overlaps (a pad under a melody) would interleave with that note's own.
void requireEndsBeforeNextLine(UnitWriter& w);
// Stops the set unless the phrase file is in the library; the file's name as a #str variable.
WriterResult requireFile(UnitWriter& w, const char* name);
// Ticks of the note's bar, from the meter in force (a 4/4 bar without one).
WriterResult barTicks(UnitWriter& w);
// Drum fills. countFillHit, run by an analysis set over the whole part first, counts the snare
// (38, 40) and tom hits of velocity kFillVelo or more per bar in rule globals; requireFill stops
// the set unless the note is the first snare accent (kAccentVelo or more) of a real fill: a bar
// whose hits are at least twice the mean of the part's other bars and two more, or more than that mean with
// a crash on the next bar line (the bar before a section change). A part of one bar has none.
constexpr int kFillVelo = 80;
constexpr int kAccentVelo = 112;
constexpr int kFillHitsGlobal = 40;      // hits counted
constexpr int kFillFirstBarGlobal = 41;  // start + 1 of the part's first bar
constexpr int kFillLastBarGlobal = 42;   // and of its last
constexpr int kFillBarGlobal = 1000;  // + bar start / 240: that bar's hits
void countFillHit(UnitWriter& w);
void requireFill(UnitWriter& w);

// ---- Chords and neighbours
// The head of the note's chord; stops the set unless the note is that head (a Line note).
WriterResult requireChordHead(UnitWriter& w);
// The head of the note's chord; stops the set unless the note is that head (a Line note).
WriterResult requireHeadWithKey(UnitWriter& w);
// Chord size of event e (slot 7).
WriterResult chordSizeOf(UnitWriter& w, const WriterInput& e);
// The two notes of event e's chord, low first; stops unless it has two.
std::pair<QByteArray, QByteArray> doubleStop(UnitWriter& w, const WriterInput& e);
// The previous Line note (the head of the latest note starting more than 20 ms earlier); stops
// the set without one.
WriterResult prevLineNote(UnitWriter& w);
// The previous Line note, whose next Line note event e is: its chord head among the notes
// starting more than 20 ms earlier. Stops the set when there is none.
WriterResult prevLineLeadingTo(UnitWriter& w, const WriterInput& e);
// The next Line note as an event: the same-string next note when it starts where slot 6 says.
WriterResult nextNoteAtLineOnset(UnitWriter& w);
// The note a grace leads to: the next note, a single chord head starting where the next Line
// note does. Runs on the grace (slot 9 bit 3), a single note; stops the set otherwise.
WriterResult graceNote(UnitWriter& w);
// 1.0 when another note of key lies within [from, to] ticks of this one (relative).
WriterResult near(UnitWriter& w, const WriterInput& from, const WriterInput& to, const WriterInput& key);
// Notes starting in [lo, hi] (absolute ticks) that pass the filters, as a count.
WriterResult countArea(UnitWriter& w, const WriterInput& lo, const WriterInput& hi, std::initializer_list<std::pair<int, QByteArray>> keep);

// 1.0 when event e leaps on in a broken chord: a single note whose next Line note is 4-9
// semitones further in the figure's direction dir (1 up, -1 down), at most grp later.
WriterResult leapsOn(UnitWriter& w, const WriterInput& e, const WriterInput& grp, const WriterInput& dir);

// ---- Values
// The beat class from the context slot (0 bar line ... 3 finer).
WriterResult beatClass(UnitWriter& w);
// The beat class (0 bar line .. 3) of a note from its context slot.
WriterResult beatClassOf(UnitWriter& w, const WriterInput& evnt);
// ms milliseconds in ticks.
WriterResult ms(UnitWriter& w, int x);
// x milliseconds in ticks at the tempo in force at the note, not rounded, written in place (the
// analysis layer's sets call no helper).
WriterResult msAtNote(UnitWriter& w, int x);
// 1 - v, for flags of 0 and 1.
WriterResult negate(UnitWriter& w, const WriterInput& v);
// How many curve claims (slot 9 bits 14-16) the slot value flags holds.
WriterResult curveClaims(UnitWriter& w, const WriterInput& flags);
// x milliseconds in ticks, rounded down to a whole number of curve steps, so that a curve's last
// point keeps the step's distance from the one before.
WriterResult msInSteps(UnitWriter& w, int x, int step);
// step * trunc(v / step).
WriterResult roundDown(UnitWriter& w, const WriterInput& v, int step);
// 1.0 when a equals b.
WriterResult equalsVal(UnitWriter& w, const WriterInput& a, const WriterInput& b);
// The planned gate of event ev (its own before any set planned it).
WriterResult plannedGate(UnitWriter& w, const WriterInput& ev);
// Written in place: ticks of a glide into the next note, ms(80), at most a third of this note,
// at least 1.
WriterResult glideLen(UnitWriter& w);
// The curve of a keep-last join: min(ms(x), onset - 1) ticks before the later note, so that the
// earlier note's pitch sounds from its own start; stops for an onset below 2 ticks.
WriterResult joinSpan(UnitWriter& w, const WriterInput& onset, int x);
// The humanising range of the note: 1 below velocity 64, 2 below 96, up to most above, so that
// soft strokes keep their order.
WriterResult drawRange(UnitWriter& w, int most);
// Written in place (the slap scripts hold no unit for it): 0 neither, 1 thumb (key up to 40 on
// beat classes 0-2), 2 pop (after a thumb, or key 48 up on a sixteenth).
WriterResult slapClass(UnitWriter& w);
// 1.0 when the note is a minor third or a minor seventh over the chord root in force, or over
// the key's tonic where no chord is set. The chord byte holds the note name 1-7 (C to B) in its
// low four bits and the accidental (3 natural) above them; the key is its sharps (flats from
// 0xF9) and the minor flag.
WriterResult blueNote(UnitWriter& w);

// ---- Claims, plans and lines
void claim(UnitWriter& w, int bit);
// The pair a, b becomes one attack: a ends joined to b, b's pitch is curved from its start.
void claimPair(UnitWriter& w, const WriterInput& a, const WriterInput& b);
void putVelo(UnitWriter& w, const WriterInput& arithmetic);
// The hammered pair's realisation: the first note overlaps the second by ms(8) (its gate
// planned to the same value, so the duration commit keeps it) and the second is played `drop`
// softer than planned. onset: the first note's onset interval to the second.
void slurPair(UnitWriter& w, const WriterInput& first, const WriterInput& onset, const WriterInput& next, int drop);
// The script's bend range ms(120) ahead of the note, for a curve in cents: the range commit
// comes after the decisions, and a curve reads its cents at the range in force when it is
// drawn. The set's steps (before "#prob") yield ahead; the line follows "#prob".
WriterResult rangeAhead(UnitWriter& w);
void pbRangeLine(UnitWriter& w, const WriterInput& ahead, const ScriptInfo& s);

// ---- Helper subroutines of single families
SubroutineDef ghostClassDef();
SubroutineDef popAfterThumbDef();
SubroutineDef octaveJumpDef();
SubroutineDef repeatRunDef();
SubroutineDef chordRootDef();
// Chord size and rank (members above this key) from the context slot.
SubroutineDef chordRankDef();
// "SwingClass": 0 outside an eighth line (the next Line note not G after this one), 1 on the bar
// line or a beat, 2 on an off-beat eighth, 3 finer.
SubroutineDef swingClassDef();
// "HatContext": the note's beat class (its output); marks a hat's excitement in slot 9: bits 0-1
// the class (1 on the bar line or a beat, 2 an off-beat eighth, 3 a sixteenth), bit 2 open.
SubroutineDef hatContextDef();
// "Humanise": the deterministic draw in [-r, r] (r the input), from the hash modulo 11: the
// grid cell counts 7 times and the key 13 times in it, so a modulus of 7 or 13 would see only
// one of them.
SubroutineDef humaniseDef();

// Helper subroutines (names as the scripts call them).
SubroutineDef beatClassFromContextDef();  // "BeatClass" from the context slot
SubroutineDef beatClassDef();             // "BeatClass" from the meter
SubroutineDef registerDef();              // "Register"
SubroutineDef durBandDef();               // "DurBand"
SubroutineDef msToTicksDef();             // "MsToTicks"
SubroutineDef nextGapDef(bool lines);     // "NextGap"; lines: from the Line metrics (slot 4)
SubroutineDef phraseEdgeDef();            // "PhraseEdge"
SubroutineDef hashDef();                  // "Hash"
SubroutineDef veloBandDef();              // "VeloBand"
SubroutineDef gapClassDef();              // "GapClass"
SubroutineDef longNoteDef();              // "LongNote"
// Plans (slots 0-3, claim bits 19-21 of slot 9): the planned value, or the note's own before any
// set planned it.
SubroutineDef planDef(const char* name, int slot, int bit, const char* member);
// Writes a plan clamped into [lo, hi] and claims it; its output is the value written.
SubroutineDef putPlanDef(const char* name, int slot, int bit, int lo, int hi);

// The "Debug" script's helpers, in unit order, which read the analysis back for its trace rows:
// "SlotValue" (event, slot), "SlotBit" (event, slot, bit), "SlotField" (event, slot, divisor,
// modulus), "MsToTicks" (event, milliseconds), "NextLine" (event: slots 4-6), "ChordInfo" (event:
// chord size and rank) and "PhraseEdge" (event: phrase start and end). Their "MsToTicks" and
// "PhraseEdge" take the note as an input and are not the family helpers of those names.
SubroutineTable debugHelpers();

// The helpers every family template holds, in unit order. context: the analysis layer fills the
// context slot; lines: also the Line metrics (slots 4-6).
SubroutineTable familyHelpers(bool context, bool lines = false);
