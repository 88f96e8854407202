// Memory handed across between the song host and the engine.
//
// Host-record strings, event data and port lists are allocated here by one side and freed
// here by the other. Free(nullptr) does nothing.
#pragma once

#include <cstddef>
#include <string>

namespace qv {

class TaskMemory {
public:
    static void* Alloc(std::size_t size);
    static void Free(void* p);
    // A copy of the text in task memory, zero-terminated; null for a failed allocation.
    static wchar_t* DupWide(const std::wstring& text);
};

} // namespace qv
