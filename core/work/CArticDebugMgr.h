// The engine library's timing trace: process-wide, written to a text file.
//
// A diagnostic facility for whoever links the library and wants timing figures; no engine code
// calls it and it changes no conversion result. The trace file is opened once (Open) and
// closed (Close); each trace line is a label and a number of seconds with three decimals
// ("Load : 1.234 seconds", the same under any locale), written with CR LF line ends. Times are
// a monotonic millisecond count (32 bits, wrapping); ten accumulators (0-9) sum milliseconds.
// All state is static and unguarded: meant for single-threaded diagnosis.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <cstdint>

class CArticDebugMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticDebugMgr)

public:
    static constexpr int kTotalCount = 10;

    // 1 when the trace file was created (an existing one emptied) and opened; 0 when one is
    // open already, for a null path or when it cannot be created. Clears the accumulators.
    static int Open(const char* path);
    // 1 after closing the trace file, 0 when none is open.
    static int Close();
    // 1 after writing text as it is (each line feed as CR LF), 0 without a trace file.
    static int WriteString(const char* text);

    // The monotonic millisecond count.
    static std::uint32_t GetTickCount();
    static void SetCurrentTime();
    static void SetTime(std::uint32_t ms);
    static std::uint32_t GetTime();

    // One trace line for now - start, end - start, to - from, or accumulator index (nothing
    // for an index above 9); nothing for a null label.
    static void TraceTime(const char* label);
    static void TraceTime(const char* label, std::uint32_t end);
    static void TraceTime(const char* label, std::uint32_t from, std::uint32_t to);
    static void TraceTotalTime(const char* label, int index);

    // Accumulators: an index outside 0-9 changes nothing and reads 0.
    static void SetTotalTime(int index, std::uint32_t ms);
    static std::uint32_t GetTotalTime(int index);
    static void ClearTotalTime(int index);
    static void AddTotalTime(int index, std::uint32_t ms);
    static void ClearTotalTimeAll();

    // The trace line of label and ms: label, " : ", seconds with three decimals, " seconds\n".
    static qv::ByteString FormatLine(const char* label, std::uint32_t ms);
};
