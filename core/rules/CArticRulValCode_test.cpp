#include "rules/CArticRulValCode.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>

using namespace rultest;

namespace {

std::uint64_t Bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A set numbered 7 with value variables 1 to 4, text variable 1, event variable 1 (unbound)
// and event variable 2 (bound to another note); _thisEvnt is a note with Prob and Out cells.
struct CodeFixture : ::testing::Test {
    CArticRulSet set;
    Notes notes;
    CArticWrkEvnt* note = nullptr;
    std::mt19937 rng{12};

    void SetUp() override
    {
        set.SetSetNo(7);
        note = notes.Make(57, 480, 60, 0x90, 97);
        note->SetGateTime(333);
        note->SetProb(7, 0.375);
        note->SetOut(7, 5);
        set.SetWrkEvnt(note);
        for (int i = 1; i <= 4; ++i) ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, i), 1);
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kStr, 1), 1);
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, 1), 1);
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, 2), 1);
        set.GetDataEvnt(2)->SetEvnt(notes.Make(58, 960, 65), 1);
    }

    CArticRulDataVal* Val(int no) { return set.GetDataVal(no); }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    char Sign() { return "\0+-*/"[Pick(5)]; }

    // One random operand: constants of every sort, value variables (some unreadable), event
    // members (bound, unbound, unreadable codes), a text variable and groups.
    CArticRulElm* Operand(int depth)
    {
        static const double kConsts[] = {0.0, -0.0, 1.0, 2.5, -3.0, 7.0, 1e300, 1e-300,
                                         std::numeric_limits<double>::infinity()};
        static const std::uint8_t kMembers[] = {rul::kMemTime, rul::kMemDur, rul::kMemKey, rul::kMemVelo,
                                                rul::kMemProb, rul::kMemCre, rul::kNavSelf, 99};
        const char op = Sign();
        const int plus = Pick(4) == 0 ? 0 : 1;
        switch (Pick(depth > 0 ? 6 : 5)) {
        case 0:
        case 1: return Num(kConsts[Pick(9)], op, plus);
        case 2: return Ref(Val(1 + Pick(4)), Pick(6) == 0 ? 3 : 0, op, plus);
        case 3: {
            CArticRulDataEvnt* evnts[] = {set.GetDataEvnt(), set.GetDataEvnt(1), set.GetDataEvnt(2)};
            return Ref(evnts[Pick(3)], kMembers[Pick(8)], op, plus, 7.0);
        }
        case 4: return Pick(3) == 0 ? Ref(set.GetDataStr(1), 0, op, plus) : Num(Pick(10), op, plus);
        default: {
            auto* group = new CArticRulElm();
            group->SetRulElmList(Expression(depth - 1));
            group->SetSign(Op(op));
            group->SetPlus(plus);
            return group;
        }
        }
    }

    std::unique_ptr<CArticRulElmList> Expression(int depth)
    {
        auto list = std::make_unique<CArticRulElmList>();
        const int count = Pick(5);
        for (int i = 0; i < count; ++i) list->AddTail(Operand(depth));
        return list;
    }

    // Reads every variable by the list walk, then twice inside a loop (the second pass runs the
    // codes the first built): each read in the loop answers the walk's value bit for bit and
    // computes as often. The number of reads checked.
    int ExpectLoopReadsAsWalk(const char* what, int round)
    {
        std::uint64_t walked[5] = {};
        std::uint64_t walkCounts[5] = {};
        for (int i = 1; i <= 4; ++i) {
            const std::uint64_t before = Val(i)->GetEvalCount();
            walked[i] = Bits(Val(i)->GetData());
            walkCounts[i] = Val(i)->GetEvalCount() - before;
        }
        const CArticRulValCode::Loop loop;
        EXPECT_TRUE(CArticRulValCode::InLoop());
        int checked = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 1; i <= 4; ++i) {
                const std::uint64_t before = Val(i)->GetEvalCount();
                EXPECT_EQ(Bits(Val(i)->GetData()), walked[i]) << what << " " << round << " val " << i;
                EXPECT_EQ(Val(i)->GetEvalCount() - before, walkCounts[i]) << what << " " << round << " val " << i;
                ++checked;
            }
        }
        return checked;
    }
};

} // namespace

