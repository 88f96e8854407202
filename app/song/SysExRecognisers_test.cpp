/*
 * Runs the recognisers over one table of sample payloads and then over a few single cases. For
 * each sample the table test tries the exact message, the message cut by one byte, and the message
 * with each byte changed in turn. The list of untested bytes says which changes must not matter,
 * so both a missing and an excessive check are found.
 */
#include "song/SysExRecognisers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Recogniser = bool (*)(const std::uint8_t*, std::size_t);

TEST(SysExRecognisersTest, MessagesAndTheirMinimumLengths)
{
    struct Case {
        const char* name;
        Recogniser recognise;
        std::vector<std::uint8_t> payload; // exactly the minimum length
        std::vector<std::size_t> untested; // bytes that may hold anything
    };
    const Case cases[] = {
        {"XG System On", IsXgSystemOn, {0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00}, {}},
        {"GS reset", IsGsReset, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41}, {1}},
        {"GS system mode set", IsGsSystemModeSet, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01}, {1, 7, 8}},
        {"GM system message", IsGmSystemMessage, {0x7E, 0x7F, 0x09, 0x01}, {1, 3}},
        {"XG part bank MSB", IsXgPartBankMsb, {0x43, 0x10, 0x4C, 0x08, 0x0F, 0x01, 0x00}, {6}},
        {"XG part bank LSB", IsXgPartBankLsb, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x02, 0x00}, {6}},
        {"XG part program", IsXgPartProgram, {0x43, 0x10, 0x4C, 0x08, 0x03, 0x03, 0x30}, {6}},
        {"XG part receive channel", IsXgPartReceiveChannel, {0x43, 0x10, 0x4C, 0x08, 0x03, 0x04, 0x05}, {6}},
        {"XG part mode", IsXgPartMode, {0x43, 0x10, 0x4C, 0x08, 0x09, 0x07, 0x02}, {6}},
        {"XG drum set-up", IsXgDrumSetupParameter, {0x43, 0x10, 0x4C, 0x3F, 0x24, 0x0B, 0x40}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> p = c.payload;
        EXPECT_TRUE(c.recognise(p.data(), p.size())) << c.name;
        // The full bytes are still in memory and only the length is smaller, so the length check
        // alone must reject it.
        EXPECT_FALSE(c.recognise(p.data(), p.size() - 1)) << c.name << " one byte short";
        for (std::size_t i = 0; i < p.size(); ++i) {
            std::vector<std::uint8_t> changed = p;
            // Flips a bit in the high half of the byte. A change in the low half would leave 43 1n
            // and 3m valid, and could turn one valid part number into another.
            changed[i] ^= 0x20;
            const bool tested = std::find(c.untested.begin(), c.untested.end(), i) == c.untested.end();
            // Recognition must survive exactly when the byte is listed as untested.
            EXPECT_EQ(!tested, c.recognise(changed.data(), changed.size())) << c.name << " byte " << i;
        }
    }
}

// The limits the table leaves out: a high half of 2 in the device byte, part 16 as the first
// beyond 0F, a message longer than the minimum, and an empty payload with a null pointer.
TEST(SysExRecognisersTest, DeviceNumbersAndParts)
{
    const std::uint8_t otherDevice[] = {0x43, 0x20, 0x4C, 0x00, 0x00, 0x7E, 0x00};
    EXPECT_FALSE(IsXgSystemOn(otherDevice, sizeof otherDevice));
    const std::uint8_t part16[] = {0x43, 0x10, 0x4C, 0x08, 0x10, 0x03, 0x00};
    EXPECT_FALSE(IsXgPartProgram(part16, sizeof part16));
    const std::uint8_t setup2[] = {0x43, 0x10, 0x4C, 0x32, 0x24, 0x0B, 0x40, 0xF7};
    EXPECT_TRUE(IsXgDrumSetupParameter(setup2, sizeof setup2));
    EXPECT_FALSE(IsXgDrumSetupParameter(nullptr, 0));
}

} // namespace
