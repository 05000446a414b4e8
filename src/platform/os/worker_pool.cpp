#include "platform/os/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {
std::atomic<int64_t> g_helpersStarted{0};
}  // namespace

int32_t DefaultWorkerCount() {
    int32_t cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp<int32_t>(cores, 1, WorkerPool::kMostWorkers);
}

struct WorkerPool::Shared {
    int32_t workers = 1;
    std::vector<std::thread> helpers;

    std::mutex mutex;
    std::condition_variable wake;  // helpers: a new job, or the pool's end
    std::condition_variable done;  // the caller: the last part of its job is done
    // Guarded by mutex: the job being handed out, counted so that each is told from the last.
    uint32_t generation = 0;
    Job* job = nullptr;
    int32_t parts = 0;
    bool stopping = false;

    // The next part to hand out, with its job's generation in the high half: a helper that
    // wakes only after its job is done finds another generation there and takes nothing, so it
    // can never run a part of a job that has ended.
    std::atomic<uint64_t> ticket{0};
    std::atomic<int32_t> finished{0};

    bool TakePart(uint32_t gen, int32_t count, int32_t* part) {
        uint64_t t = ticket.load(std::memory_order_relaxed);
        for (;;) {
            if (static_cast<uint32_t>(t >> 32) != gen) return false;
            const auto next = static_cast<int32_t>(static_cast<uint32_t>(t));
            if (next >= count) return false;
            if (ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed)) {
                *part = next;
                return true;
            }
        }
    }

    // Runs parts of the job until none is left to take. A part taken means the job is not yet
    // done, so its caller is still waiting and the job still exists.
    void Drain(uint32_t gen, int32_t count, Job* j, int32_t worker) {
        int32_t part = 0;
        while (TakePart(gen, count, &part)) {
            j->RunPart(part, worker);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard<std::mutex> lock(mutex);
                done.notify_one();
            }
        }
    }

    void HelperLoop(int32_t worker, uint32_t seen) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            Job* j = job;
            const int32_t count = parts;
            lock.unlock();
            Drain(seen, count, j, worker);
            lock.lock();
        }
    }

    void StartHelpers() {
        if (!helpers.empty() || workers <= 1) return;
        uint32_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen = generation;
        }
        for (int32_t worker = 1; worker < workers; ++worker) {
            try {
                helpers.emplace_back([this, worker, seen] { HelperLoop(worker, seen); });
                g_helpersStarted.fetch_add(1, std::memory_order_relaxed);
            } catch (const std::system_error&) {
                // Fewer helpers than asked for: the caller takes what they would have.
                workers = worker;
                break;
            }
        }
    }
};

WorkerPool::WorkerPool(int32_t workers) : shared_(std::make_unique<Shared>()) {
    shared_->workers = std::clamp<int32_t>(workers, 1, kMostWorkers);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    for (std::thread& helper : shared_->helpers) helper.join();
}

int32_t WorkerPool::Workers() const {
    return shared_->workers;
}

int64_t WorkerPool::HelpersStarted() {
    return g_helpersStarted.load(std::memory_order_relaxed);
}

void WorkerPool::Run(int32_t parts, Job& job) {
    Shared& s = *shared_;
    if (parts <= 0) return;
    if (parts == 1 || s.workers <= 1) {
        for (int32_t part = 0; part < parts; ++part) job.RunPart(part, 0);
        return;
    }
    s.StartHelpers();
    uint32_t gen = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        gen = ++s.generation;
        s.job = &job;
        s.parts = parts;
        s.finished.store(0, std::memory_order_relaxed);
        s.ticket.store(uint64_t{gen} << 32, std::memory_order_release);
    }
    s.wake.notify_all();
    s.Drain(gen, parts, &job, 0);
    std::unique_lock<std::mutex> lock(s.mutex);
    s.done.wait(lock, [&] { return s.finished.load(std::memory_order_acquire) == parts; });
}

}  // namespace platform
