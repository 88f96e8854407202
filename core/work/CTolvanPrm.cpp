/*
 * Keeps an owned byte buffer and its length in step through allocation, copying and archiving.
 * Alloc, Assign and a load all start with Free, so no old bytes survive into the new content. A
 * length above 0 without data marks a failed allocation, so the pointer is tested and not the
 * length alone.
 */
#include "work/CTolvanPrm.h"

#include "base/Archive.h"

#include <cstring>
#include <new>

void CTolvanPrm::Free()
{
    m_data.reset();
    m_length = 0;
}

void CTolvanPrm::Alloc(std::uint32_t n)
{
    Free();
    m_length = n;
    if (n > 0) m_data.reset(new (std::nothrow) std::uint8_t[n]());
}

int CTolvanPrm::CopyData(std::uint32_t index, std::uint32_t count, const std::uint8_t* src)
{
    if (!m_data || !src) return 1;
    // The first test keeps the subtraction from wrapping, whereas index + count could: 0xFFFFFFFE
    // + 3 gives 1.
    if (count > m_length || index > m_length - count) return 1;
    std::memcpy(m_data.get() + index, src, count);
    return 0;
}

CTolvanPrm& CTolvanPrm::Assign(const CTolvanPrm* src)
{
    // Going on would free the very bytes to be copied.
    if (src == this) return *this;
    Free();
    if (src && src->m_data && src->m_length > 0) {
        Alloc(src->m_length);
        if (m_data) std::memcpy(m_data.get(), src->m_data.get(), m_length);
    }
    return *this;
}

int CTolvanPrm::SerializeData(qv::Archive& ar) noexcept
{
    try {
        if (ar.IsStoring()) {
            // A buffer whose allocation failed stores as empty.
            const std::uint32_t len = m_data ? m_length : 0;
            ar << len;
            if (len > 0) ar.Write(m_data.get(), len);
            return 0;
        }
        Free();
        std::uint32_t len = 0;
        ar >> len;
        if (len > ar.Remaining()) return 1;
        Alloc(len);
        if (len == 0) return 0;
        if (!m_data) {
            Free();
            return 1;
        }
        ar.Read(m_data.get(), len);
        return 0;
    } catch (...) {
        if (ar.IsLoading()) Free();
        return 1;
    }
}
