/*
 * Checks Cp932 conversion and ranking against known bytes, text and order. The first two tests
 * cover the engine's own text literals, as a whole table and as one label spelled out in bytes;
 * the other two cover wide-text conversion and Compare.
 */
#include "base/Cp932.h"
#include "base/Texts.h"

#include <gtest/gtest.h>

using qv::ByteString;
using qv::Cp932;

TEST(Cp932, EngineTextsAreTheCp932FormOfTheirReadableText)
{
    struct Row {
        const char* name;
        const char* cp932;
        const char* utf8;
    };
    // Texts.def expands here into one row per text; #name keeps the identifier for the failure
    // message.
    const Row rows[] = {
#define QV_TEXT(name, cp932, utf8) {#name, cp932, utf8},
#include "base/Texts.def"
#undef QV_TEXT
    };
    for (const Row& r : rows) EXPECT_EQ(Cp932::FromUtf8(r.utf8), r.cp932) << r.name;
}

TEST(Cp932, EventNumberLabelBytes)
{
    // The array has no terminating zero, so the length has to come from sizeof.
    const unsigned char expected[] = {0xB2, 0xCD, 0xDE, 0xDD, 0xC4, 0x94, 0xD4, 0x8D, 0x86, 0x20, 0x3D, 0x20};
    EXPECT_EQ(ByteString(qv::txt::kEvntNoLabel),
              ByteString(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(Cp932, WideTextRoundTrips)
{
    const std::wstring wide = L"Track \u30C8\u30E9\u30C3\u30AF \uFF71";
    ByteString bytes = Cp932::FromWide(wide);
    EXPECT_EQ(bytes, Cp932::FromUtf8("Track トラック ｱ"));
    EXPECT_EQ(Cp932::ToWide(bytes), wide);
    EXPECT_EQ(Cp932::FromWide(L"a\u4E02b"), "a?b"); // no CP932 form
}

TEST(Cp932, CompareRanksTwoByteCharactersByTheirCode)
{
    const ByteString kana = "\xB1";      // half-width katakana, one byte
    const ByteString kanji = "\x88\x9F"; // a two-byte character
    // The first bytes alone give the opposite order, 0x88 below 0xB1, so a plain byte comparison
    // would fail the next check.
    EXPECT_LT(static_cast<unsigned char>(kanji[0]), static_cast<unsigned char>(kana[0]));
    EXPECT_GT(Cp932::Compare(kanji, kana), 0); // 0x889F ranks after 0xB1
    EXPECT_EQ(Cp932::Compare("abc", "abc"), 0);
    EXPECT_LT(Cp932::Compare("ab", "abc"), 0);
    EXPECT_GT(Cp932::Compare("b", "abc"), 0);
}
