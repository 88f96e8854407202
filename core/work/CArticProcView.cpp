/*
 * Holds the process-wide view as a plain pointer and never deletes it.
 */
#include "work/CArticProcView.h"

namespace {
CArticProcView* g_currentView = nullptr;
}

CArticProcView* CArticProcView::GetCurrent()
{
    return g_currentView;
}

void CArticProcView::SetCurrent(CArticProcView* view)
{
    g_currentView = view;
}
