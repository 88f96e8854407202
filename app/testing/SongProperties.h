// The properties every conversion by a built-in rule script must have, as predicates over a
// channel before and after the conversion (ArticulationReport's ChannelPart, 960 ticks per
// quarter). Each predicate returns the violations it found, one text each; none means it holds.
// Used by the property tests of the scripts on the generated style songs.
#pragma once

#include "ArticulationReport.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class Property {
    PitchBendHygiene,  // 0 at note-ons outside curves, back to 0 after the last note, spaced events
    RangeSetUp,        // bent notes have RPN 0/0 set, the earlier selection back by the note start
    FamilyRates,       // solo-guitar rates of slides, hammers, bends, vibrato, falls and breaths
    NoteAccounting,    // every lost note joined, replaced or in the deleted set; gates; overlaps
    Timing,            // kick and snare on beats fixed, other moves within their bounds
    Velocity,          // 1-127, mean change, rank order kept
    Controllers,       // CC1/CC11 back to the source level at phrase starts, spaced events
    QuietRun,          // no error record and no message box
    Determinism,       // one result whatever the generator state
    ContourSanity,     // slides monotone in semitones, vibrato rate and depth, excursions
    Coverage,          // every family rule set fires on some style song
    DrumGraces,        // flams and drags: one per four bars, two in a bar at most, snares only
    PhraseAccents,     // falls and doits: one per four bars, two phrase ends in a row, stabs at sections' ends
};

std::string_view propertyName(Property property);

struct ConvertedChannel {
    const ChannelPart& before;
    const ChannelPart& after;
    bool drums = false;
    std::set<int> deletedKeys;  // the voice's deleted-note set (kits)
    int grouping = 480;         // the grouping time G in engine ticks (480 per quarter)

    std::uint32_t G() const { return static_cast<std::uint32_t>(grouping * ReportDivision / 480); }
};

using Violations = std::vector<std::string>;

Violations pitchBendHygiene(const ConvertedChannel& c);
Violations rangeSetUp(const ConvertedChannel& c);
Violations familyRates(const ConvertedChannel& c);
// Sustained voices (bowed strings, choir, pop vocal): breaths at most one per ms(5000), falls
// only before rests of G, and a sustained part of at least 8 bars shaped by CC1 or CC11.
Violations vocalRates(const ConvertedChannel& c);
// Brass, trumpet and sax: breaths at most one per 5 s, falls and doits only before rests of G.
Violations hornRates(const ConvertedChannel& c);
// Basses: the Line notes a conversion joined into the note before. A join is any merge that
// takes a note's attack (slides, pitch-bend hammers, slurs by overlap, of any two keys) except a
// tie: the same key within 10 ticks, restruck at most 0.7 as loud or on a bar line.
struct BassJoins {
    int notes = 0;     // source notes
    int eligible = 0;  // Line pairs 1-7 semitones apart, touching within G/8, or a step of 1-2 within G
    int joins = 0;
    int ties = 0;
    Violations faults;  // joins onto a beat (beat classes 0-1 keep their attacks), joins in a row
};
BassJoins bassJoins(const ConvertedChannel& c);
// Joins on at most a quarter of the eligible pairs and on at most 3 % of the notes, none on a
// beat, never two in a row.
Violations bassRates(const ConvertedChannel& c);
// Drum kits: graces on the snares only, at most one per four bars of the part on average and
// two in any bar.
Violations drumGraces(const ConvertedChannel& c);
// Horns: falls and doits at most one per block of four bars, on at most two phrase ends in a row,
// and on a stab (rests of G before and after it, not the part's first note) only before a rest
// of a bar or more.
Violations phraseAccents(const ConvertedChannel& c);
Violations noteAccounting(const ConvertedChannel& c);
Violations timing(const ConvertedChannel& c);
Violations velocity(const ConvertedChannel& c);
Violations controllers(const ConvertedChannel& c);
Violations contourSanity(const ConvertedChannel& c);
// Added notes: at most maxPercent of the source's notes, each on the key (or an octave of it) of
// the source note just before or just after it.
Violations addedNotesNearLine(const ConvertedChannel& c, int maxPercent);
