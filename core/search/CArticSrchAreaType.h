// Rule steps that find a note of a key near a note, and that compute a note's swung start and
// length.
//
// CArticSrchAreaType / CArticSrchAreaTypeWrk (which, event, from, to, key, &event, &found)
// look in [start + from, start + to] (each end at least 0) for another note-on of the key
// (clamped to 0..127): in the note's block, or over the selected tracks of the model in
// event-number order. which 0 takes the first, 1 the last; outside 0..1 the step fails. The
// event output is bound to the match or emptied, the flag is 1.0 or 0.0.
//
// CArticSrchSwing (flags, event, group length, divisions, index, new position, &start,
// &duration) cuts time into groups of the given length, from the note's start (flags bit 0
// clear) or from the start rounded down to a multiple of the length (bit 0 set), and maps the
// note's start (unless bit 1) and end (unless bit 2) through CArticWrkUtil::GetMathCopyFig in
// their groups; the duration is the new end minus the new start, at least 0.
// CArticSrchNoteInfoSwing takes start and duration from two note-info slots of the note
// (two more inputs before the outputs). A group length below 1, a toolkit failure, a slot
// outside 0..9 or a negative slot value fail the step with 0.0 outputs.
#pragma once

#include "search/CArticSrchDur.h"
#include "search/CArticSrchShape.h"

#include <cstdint>

class CArticSrchAreaType : public CArticSrchShape<CArticSrchDurCont, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchAreaType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    // The notes of key in [t1, t2] other than evnt, in order; 0 done.
    virtual int ListArea(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                         qv::PtrList<CArticWrkEvnt>* list);
};

class CArticSrchAreaTypeWrk : public CArticSrchAreaType {
    QV_DECLARE_CLASS(CArticSrchAreaTypeWrk)

public:
    using CArticSrchAreaType::CArticSrchAreaType;

protected:
    int ListArea(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                 qv::PtrList<CArticWrkEvnt>* list) override;
};

class CArticSrchSwing : public CArticSrchShape<CArticSrchAreaType, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSwing)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    // Clears the working values of a run.
    virtual void SimInit();
    // SimWrkSwingType01 with the flags' type and move bits.
    virtual int SimToWrk();
    virtual int SimWrkSwingType01(std::uint8_t type, bool moveStart, bool moveEnd);

protected:
    // Reads every input into the working values; false when one failed.
    bool ReadSwingArgs();
    // The mapping of start s and duration d into m_newStart and m_newDur; 0 done.
    int SwingFrom(std::int64_t s, std::int64_t d, std::uint8_t type, bool moveStart, bool moveEnd);

    std::uint8_t m_flags = 0;
    CArticWrkEvnt* m_evnt = nullptr;  // valid during one run
    std::int32_t m_group = 0;
    std::uint8_t m_div = 0;
    std::uint8_t m_index = 0;
    std::int32_t m_pos = 0;
    std::int64_t m_newStart = 0;
    std::int64_t m_newDur = 0;
};

class CArticSrchNoteInfoSwing : public CArticSrchShape<CArticSrchSwing, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchNoteInfoSwing)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    void SimInit() override;
    int SimWrkSwingType01(std::uint8_t type, bool moveStart, bool moveEnd) override;

private:
    std::int32_t m_startSlot = 0;
    std::int32_t m_durSlot = 0;
};
