// A note's fingering record and processing marks, read and written by rule steps.
//
// The fingering record (CArticFngrInfo) holds the string number (Gen, unsigned 8 bits) and the
// hand position (Pos, signed 32 bits) that the fingering pass assigns; the grace mark comes from
// the grace-note removal pass, the whitening mark from the pitch-bend whitening pass. The
// readers (event, &value) write the value, 0.0 when the event does not resolve or, for Gen and
// Pos, has no fingering record (the step then fails). The writers store the low 8 bits of the
// truncated value (qv::Numbers::TruncToInt32): 300 stores 44, also into the 32-bit position. An
// unreadable value is reported and ends the step; a missing event or fingering record fails
// without writing, also when a "Type" writer's condition is 0.0 (which otherwise only skips the
// write). An event input that does not resolve leaves no mark on the current note.
#pragma once

#include "search/CArticSrchGetArrayEvnt.h"
#include "search/CArticSrchPutArrayEvnt.h"

// (event, &string number).
class CArticSrchGetGen : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchGetGen)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

// (event, &hand position).
class CArticSrchGetPos : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchGetPos)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

// (event, &grace mark).
class CArticSrchGetGracedFlg : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchGetGracedFlg)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
    // The mark of the current note itself into a value variable: the read cannot fail.
    bool GetProbe(CArticRulProbe* probe) const override;
};

// (event, &whitening mark).
class CArticSrchGetPbWhitenFlg : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchGetPbWhitenFlg)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

// (event, string number).
class CArticSrchPutGen : public CArticSrchPutArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchPutGen)

public:
    using CArticSrchPutArrayEvnt::CArticSrchPutArrayEvnt;
    int Search() override;
};

// (event, hand position).
class CArticSrchPutPos : public CArticSrchPutArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchPutPos)

public:
    using CArticSrchPutArrayEvnt::CArticSrchPutArrayEvnt;
    int Search() override;
};

// (condition, event, string number).
class CArticSrchPutGenType : public CArticSrchPutArrayEvntType {
    QV_DECLARE_CLASS(CArticSrchPutGenType)

public:
    using CArticSrchPutArrayEvntType::CArticSrchPutArrayEvntType;
    int Search() override;
};

// (condition, event, hand position).
class CArticSrchPutPosType : public CArticSrchPutArrayEvntType {
    QV_DECLARE_CLASS(CArticSrchPutPosType)

public:
    using CArticSrchPutArrayEvntType::CArticSrchPutArrayEvntType;
    int Search() override;
};
