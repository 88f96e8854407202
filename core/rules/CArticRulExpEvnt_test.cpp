#include "rules/CArticRulExpEvnt.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpLine.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulValCode.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace rultest;

namespace {

// Set 127 over a block with the notes prev (event 56), cur (57, the current note) and next
// (58); _val5 = 3.7, _str1 = "Vib3-g02.mid", _evnt2 follows _thisEvnt.Next.
struct ExpFixture : ::testing::Test {
    Model m;
    CArticRulSet set{nullptr, &m.wrk};
    CArticWrkEvnt* prev = nullptr;
    CArticWrkEvnt* cur = nullptr;
    CArticWrkEvnt* next = nullptr;
    CArticRulExpEvnt rec{&set, 1};

    void SetUp() override
    {
        set.SetSetNo(127);
        prev = m.Note(56, 0, 60);
        cur = m.Note(57, 480, 62);
        next = m.Note(58, 960, 64);
        set.SetWrkEvnt(cur);
        set.NewRulData(CArticRulDataTables::kVal, 5);
        set.GetDataVal(5)->SetData(3.7);
        set.NewRulData(CArticRulDataTables::kStr, 1);
        qv::ByteString text = "Vib3-g02.mid";
        set.GetDataStr(1)->SetData(&text);
        set.NewRulData(CArticRulDataTables::kEvnt, 2);
        set.GetDataEvnt(2)->SetDataEvnt(set.GetDataEvnt(), rul::kNavNext);
        set.NewRulData(CArticRulDataTables::kAry, 1);
        rec.SetExpEvntName("CArticExpDebug_i2");
    }

    CArticRulDataEvnt* This() { return set.GetDataEvnt(); }
    CArticRulDataVal* Val(int no) { return set.GetDataVal(no); }
};

} // namespace

TEST_F(ExpFixture, RendersTheArgumentsForTheCurrentNote)
{
    rec.SetRulElmList(List({Group({Ref(This(), rul::kNavSelf)}), Text("\"Pg\""), Ref(Val(5))}));
    EXPECT_EQ(rec.GetExpEvnt(), "CArticExpDebug_i2(1{:w57}, \"Pg\", 3)");

    // The same record follows the note bound now.
    set.SetWrkEvnt(next);
    EXPECT_EQ(rec.GetExpEvnt(), "CArticExpDebug_i2(1{:w58}, \"Pg\", 3)");
}

TEST_F(ExpFixture, ArgumentForms)
{
    cur->SetProb(127, 0.25);
    cur->SetOut(12, 1);
    struct Case {
        const char* written;
        std::function<CArticRulElm*()> make;
        const char* rendered;  // "" when the argument is left out
    };
    const Case cases[] = {
        {"_thisEvnt.Prob127", [&] { return Ref(This(), rul::kMemProb, 0, 1, 127); }, "0.250000000"},
        {"-_thisEvnt.Prob127", [&] { return Ref(This(), rul::kMemProb, 0, 0, 127); }, "-0.250000000"},
        {"-_val5 (2.5)", [&] { Val(5)->SetData(2.5); return Ref(Val(5), 0, 0, 0); }, "-2"},
        {"_thisEvnt.Time", [&] { return Ref(This(), rul::kMemTime); }, "480"},
        {"_thisEvnt.Key", [&] { return Ref(This(), rul::kMemKey); }, "62"},
        {"_thisEvnt.Cre12", [&] { return Ref(This(), rul::kMemCre, 0, 1, 12); }, "1"},
        {"_thisEvnt.Pre", [&] { return Ref(This(), rul::kNavPre); }, ":w56"},
        {"_evnt2 (following .Next)", [&] { return Ref(set.GetDataEvnt(2), rul::kNavSelf); }, ":w58"},
        {"_str1", [&] { return Ref(set.GetDataStr(1)); }, "Vib3-g02.mid"},
        {"_ary1 (empty)", [&] { return Ref(set.GetDataAry(1)); }, "0{}"},
        {"-12.9", [] { return Num(12.9, 0, 0); }, "-12"},
        {"NaN", [] { return Num(std::numeric_limits<double>::quiet_NaN()); }, "-2147483648"},
        {"1e10", [] { return Num(1e10); }, "2147483647"},
        {"_val5 with a member code", [&] { return Ref(Val(5), rul::kMemTime); }, ""},
        {"_thisEvnt without code", [&] { return Ref(This(), 0); }, ""},
    };
    for (const Case& c : cases) {
        rec.SetRulElmList(List({Num(1), c.make(), Num(2)}));
        const std::string expected = *c.rendered ? std::string("CArticExpDebug_i2(1, ") + c.rendered + ", 2)"
                                                 : std::string("CArticExpDebug_i2(1, 2)");
        EXPECT_EQ(rec.GetExpEvnt(), expected) << c.written;
    }
}

