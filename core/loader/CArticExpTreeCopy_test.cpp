// The expression tree together with the class registry: listing, cloning, sorting, re-linking,
// part assignment and tree copies, built with the trace expressions.
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpDebug.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"

#include "base/Texts.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticPasn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using CopyTargets = CArticExpDebug::EvntList;
using CopyLines = std::vector<qv::ByteString>;

// Checks what expression trees do with their events when they are listed, cloned, sorted,
// re-linked, assigned to parts or copied whole. The fixture supplies a work model with three
// notes, and each test hangs tracks, blocks and trace expressions on it through AddTrk and AddBlk.
// Results are compared as printed lines, event numbers or pointers; pointers tell a borrowed event
// from a clone. Failures are read back from the shared error records, which therefore have to be
// cleared between checks that count them.
CopyTargets MakeTargets(std::initializer_list<CArticWrkEvnt*> events)
{
    CopyTargets list;
    for (CArticWrkEvnt* e : events) list.AddTail(e);
    return list;
}

CopyLines TreeCopyLines(const qv::StringList& list) { return CopyLines(list.begin(), list.end()); }

// Takes a snapshot of the pointers in list order. It does not follow later changes, so a test can
// compare the list before and after a sort or copy, but must not dereference entries whose events
// are gone.
std::vector<CArticExpEvnt*> Events(const CArticExpBlk* blk)
{
    std::vector<CArticExpEvnt*> out;
    for (CArticExpEvnt* e : *blk->GetEvntList()) out.push_back(e);
    return out;
}

// Gives a target as it appears between the braces of a printed line, so that expected texts do not
// depend on which numbers the model hands out.
qv::ByteString W(const CArticWrkEvnt* e) { return qv::Format(":w%u", e->GetEvntNo()); }

class ExpTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The records are static and shared by all tests in the process; leftovers from an earlier
        // one would upset the message counts.
        CArticErr::Clear();
        wrkTrk1_ = b_.AddTrk(1);
        wrkTrk2_ = b_.AddTrk(2);
        // Two notes on track 1 and one on track 2 let target lists hold several events and let
        // each expression track refer to its own work track.
        n1_ = b_.Note(wrkTrk1_->Get(0), 0, 60, 240);
        n2_ = b_.Note(wrkTrk1_->Get(0), 480, 62, 240);
        n3_ = b_.Note(wrkTrk2_->Get(0), 0, 64, 240);
    }
    void TearDown() override { CArticErr::Delete(); }

    // The track is put in the tree before it is linked, and the tree owns it from then on. A null
    // work track is allowed and leaves the track unlinked.
    static CArticExpTrk* AddTrk(CArticExp& exp, std::uint32_t no, std::uint32_t ch, std::uint32_t port,
                                CArticWrkTrk* wrkTrk)
    {
        auto* trk = new CArticExpTrk(&exp, no, ch, port);
        exp.AddTail(trk);
        trk->SetWrkTrk(wrkTrk);
        return trk;
    }
    // The block joins its track before it gets its work block. Passing null leaves it without a
    // model, which the failure cases rely on.
    static CArticExpBlk* AddBlk(CArticExpTrk* trk, std::uint32_t no, CArticWrkBlk* wrkBlk)
    {
        auto* blk = new CArticExpBlk(trk, no);
        trk->AddTail(blk);
        blk->SetWrkBlk(wrkBlk);
        return blk;
    }
    // The last record's kind and fields.
    struct Record {
        std::uint8_t kind = 0;
        qv::ByteString text, cls, func, detail;
    };
    // Reads only the newest record. A report that also adds an expression line leaves that line as
    // the newest, not the report itself.
    static Record Last()
    {
        Record r;
        CArticErr::Get(r.kind, r.text, r.cls, r.func, r.detail);
        return r;
    }

    qvtest::WrkModelBuilder b_;
    CArticWrkTrk* wrkTrk1_ = nullptr;
    CArticWrkTrk* wrkTrk2_ = nullptr;
    CArticWrkEvnt* n1_ = nullptr;
    CArticWrkEvnt* n2_ = nullptr;
    CArticWrkEvnt* n3_ = nullptr;
};

} // namespace

