/*
 * Checks the key rule for work events, the deep copying of host event records and the run-wide
 * handle numbers. The record tests pass a record in through Set and read the held copy back
 * through Get, comparing both contents and addresses. That shows which fields are carried over and
 * that the bytes belong to the copy.
 */
#include "work/CArticPos.h"

#include "work/CArticWrkEvnt.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>

namespace {

// Each header field gets a nonzero value, so a dropped field shows up as 0 in the copy. The record
// only borrows data, so the caller's buffer must outlive it.
tagMPEVENT SysExRecord(std::uint8_t* data, std::uint32_t len)
{
    tagMPEVENT rec;
    MpClear(rec);
    rec.type = 0x10000;
    rec.flags = 4;
    rec.control = 9;
    rec.reserved1 = 11;
    rec.channel = 3;
    rec.reserved2 = 12;
    rec.time = 960;
    rec.timeFormat = MPTF_REALTIME;
    rec.dataBlock.length = len;
    rec.dataBlock.data = data;
    return rec;
}

// The text is borrowed as well; only CArticPos::Set duplicates it.
tagMPEVENT TextRecord(wchar_t* text)
{
    tagMPEVENT rec;
    MpClear(rec);
    rec.type = 0x200000;
    rec.textItem.text = text;
    return rec;
}

} // namespace

TEST(CArticPos, KeysFollowTheWorkEvent)
{
    struct Row {
        std::uint8_t status;
        std::uint8_t key;
        std::uint8_t expected;
    };
    // Only the note-on status 0x90 passes its key on. The note-off 0x80 with the same key 60 gives
    // 255, as does the controller status 0xB0.
    const Row rows[] = {{0x90, 60, 60}, {0xB0, 7, 255}, {0x80, 60, 255}};
    for (const Row& r : rows) {
        CArticWrkEvnt e;
        e.SetStatus(r.status);
        e.SetPost1(r.key);
        CArticPos pos(&e, nullptr);
        EXPECT_EQ(pos.GetKeyHead(), r.expected);
        EXPECT_EQ(pos.GetKeyTail(), r.expected);
        EXPECT_EQ(pos.GetWrkEvnt(), &e);
    }
    CArticPos pos;
    // Starts from a key other than 255, so the check below proves that a null event resets it.
    pos.SetKeyHead(1);
    pos.SetWrkEvnt(nullptr);
    EXPECT_EQ(pos.GetKeyHead(), 255);
    // The five-value Set stores as given and leaves the keys alone.
    CArticWrkEvnt note;
    note.SetStatus(0x90);
    note.SetPost1(40);
    pos.SetKeyTail(7);
    pos.Set(nullptr, nullptr, nullptr, &note, &note);
    EXPECT_EQ(pos.GetKeyTail(), 7);
}

TEST(CArticPos, HostEventCopiesOwnTheirData)
{
    std::uint8_t bytes[] = {0x43, 0x10, 0x4C, 0x08};
    tagMPEVENT rec = SysExRecord(bytes, sizeof bytes);

    auto src = std::make_unique<CArticPos>();
    src->Set(&rec);
    tagMPEVENT* held = nullptr;
    src->Get(&held);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->type, 0x10000u);
    EXPECT_EQ(held->flags, 0u);  // flags and the word after them are not copied
    EXPECT_EQ(held->control, 0u);
    EXPECT_EQ(held->reserved1, 11u);
    EXPECT_EQ(held->channel, 3u);
    EXPECT_EQ(held->reserved2, 12u);
    EXPECT_EQ(held->time, 960);
    EXPECT_EQ(held->timeFormat, MPTF_TICKS);
    ASSERT_EQ(held->dataBlock.length, 4u);
    EXPECT_NE(held->dataBlock.data, bytes);
    EXPECT_EQ(std::memcmp(held->dataBlock.data, bytes, 4), 0);

    CArticPos copy;
    copy = *src;
    // Destroys the source first, so the comparison below can hold only if copy has a block of its
    // own.
    src.reset();
    tagMPEVENT* kept = nullptr;
    copy.Get(&kept);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(kept->dataBlock.data, bytes, 4), 0);

    std::uint8_t other[] = {1, 2};
    tagMPEVENT second = SysExRecord(other, 2);
    copy.Set(&second);  // replaces the first copy's data
    copy.Get(&kept);
    EXPECT_EQ(kept->dataBlock.length, 2u);
    EXPECT_EQ(kept->dataBlock.data[1], 2);
    copy.Set(static_cast<tagMPEVENT*>(nullptr));  // ignored
    copy.Get(&kept);
    EXPECT_EQ(kept->dataBlock.length, 2u);

    CArticPos none;
    CArticPos fromNone(nullptr, nullptr, nullptr);
    fromNone = none;
    // Starts non-null, so the null found afterwards must have been written by Get.
    tagMPEVENT* nothing = &rec;
    fromNone.Get(&nothing);
    EXPECT_EQ(nothing, nullptr);
}

