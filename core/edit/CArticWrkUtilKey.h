// Note groups: the reference chain of the event-position records, key head and key tail.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkEvnt;

class CArticWrkUtilKey : public virtual CArticWrkUtilBase {
public:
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
};
