// The binding of search-line names to search steps.
//
// The rule-set parser asks GetArgmentInfo for the signature of the class a "#func" line names
// (input and output counts, one allowed argument-type mask per position) and builds the step
// with MakeEvnt. One table holds an entry per callable name with its signature and its
// constructor; every entry builds the class of its own name. Names compare exactly, case
// included. The subroutine-call step and the shape bases are not callable by name. A copied
// rule set rebuilds its steps with MakeEvnt too.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>

class CArticRulElm;
class CArticRulSet;
class CArticSrchEvnt;

class CArticSrchUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticSrchUtil)

public:
    // Largest input and output counts of a signature.
    static constexpr int kMaxArg = 8;

    using ElmPtrList = qv::PtrList<CArticRulElm>;
    // Builds the step with the set, the step number and one element per argument (inputs,
    // then outputs; null where the list ran short), each copied into the step.
    using MakeFunc = std::unique_ptr<CArticSrchEvnt> (*)(CArticRulSet* set, std::uint32_t evntNo,
                                                         CArticRulElm* const* elms);

    struct Entry {
        const char* name;
        int inCount;
        int inMasks[kMaxArg];
        int outCount;
        int outMasks[kMaxArg];
        MakeFunc make;
    };

    CArticSrchUtil() = default;
    ~CArticSrchUtil() override = default;

    // 0 for a callable name, with the counts and masks stored (the arrays hold kMaxArg
    // entries); 1 otherwise, nothing stored.
    static int GetArgmentInfo(const qv::ByteString& name, int* inCount, int* inMasks, int* outCount,
                              int* outMasks);
    // Builds the step of a callable name; out is set to none first. 0, or 1 when elms is null
    // or the name is not callable. The caller keeps its elements.
    static int MakeEvnt(CArticRulSet* set, const qv::ByteString& name, std::uint32_t evntNo,
                        const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out);

    // The element at index (from 0) of the list; null when the list is null or shorter.
    static CArticRulElm* GetRulElm(const ElmPtrList* list, int index);

    // The registered entries.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
    static const Entry* FindEntry(const qv::ByteString& name);
};
