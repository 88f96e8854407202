// Text forms of the tremolo and turn patterns: the second target list of the two-chord tremolo,
// and the argument rules of the four lines.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpFileSmfNoteTrml.h"
#include "expr/CArticExpFileSmfNoteTurn.h"
#include "loader/CArticExpUtil.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// b and c start together at 480 and form the second chord, while the fixture's a stands for the
// first.
class TrmlTurnText : public qvtest::ExpLineTestFixture {
protected:
    void SetUp() override
    {
        ExpLineTestFixture::SetUp();
        b = model.Note(trk1->Get(0), 480, 64, 240);
        c = model.Note(trk1->Get(0), 480, 67, 240);
    }
    static qv::ByteString W(const CArticWrkEvnt* e) { return ":w" + std::to_string(e->GetEvntNo()); }
    static std::vector<CArticWrkEvnt*> Events(const qv::PtrList<CArticWrkEvnt>* list)
    {
        std::vector<CArticWrkEvnt*> out;
        // A null list gives an empty vector, so a missing list fails the comparison instead of
        // crashing the test.
        if (list)
            for (CArticWrkEvnt* e : *list) out.push_back(e);
        return out;
    }

    CArticWrkEvnt* b = nullptr;
    CArticWrkEvnt* c = nullptr;
};

TEST_F(TrmlTurnText, TheSecondListOfTheTwoChordTremoloLoadsPrintsAndClonesInItsOrder)
{
    // c is named before b although b was made first. A list sorted by number or by order of
    // creation would therefore not pass.
    const qv::ByteString lists = "1{" + W(a) + "},2{" + W(c) + "," + W(b) + "}";
    // The cast gives null for a refused line and also for an expression of another class, so the
    // assertion below covers both before trml is used.
    auto* trml = dynamic_cast<CArticExpFileSmfNoteTrml2*>(
        ReadOne("CArticExpFileSmfNoteTrml2(" + lists + ",\"tr.mid\",960,8,5,6,-3,4)"));
    ASSERT_NE(trml, nullptr);
    EXPECT_EQ(Events(trml->GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{a}));
    EXPECT_EQ(Events(trml->GetWrkEvntList2()), (std::vector<CArticWrkEvnt*>{c, b}));
    EXPECT_EQ(trml->GetFileName(), "tr.mid");
    // The cast is there because a braced list allows no narrowing to int.
    EXPECT_EQ(std::vector<int>({static_cast<int>(trml->GetTime()), trml->GetNum(), trml->GetRandTime(),
                                trml->GetRandVelo(), trml->GetLowVelo(), trml->GetMidVelo()}),
              (std::vector<int>{960, 8, 5, 6, -3, 4}));
    // The quotes belong to the text form only: GetFileName answers the bare name and the printer
    // puts them back.
    EXPECT_EQ(Printed(trml), "e7:CArticExpFileSmfNoteTrml2( 1{" + W(a) + "}, 2{" + W(c) + "," + W(b) +
                                 "}, \"tr.mid\", 960, 8, 5, 6, -3, 4 )");

    // A clone into a model that lacks one event of the second list drops just that one; the
    // clone owns lists of its own.
    qvtest::WrkModelBuilder other;
    CArticWrkTrk* otherTrk = other.AddTrk(1);
    // The notes are made in the same order as in the first model, so that a2 and b2 get the
    // numbers of a and b. No third note follows, which leaves c without a counterpart.
    CArticWrkEvnt* a2 = other.Note(otherTrk->Get(0), 0, 60, 240);
    CArticWrkEvnt* b2 = other.Note(otherTrk->Get(0), 480, 64, 240);
    // The clone finds its targets by number, so the rest of the test means something only if these
    // two agree.
    ASSERT_EQ(b2->GetEvntNo(), b->GetEvntNo());
    CArticExpEvnt* out = nullptr;
    ASSERT_EQ(CArticExpUtil::CopyEvnt(trml, &out, trml->GetOwner(), 8, &other.Wrk()), 0);
    // Takes ownership before the next assertion, which leaves the function when it fails and would
    // otherwise leak the clone.
    std::unique_ptr<CArticExpEvnt> kept(out);
    auto* clone = dynamic_cast<CArticExpFileSmfNoteTrml2*>(out);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Events(clone->GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{a2}));
    EXPECT_EQ(Events(clone->GetWrkEvntList2()), (std::vector<CArticWrkEvnt*>{b2}));
    EXPECT_NE(clone->GetWrkEvntList2(), trml->GetWrkEvntList2());
    EXPECT_EQ(Events(trml->GetWrkEvntList2()), (std::vector<CArticWrkEvnt*>{c, b}));
}

