// The analysis and commit layer that every built-in rule script stands on.
//
// Analysis sets measure each note once and leave the results in its note-info slots; decision
// sets of the family templates read them, write plans and claims, and the commit sets turn the
// plans into at most one duration, time and velocity line per note. The family templates of
// RuleScriptWriter include the layer's set groups: the analysis groups first (the grouping-time
// set must be set 1, the others read it), then their own decisions, then the ties, commits and
// resets (the order of the sets is the order of their effects). The "Debug" script adds trace rows that print every metric as a CArticExpDebug_i2
// line, so tests check the analysis through the expression-data text.
//
// Slots written by the analysis (the convention every set of the scripts follows):
//   0-3  planned start, gate, key and velocity (filled from the note);
//   4    rest from this note's end to the next Line note (negative: overlap; 99999: none);
//   5    signed semitone step to it; 6 onset interval to it (99999: none);
//   7    chord size + 16 x rank (members above) + 256 x beat class + 4096 x phrase flags;
//        phrase flags: 1 phrase start, 2 phrase end, 4 climax, 8 upper register (key 60 up),
//        16 x the part role of the note's track; bit 19 sounds alone (kAlone);
//   8    phrase clock: ticks since the start of the phrase (the first note after a rest of at
//        least the grouping time);
//   9    flags, one bit per claim (see the Flag enum); the analysis leaves bit 26 (kTiesOn).
// A Line note is a chord head: chords are the notes starting within 20 ms of their head.
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

namespace ruleLayer {

// Set number of "GetGrpTime"; every set reads the grouping time as _thisEvnt.Prob1.
constexpr int kGrpTimeSet = 1;
// Value of slots 4 and 6 when no Line note follows.
constexpr int kNone = 99999;
// Ticks a note may sit off the beat grid and still count as on it.
constexpr int kGridTolerance = 10;
// Widest rest (or overlap) between two notes of one key that a tie joins.
constexpr int kTieGap = 10;

// Bits of slot 9.
enum Flag {
    kGrace = 3,
    kJoinedPrev = 12,
    kJoinedNext = 13,
    kCurveStart = 14,
    kCurveEnd = 15,
    kVibrato = 16,
    kReplaced = 17,
    kDeleted = 18,
    kDurPlanned = 19,
    kVeloPlanned = 20,
    kTimePlanned = 21,
    kDeadOrGhost = 22,
    kJoinAllowed = 23,  // the join budget lets a join start on this note
    kTiesOn = 26,       // a tie may join the note to a later one of its key (the analysis)
    kOrnament = 27,
};

// Bits of slot 7 above the beat class.
// kAlone: no earlier note sounds into the note's chord by more than kTieGap ticks, every member
// ends within ms(20) of the note and, in a chord, none ties onward, so nothing but notes moving
// with it sounds under a pitch curve from its start to the next Line note. Every row that curves
// a note's pitch reads it.
enum ContextBit { kPhraseStart = 12, kPhraseEnd = 13, kClimax = 14, kUpper = 15, kAlone = 19 };

// One rule set of the layer: its name (a filter-list name where the engine needs one), its
// lines after "#set:", and what makes it emit. Sets that need a plan of a decision set emit
// nothing on a plain line.
struct Set {
    QByteArray name;
    QList<QByteArray> lines;
    bool emits = false;       // has expression lines
    bool needsPlan = false;   // fires only on notes a decision set planned or claimed
};

// The analysis: grouping time, chord registry and slots 0-3, Line metrics, context, sounds
// alone, climax and phrase clock, grace groups. Always the first sets of a script, in this order.
std::vector<Set> analysisSets();
// Ties of two notes of one key, one row for a soft second note, one for a join on a bar line.
std::vector<Set> tieSets();
// The duration, time and velocity commits, the pitch-bend reset after curves ("slideSameSame")
// and "init_cc", the pitch-bend range (semitones, at most 12) ahead of each phrase that bends.
std::vector<Set> commitSets(int pbRange);

// The "Debug" script: its helper subroutines (numbered from 1) and its trace rows, one per
// metric, each printing CArticExpDebug_i2( 1{note}, label, value) on every note.
QList<QByteArray> debugSubroutines();
int debugSubroutineCount();
std::vector<Set> debugTraceSets();

} // namespace ruleLayer