TEST(CArticPos, ShortAndTextKindsCopyTheirOwnFields)
{
    tagMPEVENT note;
    MpClear(note);
    // One bit within 2 to 2048, so the short-message fields are copied one by one and the reserved
    // word stays 0.
    note.type = 0x40;
    note.shortMsg.gate = 480;
    note.shortMsg.data1 = 60;
    note.shortMsg.data2 = 100;
    note.shortMsg.data4 = 5;
    note.shortMsg.reserved[0] = 77;
    CArticPos pos;
    pos.Set(&note);
    tagMPEVENT* held = nullptr;
    pos.Get(&held);
    EXPECT_EQ(held->shortMsg.gate, 480);
    EXPECT_EQ(held->shortMsg.data1, 60);
    EXPECT_EQ(held->shortMsg.data2, 100);
    EXPECT_EQ(held->shortMsg.data4, 5);
    EXPECT_EQ(held->shortMsg.reserved[0], 0u);

    wchar_t text[] = L"marker";
    tagMPEVENT item = TextRecord(text);
    // The same object now changes from a short kind to a text kind, so its record is cleared and
    // reused.
    pos.Set(&item);
    pos.Get(&held);
    ASSERT_NE(held->textItem.text, nullptr);
    EXPECT_NE(held->textItem.text, text);
    EXPECT_EQ(std::wcscmp(held->textItem.text, L"marker"), 0);
}

TEST(CArticPos, HostHandlesGetRunWideNumbers)
{
    // The nodes serve only as distinct addresses; nothing reads through the handles.
    qv::ListNodeBase a;
    qv::ListNodeBase b;
    EXPECT_EQ(CArticPos::GetHandleId(nullptr), 0u);
    std::uint32_t ida = CArticPos::GetHandleId(&a);
    std::uint32_t idb = CArticPos::GetHandleId(&b);
    // No exact numbers are expected, because the table is shared by the run and other code may
    // have registered handles earlier.
    EXPECT_NE(ida, 0u);
    EXPECT_NE(ida, idb);
    EXPECT_EQ(CArticPos::GetHandleId(&a), ida);
    EXPECT_EQ(CArticPos::GetHandleById(ida), &a);
    EXPECT_EQ(CArticPos::GetHandleById(idb), &b);
    EXPECT_EQ(CArticPos::GetHandleById(0), nullptr);
    // Far above the count of numbers given out, so the upper bound check answers.
    EXPECT_EQ(CArticPos::GetHandleById(0xFFFFFFF0u), nullptr);
}

TEST(CArticPos, RecordCopiedOutOfTheCopyCanBeSetBack)
{
    std::uint8_t bytes[] = {0x43, 0x10, 0x4C, 0x08, 0x01};
    tagMPEVENT rec = SysExRecord(bytes, sizeof bytes);
    CArticPos pos;
    pos.Set(&rec);
    tagMPEVENT* held = nullptr;
    pos.Get(&held);
    // changed has its own address, so the check for the held record itself does not catch it. Only
    // the test of the data pointer against the block saves the bytes before they are freed.
    tagMPEVENT changed = *held;  // its data pointer is the copy's own block
    changed.time = 1920;
    pos.Set(&changed);
    pos.Get(&held);
    EXPECT_EQ(held->time, 1920);
    ASSERT_EQ(held->dataBlock.length, 5u);
    EXPECT_EQ(std::memcmp(held->dataBlock.data, bytes, 5), 0);

    wchar_t text[] = L"cue";
    tagMPEVENT item = TextRecord(text);
    pos.Set(&item);
    pos.Get(&held);
    // The same round trip for text, where the saved bytes include the terminator that the length
    // count relies on.
    tagMPEVENT again = *held;
    pos.Set(&again);
    pos.Get(&held);
    EXPECT_EQ(std::wcscmp(held->textItem.text, L"cue"), 0);
}
