#include "engine/CArticEditorMgr.h"

#include "engine/CArticEditorUtil.h"

CArticEditorMgr::CArticEditorMgr(CKPXManager* facade) : m_facade(facade)
{
    CArticEditorUtil::PlugWork();
}
