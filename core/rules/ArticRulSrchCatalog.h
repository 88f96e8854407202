// Where the rule-set parser finds the search steps.
//
// "#func" lines name a search-step class and "#subN" lines call a subroutine; the binding of
// names to step classes (CArticSrchUtil) and the call step live with the search steps, above
// the rule engine. The engine's start-up plugs the binding in here (CArticLoadMgr::PlugRulEngine),
// so the parser reaches it without depending on the search folder. Until a binding is plugged
// in, no step class is known and no call step can be made.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class CArticRulCallStep;
class CArticRulElm;
class CArticRulSet;
class CArticSrchEvnt;

namespace rul {

// Largest input and output counts of a step signature; mask arrays hold this many entries.
inline constexpr int kMaxSrchArg = 8;
// Most elements a step is made from: inputs and outputs.
inline constexpr std::size_t kMaxSrchElms = 2 * kMaxSrchArg;

struct SrchBinding {
    // 0 for a callable name, with the counts and masks written; 1 otherwise.
    int (*argmentInfo)(std::string_view name, int* inCount, int* inMasks, int* outCount, int* outMasks);
    // Builds the step of a callable name over copies of elms (those past its end: none); 0, or
    // 1 as CArticSrchUtil::MakeEvnt.
    int (*makeEvnt)(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                    std::span<CArticRulElm* const> elms, std::unique_ptr<CArticSrchEvnt>* out);
    // A new call step of the set; with from, a copy of that step (made by the same binding).
    std::unique_ptr<CArticRulCallStep> (*makeCall)(CArticRulSet* set, std::uint32_t evntNo,
                                                   const CArticRulCallStep* from);
};

// The elements of a step's argument list that a step is made from: its first kMaxSrchElms.
struct SrchArgs {
    explicit SrchArgs(const qv::PtrList<CArticRulElm>& list);
    std::span<CArticRulElm* const> Elms() const { return {elms, count}; }

    CArticRulElm* elms[kMaxSrchElms] = {};
    std::size_t count = 0;
};

// Plugs a binding in (null unplugs it); returns the one plugged before.
const SrchBinding* SetSrchBinding(const SrchBinding* binding);
// Ask the plugged binding; 1 (or no step) when none is plugged.
int GetSrchArgmentInfo(std::string_view name, int* inCount, int* inMasks, int* outCount, int* outMasks);
int MakeSrchEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                 const qv::PtrList<CArticRulElm>* elms, std::unique_ptr<CArticSrchEvnt>* out);
int MakeSrchEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo, std::span<CArticRulElm* const> elms,
                 std::unique_ptr<CArticSrchEvnt>* out);
std::unique_ptr<CArticRulCallStep> MakeSrchCall(CArticRulSet* set, std::uint32_t evntNo,
                                                const CArticRulCallStep* from = nullptr);

} // namespace rul
