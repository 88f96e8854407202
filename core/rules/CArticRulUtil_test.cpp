/*
 * Checks the rule-script utilities against tables of worked tokens and short scripts. Operand
 * tests split a token with DivParam and feed the parts to GetArgType, with a fake variable table
 * standing in for a rule unit. Unit tests look at both lists after a call, because the functions
 * move lines out of the script rather than copy them. The include tests build a small library
 * folder on disk and point the global library path at it while each one runs.
 */
#include "rules/CArticRulUtil.h"

#include "base/TextFile.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulOperandMemo.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <utility>

namespace {

// The outputs of one DivParam call. token is kept as the call leaves it, since DivParam may
// rewrite its input.
struct Split {
    int result;
    CExString token;
    CExString name;
    int number;
    CExString member;
    int memberNo;
    double value;
    CExString text;
    int cls;
};

// The struct starts zeroed, so a -1 expected in number or memberNo proves that DivParam wrote it
// itself and did not leave the caller's value standing.
Split Div(const char* token)
{
    Split s{};
    s.token = token;
    s.result = CArticRulUtil::DivParam(s.token, s.name, s.number, s.member, s.memberNo, s.value,
                                       s.text, s.cls);
    return s;
}

// A unit's variables, by kind and number; refuses negative numbers as the real tables do.
class FakeTables : public CArticRulDataTables {
public:
    // Puts a variable in place without raising created, which therefore counts only what
    // GetArgType made through NewRulData.
    void Add(Kind kind, int number) { vars_[{kind, number}] = 1; }
    int HasRulData(Kind kind, int number) const override { return vars_.count({kind, number}) ? 1 : 0; }
    int NewRulData(Kind kind, int number) override
    {
        // A refusal stores nothing and leaves created alone. A token without a number, such as
        // "&_val", arrives here with -1 and is refused by the first condition.
        if (number < 0 || vars_.count({kind, number})) return 0;
        vars_[{kind, number}] = 1;
        ++created;
        return 1;
    }
    int created = 0;

private:
    // Only the presence of a key matters; the mapped 1 is never read.
    std::map<std::pair<Kind, int>, int> vars_;
};

// DivParam then GetArgType, as the argument checks run them.
int TypeOf(CArticRulDataTables* set, const char* token, int create = 0, int* result = nullptr)
{
    // Tokens passed here must be well formed, or the check below fails. type starts at -1, which
    // no table expects, so a call that forgets to set the type shows up.
    Split s = Div(token);
    EXPECT_EQ(s.result, 0) << token;
    int type = -1;
    const int r = CArticRulUtil::GetArgType(set, s.name, s.number, s.member, s.memberNo, s.value,
                                            s.text, s.cls, create, type);
    if (result) *result = r;
    return type;
}

} // namespace