TEST_F(ExpTreeTest, ListsTracksBlocksAndExpressionLines)
{
    CArticExp exp;
    CArticExpBlk* blk = AddBlk(AddTrk(exp, 1, 2, 1, wrkTrk1_), 0, wrkTrk1_->Get(0));
    CArticWrkEvnt stranger;  // in no model
    CopyTargets one = MakeTargets({n1_});
    // The null in the middle is left out of both the list and its count, so the line shows 2{...}
    // and not 3.
    CopyTargets two = MakeTargets({n1_, nullptr, n2_});
    CopyTargets unknown = MakeTargets({&stranger});
    blk->AddTail(new CArticExpDebug_i(blk, 12, &one, -5));
    blk->AddTail(new CArticExpDebug_d(blk, 13, &two, 2.0));
    // A null target list is allowed and prints as 0{}.
    blk->AddTail(new CArticExpDebug_d(blk, 14, nullptr, 0.125));
    // A null text prints as an empty pair of quotes, so the line keeps its number of arguments.
    blk->AddTail(new CArticExpDebug_i2(blk, 15, &unknown, nullptr, 7));
    auto* label = new CArticExpDebug_i2(blk, 16, &one, "Pg", 0);
    blk->AddTail(label);
    // The first track's channel 2 prints as ch3, since channels are stored from 0 and shown from
    // 1, while port 1 prints unchanged. This track has neither, so its line is just TRK:2. Its
    // only block prints its own number 3, not its index 0.
    CArticExpBlk* blk3 = AddBlk(AddTrk(exp, 2, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort, wrkTrk2_), 3,
                                wrkTrk2_->Get(0));
    CopyTargets three = MakeTargets({n3_});
    // Doubles print with up to seven decimals, rounded, and keep at least one: 1.23456789 becomes
    // 1.2345679 and 2.0 stays 2.0.
    blk3->AddTail(new CArticExpDebug_d(blk3, 17, &three, 1.23456789));
    blk3->AddTail(new CArticExpDebug_d(blk3, 18, &three, -40.5));

    qv::StringList out;
    EXPECT_EQ(exp.GetStrList(out), 0);
    EXPECT_EQ(TreeCopyLines(out), (CopyLines{
                                "TRK:1, ch3, port1",
                                "BLK:0",
                                "e12:CArticExpDebug_i( 1{" + W(n1_) + "}, -5 )",
                                "e13:CArticExpDebug_d( 2{" + W(n1_) + "," + W(n2_) + "}, 2.0 )",
                                "e14:CArticExpDebug_d( 0{}, 0.125 )",
                                "e15:CArticExpDebug_i2( 1{:w??}, \"\", 7 )",
                                "e16:CArticExpDebug_i2( 1{" + W(n1_) + "}, \"Pg\", 0 )",
                                "TRK:2",
                                "BLK:3",
                                "e17:CArticExpDebug_d( 1{" + W(n3_) + "}, 1.2345679 )",
                                "e18:CArticExpDebug_d( 1{" + W(n3_) + "}, -40.5 )",
                            }));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    // The trace expressions take part in the three conversion stages without doing anything, so
    // each should return 0.
    for (CArticExpEvnt* e : Events(blk)) EXPECT_EQ(e->ConvToWrk() + e->ConvToWrkCombine() + e->ConvToWrk2(), 0);

    // Without its block's work block the event prints against its part-assignment model.
    CArticPasn pasn(nullptr);
    blk->SetWrkBlk(nullptr);
    EXPECT_EQ(blk->GetStrList(out), 1);  // no model for the first target list
    ASSERT_EQ(blk->PasnExp(&pasn), 1);  // nor for the part assignment
    // The part assignment needs the work block, so it is linked just long enough to give the
    // events their part data and then removed again.
    blk->SetWrkBlk(wrkTrk1_->Get(0));
    ASSERT_EQ(blk->PasnExp(&pasn), 0);
    blk->SetWrkBlk(nullptr);
    // Listing adds to the list it is given, so the earlier lines have to go before the single line
    // is compared.
    out.RemoveAll();
    EXPECT_EQ(label->GetStrList(out), 0);
    EXPECT_EQ(TreeCopyLines(out), (CopyLines{"e16:CArticExpDebug_i2( 1{" + W(n1_) + "}, \"Pg\", 0 )"}));
}

