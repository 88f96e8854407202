/*
 * Keeps one static record of an output file, a start time and ten totals, and turns millisecond
 * values into labelled text lines. The TraceTime and TraceTotalTime forms work out a number of
 * milliseconds and pass it to one helper, which formats it and sends it through WriteString.
 * Without an open file the line is dropped, while the start time and totals still work. Open
 * should come before totals are gathered, because it zeroes them.
 */
#include "work/CArticDebugMgr.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace {

struct TraceState {
    std::FILE* file = nullptr;
    std::uint32_t start = 0;
    std::array<std::uint32_t, CArticDebugMgr::kTotalCount> totals{};
};

TraceState& State()
{
    static TraceState state;
    return state;
}

bool InRange(int index) { return index >= 0 && index < CArticDebugMgr::kTotalCount; }

void Trace(const char* label, std::uint32_t ms)
{
    if (!label) return;
    CArticDebugMgr::WriteString(CArticDebugMgr::FormatLine(label, ms).c_str());
}

} // namespace

int CArticDebugMgr::Open(const char* path)
{
    TraceState& s = State();
    if (s.file || !path) return 0;
    s.file = std::fopen(path, "wb");
    // Runs even when fopen failed, so the totals are lost then too; the start time is kept. The
    // early return above leaves both alone.
    ClearTotalTimeAll();
    return s.file ? 1 : 0;
}

int CArticDebugMgr::Close()
{
    TraceState& s = State();
    if (!s.file) return 0;
    std::fclose(s.file);
    s.file = nullptr;
    return 1;
}

int CArticDebugMgr::WriteString(const char* text)
{
    TraceState& s = State();
    if (!s.file) return 0;
    // The file is in binary mode, so this is the only line-end translation. Text that already
    // holds CR LF comes out as CR CR LF.
    for (const char* c = text; c && *c; ++c) {
        if (*c == '\n') std::fputc('\r', s.file);
        std::fputc(*c, s.file);
    }
    // Flushed after each string, so lines already traced survive a later crash of the process.
    std::fflush(s.file);
    return 1;
}

std::uint32_t CArticDebugMgr::GetTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, so the count starts again at 0 about every 49.7 days.
    return static_cast<std::uint32_t>(ms.count());
}

void CArticDebugMgr::SetCurrentTime() { State().start = GetTickCount(); }
void CArticDebugMgr::SetTime(std::uint32_t ms) { State().start = ms; }
std::uint32_t CArticDebugMgr::GetTime() { return State().start; }

// Unsigned subtraction stays right across one wrap: start 0xFFFFFFF0 and now 0x10 give 32 ms.
void CArticDebugMgr::TraceTime(const char* label) { Trace(label, GetTickCount() - State().start); }
void CArticDebugMgr::TraceTime(const char* label, std::uint32_t end) { Trace(label, end - State().start); }
void CArticDebugMgr::TraceTime(const char* label, std::uint32_t from, std::uint32_t to) { Trace(label, to - from); }

void CArticDebugMgr::TraceTotalTime(const char* label, int index)
{
    if (InRange(index)) Trace(label, State().totals[static_cast<std::size_t>(index)]);
}

void CArticDebugMgr::SetTotalTime(int index, std::uint32_t ms)
{
    if (InRange(index)) State().totals[static_cast<std::size_t>(index)] = ms;
}

std::uint32_t CArticDebugMgr::GetTotalTime(int index)
{
    return InRange(index) ? State().totals[static_cast<std::size_t>(index)] : 0;
}

void CArticDebugMgr::ClearTotalTime(int index) { SetTotalTime(index, 0); }

void CArticDebugMgr::AddTotalTime(int index, std::uint32_t ms)
{
    if (InRange(index)) State().totals[static_cast<std::size_t>(index)] += ms;
}

void CArticDebugMgr::ClearTotalTimeAll() { State().totals.fill(0); }

qv::ByteString CArticDebugMgr::FormatLine(const char* label, std::uint32_t ms)
{
    // The double divisor keeps the fraction: 1234 gives 1.234, where integer division would give
    // 1.
    return qv::Format("%s : %.3f seconds\n", label, ms / 1000.0);
}
