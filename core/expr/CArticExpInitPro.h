// Voice and system set-up expressions.
//
// CArticExpInitPro writes one voice record (bank MSB, LSB, program) at its time in the
// expression's own intermediate block and registers it as the block's voice; CArticExpInitPro2
// in a numbered track and block. CArticExpInitPro3 writes, for each target note, bank select
// MSB and LSB one tick before a program change at the note's start plus Time (all three at
// tick 0 when the program change falls there). CArticExpInitXginit writes the XG System On
// message before the events at its time; CArticExpInitXginit2 (built on it) in a numbered
// track and block.
// Stage 1 only; built by the expression loader, cloned by the class registry.
#pragma once

#include "expr/CArticExpArray.h"
#include "expr/CArticExpInit.h"

#include <cstdint>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpInitPro : public CArticExpInit {
    QV_DECLARE_CLASS(CArticExpInitPro)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPro(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::int64_t time = 0,
                              std::uint8_t bsMsb = 0, std::uint8_t bsLsb = 0, std::uint8_t progNo = 0);
    CArticExpInitPro(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas, std::uint8_t bsMsb,
                     std::uint8_t bsLsb, std::uint8_t progNo);
    CArticExpInitPro& operator=(const CArticExpInitPro& src) = default;

    virtual std::uint8_t GetBsMsb() const;
    virtual std::uint8_t GetBsLsb() const;
    virtual std::uint8_t GetProgNo() const;
    virtual void SetBsMsb(std::uint8_t v);
    virtual void SetBsLsb(std::uint8_t v);
    virtual void SetProgNo(std::uint8_t v);

    int ConvToWrk() override;

private:
    std::uint8_t m_bsMsb;
    std::uint8_t m_bsLsb;
    std::uint8_t m_progNo;
};

class CArticExpInitPro2 : public CArticExpInitNumbered<CArticExpInitPro> {
    QV_DECLARE_CLASS(CArticExpInitPro2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPro2(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint16_t trkNo = 0,
                               std::uint16_t blkNo = 0, std::int64_t time = 0, std::uint8_t bsMsb = 0,
                               std::uint8_t bsLsb = 0, std::uint8_t progNo = 0);
    CArticExpInitPro2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo, std::uint16_t blkNo,
                      const CArticMeas& meas, std::uint8_t bsMsb, std::uint8_t bsLsb, std::uint8_t progNo);
    CArticExpInitPro2& operator=(const CArticExpInitPro2& src) = default;
};

class CArticExpInitPro3 : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpInitPro3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPro3(CArticExpBlk* owner, std::uint32_t evntNo = 0, const EvntList* targets = nullptr,
                               std::int32_t time = 0, std::uint8_t bsMsb = 0, std::uint8_t bsLsb = 0,
                               std::uint8_t progNo = 0);
    CArticExpInitPro3& operator=(const CArticExpInitPro3& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::uint8_t GetBsMsb() const;
    virtual std::uint8_t GetBsLsb() const;
    virtual std::uint8_t GetProgNo() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetBsMsb(std::uint8_t v);
    virtual void SetBsLsb(std::uint8_t v);
    virtual void SetProgNo(std::uint8_t v);
    // Bank MSB and LSB one tick before (never below 0) a program change at note start + Time
    // (at least 0), registered as the block's voice. 0, or the first failure.
    virtual int CreInitPro(CArticWrkEvnt* note);

    int ConvToWrk() override;

private:
    std::int32_t m_time;
    std::uint8_t m_bsMsb;
    std::uint8_t m_bsLsb;
    std::uint8_t m_progNo;
};

class CArticExpInitXginit : public CArticExpInit {
    QV_DECLARE_CLASS(CArticExpInitXginit)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpInit::CArticExpInit;
    CArticExpInitXginit& operator=(const CArticExpInitXginit& src) = default;

    int ConvToWrk() override;
};

class CArticExpInitXginit2 : public CArticExpInitNumbered<CArticExpInitXginit> {
    QV_DECLARE_CLASS(CArticExpInitXginit2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitXginit2(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint16_t trkNo = 0,
                                  std::uint16_t blkNo = 0, std::int64_t time = 0);
    CArticExpInitXginit2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo, std::uint16_t blkNo,
                         const CArticMeas& meas);
    CArticExpInitXginit2& operator=(const CArticExpInitXginit2& src) = default;
};
