// A list of time-stamped memory-status lines for diagnosis, written to a text file on demand.
//
// A diagnostic facility for whoever links the library; no engine code uses it. Each line is
// the label, the local time in asctime's form, the available physical memory and the
// available virtual address space of the process in bytes (unsigned, full width), joined by
// " : ". The list is made by the first line added and owned.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <ctime>
#include <memory>

class CDebugMessage : public qv::Object {
    QV_DECLARE_CLASS(CDebugMessage)

public:
    CDebugMessage() = default;
    CDebugMessage(const CDebugMessage&) = delete;
    CDebugMessage& operator=(const CDebugMessage&) = delete;
    ~CDebugMessage() override = default;

    // Appends the memory-status line of label (an empty label for null).
    virtual void AddMessage(const char* label);
    // Creates (or empties) the file and writes every line, line feeds as CR LF; nothing
    // without a list or when the file cannot be created.
    virtual void WriteMessage(const char* path) const;
    virtual void ClearMessage();
    // The lines so far (null before the first).
    const qv::StringList* GetList() const { return m_list.get(); }

    // The line of label at local time when with the two memory figures.
    static qv::ByteString FormatLine(const char* label, const std::tm& when, std::uint64_t physical,
                                     std::uint64_t virtualSpace);
    // The available physical memory and the available virtual address space of the process.
    static void GetMemoryStatus(std::uint64_t* physical, std::uint64_t* virtualSpace);

private:
    std::unique_ptr<qv::StringList> m_list;
};
