/*
 * Looks up identifiers in the GUID table and sorts event types into variant kinds. MpFreeEventData
 * depends on that sorting to free through the union member that is really in use.
 */
#include "work/MpRecords.h"

#include "base/TaskMemory.h"

int MpGuidIndex(const qv::Guid& id)
{
    for (std::size_t i = 0; i < kMpGuidTable.size(); ++i) {
        if (kMpGuidTable[i] == id) return static_cast<int>(i);
    }
    return -1;
}

MpVariantKind MpEventVariantKind(std::uint32_t type)
{
    // Every kind is one bit: the short kinds are 0x2 ... 0x800, the data kinds 0x10000 ... 0x100000.
    constexpr std::uint32_t kShort = 0xFFE;
    constexpr std::uint32_t kData = 0x1F0000;
    // type & (type - 1) drops the lowest set bit: 0x30 leaves 0x20 and is refused, 0x40 leaves 0
    // and passes.
    if (type == 0 || (type & (type - 1)) != 0) return MpVariantKind::None;
    if (type & kShort) return MpVariantKind::Short;
    if (type & kData) return MpVariantKind::Data;
    return type == MP_EVENT_TEXT ? MpVariantKind::Text : MpVariantKind::None;
}

void MpFreeEventData(tagMPEVENT& event)
{
    switch (MpEventVariantKind(event.type)) {
    case MpVariantKind::Data:
        qv::TaskMemory::Free(event.dataBlock.data);
        // Only the pointer is cleared; length keeps its old value.
        event.dataBlock.data = nullptr;
        break;
    case MpVariantKind::Text:
        qv::TaskMemory::Free(event.textItem.text);
        event.textItem.text = nullptr;
        break;
    default:
        break;
    }
}