// The time runs from 0 to 2147483647, the count and the random amounts from 0 to 255, and the
// signed velocities and turn values from -128 to 127. The rows stand on or just beyond these
// limits.
TEST_F(TrmlTurnText, ArgumentRangesAndPassedOverNumbers)
{
    // A second list with one event, spelled as it is printed. Leaving it out refuses the line,
    // because the file name is then met where a list must stand.
    const qv::ByteString t2 = "1{" + W(b) + "}";
    struct Case {
        qv::ByteString line;
        bool built;
        qv::ByteString printed;  // the parameters, when built
    };
    const std::vector<Case> cases = {
        {"CArticExpFileSmfNoteTrml1(" + t + ",tr.mid,2147483647,255,255,255)", true,
         t + ", \"tr.mid\", 2147483647, 255, 255, 255"},
        {"CArticExpFileSmfNoteTrml1(" + t + ",tr.mid,-1,8,0,0)", false, ""},
        {"CArticExpFileSmfNoteTrml1(" + t + ",tr.mid,960,256,0,0)", false, ""},
        // A number followed by another delimiter than "," is passed over (0); reading goes on.
        {"CArticExpFileSmfNoteTrml1(" + t + ",tr.mid,960)8,5,6)", true, t + ", \"tr.mid\", 0, 8, 5, 6"},
        // The last argument is read whatever follows it.
        {"CArticExpFileSmfNoteTrml1(" + t + ",tr.mid,960,8,5,6)junk", true, t + ", \"tr.mid\", 960, 8, 5, 6"},
        {"CArticExpFileSmfNoteTrml1(" + t + ",\"tr.mid\")960,8,5,6)", false, ""},
        {"CArticExpFileSmfNoteTrml2(" + t + "," + t2 + ",tr.mid,960,8,0,0,-128,127)", true,
         t + ", " + t2 + ", \"tr.mid\", 960, 8, 0, 0, -128, 127"},
        {"CArticExpFileSmfNoteTrml2(" + t + "," + t2 + ",tr.mid,960,8,0,0,128,0)", false, ""},
        {"CArticExpFileSmfNoteTrml2(" + t + ",1" + W(b) + "},tr.mid,960,8,0,0,0,0)", false, ""},
        {"CArticExpFileSmfNoteTrml2(" + t + ",tr.mid,960,8,0,0,0,0)", false, ""},
        {"CArticExpFileSmfNoteTurn(" + t + ",tn.mid,960,255,-2,1,-1)", true, t + ", \"tn.mid\", 960, 255, -2, 1, -1"},
        {"CArticExpFileSmfNoteTurn(" + t + ",tn.mid,960,1,128,0,0)", false, ""},
        {"CArticExpFileSmfNoteTurn2(" + t + ",tn.mid,480,-128,127,-128)", true,
         t + ", \"tn.mid\", 480, -128, 127, -128"},
        {"CArticExpFileSmfNoteTurn2(" + t + ",tn.mid,480,0,0,-129)", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // Has to be done for each case, as the message count is checked below and a refused line
        // would otherwise spoil the next one.
        CArticErr::Clear();
        CArticExpEvnt* evnt = ReadOne(k.line);
        EXPECT_EQ(evnt != nullptr, k.built);
        // A refusal must leave at least one message, and a line that builds must leave none.
        EXPECT_EQ(CArticErr::GetMsgCount() > 0, !k.built);
        if (evnt) {
            EXPECT_EQ(Printed(evnt), "e7:" + evnt->GetClassName() + "( " + k.printed + " )");
        }
    }
}

// Ties the registry to the loaders: the two-chord tremolo has nine arguments, two lists, the file
// name and six numbers.
TEST_F(TrmlTurnText, RegistryRowsCountEachTargetListAsOneArgument)
{
    const int L = 17024, T = 34, N = 4117;
    const std::vector<std::pair<const char*, std::vector<int>>> rows = {
        {"CArticExpFileSmfNoteTrml1", {L, T, N, N, N, N}},
        {"CArticExpFileSmfNoteTrml2", {L, L, T, N, N, N, N, N, N}},
        {"CArticExpFileSmfNoteTurn", {L, T, N, N, N, N, N}},
        {"CArticExpFileSmfNoteTurn2", {L, T, N, N, N, N}},
    };
    for (const auto& [name, masks] : rows) {
        int count = 0;
        // Sized for the longest row the registry allows; only the first count entries are
        // compared.
        int got[CArticExpUtil::kMaxArg] = {};
        ASSERT_EQ(CArticExpUtil::GetArgmentInfo(name, &count, got), 0) << name;
        EXPECT_EQ(std::vector<int>(got, got + count), masks) << name;
        // The descriptor is what CArticExpArgs is given to load a line, so a row without one could
        // not be read that way.
        EXPECT_NE(CArticExpUtil::Find(name)->desc, nullptr) << name;
    }
}

} // namespace
