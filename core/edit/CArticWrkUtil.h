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

class CArticFileIO;
class CArticWrk;
class CArticWrkBlk;
class CArticMeas;
class CArticWrkEvnt;
class CArticWrkTrk;
struct _WRK_EVNT;

class CArticWrkUtil : public CArticWrkPrim {
    QV_DECLARE_CLASS(CArticWrkUtil)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;
    // Byte list of note numbers: each entry a heap byte made by AddNoteList, freed by DelObList.
    using ByteList = qv::PtrList<std::uint8_t>;
    // Takes the notes a neighbour query finds, nearest first, where no list is wanted (the
    // search steps store them straight into a rule's array).
    class NoteSink {
    public:
        virtual void Add(CArticWrkEvnt* e) = 0;

    protected:
        ~NoteSink() = default;
    };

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
    static int GetNextNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    static int GetPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    // Event-number order over the selected tracks (Wrk) or all tracks (All).
    static CArticWrkEvnt* GetWrkNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetWrkPrevNoteEvnt(CArticWrkEvnt* e);
    // The k-th note (null for k <= 0).
    static CArticWrkEvnt* GetWrkNextNumNote(CArticWrkEvnt* e, int k);
    static CArticWrkEvnt* GetWrkPrevNumNote(CArticWrkEvnt* e, int k);
    static int GetWrkNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetWrkPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetWrkNextNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    static int GetWrkPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink);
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

    // ---- Chord and harmony queries (never change the model) ----
    // Overlap of two notes: min(end a, end b) - max(start a, start b). Notes are events whose
    // status high nibble is 9, except where a query says status exactly 0x90.
    // 1 when a and b overlap by more than minOverlap; 0 otherwise and for a null event.
    static int GetIsChordWrkEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t minOverlap);
    // 1 when b belongs to a chord with a: b starts at most maxStartGap after a, and their shared
    // time from b's start is positive and at least ratio x min(maxLen, both gates), truncated.
    static int IsChord(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t maxStartGap, double ratio,
                       std::int64_t maxLen);
    // Chord partner of note e in its block, nearest first: earlier (starting at or before e and
    // sounding into it by more than minOverlap) or later (starting inside e and overlapping it
    // by more than minOverlap). 0 when found; 1 when not, or for e null, not a note or blockless.
    static int GetPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    static int GetNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    // The same over the selected tracks in event-number order; a minOverlap of 0 or less finds
    // nothing. 0 whether or not found (the caller tests *out); 1 for e null, not a note, or
    // without block or model.
    static int GetWrkPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    static int GetWrkNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    // The first event (a note when notesOnly is set) that starts after e's chord limit
    // max(start, end - margin), at least 0: from the head of e's block, or over the selected
    // tracks from event number 0. 0 when found, 1 otherwise.
    static int GetNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out);
    static int GetWrkNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out);
    // Collects the chord that starts with e, walking the following event numbers of wrk (all
    // tracks) until a number has no event; only status 0x90 counts. GetChordEvnt ends at the
    // first note starting after e's start + maxStartGap or overlapping e by less than ratio x
    // min(e's gate, maxLen), and leaves the list last found first, e last. GetChordEvnt3 ends at
    // the first note that is not IsChord with every member, and leaves e first, then the
    // members. 1 for a null argument or an e of another model, else 0.
    static int GetChordEvnt(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap, double ratio,
                            double maxLen);
    static int GetChordEvnt3(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap, double ratio,
                             double maxLen);
    // Empties list and collects the notes of the selected tracks that sound in [start + margin,
    // end - margin] of note e (0 for an end at or below the margin), in event-number order from
    // number 0 until the first other note that starts after it (CArticWrk::
    // GetWrkHarmoInEvntPosArray); e is among them. 0, also for an empty window; 1 for e or list
    // null, e without block, model or position array (the list kept), or e not a note.
    static int GetWrkHarmoNote(CArticWrkEvnt* e, std::int64_t margin, EvntList* list);

    // ---- Note groups: the reference chain, key head and key tail ----
    // Every registered event's position record refers to an event and holds two note numbers;
    // a note that refers to itself is the root of its group. A walk follows the references
    // from record to record (CArticWrk::GetEvntPos) and never dereferences an event the model
    // does not register; a chain longer than the model's records (a loop) fails.
    // The root of e's chain in *root (null first); 1 when wrk, e or a record on the way is
    // missing, else 0.
    static int GetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt** root);
    // e's own record refers to ref; 1 when the record is missing.
    static int SetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt* ref);
    // The key of e's own record in *key (255 first); 1 when the record is missing.
    static int GetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key);
    static int GetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key);
    // Writes key into e's record and every record up the chain to the root. 0 at the root;
    // 1 when wrk, e or a record is missing or a reference is null (records written stay).
    static int SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);
    static int SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key);

    // ---- Plain trill ----
    // 1 when [t1, t2) is not empty and, in notes of unit ticks, needs more than kMaxStepEvnt
    // notes (counted in unsigned 64-bit arithmetic) or unit is 0 or less; else 0.
    static int CheckTrillCount(std::int64_t t1, std::int64_t t2, std::int64_t unit);
    // Notes of unit ticks over [t1, t2) alternating between key and key + interval (interval
    // > 0: starting on key; otherwise starting on key - interval), keys clamped to 0..127, the
    // last note taking the remainder; created notes of blk with velocity. 1 for t2 <= t1 or a
    // count CheckTrillCount refuses (nothing made); 0 when no whole unit fits; else 0 or the
    // failure of a note (the notes before it stay).
    static int CreTrillNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                            std::uint8_t velocity, std::int64_t unit, std::int8_t interval);

    // ---- Note patterns from template phrases ----
    // A template is a list of events owned by the caller: its notes (status 0x90) give rhythm,
    // gates and velocity contour, an "EOD" text marker ends its figure. The patterns are created
    // notes of blk; r(x) = trunc(x + 0.5), keys and velocities clamped to 0..127, times and
    // gates raised to 0. The first created note of a tremolo gets no random jitter.
    // Tremolo of key: count template notes, repeated from the template's second note on, fitted
    // to length. 1 for a null model, block or template or a count of 0.
    static int InsertNoteTrml(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                              std::uint8_t velocity, std::uint8_t count, std::uint8_t timeRange,
                              std::uint8_t veloRange, std::int64_t start, std::int64_t length);
    // Two chords alternating on the template's adjacent 60/67 note pairs (count pairs); the
    // chord's lowest voice gets lowShift, its inner voices innerShift. 1 for a null argument, a
    // count of 0, a template off the pair rule or no pair; the failure of a chord otherwise.
    static int InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chordA, EvntList* chordB,
                               EvntList* tmpl, std::uint8_t count, std::uint8_t timeRange, std::uint8_t veloRange,
                               std::int8_t lowShift, std::int8_t innerShift, std::int64_t start,
                               std::int64_t length);
    // One template note played by every note of chord; first (shared by one tremolo) spares the
    // very first note its jitter and is then cleared. 1 for a null argument, an empty chord or
    // a chord event that is not a note.
    static int ExpandNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, const _WRK_EVNT& rec,
                               std::int64_t start, std::int64_t firstTime, std::uint8_t timeRange,
                               std::uint8_t veloRange, std::int8_t lowShift, std::int8_t innerShift, double stretch,
                               std::int16_t veloOffset, std::uint8_t lowest, std::uint8_t highest, int& first);
    // Lowest and highest key of the list's notes; 1 for a null or empty list or one without notes.
    static int GetNoteLH(EvntList* list, std::uint8_t* lowest, std::uint8_t* highest);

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
    // ---- Controller and pitch-bend level queries (they never change the model) ----
    // Sensitivity (semitones) of blk's PbRange condition in force at t; 2 without one.
    static std::int32_t GetPbRange(CArticWrkBlk* blk, std::int64_t t);
    // Pitch-bend value of a shift by semitones under that sensitivity (not clamped).
    static std::int32_t GetPitchSft(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones);
    // Bank MSB, LSB and program of the Voice condition in force at t (0, 0, 0 without one).
    static void GetVoice(CArticWrkBlk* blk, std::int64_t t, std::uint8_t* msb, std::uint8_t* lsb,
                         std::uint8_t* program);
    // Controller 11 only: one before the next Expr condition after t (at least 0); else kNoTime.
    static std::int64_t GetEndTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t status, std::uint8_t controller);
    // Sensitivity set by the events of a block up to t (RPN 0/0 data entry, packed RPN 0/0,
    // the part parameter message); 2 when nothing sets it.
    static short GetPbRangeWrk(CArticWrkBlk* blk, std::int64_t t);
    static short GetPbRangeWrk(CArticWrkEvnt* e, std::int64_t t);
    // Last pitch bend at or before t of a time-ordered list; 0 without one.
    static short GetPbLevel(EvntList* list, std::int64_t t);
    // Pitch bend in force at t found around e in event-number order; cents when inCents != 0.
    static short GetPbLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t inCents);
    // Last change of controller at or before t of a time-ordered list; else the default.
    static short GetContCcLevel(EvntList* list, std::int64_t t, std::uint8_t controller);
    static std::uint8_t GetContCcLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller);
    // The change of controller in force strictly before t, found around e (null: none).
    static CArticWrkEvnt* GetFrontContCcEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller);
    // Strictly before t in a time-ordered list; the default without one, 0 for a null list.
    static std::uint8_t GetFrontContVal(EvntList* list, std::int64_t t, std::uint8_t controller);
    static std::uint8_t GetFrontPackedVal(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                          std::uint8_t lsb);
    // The event in force strictly before t setting the bank MSB (which 0), LSB (1) or program (2).
    static CArticWrkEvnt* GetFrontVoiceEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t which);
    // 1 when an event of status with Post1 = key lies exactly at t (*out = it); *level = the value
    // of the last such event before t. 0 for a null list, outputs untouched.
    static int CheckSameTimeEvnt(EvntList* list, std::int64_t t, std::uint8_t status, std::uint8_t key,
                                 std::int32_t* level, CArticWrkEvnt** out);
    // 1 when such a meta event lies exactly at t (*out = it); else *out = the last one before t.
    static int CheckSameTimeMetaEvnt(EvntList* list, std::int64_t t, std::uint8_t status, std::uint8_t metaType,
                                     CArticWrkEvnt** out);
    // Extent of a controller (pitch, in semitones) curve over [t1, t2]; 1 when it leaves the range.
    static int GetAreaCcMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                               int* found, double* max, double* min);
    static int GetAreaPbMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found, double* max,
                               double* min);
    // Direction over [t1, t2]: 3 flat, 1 never falling, 2 never rising, 0 both.
    static int GetAreaPbNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* direction);
    static int GetAreaCcNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                 int* direction);

    // ---- Window deletions and shifts ([t1, t2] closed; 1 for a null list or block) ----
    static int DelContCcTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t controller);
    static int DelPackedTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                 std::uint8_t msb, std::uint8_t lsb);
    static int DelPbTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2);
    // For RPN 0/0 also removes the block's PbRange conditions of the window.
    static int DelPackedTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                 std::uint8_t msb, std::uint8_t lsb);
    static int ShiftPbEvnt(EvntList* list, std::int64_t t1, std::int64_t t2, short delta);
    static int ShiftCcEvnt(EvntList* list, std::uint8_t controller, std::int64_t t1, std::int64_t t2, short delta);
    using CArticWrkPrim::ShiftPackedEvnt;
    // For RPN 0/0 also shifts the block's PbRange conditions of the window.
    static int ShiftPackedEvnt(CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
                               std::int64_t t1, std::int64_t t2, short delta);
    // Moves every non-note-on event of the window to t1 in place (the list is left unsorted).
    static int WipeContDataTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2);

    // ---- Controller and velocity range edits ----
    // Velocity of the note-ons of blk from t up to (not including) the next Note condition after
    // t: set to velocity (then a Note condition carrying it is recorded at t), or shifted by
    // delta and clamped to 0..127. 1 without wrk, blk or its list.
    static int NoteVeloTimeAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t velocity);
    static int NoteVeloTimeRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t delta);
    // Rescales the existing curve of controller over [t1, t2] (boundary changes added where
    // missing): offset (as a signed 16-bit number) + percent / 100 x value, clamped to 0..127.
    static int ModWrkOrgContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                               std::uint8_t controller, std::uint16_t offset, std::uint16_t percent);
    // CalcMagLevel on the changes of controller in [t1, t2 - 1], from a change at t1 (made with
    // the value before t1 when missing). Mode 1: t2 becomes the first note start after the end
    // of the note ending nearest at or after t1, where the value before it is put back.
    static int ContCcTimeRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                std::uint8_t mode, std::uint8_t centred, std::uint8_t controller, std::uint16_t percent,
                                std::int8_t add);
    // The area steps on list, the changes of controller already collected from [t1, t2]
    // (ConvToWrkForSomeEvnt, or ConvToWrkForNoEvnt for an empty list); a failure is reported.
    static int CcTimeRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1, std::int64_t t2,
                                std::uint8_t status, std::uint8_t controller, std::uint16_t mag, std::int8_t add,
                                std::uint8_t clamp, std::uint8_t mode, std::uint8_t value, std::uint8_t restore);

    // ---- Curve-list transforms ----
    static short GetPitchBend(const _WRK_EVNT& rec);
    static void SetPitchBend(_WRK_EVNT& rec, short value);
    static short GetEvntLevel(const _WRK_EVNT& rec);
    static void SetEvntLevel(_WRK_EVNT& rec, short level);
    static void ClearEvntLevel(_WRK_EVNT& rec);
    static int ResetCcType(std::uint8_t type);
    static int ResetPbType(std::uint8_t type);
    // Scale (and offset) controller and pitch-bend values; mode 1 centres controllers on 64.
    static void MagEvntList(EvntList* list, std::uint16_t percent, std::uint8_t mode);
    static void MagEvntList(EvntList* list, std::uint16_t percent, std::uint16_t spread, std::uint8_t mode);
    static void MagEvnt(CArticWrkEvnt* e, double factor, std::uint8_t mode);
    static void MagAddEvntList(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint16_t percent, short add,
                               std::uint8_t mode);
    static int MagAddEvntList(EvntList* list, std::uint8_t controller, std::int8_t add);
    static void TimeMagEvntList(EvntList* list, std::uint16_t percent, std::int64_t t1, std::int64_t t2);
    // Last event at or before 0: times stay as they are.
    static void ExpsEvntList(EvntList* list, std::int64_t t1, std::int64_t t2);
    static void ShiftTimeEvntList(EvntList* list, std::int64_t offset);
    static void DupLastEvntList(EvntList* list, std::int64_t t, int reset, int centre);
    static void AddInitEvntList(EvntList* list, std::int64_t t);
    // Stops at kMaxStepEvnt events; *cut (when given) tells whether that bound cut it short.
    static void RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t1,
                            std::int64_t t2, bool* cut = nullptr);
    static void RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::uint8_t mode,
                            std::uint16_t percent, std::uint16_t spread, std::int64_t t1, std::int64_t t2,
                            bool* cut = nullptr);
    // Inserts a point at t carrying the value in force there (nothing when one exists).
    static int CreateWrkEvnt(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t);

    // ---- Curve arithmetic ----
    // Shaped interpolation from start (pos 0) to start + range (pos len) by the curve table.
    static std::int8_t CalcCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                    std::int8_t curve);
    static short CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                   std::int8_t curve);
    static std::int32_t CalcTempoCrvMag(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                        std::int8_t curve);
    // The shared step of the three above: shape / 127 x range, rounded half away from zero.
    static double CalcCrvOffset(std::int64_t pos, std::int64_t len, std::int32_t range, std::int8_t curve);
    static short CalcMagLevel(std::uint8_t mode, short level, std::uint16_t mag, std::int8_t add);
    static std::int32_t ConvToPBFromCent(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents);
    // unit 1: value in cents; otherwise pitch-bend units. Clamped to -8192..8191.
    static short GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t unit, std::int64_t t, short value);
    static std::int32_t CalcPbLevel(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones, short base);

    // ---- Pitch-bend and controller curve lists ----
    // Most points a stepped curve may draw.
    static constexpr std::uint64_t kMaxStepEvnt = 65536;
    // 1 for a step of 0, or when t1 < t2 and [t1, t2] in steps of step needs more than
    // kMaxStepEvnt points (counted in unsigned 64-bit arithmetic); else 0.
    static int CheckStepCount(std::int64_t t1, std::int64_t t2, std::uint16_t step);
    // kind 0 replaces, 1 adds; trim 0 none, 1 by the curve, 2 both ends; unit 1 cents.
    static int CrePitchCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                           std::uint8_t trim, std::uint8_t unit, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                           std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int CrePitchCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                            std::uint8_t trim, std::uint8_t unit, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                            std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                            std::uint16_t step);
    static int ConvToWrkForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                               std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                               std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                   std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                   std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                    std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                                    std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                                    std::uint16_t step);
    // ---- Pitch slides (semitone staircases on the pitch-bend pipeline) ----
    // As CrePitchCrv with trim 0, the samples quantised into semitone steps; extend 1 lets the
    // curve run one semitone past end and keeps the existing level at the end. A step of 0 or
    // too many points is refused (1, reported) before anything changes.
    static int CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                             std::uint8_t unit, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                             std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int CrePitchSlideI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                              std::uint8_t unit, std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                              std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    // The fixed-count staircase over [t1, t2] in steps equal parts (pitch-bend units).
    static int ConvToWrkForSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, short start,
                                 short end, std::int16_t steps, std::int8_t curve, std::uint16_t step);
    // The guitar slide: start converted at t1 and end at t2 (pitch-bend units, clamped), then
    // the fixed-count staircase added over [t1, t2]. A step of 0 or too many points is refused
    // before anything changes; every failure is reported once.
    static int CrePitchGtrSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, short start,
                                short end, short steps, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                    std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                    short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                     std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                     std::uint8_t status, short start, short end, std::int8_t curve,
                                     std::uint16_t step);
    static int ConvToWrkForSlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                        std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                        short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                         std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                         std::uint8_t status, short start, short end, std::int8_t curve,
                                         std::uint16_t step);
    // Semitone quantisers of curve samples (pitch-bend level form). A step of 0 changes nothing
    // (0); a null list gives 1. The double-step forms touch the events at or after t1: one
    // event per grid step carrying the grid value just above the curve, ending on the last grid
    // point not beyond end; the "2" form keeps the first event below the grid as it is and
    // takes each grid value when the curve reaches it. The count form divides start..end into
    // steps equal parts and never touches the list's last event.
    static int ModPitchSlideEvntList(EvntList* list, short start, short end, double step, std::int64_t t1);
    static int ModPitchSlideEvntList(EvntList* list, short start, short end, std::int16_t steps, std::int64_t t1);
    static int ModPitchSlideEvntList2(EvntList* list, short start, short end, double step, std::int64_t t1);
    // Semitone size at t: +-8192 / range by the direction; 0 for start = end or a range of 0.
    static double GetSemitoneStep(CArticWrkBlk* blk, std::int64_t t, double start, double end);
    static int CreContCcCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                            std::uint8_t trim, std::uint8_t centred, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                            std::uint8_t status, std::uint8_t controller, short start, short end, std::int8_t curve,
                            std::uint16_t step);
    // The existing changes of controller in blk from t1 to t2 in block order, in plain form,
    // with boundary changes carrying the song's values (the controller's default where none
    // precedes) inserted at t1 and t2 where missing. 1 for a null argument or a status other
    // than 0xB0; type is not read.
    static int CreOrigWrkCcEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t type, std::uint8_t status, std::uint8_t controller);
    static int CreContCcCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                             std::uint8_t trim, std::uint8_t centred, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                             std::int64_t t3, std::uint8_t status, std::uint8_t controller, short start, short end,
                             std::int8_t curve, std::uint16_t step);
    // Relative controller curve over [t1, t2]; then end is added to the follow-on list.
    static int ContCcTimeRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                std::uint8_t status, std::uint8_t controller, std::int8_t start, std::int8_t end,
                                std::int8_t curve, std::uint16_t step, EvntList* follow);
    // Area steps over a list of the controller's events already collected.
    static int ConvToWrkForNoEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                  std::int64_t t2, std::uint8_t status, std::uint8_t controller, std::uint16_t mag,
                                  std::int8_t add, std::uint8_t clamp, std::uint8_t mode, std::uint8_t value);
    static int ConvToWrkForSomeEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t status, std::uint8_t controller, std::uint16_t mag,
                                    std::int8_t add, std::uint8_t clamp, std::uint8_t mode, std::uint8_t value,
                                    std::uint8_t restore);

    // ---- Tempo edits (tempo events: status 0xFF, meta type 0x51, 3-byte body in µs) ----
    // A body shorter than 3 bytes reads as the default tempo. Every body written is the
    // double result saturated into 1..0xFFFFFF; a scaling by 0 % gives 0xFFFFFF.
    // The tempo in force at t: the tempo event exactly at t, else the last one before it; the
    // default (500000) without one or without a list (block).
    static std::uint32_t GetCurrentTempo(EvntList* list, std::int64_t t);
    static std::uint32_t GetCurrentTempo(CArticWrkBlk* blk, std::int64_t t);
    // Every tempo event of list becomes trunc(µs x 100 / percent + 0.5); 0 when one was scaled,
    // 1 when none (or no list).
    static int CalcTempoEvntList(EvntList* list, std::uint16_t percent);
    static int CalcTempoEvntList(EvntList* list, double percent);
    // The tempo of resolution / bpm from t up to one tick before the next tempo condition (the
    // later tempo events rescaled alike); t then becomes a tempo condition, whose status is
    // returned. A tempo event is created at t (marked created) when there is none.
    static int TempoAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t resolution, std::uint16_t bpm);
    // Brings the tempo at t back to the last tempo condition before t, over the same section.
    static int TempoAbsRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t);
    // Scales the section from t by percent (100: nothing changes, 0).
    static int TempoRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t percent);
    // Scales [t1, t2) by percent, a tempo event at t2 restoring the tempo in force there
    // ([t1, t2] when t2 is 0 or 1); 1 when the range held no tempo event.
    static int TempoRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                               std::uint16_t percent);
    // Tempo curve over [t1, t2] by percentages from start to end along curve, sampled every
    // step ticks; the tempo after t2 keeps the value at t2. t1 not before t2: 1 unreported; a
    // null model or block, a step of 0, too many points (refused before anything changes) or
    // a failing step: reported, non-zero.
    static int CreTempoRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                              std::uint16_t start, std::uint16_t end, std::int8_t curve, std::uint16_t step);
    // The steps of the curve. The block's tempo events of [t1, t2] into list, boundary events
    // carrying the tempo in force inserted at t1 and t2 where missing.
    static int CreTempoOrigWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                       std::int64_t t2);
    // Percentage samples (new events owned by the caller, not in a block) into crv: at every
    // step from t1, at every listed event strictly inside the range, and at t2. 1 for a step
    // of 0 or a null argument.
    static int CreTempoCrvWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv,
                                      std::int64_t t1, std::int64_t t2, std::uint16_t start, std::uint16_t end,
                                      std::int8_t curve, std::uint16_t step);
    // Merges the samples into the existing events: those at an existing event's time rescale
    // it and are deleted, the others become tempo events inserted into blk (crv ends empty).
    static int AddTempoCrvEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv, std::int64_t t2);
    // Copies of src's events appended to dst (in no block), times (and note-on gates) scaled by
    // the tempo of src at t over the song's tempo at t (the first block of the first track),
    // so the phrase keeps its real-time length at the song's tempo. Always 0.
    static int CopyEvntListByTempo(CArticWrk* wrk, std::int64_t t, EvntList* src, EvntList* dst);
    // ---- Template-file curves ----
    // A template phrase file's events pasted onto [t1, t2] of blk. Type bits (paste layout):
    // 0x01 fit the range to the nearest notes (0x02: end at a note end), 0x04 hold the last
    // value only to the end (else to the next note-on, or the next expression condition for
    // controller 11, where the pasted offset goes back to neutral; open otherwise), 0x08
    // replace instead of adding, 0x10 stretch to the range, 0x20 repeat (after the time
    // scale), 0x40 centred controller values. Mag and spread are percentages. The pasted events
    // are created; a failure is reported through the current expression event.
    // The file's events: the reader loads name when *list is null (0 when it has a list, 1
    // otherwise); a list already given must hold an event. Failures report the file name.
    static int LoadFileSmf(CArticFileIO* io, const qv::ByteString& name, EvntList** list);
    // The range fitting of the entry points (see Type): the start, the end (at least 0) and the
    // hold end (kNoTime when open).
    static std::int64_t GetExpandTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type);
    static std::int64_t GetExpandEndTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type);
    static std::int64_t GetExpandAddEndTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type,
                                            std::uint8_t status, std::uint8_t controller);
    // The pasted list (*pasted, replaced; the caller deletes it and its events): the template's
    // events of status (and controller) scaled, stretched or time-scaled and repeated, from
    // start on, with a neutral copy of the last at hold (when later than end and not open).
    // The spread forms draw random scale factors; the "I" forms put a copy of the first event
    // at t0. 1 for a missing or empty template.
    static int CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                               std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                               std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                               std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                               std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                               std::uint8_t controller);
    static int CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                std::uint8_t controller);
    static int CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                std::uint8_t status, std::uint8_t controller);
    // The existing pitch bends of blk from t1 to t2 in plain values, boundary events added (as
    // CreOrigWrkCcEvntList). 1 for a null argument or a status other than 0xE0.
    static int CreOrigWrkPbEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t status);
    // Merges the pasted list into the existing one (sums clamped) and moves the rest of it into
    // blk; with type 0x40 a pasted controller value counts from 64.
    static int AddPbEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted);
    static int AddCcEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted, std::uint8_t type);
    // The envelope: the pasted deviation grows from neutral over attack ticks from start and
    // falls back to neutral over the last release ticks before end; a release reaching start
    // neutralises the list.
    static int EgSmfEvntList(EvntList* list, std::int64_t start, std::int64_t end, std::int64_t hold,
                             std::int64_t attack, std::int64_t release, std::uint8_t status, std::uint8_t controller);
    static int AttackEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t start,
                              std::int64_t attackEnd, std::int64_t limit);
    static int ReleaseEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t from,
                               std::int64_t end, double level);
    static int Calc0SmgEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller);
    // Thins blk's pitch bends (changes of controller) in [t1, t2]: the first and the last stay,
    // another only at least gap ticks after the one kept before it.
    static int ResoContPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint16_t gap);
    static int ResoContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t controller, std::int64_t t1,
                          std::int64_t t2, std::uint16_t gap);
    // The entry points (t0: the lead-in time of the "I" forms). The Cc2 forms take the type in
    // the expressions' target layout (ResetCcType) and fit nothing.
    static int CreFileSmfContPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* tmpl,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                 std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                 std::uint16_t timeMag);
    static int CreFileSmfContPbEg(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                  EvntList* tmpl, std::uint8_t type, std::int64_t attack, std::int64_t release,
                                  std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbEgI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                   std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                   std::int64_t release, std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbEg2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                   EvntList* tmpl, std::uint8_t type, std::int64_t attack, std::int64_t release,
                                   std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag);
    static int CreFileSmfContPbEg2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                    std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                    std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                    std::uint16_t timeMag);
    static int CreFileSmfContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* tmpl,
                                std::uint8_t type, std::uint8_t controller, std::uint16_t mag);
    static int CreFileSmfContCc2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                 EvntList* tmpl, std::uint8_t type, std::uint8_t controller, std::uint16_t mag);
    static int CreFileSmfContCc2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                  std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint8_t controller,
                                  std::uint16_t mag);
    // The paste forms: the existing events from the first time (start, or t0) to hold, the
    // pasted list (with the envelope in the Eg forms) merged into them; the replace forms first
    // set the boundary values to neutral (pitch bend) or 0 (the controller's events between
    // them removed). An open hold keeps the pasted offset on every later event.
    static int CreFileSmfContPbForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                      std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                      std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                       std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                       std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                       std::uint8_t controller);
    static int CreFileSmfContPbForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                          std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                           std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                           std::uint8_t controller);
    static int CreFileSmfContPbEgForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                        std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                        std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                        std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                         std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                         std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                         std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                            std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                            std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                            std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                             std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                             std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                             std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEg2ForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                         std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                         std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                         std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEg2ForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                          std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                          std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                          std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                                          std::uint8_t controller);
    static int CreFileSmfContPbEg2ForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                             std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                             std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                             std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                                             std::uint8_t controller);
    static int CreFileSmfContPbEg2ForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                              std::int64_t start, std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                              std::uint8_t type, std::int64_t attack, std::int64_t release,
                                              std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                              std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                      std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                      std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                       std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                       std::uint16_t mag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                          std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                           std::uint16_t mag, std::uint8_t status, std::uint8_t controller);
};
