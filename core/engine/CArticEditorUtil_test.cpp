/*
 * Exercises the CArticEditorUtil helpers that reach the running view, driver, editor manager and
 * preferences through registered pointers instead of arguments. Because a registration outlives
 * the test that makes it, a test that registers a local view sets null again before that view
 * leaves scope. The song tests build a ServedHostSong and call the helpers against its facade,
 * manager and preferences. Result conventions differ between helpers: TimeConvert and GetEditorMgr
 * answer 1 on success, while the port address lookups and ResetPortName answer 0.
 */
#include "engine/CArticEditorUtil.h"

#include "engine/CArticDriver.h"
#include "work/CQVConvPrm.h"

#include "testing/ServedHostSong.h"
#include "work/ArticBridgePlug.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticPortInfo.h"
#include "work/CArticProcView.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

namespace {

// Counts the progress calls it receives and checks that the step is 0, so a test can tell whether
// the model reached the registered view.
class CountingProc : public CArticProcView {
public:
    void StepProgress(int step) override
    {
        EXPECT_EQ(step, 0);
        ++calls;
    }
    int calls = 0;
};

} // namespace

TEST(CArticEditorUtil, TheRunningProcedureReceivesTheModelsProgressSteps)
{
    CountingProc proc;
    CArticEditorUtil::SetView(&proc);
    EXPECT_EQ(CArticEditorUtil::GetView(), &proc);
    EXPECT_EQ(CArticProcView::GetCurrent(), &proc);

    CArticWrk wrk;
    auto* trk = new CArticWrkTrk(&wrk, 1, 0, 0);
    wrk.AddTail(trk);
    CArticWrkBlk* blk = trk->NewBlk();
    // With 51 events in the block, Renumber is expected to report progress exactly once.
    for (std::uint32_t i = 0; i < 51; ++i) {
        auto* e = new CArticWrkEvnt(blk, i);
        e->SetStatus(0x90);
        e->SetTime(i * 10, 0);
        blk->AddTail(e, 1);
    }
    EXPECT_EQ(wrk.Renumber(), 0);
    EXPECT_EQ(proc.calls, 1);

    // The view is dropped while proc is still alive. The second Renumber then shows that the model
    // works without a view: it still returns 0 and the count stays at 1.
    CArticEditorUtil::SetView(nullptr);
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
    EXPECT_EQ(wrk.Renumber(), 0);
    EXPECT_EQ(proc.calls, 1);
}

TEST(CArticEditorUtil, HostTimesBecomeEngineTicksThroughTheRunningProcedure)
{
    qvtest::ServedHostSong s;
    std::int64_t out = 0;
    // The results fit a division by the beat multiplier with the fraction dropped: 961 / 2 is
    // 480.5 and gives 480. The negative case below gives -480, not -481, so rounding goes toward
    // zero.
    ASSERT_EQ(CArticEditorUtil::TimeConvert(961, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), 1);
    EXPECT_EQ(out, 480);
    EXPECT_EQ(CArticEditorUtil::TimeConvert(1, MPTF_TICKS, 0, &out, MPTF_OTHER, 0), 0);
    std::int32_t ticks = 0;
    ASSERT_EQ(CArticEditorUtil::TimeConvert(-961, &ticks), 1);
    EXPECT_EQ(ticks, -480);
    // A multiplier of 0 cannot be divided by, so both overloads must answer 0.
    s.mgr.SetClientBeatMul(0);
    EXPECT_EQ(CArticEditorUtil::TimeConvert(961, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), 0);
    EXPECT_EQ(CArticEditorUtil::TimeConvert(961, &ticks), 0);
    // The multiplier goes back to 2 first, so that the failure that follows can come from nothing
    // but the missing view.
    s.mgr.SetClientBeatMul(2);
    CArticEditorUtil::SetView(nullptr);
    EXPECT_EQ(CArticEditorUtil::TimeConvert(961, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), 0);
    CArticEditorMgr* mgr = nullptr;
    // The editor manager has its own registration and is still found after the view is gone.
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(&mgr), 1);
    EXPECT_EQ(mgr, &s.mgr);
    EXPECT_EQ(s.mgr.GetCEditor(), &s.facade);
}

