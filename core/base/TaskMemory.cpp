/*
 * Wraps malloc and free, so a block from Alloc goes back through Free.
 */
#include "base/TaskMemory.h"

#include <cstdlib>
#include <cstring>

namespace qv {

void* TaskMemory::Alloc(std::size_t size)
{
    // malloc may return null for 0 bytes, which would look like a failed allocation.
    return std::malloc(size == 0 ? 1 : size);
}

void TaskMemory::Free(void* p)
{
    std::free(p);
}

wchar_t* TaskMemory::DupWide(const std::wstring& text)
{
    auto* p = static_cast<wchar_t*>(Alloc((text.size() + 1) * sizeof(wchar_t)));
    if (!p) return nullptr;
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return p;
}

} // namespace qv
