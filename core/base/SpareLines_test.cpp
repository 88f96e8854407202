/*
 * Checks that a list emptied through Take and filled again through Add holds just the new lines,
 * in order, on nodes that count as its own. One list and one SpareLines go through all the cases
 * in turn, so each case starts with the nodes the earlier ones left. A last part adds to a list
 * that already has a line of its own.
 */
#include "base/SpareLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::vector<std::string> Items(const qv::StringList& l) { return {l.begin(), l.end()}; }

// Nodes move between two lists here, so equal strings alone would not show that a node's owner was
// updated.
bool AllHeld(const qv::StringList& l)
{
    for (qv::Position p = l.GetHeadPosition(); p; p = p->next)
        if (!l.Holds(p)) return false;
    return true;
}

} // namespace

TEST(SpareLines, RefilledListsHoldExactlyTheNewLinesOnTheKeptNodes)
{
    qv::SpareLines spare;
    qv::StringList lines;
    for (const char* s : {"#set:1 a rather long line that needs its own room", "b", "c"}) spare.Add(lines, s);
    // Nodes are moved, not freed, so this address can still be compared after Take.
    const qv::Position first = lines.GetHeadPosition();
    spare.Take(lines);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(lines.GetHeadPosition(), nullptr);
    EXPECT_EQ(lines.GetTailPosition(), nullptr);

    struct Case {
        std::vector<std::string> add;
    };
    const std::vector<Case> cases = {
        {{"x"}},                                         // fewer lines than kept
        {{"one\0"s, "", "a line longer than any kept before it", "4", "5"}},  // more, with a zero kept
        {{}},
    };
    for (const Case& c : cases) {
        for (const std::string& s : c.add) spare.Add(lines, s);
        EXPECT_EQ(Items(lines), c.add);
        EXPECT_EQ(lines.GetCount(), static_cast<int>(c.add.size()));
        EXPECT_TRUE(AllHeld(lines));
        if (!c.add.empty()) {
            EXPECT_EQ(lines.GetHeadPosition(), first);  // the first kept node comes back first
        }
        // After the case of one line, two nodes are still in spare. Take puts the used node ahead
        // of them, so first leads again in the next case.
        spare.Take(lines);
    }

    // Lines added after lines put in another way go at the tail.
    qv::StringList other;
    other.AddTail("own");
    spare.Add(other, "added");
    EXPECT_EQ(Items(other), (std::vector<std::string>{"own", "added"}));
    EXPECT_TRUE(AllHeld(other));
}
