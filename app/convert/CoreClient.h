// The program's handle on the engine library.
//
// Creates the library's core object, forwards the operations the program uses and turns their
// results into the program's codes; a converted song is copied out of the library's buffer. The
// conversion controller owns it; the main window probes the engine with it at start-up, and the
// controller shares it with the conversion thread through a shared pointer; the last owner's
// release deletes the core. No lock: one thread at a time uses it.
#pragma once

#include "host/CQuorvelCoreIF.h"

#include <QByteArray>

class CoreClient {
public:
    static constexpr int NoCore = static_cast<int>(0x80000001);
    static constexpr int Failed = static_cast<int>(0x80000002);

    // Creates the core with the program's module record; a refused core is not reported here.
    CoreClient();
    ~CoreClient();
    CoreClient(const CoreClient&) = delete;
    CoreClient& operator=(const CoreClient&) = delete;

    void createEngine();
    void deleteEngine();
    int setResolution(int beatResolution);
    int checkLibraryFiles();
    CQVConvPrm* getConvParam();
    void clearRuleLines();
    void addRuleLine(const char* text, int length);
    int getRuleLineCount();
    // On success song holds a copy of the converted song; on failure it is unchanged.
    int convertSmf(QByteArray& song);

    // The program's module record, the handle the core is created with.
    static const QuorvelModule* module();

private:
    CQuorvelCoreIF* m_core = nullptr;
};
