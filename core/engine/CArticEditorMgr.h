// The editor manager: per-conversion state of the engine against the song host.
//
// For now it holds the host-service facade it was built on and the beat multiplier, the
// number of host ticks per engine tick (2 for a host time base of 960).
#pragma once

#include "base/Object.h"

#include <cstdint>

class CKPXManager;

class CArticEditorMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticEditorMgr)
public:
    // Plugs the bridge's queries into the work model (CArticEditorUtil::PlugWork).
    explicit CArticEditorMgr(CKPXManager* facade);
    CArticEditorMgr(const CArticEditorMgr&) = delete;
    CArticEditorMgr& operator=(const CArticEditorMgr&) = delete;
    ~CArticEditorMgr() override = default;

    CKPXManager* GetCEditor() const { return m_facade; }
    std::uint32_t GetClientBeatMul() const { return m_clientBeatMul; }
    void SetClientBeatMul(std::uint32_t mul) { m_clientBeatMul = mul; }

private:
    CKPXManager* m_facade;  // not owned
    std::uint32_t m_clientBeatMul = 2;
};
