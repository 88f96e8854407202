// Controller curves from phrase files, drawn in stage 1.
//
// CArticExpFileSmfContCc pastes a template file's curve of one controller over a window of
// positions in the expression's intermediate block 0 (Type in the toolkit's paste layout).
// CArticExpFileSmfContCc2 pastes it once per target note over two tick offsets from the note's
// start (Type in the target layout: bit 0 replace, 1 no insertion point, 2 hold to the window
// end and put the earlier value back there, 3 stretch, 4 repeat, 5 centred values);
// CArticExpFileSmfContCc3 then thins the pasted curve to a minimum spacing (the guitar
// scripts' expression glides). Built by the expression loader from their descriptions.
#pragma once

#include "expr/CArticExpFile.h"

#include <cstdint>

class CArticExpFileSmfContCc : public CArticExpFileSmfCont {
    QV_DECLARE_CLASS(CArticExpFileSmfContCc)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                           const char* fileName = nullptr, std::uint8_t type = 0, const CArticMeas* meas = nullptr,
                           const CArticMeas* endMeas = nullptr, std::uint8_t contNo = 0, std::uint16_t mag = 0);
    CArticExpFileSmfContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, const char* fileName,
                           std::uint8_t type, const CArticMeas* meas, std::uint32_t timeW, std::uint8_t contNo,
                           std::uint16_t mag);
    CArticExpFileSmfContCc& operator=(const CArticExpFileSmfContCc& src) = default;

    virtual std::uint8_t GetContNo() const;
    virtual std::uint16_t GetMag() const;
    virtual void SetContNo(std::uint8_t contNo);
    virtual void SetMag(std::uint16_t mag);

    // The window: Meas to EndMeas, or Meas plus TimeW (type bit 0: from the note near Meas);
    // then the toolkit's paste.
    virtual int CreWrkSmfContCc();
    int ConvToWrk() override;

private:
    std::uint8_t m_contNo;
    std::uint16_t m_mag;
};

class CArticExpFileSmfContCc2 : public CArticExpFileSmfCont {
    QV_DECLARE_CLASS(CArticExpFileSmfContCc2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContCc2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                            const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                            std::int32_t end = 0, std::uint8_t contNo = 0, std::uint16_t mag = 0);
    CArticExpFileSmfContCc2& operator=(const CArticExpFileSmfContCc2& src) = default;

    virtual std::int32_t GetStart() const;
    virtual std::int32_t GetEnd() const;
    virtual std::uint8_t GetContNo() const;
    virtual std::uint16_t GetMag() const;
    virtual void SetStart(std::int32_t start);
    virtual void SetEnd(std::int32_t end);
    virtual void SetContNo(std::uint8_t contNo);
    virtual void SetMag(std::uint16_t mag);

    // One target: the curve over [start, end] of blk (noteTime the note's start).
    virtual int CreWrkSmfContCc2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                 std::uint8_t insertion);
    virtual int CreWrkSmfContCc2(std::uint8_t insertion);
    int ConvToWrk() override;

protected:
    // The steps of one target; reso > 0 thins the pasted curve first (with thin set).
    int PasteTarget(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                    std::uint8_t insertion, bool thin, std::uint16_t reso);

private:
    std::int32_t m_start;
    std::int32_t m_end;
    std::uint8_t m_contNo;
    std::uint16_t m_mag;
};

class CArticExpFileSmfContCc3 : public CArticExpFileSmfContCc2 {
    QV_DECLARE_CLASS(CArticExpFileSmfContCc3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContCc3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                            const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                            std::int32_t end = 0, std::uint8_t contNo = 0, std::uint16_t mag = 0,
                            std::uint16_t reso = 0);
    CArticExpFileSmfContCc3& operator=(const CArticExpFileSmfContCc3& src) = default;

    virtual std::uint16_t GetReso() const;
    virtual void SetReso(std::uint16_t reso);

    virtual int CreWrkSmfContCc3(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                 std::uint8_t insertion);
    virtual int CreWrkSmfContCc3(std::uint8_t insertion);
    int ConvToWrk() override;

private:
    std::uint16_t m_reso;
};