TEST_F(ExpTreeTest, ListingStopsAtTheFirstEventThatCannotBePrinted)
{
    struct Case {
        const char* what;
        bool linked;     // the block has its work block
        bool plainEvnt;  // the middle event is of no registered class
        const char* text;
    };
    const Case cases[] = {
        {"printer fails", false, false, qv::txt::kExpUtilParamFailed},
        {"class not built", true, true, qv::txt::kExpUtilParamUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        CArticExp exp;
        CArticExpBlk* blk = AddBlk(AddTrk(exp, 1, 0, 0, wrkTrk1_), 0, c.linked ? wrkTrk1_->Get(0) : nullptr);
        // A base-class event has no registered printer, so it fails even in a linked block. The
        // other choice is printable in itself and fails only because its block has no work block.
        CArticExpEvnt* middle = c.plainEvnt ? new CArticExpEvnt(blk, 2) : new CArticExpDebug_i(blk, 2, nullptr, 1);
        // Only the linked case gets a leading event. In an unlinked block this event would fail
        // first, and nothing after it would be reached.
        if (c.plainEvnt) blk->AddTail(new CArticExpDebug_i(blk, 1, nullptr, 1));
        blk->AddTail(middle);
        // This event must appear neither in the listing nor in the records: the first failure ends
        // the walk.
        blk->AddTail(new CArticExpDebug_i(blk, 3, nullptr, 3));

        qv::StringList out;
        EXPECT_EQ(exp.GetStrList(out), 1);
        // Lines written before the failure stay in the list, so a caller that gets 1 may still
        // hold a partial listing.
        CopyLines expected{"TRK:1, ch1, port0", "BLK:0"};
        if (c.plainEvnt) expected.push_back("e1:CArticExpDebug_i( 0{}, 1 )");
        EXPECT_EQ(TreeCopyLines(out), expected);
        // Exactly one record shows that the failure is reported where it happens and not again by
        // the block, track and tree it passes through.
        ASSERT_EQ(CArticErr::GetMsgCount(), 1);
        const Record r = Last();
        EXPECT_EQ(r.kind, CArticErr::kKindError);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.cls, "CArticExpUtil");
        EXPECT_EQ(r.func, "GetEvntParam");
        EXPECT_EQ(r.detail, qv::txt::kClassNameLabel + middle->GetClassName());
    }

    // A report of a printable event ends with its expression line.
    CArticErr::Clear();
    CArticExp exp;
    CArticExpBlk* blk = AddBlk(AddTrk(exp, 1, 0, 0, wrkTrk1_), 0, wrkTrk1_->Get(0));
    CopyTargets one = MakeTargets({n2_});
    auto* evnt = new CArticExpDebug_i(blk, 4, &one, 9);
    blk->AddTail(evnt);
    // One call leaves two records, the report and then the event's printed line, so the newest
    // record is the line.
    evnt->DispErrMsg("title", "text", "ConvToWrk", "");
    ASSERT_EQ(CArticErr::GetMsgCount(), 2);
    const Record r = Last();
    EXPECT_EQ(r.kind, CArticErr::kKindMsgLine);
    EXPECT_EQ(r.text, "e4:CArticExpDebug_i( 1{" + W(n2_) + "}, 9 )");
}

