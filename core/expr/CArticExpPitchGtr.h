// The guitar bend and slide: two or more neighbouring target notes of one block played as one
// picked note whose pitch moves to the next note's by pitch bend, as a guitarist bends a
// string (CArticExpPitchGtrBend, a smooth curve) or slides along the frets
// (CArticExpPitchGtrSlide, one step per semitone) instead of picking it. The pair steps are
// CArticExpPbJoin's (Type bits as CArticExpJoin's); CArticExpPitchGtr adds the arguments
// (StartTime and EndTime from the later note's start, UpCurve and DownCurve by direction,
// Devide between curve points) and the bend of each mode around the class's curve.
// Built by the expression loader from their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpJoin.h"

class CArticExpPitchGtr : public CArticExpPbJoin<CArticExpPitch> {
public:
    CArticExpPitchGtr(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                      std::uint8_t type = 0, std::int32_t startTime = 0, std::int32_t endTime = 0,
                      std::int8_t upCurve = 0, std::int8_t downCurve = 0, std::uint16_t devide = 0);
    CArticExpPitchGtr& operator=(const CArticExpPitchGtr& src) = default;

    virtual std::int32_t GetStartTime() const { return m_startTime; }
    virtual std::int32_t GetEndTime() const { return m_endTime; }
    virtual std::int8_t GetUpCurve() const { return m_upCurve; }
    virtual std::int8_t GetDownCurve() const { return m_downCurve; }
    virtual std::uint16_t GetDevide() const { return m_devide; }
    virtual void SetStartTime(std::int32_t t) { m_startTime = t; }
    virtual void SetEndTime(std::int32_t t) { m_endTime = t; }
    virtual void SetUpCurve(std::int8_t curve) { m_upCurve = curve; }
    virtual void SetDownCurve(std::int8_t curve) { m_downCurve = curve; }
    virtual void SetDevide(std::uint16_t devide) { m_devide = devide; }

    // The block of the first target the intermediate model registers; null for fewer than
    // two targets.
    virtual CArticWrkBlk* GetTgWrkBlk() const;
    // 1 when at least two targets lie in the first (last) target's block; else 0.
    virtual int IsSameWrkBlkType0() const;
    virtual int IsSameWrkBlkType1() const;

    // c's step from p (units of PbRange, plus the level at the curve start unless last) added
    // after the curve end up to HoldEnd, and drawn from the start to the end of the curve.
    int CreWrkPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* p, CArticWrkEvnt* c, bool last) override;
    // The curve's ends pinned, earlier's pitch as an offset (GetPitchSft) added before the
    // curve (and the previous pair's offset when not first), the curve drawn back to 0.
    int CreWrkPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later, CArticWrkEvnt* earlier,
                         bool first) override;

protected:
    CArticWrkBlk* JoinBlk() const override { return GetTgWrkBlk(); }
    int IsSameBlk(bool fromTail) const override { return fromTail ? IsSameWrkBlkType1() : IsSameWrkBlkType0(); }
    // The curve's span is checked against the builder's bound before the pair changes anything.
    int JoinTwin(CArticWrk* wrk, CArticWrkBlk* blk, bool keepLast) override;
    // The class's curve over [from, to] from start to end, added onto the levels there.
    virtual int Draw(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t from, std::int64_t to, short start, short end,
                     short semitones, std::int8_t curve) = 0;
    // The function name the curve builder reports with.
    virtual const char* Builder() const = 0;

private:
    // The curve of the later note: from StartTime to EndTime after its start (each at least 0).
    void CurveSpan(const CArticWrkEvnt* later, std::int64_t* from, std::int64_t* to) const;
    std::int8_t CurveOf(const CArticWrkEvnt* earlier, const CArticWrkEvnt* later) const;

    std::int32_t m_startTime;
    std::int32_t m_endTime;
    std::int8_t m_upCurve;
    std::int8_t m_downCurve;
    std::uint16_t m_devide;
    std::int32_t m_prevShift = 0;  // keep last: the offset the previous pair put before its curve
};

class CArticExpPitchGtrBend : public CArticExpPitchGtr {
    QV_DECLARE_CLASS(CArticExpPitchGtrBend)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpPitchGtr::CArticExpPitchGtr;
    CArticExpPitchGtrBend& operator=(const CArticExpPitchGtrBend& src) = default;

protected:
    // The smooth curve (CrePitchCrv adding, both flat ends trimmed).
    int Draw(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t from, std::int64_t to, short start, short end, short,
             std::int8_t curve) override;
    const char* Builder() const override { return "CArticWrkUtil::CrePitchCrv"; }
};

class CArticExpPitchGtrSlide : public CArticExpPitchGtr {
    QV_DECLARE_CLASS(CArticExpPitchGtrSlide)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpPitchGtr::CArticExpPitchGtr;
    CArticExpPitchGtrSlide& operator=(const CArticExpPitchGtrSlide& src) = default;

protected:
    // One step per semitone (CrePitchGtrSlide).
    int Draw(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t from, std::int64_t to, short start, short end,
             short semitones, std::int8_t curve) override;
    const char* Builder() const override { return "CArticWrkUtil::CrePitchSlide"; }
};