TEST(CArticEditorUtil, PortsAndUsedChannels)
{
    qvtest::ServedHostSong s;
    // The song's ports have the ids 11, 12, 21 and 22 at indexes 0 to 3. An unknown id gives 0,
    // which is also the index of the first port, so this result alone does not reveal a failed
    // lookup.
    EXPECT_EQ(CArticEditorUtil::GetPortFromPortID(&s.facade, 21), 2u);
    EXPECT_EQ(CArticEditorUtil::GetPortFromPortID(&s.facade, 99), 0u);
    // Address 1 on the device of "B 1" is "B 2", port index 3.
    std::uint32_t port = 77;
    ASSERT_EQ(CArticEditorUtil::GetPortNoFromPortAdrs(&s.facade, 1, 21, &port), 0);
    EXPECT_EQ(port, 3u);
    // The id merely picks the device: starting from port 12, address 0 leads to the first port of
    // the same device, index 0.
    ASSERT_EQ(CArticEditorUtil::GetPortNoFromPortAdrs(&s.facade, 0, 12, &port), 0);
    EXPECT_EQ(port, 0u);
    // Address 2 lies past the two ports of the device, and id 99 belongs to no port. Both answer
    // 1.
    EXPECT_EQ(CArticEditorUtil::GetPortNoFromPortAdrs(&s.facade, 2, 21, &port), 1);
    EXPECT_EQ(CArticEditorUtil::GetPortNoFromPortAdrs(&s.facade, 0, 99, &port), 1);
    // The other way: "B 2" (index 3, id 22) is address 1 of its device, through the plug too.
    EXPECT_EQ(CArticEditorUtil::GetPortIDFromPort(&s.facade, 3), 22u);
    EXPECT_EQ(CArticEditorUtil::GetPortIDFromPort(&s.facade, 4), 0u);
    std::uint32_t address = 77;
    ASSERT_EQ(work::GetBridgePlug().portAdrsFromPortNo(&s.facade, 3, &address), 0);
    EXPECT_EQ(address, 1u);
    ASSERT_EQ(CArticEditorUtil::GetPortAdrsFromPortNo(&s.facade, 2, &address), 0);
    EXPECT_EQ(address, 0u);
    // Seeding 77 again lets the last check prove that the two failing calls leave the output
    // untouched.
    address = 77;
    EXPECT_EQ(CArticEditorUtil::GetPortAdrsFromPortNo(&s.facade, 4, &address), 1);
    EXPECT_EQ(CArticEditorUtil::GetPortAdrsFromPortNo(nullptr, 3, &address), 1);
    EXPECT_EQ(address, 77u);

    CTrack* used = s.AddTrack(12, 4);
    s.b.AddBlock(used, 0, 960);
    s.AddTrack(12, 5);  // no block
    CTrack* muted = s.AddTrack(21, 6, true);
    s.b.AddBlock(muted, 0, 960);
    struct Case {
        std::uint32_t port, ch;
        int used, used2;
    };
    // UsedPortCh counts a track that has a block even when it is muted, whereas UsedPortCh2 leaves
    // the muted one out, hence 1 and 0 for port 2, channel 6. Port 1, channel 5 has a track
    // without blocks and counts as unused in both. Port 0, channel 4 matches the channel of a used
    // track but not its port.
    for (const Case c : {Case{1, 4, 1, 1}, Case{1, 5, 0, 0}, Case{2, 6, 1, 0}, Case{0, 4, 0, 0}, Case{0, 0, 0, 0}}) {
        EXPECT_EQ(CArticEditorUtil::UsedPortCh(&s.facade, c.port, c.ch), c.used) << c.port << "/" << c.ch;
        EXPECT_EQ(CArticEditorUtil::UsedPortCh2(&s.facade, c.port, c.ch), c.used2) << c.port << "/" << c.ch;
    }

    // Both buffers come from qv::TaskMemory. The helpers must also null the pointer in the struct,
    // so that the caller is not left holding a released one.
    tagMPEVENT ev{};
    ev.type = 0x10000;
    ev.dataBlock.data = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(4));
    CArticEditorUtil::FreeMemEvnt(ev);
    EXPECT_EQ(ev.dataBlock.data, nullptr);
    _MPTRACKINFO t{};
    t.name = qv::TaskMemory::DupWide(L"x");
    CArticEditorUtil::FreeMemTrk(t);
    EXPECT_EQ(t.name, nullptr);
}

TEST(CArticEditorUtil, PortIdsAddressesAndThePreferencesPortNames)
{
    qvtest::ServedHostSong s;
    EXPECT_EQ(CArticEditorUtil::GetPortIDFromPort(&s.facade, 2), 21u);
    EXPECT_EQ(CArticEditorUtil::GetPortIDFromPort(&s.facade, 4), 0u);
    std::uint32_t v = 77;
    ASSERT_EQ(CArticEditorUtil::GetPortAdrsFromPortNo(&s.facade, 3, &v), 0);  // "B 2"
    EXPECT_EQ(v, 1u);
    // This lookup yields a port id, not an index: address 1 on the device of port 11 is port 12.
    ASSERT_EQ(CArticEditorUtil::GetPortIDFromPortAdrs(&s.facade, 1, 11, &v), 0);
    EXPECT_EQ(v, 12u);
    EXPECT_EQ(CArticEditorUtil::GetPortIDFromPortAdrs(&s.facade, 2, 11, &v), 1);

    qv::StringList names;
    names.AddTail("C 1");
    // Ids and names run in parallel, and the last argument is the number of ids. Leaving out
    // either list is refused with 1.
    const std::uint32_t ids[] = {31};
    EXPECT_EQ(CArticEditorUtil::ResetPortName(nullptr, ids, 1), 1);
    EXPECT_EQ(CArticEditorUtil::ResetPortName(&names, nullptr, 1), 1);
    ASSERT_EQ(CArticEditorUtil::ResetPortName(&names, ids, 1), 0);
    ASSERT_EQ(s.pref.GetSep()->GetPortInfoList()->GetCount(), 1);
    EXPECT_EQ(s.pref.GetSep()->GetPortInfoList()->GetHead()->GetPortID(), 31u);
    // Without registered preferences even the address lookup fails, although port index 3 gave
    // address 1 above.
    CArticEditorUtil::SetPref(nullptr);
    EXPECT_EQ(CArticEditorUtil::ResetPortName(&names, ids, 1), 1);
    EXPECT_EQ(CArticEditorUtil::GetPortAdrsFromPortNo(&s.facade, 3, &v), 1);
}

