// The two small text files read once at start-up: GAME.ini (the game's title, the window title
// and the caption of most message boxes) and Install.ini (where the player's files are saved).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamefiles/program_folder.h"

namespace engine {

constexpr size_t kGameIniBufferSize = 520;  // the file's first 519 bytes and a NUL

struct GameIniData {
    const char* title = nullptr;   // inside buffer
    const char* second = nullptr;  // inside buffer; must be present, nothing reads it
    char* buffer = nullptr;        // kGameIniBufferSize bytes
};

extern GameIniData g_GameIni;
// The save folder, always ending with a backslash.
extern char g_szSaveDir[kPathSize];

// Reads GAME.ini (program folder or archive.dat). 0 when it is missing, empty or has no
// second non-blank line; the record then holds no title.
int LoadGameIni(GameIniData* ini);
int FreeGameIni(GameIniData* ini);

// Splits the text in buffer (NUL-terminated, changed in place) into the title and the second
// line. 0 when either is missing.
int ParseGameIniText(char* buffer, const char** title, const char** second);

// Fills g_szSaveDir from Install.ini, else with the program folder's save\ folder. 1.
int LoadSaveFolder();

// The save folder that Install.ini's bytes give, with its backslash, into out (kPathSize);
// 0 when they do not name one (missing "save=", or a folder too long for the buffer).
int ParseInstallIni(const uint8_t* bytes, size_t size, char* out);

}  // namespace engine
