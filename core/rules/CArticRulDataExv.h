// Exclusion marks of a rule set (the "#exv" line).
//
// When the rule loop keeps a set's expressions on a note, it sets the exclusion cells of the
// listed numbers on that note (SetData); the "exv"/"inv" conditions of later sets read them.
#pragma once

#include "rules/CArticData.h"
#include "rules/CArticRulDataArray.h"

#include <cstdint>
#include <memory>

class CArticRulDataExv : public CArticRulDataArray<CArticDataList> {
    QV_DECLARE_CLASS(CArticRulDataExv)
    QV_DECLARE_RULDATA_KIND(kExv)

public:
    explicit CArticRulDataExv(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0);
    CArticRulDataExv& operator=(const CArticRulDataExv& src) = default;
    ~CArticRulDataExv() override;

    virtual int GetElmList(CArticDataList** out) const;  // always 1
    virtual CArticDataList* GetElmList() const;
    // 1.0 when the owner's current note carries the exclusion mark of a listed number.
    virtual double GetData() const;
    virtual int IsExist() const;  // 1 when a number is listed
    // Sets the exclusion cells of the listed numbers on the owner's current note to value.
    virtual void SetData(int value);
    virtual void SetElmList(std::unique_ptr<CArticDataList> list);
    virtual void AddTailElm(std::int32_t setNo);
};
