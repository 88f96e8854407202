#include "search/CArticSrchPutNoteInfo.h"

#include "base/Numbers.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

bool CArticSrchPutNoteInfo::PutSlot(CArticWrkEvnt* evnt, double slot, double value, const double* bit)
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

int CArticSrchPutNoteInfo::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    const bool okEvnt = ReadEvntI(1, &evnt, true);
    const bool okSlot = ReadNumI(2, &slot);
    const bool okValue = ReadNumI(3, &value);
    return okEvnt && okSlot && okValue && PutSlot(evnt, slot, value, nullptr) ? 0 : 1;
}

int CArticSrchPutNoteInfoBit::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    const bool okEvnt = ReadEvntI(1, &evnt, true);
    const bool okSlot = ReadNumI(2, &slot);
    const bool okBit = ReadNumI(3, &bit);
    const bool okOn = ReadNumI(4, &on);
    return okEvnt && okSlot && okBit && okOn && PutSlot(evnt, slot, on, &bit) ? 0 : 1;
}

int CArticSrchPutNoteInfoType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    const bool okCond = ReadNumI(1, &cond);
    const bool okEvnt = ReadEvntI(2, &evnt, true);
    const bool okSlot = ReadNumI(3, &slot);
    const bool okValue = ReadNumI(4, &value);
    if (!(okCond && okEvnt && okSlot && okValue)) return 1;
    if (cond != 0.0) PutSlot(evnt, slot, value, nullptr);
    return 0;
}

int CArticSrchPutNoteInfoBitType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    const bool okCond = ReadNumI(1, &cond);
    const bool okEvnt = ReadEvntI(2, &evnt, true);
    const bool okSlot = ReadNumI(3, &slot);
    const bool okBit = ReadNumI(4, &bit);
    const bool okOn = ReadNumI(5, &on);
    if (!(okCond && okEvnt && okSlot && okBit && okOn)) return 1;
    if (cond != 0.0) PutSlot(evnt, slot, on, &bit);
    return 0;
}
