/*
 * Simulates the conversion engine around one process-wide State: a test loads a Script with Reset,
 * the program drives a Core made by the exported factory, and the test reads the log back with
 * Calls. Each engine operation logs itself with a snapshot of the request record before it acts.
 * ConvertSmf takes its outcome from the scripted queue and can stop on a condition variable, so
 * another thread can act between WaitUntilHeld and Release. One non-recursive mutex guards State,
 * so code holding it must not call record.
 */
#include "testing/FakeCore.h"

#include "host/CQuorvelCoreIF.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// The fake's processor: the request record it owns.
class CQuorvelProc {
public:
    CQVConvPrm record;
};

namespace fake_core {
namespace {

// Shared by Core and the test-side functions under mutex; held counts conversions waiting in
// ConvertSmf, releases counts permits not yet used up.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Script script;
    std::vector<Call> calls;
    std::vector<int> answers;
    int held = 0;
    int releases = 0;
};

State& state()
{
    static State s;
    return s;
}

void record(Call call)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(std::move(call));
}

RecordFields fieldsOf(const CQVConvPrm& r)
{
    return {r.m_active, r.m_procKind, r.m_procFlag, r.m_ch, r.m_resolution,
            r.m_bankMsb, r.m_bankLsb, r.m_program, r.m_pbCtrl};
}

