/*
 * Checks how a keyboard model is read from bytes, what its lookups and category queries then
 * answer, and how the single record readers behave on their own. Model files are built in memory,
 * either by header() plus a hand-made tail or by writeModelFile, and load() passes them to the
 * model through a buffer. The edge cases of the format share one table that pairs bytes with the
 * expected outcome, so a new edge is mostly a new row there.
 */
#include "song/CArticModel.h"

#include "song/ModelFileWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A model file up to and including its picture; the drum names and any tail come from the caller.
ModelFileWriter header(const QByteArray& name, std::int32_t flagCount, const QByteArray& flags)
{
    ModelFileWriter w;
    w.byte(static_cast<std::uint8_t>(name.size())).bytes(name);
    // Both record counts are 0, so the flag count follows at once. It is written as given and need
    // not match the bytes in flags, which lets a case claim 90 flags and supply 83.
    w.int32(0).int32(0);
    w.int32(flagCount).bytes(flags);
    return w;
}

// Takes the bytes by value because QBuffer needs a modifiable array. The buffer is handed over
// closed, since Load opens it, and is gone on return, so whatever a test reads afterwards must be
// the model's own.
bool load(CArticModel& model, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    return model.Load(buffer);
}

TEST(CArticModel, StartsEmpty)
{
    const CArticModel model;
    EXPECT_EQ(model.GetName(), QByteArray());
    EXPECT_TRUE(model.GetPicture().isEmpty());
    EXPECT_TRUE(model.GetProgramNames().empty());
    for (int row = 0; row < VexaVoiceRowCount; ++row)
        EXPECT_FALSE(model.HasCategory(unsigned(row)));
    EXPECT_EQ(model.GetNewestGeneration(), NoGeneration);
    EXPECT_EQ(model.FindProgramName(0, 0, 0), nullptr);
    EXPECT_EQ(model.FindProConvTable(0, 0, 0), nullptr);
    EXPECT_EQ(model.FindDrumVoiceName(0, 0, 0, 0), nullptr);
}

