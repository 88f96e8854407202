#include "song/SelectionGroups.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> groups()
{
    std::vector<int> values;
    for (int g = 0; g < SelectionGroups::GroupCount; ++g)
        values.push_back(SelectionGroups::get(g));
    return values;
}

// The groups are process-wide: every test starts from the program's start-up values.
class SelectionGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectionGroups::setDefaults();
        SelectionGroups::setFirstMembers();
    }
};

TEST_F(SelectionGroupsTest, DefaultsAndFirstMembers)
{
    EXPECT_EQ(groups(), (std::vector<int>{0, 26, 33, 45, 52, 54, 82, 84, 120, 147}));
    SelectionGroups::setDefaults();
    EXPECT_EQ(groups(), (std::vector<int>{0, 26, 38, 45, 53, 56, 82, 84, 128, 149}));
    // Group 1 has no member: its value stays whatever it was.
    SelectionGroups::set(1, 27);
    SelectionGroups::setFirstMembers();
    EXPECT_EQ(groups(), (std::vector<int>{0, 26, 33, 45, 52, 54, 82, 84, 120, 147}));
}

TEST_F(SelectionGroupsTest, StoresOnlyAMemberOfTheGroup)
{
    struct Case {
        int group, voice, expected2, expected9;
    };
    const Case cases[] = {
        {2, 45, 33, 147},   // voice 45 belongs to group 3
        {2, 91, 91, 147},   // a Kino strings voice is in group 2
        {2, 44, 44, 147},   // the last member of the first block
        {2, 154, 33, 147},  // special voices have no group
        {2, 156, 33, 147},  // past the voice table
        {2, -1, 33, 147},
        {-1, 26, 33, 147},
        {10, 26, 33, 147},
        {9, 152, 33, 152},
        {9, 153, 33, 147},  // the stick kit has no group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set(" << c.group << ", " << c.voice << ")");
        SetUp();
        SelectionGroups::set(c.group, c.voice);
        EXPECT_EQ(SelectionGroups::get(2), c.expected2);
        EXPECT_EQ(SelectionGroups::get(9), c.expected9);
        EXPECT_EQ(SelectionGroups::get(1), 26);
    }
    for (int outside : {-1, 10, 12})
        EXPECT_EQ(SelectionGroups::get(outside), 0);
}

} // namespace