// Random expressions over variables that read each other (cycles included): inside a loop the
// flat form gives every variable the list walk's value, bit for bit, and computes as often.
TEST_F(CodeFixture, AnswersAsTheListWalkBitForBit)
{
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        for (int i = 1; i <= 4; ++i) Val(i)->SetRulElmList(Expression(2));
        checked += ExpectLoopReadsAsWalk("round", round);
    }
    EXPECT_EQ(checked, 3200);
    EXPECT_FALSE(CArticRulValCode::InLoop());
}

// Expressions of plain operands only (constants, variables, members of bound and unbound event
// variables, leading minus, every operator), chained so that each reads the next: a read of any
// of them, and of one reading them through a group, answers and counts as the list walk, in the
// first pass and with the codes built.
TEST_F(CodeFixture, PlainExpressionsAnswerAsTheListWalk)
{
    CArticRulDataEvnt* self = set.GetDataEvnt();
    CArticRulDataEvnt* unbound = set.GetDataEvnt(1);
    CArticRulDataEvnt* other = set.GetDataEvnt(2);
    using Lists = std::function<void()>;
    const Lists cases[] = {
        [&] {
            Val(1)->SetRulElmList(List({Ref(Val(2), 0, '-'), Num(1)}));
            Val(2)->SetRulElmList(List({Ref(self, rul::kMemTime, '/'), Ref(Val(3))}));
            Val(3)->SetRulElmList(List({Ref(other, rul::kMemKey, '*', 0), Num(13, '+'), Ref(self, rul::kMemDur)}));
            Val(4)->SetRulElmList(List({Group({Ref(Val(1), 0, '+'), Num(2)}, '*'), Ref(Val(2))}));
        },
        [&] {
            Val(1)->SetRulElmList(List({Num(7, '*'), Ref(Val(2), 0, '+', 0), Ref(unbound, rul::kMemVelo, '-'),
                                        Ref(self, rul::kMemVelo)}));
            Val(2)->SetRulElmList(List({Ref(Val(3), 0, '/'), Num(0)}));
            Val(3)->SetData(4.0);
            Val(4)->SetRulElmList(List({Ref(Val(1), 0, '+'), Ref(Val(3))}));
        },
        [&] {
            Val(1)->SetRulElmList(List({Ref(Val(2))}));
            Val(2)->SetRulElmList(List({Ref(Val(3), 0, '+'), Ref(Val(4))}));
            Val(3)->SetRulElmList(List({Ref(self, rul::kMemKey, '-'), Ref(other, rul::kMemKey)}));
            Val(4)->SetRulElmList(List({}));
        },
        [&] {
            // Groups at every place: leading, negated, nested, after a minus, dividing by zero.
            Val(1)->SetRulElmList(List({Group({Ref(Val(2), 0, '*'), Num(3)}, '+'), Group({Ref(self, rul::kMemKey, '-'), Ref(Val(3))}, '*', 0),
                                        Num(2, '-'), Group({Group({Ref(Val(4), 0, '/'), Num(0)}, '+'), Num(1)})}));
            Val(2)->SetRulElmList(List({Num(5, '-'), Group({Ref(self, rul::kMemTime, '/'), Ref(Val(3), 0, '+'), Num(1)}, '*'), Num(-1)}));
            Val(3)->SetData(-0.0);
            Val(4)->SetRulElmList(List({Group({Num(1, '/'), Ref(Val(3))}, '-', 0), Ref(other, rul::kMemVelo)}));
        },
    };
    int round = 0;
    for (const Lists& lists : cases) {
        lists();
        ExpectLoopReadsAsWalk("case", ++round);
    }
}