TEST_F(ExpTreeTest, CloneKeepsClassValuesAndTargetsAndRelinksIntoAModel)
{
    // A second model with the first note only (same numbers: built the same way).
    qvtest::WrkModelBuilder other;
    CArticWrkTrk* otherTrk1 = other.AddTrk(1);
    // The second track keeps the structure the same as in the fixture's model. The note n2 is left
    // out on purpose, so that its number finds nothing here.
    other.AddTrk(2);
    CArticWrkEvnt* m1 = other.Note(otherTrk1->Get(0), 0, 60, 240);
    ASSERT_EQ(m1->GetEvntNo(), n1_->GetEvntNo());

    CArticPasn pasn(nullptr);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(wrkTrk1_->Get(0));
    pasn.AddTail(data);
    CopyTargets targets = MakeTargets({n1_, n2_});
    CArticExpDebug_i2 src(nullptr, 5, &targets, "Pg", 3);
    // These values belong to the base event, not to the trace class. The part data and the two
    // type values must reach the clone, while the error kind and error must start again at 0.
    src.SetPasnData(data);
    src.SetEvntType(2);
    src.SetTgNeed(2);
    src.SetErrKind(3);
    src.SetError(4);

    CArticExp exp;
    CArticExpBlk* owner = AddBlk(AddTrk(exp, 1, 0, 0, nullptr), 0, nullptr);
    CArticExpEvnt* out = nullptr;
    ASSERT_EQ(CArticExpUtil::CopyEvnt(&src, &out, owner, 9, nullptr), 0);
    // The clone only names its owner block and is not in that block's list, so the test has to
    // free it.
    std::unique_ptr<CArticExpEvnt> kept(out);
    // The cast fails if the registry made an object of another class, which comparing the class
    // name alone might miss.
    auto* clone = dynamic_cast<CArticExpDebug_i2*>(out);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassName(), "CArticExpDebug_i2");
    EXPECT_EQ(clone->GetInfo(), "Pg");
    EXPECT_EQ(clone->GetValue(), 3);
    EXPECT_EQ(clone->GetOwner(), owner);
    EXPECT_EQ(clone->GetEvntNo(), 9u);
    EXPECT_EQ(clone->GetEvntType(), 2);
    EXPECT_EQ(clone->GetTgNeed(), 2);
    EXPECT_EQ(clone->GetErrKind(), 0);
    EXPECT_EQ(clone->GetError(), 0);
    // The part data is shared: source and clone point to the same object, which has to outlive
    // both.
    EXPECT_EQ(clone->GetPasnData(), data);
    EXPECT_EQ(qvtest::Events(*clone->GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{n1_, n2_}));
    // The clone holds the same targets in a list of its own, so changing or deleting one event
    // leaves the other's list alone.
    EXPECT_NE(clone->GetWrkEvntList(), src.GetWrkEvntList());

    // Against the other model: part-assignment block 0 and the targets point into it; a
    // target it lacks is dropped.
    ASSERT_EQ(CArticExpUtil::CopyEvnt(&src, &out, owner, 10, &other.Wrk()), 0);
    std::unique_ptr<CArticExpEvnt> relinked(out);
    auto* moved = static_cast<CArticExpDebug_i2*>(out);
    EXPECT_EQ(moved->GetMidWrkBlk(0), otherTrk1->Get(0));
    EXPECT_EQ(moved->GetMidWrk(), &other.Wrk());
    // The source had n1 and n2. The number of n1 finds m1 in the other model, that of n2 finds
    // nothing, so one target is left and the copy still returns 0.
    EXPECT_EQ(qvtest::Events(*moved->GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{m1}));

    // A null source gives 0 and nothing; a class not built is refused with the record.
    CArticExpEvnt* untouched = &src;
    EXPECT_EQ(CArticExpUtil::CopyEvnt(nullptr, &untouched, owner, 1, nullptr), 0);
    EXPECT_EQ(untouched, &src);
    CArticExpEvnt plain(nullptr, 1);
    EXPECT_EQ(CArticExpUtil::CopyEvnt(&plain, &untouched, owner, 1, nullptr), 1);
    EXPECT_EQ(untouched, &src);
    const Record r = Last();
    EXPECT_EQ(r.text, qv::txt::kExpUtilCopyUnknown);
    EXPECT_EQ(r.cls, "CArticExpUtil");
    EXPECT_EQ(r.func, "CopyEvnt");
    EXPECT_EQ(r.detail, qv::txt::kClassNameLabel + qv::ByteString("CArticExpEvnt"));
    EXPECT_EQ(CArticErr::IsError(), 1);
}

