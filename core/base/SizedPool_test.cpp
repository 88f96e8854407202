#include "base/List.h"
#include "base/PoolAllocator.h"
#include "base/SizedPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

namespace {

// A class tree with QV_SIZED_NEW in its base, as the expression events are.
struct SizedBase {
    QV_SIZED_NEW
public:
    SizedBase() = default;
    virtual ~SizedBase() = default;
    std::uint64_t a = 1;
};
struct SizedMid : SizedBase {
    std::uint64_t b[6] = {};
};
struct SizedBig : SizedBase {
    std::uint8_t big[qv::SizedBlocks::kMaxSized] = {};
};

// Sizes that round to one slot share a pool; a list's nodes and a list made with new come from
// the pool of their size (outside AddressSanitizer), and everything goes back.
TEST(SizedPool, ListsAndMapsTakeTheirNodesFromThePoolOfTheirSize)
{
    static_assert(qv::SizedPool<24>::kSlot == qv::SizedPool<32>::kSlot);
    EXPECT_EQ(&qv::SizedPool<24>::Pool(), &qv::SizedPool<32>::Pool());
    EXPECT_NE(&qv::SizedPool<32>::Pool(), &qv::SizedPool<48>::Pool());
    const std::size_t pooled = qv::PoolObjects() ? 1 : 0;

    qv::SlotPool& nodes = qv::SizedPool<sizeof(qv::ListNodeBase) + sizeof(int*)>::Pool();
    const std::size_t before = nodes.GetUsedCount();
    int values[3] = {1, 2, 3};
    {
        auto list = std::make_unique<qv::PtrList<int>>();  // itself a 32-byte slot
        for (int& v : values) list->AddTail(&v);
        EXPECT_EQ(nodes.GetUsedCount(), before + 4 * pooled);
        list->RemoveAt(list->GetHeadPosition());
        EXPECT_EQ(nodes.GetUsedCount(), before + 3 * pooled);
        EXPECT_EQ(*list->GetHead(), 2);
    }
    EXPECT_EQ(nodes.GetUsedCount(), before);

    using Map = std::map<std::int64_t, int, std::less<std::int64_t>, qv::PoolAllocator<std::pair<const std::int64_t, int>>>;
    Map map;
    for (int i = 0; i < 100; ++i) map[i * 7 % 100] = i;
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.rbegin()->second, 57);  // 57 * 7 = 399
    map.clear();
}


// Each object comes from the pool of its own size and goes back there when deleted through the
// base; an object above the largest pooled size is a heap block.
TEST(SizedPool, AClassTreeTakesEachObjectFromThePoolOfItsOwnSize)
{
    qv::SlotPool& small = qv::SizedBlocks::PoolFor(sizeof(SizedBase));
    qv::SlotPool& mid = qv::SizedBlocks::PoolFor(sizeof(SizedMid));
    EXPECT_EQ(&small, &qv::SizedPool<sizeof(SizedBase)>::Pool());
    EXPECT_EQ(&mid, &qv::SizedPool<sizeof(SizedMid)>::Pool());
    EXPECT_EQ(&qv::SizedBlocks::PoolFor(qv::SizedBlocks::kMaxSized), &qv::SizedPool<qv::SizedBlocks::kMaxSized>::Pool());
    ASSERT_NE(&small, &mid);
    const std::size_t pooled = qv::PoolObjects() ? 1 : 0;
    const std::size_t smallBefore = small.GetUsedCount();
    const std::size_t midBefore = mid.GetUsedCount();
    {
        std::unique_ptr<SizedBase> objs[] = {std::make_unique<SizedBase>(), std::make_unique<SizedMid>(),
                                             std::make_unique<SizedBig>(),
                                             std::unique_ptr<SizedBase>(new (std::nothrow) SizedMid)};
        ASSERT_TRUE(objs[3]);
        EXPECT_EQ(small.GetUsedCount(), smallBefore + pooled);
        EXPECT_EQ(mid.GetUsedCount(), midBefore + 2 * pooled);
        for (const auto& obj : objs) EXPECT_EQ(obj->a, 1u);
        objs[1].reset();
        EXPECT_EQ(mid.GetUsedCount(), midBefore + pooled);
    }
    EXPECT_EQ(small.GetUsedCount(), smallBefore);
    EXPECT_EQ(mid.GetUsedCount(), midBefore);
}

} // namespace
