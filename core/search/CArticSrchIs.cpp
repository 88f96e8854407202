/*
 * Answers whether an event resolves, has a neighbour or is the same note as another. The one-event
 * tests hand TestNote a predicate on the note. The two-event test reads its inputs itself and ends
 * in Put.
 */
#include "search/CArticSrchIs.h"

#include "edit/CArticWrkUtil.h"

[[gnu::hot]] int CArticSrchIsEvnt::Search()
{
    return TestNote([](CArticWrkEvnt&, const Values&) { return true; });
}

int CArticSrchIsNext::Search()
{
    return TestNote([this](CArticWrkEvnt& evnt, const Values&) {
        CArticWrkEvnt* next = nullptr;
        // Status 0 means a neighbour was found; the neighbour itself is not used.
        return GetNextWrkEvnt(&evnt, &next) == 0;
    });
}

[[gnu::hot]] int CArticSrchIsPre::Search()
{
    return TestNote([this](CArticWrkEvnt& evnt, const Values&) {
        CArticWrkEvnt* prev = nullptr;
        return GetPrevWrkEvnt(&evnt, &prev) == 0;
    });
}

int CArticSrchIsWrkNext::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values&) { return CArticWrkUtil::GetWrkNextNoteEvnt(&evnt) != nullptr; });
}

int CArticSrchIsWrkPre::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values&) { return CArticWrkUtil::GetWrkPrevNoteEvnt(&evnt) != nullptr; });
}

[[gnu::hot]] int CArticSrchIsSameEvnt::Search()
{
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    const bool okA = ReadEvntI(1, &a, true);
    const bool okB = ReadEvntI(2, &b, true);  // also after a failing first input
    // Both reads must have succeeded, since two null pointers would compare equal.
    return Put(FindValO(1), okA && okB, [&] { return a == b; });
}