TEST_F(ExpTreeTest, SortingOrdersByClassNameAndKeepsPositionsOrOwnsClones)
{
    const qv::ByteString A = "CArticExpDebug_i", B = "CArticExpDebug_d", C = "CArticExpDebug_i2";
    qv::StringList names;
    // Only two of the three classes used are listed; the one left out shows where unlisted events
    // go.
    names.AddTail(A);
    names.AddTail(B);
    names.AddTail(A);  // listed twice: adds nothing

    CArticExp exp;
    CArticExpTrk* trk = AddTrk(exp, 1, 0, 0, wrkTrk1_);
    // B1, A1, C1, B2 in each block, numbered from base.
    auto fill = [&](CArticExpBlk* blk, std::uint32_t base) {
        blk->AddTail(new CArticExpDebug_d(blk, base, nullptr, 1.0));
        blk->AddTail(new CArticExpDebug_i(blk, base + 1, nullptr, 1));
        blk->AddTail(new CArticExpDebug_i2(blk, base + 2, nullptr, "c", 1));
        blk->AddTail(new CArticExpDebug_d(blk, base + 3, nullptr, 2.0));
        return Events(blk);
    };
    auto numbers = [](const CArticExpBlk* blk) {
        std::vector<std::uint32_t> out;
        for (CArticExpEvnt* e : Events(blk)) out.push_back(e->GetEvntNo());
        return out;
    };

    // Without re-linking the events themselves move, and every stored position still finds them.
    CArticExpBlk* plain = AddBlk(trk, 0, wrkTrk1_->Get(0));
    // With base 0 the numbers run 0 to 3 in list order, so an index into this snapshot is also the
    // event number.
    const std::vector<CArticExpEvnt*> before = fill(plain, 0);
    // An empty list without re-linking changes nothing and reports nothing, unlike the same list
    // with a model further down.
    EXPECT_EQ(plain->SortExp(qv::StringList{}), 0);
    EXPECT_EQ(Events(plain), before);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(plain->SortExp(names), 0);
    // The listed classes come in list order and the unlisted one last: 0, 1, 2, 3 becomes 1, 0, 3,
    // 2. Events 0 and 3 share a class and keep their relative order.
    EXPECT_EQ(Events(plain), (std::vector<CArticExpEvnt*>{before[1], before[0], before[3], before[2]}));
    // The class missing from the list is reported once (the record and its expression line).
    ASSERT_EQ(CArticErr::GetMsgCount(), 2);
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    // Searching backwards from position 0 can match only there, so this tests that the text begins
    // with the title.
    EXPECT_EQ(shown.rfind(qv::txt::kExpSortTitle, 0), 0u);
    EXPECT_NE(shown.find(qv::txt::kExpSortText), qv::ByteString::npos);
    EXPECT_NE(shown.find(qv::ByteString(qv::txt::kEvntNoLabel) + "2"), qv::ByteString::npos);
    EXPECT_EQ(Last().text, "e2:CArticExpDebug_i2( 0{}, \"c\", 1 )");
    // The missing class is reported without marking the event itself as faulty.
    EXPECT_EQ(before[2]->GetErrKind(), 0);
    for (CArticExpEvnt* e : before) {
        // Sorting moves events to new list positions, so the position stored in each event has to
        // be updated. The tree's lookup by number must still find the same objects.
        EXPECT_EQ(plain->Get(e->GetPosEvnt()), e);
        EXPECT_EQ(exp.GetEvntInEvntPosArray(e->GetEvntNo()), e);
    }
    plain->Remove(before[3]->GetPosEvnt());  // a moved position unlinks from the new list
    EXPECT_EQ(plain->GetCount(), 3);
    // Removing by position only unlinks the event; its memory is then the test's to free.
    delete before[3];

    // With re-linking every event is replaced by its clone, in the same order.
    CArticErr::Clear();
    CArticExpBlk* relinked = AddBlk(trk, 1, wrkTrk1_->Get(0));
    // After the re-linking these are used only as addresses to compare with, because the block no
    // longer holds the events behind them.
    const std::vector<CArticExpEvnt*> originals = fill(relinked, 10);
    // A null model is refused before anything is touched, so order and objects stay as they were.
    EXPECT_EQ(relinked->SortExp(names, nullptr), 1);
    EXPECT_EQ(Events(relinked), originals);
    EXPECT_EQ(relinked->SortExp(names, &b_.Wrk()), 0);
    EXPECT_EQ(numbers(relinked), (std::vector<std::uint32_t>{11, 10, 13, 12}));
    for (CArticExpEvnt* e : Events(relinked)) {
        EXPECT_EQ(std::count(originals.begin(), originals.end(), e), 0);
        // The clones must name the block that now holds them.
        EXPECT_EQ(e->GetOwner(), relinked);
    }
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    // An empty list reports every event once and keeps their order.
    CArticErr::Clear();
    EXPECT_EQ(relinked->SortExp(qv::StringList{}, &b_.Wrk()), 0);
    EXPECT_EQ(numbers(relinked), (std::vector<std::uint32_t>{11, 10, 13, 12}));
    // Four events are reported with two records each, the report and the printed line, which makes
    // 8.
    EXPECT_EQ(CArticErr::GetMsgCount(), 8);

    // The flat block borrows the tree's events; re-linking gives it clones of its own.
    CArticExpBlk flat(nullptr, 0);
    EXPECT_EQ(exp.CopyExp(&flat), 0);
    // Three events are left in the first block after the removal and four are in the second,
    // giving 7 in tree order.
    EXPECT_EQ(flat.GetCount(), 7);
    EXPECT_EQ(flat.Get(0), before[1]);
    flat.Clear();  // borrowed events stay with the tree
    EXPECT_EQ(plain->GetCount(), 3);
    exp.CopyExp(&flat);
    // Refused without a model; the block keeps its borrowed events, and the next call can still
    // clone them.
    EXPECT_EQ(flat.ReLinkExp(nullptr), 1);
    EXPECT_EQ(flat.ReLinkExp(&b_.Wrk()), 0);
    EXPECT_EQ(numbers(&flat), (std::vector<std::uint32_t>{1, 0, 2, 11, 10, 13, 12}));
    // The flat block now holds other objects than the tree and is their owner, so clearing it no
    // longer concerns the tree's events.
    EXPECT_NE(flat.Get(0), before[1]);
    EXPECT_EQ(flat.Get(0)->GetOwner(), &flat);
    qv::StringList out;
    EXPECT_EQ(exp.GetStrList(out), 0);  // the tree's events are intact

    // Re-linking straight from the tree: as the copy and the re-link, after what the block held,
    // with an event that cannot be cloned borrowed and the tree keeping its events.
    CArticExpBlk direct(nullptr, 0);
    // An event the block already owns must stay at the front and must not be cloned again.
    auto* held = new CArticExpDebug_i(&direct, 20, nullptr, 1);
    direct.AddTail(held);
    // Being of the base class it cannot be cloned. It is added at the end of the first block, so
    // it falls in the middle of the flattened order.
    CArticExpEvnt* bare = new CArticExpEvnt(plain, 30);
    plain->AddTail(bare);
    const std::vector<CArticExpEvnt*> tree = Events(plain);
    EXPECT_EQ(direct.ReLinkExp(&exp, nullptr), 1);
    EXPECT_EQ(Events(&direct), (std::vector<CArticExpEvnt*>{held}));
    // Returns 0 although one event could only be borrowed, so the result does not tell whether
    // every event was cloned.
    EXPECT_EQ(direct.ReLinkExp(&exp, &b_.Wrk()), 0);
    EXPECT_EQ(numbers(&direct), (std::vector<std::uint32_t>{20, 1, 0, 2, 30, 11, 10, 13, 12}));
    const std::vector<CArticExpEvnt*> relinkedAll = Events(&direct);
    for (std::size_t i = 0; i < relinkedAll.size(); ++i) {
        const bool borrowed = relinkedAll[i] == bare;
        // The order is 20, then 1, 0, 2, 30 from the first block, then 11, 10, 13, 12, which puts
        // the borrowed event at index 4.
        EXPECT_EQ(borrowed, i == 4) << i;
        if (!borrowed) {
            EXPECT_EQ(relinkedAll[i]->GetOwner(), &direct) << i;
        }
    }
    EXPECT_EQ(Events(plain), tree);
    // The block holds owned and borrowed events together here, and clearing it has to tell them
    // apart.
    direct.Clear();  // the borrowed event stays with the tree
    EXPECT_EQ(Events(plain), tree);
    EXPECT_EQ(bare->GetOwner(), plain);
}

