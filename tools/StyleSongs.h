// Small generated songs in the playing styles the built-in rule scripts are written for.
//
// The property tests of the scripts, the rule-set coverage rates and the articulation-report
// tool convert them. A style song is one part on one channel (drums on channel 9), a few with a
// band playing along on channels of their own, at 480 ticks per quarter in 4/4, a few bars long
// (the driving bass a whole long song); the same style and seed always give the same bytes.
#pragma once

#include "SmfBytes.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum class Style {
    RockRhythm,   // palm-muted power-chord eighths, accented downbeats
    RockSolo,     // pentatonic runs, grace pairs, bend figures, held notes before rests, a tied ending
    FolkStrum,    // six-note open chords strummed down and up
    WalkingBass,  // crotchet lines with legato steps, a ghosted skip, held notes, phrase rests, a tied ending
    FunkBass,     // sixteenths with ghost notes and octave pops
    StringPads,   // three- and four-note chords held over bars, a legato top line tied at the end
    HornStabs,    // short loud off-beat chords, long notes ending phrases, a loud chorale, a tied ending
    SaxBallad,    // slow long notes, leaps up, soft dynamics, a low phrase, a loud climax, a tied ending
    SaxBebop,     // fast eighth lines with chromatic approaches, accented phrase starts and
                  // triplet turns around a ghosted note
    ScatLine,     // short syllable notes in eighths and crotchets, held phrase ends, a tied ending
    RockGroove,   // kick, snare backbeat, hi-hat eighths, a tom fill opened by a rimshot
    BrushGroove,  // swung ride, brush taps on every beat, soft kick and foot hat, a slap fill
    ChoirPhrases, // four-voice chords in phrases longer than a breath, a sung melisma, phrase rests,
                  // a last chord released raggedly
    StringLines,  // a bowed melody: legato steps and leaps, loud triple and quadruple stops,
                  // spiccato eighths, a measured tremolo, slow leaps, a ragged final chord held long
    FlamencoTremolo,  // loud strummed chords of three to six notes, thumb strokes into chords, a
                      // melody struck four times a beat over a bass, a rising arpeggio, dead
                      // notes and chords, long single notes
    LegatoLead,   // a solo line of slides of every width, trills, hammered steps and thirds,
                  // held notes of every length in both registers, phrase ends before rests
    Fingerstyle,  // a melody over ringing chords: a held bass, picked chord tones left ringing
                  // to the bar's end, a melody of quarters and eighths on top
    SixteenthBass, // a legato sixteenth-note line: repeated roots, stepwise runs up and down,
                   // chromatic approaches and octave leaps over a changing root, a few ghosts
    RockFills,    // sections of eight bars: a loud backbeat under hats, then under the ride with
                  // hand claps on and off it, ghost snares, crashes on the section starts, and two
                  // real fills of snare and toms, one opened on a beat, one off it
    StabChart,    // a big-band stab chart: short loud chords each followed by a rest, in figures
                  // of three bars, each section ending on a stab (short and longer in turn) and a
                  // bar's rest
    DrivingBass,  // a long song of fast repeated eighths on the root, gallops, held quarters, legato
                  // climbs, runs, approaches and octave jumps into the next root: thousands of notes
    BandStrings,  // held string chords over a rock band (a bass on channel 1, kick, snare and hats
                  // on channel 9) that plays on for three bars after the strings' last chord
};

// The styles the scripts' properties are checked on.
inline constexpr Style AllStyles[] = {Style::RockRhythm, Style::RockSolo,   Style::FolkStrum, Style::WalkingBass,
                                      Style::FunkBass,   Style::StringPads, Style::HornStabs, Style::SaxBallad,
                                      Style::SaxBebop,   Style::ScatLine,   Style::RockGroove, Style::BrushGroove,
                                      Style::ChoirPhrases, Style::StringLines, Style::FlamencoTremolo,
                                      Style::LegatoLead, Style::Fingerstyle, Style::SixteenthBass, Style::RockFills,
                                      Style::StabChart, Style::DrivingBass, Style::BandStrings};

struct StyleNote {
    std::uint32_t tick = 0;  // at 480 per quarter
    std::uint8_t key = 60;
    std::uint8_t velo = 100;
    std::uint32_t dur = 240;
};

// A note of a band part playing along.
struct StyleBandNote {
    std::uint8_t channel = 1;
    StyleNote note;
};

struct StyleSong {
    Style style = Style::RockRhythm;
    int bpm = 120;
    std::uint8_t channel = 0;
    int bars = 0;
    std::vector<StyleNote> notes;     // in onset order, then key
    std::vector<StyleBandNote> band;  // the other parts' notes (none in most styles)
    qvtest::Bytes smf;                // format 0: tempo, 4/4, the notes and the band's
};

inline constexpr std::uint16_t StyleDivision = 480;

// "rock-rhythm", "walking-bass", ...; empty for none.
std::string_view styleName(Style style);
// The style named name; false when no style has that name.
bool styleByName(std::string_view name, Style* style);

// The song of a style for a seed: bars bars (at least 1; the bowed lines at least 6, the choir
// and bebop 8, the sax ballad 10, the walking line 11, the horn stabs 12, the legato lead 34, the sixteenth bass 8,
// the rock fills 16, the stab chart 32, the driving bass 256; the band strings' band plays three
// bars more).
StyleSong makeStyleSong(Style style, std::uint32_t seed, int bars = 4);

// The styles that a voice type's part plays (voice types 0-22 of the voice table; -1 and others
// none).
std::vector<Style> stylesForVoiceType(int voiceType);
