/*
 * Writes one note-info slot on the events of an array variable, either as a whole truncated value
 * or as a single bit. Both steps read their arguments, leave early with success when the condition
 * is 0.0 or the slot is invalid, and then write through a local list of the array's events.
 */
#include "search/CArticSrchSetAryNoteInfo.h"

#include "base/List.h"
#include "base/Numbers.h"
#include "rules/CArticRulDataAry.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

int CArticSrchSetAryNoteInfoType::Search()
{
    double cond = 0.0;
    double slot = 0.0;
    double value = 0.0;
    // The reads all run before the joint test, so a bad condition does not keep a bad array or
    // value from being read.
    const bool okCond = ReadNumI(1, &cond);
    CArticRulDataAry* ary = ReadAryI(2);
    const bool okRest = ReadInsI(3, &slot, &value);
    if (!(okCond && ary && okRest)) return 1;
    int index = 0;
    if (cond == 0.0 || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index)) return 0;
    qv::PtrList<CArticWrkEvnt> events;
    ary->GetEvntList(&events);
    const std::int32_t stored = qv::Numbers::TruncToInt32(value);
    for (CArticWrkEvnt* evnt : events) evnt->SetNoteInfo(index, stored);
    return 0;
}

int CArticSrchSetAryNoteInfoBitType::Search()
{
    double cond = 0.0;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    const bool okCond = ReadNumI(1, &cond);
    CArticRulDataAry* ary = ReadAryI(2);
    const bool okRest = ReadInsI(3, &slot, &bit, &on);
    if (!(okCond && ary && okRest)) return 1;
    int index = 0;
    std::uint32_t mask = 0;
    if (cond == 0.0 || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index) ||
        !CArticSrchGetNoteInfo::NoteInfoBitMask(bit, &mask))
        return 0;
    qv::PtrList<CArticWrkEvnt> events;
    ary->GetEvntList(&events);
    // The old value comes from each event itself, so events with different slot values stay
    // different in their other bits.
    for (CArticWrkEvnt* evnt : events)
        evnt->SetNoteInfo(index, CArticSrchGetNoteInfo::WithNoteInfoBit(evnt->GetNoteInfo(index), mask, on != 0.0));
    return 0;
}
