// The description vocabulary few built classes use: a second target list (Kind::Targets2, the
// two-chord tremolo's), a passed-over argument that refuses the line (Skip::Refuse) and a line that
// must end after its last argument (Closing::Empty), read by CArticExpArgs::Load on test-only
// descriptions beside the kinds they are told apart from.
#include "loader/CArticExpArgs.h"

#include "expr/CArticExpDebug.h"
#include "testing/ExpLineTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qv::desc;

// A trace expression with a second work-event list and a second number.
class TwoListExp : public CArticExpDebug_i {
public:
    TwoListExp(CArticExpBlk* owner, std::uint32_t evntNo) : CArticExpDebug_i(owner, evntNo) {}
    TwoListExp& operator=(const TwoListExp& src)
    {
        CArticExpDebug_i::operator=(src);
        SetSecond(src.GetSecond());
        m_extra = src.m_extra;
        return *this;
    }

    EvntList* GetSecond() const { return m_second.get(); }
    void SetSecond(const EvntList* list) { m_second = list ? std::make_unique<EvntList>(*list) : nullptr; }
    std::int32_t GetExtra() const { return m_extra; }
    void SetExtra(std::int32_t extra) { m_extra = extra; }

private:
    std::unique_ptr<EvntList> m_second;
    std::int32_t m_extra = 0;
};

using C = TwoListExp;

// Targets, a second list of kind `second`, then the value as the last argument.
template <Kind Second>
constexpr auto kListArgs = Args(Targets(), List<C, &C::GetSecond, &C::SetSecond>(Second),
                                Field<&C::GetValue, &C::SetValue>(Read::Last));
const ExpDesc kTwoLists = Describe<C>(kListArgs<Kind::Targets2>);
const ExpDesc kNewSecond = Describe<C>(kListArgs<Kind::NewEvnts>);

// Targets, the extra number under the comma rule with what passing it over means, the value last.
template <Skip S>
constexpr auto kSkipArgs = Args(Targets(), Field<&C::GetExtra, &C::SetExtra>(Read::Comma, S),
                                Field<&C::GetValue, &C::SetValue>(Read::Last));
const ExpDesc kKeep = Describe<C>(kSkipArgs<Skip::Keep>);
const ExpDesc kBuildNothing = Describe<C>(kSkipArgs<Skip::BuildNothing>);
const ExpDesc kRefuse = Describe<C>(kSkipArgs<Skip::Refuse>);

// The same arguments, with nothing or anything allowed after the last.
constexpr auto kPlainArgs = Args(Targets(), Field<&C::GetValue, &C::SetValue>(Read::Last));
const ExpDesc kEndsEmpty = Describe<C>(kPlainArgs, Closing::Empty);
const ExpDesc kEndsAnyhow = Describe<C>(kPlainArgs, Closing::Ignore);

class ExpArgsVocabulary : public qvtest::ExpLineTestFixture {
protected:
    void SetUp() override
    {
        ExpLineTestFixture::SetUp();
        b = model.Note(trk1->Get(0), 480, 62, 240);
        c = model.Note(trk1->Get(0), 960, 64, 240);
    }
    static std::string W(const CArticWrkEvnt* e) { return ":w" + std::to_string(e->GetEvntNo()); }
    // Loads line on desc into a fresh block: Load's result, the built event (or null).
    int Load(const ExpDesc& desc, const std::string& line, TwoListExp** built)
    {
        blk = NewBlk(exp);
        CExCursor text(line);
        CArticExpArgs args(mgr, text);
        const int r = args.Load(desc, 7, blk);
        *built = blk->GetCount() == 1 ? static_cast<TwoListExp*>(blk->Get(0)) : nullptr;
        return r;
    }
    static std::vector<std::uint32_t> Numbers(const qv::PtrList<CArticWrkEvnt>* list)
    {
        std::vector<std::uint32_t> out;
        if (list)
            for (const CArticWrkEvnt* e : *list) out.push_back(e ? e->GetEvntNo() : 0);
        return out;
    }

    CArticWrkEvnt* b = nullptr;
    CArticWrkEvnt* c = nullptr;
    CArticExpBlk* blk = nullptr;
};