TEST(CArticRulUtilDivParam, WorkedTable)
{
    // The class column is 1 for a token without a leading underscore, 2 for "_name" and 4 for
    // "&_name"; -1 means no number. "$776" is hexadecimal: 7*256 + 7*16 + 6 = 1910. Numbers after
    // a name with a leading zero are octal, so "_val010" is 8, while the plain constant "007" is
    // decimal 7. The failing "_evnt2.Prob" still delivers its name, number and member.
    struct Row {
        const char* token;
        int result, cls;
        const char* name;
        int number;
        const char* member;
        int memberNo;
        double value;
        const char* text;
    } rows[] = {
        {"_val12", 0, 2, "val", 12, "", -1, 0, ""},
        {"&_val2", 0, 4, "val", 2, "", -1, 0, ""},
        {"_thisEvnt", 0, 2, "thisEvnt", -1, "", -1, 0, ""},
        {"_evnt2.Time", 0, 2, "evnt", 2, "Time", -1, 0, ""},
        {"_evnt1.Prob35", 0, 2, "evnt", 1, "Prob", 35, 0, ""},
        {"_thisEvnt.Prob127", 0, 2, "thisEvnt", -1, "Prob", 127, 0, ""},
        {"_evnt1.WrkPre", 0, 2, "evnt", 1, "WrkPre", -1, 0, ""},
        {"0.16", 0, 1, "", -1, "", -1, 0.16, ""},
        {"-1", 0, 1, "", -1, "", -1, -1, ""},
        {"$776", 0, 1, "", -1, "", -1, 1910, ""},
        {"\"Pg\"", 0, 1, "", -1, "", -1, 0, "\"Pg\""},
        {"dir1", 0, 1, "dir", 1, "", -1, 0, ""},
        {"_evnt2.Prob", 1, 2, "evnt", 2, "Prob", -1, 0, ""},
        // further forms of the language
        {"1.00", 0, 1, "", -1, "", -1, 1.0, ""},
        {".5", 0, 1, "", -1, "", -1, 0.5, ""},
        {"1e3", 0, 1, "1e", 3, "", -1, 0, ""},               // no exponent notation
        {"_val010", 0, 2, "val", 8, "", -1, 0, ""},          // octal
        {"_evnt1.Cre010", 0, 2, "evnt", 1, "Cre", 8, 0, ""},
        {"_thisEvnt1.Time", 0, 2, "thisEvnt", 1, "Time", -1, 0, ""},
        {"val7", 0, 1, "val", 7, "", -1, 0, ""},
        {"&_vary3", 0, 4, "vary", 3, "", -1, 0, ""},
        {"Vib3-g02.mid/x", 0, 1, "", -1, "", -1, 0, "Vib3-g02.mid/x"},
        {"\"Key\"12", 0, 1, "", -1, "", -1, 0, "\"Key\""},
        {"_val100000", 0, 2, "val", 100000, "", -1, 0, ""},
        // whole numbers, short and long, read as strtod reads them
        {"007", 0, 1, "", -1, "", -1, 7, ""},
        {"+5", 0, 1, "", -1, "", -1, 5, ""},
        {"123456789012345", 0, 1, "", -1, "", -1, 123456789012345.0, ""},
        {"-99999999999999999999", 0, 1, "", -1, "", -1, -1e20, ""},
    };
    // Minus zero compares equal to zero, so the table below could not tell them apart; only the
    // sign bit shows that the sign survived the conversion.
    EXPECT_TRUE(std::signbit(Div("-0").value));
    for (const Row& r : rows) {
        const Split s = Div(r.token);
        EXPECT_EQ(s.result, r.result) << r.token;
        EXPECT_EQ(s.cls, r.cls) << r.token;
        EXPECT_EQ(s.name, r.name) << r.token;
        EXPECT_EQ(s.number, r.number) << r.token;
        EXPECT_EQ(s.member, r.member) << r.token;
        EXPECT_EQ(s.memberNo, r.memberNo) << r.token;
        EXPECT_DOUBLE_EQ(s.value, r.value) << r.token;
        EXPECT_EQ(s.text, r.text) << r.token;
    }
}

TEST(CArticRulUtilDivParam, RewritesTheTokenOfAMember)
{
    // A member reference with a number after its name is cut down to name and number and loses its
    // underscore. "_thisEvnt.Prob127" has no such number, so only the 127 goes. A caller that
    // needs the operand as written must keep its own copy before the call.
    EXPECT_EQ(Div("_evnt2.Time").token, "evnt2");
    EXPECT_EQ(Div("_evnt1.Prob35").token, "evnt1");
    EXPECT_EQ(Div("_thisEvnt.Prob127").token, "_thisEvnt.Prob");
    EXPECT_EQ(Div("_val12").token, "_val12");
}

TEST(CArticRulUtilDivParam, MalformedTokens)
{
    // The bound is inclusive: 100000 passes in the worked table, 100001 fails here, for variable
    // and member numbers alike. 4294967295 matters because it would become -1 if squeezed into 32
    // bits, and -1 is the mark for "no number".
    const char* tokens[] = {
        "",             // empty
        "__val1",       // two leading underscores
        "&val1",        // ampersand without underscore
        "&__val1",      // ampersand and two underscores
        "&_&val1",
        "_",            // lone underscore
        "&_",
        "$",            // lone dollar sign
        "$12G",
        "_val08",       // 8 is no octal digit
        "_val-1",       // negative number
        "1-2",
        "_evnt2.Cre",   // Cre without rule-set number
        "thisEvnt.Prob",  // also without underscore
        "evnt1.Cre",
        "_val100001",   // above the number bound
        "_val99999999999",
        "_evnt1.Prob100001",
        "_evnt1.Prob4294967295",
    };
    for (const char* t : tokens) EXPECT_EQ(Div(t).result, 1) << t;
}

