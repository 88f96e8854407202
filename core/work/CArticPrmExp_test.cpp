/*
 * Checks which parts a fresh record starts with and what copy assignment does to each of them. The
 * two helpers keep the tests short: one flattens the record's lines into a vector so that they
 * compare in one step, the other builds a one-byte buffer whose value shows which record it came
 * from.
 */
#include "work/CArticPrmExp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CArticPrmExp& r)
{
    std::vector<std::string> out;
    // A record without a line list gives the same empty vector as one whose list is empty.
    if (r.GetExpStr())
        for (const auto& l : *r.GetExpStr()) out.push_back(l);
    return out;
}

std::unique_ptr<CTolvanPrm> Buffer(std::uint8_t byte)
{
    auto p = std::make_unique<CTolvanPrm>();
    p->Alloc(1);
    p->CopyData(0, 1, &byte);
    return p;
}

} // namespace

TEST(CArticPrmExp, NewRecordHasEmptyParts)
{
    CArticPrmExp r;
    ASSERT_NE(r.GetTolvanPrm(), nullptr);
    EXPECT_EQ(r.GetTolvanPrm()->GetLength(), 0u);
    ASSERT_NE(r.GetExpStr(), nullptr);
    EXPECT_TRUE(r.GetExpStr()->IsEmpty());
    ASSERT_NE(r.GetRel(), nullptr);
    EXPECT_TRUE(r.GetRel()->empty());
    EXPECT_STREQ(r.GetRuntimeClassName(), "CArticPrmExp");
}

TEST(CArticPrmExp, CopyAssignment)
{
    CArticPrmExp src;
    src.SetTolvanPrm(Buffer(7));
    src.AddExpStr("a");
    src.AddExpStr("b");

    CArticPrmExp dst;
    dst.SetTolvanPrm(Buffer(1));
    dst.AddExpStr("old");
    dst = src;
    ASSERT_NE(dst.GetTolvanPrm(), nullptr);
    // Different pointers with the same byte 7 show a deep copy: each record keeps its own buffer.
    EXPECT_NE(dst.GetTolvanPrm(), src.GetTolvanPrm());
    EXPECT_EQ(dst.GetTolvanPrm()->GetData()[0], 7);
    EXPECT_EQ(Lines(dst), (std::vector<std::string>{"a", "b"}));
    // A new record has this part, but an assigned one has null here, so code that uses it after a
    // copy must check first.
    EXPECT_EQ(dst.GetRel(), nullptr);

    // A source without buffer keeps the target's buffer and still replaces its lines.
    CArticPrmExp bare;
    bare.SetTolvanPrm(nullptr);
    EXPECT_EQ(bare.GetTolvanPrm(), nullptr);
    bare.AddExpStr("c");
    dst = bare;
    ASSERT_NE(dst.GetTolvanPrm(), nullptr);
    EXPECT_EQ(dst.GetTolvanPrm()->GetData()[0], 7);
    EXPECT_EQ(Lines(dst), (std::vector<std::string>{"c"}));
}
