// Event-list operations: build, copy, store, search, re-link, sort and delete lists of
// work events.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;

class CArticWrkUtilEvntList : public virtual CArticWrkUtilBase {
public:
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
    // Appends to dst wrk's event of each number in src (none: skipped); src == dst relinks the
    // list in place.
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
};