// A token classified again, from memory elsewhere, gives what its first classification gave,
// its parts lying in the new token; a failure is kept as one; tokens that share a memo slot or
// too long for one are classified afresh.
TEST(CArticRulUtilClassify, KeptClassificationsMatchFreshOnes)
{
    const char* tokens[] = {"_thisEvnt", "&_val12", "_evnt2.Prob35", "thisEvnt.Key", "47", "-3.25", "$1F",
                            "\"a/b\"", "_val1", "_val12", "&_val21", "__val1", "_evnt2.Cre", "_val100001",
                            "_evnt1.Prob4294967295", "_aVeryLongOperandName123.Member45", "1.5", "_str3"};
    using Parts = CArticRulUtil::Parts;
    // Gives the position of a part inside the string it was cut from, or -1 for a view without
    // data. Comparing positions as well as contents catches a part that still points into an
    // earlier token with the same text.
    const auto offset = [](std::string_view part, const std::string& in) {
        return part.data() ? part.data() - in.data() : -1;
    };
    // Empties this thread's memo, so the first round does not depend on tests that ran before; the
    // later rounds can then meet entries left by earlier ones.
    CArticRulOperandMemo::ForThread().Clear();
    for (int round = 0; round < 3; ++round)
        for (const char* t : tokens) {
            SCOPED_TRACE(t);
            // The two leading blanks put the token at position 2, so a part measured from the
            // wrong start gives a different offset.
            const std::string text = std::string("  ") + t;  // each round from memory of its own
            const std::string_view token = std::string_view(text).substr(2);
            Parts kept;
            const int result = CArticRulUtil::Classify(token, kept);
            Parts fresh;
            // ClassifyText bypasses the memo and serves as the reference. Malformed tokens such as
            // "__val1" go through the same comparison, so the parts of a failure must match too.
            EXPECT_EQ(result, CArticRulUtil::ClassifyText(token, fresh));
            for (const auto& [a, b] : {std::pair(kept.token, fresh.token), std::pair(kept.name, fresh.name),
                                       std::pair(kept.member, fresh.member), std::pair(kept.text, fresh.text)}) {
                EXPECT_EQ(a, b);
                EXPECT_EQ(offset(a, text), offset(b, text));
            }
            EXPECT_EQ(kept.number, fresh.number);
            EXPECT_EQ(kept.memberNo, fresh.memberNo);
            EXPECT_EQ(kept.cls, fresh.cls);
            EXPECT_EQ(std::signbit(kept.value), std::signbit(fresh.value));
            EXPECT_EQ(kept.value, fresh.value);
        }
}

TEST(CArticRulUtilDivParam, MemberNumber)
{
    // 99 in the memberNo column means untouched. GetMemberNum applies no bound of 100000: larger
    // values are cut off and saturate at 2147483647. 4294967297 is 2^32 + 1 and would turn into 1
    // if the upper bits were simply dropped. "Prob08" is not valid octal, so the token stays
    // whole.
    struct Row {
        const char* token;
        int result;
        int memberNo;
        const char* after;
    } rows[] = {
        {"_evnt1.Prob35", 1, 35, "_evnt1.Prob"},
        {"_evnt1.Prob010", 1, 8, "_evnt1.Prob"},
        {"_evnt1.Prob08", 0, 99, "_evnt1.Prob08"},  // not readable: unchanged
        {"_evnt1.Prob2147483647", 1, 2147483647, "_evnt1.Prob"},
        {"_evnt1.Prob2147483648", 1, 2147483647, "_evnt1.Prob"},  // 32-bit strtol saturates
        {"_evnt1.Prob4294967297", 1, 2147483647, "_evnt1.Prob"},
        {"1.5", 0, -1, "1.5"},                      // a number, not a member
        {"_evnt1.Time", 0, 99, "_evnt1.Time"},
        {"_val12", 0, 99, "_val12"},                // no point
        {".5", 0, 99, ".5"},                        // point in first place only
        {"", 0, 99, ""},
    };
    for (const Row& r : rows) {
        CExString token = r.token;
        // A start value that no row could produce by parsing, which separates "left alone" from
        // the -1 stored for a decimal number such as "1.5".
        int memberNo = 99;
        EXPECT_EQ(CArticRulUtil::GetMemberNum(token, memberNo), r.result) << r.token;
        EXPECT_EQ(memberNo, r.memberNo) << r.token;
        EXPECT_EQ(token, r.after) << r.token;
    }
}