// Every expression of two operands (constants, variables written or computed, members of bound
// and unbound event variables, a leading minus on either, every operator) answers and counts as
// the list walk: alone, followed by more operands, and as a group.
TEST_F(CodeFixture, TwoOperandFormsAnswerAsTheListWalk)
{
    CArticRulDataEvnt* self = set.GetDataEvnt();
    using Operand = std::function<CArticRulElm*(char, int)>;
    const Operand operands[] = {
        [](char op, int plus) { return Num(2.5, op, plus); },
        [&](char op, int plus) { return Ref(Val(3), 0, op, plus); },
        [&](char op, int plus) { return Ref(Val(4), 0, op, plus); },
        [&](char op, int plus) { return Ref(self, rul::kMemTime, op, plus); },
        [&](char op, int plus) { return Ref(self, rul::kMemDur, op, plus); },
        [&](char op, int plus) { return Ref(set.GetDataEvnt(2), rul::kMemKey, op, plus); },
        [&](char op, int plus) { return Ref(set.GetDataEvnt(1), rul::kMemVelo, op, plus); },
    };
    int checked = 0;
    for (const Operand& first : operands)
        for (const Operand& second : operands)
            for (const char op : {'\0', '+', '-', '*', '/'})
                for (int plus = 0; plus < 4; ++plus) {
                    Val(3)->SetData(-3.0);
                    Val(4)->SetRulElmList(List({Ref(self, rul::kMemVelo, '-'), Num(0.5)}));
                    Val(1)->SetRulElmList(List({first(op, plus & 1), second('+', plus >> 1)}));
                    if (plus % 2 == 0)
                        Val(2)->SetRulElmList(List({first(op, plus >> 1), second('*', 1), Num(2, '-'), Num(0.25)}));
                    else
                        Val(2)->SetRulElmList(List({Num(1, '-'), Group({first(op, 1), second('\0', plus >> 1)}, '*', 0), Num(2)}));
                    checked += ExpectLoopReadsAsWalk("pair", checked);
                }
    EXPECT_EQ(checked, 7 * 7 * 5 * 4 * 8);
}

// Every expression of one, three or four operands over a variable written, a variable computed,
// a constant and members of a bound and an unbound event variable (random operators and leading
// minus) answers and counts as the list walk: alone, followed by more operands, and as a group.
TEST_F(CodeFixture, ShortFormsAnswerAsTheListWalk)
{
    CArticRulDataEvnt* self = set.GetDataEvnt();
    using Operand = std::function<CArticRulElm*(char, int)>;
    const Operand operands[] = {
        [](char op, int plus) { return Num(-1.5, op, plus); },
        [&](char op, int plus) { return Ref(Val(3), 0, op, plus); },
        [&](char op, int plus) { return Ref(Val(4), 0, op, plus); },
        [&](char op, int plus) { return Ref(self, rul::kMemKey, op, plus); },
        [&](char op, int plus) { return Ref(set.GetDataEvnt(1), rul::kMemTime, op, plus); },
    };
    constexpr int kOperands = 5;
    int checked = 0;
    int round = 0;
    for (const int count : {1, 3, 4}) {
        int tuples = 1;
        for (int i = 0; i < count; ++i) tuples *= kOperands;
        for (int tuple = 0; tuple < tuples; ++tuple) {
            auto alone = std::make_unique<CArticRulElmList>();
            auto body = std::make_unique<CArticRulElmList>();
            for (int i = 0, rest = tuple; i < count; ++i, rest /= kOperands) {
                const char op = i + 1 < count ? Sign() : '\0';
                const int plus = Pick(3) == 0 ? 0 : 1;
                alone->AddTail(operands[rest % kOperands](op, plus));
                body->AddTail(operands[rest % kOperands](op, plus));
            }
            Val(3)->SetData(0.75 * (round % 5) - 1.0);
            Val(4)->SetRulElmList(List({Ref(self, rul::kMemVelo, '-'), Num(0.5)}));
            Val(1)->SetRulElmList(std::move(alone));
            if (round % 3 == 0) {
                body->GetTail()->SetSign(Op('-'));  // followed by more operands
                body->AddTail(Num(2));
                Val(2)->SetRulElmList(std::move(body));
            } else {
                auto* group = new CArticRulElm();
                group->SetRulElmList(std::move(body));
                group->SetSign(Op('*'));
                group->SetPlus(round % 2);
                Val(2)->SetRulElmList(List({Num(3, '-'), group, Num(2)}));
            }
            checked += ExpectLoopReadsAsWalk("form", ++round);
        }
    }
    EXPECT_EQ(checked, (5 + 125 + 625) * 8);
}

