// Stops: a chord of three or four target notes spread as a string player plays a triple or
// quadruple stop, in stage 1.
//
// The target list is kept sorted by note number, lowest first (equal keys in list order).
// With Direction > 0 the low notes start at the chord's earliest start t (the outer one cut to
// end at t + DirectionTime + AllowableTime) and the high ones enter at t + DirectionTime; with
// Direction < 0 the other way round. Every note the stop edits lasts at least AllowableTime.
// The moved notes are not re-sorted in their block. Another count of targets changes nothing.
// CArticExpArrayUsrStop carries a name, a byte and two positions no stage reads. Built by the
// expression loader from their descriptions, cloned by the class registry.
#pragma once

#include "base/ByteString.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpMeasWnd.h"
#include "work/CArticMeas.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticExpArrayStop : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpArrayStop)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpArrayStop(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::int8_t direction = 0, std::uint32_t directionTime = 0, std::uint32_t allowableTime = 0);
    CArticExpArrayStop& operator=(const CArticExpArrayStop& src) = default;

    virtual std::int8_t GetDirection() const;
    virtual std::uint32_t GetDirectionTime() const;
    virtual std::uint32_t GetAllowableTime() const;
    virtual void SetDirection(std::int8_t direction);
    virtual void SetDirectionTime(std::uint32_t directionTime);
    virtual void SetAllowableTime(std::uint32_t allowableTime);
    // The spread of exactly three (four) targets; 1 without owner, list, block 0 of the part
    // assignment, its model, a target the model holds, or for another count or Direction 0.
    virtual int CreWrkNoteStop3();
    virtual int CreWrkNoteStop4();
    // The note at pos of the sorted list starts at t and keeps its end.
    virtual int ResetWrkTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos);
    // The note at pos ends at t + DirectionTime + AllowableTime, at least AllowableTime long.
    virtual int ContractWrkDuration(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos);
    // The note at pos starts at t + DirectionTime and keeps its end, at least AllowableTime long.
    virtual int ShiftWrkTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos);

    // Appends the entries, then sorts the whole list by note number.
    void CopyEvntList(const EvntList* list) override;

    // 1, reported, without a list; the spread's failure, reported.
    int ConvToWrk() override;

private:
    int CreWrkNoteStop(int count);
    CArticWrkEvnt* At(CArticWrk* wrk, int pos) const;

    std::int8_t m_direction;
    std::uint32_t m_directionTime;
    std::uint32_t m_allowableTime;
};

class CArticExpArrayUsrStop : public CArticExpArrayStop, public CArticExpWndStart, public CArticExpWndEndPos {
    QV_DECLARE_CLASS(CArticExpArrayUsrStop)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // Null text and positions stay empty and 1/1/0.
    CArticExpArrayUsrStop(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                          const char* strDummy = nullptr, std::uint8_t dummy = 0, const CArticMeas* meas = nullptr,
                          const CArticMeas* endMeas = nullptr, std::int8_t direction = 0,
                          std::uint32_t directionTime = 0, std::uint32_t allowableTime = 0);
    CArticExpArrayUsrStop& operator=(const CArticExpArrayUsrStop& src) = default;

    virtual qv::ByteString GetStrDummy() const;
    virtual std::uint8_t GetDummy() const;
    virtual void SetStrDummy(const qv::ByteString& text);
    virtual void SetDummy(std::uint8_t dummy);

private:
    qv::ByteString m_strDummy;
    std::uint8_t m_dummy;
};