TEST(CArticModel, LoadsTheEdgesOfTheFormat)
{
    // Rows 0, 3 and so on up to 81 are set, 28 in all; with row 81 set and row 82 clear, the end
    // of the table shows whether the flags landed in place.
    QByteArray flags83(83, '\0');
    for (int i = 0; i < 83; ++i)
        flags83[i] = static_cast<char>(i % 3 == 0);
    // Flag count 90: the picture length is read from the bytes after the 83rd flag.
    QByteArray count90 = header("M", 90, flags83).int32(2).bytes("PQ").data();

    struct Case {
        const char* what;
        QByteArray bytes;
        bool loads;
        QByteArray name;
        int flagsSet;          // -1: do not check
        int pictureSize;       // -1: do not check
        std::size_t programNames;
        void (*check)(const CArticModel&); // further checks, or null
    };
    // The fields come in the order name, program names, conversions, flags, picture, drum names. A
    // file may end right after the picture, but a field missing before that fails the load, and so
    // does a drum count of 1 with no record behind it. "\x05" "abc" is split because the hex
    // escape would otherwise take a, b and c as further digits.
    const Case cases[] = {
        {"minimal file", header("Abc", 0, {}).int32(0).data(), true, "Abc", 0, 0, 0, nullptr},
        {"name of 255 bytes", header(QByteArray(255, 'n'), 0, {}).int32(0).data(), true,
         QByteArray(255, 'n'), 0, 0, 0, nullptr},
        {"zero in the name", header(QByteArray("Zent\0", 5), 0, {}).int32(0).data(), true,
         QByteArray("Zent\0", 5), 0, 0, 0, [](const CArticModel& m) { EXPECT_NE(m.GetName(), "Zent"); }},
        {"zero inside the name", header(QByteArray("Ze\0ro", 5), 0, {}).int32(0).data(), true,
         QByteArray("Ze\0\0\0", 5), 0, 0, 0, nullptr},
        {"negative counts", header("N", -5, {}).int32(-1).int32(-7).data(), true, "N", 0, 0, 0, nullptr},
        {"flag count 5", header("F", 5, QByteArray("\1\2\3\4\5", 5)).int32(0).data(), true, "F", 5, 0, 0,
         [](const CArticModel& m) {
             // The flags are 1 to 5, so this shows that the byte itself is kept, not just whether
             // it is set.
             for (int row = 0; row < 5; ++row)
                 EXPECT_EQ(m.GetCategoryFlag(row), row + 1);
         }},
        {"flag count 90", count90, true, "M", 28, 2, 0,
         [](const CArticModel& m) {
             EXPECT_TRUE(m.HasCategory(81));
             EXPECT_FALSE(m.HasCategory(82));
             // Row 83 lies past the table and must answer false although the file claimed 90
             // flags.
             EXPECT_FALSE(m.HasCategory(83));
             EXPECT_EQ(m.GetPicture(), "PQ");
         }},
        {"duplicate conversion key",
         ModelFileWriter().byte(1).bytes("D").int32(0).int32(2).byte(8).byte(0).byte(17).int32(10)
             .byte(8).byte(0).byte(17).int32(11).int32(0).int32(0).data(), true, "D", 0, 0, 0,
         [](const CArticModel& m) {
             // Both records stay in the list; only the lookup settles on the first, hence 10 and
             // not 11.
             ASSERT_EQ(m.GetProConvTables().size(), 2u);
             ASSERT_NE(m.FindProConvTable(8, 0, 17), nullptr);
             EXPECT_EQ(m.FindProConvTable(8, 0, 17)->category, 10);
         }},
        {"picture and drum count 0", header("P", 0, {}).int32(3).bytes("xyz").int32(0).data(), true, "P", 0, 3, 0, nullptr},
        {"two bytes after the picture", header("P", 0, {}).int32(0).bytes("\1\2").data(), true, "P", 0, 0, 0, nullptr},
        {"program name of 127 bytes",
         ModelFileWriter().byte(1).bytes("A").int32(1).byte(8).byte(0).byte(1).byte(0x7f)
             .bytes(QByteArray(127, 'v')).int32(0).int32(0).int32(0).data(), true, "A", 0, 0, 1, nullptr},
        {"program name length 0x80",
         ModelFileWriter().byte(1).bytes("A").int32(1).byte(8).byte(0).byte(1).byte(0x80)
             .bytes(QByteArray(128, 'v')).int32(0).int32(0).int32(0).data(), false, {}, -1, -1, 0, nullptr},
        {"empty file", QByteArray(), false, {}, -1, -1, 0, nullptr},
        {"short name", QByteArray("\x05" "abc", 4), false, {}, -1, -1, 0, nullptr},
        {"no program-name count", QByteArray("\x01" "a\0\0", 4), false, {}, -1, -1, 0, nullptr},
        {"program names missing", ModelFileWriter().byte(0).int32(2).byte(0).byte(0).byte(0).byte(0).data(),
         false, {}, -1, -1, 0, nullptr},
        {"short conversion record", ModelFileWriter().byte(0).int32(0).int32(1).byte(0).byte(0).byte(0).byte(5).data(),
         false, {}, -1, -1, 0, nullptr},
        {"flags missing", header("F", 5, QByteArray(4, '\1')).data(), false, {}, -1, -1, 0, nullptr},
        {"no picture length", header("F", 0, {}).data(), false, {}, -1, -1, 0, nullptr},
        {"short picture", header("P", 0, {}).int32(4).bytes("xyz").data(), false, {}, -1, -1, 0, nullptr},
        {"drum names missing", header("D", 0, {}).int32(0).int32(1).data(), false, {}, -1, -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArticModel model;
        // ASSERT leaves the whole test, so the rows after the first mismatch do not run.
        ASSERT_EQ(load(model, c.bytes), c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(model.GetName(), c.name);
        EXPECT_EQ(model.GetProgramNames().size(), c.programNames);
        // In the rows that load, the drum count is absent, cut short at two bytes, 0 or negative,
        // and each of these means no drum names.
        EXPECT_TRUE(model.GetDrumVoiceNames().empty());
        int set = 0;
        for (int row = 0; row < VexaVoiceRowCount; ++row)
            set += model.HasCategory(unsigned(row));
        EXPECT_EQ(set, c.flagsSet);
        EXPECT_EQ(model.GetPicture().size(), c.pictureSize);
        if (c.check)
            c.check(model);
    }
}

TEST(CArticModel, APictureLongerThanTheFileFailsBeforeAllocating)
{
    // Four bytes follow the length, so 5 is one too many. The length field ends at byte 20, and
    // 0x7ffffff0 + 20 no longer fits a signed 32-bit integer, so a check that adds the two in that
    // type would go wrong.
    for (std::int32_t length : {5, 0x7fffffff, 0x7ffffff0}) {
        SCOPED_TRACE(length);
        CArticModel model;
        EXPECT_FALSE(load(model, header("Big", 0, {}).int32(length).bytes("abcd").data()));
        EXPECT_TRUE(model.GetPicture().isEmpty());
    }
    // A length equal to the bytes left is the boundary that must still load.
    CArticModel exact;
    EXPECT_TRUE(load(exact, header("Big", 0, {}).int32(4).bytes("abcd").data()));
    EXPECT_EQ(exact.GetPicture(), "abcd");
}

TEST(CArticModel, LookupsAnswerTheFirstRecordOfAKey)
{
    ModelFileContent c;
    c.name = "Lookups";
    // Records with the same key carry different values, so the answer tells which one was found.
    c.programNames = {{8, 0, 17, "First"}, {8, 0, 17, "Second"}, {0, 0, 33, "Finger"}};
    c.conversions = {{8, 0, 17, 10}, {8, 0, 17, 11}, {0, 0, 24, 0}};
    c.categoryFlags = QByteArray(83, '\0');
    c.drumNames = {{127, 0, 0, 36, "Kick"}, {127, 0, 0, 36, "Other"}, {127, 0, 0, 38, "Snare"}};
    CArticModel model;
    ASSERT_TRUE(load(model, writeModelFile(c)));

    ASSERT_NE(model.FindProgramName(8, 0, 17), nullptr);
    EXPECT_EQ(model.FindProgramName(8, 0, 17)->name(), "First");
    EXPECT_EQ(model.FindProgramName(8, 0, 18), nullptr);
    // The bank bytes are swapped here, so a lookup that mixes up MSB and LSB would wrongly find a
    // record.
    EXPECT_EQ(model.FindProgramName(0, 8, 17), nullptr);
    ASSERT_NE(model.FindProConvTable(8, 0, 17), nullptr);
    EXPECT_EQ(model.FindProConvTable(8, 0, 17)->category, 10);
    // Category 0 is a real row, so this record must be found, unlike program 25, which has none.
    EXPECT_EQ(model.FindProConvTable(0, 0, 24)->category, 0);
    EXPECT_EQ(model.FindProConvTable(0, 0, 25), nullptr);
    ASSERT_NE(model.FindDrumVoiceName(127, 0, 0, 36), nullptr);
    EXPECT_EQ(model.FindDrumVoiceName(127, 0, 0, 36)->name(), "Kick");
    EXPECT_EQ(model.FindDrumVoiceName(127, 0, 0, 38)->GetName(127, 0, 0, 38), "Snare");
    // The Snare record answers for its own note only, even though the model has a name for note 36
    // in another record.
    EXPECT_EQ(model.FindDrumVoiceName(127, 0, 0, 38)->GetName(127, 0, 0, 36), QByteArray());
    EXPECT_EQ(model.FindDrumVoiceName(127, 0, 1, 36), nullptr);
    EXPECT_EQ(model.GetDrumVoiceNames().size(), 3u);
}

TEST(CArticModel, CategoryQueriesReadTheCategoryTable)
{
    auto modelWith = [](std::initializer_list<int> rows, const QByteArray& name = "Q") {
        QByteArray flags(83, '\0');
        for (int row : rows)
            flags[row] = 1;
        auto model = std::make_unique<CArticModel>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a lambda that returns the model.
        EXPECT_TRUE(load(*model, header(name, 83, flags).int32(0).data()));
        return model;
    };
    struct Case { std::initializer_list<int> rows; int newest; bool drum; };
    // 255 is NoGeneration and must be skipped, not taken as the maximum: row 2 has no generation,
    // yet rows 1 and 2 together give 0. Rows 73 and 34 give 6 and a drum kit, both from row 73,
    // since row 34 with 19 gives only 4 and no kit.
    const Case cases[] = {
        {{}, 255, false},
        {{2, 32}, 255, false},
        {{0, 45}, 5, false},
        {{1, 2}, 0, false},
        {{82}, 255, false},
        {{81}, 6, true},
        {{73, 34}, 6, true},
        {{34, 19}, 4, false},
    };
    for (const Case& c : cases) {
        const auto model = modelWith(c.rows);
        EXPECT_EQ(model->GetNewestGeneration(), c.newest);
        EXPECT_EQ(model->HasDrumCategory(), c.drum);
    }
    // A new conversion record points nowhere.
    EXPECT_EQ(CProConvTable().category, 83);
    EXPECT_FALSE(modelWith({0, 82})->HasCategory(83));
}

TEST(CArticModel, EarlyModelsAreNamedExactly)
{
    struct Case { QByteArray name; bool early; };
    // The comparison counts case and length, so "Zentro" with a zero byte after it is seven bytes
    // long and not an early model.
    const Case cases[] = {
        {"Zentro", true},       {"Corta-150", true},   {"Corta-170", true}, {"Corta-190", true},
        {"Pelmo-6000", true},   {"Zentro2", false},    {"zentro", false},   {"Zentro(1)", false},
        {"Corta-305", false},   {QByteArray("Zentro\0", 7), false},       {"", false},
    };
    for (const Case& c : cases) {
        CArticModel model;
        ASSERT_TRUE(load(model, header(c.name, 0, {}).int32(0).data()));
        // The printed name stops at a zero byte, so a failure of the seven-byte case shows as
        // plain Zentro.
        EXPECT_EQ(model.IsEarlyModel(), c.early) << c.name.constData();
    }
}

TEST(CArticModel, RecordReadersNeedADeviceOpenExactlyReadOnly)
{
    // The first seven bytes form a conversion record: key 127, 0, 0, then 4b 01 00 00 with the low
    // byte first, which is 0x14b.
    QByteArray bytes("\x7f\x00\x00\x4b\x01\x00\x00" "\x05" "Kick", 12);
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    CProConvTable conversion;
    EXPECT_EQ(conversion.ReadRecord(device), 0);
    CDrumVoiceName drum;
    EXPECT_EQ(drum.ReadRecord(device), 0);
    EXPECT_EQ(device.pos(), 0);
    device.close();

    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_EQ(conversion.ReadRecord(device), 7);
    EXPECT_EQ((std::vector<int>{conversion.bankMsb, conversion.bankLsb, conversion.program, conversion.category}),
              (std::vector<int>{127, 0, 0, 0x14b}));
    // The reader takes 05, K, i and c as the key and k, which is 107, as the name length, with
    // nothing left for the name.
    EXPECT_EQ(drum.ReadRecord(device), -1); // five bytes left: the name is short
    device.seek(4);
    QByteArray drumBytes("\x7f\x00\x00\x24\x04" "Kick", 9);
    QBuffer drumDevice(&drumBytes);
    ASSERT_TRUE(drumDevice.open(QIODevice::ReadOnly));
    // Four key bytes, the length byte and four letters make 9; the key left by the failed read is
    // overwritten.
    EXPECT_EQ(drum.ReadRecord(drumDevice), 9);
    EXPECT_EQ(drum.GetName(127, 0, 0, 36), "Kick");
    drum.Reset();
    EXPECT_EQ(drum.name(), QByteArray());
    EXPECT_EQ(drum.note(), 0);
}

TEST(CArticModel, LoadOpensTheFileByPath)
{
    CArticModel missing;
    // A path that cannot be opened must give false.
    EXPECT_FALSE(missing.Load(QStringLiteral("/nonexistent/folder/Nothing.exm")));
}

} // namespace
