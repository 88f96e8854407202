// Registry of the expression classes, keyed by class name.
//
// The rule parsers check every "#exp" line against the argument description of the class it
// names (GetArgmentInfo): the argument count and one allowed argument-type mask per
// position. The engine's start-up plugs its look-up into the rule engine
// (CArticLoadMgr::PlugRulEngine). Names compare exactly, case included, in registry order.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

class CArticExpUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticExpUtil)

public:
    // Largest argument count of a class.
    static constexpr int kMaxArg = 13;

    // One registered class: its name and argument description.
    struct Entry {
        const char* name;
        int count;
        int masks[kMaxArg];
    };

    CArticExpUtil() = default;
    ~CArticExpUtil() override = default;

    // 0 when the name is a registered class, with the argument count and the first count
    // masks written (masks holds kMaxArg entries); 1 otherwise, nothing written.
    static int GetArgmentInfo(const qv::ByteString& name, int* count, int* masks);

    // The registered entries, in registry order.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
};