// Every way the expression or what it reads can change during a loop shows in the next read.
TEST_F(CodeFixture, ChangesDuringALoopShowInTheNextRead)
{
    CArticRulDataVal& v1 = *Val(1);
    CArticRulDataVal& v2 = *Val(2);
    const CArticRulValCode::Loop loop;
    v2.SetData(3.0);
    v1.SetRulElmList(List({Ref(&v2, 0, '+'), Num(1)}));
    EXPECT_EQ(v1.GetData(), 4.0);

    v2.SetData(10.0);  // a search step writes the variable read
    EXPECT_EQ(v1.GetData(), 11.0);

    v1.GetRulElmList()->GetTail()->SetData(5.0);  // an element edited in place
    EXPECT_EQ(v1.GetData(), 15.0);

    v1.SetRulElmList(List({Group({Num(2, '*'), Num(3)}, '+'), Num(1)}));  // a group of constants
    EXPECT_EQ(v1.GetData(), 7.0);
    v1.GetRulElmList()->GetHead()->GetRulElmList()->GetTail()->SetData(4.0);  // inside the group
    EXPECT_EQ(v1.GetData(), 9.0);
    v1.GetRulElmList()->GetHead()->SetPlus(0);
    EXPECT_EQ(v1.GetData(), -7.0);

    v1.SetRulElmList(List({Num(1, '+'), Num(1)}));
    EXPECT_EQ(v1.GetData(), 2.0);
    EXPECT_EQ(v1.ReplaceProb(20.0), 0);  // the first element becomes the constant
    EXPECT_EQ(v1.GetData(), 21.0);

    v1.SetRulElmList(List({Ref(set.GetDataEvnt(), rul::kMemKey, '*'), Ref(set.GetDataEvnt(), rul::kMemVelo)}));
    EXPECT_EQ(v1.GetData(), 60.0 * 97.0);
    note->SetPost1(61);  // the note changes
    EXPECT_EQ(v1.GetData(), 61.0 * 97.0);
    set.SetWrkEvnt(notes.Make(59, 1440, 70, 0x90, 10));  // the set moves to another note
    EXPECT_EQ(v1.GetData(), 700.0);
    set.GetDataEvnt()->SetDataEvnt(set.GetDataEvnt(2), rul::kNavSelf);  // the variable now follows another
    EXPECT_EQ(v1.GetData(), 65.0 * 100.0);

    *Val(3) = v1;  // a copy reads as the original
    EXPECT_EQ(Val(3)->GetData(), 6500.0);

    v2.SetData(1.0);
    v2.SetData(2.0);  // a write over a written value renews it in place
    v2.GetRulElmList()->GetHead()->SetSign(CArticRulElm::kSignAdd);  // the written element edited
    v2.SetData(3.0);  // no longer a plain constant: replaced by one
    ASSERT_EQ(v2.GetRulElmList()->GetCount(), 1);
    EXPECT_EQ(v2.GetRulElmList()->GetHead()->GetSign(), CArticRulElm::kSignNone);
    EXPECT_EQ(v2.GetData(), 3.0);
    v2.SetData(4.0);
    EXPECT_EQ(v2.GetRulElmList()->GetHead()->GetData(), 4.0);
}

// An operand appended to a variable's list inside a loop (where lists never change, so nothing
// drops its code): the audit reports the code, and nothing while the list stands.
TEST_F(CodeFixture, AuditReportsAnOperandAddedBehindTheVariable)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    CArticRulDataVal& v1 = *Val(1);
    Val(2)->SetData(3.0);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        v1.SetRulElmList(List({Ref(Val(2), 0, '+'), Num(1, '+')}));
        auto added = std::unique_ptr<CArticRulElm>(Num(5));  // made before the loop
        const CArticRulValCode::Loop loop;
        ASSERT_EQ(v1.GetData(), 4.0);  // builds the code
        qvtest::AuditCatch caught;
        if (changed) v1.GetRulElmList()->AddTail(added.release());
        for (int i = 0; i < 16; ++i) v1.GetData();
        EXPECT_EQ(caught.Caught("CArticRulValCode"), changed) << caught.Caches();
    }
}

