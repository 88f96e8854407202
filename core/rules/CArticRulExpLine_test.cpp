/*
 * Checks the text that CArticRulExpLine builds from a name, events, groups, numbers and texts, and
 * which lines IsPlain accepts. The table cases compare both text forms and the plain flag; the
 * loops after them keep the arguments fixed and vary only the name. One line object serves the
 * whole test, so Start has to wipe whatever the previous case left behind.
 */
#include "rules/CArticRulExpLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

TEST(RulExpLine, TextAndPlainForm)
{
    struct Case {
        const char* what;
        std::function<void(CArticRulExpLine&)> fill;
        const char* text;
        bool plain;
    };
    const Case cases[] = {
        {"targets and numbers",
         [](CArticRulExpLine& l) {
             l.OpenGroup(2);
             l.AddEvnt(57);
             l.AddEvnt(58);
             l.CloseGroup();
             l.AddInt(-12);
             l.AddInt(999999999);
         },
         "E(2{:w57, :w58}, -12, 999999999)", true},
        {"targets only",
         [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
         },
         "E(1{:w3})", true},
        {"a ten-digit number", [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
             // Written as a subtraction because the literal 2147483648 does not fit a 32-bit int.
             // The text comes out in full; only the plain flag changes, while the nine digits of
             // 999999999 above still pass.
             l.AddInt(-2147483647 - 1);
         },
         "E(1{:w3}, -2147483648)", false},
        {"an event number of ten digits", [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(1000000000);
             l.CloseGroup();
             l.AddInt(1);
         },
         "E(1{:w1000000000}, 1)", false},
        {"a count other than the items", [](CArticRulExpLine& l) {
             // The count is written as given, not worked out from the items: 2 is announced, one
             // event follows, and the text reads "2{:w3}".
             l.OpenGroup(2);
             l.AddEvnt(3);
             l.CloseGroup();
             l.AddInt(1);
         },
         "E(2{:w3}, 1)", false},
        {"an empty group and a nested one", [](CArticRulExpLine& l) {
             l.OpenGroup(0);
             l.CloseGroup();
             l.OpenGroup(1);
             l.OpenGroup(1);
             l.AddEvnt(4);
             l.CloseGroup();
             l.CloseGroup();
         },
         "E(0{}, 1{1{:w4}})", false},
        {"texts", [](CArticRulExpLine& l) {
             // The quotes belong to the argument: AddText writes what it gets, as the unquoted
             // 0.250000000 below shows.
             l.AddText("\"a b\"");
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
             l.AddText("0.250000000");
         },
         "E(\"a b\", 1{:w3}, 0.250000000)", false},
        {"a token text after the group", [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
             // The colon and the dot do no harm inside this quoted text, although a colon in the
             // name keeps a line from being plain.
             l.AddText("\"a:b.mid\"");
             l.AddInt(1);
         },
         "E(1{:w3}, \"a:b.mid\", 1)", true},
        {"an empty text after the group", [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
             // An empty text still takes up an argument place, hence the two commas in a row.
             l.AddText("");
             l.AddInt(1);
         },
         "E(1{:w3}, , 1)", false},
        {"a number first", [](CArticRulExpLine& l) {
             l.AddInt(1);
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
         },
         "E(1, 1{:w3})", false},
        {"a master line", [](CArticRulExpLine& l) {
             l.OpenGroup(1);
             l.AddEvnt(3);
             l.CloseGroup();
             l.AddInt(1);
             // The group and number alone would be plain, so the flag decides here. The next case
             // expects "E()" without the suffix, which proves that Start resets it.
             l.SetMstr(true);
         },
         "E(1{:w3}, 1), Mstr", false},
        {"no arguments", [](CArticRulExpLine&) {}, "E()", false},
    };
    CArticRulExpLine line;  // reused, as the rule loop reuses its lines
    for (const Case& c : cases) {
        line.Start("E");
        c.fill(line);
        qv::ByteString text;
        line.AppendText(text);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(line.IsPlain(), c.plain) << c.what;
        // The expected hand-over form is derived from the display text, so the table needs no
        // second column.
        CExString bare(text);
        bare.RemoveBlank();
        EXPECT_EQ(line.HandOverText(), bare) << c.what;
    }
    // A name that does not read as one token keeps a line from being plain; no name, no text.
    for (const char* name : {"E x", "E:x", "E\tx"}) {
        line.Start(name);
        line.OpenGroup(1);
        line.AddEvnt(3);
        line.CloseGroup();
        line.AddInt(1);
        EXPECT_FALSE(line.IsPlain()) << name;
    }
    // Every cutting character at every place of names of every length up to nine, against the
    // same names without it.
    const auto plainWithName = [&line](std::string_view name) {
        line.Start(name);
        line.OpenGroup(1);
        line.AddEvnt(3);
        line.CloseGroup();
        line.AddInt(1);
        return line.IsPlain();
    };
    for (std::size_t size = 1; size <= 9; ++size) {
        std::string name(size, 'E');
        EXPECT_TRUE(plainWithName(name)) << name;
        // The sizes add up to 1 + 2 + ... + 9 = 45 places, and eight characters at each make 360
        // refused names.
        for (std::size_t at = 0; at < size; ++at)
            for (const char cut : std::string_view(" \t:,(){}")) {
                name[at] = cut;
                EXPECT_FALSE(plainWithName(name)) << name;
                // Restoring the letter makes the next name differ from the accepted one in a
                // single place.
                name[at] = 'E';
            }
    }
    line.Start("");
    line.AddInt(1);
    qv::ByteString none;
    line.AppendText(none);
    EXPECT_EQ(none, "");
    EXPECT_FALSE(line.IsPlain());
}
