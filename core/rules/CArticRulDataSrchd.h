// The "searched" list of a rule set.
//
// Its element list holds event references (_thisEvnt or _evntN with a navigation code); when
// the set fires, the rule loop gives the events they designate the set's searched mark, so
// that the set passes them over.
#pragma once

#include "rules/CArticRulDataVal.h"

class CArticWrkEvnt;

class CArticRulDataSrchd : public CArticRulDataVal {
    QV_DECLARE_CLASS(CArticRulDataSrchd)
    QV_DECLARE_RULDATA_KIND(kSrchd)

public:
    explicit CArticRulDataSrchd(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulDataVal(owner, dataNo) {}
    CArticRulDataSrchd& operator=(const CArticRulDataSrchd& src)
    {
        CArticRulDataVal::operator=(src);
        return *this;
    }
    ~CArticRulDataSrchd() override = default;

    double GetData() override { return 0.0; }
    void SetData(double) override {}

    // Sets the owner's searched cell to value on every event the list designates; 1 when the
    // list or the owner is missing, else 0.
    virtual int SetSearchFlag(int value);

protected:
    using CArticRulDataVal::GetData;
    // 0 and the event when elm designates one (a missing neighbour records no error), else 1.
    virtual int GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
};
