// Phrase insertion: CArticExpFileSmfFree inserts every event of a template phrase file except
// its meta events into the expression's intermediate block 0 at a position, in stage 1. It has
// no target notes and no processing type; the built-in scripts do not use it. Built by the
// expression loader from its description.
#pragma once

#include "expr/CArticExpFile.h"
#include "expr/CArticExpMeasWnd.h"
#include "work/CArticMeas.h"

#include <cstdint>
#include <memory>

class CArticExpFileSmfFree : public CArticExpFile, public CArticExpWndStart {
    QV_DECLARE_CLASS(CArticExpFileSmfFree)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // The position is copied (1/1/0 when none is given).
    CArticExpFileSmfFree(CArticExpBlk* owner, std::uint32_t evntNo, const char* fileName = nullptr,
                         const CArticMeas* meas = nullptr);
    CArticExpFileSmfFree& operator=(const CArticExpFileSmfFree& src) = default;


    // The file's events (meta events left out) into intermediate block 0, shifted by the
    // position's time; a missing block, model, position or file is reported here.
    virtual int CreWrkSmfFree();
    int ConvToWrk() override;
};
