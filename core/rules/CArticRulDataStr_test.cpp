/*
 * Runs one table of argument elements through both modes of ReadArg and compares the return code
 * and the text with what each reader expects. A final loop covers the null element and the null
 * output, which fail in either mode.
 */
#include "rules/CArticRulDataStr.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rultest;

// The two readers differ only in a constant without a text of its own (a number, an empty text,
// a group): the steps refuse it, the input slot reads a number's integer part as text.
TEST(CArticRulDataStrReadArg, StepsAndSlotsReadTheSameTextsAndDifferOnlyInUntextedConstants)
{
    CArticRulDataStr str;
    const qv::ByteString key = "Key";
    str.SetData(&key);
    CArticRulDataVal val;
    val.SetData(3.0);
    constexpr const char* kFails = nullptr;
    struct Case {
        const char* what;
        // A factory, so that an element is built when its case runs and the loop's unique_ptr
        // frees it.
        std::function<CArticRulElm*()> make;
        const char* step;  // kFails: refused
        const char* slot;
    };
    // Number rows show the integer part cut toward zero after the sign: 5.9 gives 5, -5.9 gives
    // -5, and 1e12 stops at the 32-bit maximum 2147483647. An empty text counts as no text and
    // reads as 0, and so does a group, whose members 2 and 3 are not evaluated.
    const Case cases[] = {
        {"text variable", [&] { return Ref(&str); }, "Key", "Key"},
        {"text variable, minus", [&] { return Ref(&str, 0, '\0', 0); }, "Key", "Key"},
        {"text variable with a member", [&] { return Ref(&str, rul::kMemTime); }, kFails, kFails},
        {"value variable", [&] { return Ref(&val); }, kFails, kFails},
        {"text constant", [] { return Text("\"Chord\""); }, "\"Chord\"", "\"Chord\""},
        {"text constant with a code", [] {
             CArticRulElm* e = Text("x");
             e->SetDataType(rul::kMemKey);
             return e;
         }, kFails, kFails},
        {"number", [] { return Num(5.9); }, kFails, "5"},
        {"negated number", [] { return Num(5.9, '\0', 0); }, kFails, "-5"},
        {"number past 32 bits", [] { return Num(1e12); }, kFails, "2147483647"},
        {"empty text", [] { return Text(""); }, kFails, "0"},
        {"group", [] { return Group({Num(2), Num(3)}); }, kFails, "0"},
        {"group with a text", [] {
             // The group's own text wins over the number form in the slot's mode, while the steps
             // still refuse the group.
             CArticRulElm* e = Group({Num(2)});
             e->SetStrData("t");
             return e;
         }, kFails, "t"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CArticRulElm> elm(c.make());
        for (auto [untexted, want] : {std::pair{CArticRulDataStr::Untexted::kRefused, c.step},
                                      std::pair{CArticRulDataStr::Untexted::kNumber, c.slot}}) {
            // The preset text reveals a failed read that writes to out anyway.
            qv::ByteString out = "untouched";
            EXPECT_EQ(CArticRulDataStr::ReadArg(elm.get(), &out, untexted), want ? 0 : 1) << c.what;
            EXPECT_EQ(out, want ? qv::ByteString(want) : qv::ByteString("untouched")) << c.what;
        }
    }
    qv::ByteString out;
    for (auto untexted : {CArticRulDataStr::Untexted::kRefused, CArticRulDataStr::Untexted::kNumber}) {
        EXPECT_EQ(CArticRulDataStr::ReadArg(nullptr, &out, untexted), 1);
        const std::unique_ptr<CArticRulElm> elm(Text("x"));
        EXPECT_EQ(CArticRulDataStr::ReadArg(elm.get(), nullptr, untexted), 1);
    }
}