TEST(CArticRulUtilGetArgType, ConstantsWithoutRuleSet)
{
    // Without a set, only numbers and texts get a type. "dir1" splits into a name and a number, so
    // it is not a constant and ends at 0, just like a variable reference.
    EXPECT_EQ(TypeOf(nullptr, "0.16"), rul::kArgNum);
    EXPECT_EQ(TypeOf(nullptr, "$776"), rul::kArgNum);
    EXPECT_EQ(TypeOf(nullptr, "\"Pg\""), rul::kArgText);
    EXPECT_EQ(TypeOf(nullptr, "a/b"), rul::kArgText);
    EXPECT_EQ(TypeOf(nullptr, "dir1"), 0);
    EXPECT_EQ(TypeOf(nullptr, "_thisEvnt"), 0);
    int result = -1;
    EXPECT_EQ(TypeOf(nullptr, "&_val1", 1, &result), 0);
    // The create flag has no effect without a set: there is no table to define the variable in,
    // and that is not reported as a second definition.
    EXPECT_EQ(result, 0);
}

TEST(CArticRulUtilGetArgType, ReadsOfTheUnitsVariables)
{
    // Each kind holds a different number, so a lookup in the wrong table is noticed: "_ary1" must
    // give 0 although string 1 exists. Events are typed without asking the tables, which is why
    // "_evnt9" gives 2048 here. Members that lead to another event keep 2048, members that yield a
    // value give 4096, and a member on a non-event, as in "_val12.Time", gives 0.
    FakeTables set;
    set.Add(CArticRulDataTables::kVal, 12);
    set.Add(CArticRulDataTables::kStr, 1);
    set.Add(CArticRulDataTables::kAry, 2);
    set.Add(CArticRulDataTables::kVAry, 3);
    struct Row {
        const char* token;
        int type;
    } rows[] = {
        {"_val12", 4},       {"_val13", 0},            {"_str1", 32},         {"_str2", 0},
        {"_ary2", 128},      {"_ary1", 0},             {"_vary3", 512},       {"_vary1", 0},
        {"_thisEvnt", 2048}, {"_evnt9", 2048},         {"_evnt1.Next", 2048}, {"_evnt1.Pre", 2048},
        {"_evnt1.WrkNext", 2048}, {"_evnt1.WrkPre", 2048}, {"_evnt1.AllNext", 2048},
        {"_thisEvnt.AllPre", 2048},
        {"_thisEvnt.Time", 4096}, {"_evnt1.Dur", 4096},   {"_evnt1.Key", 4096},  {"_evnt1.Velo", 4096},
        {"_evnt1.Gen", 4096}, {"_evnt1.Fng", 4096},      {"_evnt1.Pos", 4096},  {"_evnt1.Cho", 4096},
        {"_evnt1.Prob35", 4096}, {"_evnt1.Cre3", 4096},
        {"_evnt1.Note", 0},  {"_val12.Time", 0},       {"_exv1", 0},          {"_foo1", 0},
        {"val12", 0},        {"12", 1},                {"\"x\"", 2},
    };
    for (const Row& r : rows) EXPECT_EQ(TypeOf(&set, r.token), r.type) << r.token;
    // Reading an undefined variable gives type 0 and must not define it.
    EXPECT_EQ(set.created, 0);
}

