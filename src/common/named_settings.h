// The named settings: 64 entries of a name and two values, kept in syssave.dat. The engine
// uses them as the per-voice volume table (name = the start of a voice file name, value = the
// volume 0 to 10000, value2 = the voice id). Entry 0 is the default entry and has no name;
// entries 1 to 63 hold names, and a search stops at the first empty name.
//
// Names are Shift-JIS: the case of ASCII letters is ignored where the lookups ignore case, but
// never in the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr size_t kNamedSettingCount = 64;
inline constexpr size_t kNamedSettingNameBytes = 32;
inline constexpr size_t kNamedSettingRecordBytes = 40;

struct NamedSettingEntry {
    char name[kNamedSettingNameBytes];  // zero-terminated; entry 0: first byte 1 once set
    int32_t value;
    int32_t value2;
};

extern NamedSettingEntry g_aNamedSettings[kNamedSettingCount];

void ClearNamedSettings();
// name null: sets the default entry. Otherwise the entry of that name (case ignored), or the
// first free one; a name longer than 31 bytes keeps its first 31 (never cutting a double-byte
// character). 0 when all 63 named entries are taken by other names.
uint32_t SetNamedSetting(const char* name, int32_t value, int32_t value2);
// The entry of that name (case ignored); name null: the default entry. -1 when none, value2
// then untouched. value2 may be null.
int32_t GetNamedSetting(const char* name, int32_t* value2);
// The first entry whose whole name begins text (case kept); else the default entry when it
// has been set; else 10000 and value2 -1. value2 may be null.
int32_t GetNamedSettingByPrefix(const char* text, int32_t* value2);

// The table as the 2560 bytes of the system data (little-endian records) and back.
void WriteNamedSettings(uint8_t* out);
void ReadNamedSettings(const uint8_t* in);

}  // namespace engine
