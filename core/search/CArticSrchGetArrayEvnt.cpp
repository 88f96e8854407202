#include "search/CArticSrchGetArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"

#include <cstdint>

int CArticSrchGetArrayEvnt::Search()
{
    double index = 0.0;
    bool ok = ReadNumI(1, &index);
    if (ok && index < 0.0) ok = false;  // no report
    CArticRulDataEvnt* out = FindEvntO(1);
    CArticRul* rul = Container();
    CArticWrkEvnt* evnt = nullptr;
    if (ok && out && rul) {
        const auto slot = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(index));
        CArticRulDataEvnt* entry = rul->GetRulDataEvnt(slot);
        evnt = entry ? entry->GetEvnt(0) : nullptr;
    }
    if (out) out->SetEvnt(evnt, 1);
    return ok && out && rul ? 0 : 1;
}
