// The binding of search-line names to search steps.
//
// The rule-set parser asks GetArgmentInfo for the signature of the class a "#func" line names
// (input and output counts, one allowed argument-type mask per position) and builds the step
// with MakeEvnt. One table holds an entry per callable name with its signature and its
// constructor; every entry builds the class of its own name. Names compare exactly, case
// included. The subroutine-call step and the shape bases are not callable by name.
//
// CopySrchEvnt rebuilds a copied rule set's steps (the container's copy uses it).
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

    // A step of set copied from srcStep, a step of src: a subroutine call is copied, any other
    // step is made by name from its arguments; the elements (and a call's condition) are
    // re-pointed from src's variables to set's. 0, or 1 when the step cannot be made.
    static int CopyEvnt(CArticRulSet* set, const CArticRulSet& src, CArticSrchEvnt& srcStep,
                        std::unique_ptr<CArticSrchEvnt>* out);
    // Rebuilds dst's search-step table, subroutine-call table and step list as copies of
    // src's (dst's variables must already be copies of src's).
    static void CopySrchEvnt(CArticRulSet& dst, const CArticRulSet& src);

    // The registered entries.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
    static const Entry* FindEntry(const qv::ByteString& name);
};