TEST(CArticRulUtilGetArgType, OutputsAndTheirFirstMention)
{
    // Output bits differ from the read bits of the same variable: "_val2" would read as 4 where
    // "&_val2" gives 8, and an event goes from 2048 to 8192. This lets a mask accept one direction
    // and reject the other.
    struct Row {
        const char* token;
        int type;
        CArticRulDataTables::Kind kind;
        int number;
    } rows[] = {
        {"&_val2", 8, CArticRulDataTables::kVal, 2},
        {"&_evnt1", 8192, CArticRulDataTables::kEvnt, 1},
        {"&_str3", 64, CArticRulDataTables::kStr, 3},
        {"&_ary4", 256, CArticRulDataTables::kAry, 4},
        {"&_vary5", 1024, CArticRulDataTables::kVAry, 5},
    };
    for (const Row& r : rows) {
        // Every row needs a set of its own, otherwise created would carry over and the count of 1
        // at the end would not hold.
        FakeTables set;
        int result = -1;
        // Without the create flag nothing is made.
        EXPECT_EQ(TypeOf(&set, r.token, 0, &result), r.type) << r.token;
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(set.HasRulData(r.kind, r.number));
        // The first mention defines the variable, a second one is a second definition.
        EXPECT_EQ(TypeOf(&set, r.token, 1, &result), r.type) << r.token;
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(set.HasRulData(r.kind, r.number));
        EXPECT_EQ(TypeOf(&set, r.token, 1, &result), r.type) << r.token;
        // The type is still delivered along with the 1, so a caller has to look at the result to
        // notice a second definition.
        EXPECT_EQ(result, 1) << r.token;
        EXPECT_EQ(set.created, 1);
    }

    FakeTables set;
    int result = -1;
    EXPECT_EQ(TypeOf(&set, "&_thisEvnt", 1, &result), 0);
    EXPECT_EQ(TypeOf(&set, "&_evnt1.Time", 1, &result), 0);
    EXPECT_EQ(TypeOf(&set, "&_foo1", 1, &result), 0);
    EXPECT_EQ(result, 0);
    // The current event, a member and an unknown name cannot be defined. They give type 0 with
    // result 0, so the error has to come from elsewhere than this result.
    EXPECT_EQ(set.created, 0);
    // A variable the table refuses (no number) is no definition.
    EXPECT_EQ(TypeOf(&set, "&_val", 1, &result), 8);
    // The number is -1 here, so the table refuses it. The type 8 is given all the same, and only
    // the result tells that nothing was created.
    EXPECT_EQ(result, 1);
}

TEST(CArticRulUtilGetArgType, TypesFitTheCatalogueMasks)
{
    // Only value 1 and array 1 exist, which makes "_val9" undefined and its type 0.
    FakeTables set;
    set.Add(CArticRulDataTables::kVal, 1);
    set.Add(CArticRulDataTables::kAry, 1);
    struct Row {
        const char* token;
        int mask;
        bool fits;
    } rows[] = {
        {"64", rul::kMaskNumIn, true},          {"_val1", rul::kMaskNumIn, true},
        {"_thisEvnt.Key", rul::kMaskNumIn, true}, {"_thisEvnt", rul::kMaskNumIn, false},
        {"\"Pg\"", rul::kMaskTextIn, true},     {"&_val2", rul::kMaskValOut, true},
        {"&_val2", rul::kMaskNumIn, false},     {"_ary1", rul::kMaskEvntList, true},
        {"_val9", rul::kMaskEvnt, true},        // not defined yet: type 0 fits every mask
        {"_evnt1.Pre", rul::kMaskEvnt, true},   {"1", rul::kMaskEvnt, false},
    };
    for (const Row& r : rows) EXPECT_EQ(rul::ArgFits(TypeOf(&set, r.token), r.mask), r.fits) << r.token;
    // 4117 is 4096 + 16 + 4 + 1, so a constant (1), a value variable (4) and an event's value
    // member (4096) fit, while an event (2048) or a value output (8) does not. 17024 is 16384 +
    // 512 + 128, which takes in the array type 128 and the 512 of "_vary".
    EXPECT_EQ(rul::kMaskNumIn, 4117);
    EXPECT_EQ(rul::kMaskEvntList, 17024);
}

