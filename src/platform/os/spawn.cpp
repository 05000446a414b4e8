/*
 * Starts external programs with posix_spawnp, either waiting for them or recording their pids so
 * that later calls reap them without blocking. A Spawner installed through SetSpawnerForTesting
 * takes every request instead; RecordingSpawner logs the attempts and fails for listed programs.
 */
#include "platform/os/spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

std::atomic<Spawner*> g_spawner_for_testing{nullptr};

// Children started without waiting, reaped later by their pids only: other libraries wait for
// children of their own, which a wait for any child could take from them.
std::mutex g_children_mutex;
std::vector<pid_t> g_children;

bool SpawnReal(const std::vector<std::string>& argv, bool wait) {
    // Each spawn first collects background children that have ended.
    ReapChildren();
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // The child's exit status is ignored: a program that started counts as success.
    if (wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        std::lock_guard lock(g_children_mutex);
        g_children.push_back(pid);
    }
    return true;
}

}  // namespace

bool SpawnProcess(const std::vector<std::string>& argv, bool wait) {
    if (Spawner* spawner = g_spawner_for_testing.load()) return spawner->Spawn(argv, wait);
    return SpawnReal(argv, wait);
}

void ReapChildren() {
    std::lock_guard lock(g_children_mutex);
    std::erase_if(g_children, [](pid_t pid) {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        // A pid leaves the list once it is reaped here or is no longer this process's child
        // (ECHILD); one still running (result 0) stays.
        return result == pid || (result < 0 && errno == ECHILD);
    });
}

size_t UnreapedChildCount() {
    std::lock_guard lock(g_children_mutex);
    return g_children.size();
}

void SetSpawnerForTesting(Spawner* spawner) {
    g_spawner_for_testing.store(spawner);
}

bool RecordingSpawner::Spawn(const std::vector<std::string>& argv, bool) {
    attempts.push_back(argv);
    // Every attempt is recorded, even failing ones; only successes reach started.
    if (argv.empty()) return false;
    if (std::find(missing_programs.begin(), missing_programs.end(), argv[0]) !=
        missing_programs.end()) {
        return false;
    }
    started.push_back(argv);
    return true;
}

}  // namespace platform
