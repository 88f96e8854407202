// A rule's parameter buffer: an owned array of bytes that these classes do not interpret.
//
// The rule loop stores a copy in the expression parameter record (CArticPrmExp) of a note that
// a rule set fired on; the record travels with the note through event copies and range merges.
#pragma once

#include "base/Object.h"

#include <cstdint>
#include <memory>

class CTolvanPrm : public qv::Object {
    QV_DECLARE_CLASS(CTolvanPrm)

public:
    CTolvanPrm() = default;
    CTolvanPrm(const CTolvanPrm& src) { Assign(&src); }
    CTolvanPrm& operator=(const CTolvanPrm& src) { return Assign(&src); }
    // A null src leaves the record empty.
    CTolvanPrm& operator=(const CTolvanPrm* src) { return Assign(src); }
    ~CTolvanPrm() override = default;

    // Releases the data; length 0.
    void Free();
    // Frees the old data; length n and, for n above 0, n bytes set to 0. When the bytes cannot
    // be allocated the length stays n without data.
    void Alloc(std::uint32_t n);
    // Copies count bytes of src to index onward: 0; 1 (nothing copied) when they do not fit in
    // the length, or there is no data or no src.
    int CopyData(std::uint32_t index, std::uint32_t count, const std::uint8_t* src);
    // Frees the own data, then copies the other's bytes when it has any.
    CTolvanPrm& Assign(const CTolvanPrm* src);

    std::uint32_t GetLength() const { return m_length; }
    const std::uint8_t* GetData() const { return m_data.get(); }
    std::uint8_t* GetData() { return m_data.get(); }

    // The length as 32 bits, then the bytes. No exception leaves: 0 on success; 1 when the
    // archive ends before the length or the bytes it claims (checked before allocating) or
    // memory runs out. A failed load leaves the record empty; a failed store leaves it as it
    // was.
    int SerializeData(qv::Archive& ar) noexcept;
    // SerializeData without its status: a failed load shows as an empty record.
    void Serialize(qv::Archive& ar) override { SerializeData(ar); }

private:
    std::uint32_t m_length = 0;
    std::unique_ptr<std::uint8_t[]> m_data;
};