namespace {

// A driver with fixed answers. The test relies on its identity and on the time base of 960; the
// pointer getters return null.
class DriverDouble : public CArticDriver {
public:
    void StepProgress(int) override {}
    int LoadExpEvnt(const qv::ByteString&, std::uint32_t, CArticRulExpTrkView*, CArticRulExpBlkView*) override
    {
        return 1;
    }
    int GetTimeBase(int* out) override
    {
        *out = 960;
        return 1;
    }
    CArticPref* GetArticPref() override { return nullptr; }
    CArticPrefSetting* GetPrefSetting() override { return nullptr; }
    int GetNotPrepared() const override { return 1; }
    int GetConvPending() const override { return 1; }
    int GetPbInUse() const override { return 0; }
    CVeloSens* GetVeloSens() override { return nullptr; }
    CPgBsel* GetPgBsel() override { return nullptr; }
    int GetProcKind() const override { return 0; }
    int GetProcMode() const override { return 2; }
    std::uint8_t GetProcFlag() const override { return 1; }
    int GetResolution() const override { return 480; }
    CQVConvPrm& GetConvPrm() override { return prm; }
    CArticProc* GetArticProc() const override { return nullptr; }
    CQVConvPrm prm;
};

} // namespace

TEST(CArticEditorUtil, TheDriverIsReachedFromTheRunningViewOnlyWhenItIsOne)
{
    CountingProc proc;
    CArticEditorUtil::SetView(&proc);
    // A registered view that is not a driver must give null here, not a wrongly cast pointer.
    EXPECT_EQ(CArticEditorUtil::GetDriver(), nullptr);
    DriverDouble driver;
    CArticEditorUtil::SetView(&driver);
    ASSERT_EQ(CArticEditorUtil::GetDriver(), &driver);
    int base = 0;
    EXPECT_EQ(CArticEditorUtil::GetDriver()->GetTimeBase(&base), 1);
    EXPECT_EQ(base, 960);
    CArticEditorUtil::SetView(nullptr);
    EXPECT_EQ(CArticEditorUtil::GetDriver(), nullptr);

    EXPECT_EQ(CArticEditorUtil::GetResetEvnt(), 0);
    CArticEditorUtil::SetResetEvnt(1);
    EXPECT_EQ(CArticEditorUtil::GetResetEvnt(), 1);
    // The flag outlives this test, which itself expects to find 0 at its start, so it is put back.
    CArticEditorUtil::SetResetEvnt(0);
}

TEST(CArticEditorUtil, ExpressionTracksOfUnselectedWorkTracksAreDropped)
{
    qvtest::WrkModelBuilder w;
    w.AddTrk(1, 1, 0);
    w.AddTrk(2, 0, 1);
    w.AddTrk(3, 1, 2);
    CArticExp exp;
    CArticLoadMgr loader(&w.Wrk(), &exp, nullptr);
    ASSERT_EQ(loader.CheckExp(), 0);
    // Three tracks were added, yet four expression tracks appear: the kept numbers below show that
    // work track 0 has one too.
    ASSERT_EQ(exp.GetCount(), 4);

    EXPECT_EQ(CArticEditorUtil::DeleteExpTrkNonSel(&w.Wrk(), &exp), 0);
    ASSERT_EQ(exp.GetCount(), 3);
    // Number 2 is gone, the track added with 0 as its second argument. The remaining expression
    // tracks are renumbered 0, 1, 2 but keep their links, so expression track 2 now belongs to
    // work track 3.
    const std::uint32_t kept[] = {0, 1, 3};  // work track numbers, in order
    for (int i = 0; i < 3; ++i) {
        CArticExpTrk* t = exp.Get(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetTrkNo(), static_cast<std::uint32_t>(i));
        ASSERT_NE(t->GetWrkTrk(), nullptr);
        EXPECT_EQ(t->GetWrkTrk()->GetTrkNo(), kept[i]);
    }
    // A missing work model is not an error: the call answers 0.
    EXPECT_EQ(CArticEditorUtil::DeleteExpTrkNonSel(nullptr, &exp), 0);
}
