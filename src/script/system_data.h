// The system data: syssave.dat in the save folder keeps what belongs to the player rather than
// to one saved game: the settings (common/player_settings.h), the 2000 system variables, the
// read marks of the messages, the marks of the files shown, and the named settings. It is read
// once at start (after the scenario, whose counts size it) and written at exit, on a script
// command and after every tenth read mark. save\pconfig.dat in the save folder gives the
// graphics option bits.
//
// The plain image: a 32-byte header (the 16-byte magic, the sizes A, B and C of the three
// sections, a reserved word), section A (the system variables), B (read marks), C (file
// marks), the 128-byte settings block and the 2560 bytes of the named settings. The file is
// that image scrambled in 273-byte frames (system_data_scramble.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_data.h"

namespace engine {

inline constexpr char kSystemDataMagic[16] = {'M', 'V', 'S', 'Y', 'S', 'D', 'A', 'T',
                                              '_', 'R', 'e', 'v', '1', '.', '0', '0'};
inline constexpr size_t kSystemDataHeaderBytes = 32;
inline constexpr size_t kSettingsBlockBytes = 128;
inline constexpr size_t kNamedSettingsBytes = 2560;
inline constexpr const char* kSystemDataFileName = "syssave.dat";
inline constexpr const char* kGraphicsOptionsFileName = "save\\pconfig.dat";
// Read marks counted since the last write; the tenth writes the file.
inline constexpr uint32_t kReadMarksPerSave = 10;

// Builds the image for these counts and fills it, the system variables and the settings from
// syssave.dat; without a valid file (missing, damaged, or with sections that lie past its
// end) the defaults are used, the window centred on a desktop with these right and bottom
// edges (0, 0 when unknown: the window is then centred when it is made). Creates the save
// folder when it is missing. Reads pconfig.dat. 1 when syssave.dat was read, else 0.
uint32_t LoadSystemData(const SystemDataSizes& counts, int desktop_right = 0,
                        int desktop_bottom = 0);
// Writes the system variables, the settings and the named settings into the image and the
// image into syssave.dat, atomically. 1 when written; 0 without an image or when the write
// failed (the old file then stays as it was).
uint32_t SaveSystemData();
void FreeSystemData();
bool HasSystemData();

// A file of the player's (syssave.dat, a saved game) that could not be written: the first of
// a run (from LoadSystemData on) is named in one line on standard error, as the player would
// otherwise lose the run's saves and settings without a word; later ones add nothing.
void NoteUnwrittenPlayerFile(const std::string& engine_path);

// Read marks by message id (0-based) and file marks by file number (1-based). An id or number
// outside the scenario's counts, or no image, gives 0 and changes nothing.
uint32_t GetReadFlag(uint32_t id);
uint32_t SetReadFlag(uint32_t id);
uint32_t GetFileFlag(uint32_t n);
uint32_t SetFileFlag(uint32_t n);
uint32_t ClearSystemVariables();
uint32_t ClearReadFlags();
uint32_t ClearFileFlags();

// Byte sizes of the sections for these counts.
uint32_t SystemDataSectionBytes(uint32_t count_of_bits);
// The plain image itself (tests and the fuzz target).
const std::vector<uint8_t>& SystemDataImage();

// The settings block as the image stores it, and back.
void WriteSettingsBlock(uint8_t* block);
void ReadSettingsBlock(const uint8_t* block);

// An empty image for these counts (no file is read); false when the counts cannot be held.
bool CreateSystemDataImage(const SystemDataSizes& counts);
// Reads the whole image out of the bytes of a syssave.dat for the sizes of the current image:
// false (nothing changed) when the frame checks fail or the stored sections do not fit.
bool ReadSystemDataBytes(const uint8_t* data, size_t size);

}  // namespace engine
