// A relation record: an event number with its work event (not owned).
//
// Kept in the relation list of an expression parameter record (CArticPrmExp).
#pragma once

#include "base/Object.h"

#include <cstdint>

class CArticWrkEvnt;

class CArticWrkEvntRel : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkEvntRel)

public:
    CArticWrkEvntRel() = default;
    ~CArticWrkEvntRel() override = default;

    virtual std::uint32_t GetEvntNo() const { return m_evntNo; }
    virtual CArticWrkEvnt* GetWrkEvnt() const { return m_wrkEvnt; }
    virtual void SetEvntNo(std::uint32_t no) { m_evntNo = no; }
    virtual void SetWrkEvnt(CArticWrkEvnt* evnt) { m_wrkEvnt = evnt; }

private:
    std::uint32_t m_evntNo = 0;
    CArticWrkEvnt* m_wrkEvnt = nullptr;
};
