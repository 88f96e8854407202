/*
 * Exercises the plug-in services mainly through the manager that a freshly created document owns,
 * and checks their effect on that document. A write lock opens an undo group and its release
 * closes it, so the lock tests also watch the undo level and group count. Threaded tests order
 * their steps with atomics, since a lock share belongs to the thread that took it and must be
 * released there. The remaining tests cover the lock class alone, the port services and the
 * plug-in list.
 */
#include "host/CPluginManager.h"

#include "base/Cp932.h"
#include "base/TaskMemory.h"
#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

using qvtest::HostSongBuilder;

namespace {

// Takes and frees a task-memory name.
std::wstring TakeName(wchar_t* name)
{
    // The text is copied before the memory is freed; a null pointer becomes visible text, so a
    // comparison fails readably instead of crashing.
    std::wstring text = name ? name : L"<null>";
    qv::TaskMemory::Free(name);
    return text;
}

// A control change into the first MIDI track's new block, inside whatever group is open.
void InsertSomething(CQuorvelDoc& doc, std::uint8_t value)
{
    const qv::Position track = doc.GetTrackList().FindIndex(9);
    BlockInfo info;
    info.end = 960;
    const qv::Position block = doc.InsertBlock(track, info, 0, 0);
    // A failed ASSERT leaves only this helper, not the test that called it; the test's later
    // counts then show the missing change.
    ASSERT_NE(block, nullptr);
    ASSERT_NE(doc.InsertEvent(track, block, HostSongBuilder::ShortRecord(kSongControl, 0, 0, 7, value), 0, 0),
              nullptr);
}

// True while the thread of this process is asleep (blocked in a wait), from its state in /proc.
bool IsAsleep(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread name stands in parentheses and may itself contain spaces or a ")", so the last
    // one is sought. In "12 (a) b) S 1" the state letter is two places after it.
    const std::size_t end = line.rfind(')');
    // An empty line, as when the thread has already ended, has no ")" and counts as not asleep.
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

} // namespace

TEST(CPluginManager, LockRefusesBadArgumentsAndWorksOnlyWithADocument)
{
    // A manager made on its own has no document, so all four services below must fail.
    CPluginManager none;
    wchar_t* name = nullptr;
    EXPECT_EQ(none.Lock(0, L"x"), qv::hr::Fail);
    EXPECT_EQ(none.Unlock(1), qv::hr::Fail);
    EXPECT_EQ(none.UndoRedo(0), qv::hr::Fail);
    EXPECT_EQ(none.GetUndoName(&name, 0), qv::hr::Fail);

    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    // Modes other than 0 and 1 are refused, and a write lock also needs a name, whose absence has
    // its own error code.
    EXPECT_EQ(mgr.Lock(2, L"name"), qv::hr::InvalidArg);
    EXPECT_EQ(mgr.Lock(-1, L"name"), qv::hr::InvalidArg);
    EXPECT_EQ(mgr.Lock(1, nullptr), qv::hr::Pointer);
    EXPECT_EQ(doc->GetUndoLevel(), 0);
    // Nothing was taken: read access is had at once, and a write lock after it.
    EXPECT_EQ(mgr.Lock(0, nullptr), qv::hr::Ok);
    // The argument 1 is used to release read access as well, so it does not name the mode being
    // released.
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    EXPECT_EQ(mgr.Lock(1, L"w"), qv::hr::Ok);
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
}

TEST(CPluginManager, WriteLockMakesOneNamedUndoStep)
{
    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    // A deliberately invalid pointer, never dereferenced: it shows that GetUndoName really stores
    // null when there is no step, while still returning Ok.
    wchar_t* name = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(mgr.UndoRedo(0), qv::hr::Fail);
    EXPECT_EQ(mgr.GetUndoName(&name, 0), qv::hr::Ok);
    EXPECT_EQ(name, nullptr);

    // A CP932 name survives the narrowing.
    const std::wstring undoName = qv::Cp932::ToWide("\x83\x58\x83\x65\x83\x62\x83\x76 write");
    ASSERT_EQ(mgr.Lock(1, undoName.c_str()), qv::hr::Ok);
    InsertSomething(*doc, 1);
    {
        CUndoBracket single(doc.get());  // joins the open group
        single.Open("single");
        InsertSomething(*doc, 2);
    }
    // The bracket has gone out of scope, yet the group stays open, because a bracket closes only a
    // group it opened itself.
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    ASSERT_EQ(doc->GetUndoGroupCount(), 1);
    ASSERT_EQ(mgr.GetUndoName(&name, 0), qv::hr::Ok);
    EXPECT_EQ(TakeName(name), undoName);
    // Argument 1 asks for the redo side, which is empty until something has been undone.
    ASSERT_EQ(mgr.GetUndoName(&name, 1), qv::hr::Ok);
    EXPECT_EQ(name, nullptr);

    const CTrack* track = doc->GetTrackList().GetAt(doc->GetTrackList().FindIndex(9));
    // Each helper call made its own block, so two are present before the undo.
    EXPECT_EQ(track->GetBlockList().GetCount(), 2);
    EXPECT_EQ(mgr.UndoRedo(0), qv::hr::Ok);  // both changes in one step
    EXPECT_EQ(track->GetBlockList().GetCount(), 0);
    // No second step is left, which proves that both insertions were in the one group.
    EXPECT_EQ(mgr.UndoRedo(0), qv::hr::Fail);
    // After the undo the same step, with its name, is found on the redo side.
    ASSERT_EQ(mgr.GetUndoName(&name, 1), qv::hr::Ok);
    EXPECT_EQ(TakeName(name), undoName);
    EXPECT_EQ(mgr.UndoRedo(1), qv::hr::Ok);
    EXPECT_EQ(mgr.UndoRedo(1), qv::hr::Fail);

    EXPECT_EQ(mgr.Lock(1, L"again"), qv::hr::Ok);
    // Releasing a write lock with 0 gives MP_S_UNLOCKED instead of Ok; the same argument after a
    // read lock, two lines on, gives plain Ok.
    EXPECT_EQ(mgr.Unlock(0), MP_S_UNLOCKED);
    EXPECT_EQ(mgr.Lock(0, nullptr), qv::hr::Ok);
    EXPECT_EQ(mgr.Unlock(0), qv::hr::Ok);
}

TEST(CPluginManager, UndoBracketOpensAGroupOnlyWhenNoneIsOpen)
{
    auto doc = CQuorvelDoc::Create();
    {
        CUndoBracket bracket(doc.get());
        bracket.Open("alone");
        EXPECT_EQ(doc->GetUndoLevel(), 1);
        InsertSomething(*doc, 3);
    }
    // Leaving the scope closed the group, with no explicit Close.
    EXPECT_EQ(doc->GetUndoLevel(), 0);
    ASSERT_EQ(doc->GetUndoGroupCount(), 1);
    qv::ByteString name;
    ASSERT_TRUE(doc->GetUndoName(name));
    EXPECT_EQ(name, "alone");

    // With a null document, Open and Close must do nothing rather than crash.
    CUndoBracket none(nullptr);
    none.Open("nothing");
    none.Close();
}

TEST(CPluginManager, ReadersShareTheLockAndAWriterWaitsForBoth)
{
    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    std::atomic<int> readersIn{0};
    std::atomic<bool> release{false};
    auto reader = [&] {
        EXPECT_EQ(mgr.Lock(0, nullptr), qv::hr::Ok);
        ++readersIn;
        while (!release) std::this_thread::yield();
        // Released by the reader thread itself, since the main thread holds no share to give back.
        EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    };
    std::thread r1(reader);
    std::thread r2(reader);
    while (readersIn < 2) std::this_thread::yield();  // both hold read access at once

    std::atomic<bool> written{false};
    // Zero means that the writer has not started. It publishes its id before calling Lock, so the
    // main thread can look up its state while it is blocked.
    std::atomic<pid_t> writerTid{0};
    std::thread writer([&] {
        writerTid = gettid();
        EXPECT_EQ(mgr.Lock(1, L"writer"), qv::hr::Ok);
        written = true;
        EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    });
    // Until the writer either got in or went to sleep waiting for the lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline keeps a broken lock from hanging the test; the two checks after the loop then
    // report what happened.
    while (!written && !(writerTid != 0 && IsAsleep(writerTid)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(written);
    EXPECT_TRUE(IsAsleep(writerTid));
    // The readers must be let go before any join, because the writer can enter only after both
    // have released.
    release = true;
    r1.join();
    r2.join();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);  // an empty group is not kept
}

TEST(CPluginManager, UnlockWithoutALockIsRefusedAndLeavesTheLockUsable)
{
    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Fail);

    // A reader on another thread still enters at once.
    std::atomic<bool> in{false};
    std::thread reader([&] {
        EXPECT_EQ(mgr.Lock(0, nullptr), qv::hr::Ok);
        in = true;
        EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    });
    // Waits at most 200 times 10 ms, about two seconds, so that a stuck reader is reported instead
    // of blocking the join.
    for (int i = 0; i < 200 && !in; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(in);
    if (!in) {
        // A second reader lifts the count back to a group start and lets the first one in.
        EXPECT_EQ(mgr.Lock(0, nullptr), qv::hr::Ok);
        reader.join();
        EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
    } else {
        reader.join();
    }

    ASSERT_EQ(mgr.Lock(1, L"w"), qv::hr::Ok);
    ASSERT_EQ(mgr.Unlock(1), qv::hr::Ok);
    // The surplus release must fail without disturbing anything: no write lock, no open undo
    // group, and the next writer still gets in.
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Fail);  // released twice
    EXPECT_FALSE(mgr.IsWriteLocked());
    EXPECT_EQ(doc->GetUndoLevel(), 0);
    EXPECT_EQ(mgr.Lock(1, L"after"), qv::hr::Ok);
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
}

TEST(CPluginManager, AReleaseByAThreadThatHoldsNothingLeavesOtherThreadsShares)
{
    // Another thread holds read access, then write access; an extra release here is refused
    // each time and takes nothing of it.
    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Stage 1 means that the holder has its lock and 2 that it may release, so the extra
        // Unlock below falls while the lock is held.
        std::atomic<int> stage{0};
        std::thread holder([&] {
            EXPECT_EQ(mgr.Lock(mode, L"held"), qv::hr::Ok);
            stage = 1;
            while (stage != 2) std::this_thread::yield();
            EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
        });
        while (stage != 1) std::this_thread::yield();
        EXPECT_EQ(mgr.Unlock(1), qv::hr::Fail);
        EXPECT_EQ(mgr.IsWriteLocked(), mode == 1);
        EXPECT_EQ(doc->GetUndoLevel(), mode == 1 ? 1 : 0);  // the holder's undo group stays open
        stage = 2;
        holder.join();
        // The holder's own release closed its group, so the level is back to 0 in both modes.
        EXPECT_EQ(doc->GetUndoLevel(), 0);
    }
    // Balanced use is as before: the lock is free.
    ASSERT_EQ(mgr.Lock(1, L"after"), qv::hr::Ok);
    EXPECT_EQ(mgr.Unlock(1), qv::hr::Ok);
}

