// Fingering of a note on a string instrument.
//
// A work event owns at most one (CArticWrkEvnt::GetFngrInfo); the fingering set-up of the work
// model fills it from fingering texts, and the rule engine's string and position searches and
// the pitch-bend clean-up read it.
#pragma once

#include "base/Object.h"

#include <cstdint>

class CArticFngrInfo : public qv::Object {
    QV_DECLARE_CLASS(CArticFngrInfo)

public:
    // OrgTrkID starts at 0.
    explicit CArticFngrInfo(std::int32_t pos = 0, std::uint8_t gen = 0, std::uint8_t fng = 0,
                            std::int8_t cho = 0)
        : m_pos(pos), m_gen(gen), m_fng(fng), m_cho(cho) {}
    CArticFngrInfo(const CArticFngrInfo&) = default;
    CArticFngrInfo& operator=(const CArticFngrInfo&) = default;
    ~CArticFngrInfo() override = default;

    virtual std::int32_t GetPos() const { return m_pos; }       // position on the neck
    virtual std::uint8_t GetGen() const { return m_gen; }       // string
    virtual std::uint8_t GetFng() const { return m_fng; }       // finger
    virtual std::int8_t GetCho() const { return m_cho; }        // choking (string bend)
    virtual std::uint32_t GetOrgTrkID() const { return m_orgTrkId; }
    virtual void SetPos(std::int32_t pos) { m_pos = pos; }
    virtual void SetGen(std::uint8_t gen) { m_gen = gen; }
    virtual void SetFng(std::uint8_t fng) { m_fng = fng; }
    virtual void SetCho(std::int8_t cho) { m_cho = cho; }
    virtual void SetOrgTrkID(std::uint32_t id) { m_orgTrkId = id; }

private:
    std::int32_t m_pos;
    std::uint8_t m_gen;
    std::uint8_t m_fng;
    std::int8_t m_cho;
    std::uint32_t m_orgTrkId = 0;
};
