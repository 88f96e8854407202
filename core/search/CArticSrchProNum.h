// Rule steps that tell a rule set about the conversion's context.
//
// CArticSrchProNum (event, &program, &bank MSB, &bank LSB) looks the note's port and channel
// (port * 256 + channel of its track) up in the editor manager's channel table and writes
// the song's voice there; without block, track, table or entry it fails and leaves the
// outputs (a failed argument writes 0.0 to the resolved ones). CArticSrchProNumOfVexa
// (&program, &bank MSB, &bank LSB) writes the running conversion request's target voice, 0,
// 0, 0 without one. CArticSrchSelTrk (&count) writes the bridge's selected-track count (0).
// CArticSrchTrkSelected / CArticSrchTrkAttri (event, &value) write the note's track selection
// (1.0 or 0.0) and attribute. CArticSrchGetSmfSize (file name, &ticks) writes the start of
// the last event of a phrase file of the library, 0.0 and failure when it cannot be read.
// The channel table and the request come through the work model's bridge plug.
#pragma once

#include "search/CArticSrchGetArrayEvnt.h"
#include "search/CArticSrchMstr.h"
#include "search/CArticSrchShape.h"

class CArticSrchProNum : public CArticSrchShape<CArticSrchMstrMeter, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchProNum)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

class CArticSrchProNumOfVexa : public CArticSrchShape<CArticSrchEvnt, 0, 3> {
    QV_DECLARE_CLASS(CArticSrchProNumOfVexa)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

class CArticSrchSelTrk : public CArticSrchShape<CArticSrchEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchSelTrk)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

class CArticSrchTrkSelected : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchTrkSelected)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

class CArticSrchTrkAttri : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchTrkAttri)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

class CArticSrchGetSmfSize : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchGetSmfSize)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};