TEST(CArticRulUtil, ClearRulElmListDeletesTheElements)
{
    // A view list whose elements the caller owns; ASan reports them if they are not deleted.
    qv::PtrList<CArticRulElm> list;
    // The group carries a list with an element of its own, so deleting only the outer object
    // without its contents would leak.
    auto* group = new CArticRulElm();
    group->NewRulElmList();
    group->GetRulElmList()->AddTail(new CArticRulElm());
    list.AddTail(new CArticRulElm());
    // A null entry in the middle must be passed over without ending the walk, since the group
    // behind it still has to be deleted.
    list.AddTail(nullptr);
    list.AddTail(group);
    CArticRulUtil::ClearRulElmList(&list);
    EXPECT_TRUE(list.IsEmpty());
    CArticRulUtil::ClearRulElmList(nullptr);
}

// ---- units ----

namespace {

qv::StringList UtilLines(std::initializer_list<const char*> lines)
{
    qv::StringList list;
    for (const char* l : lines) list.AddTail(l);
    return list;
}

using Strs = std::vector<std::string>;

// Keeps order and empty lines, so the comparisons below are exact about both.
Strs Vec(const qv::StringList& list) { return Strs(list.begin(), list.end()); }

} // namespace

TEST(CArticRulUtilUnits, InitUnitsComeOutOneByOne)
{
    // The first call ends at "#init1:", because another init header opens a new unit; the second
    // ends at "#sub:10". The third meets the subroutine first and moves nothing. Since the result
    // is 0 each time, a caller that loops over the units must stop when the target stays empty.
    qv::StringList script = UtilLines({"", "#init:", "#trk:1", "", "#blk:2", "#init1:", "#trk:3",
                                   "#sub:10", "#in1:_evnt1", "#set:1", "#prob:1"});
    qv::StringList first, second;
    qv::ByteString current;
    EXPECT_EQ(CArticRulUtil::GetRulInit(script, first, current), 0);
    EXPECT_EQ(Vec(first), Strs({"#init:", "#trk:1", "#blk:2"}));
    EXPECT_EQ(CArticRulUtil::GetRulInit(script, second, current), 0);
    EXPECT_EQ(Vec(second), Strs({"#init1:", "#trk:3"}));
    // Empty lines stay where they were.
    EXPECT_EQ(Vec(script), Strs({"", "", "#sub:10", "#in1:_evnt1", "#set:1", "#prob:1"}));

    qv::StringList none;
    EXPECT_EQ(CArticRulUtil::GetRulInit(script, none, current), 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(CArticRulUtilUnits, InitUnitAfterARuleSetIsNotFound)
{
    // "#set:1" ends the search, so the init lines behind it stay in the script and the result is
    // still 0. Init units therefore have to stand ahead of the rule sets to be picked up.
    qv::StringList script = UtilLines({"#set:1", "#prob:1", "#init:", "#trk:1"});
    const qv::StringList before = script;
    qv::StringList init;
    qv::ByteString current;
    EXPECT_EQ(CArticRulUtil::GetRulInit(script, init, current), 0);
    EXPECT_TRUE(init.IsEmpty());
    EXPECT_EQ(Vec(script), Vec(before));
}

TEST(CArticRulUtilUnits, InitUnitByNumber)
{
    qv::ByteString current;
    {
        qv::StringList script = UtilLines({"#init1:", "#trk:1", "#set:5"});
        qv::StringList init;
        EXPECT_EQ(CArticRulUtil::GetRulInit(script, 1, init, current), 0);
        EXPECT_EQ(Vec(init), Strs({"#init1:", "#trk:1"}));
    }
    {   // unit 2 also answers to a plain "#init"
        qv::StringList script = UtilLines({"#init:", "#trk:2"});
        qv::StringList init;
        EXPECT_EQ(CArticRulUtil::GetRulInit(script, 2, init, current), 0);
        EXPECT_EQ(Vec(init), Strs({"#init:", "#trk:2"}));
    }
    {   // a second header of the same unit
        qv::StringList script = UtilLines({"#init1:", "#trk:1", "#init1:", "#trk:2"});
        qv::StringList init;
        // The first unit has already been moved when the second header turns up, and it is not put
        // back. After a 1 the target holds a partial result, and current names the header that
        // caused it.
        EXPECT_EQ(CArticRulUtil::GetRulInit(script, 1, init, current), 1);
        EXPECT_EQ(current, "#init1:");
        EXPECT_EQ(Vec(init), Strs({"#init1:", "#trk:1"}));
    }
}

TEST(CArticRulUtilUnits, SubroutinesAreMovedOutOfTheWay)
{
    // Unlike the search for init units, this one runs through the whole script: "#sub:11" is found
    // behind a rule set. A subroutine ends at the next "#set", "#init" or "#sub" header, and an
    // empty line inside it stays in the script.
    qv::StringList script = UtilLines({"#sub:10", "#in1:_evnt1", "", "#set:1", "#prob:1", "#sub:11",
                                   "#out1:_val1", "#init:", "#trk:1"});
    qv::StringList subs;
    qv::ByteString current;
    EXPECT_EQ(CArticRulUtil::GetRulSub(script, subs, current), 0);
    EXPECT_EQ(Vec(subs), Strs({"#sub:10", "#in1:_evnt1", "#sub:11", "#out1:_val1"}));
    EXPECT_EQ(Vec(script), Strs({"", "#set:1", "#prob:1", "#init:", "#trk:1"}));
}

// ---- include files ----

namespace {

class CArticRulUtilExpand : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The process id keeps test processes running side by side out of each other's folder;
        // removing the folder first clears what an aborted run may have left.
        root_ = fs::temp_directory_path() / ("qv_rulutil_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Lib" / "sub");
        // The library path is shared by the whole process, so it is saved here and put back in
        // TearDown; otherwise later tests would look into a deleted folder.
        savedLib_ = CArticUtil::GetLibPath();
        CArticUtil::SetLibPath(((root_ / "Lib").string() + "\\").c_str());

        // File names on disk are lower case while some include lines use capitals, so the lookup
        // has to ignore case. c1 and c2 include each other, and outside.inc lies beside the
        // library folder with a marker line that must never reach a target.
        Write("Lib/a.inc", {"#a1", "#include:Sub/B.INC", "#a2"});
        Write("Lib/sub/b.inc", {"#b1", "", "#b2"});
        Write("Lib/twice.inc", {"#include:sub/b.inc", "#include:sub/b.inc"});
        Write("Lib/self.inc", {"#s1", "#include:self.inc"});
        Write("Lib/c1.inc", {"#c1", "#include:c2.inc"});
        Write("Lib/c2.inc", {"#c2", "#include:C1.INC"});
        Write("outside.inc", {"#secret"});
    }
    void TearDown() override
    {
        CArticUtil::SetLibPath(savedLib_.c_str());
        std::filesystem::remove_all(root_);
    }
    void Write(const char* name, std::initializer_list<const char*> lines)
    {
        // A failed assertion leaves only this helper, not SetUp, but GoogleTest then skips the
        // test body, so no test runs on an incomplete library.
        ASSERT_TRUE(qv::TextFile::WriteLines((root_ / name).string(), UtilLines(lines)));
    }

    std::filesystem::path root_;
    qv::ByteString savedLib_;
};

} // namespace

