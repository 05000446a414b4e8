// Opening, reading and writing files on engine paths.
#include "platform/fs/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <limits>
#include <random>
#include <string>

#include "platform/fs/host_paths.h"

namespace platform {

using fs_detail::HostPath;
using fs_detail::ResolveEnginePath;

namespace {

// Writes everything or fails.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // Loops because write may take only part of the bytes.
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that accepts nothing would loop forever, so it counts as failure.
        if (written == 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Opens without blocking (a FIFO would wait for a writer) and keeps the descriptor only when
// it is a regular file; then makes it blocking again. info receives the file's status.
int OpenRegular(const std::string& host, int flags, mode_t mode, struct stat* info) {
    // A FIFO, a device or a folder is opened too but turned away below, after fstat.
    const int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    // F_SETFL sets only the status flags (O_APPEND, O_NONBLOCK, ...) and ignores the access
    // mode and the creation flags, so the flags of the open less O_NONBLOCK are what to set.
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || fcntl(fd, F_SETFL, flags) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool StatHost(std::string_view engine_path, struct stat* info) {
    HostPath path;
    if (!ResolveEnginePath(engine_path, &path)) return false;
    // stat follows links, so a link is judged by what it points to.
    return stat(path.Full().c_str(), info) == 0;
}

// A name for the temporary file beside the target; unique per process and call:
// "." target "." pid "." counter "." random ".tmp".
std::string TemporaryName(const std::string& target_name) {
    // The counter keeps two names from one thread apart; the per-thread random part separates
    // names if a process id is reused.
    static std::atomic<uint32_t> counter{0};
    thread_local std::mt19937 random(std::random_device{}());
    std::string name(1, '.');
    // At most 64 characters of the target name are kept. Example: target "save.dat", pid 4321,
    // counter 0, random 123456 give ".save.dat.4321.0.123456.tmp".
    name.append(target_name, 0, 64);
    for (const uint64_t number :
         {uint64_t(getpid()), uint64_t(counter.fetch_add(1)), uint64_t(random() % 1000000)}) {
        name.append(1, '.').append(std::to_string(number));
    }
    return name.append(".tmp");
}

bool AllDigits(std::string_view text) {
    // The 19-digit cap keeps every accepted number below the unsigned long long limit, so the
    // stoull below cannot throw.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a name is one TemporaryName makes; *writer is then the process that made it.
bool ParseTemporaryName(std::string_view name, pid_t* writer) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(kEnd)) return false;
    // The target name may contain dots itself, so the three numbers are taken from the end.
    // ".a.b.1.2.3.tmp" leaves "a.b.1.2.3", reads 3, 2, 1, and keeps "a.b" as the target with pid
    // 1.
    std::string_view rest = name.substr(1, name.size() - 1 - kEnd.size());
    std::string_view numbers[3];  // random, counter, pid: read from the end
    for (std::string_view& number : numbers) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos) return false;
        number = rest.substr(dot + 1);
        if (!AllDigits(number)) return false;
        rest = rest.substr(0, dot);
    }
    if (rest.empty()) return false;  // the target's name
    const unsigned long long pid = std::stoull(std::string(numbers[2]));
    // pid 0 would make kill address the caller's own process group, and a value over pid_t's range
    // cannot be a process.
    if (pid == 0 || pid > uint64_t(std::numeric_limits<pid_t>::max())) return false;
    *writer = static_cast<pid_t>(pid);
    return true;
}

// A process that is certainly gone: one whose existence cannot even be denied (another
// user's) counts as running.
bool ProcessIsGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

void SyncFolder(const std::string& host_folder) {
    const int fd = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Syncing the folder makes a rename or new entry in it durable; failure here is ignored.
    fsync(fd);
    close(fd);
}

}  // namespace

// Records at open the file's identity (device and inode), size and times.
HostFile::HostFile(int fd, const struct stat& info) : fd_(fd) {
    opened_.device = static_cast<uint64_t>(info.st_dev);
    opened_.inode = static_cast<uint64_t>(info.st_ino);
    opened_.size = info.st_size;
    opened_.modified_seconds = info.st_mtim.tv_sec;
    opened_.modified_nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
    opened_.changed_seconds = info.st_ctim.tv_sec;
    opened_.changed_nanoseconds = static_cast<int32_t>(info.st_ctim.tv_nsec);
    // File times come from the wall clock; the same rule as for folder listings.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The modification time counts as settled only once the clock is at least 2 seconds past it:
    // modified at 100, now 101 is not settled, now 102 is.
    opened_.settled = now.tv_sec > info.st_mtim.tv_sec + 1;
}

