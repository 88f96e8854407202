// The work-model editing toolkit.
//
// Static operations with which the expression classes, the rule engine and the working model
// build, search, sort and edit event lists and blocks. Failures of the validated primitives are
// reported through the current expression event (SetExpEvnt). No instance is ever needed.
// The primitives the working model itself needs (time-order insertion, deletion, event words,
// fingering texts) live in CArticWrkPrim, below this folder; they are reached here by the
// same names.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "work/CArticWrkPrim.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticMeas;
class CArticWrkEvnt;
class CArticWrkTrk;

class CArticWrkUtil : public CArticWrkPrim {
    QV_DECLARE_CLASS(CArticWrkUtil)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    CArticWrkUtil() = default;
    ~CArticWrkUtil() override = default;

    // ---- Navigation and area queries ----
    // Neighbours inside e's block (block order), notes on e's string only (no fingering = 0).
    static CArticWrkEvnt* GetNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetPrevNoteEvnt(CArticWrkEvnt* e);
    // The same, accepting only notes whose result of rule set set is above 0; null for set < 0.
    static CArticWrkEvnt* GetNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetPrevProbNote(CArticWrkEvnt* e, int set);
    // Appends up to count neighbours, nearest first: 0 when count were found, else 1.
    static int GetNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    // Event-number order over the selected tracks (Wrk) or all tracks (All).
    static CArticWrkEvnt* GetWrkNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetWrkPrevNoteEvnt(CArticWrkEvnt* e);
    // The k-th note (null for k <= 0).
    static CArticWrkEvnt* GetWrkNextNumNote(CArticWrkEvnt* e, int k);
    static CArticWrkEvnt* GetWrkPrevNumNote(CArticWrkEvnt* e, int k);
    static int GetWrkNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetWrkPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static CArticWrkEvnt* GetAllNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetAllPrevNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetAllNextNumNote(CArticWrkEvnt* e, int k);
    static CArticWrkEvnt* GetAllPrevNumNote(CArticWrkEvnt* e, int k);
    static int GetAllNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetAllPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static CArticWrkEvnt* GetWrkNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetWrkPrevProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetAllNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetAllPrevProbNote(CArticWrkEvnt* e, int set);
    // Silence before a note: 0 when an earlier note still sounds, else the smallest gap.
    static std::int64_t GetPrevRest(CArticWrkEvnt* e);
    static std::int64_t GetWrkPrevRest(CArticWrkEvnt* e);
    // Notes of e's measure in its block (always 0) or over the selected tracks (1 when e, list,
    // block or model is missing).
    static int GetSameMeasNote(CArticWrkEvnt* e, EvntList* list);
    static int GetSameWrkMeasNote(CArticWrkEvnt* e, EvntList* list);
    // Notes of blk with t1 <= time <= t2 in block order; the second form keeps one note number
    // and leaves exclude out. 1 for a null blk or list.
    static int GetAreaNote(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaNote(CArticWrkBlk* blk, CArticWrkEvnt* exclude, std::int64_t t1, std::int64_t t2,
                           std::uint8_t note, EvntList* list);
    // Events of a kind in [t1, t2] over all tracks around e, in event-number order.
    static int GetAreaNoteByEvnt(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaPb(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaCc(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                         EvntList* list);
    static int GetAreaPbExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found);
    static int GetAreaCcExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                              int* found);

    // ---- Note-time snapping and event tests ----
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

    // ---- Event-list operations ----
    // Byte list of note numbers: each entry a heap byte made by AddNoteList, freed by DelObList.
    using ByteList = qv::PtrList<std::uint8_t>;

    static void ClearEvntList(EvntList* list);
    // Destroys every event; the pointers stay until ClearEvntList.
    static void DelEvntList(EvntList* list);
    // Destroys and removes every event after pos.
    static void DelEvntList(EvntList* list, qv::Position pos);
    // Destroys and removes the controller changes of controller in [t1, t2] (status 0xB0 only).
    static int DelEvntList(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t status,
                           std::uint8_t controller);
    static int AddNoteList(ByteList* list, std::uint8_t value);
    static void DelObList(ByteList* list);
    static void CopyEvntList(EvntList* src, EvntList* dst);
    // Clones of the events of a status (and controller, for 0xB0).
    static void CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller);
    static void CopyMetaEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t metaType,
                                 std::int64_t t1, std::int64_t t2);
    static void CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller,
                             std::int64_t t1, std::int64_t t2, int clone);
    // Template copy: also measures the phrase (start, end) with its "SOD" / "EOD" markers.
    static void CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller,
                             std::int64_t t1, std::int64_t t2, std::int64_t* start, std::int64_t* end,
                             int clone);
    // Stores created copies of the list's events (meta events skipped) into blk, offset in time.
    static int StoreEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t offset);
    static void ReLinkEvntList(CArticWrk* wrk, EvntList* src, EvntList* dst);
    static void ReLinkEvntList2(CArticWrk* wrk, EvntList* src, EvntList* dst);
    static int MergeTrkEvnt(CArticWrk* wrk, CArticWrkTrk* trk, int link);
    static int UpdateEvntNoByArticSuite(CArticWrk* wrk, CArticWrk* wrk2, EvntList* list);
    // Brackets a time (key) in a time- (key-) ordered list.
    static void SearchWrkEvntList(EvntList* list, std::int64_t t, CArticWrkEvnt** a, CArticWrkEvnt** b);
    static void SearchWrkEvntList(EvntList* list, std::uint8_t key, CArticWrkEvnt** a, CArticWrkEvnt** b);
    static qv::Position SortByKey(EvntList* list, CArticWrkEvnt* e, int ascending);
    static int SortByKey(EvntList* list, int ascending);
    // mode 0 earliest, 1 latest, 2 lowest key, 3 highest key; the first of equals.
    static void GetEvnt(EvntList* list, int mode, CArticWrkEvnt** out);
    static int GetNoteTimeRange(EvntList* list, std::int64_t* start, std::int64_t* end);
    // Exchange a field with note-information slot 0-9; 1 for a null e or another slot.
    static int SwapOnTime(CArticWrkEvnt* e, int slot);
    static int SwapGateTime(CArticWrkEvnt* e, int slot);
    static int SwapNote(CArticWrkEvnt* e, int slot);
    static int SwapVelo(CArticWrkEvnt* e, int slot);

    // ---- Validated edit primitives and time helpers ----
    // The no-time value: a failed search; creating and deleting primitives ignore it.
    static constexpr std::int64_t kNoTime = INT64_MAX;

    static int CreateWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt** out);
    static int CreateWrkEvnt(CArticWrkBlk* blk, CArticWrkEvnt** out);
    static int CreNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                           std::uint8_t velocity, std::int64_t gate);
    static int EditNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* e, std::int64_t t,
                            std::uint8_t note, std::uint8_t velocity, std::int64_t gate);
    static int ResetNoteOnOff(CArticWrkEvnt* e, std::int64_t on, std::int64_t off);
    static int LimitDuration(CArticWrkEvnt* e, std::int64_t duration);
    static int CrePbTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones,
                         short offset);
    static int CreContCcTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller,
                             std::uint8_t value);
    static int CreContCcTimeBefore(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t,
                                   std::uint8_t controller, std::uint8_t value);
    static int CrePackedTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind,
                             std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    static int DelContCcTime(EvntList* list, std::int64_t t, std::uint8_t controller);
    static int DelPackedTime(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                             std::uint8_t lsb);
    static int DelPbTime(EvntList* list, std::int64_t t);
    static int DelContCcTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller);
    static int DelPackedTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                             std::uint8_t lsb);
    // Snaps *t to the grid: 0 same position, 1 head of measure, 2 head of beat, 3 next measure,
    // 4 next beat.
    static int GetTime(CArticWrk* wrk, std::uint8_t mode, std::int64_t* t);
    // Time of a position: 0 as it is, 1 its measure head, 2 its beat head.
    static int GetTime(CArticWrk* wrk, std::uint8_t mode, CArticMeas* pos, std::int64_t* t);
    static int GetMathGroupTime(std::int64_t start, std::uint32_t group, std::int64_t t, std::int64_t* out);
    static int GetMathCopyFig(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                              std::uint8_t index, std::int64_t target, std::int64_t* out);
    static int GetMathCopyFig2(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                               std::uint8_t index1, std::int64_t target1, std::uint8_t index2,
                               std::int64_t target2, std::int64_t* out);
    // Diatonic neighbour (direction 1 up, 0 down) under the key signature in force at t.
    static int GetDia1Note(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t direction, std::int64_t t,
                           std::uint8_t note, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                           std::int32_t* out);
    static int GetFirstTime(EvntList* list, std::int64_t* out);
    static std::int64_t GetFirstTime(EvntList* list);
};
