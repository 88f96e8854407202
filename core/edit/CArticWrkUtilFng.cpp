// The toolkit's process-wide fingering flag.
#include "edit/CArticWrkUtil.h"

namespace {
int g_fng = 0;
} // namespace

int CArticWrkUtil::GetFng()
{
    return g_fng;
}

void CArticWrkUtil::SetFng(int fng)
{
    g_fng = fng;
}
