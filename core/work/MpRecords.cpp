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
    switch (type) {
    case 0x2: case 0x4: case 0x8: case 0x10: case 0x20: case 0x40:
    case 0x80: case 0x100: case 0x200: case 0x400: case 0x800:
        return MpVariantKind::Short;
    case 0x10000: case 0x20000: case 0x40000: case 0x80000: case 0x100000:
        return MpVariantKind::Data;
    case 0x200000:
        return MpVariantKind::Text;
    default:
        return MpVariantKind::None;
    }
}

void MpFreeEventData(tagMPEVENT& event)
{
    switch (MpEventVariantKind(event.type)) {
    case MpVariantKind::Data:
        qv::TaskMemory::Free(event.dataBlock.data);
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