TEST(CReadWriteLock, AReleaseByAThreadThatHoldsNothingIsRefused)
{
    CReadWriteLock lock;
    std::atomic<int> stage{0};
    std::thread reader([&] {
        lock.Lock(0);
        stage = 1;
        while (stage != 2) std::this_thread::yield();
        // The main thread's refused Unlock must not have used up this share: the first release
        // here succeeds and only the second is refused.
        EXPECT_EQ(lock.HeldByCaller(), CReadWriteLock::Held::Read);
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.Unlock());
    });
    while (stage != 1) std::this_thread::yield();
    // The answer depends on the calling thread: the reader holds the lock at this moment, but this
    // thread does not.
    EXPECT_EQ(lock.HeldByCaller(), CReadWriteLock::Held::Nothing);
    EXPECT_FALSE(lock.Unlock());
    stage = 2;
    reader.join();
    lock.Lock(1);  // free again: a writer gets in
    EXPECT_EQ(lock.HeldByCaller(), CReadWriteLock::Held::Write);
    EXPECT_TRUE(lock.Unlock());
}

TEST(CReadWriteLock, ModeIsTheCurrentHoldersAndZeroWhenFree)
{
    struct Case {
        int mode;
        std::int32_t held;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.mode);
        CReadWriteLock lock;
        lock.Lock(c.mode);
        // A holder in mode 0 reads the same as a free lock, so GetMode cannot tell them apart; the
        // Unlock results, true and then false, do.
        EXPECT_EQ(lock.GetMode(), c.held);
        EXPECT_TRUE(lock.Unlock());
        EXPECT_EQ(lock.GetMode(), 0);
        EXPECT_FALSE(lock.Unlock());
        EXPECT_EQ(lock.GetMode(), 0);
    }
}

