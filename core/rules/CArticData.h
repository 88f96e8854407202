// An int and double cell.
//
// Value variables keep their "exv" and "inv" rule-set numbers in lists of these cells, and the
// exclusion variable its marks.
#pragma once

#include "base/List.h"
#include "base/Object.h"

#include <cstdint>

class CArticData : public qv::Object {
    QV_DECLARE_CLASS(CArticData)

public:
    CArticData() = default;
    explicit CArticData(std::int32_t value) : m_intData(value) {}
    explicit CArticData(double value) : m_doubleData(value) {}
    CArticData(const CArticData& src) : qv::Object() { *this = src; }
    CArticData& operator=(const CArticData& src)
    {
        m_intData = src.m_intData;
        m_doubleData = src.m_doubleData;
        return *this;
    }
    ~CArticData() override = default;

    virtual std::int32_t GetIntData() const { return m_intData; }
    virtual double GetDoubleData() const { return m_doubleData; }
    virtual void SetIntData(std::int32_t value) { m_intData = value; }
    virtual void SetDoubleData(double value) { m_doubleData = value; }

private:
    std::int32_t m_intData = 0;
    double m_doubleData = 0.0;
};

// An owned list of cells (held by value).
using CArticDataList = qv::List<CArticData>;
