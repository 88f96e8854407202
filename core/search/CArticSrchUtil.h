// The binding of search-line names to search steps.
//
// The rule-set parser asks GetArgmentInfo for the signature of the class a "#func" line names
// (input and output counts, one allowed argument-type mask per position) and builds the step
// with MakeEvnt. One table holds a row per callable step class: the name and the constructor
// come from the class, the row gives the masks, and their counts are checked at compile time
// against the arguments the class's constructor takes. Names compare exactly, case
// included. The subroutine-call step and the shape bases are not callable by name. A copied
// rule set rebuilds its steps with MakeEvnt too. The rule engine reaches this binding and the
// call-step factory through the plug it declares (GetBinding, plugged by rul::SetSrchBinding).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "rules/ArticRulSrchCatalog.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <memory>

class CArticRulCallStep;
class CArticRulElm;
class CArticRulSet;
class CArticSrchEvnt;

class CArticSrchUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticSrchUtil)

public:
    // Largest input and output counts of a signature.
    static constexpr int kMaxArg = rul::kMaxSrchArg;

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
    static int GetArgmentInfo(std::string_view name, int* inCount, int* inMasks, int* outCount,
                              int* outMasks);
    // Builds the step of a callable name; out is set to none first. 0, or 1 when elms is null
    // or the name is not callable. The caller keeps its elements.
    static int MakeEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                        const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out);
    // MakeEvnt over the elements elms holds (those past its end: none).
    static int MakeEvntFrom(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                            std::span<CArticRulElm* const> elms, std::unique_ptr<CArticSrchEvnt>* out);

    // A new subroutine-call step of the set; with from, a copy of that call step.
    static std::unique_ptr<CArticRulCallStep> MakeCall(CArticRulSet* set, std::uint32_t evntNo,
                                                       const CArticRulCallStep* from);
    // This binding and call-step factory, for rul::SetSrchBinding.
    static const rul::SrchBinding& GetBinding();

    // The element at index (from 0) of the list; null when the list is null or shorter.
    static CArticRulElm* GetRulElm(const ElmPtrList* list, int index);

    // The registered entries.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
    static const Entry* FindEntry(std::string_view name);
};
