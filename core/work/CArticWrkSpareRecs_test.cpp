/*
 * Fills the store with two records that carry different leftovers, then takes them back with new
 * values and checks that nothing old shows through. The record addresses are compared as well,
 * which proves both the reuse and the order.
 */
#include "work/CArticWrkSpareRecs.h"

#include "work/CArticPos.h"
#include "work/CArticWrkEvnt.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <memory>

// A kept record comes back as a record made new with the values given: whatever it held before
// (positions, events, keys, a host event copy), last kept first, and none once all are taken.
TEST(CArticWrkSpareRecs, TakenRecordsAreNewRecordsOfTheGivenValues)
{
    CArticWrkSpareRecs spare;
    EXPECT_EQ(spare.Take(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);

    CArticWrkEvnt note;
    note.SetStatus(0x90);
    note.SetPost1(64);
    CArticWrkEvnt control;
    control.SetStatus(0xB0);
    control.SetPost1(7);
    std::uint8_t bytes[] = {0xF0, 0x43, 0xF7};
    tagMPEVENT host;
    MpClear(host);
    host.type = 0x10000;
    host.dataBlock.length = sizeof bytes;
    host.dataBlock.data = bytes;

    qv::PtrArray<CArticPos> cells;
    cells.SetSize(3);
    auto* first = new CArticPos(&note, &note);
    auto* second = new CArticPos(&control, &note);
    // Gives this record a host copy and a changed tail key, the leftovers that Take has to remove.
    second->Set(&host);
    second->SetKeyTail(3);
    // Cell 1 gets no record, so KeepAll also meets an empty cell and the size expected below is 2,
    // not 3.
    cells.SetAt(0, first);
    cells.SetAt(2, second);
    spare.KeepAll(cells);
    EXPECT_EQ(cells.GetAt(0), nullptr);
    EXPECT_EQ(cells.GetAt(2), nullptr);
    spare.Keep(nullptr);
    EXPECT_EQ(spare.Size(), 2u);

    struct Row {
        CArticWrkEvnt* evnt;
        CArticPos* expected;
        std::uint8_t key;
    };
    // The second record was kept last and so comes first. Its event is now the note, whose key is
    // 64; the control event has no key and reads 255.
    const Row rows[] = {{&note, second, 64}, {&control, first, 255}};
    qv::ListNodeBase trkNode;
    qv::ListNodeBase blkNode;
    const qv::Position trk = &trkNode;
    const qv::Position blk = &blkNode;
    for (const Row& r : rows) {
        // Take gives up ownership, so the test must delete the record.
        std::unique_ptr<CArticPos> rec(spare.Take(trk, blk, nullptr, r.evnt, &control));
        ASSERT_EQ(rec.get(), r.expected);
        EXPECT_EQ(rec->GetTrk(), trk);
        EXPECT_EQ(rec->GetBlk(), blk);
        EXPECT_EQ(rec->GetEvnt(), nullptr);
        EXPECT_EQ(rec->GetWrkEvnt(), r.evnt);
        EXPECT_EQ(rec->GetRefWrkEvnt(), &control);
        EXPECT_EQ(rec->GetKeyHead(), r.key);
        EXPECT_EQ(rec->GetKeyTail(), r.key);
        // Starts out non-null, so the null expected below can only come from Get.
        tagMPEVENT* copy = &host;
        rec->Get(&copy);
        EXPECT_EQ(copy, nullptr);
    }
    EXPECT_EQ(spare.Take(trk, blk, nullptr, &note, &note), nullptr);
}
