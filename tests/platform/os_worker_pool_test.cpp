#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/os/worker_pool.h"

namespace {

using platform::WorkerPool;

TEST(OsWorkerPool, EveryPartRunsOnceOnAWorkerThatRunsOnePartAtATime) {
    for (int32_t workers : {1, 2, 5, WorkerPool::kMostWorkers}) {
        WorkerPool pool(workers);
        ASSERT_EQ(pool.Workers(), workers);
        std::vector<std::atomic<int32_t>> busy(static_cast<size_t>(workers));
        // Many jobs one after another, small and large, so that a helper waking late for one
        // job meets the next one.
        for (int32_t job = 0; job < 3000; ++job) {
            const int32_t parts = job % 7 == 0 ? 100 : job % 5;
            std::vector<std::atomic<int32_t>> runs(static_cast<size_t>(parts));
            std::vector<int32_t> written(static_cast<size_t>(parts), -1);
            std::atomic<bool> overlapped{false}, outside{false};
            pool.RunEach(parts, [&](int32_t part, int32_t worker) {
                if (worker < 0 || worker >= workers) {
                    outside = true;
                    return;
                }
                if (busy[size_t(worker)].fetch_add(1) != 0) overlapped = true;
                runs[size_t(part)].fetch_add(1);
                written[size_t(part)] = part * 3;  // read by the caller without a lock
                busy[size_t(worker)].fetch_sub(1);
            });
            ASSERT_FALSE(outside.load()) << "job " << job;
            ASSERT_FALSE(overlapped.load()) << "job " << job;
            for (int32_t part = 0; part < parts; ++part) {
                ASSERT_EQ(runs[size_t(part)].load(), 1) << "job " << job << " part " << part;
                ASSERT_EQ(written[size_t(part)], part * 3);
            }
        }
    }
}

TEST(OsWorkerPool, OneWorkerRunsThePartsInOrderOnTheCaller) {
    WorkerPool pool(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int32_t> order;
    pool.RunEach(6, [&](int32_t part, int32_t worker) {
        EXPECT_EQ(worker, 0);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        order.push_back(part);
    });
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(WorkerPool(0).Workers(), 1);
    EXPECT_EQ(WorkerPool(100).Workers(), WorkerPool::kMostWorkers);
    EXPECT_GE(platform::DefaultWorkerCount(), 1);
    EXPECT_LE(platform::DefaultWorkerCount(), WorkerPool::kMostWorkers);
}

// Helpers that wait for work sleep: a pool between frames costs no processor time.
TEST(OsWorkerPool, IdleHelpersTakeNoProcessorTime) {
    WorkerPool pool(WorkerPool::kMostWorkers);
    std::atomic<int32_t> ran{0};
    pool.RunEach(64, [&](int32_t, int32_t) { ran.fetch_add(1); });
    ASSERT_EQ(ran.load(), 64);
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double seconds = double(std::clock() - before) / CLOCKS_PER_SEC;
    // Seven helpers that spun would take about two seconds of processor time here.
    EXPECT_LT(seconds, 0.1);
}

}  // namespace
