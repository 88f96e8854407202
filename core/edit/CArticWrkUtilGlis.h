// Glissandos from template phrases.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilGlis : public virtual CArticWrkUtilBase {
public:
    // Glissando over the keys of the from key's colour (white or black) from from to the
    // neighbour of that colour next to to, in the template's rhythm fitted to length; a
    // template of fewer notes than keys is widened first. 1 for a null argument, equal keys or
    // a template of fewer than two notes that needs widening; else the failure of a step.
    static int InsertNoteGlis(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t from, std::uint8_t to,
                              std::uint8_t velocity, std::int64_t start, std::int64_t length, std::int64_t t3,
                              std::int64_t t4);

    // The run's keys appended to keys; 1 for a null list or when the closing key is missing.
    static int GetGlisNoteNum(std::uint8_t from, std::uint8_t to, int fromWhite, int toWhite, int upward,
                              ByteList* keys);

    // count evenly spaced notes interpolated from the template, then an "EOD" marker at its
    // end, appended to out (the caller destroys them); 1 unless the template has fewer notes
    // than count and an end after its start.
    static int CorrectNoteGlis(EvntList* tmpl, EvntList* out, int count);

    // Plays the template's first keyCount notes on the listed keys and frees the key bytes.
    static int MagNoteGlis(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t from,
                           std::uint8_t velocity, std::int64_t start, std::int64_t length, ByteList* keys,
                           int keyCount);
};
