// On/off-time comparisons: where a note starts (on-time) or ends (off-time = start + gate)
// against a point in time, and what the selected tracks' notes do inside a time range.
//
// CArticSrchOnTime and CArticSrchOffTime are the two-input shape bases (event, time, &value;
// not callable); CArticSrchOffTime is also the base of the harmony tests. The time is a number
// of ticks or, read only when it is no number, a measure-position text "measure/beat/tick"
// (from a "#str" variable) placed through the working model's meter (GetTime). A numeric time
// and the tolerance are the low 32 bits of their 64-bit truncation, as unsigned ticks (-5
// acts as 2^32 - 5); the Cmp window is [P - t (0 when P <= t), P + t], 32-bit wrapping and
// matched only by times below 2^32 for a numeric time, 64-bit for a text. An event input that
// does not resolve gives 0.0 with neither a message nor a mark; a failing time or tolerance is
// reported and gives 0.0; a text that does not parse, or a position the model cannot place,
// ends the step with that status and leaves the output as it was.
#pragma once

#include "base/ByteString.h"
#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "search/CArticSrchShape.h"
#include "search/CArticSrchVal.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"
#include "work/WrkTime.h"

#include <cmath>
#include <cstdint>

// The frame of the on/off-time steps over I1 event, I2 time, O1: CArticSrchTimeTest<Base, In,
// Out> is a CArticSrchShape<Base, In, Out> with GetTime and the comparison they share.
template <class Base, int In, int Out>
class CArticSrchTimeTest : public CArticSrchShape<Base, In, Out> {
    using Shape = CArticSrchShape<Base, In, Out>;

public:
    using Shape::Shape;

    // The tick of (measure, beat, tick) in the set's working model: 0 and the tick, else the
    // model's status, 1 without set or model.
    virtual int GetTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out)
    {
        CArticRulSet* set = this->GetRulSet();
        CArticWrk* wrk = set ? set->GetWrk() : nullptr;
        if (!wrk) return 1;
        return wrk->GetEvntTime(meas, beat, tick, out);
    }

protected:
    enum class Cmp { Less, More, Within };

    // Compares the note's start (its end with off set) with input 2: Less, More, or Within the
    // window of the tolerance element (read as a number, its absolute value taken).
    int Compare(bool off, Cmp cmp, const CArticRulElm* tolerance = nullptr)
    {
        CArticWrkEvnt* evnt = nullptr;
        bool ok = this->ReadEvntI(1, &evnt, true);
        double number = 0.0;
        qv::ByteString text;
        const bool isNumber = this->GetData(this->RulElmI(2), &number) == 0;
        if (!isNumber && this->GetData(this->RulElmI(2), &text) != 0) {
            this->SetErrInfo(this->RulElmI(2));
            ok = false;
        }
        double tol = 0.0;
        if (cmp == Cmp::Within) {
            if (this->GetData(tolerance, &tol) == 0) {
                tol = std::fabs(tol);
            } else {
                this->SetErrInfo(tolerance);
                ok = false;
            }
        }
        CArticRulDataVal* out = this->FindValO(1);
        if (!ok || !out) {
            if (out) out->Write(0.0);
            return 1;
        }
        const std::int64_t t = off ? WrkTime::End(evnt->GetTime(), evnt->GetGateTime()) : evnt->GetTime();
        const auto width = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(tol));
        bool hit = false;
        if (isNumber) {
            const auto p = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(number));
            const std::int64_t at = p;
            if (cmp == Cmp::Less) hit = t < at;
            else if (cmp == Cmp::More) hit = t > at;
            else {
                const std::uint32_t lower = p > width ? p - width : 0;
                const std::uint32_t upper = p + width;  // wraps
                hit = t >= 0 && t <= UINT32_MAX && lower <= t && t <= upper;
            }
        } else {
            std::uint32_t meas = 0, beat = 0, tick = 0;
            if (int r = CArticUtil::GetMeas(CExString(text), &meas, &beat, &tick); r != 0) return r;
            std::int64_t p = 0;
            if (int r = GetTime(meas, beat, tick, &p); r != 0) return r;
            if (cmp == Cmp::Less) hit = t < p;
            else if (cmp == Cmp::More) hit = t > p;
            else {
                const std::int64_t lower = p > width ? p - width : 0;
                hit = lower <= t && t <= WrkTime::Add(p, width);
            }
        }
        out->Write(hit ? 1.0 : 0.0);
        return 0;
    }
};

// I1 event, I2 time, O1. Search does nothing.
class CArticSrchOnTime : public CArticSrchTimeTest<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchOnTime)

public:
    using CArticSrchTimeTest::CArticSrchTimeTest;
};

// I1 event, I2 time, O1. Search does nothing. Also the base of the harmony steps (I2 their
// tolerance), which share the two runs below.
class CArticSrchOffTime : public CArticSrchTimeTest<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchOffTime)

public:
    using CArticSrchTimeTest::CArticSrchTimeTest;

protected:
    // A chord query of the toolkit: (note, ticks, out) to its status.
    using ChordQuery = int (*)(CArticWrkEvnt* e, std::int64_t ticks, CArticWrkEvnt** out);
    // (event, tolerance, &value): 1.0 when query finds a partner with the tolerance's ticks;
    // a tolerance not above 0.0 gives 0.0 and status 1 without a report.
    int TestPartner(ChordQuery query);
    // (event, tolerance, &evnt): binds what query finds with the tolerance's ticks (0 when
    // negative), or leaves the output unbound.
    int BindNonChord(ChordQuery query);
};

// (event, time, tolerance, &value): 1.0 when the start lies in the window around the time.
class CArticSrchOnTimeCmp : public CArticSrchShape<CArticSrchOnTime, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchOnTimeCmp)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, time, &value): 1.0 when the start is before the time.
class CArticSrchOnTimeLess : public CArticSrchOnTime {
    QV_DECLARE_CLASS(CArticSrchOnTimeLess)

public:
    using CArticSrchOnTime::CArticSrchOnTime;
    int Search() override;
};

// (event, time, &value): 1.0 when the start is after the time.
class CArticSrchOnTimeMore : public CArticSrchOnTime {
    QV_DECLARE_CLASS(CArticSrchOnTimeMore)

public:
    using CArticSrchOnTime::CArticSrchOnTime;
    int Search() override;
};

// (event, time, tolerance, &value): 1.0 when the end lies in the window around the time.
class CArticSrchOffTimeCmp : public CArticSrchShape<CArticSrchOffTime, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchOffTimeCmp)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, time, &value): 1.0 when the end is before the time.
class CArticSrchOffTimeLess : public CArticSrchOffTime {
    QV_DECLARE_CLASS(CArticSrchOffTimeLess)

public:
    using CArticSrchOffTime::CArticSrchOffTime;
    int Search() override;
};

// (event, time, &value): 1.0 when the end is after the time.
class CArticSrchOffTimeMore : public CArticSrchOffTime {
    QV_DECLARE_CLASS(CArticSrchOffTimeMore)

public:
    using CArticSrchOffTime::CArticSrchOffTime;
    int Search() override;
};

// (start, end, &value): the bits of CArticWrkUtil::CheckNoteWrkEvnt over [start, end] of the
// selected tracks (1 a note starts inside, 2 one ends inside, 4 one spans it), as a number.
// A failing bound is reported and gives 0.0; a negative bound or no working model gives 0.0
// (status 1) without a report; an empty or reversed range gives 0.0.
class CArticSrchWrkTime : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchWrkTime)

public:
    using CArticSrchVal::CArticSrchVal;
    int Search() override;
};
