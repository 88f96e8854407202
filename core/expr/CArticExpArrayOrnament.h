// Base of the expressions that replace one note by generated notes (trills and turns).
//
// Stage 1 writes the ornament for the first target into part-assignment block 0 and marks it
// written (MarkWritten); stage 2 deletes that first target, but only once stage 1 wrote the
// ornament and only while the model still holds the very event the list was given: a target
// an earlier expression of stage 2 deleted (a deletion, tie, legato, trill or turn) is reported
// and never touched again.
#pragma once

#include "expr/CArticExpArray.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpArrayOrnament : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpArrayOrnament)

public:
    CArticExpArrayOrnament(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpArrayOrnament& operator=(const CArticExpArrayOrnament& src) = default;

    // 0 when the error field is set or stage 1 wrote nothing; 1 without owner, list, block 0
    // of the part assignment, its model or a first target; 1, reported as a deletion of an
    // event without block, when the model no longer holds the first target; else the
    // deletion's result (the target leaves the list).
    int ConvToWrk2() override;

protected:
    // The frame of stage 1: owner, list, part-assignment block 0 and its model and a first
    // target the model holds; false (nothing set) otherwise.
    bool Frame(CArticWrk** wrk, CArticWrkBlk** blk, CArticWrkEvnt** first) const;
    void MarkWritten() { m_written = true; }

private:
    bool m_written = false;  // stage 1 wrote the ornament
};