// Reads that reach each variable once, then a list replaced during the loop so that a variable
// they reach comes back to the one read (and, in turn, reaches another twice): every read
// answers and counts as the list walk.
TEST_F(CodeFixture, AListThatClosesACycleDuringALoopReadsAsTheWalk)
{
    CArticRulDataVal& v1 = *Val(1);
    CArticRulDataVal& v2 = *Val(2);
    CArticRulDataVal& v3 = *Val(3);
    CArticRulDataVal& v4 = *Val(4);
    v4.SetData(2.0);
    v3.SetRulElmList(List({Ref(&v4, 0, '*'), Num(5)}));
    v1.SetRulElmList(List({Ref(&v3, 0, '+'), Ref(&v2, 0, '+'), Num(1)}));
    // Only _val2 changes, to a list made before (no element edit): the codes of the others stay.
    const auto made = [&](int stage) {
        return stage == 0 ? List({Num(7)}) : stage == 1 ? List({Ref(&v1, 0, '+'), Num(7)}) : List({Ref(&v3, 0, '-'), Ref(&v4)});
    };
    const auto lists = [&](int stage) { v2.SetRulElmList(made(stage)); };
    for (int stage = 1; stage <= 2; ++stage) {
        lists(stage);
        double walked[5] = {};
        std::uint64_t walkCounts[5] = {};
        for (int i = 1; i <= 4; ++i) {
            const std::uint64_t before = Val(i)->GetEvalCount();
            walked[i] = Val(i)->GetData();
            walkCounts[i] = Val(i)->GetEvalCount() - before;
        }
        lists(0);
        std::unique_ptr<CArticRulElmList> next = made(stage);
        const CArticRulValCode::Loop loop;
        for (int i = 1; i <= 4; ++i) Val(i)->GetData();  // the codes of the tree
        v2.SetRulElmList(std::move(next));
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 1; i <= 4; ++i) {
                const std::uint64_t before = Val(i)->GetEvalCount();
                EXPECT_EQ(Val(i)->GetData(), walked[i]) << "stage " << stage << " val " << i;
                EXPECT_EQ(Val(i)->GetEvalCount() - before, walkCounts[i]) << "stage " << stage << " val " << i;
            }
        }
    }
}

// The rule model may be shared: an element changed on another thread, inside no loop of its
// own, shows in the next read of a loop running here.
TEST_F(CodeFixture, AChangeMadeOnAnotherThreadShowsInTheLoop)
{
    CArticRulDataVal& v1 = *Val(1);
    v1.SetRulElmList(List({Num(2, '+'), Num(3)}));
    const CArticRulValCode::Loop loop;
    EXPECT_EQ(v1.GetData(), 5.0);
    std::thread other([&] { v1.GetRulElmList()->GetTail()->SetData(30.0); });
    other.join();
    EXPECT_EQ(v1.GetData(), 32.0);
}

