#include "search/CArticSrchShape.h"

#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "search/CArticSrchCalc.h"
#include "search/CArticSrchVal.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace rultest;

namespace {

// Adds an input and an output on top of CArticSrchCalc's I1, O1.
class TwoByTwo : public CArticSrchShape<CArticSrchCalc, 1, 1> {
public:
    using CArticSrchShape::CArticSrchShape;
};

// Takes only the first input and the output of CArticSrchVal.
class Narrowed : public CArticSrchVal {
public:
    Narrowed(CArticRulSet* set, std::uint32_t no, const CArticRulElm* i1, const CArticRulElm* o1)
        : CArticSrchVal(set, no, i1, nullptr, o1)
    {
        SetInNum(1);
    }
};

// The constants of the elements of a list, in order.
std::vector<double> Constants(CArticSrchEvnt& step)
{
    CArticSrchEvnt::RulElmPtrList list;
    step.GetRulElmList(&list);
    std::vector<double> out;
    for (CArticRulElm* elm : list) out.push_back(elm ? elm->GetData() : -1.0);
    return out;
}

} // namespace

TEST(CArticSrchShape, StackedElementsTakeTheirPlacesInLineOrder)
{
    CArticRulSet set;
    std::unique_ptr<CArticRulElm> a(Num(1)), b(Num(2)), c(Num(3)), d(Num(4));
    // Line order: the base's input, the own input, the base's output, the own output.
    TwoByTwo step(&set, 7, a.get(), b.get(), c.get(), d.get());
    EXPECT_EQ(step.GetInNum(), 2);
    EXPECT_EQ(step.GetOutNum(), 2);
    EXPECT_EQ(step.GetEvntNo(), 7u);
    EXPECT_DOUBLE_EQ(step.GetRulElmI1()->GetData(), 1.0);
    EXPECT_DOUBLE_EQ(step.GetRulElmI2()->GetData(), 2.0);
    EXPECT_DOUBLE_EQ(step.GetRulElmO1()->GetData(), 3.0);
    EXPECT_DOUBLE_EQ(step.GetRulElmO2()->GetData(), 4.0);
    EXPECT_NE(step.GetRulElmI1(), a.get());  // the step's own copies
    CArticRulElm* out = nullptr;
    EXPECT_EQ(step.GetRulElmO2(&out), 1);
    EXPECT_EQ(out, step.GetRulElmO2());
    EXPECT_EQ(Constants(step), (std::vector<double>{1, 2, 3, 4}));

    // CArticSrchValCmp adds its tolerance as I3 behind CArticSrchVal's inputs.
    CArticSrchValCmp cmp(&set, 1, a.get(), b.get(), c.get(), d.get());
    EXPECT_EQ(cmp.GetInNum(), 3);
    EXPECT_EQ(cmp.GetOutNum(), 1);
    EXPECT_DOUBLE_EQ(cmp.GetRulElmI3()->GetData(), 3.0);
    EXPECT_DOUBLE_EQ(cmp.GetRulElmO1()->GetData(), 4.0);
    EXPECT_EQ(Constants(cmp), (std::vector<double>{1, 2, 3, 4}));
}

TEST(CArticSrchShape, AssignmentCopiesCountsAndContentsAndSettersCopy)
{
    CArticRulSet set;
    std::unique_ptr<CArticRulElm> a(Num(1)), b(Num(2)), c(Num(3)), d(Num(4));
    TwoByTwo src(&set, 1, a.get(), b.get(), c.get(), d.get());
    TwoByTwo dst(nullptr, 9, nullptr, nullptr, nullptr, nullptr);  // built from nothing
    EXPECT_EQ(Constants(dst), (std::vector<double>{0, 0, 0, 0}));
    dst.SetInNum(0);
    dst = src;
    EXPECT_EQ(dst.GetEvntNo(), 9u);
    EXPECT_EQ(dst.GetRulSet(), nullptr);
    EXPECT_EQ(dst.GetInNum(), 2);
    EXPECT_EQ(Constants(dst), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_NE(dst.GetRulElmI2(), src.GetRulElmI2());

    std::unique_ptr<CArticRulElm> e(Num(5));
    dst.SetRulElmO1(e.get());
    dst.SetRulElmI2(nullptr);  // nothing to copy
    EXPECT_EQ(Constants(dst), (std::vector<double>{1, 2, 5, 4}));
}

TEST(CArticSrchShape, ANarrowedStepListsOnlyItsOwnArguments)
{
    CArticRulSet set;
    std::unique_ptr<CArticRulElm> a(Num(1)), o(Num(8));
    Narrowed step(&set, 2, a.get(), o.get());
    EXPECT_EQ(step.GetInNum(), 1);
    EXPECT_EQ(step.GetOutNum(), 1);
    EXPECT_EQ(Constants(step), (std::vector<double>{1, 8}));
    CArticSrchEvnt::RulElmPtrList outs;
    step.GetOutRulElmList(&outs);
    ASSERT_EQ(outs.GetCount(), 1);
    EXPECT_EQ(outs.GetHead(), step.GetRulElmO1());
}
