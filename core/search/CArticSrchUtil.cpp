#include "search/CArticSrchUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulElm.h"
#include "search/CArticSrchBreak.h"
#include "search/CArticSrchCalc.h"
#include "search/CArticSrchSubRoutine.h"
#include "search/CArticSrchVal.h"

#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Constructs T(set, evntNo, elms[0], ..., elms[N - 1]).
template <class T, std::size_t... I>
std::unique_ptr<CArticSrchEvnt> MakeWith(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms,
                                         std::index_sequence<I...>)
{
    return std::make_unique<T>(set, evntNo, elms[I]...);
}

template <class T, std::size_t N>
std::unique_ptr<CArticSrchEvnt> Make(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms)
{
    return MakeWith<T>(set, evntNo, elms, std::make_index_sequence<N>{});
}

using Entry = CArticSrchUtil::Entry;

// One row per callable name: name, inputs and their masks, outputs and their masks, maker.
// Each search-step family adds its rows here with its classes.
constexpr int kNum = rul::kMaskNumIn;
constexpr int kEvnt = rul::kMaskEvnt;
constexpr int kValOut = rul::kMaskValOut;
constexpr int kStrOut = rul::kArgStrOut;
constexpr int kEvntOut = rul::kArgEvntOut;

const Entry kEntries[] = {
    // Control.
    {"CArticSrchBreak", 1, {kNum}, 0, {}, &Make<CArticSrchBreak, 1>},
    // Value arithmetic.
    {"CArticSrchCopy", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchCopy, 2>},
    {"CArticSrchInt", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchInt, 2>},
    {"CArticSrchFrac", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchFrac, 2>},
    {"CArticSrchRnd", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchRnd, 2>},
    {"CArticSrchRem", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRem, 3>},
    {"CArticSrchPow", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPow, 3>},
    {"CArticSrchGetBit", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchGetBit, 3>},
    {"CArticSrchPutBit", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutBit, 4>},
    {"CArticSrchLim", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchLim, 4>},
    {"CArticSrchSelType", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchSelType, 4>},
    {"CArticSrchSelSw", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchSelSw, 4>},
    {"CArticSrchSelEvntSw", 3, {kNum, kEvnt, kEvnt}, 1, {kEvntOut}, &Make<CArticSrchSelEvntSw, 4>},
    // Value comparisons and rule globals.
    {"CArticSrchValCmp", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValCmp, 4>},
    {"CArticSrchValLess", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValLess, 3>},
    {"CArticSrchValMore", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValMore, 3>},
    {"CArticSrchValToHexStr", 2, {kNum, kNum}, 1, {kStrOut}, &Make<CArticSrchValToHexStr, 3>},
    {"CArticSrchGetGlobal", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchGetGlobal, 2>},
    {"CArticSrchPutGlobal", 2, {kNum, kNum}, 0, {}, &Make<CArticSrchPutGlobal, 2>},
};

const std::unordered_map<std::string_view, const Entry*>& Index()
{
    static const auto index = [] {
        std::unordered_map<std::string_view, const Entry*> map;
        for (const Entry& e : kEntries) map.emplace(e.name, &e);
        return map;
    }();
    return index;
}

} // namespace

int CArticSrchUtil::GetEntryCount() { return static_cast<int>(std::size(kEntries)); }

const CArticSrchUtil::Entry* CArticSrchUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &kEntries[index];
}

const CArticSrchUtil::Entry* CArticSrchUtil::FindEntry(const qv::ByteString& name)
{
    const auto& index = Index();
    auto it = index.find(std::string_view(name));
    return it == index.end() ? nullptr : it->second;
}

int CArticSrchUtil::GetArgmentInfo(const qv::ByteString& name, int* inCount, int* inMasks, int* outCount,
                                   int* outMasks)
{
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    if (inCount) *inCount = e->inCount;
    if (outCount) *outCount = e->outCount;
    for (int i = 0; inMasks && i < e->inCount; ++i) inMasks[i] = e->inMasks[i];
    for (int i = 0; outMasks && i < e->outCount; ++i) outMasks[i] = e->outMasks[i];
    return 0;
}

CArticRulElm* CArticSrchUtil::GetRulElm(const ElmPtrList* list, int index)
{
    if (!list) return nullptr;
    qv::Position pos = list->FindIndex(index);
    return pos ? list->GetAt(pos) : nullptr;
}

int CArticSrchUtil::MakeEvnt(CArticRulSet* set, const qv::ByteString& name, std::uint32_t evntNo,
                             const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!elms || !out) return 1;
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    CArticRulElm* args[2 * kMaxArg] = {};
    for (int i = 0; i < e->inCount + e->outCount; ++i) args[i] = GetRulElm(elms, i);
    try {
        *out = e->make(set, evntNo, args);
    } catch (const std::bad_alloc&) {
        out->reset();
    }
    return *out ? 0 : 1;
}

std::unique_ptr<CArticRulCallStep> CArticSrchUtil::MakeCall(CArticRulSet* set, std::uint32_t evntNo,
                                                            const CArticRulCallStep* from)
{
    // Every call step is made here, so a call step is always a CArticSrchSubRoutine.
    auto step = std::make_unique<CArticSrchSubRoutine>(set, evntNo);
    if (from) *step = static_cast<const CArticSrchSubRoutine&>(*from);
    return step;
}

const rul::SrchBinding& CArticSrchUtil::GetBinding()
{
    static constexpr rul::SrchBinding kBinding{&GetArgmentInfo, &MakeEvnt, &MakeCall};
    return kBinding;
}
