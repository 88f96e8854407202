// A stand-in for the engine library in the program's tests.
//
// The shared library qv_fake_core exports CreateQuorvelCore and DeleteQuorvelCore like the real
// one, takes the same module record and hands out a real CQVConvPrm. It records every call with
// its arguments and plays the results a test scripted here. A test program links either this
// library or QuorvelDll, never both.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace fake_core {

// The request record's fields as they stood when ConvertSmf was called.
struct RecordFields {
    std::uint8_t active = 0;
    std::int32_t procKind = 0;
    std::uint8_t procFlag = 0;
    std::uint8_t ch = 0;
    std::int32_t resolution = 0;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    std::uint8_t pbCtrl = 0;
};

// One call into the library: the operation's name and its arguments.
struct Call {
    std::string op;
    int number = 0;        // SetResolution's value, AddRuleLine's length, ConvertSmf's byte count
    std::string bytes;     // AddRuleLine's bytes, ConvertSmf's input
    bool hasRecord = false;  // a request record existed at the call
    RecordFields fields;   // the record's fields at the call
};

// The result of one ConvertSmf.
struct Conversion {
    bool ok = true;
    std::string output;      // the bytes handed back; on failure written to the out-pointers too
    bool hold = false;       // wait inside the call until Release()
    std::string message;     // when not empty: sent to the module's message function first
};

struct Script {
    bool nullFactory = false;
    // Played in order; once used up, a conversion succeeds and hands back its input.
    std::deque<Conversion> conversions;
    // GetConvParam hands out the record this many times, then null; -1: always.
    int records = -1;
    bool libraryFilesMissing = false;  // CheckLibraryFiles fails
};

// Forgets the calls and the answers and sets a new script.
void Reset(const Script& script = {});
std::vector<Call> Calls();
// The names of the calls, in order.
std::vector<std::string> CallNames();
// The message function's answers, in order.
std::vector<int> MessageAnswers();
// Blocks until a conversion is held inside ConvertSmf.
void WaitUntilHeld();
// Lets the held conversion (or the next one to be held) go on.
void Release();

} // namespace fake_core