// A list changed with no setter (as only loading does) is read as it is once the loop that
// built the code has ended.
TEST_F(CodeFixture, ACodeServesOnlyTheLoopThatBuiltIt)
{
    CArticRulDataVal& v1 = *Val(1);
    v1.SetRulElmList(List({Num(2, '+'), Num(3, '+')}));
    {
        const CArticRulValCode::Loop loop;
        EXPECT_EQ(v1.GetData(), 5.0);
        {
            const CArticRulValCode::Loop nested;  // a loop inside another is the same loop
            EXPECT_EQ(v1.GetData(), 5.0);
        }
        EXPECT_TRUE(CArticRulValCode::InLoop());
    }
    EXPECT_FALSE(CArticRulValCode::InLoop());
    const std::uint64_t stamp = CArticRulElm::GetEditStamp();
    v1.GetRulElmList()->AddTail(new CArticRulElm(10.0));
    EXPECT_EQ(CArticRulElm::GetEditStamp(), stamp);  // making an element is no edit
    EXPECT_EQ(v1.GetData(), 15.0);
    // A written variable whose list grew between loops is written as a new list.
    CArticRulDataVal& v2 = *Val(2);
    {
        const CArticRulValCode::Loop first;
        v2.SetData(1.0);
        v2.SetData(2.0);
    }
    v2.GetRulElmList()->AddTail(new CArticRulElm(10.0));
    {
        const CArticRulValCode::Loop next;
        v2.SetData(3.0);
        EXPECT_EQ(v2.GetRulElmList()->GetCount(), 1);
        EXPECT_EQ(v2.GetData(), 3.0);
    }
    EXPECT_EQ(v2.GetData(), 3.0);
    const CArticRulValCode::Loop loop;
    EXPECT_EQ(v1.GetData(), 15.0);
}

// A value written over a list that holds just a plain constant keeps that element; any other
// list becomes one plain constant. Either way the variable, and a variable that reads it, answer
// the written value in a loop and in the walk after it.
TEST_F(CodeFixture, WrittenValueReusesOnlyAPlainConstant)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CArticRulElmList>()> list;
        bool reused;
    };
    CArticRulDataVal& v1 = *Val(1);
    CArticRulDataVal& v2 = *Val(2);
    const Case cases[] = {
        {"empty", [] { return List({}); }, false},
        {"plain constant", [] { return List({Num(3)}); }, true},
        {"negated constant", [] { return List({Num(3, '\0', 0)}); }, false},
        {"constant with an operator", [] { return List({Num(3, '+')}); }, false},
        {"text", [] { return List({Text("\"a\"")}); }, false},
        {"variable", [&] { return List({Ref(Val(3))}); }, false},
        {"member", [&] { return List({Ref(set.GetDataEvnt(), rul::kMemKey)}); }, false},
        {"group", [] { return List({Group({Num(3)})}); }, false},
        {"two constants", [] { return List({Num(3, '+'), Num(4)}); }, false},
    };
    for (const Case& c : cases) {
        v2.SetRulElmList(List({Ref(&v1, 0, '+'), Num(1)}));
        v1.SetRulElmList(c.list());
        const CArticRulElm* before = v1.GetRulElmList()->IsEmpty() ? nullptr : v1.GetRulElmList()->GetHead();
        {
            const CArticRulValCode::Loop loop;
            EXPECT_NE(v2.GetData(), 9.5) << c.what;  // both codes built before the write
            v1.SetData(8.5);
            EXPECT_EQ(v1.GetData(), 8.5) << c.what;
            EXPECT_EQ(v2.GetData(), 9.5) << c.what;
            v1.Write(6.0);  // as a step writes its output
            EXPECT_EQ(v1.GetData(), 6.0) << c.what;
            EXPECT_EQ(v2.GetData(), 7.0) << c.what;
            v1.SetData(-2.0);
            EXPECT_EQ(v2.GetData(), -1.0) << c.what;
        }
        EXPECT_EQ(v1.GetData(), -2.0) << c.what;
        ASSERT_EQ(v1.GetRulElmList()->GetCount(), 1) << c.what;
        const CArticRulElm* elm = v1.GetRulElmList()->GetHead();
        if (c.reused) {
            EXPECT_EQ(elm, before) << c.what;  // (a new one may take a freed address)
        }
        EXPECT_EQ(elm->GetRulData(), nullptr) << c.what;
        EXPECT_EQ(elm->GetRulElmList(), nullptr) << c.what;
        EXPECT_EQ(elm->GetSign(), CArticRulElm::kSignNone) << c.what;
        EXPECT_EQ(elm->GetPlus(), 1) << c.what;
        EXPECT_EQ(elm->GetDataType(), 0) << c.what;
        EXPECT_TRUE(elm->GetStrData().empty()) << c.what;
    }
}