TEST_F(ExpFixture, MissingEventsAreLeftOutWithTheirSeparator)
{
    set.SetWrkEvnt(next);  // no note after it
    rec.SetRulElmList(List({Ref(set.GetDataEvnt(2), rul::kNavSelf), Group({Ref(This(), rul::kNavNext)}),
                            Ref(This(), rul::kNavSelf)}));
    EXPECT_EQ(rec.GetExpEvnt(), "CArticExpDebug_i2(1{}, :w58)");
    EXPECT_EQ(next->GetErr(127), 0);  // rendering records no error

    rec.SetExpEvntName("");
    EXPECT_EQ(rec.GetExpEvnt(), "");
}

TEST_F(ExpFixture, CreateFlagFollowsTheCondition)
{
    EXPECT_DOUBLE_EQ(rec.GetCreateFlag(), 1.0);
    set.NewRulData(CArticRulDataTables::kVal, 3);
    Val(3)->SetData(0.0);
    rec.SetRulDataVal(Val(3));
    EXPECT_DOUBLE_EQ(rec.GetCreateFlag(), 0.0);
    Val(3)->SetData(0.5);
    EXPECT_DOUBLE_EQ(rec.GetCreateFlag(), 0.5);
}

TEST_F(ExpFixture, SearchFlagMarksTheEventsOfTheArgumentsButNeverTheCurrentNote)
{
    CArticWrkEvnt* other = m.Note(59, 1440, 65);
    set.GetDataAry(1)->SetDataEvnt(0, other);
    set.GetDataAry(1)->SetDataEvnt(1, cur);
    rec.SetRulElmList(List({Group({Ref(This(), rul::kNavSelf), Ref(This(), rul::kNavPre)}), Ref(set.GetDataAry(1)),
                            Ref(Val(5))}));
    EXPECT_EQ(rec.SetSearchFlag(1), 0);
    EXPECT_EQ(cur->GetSearch(127), 0);
    EXPECT_EQ(prev->GetSearch(127), 1);
    EXPECT_EQ(other->GetSearch(127), 1);
    EXPECT_EQ(next->GetSearch(127), 0);

    EXPECT_EQ(rec.SetSearchFlag(0), 0);
    EXPECT_EQ(prev->GetSearch(127), 0);

    set.SetWrkEvnt(nullptr);
    EXPECT_EQ(rec.SetSearchFlag(1), 1);
    CArticRulExpEvnt orphan;
    EXPECT_EQ(orphan.SetSearchFlag(1), 1);
}

