// Trills, turns and mordents from template phrases.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkUtilTrillTmpl : public virtual CArticWrkUtilBase {
public:
    // Trills, turns and mordents from a template whose keys 59, 60 and 62 stand for the lower
    // neighbour, the main key and the upper neighbour in the key in force at start. A template
    // key other than these ends with 1 (notes made before it stay).
    // The template stretched onto length (not marked created); which 1 hands out the first
    // note, 0 the last. 1 for a null argument or a template length of 0.
    static int InsNoteTrill(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                            std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                            std::int64_t start, std::int64_t length, std::int64_t tmplStart, std::int64_t tmplLength,
                            std::uint8_t which, CArticWrkEvnt** out);

    // The template at the song's tempo (repeated at its "EOD" or end when repeat is set) cut at
    // the note's end, not starting on prev's key nor stopping just before next's key; *out gets
    // the last note made. 1 also for a cut on the first note or a collection of more than
    // kMaxStepEvnt notes (nothing made).
    static int InsertNoteTrill(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                               std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                               std::int64_t start, std::int64_t length, std::int64_t tmplStart,
                               std::int64_t tmplLength, int repeat, CArticWrkEvnt* prev, CArticWrkEvnt* next,
                               CArticWrkEvnt** out);

    // Squeezes the template into the note when it is longer at the song's tempo; else plays it
    // at that tempo and lets its last note last to the note's end.
    static int InsertNoteMord(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                              std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                              std::int64_t start, std::int64_t length, std::int64_t tmplStart,
                              std::int64_t tmplLength);
};
