// Time expressions: re-time target notes in stage 1.
//
// CArticExpTime is the family base (the target list); it is not made from text.
// CArticExpTimeSft shifts every target by Time ticks (never before 0), re-sorts it in its block
// and adds the shift made to its source's time shift; CArticExpTimeSft2 does the same and, with
// Type bit 0, pulls the block's non-note events between the new and the old time to the new
// time (leaving them at their list positions). CArticExpTimeSwing and CArticExpTimeWaltz map
// each note-on and note-off inside fixed groups of GroupTime ticks by a piecewise-linear image
// with one (swing) or two (waltz) moved division points. Built by the expression loader from
// their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpTargetList.h"

#include <cstdint>

class CArticWrkEvnt;

class CArticExpTime : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpTime)

public:
    CArticExpTime(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpTime& operator=(const CArticExpTime& src) = default;

protected:
    // Shifts every target by time ticks (wipe: also pulls the non-note events of [new, old] to
    // new). 1, reported, for a missing or empty list or an entry the model does not hold
    // (targets before it stay shifted); a failing wipe's code, not reported.
    int ShiftTargets(std::int32_t time, bool wipe);
    // The group re-timing loop from base: map(event, on, off, &newOn, &newOff) gives the new
    // times. 1 without owner block or targets, or when no entry was taken; the first failure.
    template <class Map>
    int ReTime(std::int64_t base, std::uint32_t groupTime, Map map);
    // The time family's report of ConvToWrk.
    void ReportConv();
    // The first target, null when it is missing or the model does not hold it.
    CArticWrkEvnt* FirstTarget() const;
};

class CArticExpTimeSft : public CArticExpTime {
    QV_DECLARE_CLASS(CArticExpTimeSft)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTimeSft(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::int32_t time = 0);
    CArticExpTimeSft& operator=(const CArticExpTimeSft& src) = default;

    virtual std::int32_t GetTime() const;
    virtual void SetTime(std::int32_t time);
    int ConvToWrk() override;

private:
    std::int32_t m_time;
};

class CArticExpTimeSft2 : public CArticExpTime {
    QV_DECLARE_CLASS(CArticExpTimeSft2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTimeSft2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                      std::int32_t time = 0, std::uint8_t type = 0);
    CArticExpTimeSft2& operator=(const CArticExpTimeSft2& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::uint8_t GetType() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetType(std::uint8_t type);
    int ConvToWrk() override;

private:
    std::int32_t m_time;
    std::uint8_t m_type;
};

class CArticExpTimeSwing : public CArticExpTime {
    QV_DECLARE_CLASS(CArticExpTimeSwing)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTimeSwing(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::uint32_t groupTime = 0, std::uint8_t devNum = 0,
                       std::uint8_t point = 0, std::uint32_t pointTime = 0);
    CArticExpTimeSwing& operator=(const CArticExpTimeSwing& src) = default;

    // Type bit 0: groups from a multiple of GroupTime (else from the first target); bit 1
    // note-ons keep their times; bit 2 note-offs keep theirs.
    virtual void GetType(std::uint8_t type);  // stores Type
    virtual std::uint8_t GetType() const;
    virtual std::uint32_t GetGroupTime() const;
    virtual std::uint8_t GetDevNum() const;
    virtual std::uint8_t GetPoint() const;
    virtual std::uint32_t GetPointTime() const;
    virtual void SetGroupTime(std::uint32_t groupTime);
    virtual void SetDevNum(std::uint8_t devNum);
    virtual void SetPoint(std::uint8_t point);
    virtual void SetPointTime(std::uint32_t pointTime);
    // The re-timing; 1 for a groupMode other than 0 or 1.
    virtual int CreWrkSwingType01(std::uint8_t groupMode, std::uint8_t moveOn, std::uint8_t moveOff);

    // GroupTime 0 is refused (reported) before anything else.
    int ConvToWrk() override;

private:
    std::uint8_t m_type;
    std::uint32_t m_groupTime;
    std::uint8_t m_devNum;
    std::uint8_t m_point;
    std::uint32_t m_pointTime;
};

class CArticExpTimeWaltz : public CArticExpTime {
    QV_DECLARE_CLASS(CArticExpTimeWaltz)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpTimeWaltz(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::uint32_t groupTime = 0, std::uint8_t devNum = 0,
                       std::uint8_t point1 = 0, std::uint32_t point1Time = 0, std::uint8_t point2 = 0,
                       std::uint32_t point2Time = 0);
    CArticExpTimeWaltz& operator=(const CArticExpTimeWaltz& src) = default;

    // Type bit 0: groups from the head of the first target's beat (else from the target).
    virtual void GetType(std::uint8_t type);  // stores Type
    virtual std::uint8_t GetType() const;
    virtual std::uint32_t GetGroupTime() const;
    virtual std::uint8_t GetDevNum() const;
    virtual std::uint8_t GetPoint1() const;
    virtual std::uint32_t GetPoint1Time() const;
    virtual std::uint8_t GetPoint2() const;
    virtual std::uint32_t GetPoint2Time() const;
    virtual void SetGroupTime(std::uint32_t groupTime);
    virtual void SetDevNum(std::uint8_t devNum);
    virtual void SetPoint1(std::uint8_t point);
    virtual void SetPoint1Time(std::uint32_t pointTime);
    virtual void SetPoint2(std::uint8_t point);
    virtual void SetPoint2Time(std::uint32_t pointTime);
    // The re-timing; 1 for a groupMode other than 0 or 1.
    virtual int CreWrkWaltzType01(std::uint8_t groupMode);

    // GroupTime 0 is refused (reported) before anything else.
    int ConvToWrk() override;

private:
    std::uint8_t m_type;
    std::uint32_t m_groupTime;
    std::uint8_t m_devNum;
    std::uint8_t m_point1;
    std::uint32_t m_point1Time;
    std::uint8_t m_point2;
    std::uint32_t m_point2Time;
};