TEST(CPluginManager, PortServicesListAddAndRemoveOutputPorts)
{
    CPluginManager none;
    // Filled with junk so that the count and pointer are seen to be reset. Without a document the
    // list is empty and Ok, whereas adding and removing fail.
    _MPPORTLIST list{7, reinterpret_cast<_MPPORTINFO*>(1)};
    EXPECT_EQ(none.GetPortList(1, &list), qv::hr::Ok);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.ports, nullptr);
    std::uint32_t id = 0;
    qv::Guid driver;
    wchar_t* name = nullptr;
    EXPECT_EQ(none.AddPort(&id, &driver, &name), qv::hr::Fail);
    EXPECT_EQ(none.RemovePort(1), qv::hr::Fail);

    auto doc = CQuorvelDoc::Create();
    CPluginManager& mgr = *doc->GetPluginManager();
    EXPECT_EQ(mgr.GetPortList(1, &list), qv::hr::Ok);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(mgr.GetPortList(0, &list), qv::hr::Ok);
    EXPECT_EQ(list.count, 0u);

    // A device port, then one added through the services with no driver id and no name.
    auto device = std::make_unique<CMidiPort>();
    device->Info().name = "Out A";
    device->Info().enabled = device->Info().available = 1;
    const std::uint32_t deviceId = doc->GetOutPortMap()->AddPort(std::move(device));
    ASSERT_EQ(deviceId, 1u);
    // The name goes in and comes back through the same pointer, so it is task memory, and TakeName
    // frees whatever AddPort leaves there.
    name = qv::TaskMemory::DupWide(L"");
    ASSERT_EQ(mgr.AddPort(&id, &driver, &name), qv::hr::Ok);
    EXPECT_EQ(id, 2u);
    // A null driver id was passed in, so AddPort must have made one and stored it both here and in
    // the port.
    EXPECT_FALSE(driver == qv::Guid{});
    const std::wstring defaultName = TakeName(name);
    EXPECT_FALSE(defaultName.empty());
    MidiPortInfo info;
    ASSERT_TRUE(doc->GetOutPortMap()->GetInfo(id, info));
    EXPECT_EQ(info.kind, kPortAdded);
    EXPECT_EQ(info.enabled, 1);
    EXPECT_EQ(info.available, 1);
    EXPECT_TRUE(info.driverId == driver);

    // Found again by its driver id: a null name receives the port's, a given one renames it.
    std::uint32_t again = 0;
    name = nullptr;
    ASSERT_EQ(mgr.AddPort(&again, &driver, &name), qv::hr::Ok);
    // The same id shows that the existing port was found and no second one was added.
    EXPECT_EQ(again, id);
    EXPECT_EQ(TakeName(name), defaultName);
    name = qv::TaskMemory::DupWide(L"Renamed");
    ASSERT_EQ(mgr.AddPort(&again, &driver, &name), qv::hr::Ok);
    EXPECT_EQ(TakeName(name), L"Renamed");

    ASSERT_EQ(mgr.GetPortList(1, &list), qv::hr::Ok);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.ports[0].portId, deviceId);
    // Every name is a separate allocation reached through the array, so the names are freed first
    // and the array last.
    EXPECT_EQ(TakeName(list.ports[0].name), L"Out A");
    EXPECT_EQ(list.ports[1].portId, id);
    EXPECT_EQ(TakeName(list.ports[1].name), L"Renamed");
    qv::TaskMemory::Free(list.ports);

    // Only ports added through the services can be removed; a device port and an unknown id get
    // the same error.
    EXPECT_EQ(mgr.RemovePort(deviceId), MP_E_PORTKIND);
    EXPECT_EQ(mgr.RemovePort(99), MP_E_PORTKIND);
    EXPECT_EQ(mgr.RemovePort(id), qv::hr::Ok);
    EXPECT_EQ(doc->GetOutPortMap()->GetCount(), 1);
}

TEST(CPluginList, OwnsItsRecordsInListOrder)
{
    CPluginList list;
    const qv::Position b = list.AddTail(std::make_unique<CPluginTable>());
    const qv::Position a = list.AddHead(std::make_unique<CPluginTable>());
    ASSERT_NE(a, nullptr);
    // The two inserts land between the ends, giving a, new, new, b. The null record that follows
    // is refused and leaves the count at 4.
    ASSERT_NE(list.InsertAfter(a, std::make_unique<CPluginTable>()), nullptr);
    ASSERT_NE(list.InsertBefore(b, std::make_unique<CPluginTable>()), nullptr);
    EXPECT_EQ(list.AddTail(nullptr), nullptr);
    EXPECT_EQ(list.GetCount(), 4);
    list.RemoveAt(b);
    list.RemoveAt(b);  // no longer live: nothing happens
    EXPECT_EQ(list.GetCount(), 3);
    // A removed position is no anchor for an insert either, so null comes back.
    EXPECT_EQ(list.InsertAfter(b, std::make_unique<CPluginTable>()), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    CPluginEnumrater registered;
    EXPECT_EQ(registered.GetCount(), 0);
}
