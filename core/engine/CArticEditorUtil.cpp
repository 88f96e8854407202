#include "engine/CArticEditorUtil.h"

#include "work/CArticProcView.h"

void CArticEditorUtil::SetView(CArticProcView* view)
{
    CArticProcView::SetCurrent(view);
}

CArticProcView* CArticEditorUtil::GetView()
{
    return CArticProcView::GetCurrent();
}
