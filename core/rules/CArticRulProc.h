// What the rule loop needs of the host procedure.
//
// The rule loop hands every expression line of a rule that fires to the procedure it was given
// (CArticCreExpMgr::SetProcDialog), which passes it on to the expression loader; the loop and
// the rule loader also call its progress hook. The conversion driver implements this; tests
// register a double.
#pragma once

#include "base/ByteString.h"
#include "work/CArticProcView.h"

#include <cstdint>

class CArticExpBlk;
class CArticExpTrk;

class CArticRulProc : public CArticProcView {
public:
    // Reads one expression line (blanks removed) into an expression event of blk, numbered
    // evntNo. 0 when read, non-zero otherwise.
    virtual int LoadExpEvnt(const qv::ByteString& line, std::uint32_t evntNo, CArticExpTrk* trk,
                            CArticExpBlk* blk) = 0;

protected:
    CArticRulProc() = default;
};
