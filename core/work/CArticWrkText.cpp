// Work-data text of the whole model.
#include "work/CArticWrk.h"

#include "work/CArticWrkTrk.h"

int CArticWrk::GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult)
{
    for (CArticWrkTrk* trk : *GetElemList()) {
        if (!trk) continue;
        int r = trk->GetStrList(out, setNo, withResult);
        // The first track that returns nonzero ends the walk; lines it already added stay in out.
        if (r) return r;
    }
    return 0;
}
