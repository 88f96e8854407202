/*
 * Checks CoreClient against a scripted fake of the engine library. A test resets the fake, drives
 * a client and then compares the recorded calls, their arguments or the bytes handed back. The
 * reset comes before the client is built, because the constructor already calls the factory.
 */
#include "convert/CoreClient.h"

#include "testing/FakeCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(CoreClientTest, WithoutCoreEveryOperationAnswersNoCore)
{
    fake_core::Script script;
    // The factory returns null, as a library that refuses the module record would.
    script.nullFactory = true;
    fake_core::Reset(script);
    QByteArray song = bytes("MThd-song");
    {
        // The inner scope ends the client's life before the calls are compared, so a delete made
        // by the destructor would show in the list.
        CoreClient client;
        EXPECT_EQ(client.setResolution(240), CoreClient::NoCore);
        EXPECT_EQ(client.checkLibraryFiles(), CoreClient::NoCore);
        EXPECT_EQ(client.convertSmf(song), CoreClient::NoCore);
        EXPECT_EQ(client.getConvParam(), nullptr);
        EXPECT_EQ(client.getRuleLineCount(), 0);
        client.createEngine();
        client.deleteEngine();
        client.clearRuleLines();
        client.addRuleLine("x", 2);
    }
    EXPECT_EQ(song, bytes("MThd-song"));
    // Only the factory was asked; a null core is never deleted.
    EXPECT_EQ(fake_core::CallNames(), Names{"CreateQuorvelCore"});
}

TEST(CoreClientTest, ForwardsEachOperationInTheLibrarysOrder)
{
    fake_core::Reset();
    {
        CoreClient client;
        // The core exists here, so the answer is Failed and not NoCore.
        EXPECT_EQ(client.checkLibraryFiles(), CoreClient::Failed);  // no processor yet
        client.createEngine();
        EXPECT_EQ(client.setResolution(960), 0);
        EXPECT_EQ(client.checkLibraryFiles(), 0);
        CQVConvPrm* record = client.getConvParam();
        ASSERT_NE(record, nullptr);
        // The record still reads 240 after setResolution(960): the call reaches the core but does
        // not change this field in the fake.
        EXPECT_EQ(record->m_resolution, 240);
        client.clearRuleLines();
        // Six bytes: a, b, zero, c, d and the literal's own terminator. The explicit length is
        // what carries the text past the inner zero.
        client.addRuleLine("ab\0cd", 6);
        client.addRuleLine("", 1);
        EXPECT_EQ(client.getRuleLineCount(), 2);
        client.deleteEngine();
        // Deleting the engine takes the record away while the core stays, so this call is still
        // forwarded and appears in the list below.
        EXPECT_EQ(client.getConvParam(), nullptr);
    }
    const auto calls = fake_core::Calls();
    Names names;
    for (const auto& c : calls)
        names.push_back(c.op);
    EXPECT_EQ(names, (Names{"CreateQuorvelCore", "CheckLibraryFiles", "CreateProcessor",
                            "CreateDocument", "SetResolution", "CheckLibraryFiles", "GetConvParam",
                            "ClearRuleLines", "AddRuleLine", "AddRuleLine", "GetRuleLineCount",
                            "DeleteProcessor", "DeleteDocument", "GetConvParam",
                            "DeleteQuorvelCore"}));
    // The indexes follow the list above: 0 is the factory, 4 is SetResolution, 8 and 9 are the two
    // rule lines.
    EXPECT_EQ(calls[0].number, kQuorvelModuleVersion);
    EXPECT_EQ(calls[4].number, 960);
    // Lengths and bytes pass unchanged, the zero bytes included.
    EXPECT_EQ(calls[8].number, 6);
    // The length argument is needed, since a string built from the pointer alone would stop at the
    // first zero and hold just "ab".
    EXPECT_EQ(calls[8].bytes, std::string("ab\0cd\0", 6));
    EXPECT_EQ(calls[9].number, 1);
    EXPECT_EQ(calls[9].bytes, std::string(1, '\0'));
}

TEST(CoreClientTest, FailedConversionLeavesTheSongAsItWas)
{
    fake_core::Script script;
    // The scripted conversion reports failure though it carries bytes; those must not reach song.
    script.conversions.push_back({false, "written anyway", false, {}});
    fake_core::Reset(script);
    CoreClient client;
    client.createEngine();
    QByteArray song = bytes("MThd-original");
    const QByteArray shared = song;  // the array's bytes are shared before the call
    // The library gets a writable pointer into the array. Without storage of its own, song would
    // share whatever is written there with the second array.
    EXPECT_EQ(client.convertSmf(song), CoreClient::Failed);
    EXPECT_EQ(song, bytes("MThd-original"));
    EXPECT_EQ(shared, bytes("MThd-original"));
    const auto calls = fake_core::Calls();
    ASSERT_EQ(calls.back().op, "ConvertSmf");
    EXPECT_EQ(calls.back().bytes, "MThd-original");
    // "MThd-original" is 4 + 1 + 8 = 13 bytes; the terminator is not counted.
    EXPECT_EQ(calls.back().number, 13);
}

TEST(CoreClientTest, ConvertedSongIsACopyThatOutlivesTheLibrarysBuffer)
{
    fake_core::Script script;
    // The scripted conversions are used up in order, one for each ConvertSmf call.
    script.conversions.push_back({true, "first result", false, {}});
    script.conversions.push_back({true, "second, longer result", false, {}});
    fake_core::Reset(script);
    CoreClient client;
    client.createEngine();
    QByteArray song = bytes("MThd-input");
    ASSERT_EQ(client.convertSmf(song), 0);
    EXPECT_EQ(song, bytes("first result"));
    // The next conversion frees the library's first buffer (the sanitizers see any use of it).
    QByteArray other = bytes("other input");
    ASSERT_EQ(client.convertSmf(other), 0);
    EXPECT_EQ(other, bytes("second, longer result"));
    EXPECT_EQ(song, bytes("first result"));
    // An empty result is an empty song.
    fake_core::Reset(fake_core::Script{{}, {{true, "", false, {}}}});
    // The client was made before this reset, and its core now answers from the new script.
    ASSERT_EQ(client.convertSmf(song), 0);
    EXPECT_TRUE(song.isEmpty());
}

TEST(CoreClientTest, LastSharedOwnerDeletesTheCoreOnce)
{
    fake_core::Reset();
    auto windowsClient = std::make_shared<CoreClient>();
    auto threadsClient = windowsClient;
    windowsClient.reset();
    // The first owner's release leaves the core alone, as the second still holds the client.
    EXPECT_EQ(fake_core::CallNames(), Names{"CreateQuorvelCore"});
    threadsClient.reset();
    EXPECT_EQ(fake_core::CallNames(), (Names{"CreateQuorvelCore", "DeleteQuorvelCore"}));
}

} // namespace
