// Parameter-change set-up expressions: one system-exclusive parameter change (manufacturer 43,
// device 10, a model byte, a three-byte address, data bytes) given as hexadecimal texts.
//
// CArticExpInitPrm holds the three texts. CArticExpInitPrmChange places the message at its time
// in the expression's own intermediate block, CArticExpInitPrmChange2 in a numbered track and
// block; the Xg forms fix the model to 4C. CArticExpInitPrmChange3 (and its Xg form) places it
// at each target note's start plus Time. The message goes after the events already at its
// tick; a malformed text is reported once and nothing is written. Stage 1 only; built by the
// expression loader, cloned by the class registry.
#pragma once

#include "base/ByteString.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpInit.h"

#include <cstdint>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpInitPrm : public CArticExpInit {
    QV_DECLARE_CLASS(CArticExpInitPrm)

public:
    explicit CArticExpInitPrm(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::int64_t time = 0,
                              const char* model = nullptr, const char* adrs = nullptr, const char* data = nullptr);
    CArticExpInitPrm(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas, const char* model,
                     const char* adrs, const char* data);
    CArticExpInitPrm& operator=(const CArticExpInitPrm& src) = default;

    virtual qv::ByteString GetModelID() const;
    virtual qv::ByteString GetPrmAdrs() const;
    virtual qv::ByteString GetPrmData() const;
    virtual void SetModelID(const char* text);
    virtual void SetPrmAdrs(const char* text);
    virtual void SetPrmData(const char* text);

protected:
    // The placed forms' stage 1: the message at the time in the target block.
    int ConvPlaced();
    // The texts as a report shows them.
    qv::ByteString Texts() const;

private:
    qv::ByteString m_model;
    qv::ByteString m_adrs;
    qv::ByteString m_data;
};

class CArticExpInitPrmChange : public CArticExpInitPrm {
    QV_DECLARE_CLASS(CArticExpInitPrmChange)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpInitPrm::CArticExpInitPrm;
    CArticExpInitPrmChange& operator=(const CArticExpInitPrmChange& src) = default;

    int ConvToWrk() override;
};

class CArticExpInitPrmChange2 : public CArticExpInitNumbered<CArticExpInitPrmChange> {
    QV_DECLARE_CLASS(CArticExpInitPrmChange2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPrmChange2(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint16_t trkNo = 0,
                                     std::uint16_t blkNo = 0, std::int64_t time = 0, const char* model = nullptr,
                                     const char* adrs = nullptr, const char* data = nullptr);
    CArticExpInitPrmChange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo, std::uint16_t blkNo,
                            const CArticMeas& meas, const char* model, const char* adrs, const char* data);
    CArticExpInitPrmChange2& operator=(const CArticExpInitPrmChange2& src) = default;
};

class CArticExpInitPrmChangeXg : public CArticExpInitPrm {
    QV_DECLARE_CLASS(CArticExpInitPrmChangeXg)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPrmChangeXg(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::int64_t time = 0,
                                      const char* adrs = nullptr, const char* data = nullptr);
    CArticExpInitPrmChangeXg(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas, const char* adrs,
                             const char* data);
    CArticExpInitPrmChangeXg& operator=(const CArticExpInitPrmChangeXg& src) = default;

    int ConvToWrk() override;
};

class CArticExpInitPrmChangeXg2 : public CArticExpInitNumbered<CArticExpInitPrmChangeXg> {
    QV_DECLARE_CLASS(CArticExpInitPrmChangeXg2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPrmChangeXg2(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint16_t trkNo = 0,
                                       std::uint16_t blkNo = 0, std::int64_t time = 0, const char* adrs = nullptr,
                                       const char* data = nullptr);
    CArticExpInitPrmChangeXg2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo, std::uint16_t blkNo,
                              const CArticMeas& meas, const char* adrs, const char* data);
    CArticExpInitPrmChangeXg2& operator=(const CArticExpInitPrmChangeXg2& src) = default;
};

class CArticExpInitPrmChange3 : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpInitPrmChange3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPrmChange3(CArticExpBlk* owner, std::uint32_t evntNo = 0, const EvntList* targets = nullptr,
                                     std::int32_t time = 0, const char* model = nullptr, const char* adrs = nullptr,
                                     const char* data = nullptr);
    CArticExpInitPrmChange3& operator=(const CArticExpInitPrmChange3& src) = default;

    virtual std::int32_t GetTime() const;
    virtual qv::ByteString GetModelID() const;
    virtual qv::ByteString GetPrmAdrs() const;
    virtual qv::ByteString GetPrmData() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetModelID(const char* text);
    virtual void SetPrmAdrs(const char* text);
    virtual void SetPrmData(const char* text);
    // The message at note start + Time (at least 0) in the note's block. 0, or nonzero with
    // nothing written for this note.
    virtual int CreInitPrmChange(CArticWrkEvnt* note);

    int ConvToWrk() override;

protected:
    // The texts after "ﾃﾞｰﾀ： " in a report.
    virtual qv::ByteString Texts() const;

private:
    std::int32_t m_time;
    qv::ByteString m_model;
    qv::ByteString m_adrs;
    qv::ByteString m_data;
};

class CArticExpInitPrmChangeXg3 : public CArticExpInitPrmChange3 {
    QV_DECLARE_CLASS(CArticExpInitPrmChangeXg3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPrmChangeXg3(CArticExpBlk* owner, std::uint32_t evntNo = 0,
                                       const EvntList* targets = nullptr, std::int32_t time = 0,
                                       const char* adrs = nullptr, const char* data = nullptr);
    CArticExpInitPrmChangeXg3& operator=(const CArticExpInitPrmChangeXg3& src) = default;

    virtual int CreInitPrmChangeXg(CArticWrkEvnt* note);

    int ConvToWrk() override;

protected:
    qv::ByteString Texts() const override;
};
