#include "search/CArticSrchUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "search/CArticSrchBreak.h"
#include "search/CArticSrchSubRoutine.h"

#include <cstring>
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
const Entry kEntries[] = {
    {"CArticSrchBreak", 1, {rul::kMaskNumIn}, 0, {}, &Make<CArticSrchBreak, 1>},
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

int CArticSrchUtil::MakeEvnt(CArticRulSet* set, const qv::ByteString& name, std::uint32_t evntNo,
                             const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!elms || !out) return 1;
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    CArticRulElm* args[2 * kMaxArg] = {};
    int n = 0;
    for (CArticRulElm* elm : *elms) {
        if (n >= e->inCount + e->outCount) break;
        args[n++] = elm;
    }
    try {
        *out = e->make(set, evntNo, args);
    } catch (const std::bad_alloc&) {
        out->reset();
    }
    return *out ? 0 : 1;
}

int CArticSrchUtil::CopyEvnt(CArticRulSet* set, const CArticRulSet& src, CArticSrchEvnt& srcStep,
                             std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!set || !out) return 1;
    if (std::strcmp(srcStep.GetRuntimeClassName(), CArticSrchSubRoutine::StaticClassName()) == 0) {
        auto* call = static_cast<CArticSrchSubRoutine*>(&srcStep);
        auto copy = std::make_unique<CArticSrchSubRoutine>(set, call->GetEvntNo());
        *copy = *call;
        set->RebindRulElmList(copy->GetRulElmInList(), src);
        set->RebindRulElmList(copy->GetRulElmOutList(), src);
        copy->SetCondition(CArticRulDataCast<CArticRulDataVal>(set->MapRulData(call->GetCondition(), src)));
        *out = std::move(copy);
        return 0;
    }
    CArticSrchEvnt::RulElmPtrList args;
    srcStep.GetRulElmList(&args);
    if (MakeEvnt(set, srcStep.GetClassName(), srcStep.GetEvntNo(), &args, out) != 0) return 1;
    CArticSrchEvnt::RulElmPtrList own;
    (*out)->GetRulElmList(&own);
    set->RebindRulElmList(&own, src);
    return 0;
}

void CArticSrchUtil::CopySrchEvnt(CArticRulSet& dst, const CArticRulSet& src)
{
    // The step list points into the tables: empty it before they are rebuilt.
    dst.ClearSrchEvntList();
    dst.NewSrchEvntArray();
    dst.NewSubRoutineArray();
    for (int i = 0; i < src.GetSrchEvntArraySize(); ++i) {
        CArticSrchEvnt* step = src.GetSrchEvnt(i);
        std::unique_ptr<CArticSrchEvnt> copy;
        if (step && CopyEvnt(&dst, src, *step, &copy) == 0) dst.SetSrchEvnt(std::move(copy));
    }
    for (int i = 0; i < src.GetSubRoutineArraySize(); ++i) {
        CArticSrchEvnt* step = src.GetSubRoutine(i);
        std::unique_ptr<CArticSrchEvnt> copy;
        if (step && CopyEvnt(&dst, src, *step, &copy) == 0) dst.SetSubRoutine(std::move(copy));
    }
    dst.CopySrchEvntList(src);
}
