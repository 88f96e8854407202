// Helpers for the tests of the rule-set parser and runner: line lists, a small catalogue of
// expression classes plugged into the parser, a container over a small work model, and the
// error store's records.
#pragma once

#include "base/Cp932.h"
#include "base/List.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "testing/RulTestKit.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace rulparsetest {

using rultest::Lines;

// Expression classes for the tests: target list (L), number (N), text (T), value-array
// output (V).
inline int TestExpArgs(const qv::ByteString& name, int* count, int* masks)
{
    constexpr int L = rul::kMaskEvntList, N = rul::kMaskNumIn, T = rul::kMaskTextIn, V = rul::kArgVAryOut;
    struct Row {
        const char* name;
        int count;
        int masks[3];
    };
    static const Row rows[] = {
        {"CArticExpDel", 1, {L}},
        {"CArticExpTimeSft", 2, {L, N}},
        {"CArticExpDebug_i2", 3, {L, T, N}},
        {"CArticExpArrayOut", 2, {L, V}},
    };
    for (const Row& r : rows) {
        if (name != r.name) continue;
        *count = r.count;
        for (int i = 0; i < r.count; ++i) masks[i] = r.masks[i];
        return 0;
    }
    return 1;
}

// UTF-8 test text as the engine's CP932 bytes.
inline qv::ByteString Sj(const char* utf8) { return qv::Cp932::FromUtf8(utf8); }

// A rule container over a small work model, a fresh error store and the test catalogue.
class RulFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        m_oldExp = rul::SetExpArgmentInfo(&TestExpArgs);
    }
    void TearDown() override
    {
        rul::SetExpArgmentInfo(m_oldExp);
        CArticErr::Delete();
    }

    // A new set of the container (not added to it), loaded from lines.
    std::unique_ptr<CArticRulSet> LoadSet(const qv::StringList& lines, int* result, int* dup = nullptr)
    {
        auto set = std::make_unique<CArticRulSet>(&rules, &model.wrk);
        const int r = set->Load(lines, dup);
        if (result) *result = r;
        return set;
    }
    // Loads a set and adds it to the container; the set, or null when the load failed.
    CArticRulSet* AddSet(const qv::StringList& lines)
    {
        int r = 0;
        auto set = LoadSet(lines, &r);
        if (r) return nullptr;
        CArticRulSet* raw = set.get();
        rules.AddTail(std::move(set));
        return raw;
    }
    // Loads a subroutine and adds it to the container; null when the load failed.
    CArticRulSub* AddSub(const qv::StringList& lines)
    {
        auto sub = std::make_unique<CArticRulSub>(&rules, &model.wrk);
        if (sub->Load(lines)) return nullptr;
        CArticRulSub* raw = sub.get();
        rules.AddSubTail(std::move(sub));
        return raw;
    }

    // The kind-5 record texts (the details of the reports), in order.
    static qv::StringList Details()
    {
        qv::StringList out;
        CArticErr::GetMsgStrList(out);
        return out;
    }
    static std::string Utf8(const qv::ByteString& s) { return qv::Cp932::ToUtf8(s); }

    rultest::Model model;
    CArticRul rules{&model.wrk, nullptr};

private:
    rul::ExpArgmentInfoFn m_oldExp = nullptr;
};

} // namespace rulparsetest
