// Trace expressions: a number (and a label) with a target list, shown in the expression lines
// and error records so that a listing tells which rule produced which value for which notes.
//
// They change no model and their stages do nothing; they are created, cloned, listed and
// deleted like every expression. CArticExpDebug is their family base (not created from text);
// the class registry prints and clones the three leaves.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTargetList.h"

#include <cstdint>
#include <memory>

class CArticWrkEvnt;

class CArticExpDebug : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpDebug)

public:
    // The target list takes every non-null entry of targets (none for null).
    CArticExpDebug(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets);
    CArticExpDebug& operator=(const CArticExpDebug& src) = default;
};

class CArticExpDebug_i : public CArticExpDebug {
    QV_DECLARE_CLASS(CArticExpDebug_i)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDebug_i(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::int32_t value = 0);
    CArticExpDebug_i& operator=(const CArticExpDebug_i& src) = default;

    virtual std::int32_t GetValue() const;
    virtual void SetValue(std::int32_t value);

private:
    std::int32_t m_value;
};

class CArticExpDebug_i2 : public CArticExpDebug {
    QV_DECLARE_CLASS(CArticExpDebug_i2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // A null info gives the empty text.
    CArticExpDebug_i2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                      const char* info = nullptr, std::int32_t value = 0);
    CArticExpDebug_i2& operator=(const CArticExpDebug_i2& src) = default;

    virtual std::int32_t GetValue() const;
    virtual qv::ByteString GetInfo() const;
    virtual void SetValue(std::int32_t value);
    virtual void SetInfo(const qv::ByteString& info);
    virtual void SetInfo(const char* info);  // null sets the empty text

private:
    qv::ByteString m_info;
    std::int32_t m_value;
};

class CArticExpDebug_d : public CArticExpDebug {
    QV_DECLARE_CLASS(CArticExpDebug_d)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDebug_d(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     double value = 0.0);
    CArticExpDebug_d& operator=(const CArticExpDebug_d& src) = default;

    virtual double GetValue() const;
    virtual void SetValue(double value);

private:
    double m_value;
};