TEST_F(ExpTreeTest, PartAssignmentGivesEveryEventItsBlocksData)
{
    CArticExp exp;
    CArticExpTrk* trk = AddTrk(exp, 1, 0, 0, wrkTrk1_);
    CArticExpBlk* linked = AddBlk(trk, 0, wrkTrk1_->Get(0));
    CArticExpBlk* unlinked = AddBlk(trk, 1, nullptr);
    auto* e1 = new CArticExpDebug_i(linked, 1);
    auto* e2 = new CArticExpDebug_i(linked, 2);
    auto* e3 = new CArticExpDebug_i(unlinked, 3);
    linked->AddTail(e1);
    linked->AddTail(e2);
    unlinked->AddTail(e3);

    CArticPasn pasn(nullptr);
    // The tree as a whole returns 0 although one block has no work block, while the same block
    // asked directly below returns 1. The tree's result therefore does not show blocks that were
    // passed over.
    EXPECT_EQ(exp.PasnExp(&pasn), 0);
    // Both events of the linked block share one data object, and the unlinked block adds none.
    EXPECT_EQ(pasn.GetDataNum(), 1u);
    ASSERT_NE(e1->GetPasnData(), nullptr);
    EXPECT_EQ(e1->GetPasnData(), e2->GetPasnData());
    EXPECT_EQ(e1->GetMidWrkBlk(0), wrkTrk1_->Get(0));
    EXPECT_EQ(e2->GetMidWrk(), &b_.Wrk());
    EXPECT_EQ(e3->GetPasnData(), nullptr);
    EXPECT_EQ(unlinked->PasnExp(&pasn), 1);
    EXPECT_EQ(linked->PasnExp(nullptr), 1);
    exp.DebugPasn();

    // The block list always exists: deleting it leaves the track without blocks.
    trk->DeleteBlkList();
    // The events of the deleted blocks must not be used from here on; an empty track is still a
    // valid input for the calls that follow.
    EXPECT_EQ(trk->GetCount(), 0);
    EXPECT_EQ(trk->PasnExp(&pasn), 0);
    EXPECT_EQ(trk->SortExp(qv::StringList{}), 0);
    EXPECT_EQ(exp.PasnExp(&pasn), 0);
}

