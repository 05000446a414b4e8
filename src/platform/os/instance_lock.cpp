#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

const char* AbsolutePathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// The holder of a record lock is named only by its process id; the owner of its /proc entry
// tells whose instance it is. A process we cannot see (another user's, with /proc hidden, or
// one outside our process namespace) counts as another user's.
bool ProcessBelongsToThisUser(pid_t pid) {
    if (pid <= 0) return false;
    struct stat info {};
    const std::string proc = "/proc/" + std::to_string(pid);
    return stat(proc.c_str(), &info) == 0 && info.st_uid == geteuid();
}

int OpenLockFile(const std::filesystem::path& path) {
    // O_NOFOLLOW: in a shared temporary folder a planted symbolic link must not make us create
    // or lock a file elsewhere; O_NONBLOCK: a planted FIFO must not hang the start-up.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    // Readable and writable by everyone regardless of the umask, so that another user can take
    // the lock once this instance has ended instead of being shut out by a stale file.
    if (info.st_uid == geteuid() && (info.st_mode & 0777) != 0666) fchmod(fd, 0666);
    return fd;
}

// Blocks until the lock is this process's.
bool WaitForLock(int fd, struct flock whole) {
    for (;;) {
        if (fcntl(fd, F_SETLKW, &whole) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::filesystem::path DefaultInstanceLockFolder() {
    if (const char* runtime = AbsolutePathFromEnvironment("XDG_RUNTIME_DIR")) return runtime;
    if (const char* temp = AbsolutePathFromEnvironment("TMPDIR")) return temp;
    return "/tmp";
}

InstanceLock::InstanceLock(std::filesystem::path folder)
    : path_(std::move(folder) / kInstanceLockFileName) {}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLockResult InstanceLock::Acquire() {
    if (fd_ >= 0) return InstanceLockResult::kAcquired;
    const int fd = OpenLockFile(path_);
    if (fd < 0) return InstanceLockResult::kUnavailable;

    InstanceLockResult result = InstanceLockResult::kUnavailable;
    // A holder that ends between the failed lock and the query leaves nothing to report: try
    // again a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) == 0) {
            fd_ = fd;
            return InstanceLockResult::kAcquired;
        }
        if (errno != EACCES && errno != EAGAIN) break;
        struct flock holder = whole;
        if (fcntl(fd, F_GETLK, &holder) != 0) break;
        if (holder.l_type == F_UNLCK) continue;
        result = ProcessBelongsToThisUser(holder.l_pid) ? InstanceLockResult::kHeldByThisUser
                                                        : InstanceLockResult::kUnavailable;
        // The instance that holds it started this one (a follow-up started while it still
        // runs): it hands over as it ends, so wait for that.
        if (result == InstanceLockResult::kHeldByThisUser && holder.l_pid == getppid() &&
            WaitForLock(fd, whole)) {
            fd_ = fd;
            return InstanceLockResult::kAcquired;
        }
        break;
    }
    close(fd);
    return result;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

}  // namespace platform