HostFile::~HostFile() {
    close(fd_);
}

int64_t HostFile::Read(void* buffer, size_t size) {
    char* bytes = static_cast<char*>(buffer);
    size_t total = 0;
    while (total < size) {
        // Reads on until size bytes or end of file, so a short total means end of file; an error
        // returns -1 even after bytes were read.
        const ssize_t count = read(fd_, bytes + total, size - total);
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (count == 0) break;
        total += static_cast<size_t>(count);
    }
    return static_cast<int64_t>(total);
}

int64_t HostFile::ReadAt(void* buffer, size_t size, uint64_t offset) {
    // An offset above INT64_MAX cannot be an off_t.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return -1;
    char* bytes = static_cast<char*>(buffer);
    size_t total = 0;
    while (total < size) {
        const ssize_t count =
            pread(fd_, bytes + total, size - total, static_cast<off_t>(offset + total));
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (count == 0) break;
        total += static_cast<size_t>(count);
    }
    return static_cast<int64_t>(total);
}

int64_t HostFile::Write(const void* buffer, size_t size) {
    if (!WriteAll(fd_, buffer, size)) return -1;
    return static_cast<int64_t>(size);
}

int64_t HostFile::Seek(int64_t offset, int origin) {
    // origin 0, 1 and 2 stand for the start, the current position and the end.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    return lseek(fd_, static_cast<off_t>(offset), kWhence[origin]);
}

int64_t HostFile::Size() const {
    struct stat info;
    if (fstat(fd_, &info) != 0) return -1;
    return info.st_size;
}

std::unique_ptr<HostFile> OpenFileForRead(std::string_view engine_path) {
    HostPath path;
    if (!ResolveEnginePath(engine_path, &path) || !path.all_exist) return nullptr;
    struct stat info;
    const int fd = OpenRegular(path.Full(), O_RDONLY, 0, &info);
    if (fd < 0) return nullptr;
    return std::unique_ptr<HostFile>(new HostFile(fd, info));
}

bool ReadWholeFile(std::string_view engine_path, std::vector<uint8_t>* bytes, size_t max_size) {
    std::unique_ptr<HostFile> file = OpenFileForRead(engine_path);
    if (file == nullptr) return false;
    const int64_t size = file->Size();
    if (size < 0 || static_cast<uint64_t>(size) > max_size) return false;
    // Read one byte more than expected so that a file that grew meanwhile is noticed.
    std::vector<uint8_t> data(static_cast<size_t>(size) + 1);
    const int64_t count = file->Read(data.data(), data.size());
    // A file that grew is still returned whole while the bytes read stay within max_size.
    if (count < 0 || static_cast<uint64_t>(count) > max_size) return false;
    data.resize(static_cast<size_t>(count));
    *bytes = std::move(data);
    return true;
}

bool WriteFileAtomic(std::string_view engine_path, const void* data, size_t size) {
    HostPath path;
    if (!ResolveEnginePath(engine_path, &path) || path.parts.empty()) return false;
    const std::string folder = path.Parent();
    struct stat info;
    // The target's folder must already exist; nothing is created here.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder + "/" + TemporaryName(path.parts.back());
        // O_EXCL never reuses an existing name and O_NOFOLLOW never writes through a link; a name
        // taken by EEXIST gets another try, at most 16 in all.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // The data is flushed before the rename so the target never names a file with unwritten
    // content.
    bool written = WriteAll(fd, data, size) && fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is always released.
    written = (close(fd) == 0) && written;
    if (!written || rename(temporary.c_str(), path.Full().c_str()) != 0) {
        // On any failure the target is left as it was and the temporary file is removed.
        unlink(temporary.c_str());
        fs_detail::ForgetFolderListing(folder);
        return false;
    }
    // Syncing the folder makes the rename itself durable.
    SyncFolder(folder);
    fs_detail::ForgetFolderListing(folder);
    return true;
}