TEST_F(CArticRulUtilExpand, ScriptWithoutIncludesIsCopiedLineByLine)
{
    // These lines come close to an include without being one: a longer word, and the include word
    // behind a comment sign. The target starts with a line of its own to show that Expand appends,
    // and the trailing empty lines must survive.
    qv::StringList plain = UtilLines({"#set:1", "", "#includes:x", "; #include:a.inc", "#prob:1.00", "", ""});
    qv::StringList target = UtilLines({"kept"});
    qv::ByteString current;
    EXPECT_FALSE(CArticRulUtil::HasInclude(plain));
    EXPECT_EQ(CArticRulUtil::Expand(plain, "", target, current), 0);
    EXPECT_EQ(Vec(target),
              Strs({"kept", "#set:1", "", "#includes:x", "; #include:a.inc", "#prob:1.00", "", ""}));
    // Any line whose first token is the include word counts, wherever it stands.
    EXPECT_TRUE(CArticRulUtil::HasInclude(UtilLines({"#set:1", "", "#include:a.inc"})));
    // HasInclude judges the text alone: a line naming a file that does not exist still counts, and
    // the failure comes only from Expand.
    EXPECT_TRUE(CArticRulUtil::HasInclude(UtilLines({"#include:missing.inc", "#set:1"})));
}

