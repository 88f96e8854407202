// What the rule loop needs of the host procedure.
//
// The rule loop hands every expression line of a rule that fires to the procedure it was given
// (CArticCreExpMgr::SetProcDialog), which passes it on to the expression loader, as pieces
// (LoadExpLine; by default as its text); the loop and the rule loader also call its progress
// hook. The conversion driver implements this; tests register a double.
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulExpLine.h"
#include "work/CArticProcView.h"

#include <cstdint>

class CArticRulExpBlkView;
class CArticRulExpTrkView;

class CArticRulProc : public CArticProcView {
public:
    // Reads one expression line (blanks removed) into an expression event of blk, numbered
    // evntNo. trk and blk are a CArticExpTrk and a CArticExpBlk of the loop's expression tree.
    // 0 when read, non-zero otherwise.
    virtual int LoadExpEvnt(const qv::ByteString& line, std::uint32_t evntNo, CArticRulExpTrkView* trk,
                            CArticRulExpBlkView* blk) = 0;
    // The same for a line as pieces: reads it as LoadExpEvnt reads the line's hand-over text.
    virtual int LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticRulExpTrkView* trk,
                            CArticRulExpBlkView* blk)
    {
        return LoadExpEvnt(line.HandOverText(), evntNo, trk, blk);
    }

protected:
    CArticRulProc() = default;
};