size_t RemoveStaleTemporaryFiles(std::string_view engine_folder) {
    HostPath path;
    if (!ResolveEnginePath(engine_folder, &path) || !path.all_exist) return 0;
    const std::string folder = path.Full();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    size_t removed = 0;
    while (const dirent* entry = readdir(dir)) {
        pid_t writer = 0;
        // A temporary file whose writer may still be running is left alone, since that write may
        // be in progress; "." and ".." never parse as temporary names.
        if (!ParseTemporaryName(entry->d_name, &writer) || !ProcessIsGone(writer)) continue;
        // Only a regular file: a link or folder of that name is not one this engine made.
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        // Returns only the files actually removed.
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    closedir(dir);
    if (removed != 0) fs_detail::ForgetFolderListing(folder);
    return removed;
}

bool ReplaceFile(std::string_view from_engine_path, std::string_view to_engine_path) {
    HostPath from, to;
    if (!ResolveEnginePath(from_engine_path, &from) || from.parts.empty() || !from.all_exist ||
        !ResolveEnginePath(to_engine_path, &to) || to.parts.empty()) {
        return false;
    }
    struct stat info;
    // lstat refuses a link or folder at the source; only a regular file is moved.
    if (lstat(from.Full().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // rename replaces an existing target in one step.
    const bool renamed = rename(from.Full().c_str(), to.Full().c_str()) == 0;
    // Both listings are forgotten even when the rename failed.
    fs_detail::ForgetFolderListing(from.Parent());
    fs_detail::ForgetFolderListing(to.Parent());
    if (renamed) SyncFolder(to.Parent());
    return renamed;
}

bool AppendToFile(std::string_view engine_path, const void* data, size_t size) {
    HostPath path;
    if (!ResolveEnginePath(engine_path, &path) || path.parts.empty()) return false;
    struct stat info;
    const int fd = OpenRegular(path.Full(), O_WRONLY | O_APPEND | O_CREAT, 0666, &info);
    if (fd < 0) {
        // The open may have created the name before the descriptor was turned down, so a folder
        // whose path did not fully exist has its listing forgotten.
        if (!path.all_exist) fs_detail::ForgetFolderListing(path.Parent());
        return false;
    }
    const bool written = WriteAll(fd, data, size);
    // Closed even after a failed write; the call succeeds only when both worked.
    const bool closed = close(fd) == 0;
    // Counted as a change even when the name was there: the content is new.
    fs_detail::ForgetFolderListing(path.Parent());
    return closed && written;
}

bool CreateFolders(std::string_view engine_path) {
    HostPath path;
    // create_drive_root lets the path resolve when its drive root is not there yet.
    if (!ResolveEnginePath(engine_path, &path, /*create_drive_root=*/true)) return false;
    std::string folder = path.drive_root;
    for (const std::string& part : path.parts) {
        const std::string parent = folder;
        folder += "/" + part;
        if (mkdir(folder.c_str(), 0777) == 0) {
            fs_detail::ForgetFolderListing(parent);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    struct stat info;
    // EEXIST is also what a file of that name gives, so the final check confirms a folder is
    // there.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(std::string_view engine_path) {
    struct stat info;
    return StatHost(engine_path, &info) && S_ISREG(info.st_mode);
}

bool FolderExists(std::string_view engine_path) {
    struct stat info;
    return StatHost(engine_path, &info) && S_ISDIR(info.st_mode);
}

bool DeleteFileAt(std::string_view engine_path) {
    HostPath path;
    if (!ResolveEnginePath(engine_path, &path) || path.parts.empty() || !path.all_exist) {
        return false;
    }
    struct stat info;
    const std::string host = path.Full();
    // lstat lets a link itself be removed rather than its target; folders are refused.
    if (lstat(host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    const bool deleted = unlink(host.c_str()) == 0;
    // Forgotten whether or not the unlink worked.
    fs_detail::ForgetFolderListing(path.Parent());
    return deleted;
}

bool GetFileModifiedTime(std::string_view engine_path, int64_t* unix_seconds,
                         int32_t* nanoseconds) {
    struct stat info;
    if (!StatHost(engine_path, &info)) return false;
    // Only regular files and folders have a time here; a FIFO or device gives false.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
    *unix_seconds = info.st_mtim.tv_sec;
    *nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
    return true;
}

bool GetFileModifiedTime(std::string_view engine_path, int64_t* unix_seconds) {
    int32_t nanoseconds = 0;
    // The nanoseconds are read and dropped.
    return GetFileModifiedTime(engine_path, unix_seconds, &nanoseconds);
}

}  // namespace platform