TEST_F(ExpTreeTest, TreeCopiesMergeNumbersAndCloneEvents)
{
    // The source repeats numbers on purpose: two tracks 1, the first with two blocks 0, the second
    // with blocks 0 and 1, then a track 5. Merged by number this makes track 1 with blocks 0 and
    // 1, and track 5.
    CArticExp src;
    CArticExpTrk* t1 = AddTrk(src, 1, 4, 2, nullptr);
    CArticExpBlk* b10 = AddBlk(t1, 0, nullptr);
    CArticExpBlk* b10again = AddBlk(t1, 0, nullptr);
    CArticExpTrk* t1again = AddTrk(src, 1, 0, 0, nullptr);
    CArticExpBlk* b10third = AddBlk(t1again, 0, nullptr);
    CArticExpBlk* b11 = AddBlk(t1again, 1, nullptr);
    AddBlk(AddTrk(src, 5, 0, 0, nullptr), 0, nullptr);
    CopyTargets one = MakeTargets({n1_});
    b10->AddTail(new CArticExpDebug_i(b10, 1, &one, 1));
    b10again->AddTail(new CArticExpDebug_d(b10again, 2, &one, 2.0));
    b10third->AddTail(new CArticExpDebug_i2(b10third, 3, &one, "x", 3));
    b11->AddTail(new CArticExpDebug_i(b11, 4, nullptr, 4));
    b11->AddTail(new CArticExpEvnt(b11, 5));  // not built: ends this block's copy
    b11->AddTail(new CArticExpDebug_i(b11, 6, nullptr, 6));

    CArticExp dst;
    AddTrk(dst, 9, 0, 0, nullptr);  // emptied first
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &dst, &b_.Wrk()), 1);  // the last clone attempted failed
    ASSERT_EQ(dst.GetCount(), 2);
    CArticExpTrk* c1 = dst.Get(0);
    // Channel and port are not taken over: the source track has 4 and 2, the copy has the values
    // for none.
    EXPECT_EQ(c1->GetTrkNo(), 1u);
    EXPECT_EQ(c1->GetCh(), CArticExpTrk::kNoCh);
    EXPECT_EQ(c1->GetPort(), CArticExpTrk::kNoPort);
    // The link comes from looking up the track number in the given model, as the source tracks are
    // not linked at all.
    EXPECT_EQ(c1->GetWrkTrk(), wrkTrk1_);
    ASSERT_EQ(c1->GetCount(), 2);
    CArticExpBlk* c10 = c1->Get(0);
    EXPECT_EQ(c10->GetWrkBlk(), wrkTrk1_->Get(0));
    EXPECT_EQ(c1->Get(1)->GetWrkBlk(), nullptr);  // the work track has no block 1
    // One event from each of the three source blocks numbered 0 ends up here, in source order.
    ASSERT_EQ(c10->GetCount(), 3);
    EXPECT_EQ(c10->Get(2)->GetClassName(), "CArticExpDebug_i2");
    EXPECT_EQ(dst.GetEvntInEvntPosArray(3), c10->Get(2));
    // Event 4 is copied, event 5 fails and ends its block, so event 6 is never tried.
    EXPECT_EQ(c1->Get(1)->GetCount(), 1);  // event 6 was not copied
    EXPECT_EQ(dst.Get(1)->GetWrkTrk(), nullptr);  // the model has no track 5

    EXPECT_EQ(CArticExpUtil::CopyExpForCore(&src, &dst, &b_.Wrk()), 1);
    // The tracks are still made when no event passes, so an empty result shows in the event count
    // and not in the track count.
    EXPECT_EQ(dst.GetCount(), 2);
    EXPECT_EQ(dst.GetEvntNum(), 0u);  // only trace expressions and a failure
    CArticExp empty;
    EXPECT_EQ(CArticExpUtil::CopyExp(&empty, &dst, &b_.Wrk()), 1);
    // An empty source returns 1 but still empties the destination, so the old content is lost even
    // on that result.
    EXPECT_EQ(dst.GetCount(), 0);
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &dst, nullptr), 1);
    // The search takes the first track with the number and then the first block with the number in
    // it. A later track of the same number is not tried, which is why block 1 is not found below.
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 1, 0), b10);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 1, 1), nullptr);  // the first track 1 has no block 1
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 6, 0), nullptr);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(nullptr, 1, 0), nullptr);

    // A track's copy keeps its own number and replaces its blocks by copies of the source's.
    CArticExpEvnt* unbuilt = b11->Get(1);
    // The event that cannot be cloned has to go before the track is assigned, or the copy would
    // leave a record and stop short. Removing only unlinks it, hence the delete.
    b11->Remove(unbuilt, nullptr);
    delete unbuilt;
    CArticErr::Clear();
    CArticExp other;
    CArticExpTrk* copy = AddTrk(other, 7, 0, 0, nullptr);
    // This old block and its event 20 must disappear in the assignment, from the track and from
    // the tree's lookup by number.
    AddBlk(copy, 8, nullptr)->AddTail(new CArticExpDebug_i(copy->Get(0), 20));
    t1again->SetTrkName("name");
    t1again->SetWrkTrk(wrkTrk2_);
    *copy = *t1again;
    EXPECT_EQ(copy->GetTrkNo(), 7u);
    EXPECT_EQ(copy->GetTrkName(), "name");
    EXPECT_EQ(copy->GetCh(), 0u);
    // Unlike the tree copy above, which looks up links in a model, the assignment takes the
    // source's link as it is.
    EXPECT_EQ(copy->GetWrkTrk(), wrkTrk2_);
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->Get(0)->GetBlkNo(), 0u);
    EXPECT_EQ(copy->Get(1)->GetBlkNo(), 1u);
    // The position stored in the last block must match the tail of the new list, or removing the
    // block by its position would go wrong.
    EXPECT_EQ(copy->Get(1)->GetPosBlk(), copy->GetTailPos());
    EXPECT_NE(copy->Get(0)->Get(0), b10third->Get(0));
    // The clones are entered in the destination tree's lookup under the source's numbers.
    EXPECT_EQ(other.GetEvntInEvntPosArray(3), copy->Get(0)->Get(0));
    EXPECT_EQ(other.GetEvntInEvntPosArray(20), nullptr);  // the old block's event is gone
    EXPECT_EQ(t1again->GetCount(), 2);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // The root's copy lists as the source does.
    CArticExp whole;
    whole = src;
    qv::StringList a, c;
    // Both listings stop at the first event that cannot be printed, so the comparison covers the
    // lines up to there. The event count below covers the whole trees.
    EXPECT_EQ(src.GetStrList(a), 1);  // no model for the unlinked blocks
    EXPECT_EQ(whole.GetStrList(c), 1);
    EXPECT_EQ(TreeCopyLines(c), TreeCopyLines(a));
    EXPECT_EQ(whole.GetEvntNum(), src.GetEvntNum());
}
