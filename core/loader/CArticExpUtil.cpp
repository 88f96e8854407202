#include "loader/CArticExpUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"

#include <iterator>

namespace {

constexpr int N = rul::kMaskNumIn;     // a number
constexpr int T = rul::kMaskTextIn;    // a text
constexpr int L = rul::kMaskEvntList;  // a target list
constexpr int V = rul::kArgVAryOut;    // a value-array output

using Entry = CArticExpUtil::Entry;

// Argument descriptions, in registry order. Each expression family adds its rows here with
// its classes.
static_assert(CArticExpUtil::kMaxArg <= rul::kMaxExpArg);

const Entry kEntries[] = {
    {"CArticExpDurRel", 2, {L, N}},
    {"CArticExpDurAll", 4, {T, T, N, N}},
    {"CArticExpKeySft", 2, {L, N}},
    {"CArticExpArrayTie", 2, {L, N}},
    {"CArticExpTimeSft", 2, {L, N}},
    {"CArticExpLayerNote2", 11, {L, N, N, N, N, N, N, N, N, N, V}},
    {"CArticExpDel", 1, {L}},
    {"CArticExpDebug_i", 2, {L, N}},
    {"CArticExpDebug_i2", 3, {L, T, N}},
};

} // namespace

int CArticExpUtil::GetArgmentInfo(const qv::ByteString& name, int* count, int* masks)
{
    for (const Entry& e : kEntries) {
        if (name != e.name) continue;
        if (count) *count = e.count;
        for (int i = 0; masks && i < e.count; ++i) masks[i] = e.masks[i];
        return 0;
    }
    return 1;
}

int CArticExpUtil::GetEntryCount() { return static_cast<int>(std::size(kEntries)); }

const CArticExpUtil::Entry* CArticExpUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &kEntries[index];
}
