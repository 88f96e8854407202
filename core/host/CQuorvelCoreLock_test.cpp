/*
 * Checks that cores working on several threads at once give the same bytes as each core working
 * alone. Every job is run once in sequence for reference, then copies of the jobs run together on
 * threads released at the same moment. Each thread makes, uses and deletes its own core and writes
 * only to its own job, so any difference comes from state the cores share.
 */
#include "host/CQuorvelCoreLock.h"

#include "host/CQuorvelCoreIF.h"
#include "testing/ClientConversion.h"
#include "testing/MelodySong.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct LockTestCoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};

// One thread's part: its own song, converted for a few voices in turn by a core of its own.
struct LockTestJob {
    qvtest::Bytes song;
    std::uint8_t ch;
    std::vector<qvtest::Bytes> outputs;
};

constexpr std::uint8_t kLockTestPrograms[] = {24, 25, 26};

void RunLockTestJob(LockTestJob& job, const std::vector<std::string>& lines)
{
    std::unique_ptr<CQuorvelCoreIF, LockTestCoreDeleter> core(CreateQuorvelCore(nullptr));
    // Leaves the outputs empty; the size checks on the main thread then report the failure.
    if (!core) return;
    qvtest::ClientRequest request;
    request.ch = job.ch;
    request.lines = lines;
    for (std::uint8_t program : kLockTestPrograms) {
        request.program = program;
        job.outputs.push_back(qvtest::ConvertAsClient(*core, job.song, request));
    }
}

} // namespace

TEST(CQuorvelCoreLock, CoresOnFourThreadsAtOnceConvertAsEachAlone)
{
    // Songs of different lengths, so that cores are made and deleted while others convert.
    const std::vector<std::string> lines = qvtest::ReadScriptLines(QV_RULE_SCRIPT);
    ASSERT_GT(lines.size(), 100u);
    std::vector<LockTestJob> alone;
    for (std::uint8_t i = 0; i < 4; ++i)
        alone.push_back({qvtest::MelodySong(60 + 50 * i, i, 11u + i), i, {}});
    // Copied before the reference run, so the outputs start empty here.
    std::vector<LockTestJob> together = alone;
    for (LockTestJob& job : alone) {
        RunLockTestJob(job, lines);
        ASSERT_EQ(job.outputs.size(), std::size(kLockTestPrograms));
        for (const qvtest::Bytes& out : job.outputs) ASSERT_FALSE(out.empty());
    }

    // Counts the four workers only; the main thread does not wait at it. No worker makes its core
    // until all have arrived, which makes their work overlap.
    std::barrier start(static_cast<std::ptrdiff_t>(together.size()));
    std::vector<std::thread> threads;
    for (LockTestJob& job : together)
        threads.emplace_back([&start, &job, &lines] {
            start.arrive_and_wait();
            RunLockTestJob(job, lines);
        });
    // The outputs may be read only after every join.
    for (std::thread& t : threads) t.join();

    for (std::size_t i = 0; i < together.size(); ++i) {
        SCOPED_TRACE("song " + std::to_string(i));
        // Checked first because the loop below indexes both lists by the same k.
        ASSERT_EQ(together[i].outputs.size(), alone[i].outputs.size());
        for (std::size_t k = 0; k < alone[i].outputs.size(); ++k)
            EXPECT_TRUE(together[i].outputs[k] == alone[i].outputs[k]) << "conversion " << k << " differs";
    }
}
