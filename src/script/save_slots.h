// The save slots: the names of their files and thumbnails in the save folder, and the queries
// the scenario's own save and load screens make of them. Slots 0 to 999 are numbered; every
// other slot number is the one quick-save slot, which has no thumbnail. A missing or
// unreadable file answers "none" and never shows a message. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/local_time.h"

namespace engine {

inline constexpr int32_t kNumberedSlots = 1000;

inline bool IsNumberedSlot(int32_t slot) {
    return slot >= 0 && slot < kNumberedSlots;
}

// "save007.sav" for slot 7, "qsave.sav" for any slot outside 0 to 999.
std::string GetSaveFileName(int32_t slot);
// "thumb007.gra" for slot 7; empty for the quick-save slot, which has no thumbnail.
std::string GetThumbnailFileName(int32_t slot);
// The slot's file in the save folder.
std::string SlotPath(int32_t slot);
// The whole of the slot's file; false when it cannot be opened or read, or is longer than any
// saved game (a file past 4 GB too, whatever the low 32 bits of its length say), in which case
// nothing of it is read.
bool ReadSlotFile(int32_t slot, std::vector<uint8_t>* bytes);

// 1 when the slot's file opens, else 0.
uint32_t SaveFileExists(int32_t slot);
// The numbered slot whose file was written last, -1 when there is none. Files that cannot be
// opened or timed, and names that are not "save" with three digits, are passed over; of equal
// times the first name in order wins.
int32_t FindNewestSave();
// The same among slots lo <= n < hi.
int32_t FindNewestSaveInRange(int32_t lo, int32_t hi);
// The local date and time at which the slot's file was last written; false when it cannot be
// opened or timed.
bool GetSaveFileTime(int32_t slot, platform::LocalDateTime* time);

// What ReadSaveField reads of a slot's file.
enum SaveField : uint32_t {
    kSaveFieldComment = 1,   // 256 bytes to dest
    kSaveFieldCalendar = 2,  // 8 words to dest
    kSaveFieldGameVars = 3,  // straight into bank 1; dest is not used
    kSaveFieldResumeId = 4,  // one word to dest
};
// 1 when the file was read (another field copies nothing and still gives 1); 0, with nothing
// copied, when it cannot be read or is not a whole saved game.
uint32_t ReadSaveField(int32_t slot, void* dest, uint32_t field);

}  // namespace engine
