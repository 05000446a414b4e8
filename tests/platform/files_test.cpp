/*
 * Tests of the engine's file layer, which maps paths in the game's form (backslashes, drive
 * letters, Shift-JIS bytes, any case) onto host files under temporary folders. The fixture points
 * the drives at fresh temporary folders before each test body runs. Tests then call the platform
 * functions and check the host side with std::filesystem. The checks cover per-component
 * case-insensitive lookup, clamping of ".." at each drive's root, refusal of names that do not
 * map, and case-insensitive sorted listings that skip links leading back up or in a loop. They
 * also cover writes through a temporary name and a rename, and a sweep of temporaries whose writer
 * process is gone.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_folders.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadHostFile;

// ソ = 83 5C and 表 = 95 5C in Shift-JIS: a backslash as the trail byte.
const std::string kSo = "\x83\x5C";
// Both names end in the byte 0x5C, so a path splitter must read each as one two-byte character,
// not as a character followed by a separator.
const std::string kHyo = "\x95\x5C";
// The same two characters in UTF-8, the form used when a test stores a host name as UTF-8.
const std::string kSoUtf8 = "\u30BD";
const std::string kHyoUtf8 = "\u8868";

class Files : public ::testing::Test {
protected:
    // MapDrivesTo points the engine's drives at folders_ before any test body runs, so every
    // engine path below resolves inside the temporary tree.
    Files() { testsupport::MapDrivesTo(folders_); }

    // Reads through the engine's path layer, not the host's. Any failure (missing file, folder,
    // refused name) becomes the one marker "<unreadable>", so each case is checked with a single
    // string comparison.
    std::string ReadText(std::string_view engine_path) {
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(engine_path, &bytes)) return "<unreadable>";
        return std::string(bytes.begin(), bytes.end());
    }

    // Appends "/" to folder names, so one vector comparison checks the names, their order and
    // which entries are folders. A failed listing is recorded as a failure and yields an empty
    // list.
    std::vector<std::string> Names(std::string_view folder, std::string_view pattern) {
        std::vector<platform::FolderEntry> entries;
        EXPECT_TRUE(platform::ListFolder(folder, pattern, &entries)) << folder;
        std::vector<std::string> names;
        for (const platform::FolderEntry& entry : entries) {
            names.push_back(entry.name + (entry.is_folder ? "/" : ""));
        }
        return names;
    }

    // Host names of the program folder's entries that look like temporary files.
    std::vector<std::string> LeftoverTemporaries(const fs::path& folder) {
        // Walks the host folder directly rather than through ListFolder, so it sees every host
        // entry, folders and links included; any name containing ".tmp" counts.
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp") != std::string::npos) found.push_back(name);
        }
        return found;
    }

    testsupport::TempFolders folders_;
};

TEST_F(Files, FindsEachComponentWithoutRegardToCase) {
    folders_.WriteProgramFile("Graph/Sub/File.BMP", "bmp");
    // Components are matched one by one. Mixed slashes, a doubled backslash, and a drive letter
    // with or without a backslash after the colon all reach the same file.
    EXPECT_EQ(ReadText("graph\\SUB\\file.bmp"), "bmp");
    EXPECT_EQ(ReadText("G:\\GRAPH/sub\\\\FILE.bmp"), "bmp");
    EXPECT_EQ(ReadText("g:graph\\sub\\file.bmp"), "bmp");

    // Existing components take their names from the disk; missing ones stay as given.
    std::string host;
    ASSERT_TRUE(platform::ResolveHostPath("GRAPH\\new\\Name.txt", &host));
    // GRAPH takes the disk name Graph, while new and Name.txt keep the case given because nothing
    // on disk matches them.
    EXPECT_EQ(host, (folders_.ProgramFolder() / "Graph/new/Name.txt").string());

    // Two names that differ only in case: the exact one wins, else the first in order.
    folders_.WriteProgramFile("a.txt", "lower");
    folders_.WriteProgramFile("A.TXT", "upper");
    EXPECT_EQ(ReadText("a.txt"), "lower");
    EXPECT_EQ(ReadText("A.TXT"), "upper");
    // A.txt matches both only by case. 'A' (0x41) sorts before 'a' (0x61), so A.TXT is first in
    // byte order and is the one read.
    EXPECT_EQ(ReadText("A.txt"), "upper");
}

TEST_F(Files, FindsShiftJisNamesStoredAsUtf8AndRawBytes) {
    // A folder whose name ends in the trail byte 0x5C, with a file named in Shift-JIS.
    folders_.WriteProgramFile(kHyoUtf8 + "/" + kSoUtf8 + "a.txt", "utf8");
    // The lookup gets the Shift-JIS bytes with an uppercased ASCII tail and still reaches the file
    // stored as UTF-8. The listing returns Shift-JIS bytes rather than the host's UTF-8.
    EXPECT_EQ(ReadText(kHyo + "\\" + kSo + "A.TXT"), "utf8");
    EXPECT_EQ(Names(kHyo, "*"), std::vector<std::string>{kSo + "a.txt"});
    // An empty folder argument lists the program folder itself, where the one folder shows with
    // its trailing slash.
    EXPECT_EQ(Names("", "*"), std::vector<std::string>{kHyo + "/"});

    // A name unpacked with its Shift-JIS bytes (not UTF-8) is matched and listed as bytes.
    folders_.WriteProgramFile("raw/" + kSo + "b.dat", "raw");
    EXPECT_EQ(ReadText("RAW\\" + kSo + "B.DAT"), "raw");
    EXPECT_EQ(Names("raw", "*.dat"), std::vector<std::string>{kSo + "b.dat"});

    // A UTF-8 name outside the code page is listed as its bytes too: the yen sign must not
    // turn into a backslash on the way.
    folders_.WriteProgramFile("yen/a\u00A5b.txt", "yen");
    EXPECT_EQ(Names("yen", "*"), std::vector<std::string>{"a\u00A5b.txt"});
    EXPECT_EQ(ReadText("yen\\a\u00A5b.txt"), "yen");
    // Here the backslash is a separator, so this asks for b.txt inside a folder named a, which
    // does not exist.
    EXPECT_EQ(ReadText("yen\\a\\b.txt"), "<unreadable>");
}

TEST_F(Files, ReadsOnlyRegularFiles) {
    folders_.WriteProgramFile("graph/a.bmp", "x");
    // A folder gives no handle, with or without a trailing separator; only regular files open.
    EXPECT_EQ(platform::OpenFileForRead("graph"), nullptr);
    EXPECT_EQ(platform::OpenFileForRead("GRAPH\\"), nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::ReadWholeFile("graph", &bytes));
    // FileExists and FolderExists each answer true only for their own kind, both without regard to
    // case.
    EXPECT_FALSE(platform::FileExists("graph"));
    EXPECT_TRUE(platform::FolderExists("Graph"));
    EXPECT_TRUE(platform::FileExists("graph\\A.BMP"));
    EXPECT_FALSE(platform::FolderExists("graph\\a.bmp"));

    // A FIFO is refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo((folders_.ProgramFolder() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(platform::OpenFileForRead("pipe"), nullptr);

    // A file larger than the limit is refused.
    folders_.WriteProgramFile("big.dat", std::string(100, 'b'));
    // The limit is inclusive: a 100-byte file is refused under 99 and accepted under 100.
    EXPECT_FALSE(platform::ReadWholeFile("big.dat", &bytes, 99));
    EXPECT_TRUE(platform::ReadWholeFile("big.dat", &bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
}

TEST_F(Files, HostFileReadsSeeksAndReadsAt) {
    folders_.WriteProgramFile("data.bin", "0123456789");
    // Seek takes an offset and an origin, as the calls below show: 0 from the start, 1 from the
    // current position, 2 from the end. Any other origin, such as 3, returns -1.
    std::unique_ptr<platform::HostFile> file = platform::OpenFileForRead("DATA.BIN");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Asking for 16 bytes at offset 7 of a 10-byte file returns the 3 that remain: a short count,
    // not a failure.
    EXPECT_EQ(file->ReadAt(buffer, 16, 7), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->Seek(0, 1), 4);  // ReadAt left the position alone
    EXPECT_EQ(file->Seek(-2, 2), 8);
    // Position 8 of 10, so only 2 bytes remain.
    EXPECT_EQ(file->Read(buffer, 16), 2);
    EXPECT_EQ(file->Seek(20, 0), 20);  // past the end is allowed; reading there gives nothing
    EXPECT_EQ(file->Read(buffer, 16), 0);
    EXPECT_EQ(file->Seek(0, 3), -1);
    EXPECT_EQ(file->Write("x", 1), -1);  // opened for reading
}

TEST_F(Files, ListsMatchingEntriesSortedWithoutRegardToCase) {
    for (const char* name : {"save002.sav", "SAVE001.SAV", "save10.sav", "save1000.sav",
                             "save003.txt", "qsave.sav", "Save000.sav", "readme"}) {
        folders_.WriteProgramFile(std::string("save/") + name, "s");
    }
    // A folder named like a save file; listings must include it and mark it as a folder.
    fs::create_directories(folders_.SaveFolder() / "save004.sav");
    folders_.WriteProgramFile("save/save" + kSo + "05.sav", "two-byte");

    // Each ? takes one character: Save000, SAVE001 and save002 match, while save10 and save1000 do
    // not. The two-byte character plus 05 counts as three, so ? covers a whole Shift-JIS
    // character, not one byte.
    EXPECT_EQ(Names("SAVE", "save???.sav"),
              (std::vector<std::string>{"Save000.sav", "SAVE001.SAV", "save002.sav", "save004.sav/",
                                        "save" + kSo + "05.sav"}));
    // Exactly two characters after save: only save10.sav.
    EXPECT_EQ(Names("save", "SAVE??.SAV"), std::vector<std::string>{"save10.sav"});
    EXPECT_EQ(Names("save", "*.txt"), std::vector<std::string>{"save003.txt"});
    // Seven entries: every .sav name that starts with s also contains a 0. qsave.sav fails on its
    // first letter; save003.txt and readme fail on the extension.
    EXPECT_EQ(Names("save", "s*0*.s?v").size(), 7u);
    // "*.*" takes names without an extension too.
    EXPECT_EQ(Names("save", "*.*").size(), 10u);
    EXPECT_EQ(Names("save", "*").size(), 10u);
    EXPECT_TRUE(Names("save", "nothing*").empty());

    std::vector<platform::FolderEntry> entries;
    // A pattern without wildcards matches the one name. Its size of 8 is the byte count of
    // "two-byte".
    ASSERT_TRUE(platform::ListFolder("save", "save" + kSo + "05.sav", &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 8u);
    EXPECT_FALSE(entries[0].is_folder);

    // Listing fails for a missing folder, for a file given as the folder, for a pattern holding a
    // separator, and for an empty pattern.
    EXPECT_FALSE(platform::ListFolder("missing", "*", &entries));
    EXPECT_FALSE(platform::ListFolder("save\\save002.sav", "*", &entries));
    EXPECT_FALSE(platform::ListFolder("save", "sub\\*", &entries));
    EXPECT_FALSE(platform::ListFolder("save", "", &entries));
}

TEST_F(Files, ListingNeverFollowsALinkBackUpOrInALoop) {
    folders_.WriteProgramFile("data/real.txt", "real");
    folders_.WriteProgramFile("other/x.txt", "x");
    const fs::path data = folders_.ProgramFolder() / "data";
    // self points at data itself and up at its parent. outer points at the temporary root above
    // the program folder, loop at itself and broken at nothing.
    fs::create_directory_symlink(".", data / "self");
    fs::create_directory_symlink("..", data / "up");
    fs::create_directory_symlink(folders_.Root(), data / "outer");
    fs::create_directory_symlink("../other", data / "other");
    fs::create_symlink("loop", data / "loop");
    fs::create_symlink("nowhere", data / "broken");
    fs::create_symlink("real.txt", data / "alias.txt");

    // Of the seven links, only the link to a file and the link to a sibling folder are listed; the
    // rest lead back up, loop or go nowhere.
    EXPECT_EQ(Names("data", "*"), (std::vector<std::string>{"alias.txt", "other/", "real.txt"}));
    EXPECT_EQ(ReadText("DATA\\ALIAS.TXT"), "real");
    EXPECT_EQ(ReadText("data\\other\\X.TXT"), "x");
    // The self-referring link opens neither as a file nor as a folder on the way to one.
    EXPECT_EQ(platform::OpenFileForRead("data\\loop\\a"), nullptr);
    EXPECT_EQ(platform::OpenFileForRead("data\\loop"), nullptr);

    // A walk over the listings, as a recursive scan does, ends.
    std::vector<std::string> stack = {"data"};
    int folders_seen = 0;
    while (!stack.empty() && folders_seen < 100) {
        const std::string folder = stack.back();
        stack.pop_back();
        ++folders_seen;
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(platform::ListFolder(folder, "*.*", &entries));
        for (const platform::FolderEntry& entry : entries) {
            if (entry.is_folder) stack.push_back(folder + "\\" + entry.name);
        }
    }
    // Two folders, data and data\other; other holds only a file. The cap of 100 only keeps the
    // test from running forever.
    EXPECT_EQ(folders_seen, 2);
}

TEST_F(Files, DotDotNeverLeavesTheRootOfItsDrive) {
    // This file sits one level above the program folder, so any path that climbed out through ..
    // would read "secret".
    const fs::path outside = folders_.Root() / "secret.txt";
    { std::ofstream(outside) << "secret"; }
    folders_.WriteProgramFile("secret.txt", "inside");

    // Each path tries to climb past the drive root in its own way: with a drive letter, a leading
    // backslash, from a subfolder, or with forward slashes.
    for (const char* path : {"..\\secret.txt", "G:\\..\\secret.txt", "\\..\\..\\secret.txt",
                             "save\\..\\..\\secret.txt", "./../secret.txt"}) {
        EXPECT_EQ(ReadText(path), "inside") << path;
        std::string host;
        ASSERT_TRUE(platform::ResolveHostPath(path, &host));
        EXPECT_EQ(host, (folders_.ProgramFolder() / "secret.txt").string()) << path;
    }

    // Writes and folders stay inside too, also on the other drives.
    EXPECT_TRUE(platform::WriteFileAtomic("..\\secret.txt", "new", 3));
    // Still 6 bytes, the length of "secret": the write went to the program folder's own
    // secret.txt.
    EXPECT_EQ(ReadHostFile(outside).size(), 6u);
    // D: maps to drive_d under the data root. The climb stops at drive_d, so saves is created
    // inside it, not beside it.
    EXPECT_TRUE(platform::CreateFolders("D:\\..\\..\\saves"));
    EXPECT_TRUE(fs::is_directory(folders_.DataRoot() / "drive_d/saves"));
    EXPECT_FALSE(fs::exists(folders_.DataRoot() / "saves"));
}

TEST_F(Files, RefusesPathsThatDoNotMap) {
    // The limit applies to the path as given, before doubled separators are folded, so two
    // spellings of one file fall on either side of it.
    const std::string long_name(254, 'a');
    folders_.WriteProgramFile("d/" + long_name, "x");
    const std::string longest = "G:\\d\\" + long_name;     // 259 bytes
    const std::string too_long = "G:\\\\d\\" + long_name;  // 260 bytes, same file
    EXPECT_EQ(ReadText(longest), "x");
    EXPECT_EQ(ReadText(too_long), "<unreadable>");
    EXPECT_FALSE(platform::FileExists(too_long));
    EXPECT_FALSE(platform::WriteFileAtomic(too_long, "y", 1));
    EXPECT_FALSE(platform::CreateFolders(too_long));
    std::vector<platform::FolderEntry> entries;
    // A folder search counts the folder, a separator and the pattern.
    EXPECT_TRUE(platform::ListFolder("G:\\d", long_name, &entries));
    EXPECT_EQ(entries.size(), 1u);
    // A trailing separator on the folder is not counted twice, so 5 bytes plus 254 is still 259.
    // One more pattern character makes 260, which is refused.
    EXPECT_TRUE(platform::ListFolder("G:\\d\\", long_name, &entries));
    EXPECT_FALSE(platform::ListFolder("G:\\d\\", long_name + "*", &entries));

    std::string host;
    EXPECT_FALSE(platform::ResolveHostPath("bad\xA0name", &host));  // not Shift-JIS
    EXPECT_FALSE(platform::ResolveHostPath("lead\x83", &host));     // lead byte alone
    EXPECT_FALSE(platform::ResolveHostPath(std::string("a\0b", 3), &host));
    // A drive must be a letter; a digit before the colon does not map.
    EXPECT_FALSE(platform::ResolveHostPath("1:\\x", &host));
    EXPECT_FALSE(platform::WriteFileAtomic("bad\xA0name", "y", 1));
    // An empty path maps to the program folder itself.
    EXPECT_TRUE(platform::ResolveHostPath("", &host));
    EXPECT_EQ(host, folders_.ProgramFolder().string());
}

TEST_F(Files, WritesAtomicallyOverTheExistingName) {
    folders_.WriteProgramFile("save/SysSave.DAT", "old");
    // Written under another case, the new contents replace SysSave.DAT under its disk name. No
    // lower-case twin appears, and the temporary is gone once the rename is done.
    ASSERT_TRUE(platform::WriteFileAtomic("save\\syssave.dat", "new data", 8));
    EXPECT_EQ(ReadText("save\\SYSSAVE.DAT"), "new data");
    EXPECT_FALSE(fs::exists(folders_.SaveFolder() / "syssave.dat"));
    EXPECT_TRUE(LeftoverTemporaries(folders_.SaveFolder()).empty());

    // A new name right after a listing: the cached listing must not hide it.
    EXPECT_EQ(Names("save", "*").size(), 1u);
    // A zero-byte write still creates the file.
    ASSERT_TRUE(platform::WriteFileAtomic("save\\Save001.sav", "", 0));
    EXPECT_TRUE(platform::FileExists("SAVE\\SAVE001.SAV"));
    EXPECT_EQ(Names("save", "*").size(), 2u);

    // The folder must exist.
    EXPECT_FALSE(platform::WriteFileAtomic("nofolder\\a.sav", "x", 1));
    EXPECT_FALSE(fs::exists(folders_.ProgramFolder() / "nofolder"));
}

TEST_F(Files, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    // The rename fails: the target name is a folder with files in it.
    folders_.WriteProgramFile("save/save000.sav/inner.txt", "inner");
    // The rename onto a non-empty folder fails. The folder's contents survive, and no temporary is
    // left.
    EXPECT_FALSE(platform::WriteFileAtomic("save\\save000.sav", "data", 4));
    EXPECT_EQ(ReadText("save\\save000.sav\\inner.txt"), "inner");
    EXPECT_TRUE(LeftoverTemporaries(folders_.SaveFolder()).empty());

    // The write fails: the file size limit is below the new contents.
    folders_.WriteProgramFile("save/save001.sav", "old contents");
    // With SIGXFSZ ignored, going over the limit makes the write return an error instead of
    // killing the test process. The old limit is restored before the result is checked.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 16 bytes is far below the 1000 being written, so the write into the temporary fails partway.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(1000, 'n');
    const bool written = platform::WriteFileAtomic("save\\save001.sav", big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText("save\\save001.sav"), "old contents");
    EXPECT_TRUE(LeftoverTemporaries(folders_.SaveFolder()).empty());
}

// A writer killed mid-write leaves its temporary file; the clean-up takes it, and any other
// file of the pattern whose writer is gone, and leaves alone what a running process may still
// be writing and whatever does not follow the pattern.
TEST_F(Files, StaleTemporaryFilesOfGoneWritersAreRemoved) {
    folders_.WriteProgramFile("save/syssave.dat", "kept");
    // A child killed by the file size limit in the middle of its write.
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        // In the child, SIGXFSZ's default action kills the process while the temporary is half
        // written.
        rlimit small{16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        signal(SIGXFSZ, SIG_DFL);
        const std::string big(1000, 'n');
        platform::WriteFileAtomic("save\\syssave.dat", big.data(), big.size());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    // The child must have died by the signal, not reached _exit, leaving exactly one temporary
    // behind.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(LeftoverTemporaries(folders_.SaveFolder()).size(), 1u);

    // A child that runs on.
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        // Waits forever for a signal, standing for a writer that is still alive.
        pause();
        _exit(0);
    }
    const std::string gone = std::to_string(killed);
    // As these names show, the pattern is a dot, the target name, the writer's process id, two
    // numeric fields and .tmp.
    const std::vector<std::string> removed = {".save001.sav." + gone + ".3.99.tmp"};
    // Kept, in order: a live child's pid, this test's own pid, no pid at all, no leading dot, a
    // non-numeric field, and no target name.
    const std::vector<std::string> kept = {
        ".save002.sav." + std::to_string(running) + ".0.1.tmp",
        ".save003.sav." + std::to_string(getpid()) + ".0.1.tmp",
        ".save004.sav.tmp",
        "save005.sav." + gone + ".0.1.tmp",
        ".save006.sav." + gone + ".x.1.tmp",
        "." + gone + ".0.1.tmp",
    };
    for (const auto& names : {removed, kept}) {
        for (const std::string& name : names) folders_.WriteProgramFile("save/" + name, "x");
    }
    // A folder and a link that otherwise fit the pattern with a dead pid, both expected to stay.
    fs::create_directory(folders_.SaveFolder() / (".folder." + gone + ".0.1.tmp"));
    fs::create_symlink(folders_.SaveFolder() / "syssave.dat",
                       folders_.SaveFolder() / (".link." + gone + ".0.1.tmp"));

    // Two removals: the killed child's temporary and the planted save001 name. The six kept files,
    // the folder and the link make the 8 left.
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles("save"), 2u);
    EXPECT_EQ(LeftoverTemporaries(folders_.SaveFolder()).size(), 8u);
    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folders_.SaveFolder() / name));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folders_.SaveFolder() / name));
    EXPECT_EQ(ReadText("save\\syssave.dat"), "kept");

    // Once the writer has gone, its file goes too.
    kill(running, SIGKILL);
    ASSERT_EQ(waitpid(running, &status, 0), running);
    // With its writer dead, kept[0] now fits the pattern and is the only file removed. A missing
    // folder removes nothing instead of failing.
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles("save"), 1u);
    EXPECT_FALSE(fs::exists(folders_.SaveFolder() / kept[0]));
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles("nofolder"), 0u);
}

TEST_F(Files, CreatesFoldersOnEveryDrive) {
    folders_.WriteProgramFile("Save/x.txt", "x");
    ASSERT_TRUE(platform::CreateFolders("save\\Slot\\Thumbs"));
    // The new folders are created under the existing Save, which keeps its disk case.
    EXPECT_TRUE(fs::is_directory(folders_.SaveFolder().parent_path() / "Save/Slot/Thumbs"));
    EXPECT_TRUE(platform::CreateFolders("SAVE\\slot"));  // exists already
    // A file in the way of the path stops folder creation.
    EXPECT_FALSE(platform::CreateFolders("save\\x.txt\\sub"));

    // E: maps to drive_e under the data root. The folder keeps the case given, and later paths in
    // other cases find it.
    ASSERT_TRUE(platform::CreateFolders("e:\\Game Saves"));
    ASSERT_TRUE(platform::WriteFileAtomic("E:\\game saves\\syssave.dat", "sys", 3));
    EXPECT_EQ(ReadHostFile(folders_.DataRoot() / "drive_e/Game Saves/syssave.dat").size(), 3u);

    // Appends through two spellings of one name add to the same file; an append aimed at a folder
    // fails.
    ASSERT_TRUE(platform::AppendToFile("E:\\game saves\\log.txt", "ab", 2));
    ASSERT_TRUE(platform::AppendToFile("E:\\GAME SAVES\\LOG.TXT", "cd", 2));
    EXPECT_EQ(ReadText("e:\\game saves\\log.txt"), "abcd");
    EXPECT_FALSE(platform::AppendToFile("e:\\game saves", "x", 1));

    // Delete takes only files, and deleting a file that is already gone fails.
    EXPECT_TRUE(platform::DeleteFileAt("E:\\Game Saves\\LOG.txt"));
    EXPECT_FALSE(platform::FileExists("E:\\Game Saves\\log.txt"));
    EXPECT_FALSE(platform::DeleteFileAt("E:\\Game Saves"));
    EXPECT_FALSE(platform::DeleteFileAt("E:\\Game Saves\\log.txt"));
}

TEST_F(Files, ReportsModificationTimes) {
    folders_.WriteProgramFile("save/save000.sav", "s");
    // utimensat takes the access time first and the modification time second; the second,
    // 1700000000 s and 500 ns, is the one expected back.
    const timespec times[2] = {{1600000000, 0}, {1700000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folders_.SaveFolder() / "save000.sav").c_str(), times, 0), 0);
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    ASSERT_TRUE(platform::GetFileModifiedTime("SAVE\\SAVE000.SAV", &seconds));
    EXPECT_EQ(seconds, 1700000000);
    // The nanoseconds output is optional; when given, it carries the sub-second part.
    ASSERT_TRUE(platform::GetFileModifiedTime("save\\save000.sav", &seconds, &nanoseconds));
    EXPECT_EQ(nanoseconds, 500);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder("save", "*.sav", &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].modified_unix, 1700000000);
    EXPECT_EQ(entries[0].modified_nanoseconds, 500);
    EXPECT_FALSE(platform::GetFileModifiedTime("save\\missing.sav", &seconds));
}

TEST_F(Files, FindsFilesOthersCreateRightAfterALookup) {
    folders_.WriteProgramFile("se/a.ogg", "a");
    // The first read looks the folder up. The second must find a file added after that lookup,
    // under a different case.
    EXPECT_EQ(ReadText("SE\\A.OGG"), "a");
    folders_.WriteProgramFile("se/B.ogg", "b");  // same tick as the listing, most likely
    EXPECT_EQ(ReadText("SE\\b.OGG"), "b");
}

// With the program folder's listing kept, every name there maps to the host name the host's
// own lookup gives: the exact name before another that differs in case, Shift-JIS names
// stored as UTF-8 or as raw bytes, names below the folder; one that others removed meanwhile
// simply fails to open, and the folders below are looked up as always.
TEST_F(Files, AKeptProgramFolderListingMapsNamesAsTheHostDoes) {
    folders_.WriteProgramFile("a.txt", "lower");
    folders_.WriteProgramFile("A.TXT", "upper");
    folders_.WriteProgramFile("Graph/Sub/File.BMP", "bmp");
    folders_.WriteProgramFile(kSoUtf8 + "a.txt", "utf8");
    folders_.WriteProgramFile(kSo + "b.dat", "raw");
    folders_.WriteProgramFile("a\u00A5b.txt", "yen");
    folders_.WriteProgramFile("gone.txt", "gone");
    const char* const names[] = {"a.txt", "A.TXT",   "A.txt",    "graph\\sub\\file.bmp",
                                 "GRAPH", "nothing", "se\\x.ogg"};
    // The names cover files that exist, case-only variants, paths below the program folder,
    // missing names, a folder that does not exist, and the Shift-JIS and yen spellings.
    std::vector<std::string> wanted(std::begin(names), std::end(names));
    for (const std::string& name :
         {kSo + "A.TXT", kSo + "b.DAT", std::string("a\u00A5B.txt"), std::string("a\\b.txt")}) {
        wanted.push_back(name);
    }
    // Both results are taken before the listing is kept and serve as the reference the kept
    // listing must reproduce name by name.
    std::vector<std::string> looked_up, read;
    for (const std::string& name : wanted) {
        std::string host;
        looked_up.push_back(platform::ResolveHostPath(name, &host) ? host : "<unmapped>");
        read.push_back(ReadText(name));
    }

    platform::KeepProgramFolderListing(true);
    for (size_t i = 0; i < wanted.size(); ++i) {
        std::string host;
        EXPECT_EQ(platform::ResolveHostPath(wanted[i], &host) ? host : "<unmapped>", looked_up[i])
            << testing::PrintToString(wanted[i]);
        EXPECT_EQ(ReadText(wanted[i]), read[i]) << testing::PrintToString(wanted[i]);
    }
    fs::remove(folders_.ProgramFolder() / "gone.txt");
    EXPECT_EQ(ReadText("GONE.TXT"), "<unreadable>");
    folders_.WriteProgramFile("Graph/Sub/new.bmp", "new");
    EXPECT_EQ(ReadText("graph\\sub\\NEW.BMP"), "new");
    // Switched off again so later tests look up names the usual way.
    platform::KeepProgramFolderListing(false);
}

TEST_F(Files, LooksUpFromSeveralThreadsAtOnce) {
    for (int i = 0; i < 20; ++i) {
        folders_.WriteProgramFile("voice/V" + std::to_string(i) + ".OGG", std::to_string(i));
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Each of the 3 threads starts at its own offset among the 20 files, so different
                // names are read at once. Each thread writes only its own save, so no two atomic
                // writes share a name.
                const int i = (round + t) % 20;
                if (ReadText("voice\\v" + std::to_string(i) + ".ogg") != std::to_string(i)) {
                    ++failures;
                }
                const std::string save = "voice\\save" + std::to_string(t) + ".sav";
                if (!platform::WriteFileAtomic(save, "s", 1)) ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(Files, FindsTheProgramFolderAsInvokedThroughALink) {
    const fs::path engine = folders_.Root() / "bin/engine";
    fs::create_directories(engine.parent_path());
    { std::ofstream(engine) << "#!/bin/sh\n"; }
    fs::permissions(engine, fs::perms::owner_all);
    // play is a link in the program folder to an engine stored elsewhere; the folder found must be
    // the link's, not the target's.
    fs::create_symlink(engine, folders_.ProgramFolder() / "play");

    std::string folder, name;
    const std::string link = (folders_.ProgramFolder() / "play").string();
    ASSERT_TRUE(platform::FindInvokedExecutable(link.c_str(), &folder, &name));
    EXPECT_EQ(folder, folders_.ProgramFolder().string());
    EXPECT_EQ(name, "play");

    // The path goes from bin up to the root, then down into the program folder, so the same folder
    // must come back.
    const std::string dotted = (folders_.Root() / "bin/../game/./play").string();
    ASSERT_TRUE(platform::FindInvokedExecutable(dotted.c_str(), &folder, &name));
    EXPECT_EQ(folder, folders_.ProgramFolder().string());

    // A bare name is found on PATH.
    const std::string path = "/nonexistent:" + folders_.ProgramFolder().string();
    // PATH is set only for this scope. Its first entry does not exist and is passed over; the
    // second holds play.
    const testsupport::ScopedEnv on_path("PATH", path.c_str());
    ASSERT_TRUE(platform::FindInvokedExecutable("play", &folder, &name));
    EXPECT_EQ(folder, folders_.ProgramFolder().string());
    EXPECT_FALSE(platform::FindInvokedExecutable("missing", &folder, &name));
    // An empty name is not searched for and fails.
    EXPECT_FALSE(platform::FindInvokedExecutable("", &folder, &name));
}

}  // namespace
