// A named pattern-type record: twelve integers and two flag bytes, storable in an archive.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <cstdint>

class CArticPatternType : public qv::Object {
    QV_DECLARE_CLASS(CArticPatternType)

public:
    static constexpr int kValueCount = 12;

    CArticPatternType() = default;
    CArticPatternType(const CArticPatternType&) = default;
    CArticPatternType& operator=(const CArticPatternType&) = default;
    ~CArticPatternType() override = default;

    const qv::ByteString& GetName() const { return m_name; }
    void SetName(const qv::ByteString& name) { m_name = name; }
    // Index 0-11; any other index reads 0 and stores nothing.
    std::int32_t GetValue(int index) const;
    void SetValue(std::int32_t value, int index);
    std::uint8_t GetFlag1() const { return m_flag1; }
    void SetFlag1(std::uint8_t flag) { m_flag1 = flag; }
    std::uint8_t GetFlag2() const { return m_flag2; }
    void SetFlag2(std::uint8_t flag) { m_flag2 = flag; }

    // The name, the twelve values as 32-bit numbers, then the two flags, both ways.
    void Serialize(qv::Archive& ar) override;

private:
    qv::ByteString m_name;
    std::int32_t m_values[kValueCount] = {};
    std::uint8_t m_flag1 = 0;
    std::uint8_t m_flag2 = 0;
};
