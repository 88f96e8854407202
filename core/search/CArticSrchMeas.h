// Rule steps that convert between ticks and measure positions and tell how notes occupy a
// tick window.
//
// A measure position is the text "measure/beat/tick" (measure and beat from 1, tick from 0),
// read by CArticUtil::GetMeas. The MeasTo steps (text, &value) write one part of a text, 0.0
// and failure when it does not parse. CArticSrchTimeToMeas (time, &text) writes the position
// of a time in the rule set's model ("" when there is none); CArticSrchTimeFromMeas (event,
// &value) the ticks from the start of the note's measure to the note;
// CArticSrchNoteInfoTimeFromMeas (event, slot, &value) the same for a time kept in a note-info
// slot, measured from the measure of the note itself; CArticSrchTime (event, from, to, &value)
// the CArticWrkUtil::CheckNoteEvnt bits of the note's block over [from, to] (0 when from >= to).
// Negative times, window bounds, slots outside 0..9 or negative slot values fail without a
// report, writing 0.0.
#pragma once

#include "search/CArticSrchMeasStartMemo.h"
#include "search/CArticSrchShape.h"
#include "search/CArticSrchVal.h"

#include <cstdint>

class CArticWrk;

// (text, &value): shape base of the MeasTo steps.
class CArticSrchMeas : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchMeas)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override { return 0; }

protected:
    // Writes part (0 measure, 1 beat, 2 tick) of the text input.
    int SearchPart(int part);
};

class CArticSrchMeasToMeas : public CArticSrchMeas {
    QV_DECLARE_CLASS(CArticSrchMeasToMeas)

public:
    using CArticSrchMeas::CArticSrchMeas;
    int Search() override { return SearchPart(0); }
};

class CArticSrchMeasToBeat : public CArticSrchMeas {
    QV_DECLARE_CLASS(CArticSrchMeasToBeat)

public:
    using CArticSrchMeas::CArticSrchMeas;
    int Search() override { return SearchPart(1); }
};

class CArticSrchMeasToTick : public CArticSrchMeas {
    QV_DECLARE_CLASS(CArticSrchMeasToTick)

public:
    using CArticSrchMeas::CArticSrchMeas;
    int Search() override { return SearchPart(2); }
};

// (time, &text).
class CArticSrchTimeToMeas : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchTimeToMeas)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    // The measure position of time in the rule set's model; 1 without set or model.
    virtual int GetMeas(std::int64_t time, std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick);
};

// (event, &value).
class CArticSrchTimeFromMeas : public CArticSrchTimeToMeas {
    QV_DECLARE_CLASS(CArticSrchTimeFromMeas)

public:
    using CArticSrchTimeToMeas::CArticSrchTimeToMeas;
    int Search() override;
    // The time of a measure position in the rule set's model; 1 without set or model.
    virtual int GetTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* time);

private:
    // GetTime of the measure's first beat, kept for the runs after it (model wrk, its measure
    // block blk): Search past the kept start.
    [[gnu::noinline]] int MeasStart(const CArticWrk* wrk, const CArticWrkBlk* blk, std::uint32_t measure,
                                    std::int64_t* start);

    CArticSrchMeasStartMemo m_measStart;
};

// (event, slot, &value).
class CArticSrchNoteInfoTimeFromMeas : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchNoteInfoTimeFromMeas)

public:
    using CArticSrchVal::CArticSrchVal;
    int Search() override;
    virtual int GetTime(std::uint32_t measure, std::uint32_t beat, std::uint32_t tick, std::int64_t* time);
    virtual int GetMeas(std::int64_t time, std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick);
};

// (event, from, to, &value).
class CArticSrchTime : public CArticSrchShape<CArticSrchVal, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchTime)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
