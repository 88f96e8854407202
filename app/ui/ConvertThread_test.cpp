/*
 * Checks the two static lookups of ConvertThread that start from a voice index: the processing
 * kind and flag written into a record, and the name of the rule script. The fixture fills the
 * voice tables before the first test because both lookups read them. Each test walks a list of
 * expected rows that includes indices outside the table.
 */
#include "ui/ConvertThread.h"

#include "host/CQuorvelCoreIF.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConvertThreadVoiceTest : public testing::Test {
protected:
    // The tests only read the tables, so filling them once serves the whole suite.
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }

    // Processing kind and flag written into a record whose fields start elsewhere.
    static std::pair<int, int> processing(int voiceIndex)
    {
        CQVConvPrm record;
        // No row expects 99, so a field that was left unwritten shows up as a mismatch.
        record.m_procKind = 99;
        record.m_procFlag = 99;
        ConvertThread::setProcessingKind(voiceIndex, &record);
        return {record.m_procKind, record.m_procFlag};
    }
};

TEST_F(ConvertThreadVoiceTest, ProcessingKindFollowsTheVoiceKind)
{
    struct Row {
        const char* voiceKind;
        int kind;
        int flag;
    };
    const Row rows[] = {
        {"NylonGuitar", 0, 1}, {"SteelGuitar", 0, 1}, {"12StringGtr", 0, 1},
        {"CleanGuitar", 0, 1}, {"AmpGuitar", 0, 1}, {"OtherGuitar", 0, 1},
        {"AcousticBass", 0, 1}, {"ElectricBass", 0, 1}, {"PickBass", 0, 1},
        {"FretlessBass", 0, 1}, {"Strings", 2, 1}, {"GospelChoir", 5, 1}, {"Brass", 3, 1},
        {"Trumpet", 3, 0}, {"TenorSax", 4, 1}, {"PopVocal", 5, 1}, {"StdDrum", 6, 1},
        {"JazzBrushComp", 6, 1}, {"JazzBrushExp", 6, 1}, {"JazzStickKit", 6, 1},
    };
    for (const Row& row : rows) {
        int voices = 0;
        for (int v = 0; v < VoiceRowCount; ++v) {
            const VoiceTableEntry* e = voiceTableEntry(v);
            // Voices are found by the name of their kind, not by row number. The test for a
            // negative kind has to come first, since the kind is then used as an array index.
            if (e->voiceKind < 0 || std::string(VoiceKindNames[e->voiceKind]) != row.voiceKind)
                continue;
            ++voices;
            EXPECT_EQ(processing(v), std::make_pair(row.kind, row.flag)) << row.voiceKind << " voice " << v;
        }
        // A kind name that matches no voice would otherwise pass without a single check.
        EXPECT_GT(voices, 0) << row.voiceKind;
    }
    // The two special voices have no kind; an index outside the table counts as a guitar.
    for (int v : {OtherNormalVoicesRow, OtherDrumKitsRow, -1, 156, 1000})
        EXPECT_EQ(processing(v), std::make_pair(0, 1)) << v;
    ConvertThread::setProcessingKind(0, nullptr);  // no record: nothing to write
}

TEST_F(ConvertThreadVoiceTest, RuleFileNameIsTheVoicesScript)
{
    // The indices -1, 156 and -1000 lie outside the table and get "02", the script of voice 5,
    // which stands in for them.
    const struct {
        int voice;
        const char* script;
    } rows[] = {
        {0, "01"}, {1, "01_1"}, {5, "02"}, {10, "02_3"}, {153, "Empty"},
        {OtherNormalVoicesRow, "OtherNormal"}, {OtherDrumKitsRow, "OtherDrum"},
        {-1, "02"}, {156, "02"}, {-1000, "02"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConvertThread::getRuleFileName(row.voice), QByteArray(row.script)) << row.voice;
}

} // namespace