// A C-heap copy of bytes, as the library's writer makes.
std::uint8_t* heapCopy(const std::string& bytes)
{
    // The extra byte keeps the request above zero bytes, since malloc(0) may return null; an empty
    // output still gets a real pointer.
    auto* p = static_cast<std::uint8_t*>(std::malloc(bytes.size() + 1));
    if (p && !bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

class Core final : public CQuorvelCoreIF {
public:
    explicit Core(const QuorvelModule* module) : m_module(module) {}
    ~Core() override
    {
        freeOutput();
        m_processor.reset();
    }

    CQuorvelProc* CreateProcessor() override
    {
        // Logging comes first, so the entry shows the state before the call: a first
        // CreateProcessor has no record fields, while DeleteProcessor still captures them if a
        // document exists.
        record("CreateProcessor");
        m_processor = std::make_unique<CQuorvelProc>();
        return m_processor.get();
    }
    void DeleteProcessor() override
    {
        record("DeleteProcessor");
        m_processor.reset();
    }
    void AttachManager(CKPXManager*, int withStagedFront) override
    {
        record("AttachManager", withStagedFront);
    }
    void RefreshPorts() override { record("RefreshPorts"); }
    void CreateDocument() override
    {
        record("CreateDocument");
        m_document = true;
    }
    void DeleteDocument() override
    {
        record("DeleteDocument");
        m_document = false;
    }
    void SetDocument(CQuorvelDoc*) override { record("SetDocument"); }
    int CheckLibraryFiles() override
    {
        record("CheckLibraryFiles");
        bool missing = false;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            missing = state().script.libraryFilesMissing;
        }
        return m_processor && m_document && !missing;
    }
    int ConvertSmf(std::uint8_t** data, int* length) override;
    void SetResolution(int beatResolution) override { record("SetResolution", beatResolution); }
    CQVConvPrm* GetConvParam() override
    {
        record("GetConvParam");
        std::lock_guard<std::mutex> lock(state().mutex);
        int& records = state().script.records;
        if (records == 0)
            return nullptr;
        // With records at 2 the first two calls use up the count and the third gets null; -1 is
        // never counted down.
        if (records > 0)
            --records;
        return requestRecord();
    }
    void ClearRuleLines() override
    {
        record("ClearRuleLines");
        if (CQVConvPrm* r = requestRecord())
            r->ClearRuleLines();
    }
    void AddRuleLine(const char* text, int length) override
    {
        Call call;
        call.op = "AddRuleLine";
        call.number = length;
        if (text && length > 0)
            call.bytes.assign(text, static_cast<std::size_t>(length));
        record(std::move(call));
        // A negative length becomes 0 here, because converting -1 to size_t would give a huge
        // count; the log keeps the raw number.
        if (CQVConvPrm* r = requestRecord())
            r->AddRuleLine(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    int GetRuleLineCount() override
    {
        record("GetRuleLineCount");
        const CQVConvPrm* r = requestRecord();
        return r ? r->GetRuleLineCount() : 0;
    }

private:
    // The record is reachable only while both processor and document exist. It lives inside the
    // processor, so its values survive deleting and recreating the document but not the processor.
    CQVConvPrm* requestRecord() { return m_processor && m_document ? &m_processor->record : nullptr; }
    // Records the call with the request record's fields as they stand.
    void record(Call call)
    {
        if (const CQVConvPrm* r = requestRecord()) {
            call.hasRecord = true;
            call.fields = fieldsOf(*r);
        }
        // The qualified name reaches the namespace function; an unqualified call would find this
        // overload again and recurse.
        fake_core::record(std::move(call));
    }
    void record(const char* op, int number = 0)
    {
        Call call;
        call.op = op;
        call.number = number;
        record(std::move(call));
    }
    void freeOutput()
    {
        std::free(m_output);
        m_output = nullptr;
    }

    // Not owned: ConvertSmf reads it later, so the module must outlive the core.
    const QuorvelModule* m_module;
    std::unique_ptr<CQuorvelProc> m_processor;
    bool m_document = false;
    std::uint8_t* m_output = nullptr;
};

int Core::ConvertSmf(std::uint8_t** data, int* length)
{
    Call call;
    call.op = "ConvertSmf";
    if (length)
        call.number = *length;
    if (data && *data && length && *length > 0)
        call.bytes.assign(reinterpret_cast<const char*>(*data), static_cast<std::size_t>(*length));
    record(call);
    // These early returns leave the out-pointers and the scripted queue untouched; a missing
    // processor yields 1, a missing document 0.
    if (!data || !length)
        return 0;
    if (!m_processor)
        return 1;
    if (!m_document)
        return 0;

    Conversion conversion;
    {
        std::unique_lock<std::mutex> lock(state().mutex);
        if (state().script.conversions.empty()) {
            conversion.output = call.bytes;
        } else {
            conversion = state().script.conversions.front();
            state().script.conversions.pop_front();
        }
    }
    // The callback runs without the mutex, so it may itself call functions that lock State.
    if (!conversion.message.empty() && m_module && m_module->messageBox) {
        const int answer = m_module->messageBox(conversion.message.c_str(), "QUORVEL", 0);
        std::lock_guard<std::mutex> lock(state().mutex);
        state().answers.push_back(answer);
    }
    if (conversion.hold) {
        std::unique_lock<std::mutex> lock(state().mutex);
        // Raising held before notifying wakes WaitUntilHeld; the wait then gives up the mutex
        // until a permit arrives. If Release came first, releases is already 1 and the wait ends
        // at once.
        ++state().held;
        state().changed.notify_all();
        state().changed.wait(lock, [] { return state().releases > 0; });
        --state().releases;
        --state().held;
    }
    // Like the library, the out-pointers take the new buffer also when the run fails.
    freeOutput();
    // The core keeps ownership, and the previous call's buffer is already freed. That buffer may
    // still serve as input, because its bytes were copied at the start.
    m_output = heapCopy(conversion.output);
    *data = m_output;
    *length = static_cast<int>(conversion.output.size());
    return conversion.ok ? 1 : 0;
}

} // namespace

void Reset(const Script& script)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().script = script;
    state().calls.clear();
    state().answers.clear();
    state().held = 0;
    // Drops unused permits, so a Release left over from one test can't let the next test's hold
    // pass.
    state().releases = 0;
}

std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const Call& call : Calls())
        names.push_back(call.op);
    return names;
}

std::vector<int> MessageAnswers()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().answers;
}

void WaitUntilHeld()
{
    std::unique_lock<std::mutex> lock(state().mutex);
    state().changed.wait(lock, [] { return state().held > 0; });
}

void Release()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().releases;
    state().changed.notify_all();
}

} // namespace fake_core

extern "C" {

CQuorvelCoreIF* CreateQuorvelCore(const QuorvelModule* module)
{
    using namespace fake_core;
    Call call;
    call.op = "CreateQuorvelCore";
    call.number = module ? module->version : 0;
    bool refuse = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().calls.push_back(call);
        refuse = state().script.nullFactory;
    }
    // A null module is accepted and logged with version 0; a module of another version is logged
    // too, but gets no core.
    if (refuse || (module && module->version != kQuorvelModuleVersion))
        return nullptr;
    return new Core(module);
}

void DeleteQuorvelCore(CQuorvelCoreIF* core)
{
    fake_core::Call call;
    call.op = "DeleteQuorvelCore";
    call.number = core ? 1 : 0;
    fake_core::record(std::move(call));
    delete core;
}

}
