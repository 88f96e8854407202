#include "search/CArticSrchPutNoteInfo.h"

#include "base/Numbers.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

[[gnu::hot]] bool CArticSrchPutNoteInfo::PutSlot(CArticWrkEvnt* evnt, double slot, double value, const double* bit)
{
    int index = 0;
    std::uint32_t mask = 0;
    if (!evnt || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index)) return false;
    if (!bit) {
        evnt->SetNoteInfo(index, qv::Numbers::TruncToInt32(value));
        return true;
    }
    if (!CArticSrchGetNoteInfo::NoteInfoBitMask(*bit, &mask)) return false;
    evnt->SetNoteInfo(index, CArticSrchGetNoteInfo::WithNoteInfoBit(evnt->GetNoteInfo(index), mask, value != 0.0));
    return true;
}

[[gnu::hot]] int CArticSrchPutNoteInfo::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    return ReadInsI(1, &evnt, &slot, &value) && PutSlot(evnt, slot, value, nullptr) ? 0 : 1;
}

[[gnu::hot]] int CArticSrchPutNoteInfoBit::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    return ReadInsI(1, &evnt, &slot, &bit, &on) && PutSlot(evnt, slot, on, &bit) ? 0 : 1;
}

int CArticSrchPutNoteInfoType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    if (!ReadInsI(1, &cond, &evnt, &slot, &value)) return 1;
    if (cond != 0.0) PutSlot(evnt, slot, value, nullptr);
    return 0;
}

[[gnu::hot]] int CArticSrchPutNoteInfoBitType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    if (!ReadInsI(1, &cond, &evnt, &slot, &bit, &on)) return 1;
    if (cond != 0.0) PutSlot(evnt, slot, on, &bit);
    return 0;
}
