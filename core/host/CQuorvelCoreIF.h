// The door into the engine library QuorvelDll.
//
// The program includes this header only: it creates the core with CreateQuorvelCore, passing
// the address of its module record, drives a conversion through the virtual operations of
// CQuorvelCoreIF (their order is the library's binary interface) and frees the core with
// DeleteQuorvelCore. Every operation runs on the calling thread; one core serves one thread at
// a time. Operations of cores on different threads wait for each other: one runs at a time.
// Results typed int are BOOL-like where noted: non-zero for true.
#pragma once

#include "work/CQVConvPrm.h"

#include <cstdint>

class CKPXManager;
class CQuorvelDoc;
class CQuorvelProc;

// The program's module record; its address is the module handle of CreateQuorvelCore.
struct QuorvelModule {
    // The program's message box: (CP932 text, CP932 caption, type flags) -> answer (1 = OK);
    // null keeps the library's default (standard error).
    using MessageBoxFn = int (*)(const char* text, const char* caption, unsigned type);

    // kQuorvelModuleVersion of the program's build; the library refuses any other.
    int version;
    MessageBoxFn messageBox;
};

inline constexpr int kQuorvelModuleVersion = 1;

class CQuorvelCoreIF {
public:
    virtual ~CQuorvelCoreIF() = default;

    virtual CQuorvelProc* CreateProcessor() = 0;
    virtual void DeleteProcessor() = 0;
    virtual void AttachManager(CKPXManager* manager, int withStagedFront) = 0;
    virtual void RefreshPorts() = 0;
    virtual void CreateDocument() = 0;
    virtual void DeleteDocument() = 0;
    virtual void SetDocument(CQuorvelDoc* document) = 0;
    // BOOL: the five template files are in the library folder.
    virtual int CheckLibraryFiles() = 0;
    // BOOL. In: the song bytes and their count; out, when parsed: the core's output buffer,
    // valid until the next conversion or DeleteQuorvelCore.
    virtual int ConvertSmf(std::uint8_t** data, int* length) = 0;
    virtual void SetResolution(int beatResolution) = 0;
    virtual CQVConvPrm* GetConvParam() = 0;
    virtual void ClearRuleLines() = 0;
    virtual void AddRuleLine(const char* text, int length) = 0;
    virtual int GetRuleLineCount() = 0;

protected:
    CQuorvelCoreIF() = default;
    CQuorvelCoreIF(const CQuorvelCoreIF&) = delete;
    CQuorvelCoreIF& operator=(const CQuorvelCoreIF&) = delete;
};

#define QV_CORE_EXPORT __attribute__((visibility("default")))

extern "C" {
// Null module: no application start-up, messages keep the default sink. Null when the record's
// version differs from the library's or the core cannot be made.
QV_CORE_EXPORT CQuorvelCoreIF* CreateQuorvelCore(const QuorvelModule* module);
// Nothing for null.
QV_CORE_EXPORT void DeleteQuorvelCore(CQuorvelCoreIF* core);
}