TEST_F(CArticRulUtilExpand, NestedIncludesAreExpandedInPlace)
{
    // a.inc gives "#a1", then the three lines of b.inc, then "#a2". twice.inc takes b.inc two more
    // times, which is allowed because each expansion has finished before the next begins; only a
    // file still being expanded makes a cycle.
    qv::StringList target;
    qv::ByteString current;
    EXPECT_EQ(CArticRulUtil::Expand(UtilLines({"x", "#include:a.inc", "y", "#include:twice.inc"}), "",
                                    target, current),
              0);
    EXPECT_EQ(Vec(target),
              Strs({"x", "#a1", "#b1", "", "#b2", "#a2", "y", "#b1", "", "#b2", "#b1", "", "#b2"}));
}

TEST_F(CArticRulUtilExpand, FailuresNameTheOffendingLine)
{
    const std::string outside = (root_ / "outside.inc").string();
    const std::string absInside = (root_ / "Lib" / "a.inc").string();
    // The offending line is the innermost one: for c1.inc it is the line inside c2.inc that leads
    // back, not the script's own. The form of the name decides as well as the place it leads to:
    // "sub/../a.inc" and the absolute path of a.inc are refused although both end inside the
    // library.
    struct Row {
        std::string line;
        std::string offending;
    } rows[] = {
        {"#include:self.inc", "#include:self.inc"},    // includes itself
        {"#include:c1.inc", "#include:C1.INC"},        // c1 -> c2 -> C1 (same file)
        {"#include:nothere.inc", "#include:nothere.inc"},
        {"#include:", "#include:"},
        {"#include", "#include"},
        {"#include:../outside.inc", "#include:../outside.inc"},
        {"#include:sub/../a.inc", "#include:sub/../a.inc"},
        {"#include:..\\outside.inc", "#include:..\\outside.inc"},
        {"#include:" + outside, "#include:" + outside},
        {"#include:" + absInside, "#include:" + absInside},
        {"#include:c:\\x.inc", "#include:c:\\x.inc"},
        {"#include:sub", "#include:sub"},              // a folder
    };
    for (const Row& r : rows) {
        qv::StringList target;
        qv::ByteString current;
        EXPECT_EQ(CArticRulUtil::Expand(UtilLines({"#set:1", r.line.c_str(), "#prob:1"}), "", target, current), 1)
            << r.line;
        EXPECT_EQ(current, r.offending) << r.line;
        // Lines ahead of the failing include remain in the target, so it must not be used as a
        // complete script after a 1. The position is tested first because GetHead needs an
        // element.
        EXPECT_EQ(target.GetHeadPosition() ? target.GetHead() : "", "#set:1") << r.line;
        EXPECT_EQ(target.Find("#secret"), nullptr);
    }
}

TEST_F(CArticRulUtilExpand, FileNamedAsTheCallersPathIsACycle)
{
    qv::StringList target;
    qv::ByteString current;
    // The path argument counts as a file already being expanded. It is absolute and lower case
    // while the include is relative and in capitals, so the two must be compared as files and not
    // as strings. The same file expands normally when the path is empty.
    EXPECT_EQ(CArticRulUtil::Expand(UtilLines({"#include:A.INC"}), (root_ / "Lib" / "a.inc").string(),
                                    target, current),
              1);
    EXPECT_EQ(current, "#include:A.INC");
}
