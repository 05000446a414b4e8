// The one-instance-per-user lock taken at start-up: a record lock on a lock file in the user's
// runtime folder (XDG_RUNTIME_DIR, else the temporary folder). The lock goes with the process,
// so a crashed instance never leaves a stale lock behind, and the descriptor is close-on-exec so
// a program started by the engine does not keep the file open. An instance started by the
// instance that holds the lock (the follow-up process it starts at once) waits for it to end
// and then takes the lock.
#pragma once

#include <filesystem>

namespace platform {

enum class InstanceLockResult {
    kAcquired,        // this process holds the lock now
    kHeldByThisUser,  // another instance of the same user runs (not the one that started
                      // this one): end quietly
    kUnavailable,     // the lock file cannot be opened, or another user's instance holds it
};

constexpr char kInstanceLockFileName[] = "MOVRASYS3720M.lock";

// XDG_RUNTIME_DIR when it is an absolute path, else TMPDIR when it is one, else /tmp.
std::filesystem::path DefaultInstanceLockFolder();

class InstanceLock {
public:
    // folder holds the lock file; tests pass a folder of their own.
    explicit InstanceLock(std::filesystem::path folder = DefaultInstanceLockFolder());
    ~InstanceLock();  // releases the lock
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    InstanceLockResult Acquire();
    // Closes the lock file, which gives the lock up (before a follow-up instance starts).
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    const std::filesystem::path& LockFilePath() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace platform
