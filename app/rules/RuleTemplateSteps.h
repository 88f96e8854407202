// Step writers and helper subroutines shared by the family templates of the built-in rule
// scripts (RuleScriptWriter.cpp and the RuleFamily*.cpp sources).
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
QByteArray safeGrp(UnitWriter& w);
// 1.0 when a > b.
QByteArray more(UnitWriter& w, const QByteArray& a, const QByteArray& b);
// 1.0 when v equals k.
QByteArray equals(UnitWriter& w, const QByteArray& v, int k);
// Stops the set unless v equals k.
void require(UnitWriter& w, const QByteArray& v, int k);
// Stops the set unless the note's key lies in [lo, hi].
void requireKeys(UnitWriter& w, int lo, int hi);
// Stops the set unless the note's velocity lies in [lo, hi].
void requireVelo(UnitWriter& w, int lo, int hi);

// Slot k of event e, and bit b of it.
QByteArray slotOf(UnitWriter& w, const QByteArray& e, int k);
QByteArray bitOf(UnitWriter& w, const QByteArray& e, int k, int b);
// Stops the set when event e holds claim bit b (slot 9).
void requireFree(UnitWriter& w, const QByteArray& e, int b);
// Sets claim bit b of event e (reached only by a firing set).
void claim(UnitWriter& w, const QByteArray& e, int b);
// Stops the set unless the chord of event e (slot 7) has `size` members.
void requireChordSize(UnitWriter& w, const QByteArray& e, int size);
// Stops the set unless event e is the top note of its chord (rank 0).
void requireTop(UnitWriter& w, const QByteArray& e);
// Stops the set unless a <= b (integer operands).
void requireAtMost(UnitWriter& w, const QByteArray& a, const QByteArray& b);
// The next Line note (the head of the earliest note starting more than 20 ms later); stops the
// set without one.
QByteArray nextLineNote(UnitWriter& w);
// The Line note after event e, the same way.
QByteArray nextLineOf(UnitWriter& w, const QByteArray& e);
// The next note when it starts at this note's onset (slot 6) and is a single note, as a grace's
// note or a short note's landing; stops the set otherwise.
QByteArray nextNoteAtOnset(UnitWriter& w);
// The grouping time times num_ / den, at least 1.
QByteArray grpPart(UnitWriter& w, int num_, int den);
// Stops the set unless lo <= the note's length < hi (hi 0: no upper bound), both in eighths of G.
void requireDurBand(UnitWriter& w, int lo8, int hi8);
// Stops the set when a tie could join the note to another of its key: one ending at most
// kTieGap ticks from its start, or one starting at most kTieGap ticks after its end.
void requireNoTie(UnitWriter& w);
// An expression, 1.0 when a tie may join the note to the next Line note: one of its key starting
// within kTieGap ticks of its end (slots 4 and 5).
QByteArray tiesToNext(UnitWriter& w);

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

// Helper subroutines (names as the scripts call them).
SubroutineDef beatClassFromContextDef();  // "BeatClass" from the context slot
SubroutineDef beatClassDef();             // "BeatClass" from the meter
SubroutineDef registerDef();              // "Register"
SubroutineDef durBandDef();               // "DurBand"
SubroutineDef msToTicksDef();             // "MsToTicks"
SubroutineDef nextGapDef();               // "NextGap"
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

// The helpers every family template holds, in unit order. context: the analysis layer fills the
// context slot.
SubroutineTable familyHelpers(bool context);
