// Note-time snapping and event tests.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkUtilSnap : public virtual CArticWrkUtilBase {
public:
    // Candidates are the events of status exactly 0x90; d is a candidate's start (end) minus t.
    // Modes: 0 any, 1 d <= 0, 2 d >= 0, 3 (starts) d >= 0, 10 d != 0, 11 d < 0, 12 d > 0,
    // 13 (starts) d > 0; the nearest wins, on a tie the later in list order. Without one:
    // starts 2 and 12 fall back to the note end at or after t, 3 and 13 give kNoTime; ends 12
    // falls back to the end at or after t; otherwise t. found is set to 1 when a start (end) was
    // taken and is never cleared here.
    static std::int64_t GetNearNoteOnTime(EvntList* list, std::int64_t t, std::uint8_t mode);
    static std::int64_t GetNearNoteOnTime2(EvntList* list, std::int64_t t, std::uint8_t mode, int* found);
    static std::int64_t GetNearNoteOffTime(EvntList* list, std::int64_t t, std::uint8_t mode);
    static std::int64_t GetNearNoteOffTime2(EvntList* list, std::int64_t t, std::uint8_t mode, int* found);

    // Snaps *t on blk's list by mode % 100 (a start or end search, see the table in the
    // source); with mode / 100 set, then to the next Expr condition after it (kNoTime when
    // none). 1 (t unchanged) without blk or list. The second form sets found to 0 first, then 1
    // when a note (or, with the condition step, a condition) was taken.
    static int GetNearNoteTime(CArticWrkBlk* blk, std::uint8_t mode, std::int64_t* t);
    static int GetNearNoteTime2(CArticWrkBlk* blk, std::uint8_t mode, std::int64_t* t, int* found);

    // Bits of how blk's notes meet [t1, t2]: 1 a start at or after t1, 2 an end within
    // [t1, t2], 4 a note covering the window. flags is reset first when reset is set.
    static int CheckNoteEvnt(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, int reset, int* flags);

    // The same over every block of every selected track of wrk.
    static int CheckNoteWrkEvnt(CArticWrk* wrk, std::int64_t t1, std::int64_t t2, int* flags);

    // 0 when the list's entries are registered in wrk, note-ons (status 0x90) and of one key
    // (CheckSameNoteNo), of one block (CheckSameBlk), or at least one and all such notes
    // (CheckAllNoteEvnt); else 1. Null entries after the first are skipped.
    static int CheckSameNoteNo(CArticWrk* wrk, EvntList* list);
    static int CheckSameBlk(CArticWrk* wrk, EvntList* list);
    static int CheckAllNoteEvnt(CArticWrk* wrk, EvntList* list);

    // 0 when the list is not empty and every entry is non-null (a note-on with notesOnly set)
    // and in one block.
    static int CheckSameWrkBlk(EvntList* list, int notesOnly);

    // 0 when b equals a in the fields a's status selects; 1 otherwise.
    static int CompareEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b);

    // 1 for events a part copy takes along: packed events, controller and program changes,
    // and the parameter messages of that part and port.
    static int IsCopyEvnt(CArticWrkEvnt* e, std::uint32_t part, std::uint32_t port);
};
