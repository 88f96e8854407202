// Time-range controller expressions: one controller of a part changed at a position or over a
// range of time, in stage 1, on the expression's first intermediate block.
//
// TimeAbs puts a change with a fixed value at a position (or the note-on nearest to it);
// TimeRelFix raises or lowers the controller from a position up to the next expression change
// (or the next note); TimeRelAreaFix rescales and offsets it over a range; TimeRelCrv adds a
// curve to it over a range. A range is two positions (event type 1) or a position and a width
// in ticks (event type 2). CArticExpStresContCcTime and CArticExpStresContCcTimeRel are bases
// never made from text; no class has targets. Built by the expression loader (from each
// class's description), cloned by the class registry.
#pragma once

#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpStres.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticExpStresContCcTime : public CArticExpStresContCc, public CArticExpWndStart {
    QV_DECLARE_CLASS(CArticExpStresContCcTime)

public:
    // A null meas keeps 1/1/0.
    CArticExpStresContCcTime(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                             const CArticMeas* meas = nullptr, std::uint8_t contNo = 0);
    CArticExpStresContCcTime& operator=(const CArticExpStresContCcTime& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

protected:
    // The block edited (intermediate block 0, with its model and list); false when a piece
    // (or the owner) is missing.
    bool Target(CArticWrkBlk** blk, CArticWrk** wrk) const;
    // The exact tick of meas in wrk.
    static int PosTime(CArticWrk* wrk, const CArticMeas& meas, std::int64_t* t);
    int StartTime(CArticWrk* wrk, std::int64_t* t) const { return PosTime(wrk, m_meas, t); }
    // r, reported with message under function when non-zero.
    int Reported(int r, const char* message, const char* function);
    // 1, reported as an unsupported processing number.
    int Unsupported();

private:
    std::uint8_t m_type;
};

class CArticExpStresContCcTimeAbs : public CArticExpStresContCcTime {
    QV_DECLARE_CLASS(CArticExpStresContCcTimeAbs)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcTimeAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                const CArticMeas* meas = nullptr, std::uint8_t contNo = 0, std::uint8_t contVal = 0);
    CArticExpStresContCcTimeAbs& operator=(const CArticExpStresContCcTimeAbs& src) = default;

    virtual std::uint8_t GetContVal() const;
    virtual void SetContVal(std::uint8_t contVal);
    // Type 0: a change at the position; 1: at the note-on nearest to it (1 without notes).
    virtual int CreWrkContCcType0();
    virtual int CreWrkContCcType1();
    int ConvToWrk() override;

private:
    int CreWrkContCc(bool nearest);

    std::uint8_t m_contVal;
};

class CArticExpStresContCcTimeRel : public CArticExpStresContCcTime, public CArticExpWndEnd<> {
    QV_DECLARE_CLASS(CArticExpStresContCcTimeRel)

public:
    // Range to an end position (event type 1; a null position keeps 1/1/0).
    CArticExpStresContCcTimeRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                const CArticMeas* meas = nullptr, const CArticMeas* endMeas = nullptr,
                                std::uint8_t contNo = 0);
    // Range over a width of timeW ticks (event type 2).
    CArticExpStresContCcTimeRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                const CArticMeas* meas, std::uint32_t timeW, std::uint8_t contNo);
    CArticExpStresContCcTimeRel& operator=(const CArticExpStresContCcTimeRel& src) = default;

protected:
    // The end of the range from start by its form (the end position, or start + TimeW); 1 for
    // another form.
    int RangeEnd(CArticWrk* wrk, std::int64_t start, std::int64_t* end) const;
};

