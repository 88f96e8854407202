// The models a processing front holds, with their getters and queries.
//
// The staged engine object (CArticCore) and the rule-driven front (CArticProc) both own a
// working model, its backup, an expression tree and the preferences, and answer the same
// questions about them; they derive from this holder. Queries answer 0 (null) while a model is
// missing; the fronts create and delete the models themselves.
#pragma once

#include "base/Object.h"

#include <cstdint>
#include <memory>

template <class T>
class CArticCells;
class CArticExp;
class CArticPref;
class CArticWrk;

class CArticModels : public qv::Object {
public:
    CArticModels(const CArticModels&) = delete;
    CArticModels& operator=(const CArticModels&) = delete;
    ~CArticModels() override;

    // ---- Held objects ---------------------------------------------------------------------
    virtual int GetWrk(CArticWrk** out) const;  // 0 for a null out
    virtual CArticWrk* GetWrk() const { return m_wrk.get(); }
    virtual int GetExp(CArticExp** out) const;  // 0 for a null out
    virtual CArticExp* GetExp() const { return m_exp.get(); }
    virtual int GetPref(CArticPref** out) const;  // 1
    virtual CArticPref* GetPref() const { return m_pref.get(); }
    // The event's out array in the work model (null without model or event).
    virtual int GetWrkOutArray(std::uint32_t evntNo, CArticCells<std::int32_t>** out) const;  // 1
    virtual CArticCells<std::int32_t>* GetWrkOutArray(std::uint32_t evntNo) const;

    // ---- Queries --------------------------------------------------------------------------
    virtual int GetWrkTrkCount() const;
    virtual int GetWrkBlkCount(int trkIndex) const;
    virtual std::uint32_t GetWrkTrkNo(int trkIndex) const;
    virtual std::uint32_t GetWrkBlkNo(int trkIndex, int blkIndex) const;
    virtual int GetExpTrkCount() const;
    virtual int GetExpBlkCount(int trkIndex) const;
    virtual std::uint32_t GetExpTrkNo(int trkIndex) const;
    virtual std::uint32_t GetExpBlkNo(int trkIndex, int blkIndex) const;

protected:
    CArticModels();

    std::unique_ptr<CArticWrk> m_wrk;
    std::unique_ptr<CArticWrk> m_backupWrk;
    std::unique_ptr<CArticExp> m_exp;
    std::unique_ptr<CArticPref> m_pref;
};
