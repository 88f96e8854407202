#include "search/CArticSrchPutArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulEvntArray.h"

int CArticSrchPutArrayEvnt::AppendEvntList(const EvntList& list, int* appended, int* newLength)
{
    CArticRul* rul = Container();
    const int tail = rul ? rul->GetTailElmNoRulDataEvnt() : -1;
    int stored = 0;
    int status = rul ? 0 : 1;
    if (rul) {
        auto slot = static_cast<std::uint32_t>(tail + 1);
        for (CArticWrkEvnt* evnt : list) {
            if (!evnt) continue;
            if (rul->SetRulDataEvnt(slot, evnt) == 0) {
                status = 1;
                break;
            }
            ++slot;
            ++stored;
        }
    }
    if (appended) *appended = stored;
    if (newLength) *newLength = tail + 1 + stored;
    return status;
}

int CArticSrchPutArrayEvnt::StoreAt(double index, CArticWrkEvnt* note, const CArticRulElm* indexElm)
{
    CArticRul* rul = Container();
    if (!rul) return 1;
    const auto slot = index < 0.0 ? static_cast<std::uint32_t>(rul->GetTailElmNoRulDataEvnt() + 1)
                                  : static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(index));
    if (rul->SetRulDataEvnt(slot, note) != 0) return 0;
    // The index comes from a rule value: name it, so the script's author sees why nothing was
    // stored.
    if (slot > CArticRulEvntArray::kMaxIndex) SetErrInfo(indexElm);
    return 1;
}

int CArticSrchPutArrayEvnt::Search()
{
    double index = 0.0;
    CArticWrkEvnt* note = nullptr;
    bool ok = ReadNumI(1, &index);
    ok = ReadEvntI(2, &note, true) && ok;
    return ok ? StoreAt(index, note, RulElmI(1)) : 1;
}

int CArticSrchPutArrayEvntType::Search()
{
    double sw = 0.0;
    double index = 0.0;
    CArticWrkEvnt* note = nullptr;
    const bool swOk = ReadNumI(1, &sw);
    bool ok = ReadNumI(2, &index) && swOk;
    ok = ReadEvntI(3, &note, true) && ok;
    if (swOk && sw == 0.0) return 0;
    return ok ? StoreAt(index, note, RulElmI(2)) : 1;
}