TEST_F(ExpFixture, FactsKeptInALoopFollowEveryChangeOfTheArguments)
{
    // Inside a rule loop the record keeps what its arguments mark and store; each change below
    // comes after the record answered for the list before it. The lists are made before the
    // loop: only the record's own drop tells of a replaced list.
    set.NewRulData(CArticRulDataTables::kVAry, 1);
    auto first = List({Group({Ref(This(), rul::kNavSelf)}), Ref(Val(5))});
    CArticRulElm* inner = first->GetHead()->GetRulElmList()->GetHead();
    auto second = List({Ref(set.GetDataEvnt(2), rul::kNavSelf)});
    auto third = List({Ref(set.GetDataEvnt(2), rul::kNavSelf)});
    CArticRulExpEvnt other{&set, 2};
    other.SetRulElmList(List({Ref(This(), rul::kNavSelf), Ref(set.GetDataVAry(1), CArticRulExpEvnt::kVAryOut)}));
    rec.SetRulElmList(std::move(first));

    const CArticRulValCode::Loop loop;
    const auto marked = [&] {
        for (CArticWrkEvnt* e : {prev, cur, next}) e->SetSearch(127, 0);
        EXPECT_EQ(rec.SetSearchFlag(1), 0);
        return std::vector<int>{prev->GetSearch(127), cur->GetSearch(127), next->GetSearch(127)};
    };
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(rec.RenderStoresCount());

    // An element changed in place.
    inner->SetDataType(rul::kNavPre);
    EXPECT_EQ(marked(), (std::vector<int>{1, 0, 0}));

    // A list replaced: the note read through another event variable that is not bound.
    rec.SetRulElmList(std::move(second));
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 1}));

    // A copy of another record, with an output array.
    rec = other;
    EXPECT_TRUE(rec.RenderStoresCount());
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 0}));

    // The note variable bound to another note than the set's current one.
    rec.SetRulElmList(std::move(third));
    EXPECT_EQ(marked(), (std::vector<int>{0, 0, 1}));
    set.GetDataEvnt(2)->SetEvnt(prev, 1);
    EXPECT_EQ(marked(), (std::vector<int>{1, 0, 0}));
}

// An array argument added to the record's list inside a rule loop (where lists never change, so
// nothing tells the record): the audit reports the kept facts, and nothing while the list stands.
TEST_F(ExpFixture, AuditReportsAnArgumentAddedBehindTheRecord)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        rec.SetRulElmList(List({Ref(This(), rul::kNavSelf), Ref(Val(5))}));
        auto array = std::unique_ptr<CArticRulElm>(Ref(set.GetDataAry(1)));  // made before the loop
        const CArticRulValCode::Loop loop;
        ASSERT_EQ(rec.SetSearchFlag(1), 0);  // the facts are kept: the note alone is marked
        qvtest::AuditCatch caught;
        if (changed) rec.GetRulElmList()->AddTail(array.release());
        for (int i = 0; i < 16; ++i) rec.SetSearchFlag(1);
        EXPECT_EQ(caught.Caught("CArticRulExpEvntFacts"), changed) << caught.Caches();
    }
}

TEST_F(ExpFixture, CopyKeepsNameArgumentsConditionAndFlagsButNotIdentity)
{
    rec.SetRulElmList(List({Group({Ref(This(), rul::kNavSelf)}), Ref(Val(5))}));
    rec.SetRulDataVal(Val(5));
    rec.SetSearched(0);
    rec.SetMstr(1);
    CArticRulExpEvnt copy(nullptr, 9);
    copy = rec;
    rec.SetRulElmList(List({}));
    EXPECT_EQ(copy.GetExpEvnt(), "CArticExpDebug_i2(1{:w57}, 3)");
    EXPECT_EQ(copy.GetRulDataVal(), Val(5));
    EXPECT_EQ(copy.GetSearched(), 0);
    EXPECT_EQ(copy.GetMstr(), 1);
    EXPECT_EQ(copy.GetRulSet(), nullptr);
    EXPECT_EQ(copy.GetEvntNo(), 9u);
}

TEST_F(ExpFixture, RenderedLineIsPlainExactlyWhenItsNameReadsAsOneToken)
{
    // The record keeps what its name gives the line; renaming and copying carry it along.
    rec.SetRulElmList(List({Group({Ref(This(), rul::kNavSelf)}), Ref(Val(5))}));
    CArticRulExpLine line;
    for (const char* name : {"CArticExpDurAbs", "E x", "E:x", "E\tx", "E{", "E", "", "CArticExpDebug_i2"}) {
        rec.SetExpEvntName(name);
        CArticRulExpEvnt copy(nullptr, 9);
        copy = rec;
        for (CArticRulExpEvnt* r : {&rec, &copy}) {
            r->Render(line);
            EXPECT_EQ(line.IsPlain(), *name && CArticRulExpLine::NameIsToken(name)) << name;
            CArticRulExpLine fresh;
            fresh.Start(name);
            fresh.OpenGroup(1);
            fresh.AddEvnt(57);
            fresh.CloseGroup();
            fresh.AddInt(3);
            EXPECT_EQ(line.IsPlain(), fresh.IsPlain()) << name;
        }
    }
}
