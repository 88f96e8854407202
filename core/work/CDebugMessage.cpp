/*
 * Samples the free memory of the machine and the free address space of the process, formats them
 * with a label and the local time, and keeps the lines in memory until they are written out.
 * AddMessage takes the time first, then the two figures, and stores the finished text, so writing
 * later measures nothing anew. Writing leaves the list as it is; clearing empties it but keeps the
 * list object.
 */
#include "work/CDebugMessage.h"

#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The user address space of a 64-bit process, where no limit is set.
constexpr std::uint64_t kUserSpace = std::uint64_t{1} << 47;

std::uint64_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

// Bytes of address space the process holds now.
std::uint64_t UsedSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // With 0 returned here, GetMemoryStatus reports the whole limit as free.
    if (!(statm >> pages)) return 0;
    return pages * PageSize();
}

} // namespace

void CDebugMessage::AddMessage(const char* label)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm, so no static buffer is shared with other users of the
    // time functions.
    localtime_r(&now, &local);
    std::uint64_t physical = 0;
    std::uint64_t virtualSpace = 0;
    GetMemoryStatus(&physical, &virtualSpace);
    if (!m_list) m_list = std::make_unique<qv::StringList>();
    m_list->AddTail(FormatLine(label ? label : "", local, physical, virtualSpace));
}

void CDebugMessage::WriteMessage(const char* path) const
{
    if (!m_list || !path) return;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return;
    for (const qv::ByteString& line : *m_list) {
        for (char c : line) {
            // Stored lines end in a bare line feed; the carriage return is added on the way out,
            // so a line "a\n" becomes three bytes.
            if (c == '\n') std::fputc('\r', file);
            std::fputc(c, file);
        }
    }
    std::fclose(file);
}

void CDebugMessage::ClearMessage()
{
    if (m_list) m_list->RemoveAll();
}

qv::ByteString CDebugMessage::FormatLine(const char* label, const std::tm& when, std::uint64_t physical,
                                         std::uint64_t virtualSpace)
{
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = when.tm_wday >= 0 && when.tm_wday < 7 ? kDays[when.tm_wday] : "???";
    const char* month = when.tm_mon >= 0 && when.tm_mon < 12 ? kMonths[when.tm_mon] : "???";
    // asctime's form, without its line feed.
    const qv::ByteString stamp = qv::Format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, when.tm_mday, when.tm_hour,
                                            when.tm_min, when.tm_sec, 1900 + when.tm_year);
    return qv::Format("%s : %s : %llu : %llu\n", label, stamp.c_str(), static_cast<unsigned long long>(physical),
                      static_cast<unsigned long long>(virtualSpace));
}

void CDebugMessage::GetMemoryStatus(std::uint64_t* physical, std::uint64_t* virtualSpace)
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    if (physical) *physical = pages > 0 ? static_cast<std::uint64_t>(pages) * PageSize() : 0;
    if (!virtualSpace) return;
    rlimit limit{};
    std::uint64_t total = kUserSpace;
    // A soft limit on address space replaces the default total; a failed query keeps the default.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        total = static_cast<std::uint64_t>(limit.rlim_cur);
    // The figures are unsigned, so a use at or above the total must give 0 instead of wrapping to
    // a huge number.
    const std::uint64_t used = UsedSpace();
    *virtualSpace = total > used ? total - used : 0;
}
