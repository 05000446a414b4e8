// A few threads that share the parts of one job with the thread that hands it out, as the
// device draws the bands of a frame on several cores.
//
// The caller takes parts itself and returns once every part is done, so a job never waits for
// a helper that the system has not yet let run: such a helper finds no part left and goes back
// to sleep. Idle helpers sleep on a condition variable; nothing spins. A pool of one worker has
// no threads at all and runs every part on the caller, one after the other.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The workers a pool should have on this machine: the cores the process may run on, at most
// kMostWorkers (a frame of 800 x 600 has too little work for more to pay).
int32_t DefaultWorkerCount();

class WorkerPool {
public:
    static constexpr int32_t kMostWorkers = 8;

    // workers counts the caller; it is held to 1 .. kMostWorkers. The helper threads start at
    // the first job that has more than one part.
    explicit WorkerPool(int32_t workers);
    ~WorkerPool();  // waits for the helpers to end
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int32_t Workers() const;

    // The helper threads that the pools of the process have started so far.
    static int64_t HelpersStarted();

    // What a job does with one of its parts. worker (0 .. Workers() - 1) names the thread that
    // runs it: 0 is the caller; no two parts run at once on one worker, so each may keep
    // working memory of its own.
    class Job {
    public:
        virtual void RunPart(int32_t part, int32_t worker) = 0;

    protected:
        ~Job() = default;
    };

    // Runs job.RunPart for every part in 0 .. parts - 1, each exactly once, and returns when all
    // are done. Everything the parts wrote is visible to the caller afterwards. One job at a
    // time: Run is not called again from inside a part or from another thread meanwhile.
    void Run(int32_t parts, Job& job);

    // The same with a callable f(part, worker).
    template <class F>
    void RunEach(int32_t parts, F&& f) {
        struct Adapter final : Job {
            explicit Adapter(F& f) : f_(f) {}
            void RunPart(int32_t part, int32_t worker) override { f_(part, worker); }
            F& f_;
        } adapter(f);
        Run(parts, adapter);
    }

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace platform
