/*
 * Reads an argument element as text; an element with a variable is settled in the first branch, so
 * untexted matters only for constants and groups.
 */
#include "rules/CArticRulDataStr.h"

#include "base/Numbers.h"
#include "rules/CArticRulElm.h"

int CArticRulDataStr::ReadArg(const CArticRulElm* elm, qv::ByteString* out, Untexted untexted)
{
    if (!elm || !out) return 1;
    if (CArticRulData* data = elm->GetRulData()) {
        auto* str = CArticRulDataCast<CArticRulDataStr>(data);
        if (!str || elm->GetDataType() != 0) return 1;
        *out = str->GetData();
        return 0;
    }
    if (elm->GetDataType() != 0) return 1;
    if (untexted == Untexted::kRefused) {
        // A group is refused even when it carries a text, which the other mode would return.
        if (elm->GetRulElmList() || !elm->HasStrData()) return 1;
        *out = elm->GetStrData();
        return 0;
    }
    *out = elm->HasStrData() ? elm->GetStrData()
                             : qv::Format("%d", qv::Numbers::TruncToInt32(elm->GetData() * elm->GetFactor()));
    return 0;
}