class CArticExpStresContCcTimeRelAreaFix : public CArticExpStresContCcTimeRel {
    QV_DECLARE_CLASS(CArticExpStresContCcTimeRelAreaFix)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                       const CArticMeas* meas = nullptr, const CArticMeas* endMeas = nullptr,
                                       std::uint8_t contNo = 0, std::uint16_t mag = 0, std::int8_t add = 0);
    CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                       const CArticMeas* meas, std::uint32_t timeW, std::uint8_t contNo,
                                       std::uint16_t mag, std::int8_t add);
    CArticExpStresContCcTimeRelAreaFix& operator=(const CArticExpStresContCcTimeRelAreaFix& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual std::int8_t GetAdd() const;
    virtual void SetMag(std::uint16_t mag);
    virtual void SetAdd(std::int8_t add);
    // The range from the positions (0) or the notes around the start (1), then rescaled.
    virtual int CreWrkContCcType0(std::uint8_t centre);
    virtual int CreWrkContCcType1(std::uint8_t centre);
    // Type bit 1: the notes around the start; bit 2: up to a note end; bit 4: keep the end
    // (clear: up to the next expression change); bit 8: levels centred on 64.
    int ConvToWrk() override;

private:
    int CreWrkContCc(bool nearest, std::uint8_t centre);

    std::uint16_t m_mag;
    std::int8_t m_add;
};

class CArticExpStresContCcTimeRelCrv : public CArticExpStresContCcTimeRel {
    QV_DECLARE_CLASS(CArticExpStresContCcTimeRelCrv)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                   const CArticMeas* meas = nullptr, const CArticMeas* endMeas = nullptr,
                                   std::uint8_t contNo = 0, std::int8_t startAdd = 0, std::int8_t endAdd = 0,
                                   std::int8_t curve = 0, std::uint16_t devide = 0);
    CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                   const CArticMeas* meas, std::uint32_t timeW, std::uint8_t contNo,
                                   std::int8_t startAdd, std::int8_t endAdd, std::int8_t curve, std::uint16_t devide);
    CArticExpStresContCcTimeRelCrv& operator=(const CArticExpStresContCcTimeRelCrv& src) = default;

    virtual std::int8_t GetStartAdd() const;
    virtual std::int8_t GetEndAdd() const;
    virtual std::int8_t GetCurve() const;
    virtual std::uint16_t GetDevide() const;
    virtual void SetStartAdd(std::int8_t startAdd);
    virtual void SetEndAdd(std::int8_t endAdd);
    virtual void SetCurve(std::int8_t curve);
    virtual void SetDevide(std::uint16_t devide);
    // The range from the positions (0), the notes around the start up to the next note start
    // (1) or note end (3); then the curve, with the value at the end restored (restore 1) or
    // EndAdd carried over the later changes (0).
    virtual int CreWrkContCcType0(std::uint8_t restore);
    virtual int CreWrkContCcType1(std::uint8_t restore);
    virtual int CreWrkContCcType3(std::uint8_t restore);
    // Type & 3 picks the range (2 is unsupported); bit 4: restore.
    int ConvToWrk() override;

private:
    int CreWrkContCc(int kind, std::uint8_t restore);

    std::int8_t m_startAdd;
    std::int8_t m_endAdd;
    std::int8_t m_curve;
    std::uint16_t m_devide;
};

class CArticExpStresContCcTimeRelFix : public CArticExpStresContCcTimeRel {
    QV_DECLARE_CLASS(CArticExpStresContCcTimeRelFix)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // Always a width of 0 (event type 2).
    CArticExpStresContCcTimeRelFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type = 0,
                                   const CArticMeas* meas = nullptr, std::uint8_t contNo = 0, std::int8_t add = 0);
    CArticExpStresContCcTimeRelFix& operator=(const CArticExpStresContCcTimeRelFix& src) = default;

    virtual std::int8_t GetAdd() const;
    virtual void SetAdd(std::int8_t add);
    // From the position (0) or the note-on nearest to it (1) up to the next expression change
    // (4294967295 without one), or with toNote up to the note start after the next note end.
    // 0 and nothing changed when the block, its list, model or conditions are missing.
    virtual int CreWrkContCcType0(std::uint8_t toNote, std::uint8_t centre);
    virtual int CreWrkContCcType1(std::uint8_t toNote, std::uint8_t centre);
    // Type bit 1: the nearest note-on; bit 2: toNote.
    int ConvToWrk() override;

private:
    int CreWrkContCc(bool nearest, std::uint8_t toNote, std::uint8_t centre);

    std::int8_t m_add;
};
