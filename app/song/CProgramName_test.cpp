/*
 * Feeds hand-made byte records through an in-memory device and checks the result, the device
 * position and the name that comes back. The first test runs a table of complete, short and
 * wrongly opened inputs; the second takes one record through a lookup, a second read and Reset.
 * Each opened buffer works on a local byte array, which must outlive it.
 */
#include "song/CProgramName.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

TEST(CProgramName, ReadsOneRecord)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QIODevice::OpenMode mode;
        qint64 result;
        QByteArray name; // expected when the result is not -1
        qint64 consumed;
    };
    // Sizes are passed because the records contain zero bytes, at which a plain C string would
    // end. The literals are split after the length byte because a hex escape takes in the hex
    // digits that follow it: in "\x05Bass!" the B and the a would join the escape.
    const Case cases[] = {
        {"empty name", QByteArray("\x08\x01\x11\x00", 4), QIODevice::ReadOnly, 4, QByteArray(), 4},
        {"five bytes", QByteArray("\x08\x01\x11\x05" "Bass!" "more", 13), QIODevice::ReadOnly, 9, "Bass!", 9},
        {"zero in the third byte", QByteArray("\x00\x00\x00\x05" "ab\x00" "cd", 9), QIODevice::ReadOnly, 9,
         QByteArray("ab\0\0\0", 5), 9},
        {"127 bytes", QByteArray("\x00\x00\x00\x7f", 4) + QByteArray(127, 'x'), QIODevice::ReadOnly, 131,
         QByteArray(127, 'x'), 131},
        {"length byte 200", QByteArray("\x00\x00\x00\xc8", 4) + QByteArray(200, 'x'), QIODevice::ReadOnly, -1, {}, 4},
        {"length byte 128", QByteArray("\x00\x00\x00\x80", 4) + QByteArray(128, 'x'), QIODevice::ReadOnly, -1, {}, 4},
        {"short name", QByteArray("\x00\x00\x00\x05" "abc", 7), QIODevice::ReadOnly, -1, {}, 7},
        {"no length byte", QByteArray("\x00\x00\x00", 3), QIODevice::ReadOnly, -1, {}, 3},
        {"no program byte", QByteArray("\x00\x00", 2), QIODevice::ReadOnly, -1, {}, 2},
        {"empty device", QByteArray(), QIODevice::ReadOnly, -1, {}, 0},
        {"open read-write", QByteArray("\x08\x01\x11\x00", 4), QIODevice::ReadWrite, 0, {}, 0},
        {"open read-only as text", QByteArray("\x08\x01\x11\x00", 4),
         QIODevice::ReadOnly | QIODevice::Text, 0, {}, 0},
        {"open write-only", QByteArray("\x08\x01\x11\x00", 4), QIODevice::WriteOnly, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QBuffer needs a pointer to an array it may change, and the cases are const, so it gets a
        // copy.
        QByteArray data = c.bytes;
        QBuffer device(&data);
        ASSERT_TRUE(device.open(c.mode));
        CProgramName record;
        EXPECT_EQ(record.Read(device), c.result);
        EXPECT_EQ(device.pos(), c.consumed);
        if (c.result >= 0) {
            EXPECT_EQ(record.name(), c.name);
        }
        // A result of 0 means nothing was read, so the key is compared for positive results; its
        // bytes are then the first three of the data.
        if (c.result > 0) {
            EXPECT_EQ(record.name().size(), c.result - 4);
            EXPECT_EQ(record.GetName(data[0], data[1], data[2]), c.name);
        }
    }

    QBuffer closed;
    CProgramName record;
    EXPECT_EQ(record.Read(closed), 0);
}

TEST(CProgramName, AnswersItsNameOnlyForItsKey)
{
    CProgramName fresh;
    // The fresh key 0, 0, 0 does match here; the answer is empty because the name is.
    EXPECT_EQ(fresh.GetName(0, 0, 0), QByteArray());
    EXPECT_EQ(fresh.name(), QByteArray());

    QByteArray data("\x00\x00\x00\x04" "Rock", 8);
    QBuffer device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    CProgramName record;
    ASSERT_EQ(record.Read(device), 8);
    EXPECT_EQ(record.GetName(0, 0, 0), "Rock");
    EXPECT_EQ(record.GetName(0, 0, 1), QByteArray());
    EXPECT_EQ(record.GetName(1, 0, 0), QByteArray());

    // Reset clears the key and keeps the name.
    QByteArray keyed("\x08\x02\x30\x03" "Str", 7);
    QBuffer second(&keyed);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // A second read into the same record replaces both key and name; 4 + 3 name bytes give 7.
    ASSERT_EQ(record.Read(second), 7);
    EXPECT_EQ(record.GetName(8, 2, 0x30), "Str");
    record.Reset();
    EXPECT_EQ((std::vector<int>{record.bankMsb(), record.bankLsb(), record.program()}),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(record.GetName(0, 0, 0), "Str");
}

} // namespace
