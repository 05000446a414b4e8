// The file services the engine uses, on engine paths.
//
// An engine path is Shift-JIS text with backslashes (or slashes). "G:\\" is the program folder;
// any other drive letter X: maps below the data root (drive_x); a path without a drive is
// relative to the program folder, and a path that starts with a separator is relative to the
// root of the program folder's drive (the program folder itself). ".." never leaves the root of
// its drive. Each component is found without regard to case; names are stored on the host as
// UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace platform {

// Host folders behind the drives. Call before any other file service (start-up, or a test).
// Without SetDataRootHost the data root is $XDG_DATA_HOME/movra, else ~/.local/share/movra.
void SetProgramFolderHost(const std::string& host_folder);
void SetDataRootHost(const std::string& host_folder);
const std::string& ProgramFolderHost();

// While kept (the game's run, from start-up to shut-down), the listing of the program folder
// itself is read once and then trusted: a name there is found, or known to be missing, without
// asking the host. Changes the engine makes through these services are seen at once; entries
// that other programs add to the program folder meanwhile are not (one they remove simply fails
// to open). Subfolders and the other drives are looked up as always.
void KeepProgramFolderListing(bool keep);

// Counts the changes the engine has made to files and folders through these services, and to
// the drive table. A cache above these services that stands for as long as nothing else
// changes the files compares it to know when the engine itself may have changed them.
uint64_t FileChangeCount();

// The executable as invoked (argv[0]), split into its host folder (the one behind G:\) and
// its file name. Links are not resolved, so a link to the engine placed in a game folder runs
// that game; a bare name is looked up on PATH. False when no such executable is found.
bool FindInvokedExecutable(const char* argv0, std::string* host_folder, std::string* file_name);

// The host path an engine path names, resolving existing components without regard to case;
// components that do not exist are appended as given (converted to UTF-8). False when the path
// cannot be mapped (unconvertible name, unmapped drive, longer than the engine's 259 bytes).
bool ResolveHostPath(std::string_view engine_path, std::string* host_path);

// Which file an open file is and what state its content is in, as far as the host tells
// cheaply: two stamps of one file are equal while nobody has written it. settled: the last
// change lies more than a second back, so that a later write shows in a new stamp even on a
// file system whose clock ticks coarsely (a write within the tick of the recorded change may
// keep the same time).
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modified_seconds = 0, changed_seconds = 0;
    int32_t modified_nanoseconds = 0, changed_nanoseconds = 0;
    bool settled = false;

    bool SameContentAs(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified_seconds == other.modified_seconds &&
               modified_nanoseconds == other.modified_nanoseconds &&
               changed_seconds == other.changed_seconds &&
               changed_nanoseconds == other.changed_nanoseconds;
    }
};

// A file open for reading (regular files only) or writing.
class HostFile {
public:
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Reads up to size bytes at the current position; returns the count read, -1 on error.
    int64_t Read(void* buffer, size_t size);
    // Reads up to size bytes at offset without moving the position; -1 on error.
    int64_t ReadAt(void* buffer, size_t size, uint64_t offset);
    int64_t Write(const void* buffer, size_t size);
    // Moves the position; origin 0 = start, 1 = current, 2 = end. Returns the new position
    // or -1.
    int64_t Seek(int64_t offset, int origin);
    int64_t Size() const;
    // The stamp the file had when it was opened.
    const FileStamp& OpenedStamp() const { return opened_; }

private:
    friend std::unique_ptr<HostFile> OpenFileForRead(std::string_view);
    HostFile(int fd, const struct stat& info);
    int fd_;
    FileStamp opened_;
};

// Opens an existing regular file; null when missing, a folder (or anything else that is not a
// regular file), or unreadable.
std::unique_ptr<HostFile> OpenFileForRead(std::string_view engine_path);

// Reads a whole regular file (at most max_size bytes; larger files fail).
bool ReadWholeFile(std::string_view engine_path, std::vector<uint8_t>* bytes,
                   size_t max_size = size_t(1) << 31);

// Writes a whole file atomically: a temporary file in the same folder, then a rename over the
// old one. On failure the old file stays as it was. The folder must exist.
bool WriteFileAtomic(std::string_view engine_path, const void* data, size_t size);

// Removes from a folder the temporary files WriteFileAtomic leaves when its process is killed
// mid-write: only regular files of its temporary-name pattern whose writing process is gone
// (never one of a process that still runs). Returns how many were removed.
size_t RemoveStaleTemporaryFiles(std::string_view engine_folder);

// Renames a regular file, replacing the file of the new name if there is one.
bool ReplaceFile(std::string_view from_engine_path, std::string_view to_engine_path);

// Appends to a regular file, creating it when missing. The folder must exist.
bool AppendToFile(std::string_view engine_path, const void* data, size_t size);

// Creates a folder and any missing parents; true when it exists afterwards.
bool CreateFolders(std::string_view engine_path);

bool FileExists(std::string_view engine_path);  // a regular file
bool FolderExists(std::string_view engine_path);
bool DeleteFileAt(std::string_view engine_path);

struct FolderEntry {
    std::string name;  // Shift-JIS when the host name converts, else the raw host bytes
    bool is_folder = false;
    uint64_t size = 0;
    int64_t modified_unix = 0;         // seconds since 1970, UTC
    int32_t modified_nanoseconds = 0;  // within that second, so that close writes still order
};

// The entries of a folder whose names match a pattern ('*' any run, '?' one character,
// compared without regard to case), sorted by folded name. Symbolic links to folders are
// listed as folders only when they do not lead back into a folder above them.
bool ListFolder(std::string_view engine_path, std::string_view pattern,
                std::vector<FolderEntry>* entries);

// Last-modified time of a file, in seconds since 1970 (UTC).
bool GetFileModifiedTime(std::string_view engine_path, int64_t* unix_seconds);
// The same with the nanoseconds within that second (0..999999999).
bool GetFileModifiedTime(std::string_view engine_path, int64_t* unix_seconds, int32_t* nanoseconds);

}  // namespace platform
