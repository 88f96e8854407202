// Arpeggios from template phrases.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkUtilArpg : public virtual CArticWrkUtilBase {
public:
    // Arpeggio: the chord's notes spread in the template's timing at the song's tempo (the
    // template widened by interpolation when the chord has more notes), onsets and ends
    // compressed into length. 1 for a null argument; 0 when nothing could be laid out.
    static int InsertNoteArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, EvntList* tmpl, std::int64_t start,
                              std::int64_t length, std::int64_t t3, std::int64_t t4);

    // Its steps, over template notes carrying a 40-byte information block (meta type 0).
    static int CheckNoteArpg(EvntList* notes, CArticWrkEvnt* first);  // 1: runs downward
    static int AddWrkArpgInfo(EvntList* notes, std::int64_t tmplStart, std::int64_t tmplEnd);
    static int CorrectNoteArpg(EvntList* notes, std::int64_t tmplStart, std::int64_t tmplEnd, EvntList* out,
                               int count, int downward);
    static int NoteOnShiftAOfArpg(EvntList* chord, EvntList* tmpl, EvntList* out, std::int64_t start);
    static int NoteOffShiftAOfArpg(EvntList* placed, std::int64_t start, std::int64_t length);
    static std::int64_t GetEvntNoteOnMaxInterval(EvntList* placed);
    static std::int64_t GetEvntNoteOffMinInterval(EvntList* placed);
    static int NoteOnShiftCOfArpg(EvntList* placed, std::int64_t largest, std::int64_t half, std::int64_t start);
    static int NoteOffShiftDOfArpg(EvntList* placed, std::int64_t smallest, std::int64_t negHalf,
                                   std::int64_t start, std::int64_t length);
    static int NoteOffCheckOfArpg(EvntList* placed, std::int64_t* commonEnd);
    static int NoteOffResetOfArpg(EvntList* placed, std::int64_t commonEnd);
    static int StoreEvntOfArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* placed, std::uint8_t velocity);
};
