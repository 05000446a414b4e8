/*
 * Maps slot numbers to file names in the save folder named by g_szSaveDir, and answers the
 * scenario's questions about those files. ReadSlotFile is the one path that reads a whole slot
 * file; ReadSaveField builds on it through ReadSavedGame and parses the bytes before copying one
 * field out. FindNewestSave and its range form list the folder, keep only names that SlotOfName
 * accepts, and compare last-write times. ReadSaveField for the game variables writes straight into
 * the shared g_aiGameVar.
 */
#include "script/save_slots.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "platform/fs/files.h"
#include "script/saved_game_format.h"
#include "script/variables.h"

namespace engine {
namespace {

// A wildcard for the folder listing; SlotOfName still checks each name it returns, letter by
// letter.
constexpr char kSavePattern[] = "save???.sav";
constexpr char kQuickSaveName[] = "qsave.sav";

// Only as many characters as lower holds are compared, so text may run on past them; text's ASCII
// capitals are folded, and lower must already be lowercase.
bool SameLetters(const char* text, const char* lower) {
    for (; *lower; ++text, ++lower) {
        const char c = *text >= 'A' && *text <= 'Z' ? char(*text - 'A' + 'a') : *text;
        if (c != *lower) return false;
    }
    return true;
}

// The slot number of a numbered save file's name: "save", three ASCII digits, ".sav", without
// regard to case; -1 for any other name.
int32_t SlotOfName(const std::string& name) {
    // 11 is "save", three digits and ".sav"; for example, "SAVE042.Sav" passes this test.
    if (name.size() != 11 || !SameLetters(name.c_str(), "save") ||
        !SameLetters(name.c_str() + 7, ".sav")) {
        return -1;
    }
    int32_t slot = 0;
    // Positions 4 to 6 hold the digits, read most significant first: "042" gives 0, then 4, then
    // 42.
    for (size_t i = 4; i < 7; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        slot = slot * 10 + (name[i] - '0');
    }
    return slot;
}

struct FileTime {
    int64_t seconds = 0;
    int32_t nanoseconds = 0;

    // Seconds decide first and nanoseconds break a tie; equal times give false.
    bool LaterThan(const FileTime& other) const {
        return seconds != other.seconds ? seconds > other.seconds : nanoseconds > other.nanoseconds;
    }
};

// A file that opens for reading, with its last-write time.
bool OpenAndTime(const std::string& path, FileTime* time) {
    // The open only tests that the file can be read; the time is then read by path.
    if (platform::OpenFileForRead(path) == nullptr) return false;
    return platform::GetFileModifiedTime(path, &time->seconds, &time->nanoseconds);
}

// Slots are taken from the half-open range lo <= slot < hi, and -1 comes back when the folder
// cannot be listed.
int32_t NewestIn(int32_t lo, int32_t hi) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(g_szSaveDir, kSavePattern, &entries)) return -1;
    int32_t newest = -1;
    FileTime newest_time;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.is_folder) continue;
        const int32_t slot = SlotOfName(entry.name);
        if (slot < lo || slot >= hi) continue;
        FileTime time;
        // One file that cannot be read hides no other.
        if (!OpenAndTime(std::string(g_szSaveDir) + entry.name, &time)) continue;
        // Because LaterThan is strict, a later entry with the same time never replaces an earlier
        // one.
        if (newest == -1 || time.LaterThan(newest_time)) {
            newest = slot;
            newest_time = time;
        }
    }
    return newest;
}

// Only parsed, not passed through CheckSavedGame, so a file from another scenario can still be
// read here.
bool ReadSavedGame(int32_t slot, SavedGame* game) {
    std::vector<uint8_t> bytes;
    return ReadSlotFile(slot, &bytes) && ParseSavedGame(bytes.data(), bytes.size(), game);
}

}  // namespace

std::string GetSaveFileName(int32_t slot) {
    if (!IsNumberedSlot(slot)) return kQuickSaveName;
    char name[16];
    // %03d pads to three digits, so slot 7 gives "save007.sav"; the 11 characters and their
    // terminator fit in 16 bytes.
    std::snprintf(name, sizeof(name), "save%03d.sav", int(slot));
    return name;
}

std::string GetThumbnailFileName(int32_t slot) {
    // The quick save has no thumbnail: a numbered slot's must not stand in for it.
    if (!IsNumberedSlot(slot)) return {};
    char name[16];
    std::snprintf(name, sizeof(name), "thumb%03d.gra", int(slot));
    return name;
}

std::string SlotPath(int32_t slot) {
    return std::string(g_szSaveDir) + GetSaveFileName(slot);
}

bool ReadSlotFile(int32_t slot, std::vector<uint8_t>* bytes) {
    const std::string path = SlotPath(slot);
    GameFileHandle* file = OpenGameFile(path.c_str(), nullptr);
    if (file == nullptr) return false;
    // The length is checked first so that an oversized file is never read; the file is closed on
    // both paths.
    const bool read =
        GetGameFileLength(file) <= kMaxSaveFileBytes && ReadWholeGameFile(file, bytes);
    CloseGameFile(file);
    return read;
}

uint32_t SaveFileExists(int32_t slot) {
    const std::string path = SlotPath(slot);
    GameFileHandle* file = OpenGameFile(path.c_str(), nullptr);
    if (file == nullptr) return 0;
    CloseGameFile(file);
    return 1;
}

int32_t FindNewestSave() {
    return NewestIn(0, kNumberedSlots);
}

int32_t FindNewestSaveInRange(int32_t lo, int32_t hi) {
    return NewestIn(lo, hi);
}

// Only the whole seconds are converted; the nanoseconds are dropped.
bool GetSaveFileTime(int32_t slot, platform::LocalDateTime* time) {
    FileTime written;
    if (!OpenAndTime(SlotPath(slot), &written)) return false;
    *time = platform::ToLocalDateTime(written.seconds);
    return true;
}

// Even for a single field the whole file is read and parsed; an unknown field number still returns
// 1.
uint32_t ReadSaveField(int32_t slot, void* dest, uint32_t field) {
    SavedGame game;
    if (!ReadSavedGame(slot, &game)) return 0;
    const SaveFixedBlock& f = game.fixed;
    switch (field) {
        case kSaveFieldComment:
            if (dest) std::memcpy(dest, f.comment, sizeof(f.comment));
            break;
        case kSaveFieldCalendar:
            if (dest) std::memcpy(dest, f.calendar, sizeof(f.calendar));
            break;
        case kSaveFieldGameVars:
            // This case ignores dest and overwrites the running game's variables.
            std::memcpy(g_aiGameVar, f.game_vars, sizeof(g_aiGameVar));
            break;
        case kSaveFieldResumeId:
            if (dest) std::memcpy(dest, &f.resume_id, sizeof(f.resume_id));
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace engine
