#include "platform/os/instance_lock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/scoped_env.h"
#include "support/temp_folders.h"

namespace {

using platform::InstanceLock;
using platform::InstanceLockResult;
namespace fs = std::filesystem;

// Record locks belong to a process, so a second instance has to be a second process.
class OtherInstance {
public:
    // Forks a child that tries the lock in folder and keeps whatever it got until Finish.
    // With other_uid the child then runs on as that user (needs root). Unless it is this
    // process's follow-up, the instance runs in a child of that child: started by another
    // process than the one that may hold the lock here.
    explicit OtherInstance(const fs::path& folder, uid_t other_uid = 0, bool follow_up = false) {
        if (pipe(report_) != 0 || pipe(go_) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0 && !follow_up) {
            const pid_t inner = fork();
            if (inner != 0) {
                int status = 0;
                if (inner < 0 || waitpid(inner, &status, 0) != inner) _exit(4);
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
            }
        }
        if (pid_ == 0) {
            InstanceLock lock(folder);
            const char result = static_cast<char>(lock.Acquire());
            if (other_uid != 0) {
                if (setuid(other_uid) != 0) _exit(3);
                prctl(PR_SET_DUMPABLE, 1);  // so that its /proc entry shows the new owner
            }
            char go;
            if (write(report_[1], &result, 1) != 1 || read(go_[0], &go, 1) != 1) _exit(2);
            _exit(0);
        }
    }
    ~OtherInstance() { Finish(); }

    // Whether the instance has told what it got within the time given.
    bool HasResultWithin(int milliseconds) {
        pollfd wait_for{report_[0], POLLIN, 0};
        return poll(&wait_for, 1, milliseconds) == 1;
    }

    InstanceLockResult Result() {
        char result = -1;
        EXPECT_EQ(read(report_[0], &result, 1), 1);
        return static_cast<InstanceLockResult>(result);
    }

    // Lets the child end, which drops its lock.
    void Finish() {
        if (pid_ <= 0) return;
        const char go = 1;
        EXPECT_EQ(write(go_[1], &go, 1), 1);
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid_ = -1;
        for (int fd : {report_[0], report_[1], go_[0], go_[1]}) close(fd);
    }

private:
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

TEST(InstanceLock, SecondInstanceOfTheSameUserIsToldAndMayStartOnceTheFirstEnds) {
    testsupport::TempFolders folders;
    InstanceLock lock(folders.Root());
    {
        OtherInstance first(folders.Root());
        ASSERT_EQ(first.Result(), InstanceLockResult::kAcquired);
        EXPECT_EQ(lock.Acquire(), InstanceLockResult::kHeldByThisUser);
        EXPECT_FALSE(lock.IsHeld());
    }
    ASSERT_EQ(lock.Acquire(), InstanceLockResult::kAcquired);
    EXPECT_TRUE(lock.IsHeld());
    struct stat info {};
    ASSERT_EQ(stat(lock.LockFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);  // another user can take it after us
    {
        OtherInstance second(folders.Root());
        EXPECT_EQ(second.Result(), InstanceLockResult::kHeldByThisUser);
    }
    // Released before a follow-up instance starts: that one gets the lock.
    lock.Release();
    OtherInstance follow_up(folders.Root());
    EXPECT_EQ(follow_up.Result(), InstanceLockResult::kAcquired);
}

// The follow-up an instance starts while it runs waits for it to end, then takes the lock.
TEST(InstanceLock, AFollowUpOfTheHolderWaitsForItAndTakesTheLock) {
    testsupport::TempFolders folders;
    InstanceLock lock(folders.Root());
    ASSERT_EQ(lock.Acquire(), InstanceLockResult::kAcquired);
    OtherInstance follow_up(folders.Root(), 0, true);
    EXPECT_FALSE(follow_up.HasResultWithin(300)) << "it must wait while this process runs";
    lock.Release();
    EXPECT_EQ(follow_up.Result(), InstanceLockResult::kAcquired);
    // Held by the follow-up now: this process is one more instance.
    EXPECT_EQ(lock.Acquire(), InstanceLockResult::kHeldByThisUser);
}

TEST(InstanceLock, InstanceOfAnotherUserMakesTheLockUnavailable) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run an instance as another user";
    testsupport::TempFolders folders;
    OtherInstance other_user(folders.Root(), 65534);
    ASSERT_EQ(other_user.Result(), InstanceLockResult::kAcquired);
    InstanceLock lock(folders.Root());
    EXPECT_EQ(lock.Acquire(), InstanceLockResult::kUnavailable);
    other_user.Finish();
    EXPECT_EQ(lock.Acquire(), InstanceLockResult::kAcquired);
}

TEST(InstanceLock, LockFileThatCannotBeOpenedIsUnavailable) {
    testsupport::TempFolders folders;
    const fs::path root = folders.Root();
    // A folder in the file's place.
    fs::create_directories(root / "folder" / platform::kInstanceLockFileName);
    // A symbolic link in the file's place must not be followed.
    fs::create_directories(root / "link");
    const fs::path target = root / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, root / "link" / platform::kInstanceLockFileName);
    // A FIFO must neither be used nor hang the start.
    fs::create_directories(root / "fifo");
    ASSERT_EQ(mkfifo((root / "fifo" / platform::kInstanceLockFileName).c_str(), 0600), 0);

    for (const char* folder : {"missing", "folder", "link", "fifo"}) {
        InstanceLock lock(root / folder);
        EXPECT_EQ(lock.Acquire(), InstanceLockResult::kUnavailable) << folder;
        EXPECT_FALSE(lock.IsHeld()) << folder;
    }
    EXPECT_EQ(testsupport::ReadHostFile(target).size(), 4u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_write, fs::perms::none);
}

TEST(InstanceLock, DefaultFolderIsTheRuntimeFolderElseTheTemporaryFolder) {
    struct Case {
        const char* runtime;
        const char* temp;
        const char* expected;
    };
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000"},
        {nullptr, "/var/tmp", "/var/tmp"},
        {"relative/run", "/var/tmp", "/var/tmp"},
        {"", nullptr, "/tmp"},
        {nullptr, nullptr, "/tmp"},
    };
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    testsupport::ScopedEnv temp("TMPDIR", nullptr);
    for (const Case& c : cases) {
        runtime.Set(c.runtime);
        temp.Set(c.temp);
        EXPECT_EQ(platform::DefaultInstanceLockFolder(), fs::path(c.expected))
            << (c.runtime ? c.runtime : "(unset)") << " / " << (c.temp ? c.temp : "(unset)");
    }
}

}  // namespace