TEST_F(ExpArgsVocabulary, SecondTargetListReadsTheModelsEventsInTheTargetListsForm)
{
    const std::string free = ":w" + std::to_string(c->GetEvntNo() + 100);
    struct Case {
        const char* what;
        const ExpDesc* desc;
        std::string line;
        int result;
        std::vector<std::uint32_t> second;  // empty: nothing built
    };
    const Case cases[] = {
        {"two events of the model", &kTwoLists, "1{" + W(a) + "},2{" + W(b) + "," + W(c) + "},5", 0,
         {b->GetEvntNo(), c->GetEvntNo()}},
        {"a number the model does not hold", &kTwoLists, "1{" + W(a) + "},1{" + free + "},5", 1, {}},
        {"no brace after the count", &kTwoLists, "1{" + W(a) + "},1" + W(b) + "},5", 1, {}},
        {"not a count", &kTwoLists, "1{" + W(a) + "},x{" + W(b) + "},5", 1, {}},
        // New events take exactly the numbers the second target list refuses, and the reverse.
        {"new events: a free number", &kNewSecond, "1{" + W(a) + "},1{" + free + "},5", 0,
         {c->GetEvntNo() + 100}},
        {"new events: a held number", &kNewSecond, "1{" + W(a) + "},1{" + W(b) + "},5", 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TwoListExp* built = nullptr;
        EXPECT_EQ(Load(*k.desc, k.line, &built), k.result);
        if (k.second.empty()) {
            EXPECT_EQ(built, nullptr);
            continue;
        }
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(Numbers(built->GetWrkEvntList()), (std::vector<std::uint32_t>{a->GetEvntNo()}));
        EXPECT_EQ(Numbers(built->GetSecond()), k.second);
        EXPECT_EQ(built->GetValue(), 5);
    }
}

TEST_F(ExpArgsVocabulary, PassedOverArgumentKeepsBuildsNothingOrRefusesTheLine)
{
    const std::string given = "1{" + W(a) + "},9,5";
    const std::string passedOver = "1{" + W(a) + "},9)5";  // no "," after 9
    struct Case {
        const char* what;
        const ExpDesc* desc;
        std::string line;
        int result;
        bool built;
        std::int32_t extra;
    };
    const Case cases[] = {
        {"keep, given", &kKeep, given, 0, true, 9},
        {"build nothing, given", &kBuildNothing, given, 0, true, 9},
        {"refuse, given", &kRefuse, given, 0, true, 9},
        {"keep, passed over", &kKeep, passedOver, 0, true, 0},
        {"build nothing, passed over", &kBuildNothing, passedOver, 0, false, 0},
        {"refuse, passed over", &kRefuse, passedOver, 1, false, 0},
        // A refused line is refused whatever follows: the last argument is never read.
        {"refuse, passed over, bad last", &kRefuse, "1{" + W(a) + "},9)x", 1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TwoListExp* built = nullptr;
        EXPECT_EQ(Load(*k.desc, k.line, &built), k.result);
        ASSERT_EQ(built != nullptr, k.built);
        if (!built) continue;
        EXPECT_EQ(built->GetExtra(), k.extra);
        EXPECT_EQ(built->GetValue(), 5);
    }
}

TEST_F(ExpArgsVocabulary, EmptyClosingRefusesAnythingAfterTheLastArgumentButOneDelimiter)
{
    const std::string head = "1{" + W(a) + "},5";
    struct Case {
        const char* tail;
        int empty;   // Load's result with Closing::Empty
        int ignore;  // with Closing::Ignore
    };
    const Case cases[] = {
        {"", 0, 0}, {")", 0, 0}, {",", 0, 0}, {")x", 1, 0}, {"),6", 1, 0}, {",,", 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("after the last: \"") + k.tail + "\"");
        TwoListExp* built = nullptr;
        EXPECT_EQ(Load(kEndsEmpty, head + k.tail, &built), k.empty);
        EXPECT_EQ(built != nullptr, k.empty == 0);
        EXPECT_EQ(Load(kEndsAnyhow, head + k.tail, &built), k.ignore);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetValue(), 5);
    }
}

} // namespace
