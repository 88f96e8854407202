// What a rule script did to one channel: the articulation report.
//
// ChannelPart reads one channel of Standard MIDI File bytes (notes, pitch bends with the range
// in force, controllers, the tempo) at a common 960 ticks per quarter, so that a song and its
// conversion compare tick for tick. articulationReport matches the converted notes to the
// source notes (same key, nearest onset within a quarter) and counts what the conversion did:
// slides, bends, hammer-ons, vibrato notes, ghost notes, strums, falls, swells, flams, added and
// deleted notes. The property tests of the built-in scripts read the same model, and the tool
// qv_artic_report prints the report for a song, a channel and a voice.
#pragma once

#include "SmfBytes.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int ReportDivision = 960;

struct PartNote {
    std::uint32_t on = 0;
    std::uint32_t off = 0;
    std::uint8_t key = 0;
    std::uint8_t velo = 0;
};

struct PartBend {
    std::uint32_t tick = 0;
    int value = 0;   // -8192..8191
    int range = 2;   // semitones of RPN 0/0 in force at the event
};

struct PartControl {
    std::uint32_t tick = 0;
    std::uint8_t controller = 0;
    std::uint8_t value = 0;
};

struct ChannelPart {
    bool ok = false;  // the bytes were read whole
    int bpm = 120;    // the first tempo
    std::vector<PartNote> notes;        // onset order, then key
    std::vector<PartBend> bends;        // time order
    std::vector<PartControl> controls;  // time order, file order within a tick

    // Ticks of x milliseconds at the part's tempo.
    std::uint32_t Ms(int x) const { return static_cast<std::uint32_t>(x * bpm * 16 / 1000); }
    // The pitch bend in force at tick (events at tick included), 0 before the first.
    int BendAt(std::uint32_t tick) const;
    // The bends strictly inside (from, to).
    std::vector<PartBend> BendsIn(std::uint32_t from, std::uint32_t to) const;
};

ChannelPart readChannel(const qvtest::Bytes& smf, int channel);

// Source note index of each converted note (-1: added) and the reverse (-1: deleted).
struct NoteMatch {
    std::vector<int> afterToBefore;
    std::vector<int> beforeToAfter;
};
NoteMatch matchNotes(const ChannelPart& before, const ChannelPart& after);

// The shape of the pitch bend over one converted note.
enum class BendShape { None, Vibrato, Slide, Fall, Bend };
BendShape bendShape(const ChannelPart& part, const PartNote& note);

struct ArticulationCounts {
    int notesBefore = 0;
    int notesAfter = 0;
    int slides = 0;
    int bends = 0;
    int hammerOns = 0;
    int vibratoNotes = 0;
    int ghostNotes = 0;
    int strums = 0;
    int falls = 0;
    int swells = 0;
    int flams = 0;
    int added = 0;
    int deleted = 0;
    // Drum kits: hi-hat notes added or re-voiced by their context, flams ahead of a snare hit with
    // another loud snare or tom hit within a beat (a fill), ghost notes on the snares, and kick or
    // snare hits on the beats that moved (none should).
    int hatContext = 0;
    int fillFlams = 0;
    int ghostSnares = 0;
    int movedBeats = 0;
    int legatoJoins = 0;  // notes joined into the next one, which sounds from their onset
    int thumbs = 0;       // low notes on beats and eighths made louder (slap thumbs)
    int pops = 0;         // notes made louder by 10 or more and short (slap pops)
    int joinedPermille = 0;  // legato joins per thousand source notes
    // Notes sounding under a pitch curve made for another note: pitch bend acts on the whole
    // channel (see notesUnderForeignCurves).
    int foreignCurveNotes = 0;

    // Drum graces (the flams' added notes, a drag's two each), counted per 4/4 bar of the part:
    // the bars from the first note's to the last's, the most in one bar, and those ahead of a
    // key other than the snares 38 and 40.
    int bars = 0;
    int mostGracesInABar = 0;
    int gracesOffSnares = 0;
    // Falls and doits: kept notes bent by a semitone or more late in the note (from ms(70)
    // before the source note's end). The most in an aligned block of four bars, and the most
    // phrase ends in a row (source Line notes followed by a rest of an eighth or more) carrying one.
    int accents = 0;
    int mostAccentsInFourBars = 0;
    int mostAccentedEndsInARow = 0;
};

// A stretch of the channel's pitch bend off centre: from its first non-zero event to its return
// to 0 (the part's end when it never returns).
struct BendExcursion {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};
std::vector<BendExcursion> bendExcursions(const ChannelPart& part);

// Converted notes that sound under an excursion made for other notes. The excursion is made for
// the latest note to start by its first point (a start curve may lead its note by 10 engine
// ticks); of the notes sounding in it (by more than those 10 ticks at either edge), those that
// start and end together with that note (within ms(20)), a double stop moved as one, belong to
// it; any others are foreign. Each foreign note counts once.
std::vector<std::size_t> notesUnderForeignCurves(const ChannelPart& part);

// Whether the converted note n, matched to source note src, ends bent by a semitone or more
// late in the note (from ms(70) before the source note's end, and ms(70) after its start, clear
// of a scoop; up to the next note's start curve): a fall or a doit.
bool lateBend(const ChannelPart& after, const PartNote& n, const PartNote& src);

ArticulationCounts articulationReport(const ChannelPart& before, const ChannelPart& after);
// One "name value" line per count, in the order of the record.
std::string formatReport(const ArticulationCounts& counts);
