#include "gamefiles/startup_config.h"

#include <cstring>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/game_file.h"

namespace engine {

GameIniData g_GameIni;
char g_szSaveDir[kPathSize] = {};

namespace {

constexpr char kSaveKey[] = "save=";
constexpr size_t kSaveKeySize = 5;

}  // namespace

int ParseGameIniText(char* buffer, const char** title, const char** second) {
    char* p = const_cast<char*>(SkipBlanks(buffer));
    if (p == nullptr || *p == '\0') return 0;
    char* title_start = p;
    p = const_cast<char*>(FindLineEnd(p));
    while (*p == '\r' || *p == '\n') *p++ = '\0';
    p = const_cast<char*>(SkipBlanks(p));
    if (*p == '\0') return 0;
    char* second_start = p;
    p = const_cast<char*>(FindLineEnd(p));
    if (*p == '\r' || *p == '\n') *p = '\0';
    *title = title_start;
    *second = second_start;
    return 1;
}

int LoadGameIni(GameIniData* ini) {
    if (ini == nullptr) return 0;
    ini->buffer = nullptr;
    std::string path = std::string(g_szProgramFolder) + "GAME.ini";
    GameFileHandle* h = OpenGameFile(path.c_str(), "archive.dat");
    if (h == nullptr) return 0;
    char* buffer = new (std::nothrow) char[kGameIniBufferSize]();
    if (buffer == nullptr) {
        CloseGameFile(h);
        return 0;
    }
    // Only what fits before the terminating NUL is read; the title and the second line are
    // near the start of the file.
    uint32_t size = GetGameFileSize(h);
    uint32_t count = size < kGameIniBufferSize - 1 ? size : uint32_t(kGameIniBufferSize - 1);
    ReadGameFilePart(h, buffer, 0, count);
    CloseGameFile(h);

    const char* title = nullptr;
    const char* second = nullptr;
    if (!ParseGameIniText(buffer, &title, &second)) {
        delete[] buffer;
        ini->title = nullptr;
        ini->second = nullptr;
        ini->buffer = nullptr;
        return 0;
    }
    ini->title = title;
    ini->second = second;
    ini->buffer = buffer;
    return 1;
}

int FreeGameIni(GameIniData* ini) {
    if (ini == nullptr || ini->buffer == nullptr) return 0;
    delete[] ini->buffer;
    ini->buffer = nullptr;
    return 1;
}

int ParseInstallIni(const uint8_t* bytes, size_t size, char* out) {
    if (bytes == nullptr || size < kSaveKeySize ||
        std::memcmp(bytes, kSaveKey, kSaveKeySize) != 0) {
        return 0;
    }
    size_t length = size - kSaveKeySize;
    const char* folder = reinterpret_cast<const char*>(bytes) + kSaveKeySize;
    // An editor ends the line with CR LF; as part of the folder name it would make every save
    // fail, so line breaks at the end are not part of the folder.
    while (length > 0 && (folder[length - 1] == '\r' || folder[length - 1] == '\n')) --length;
    // The folder is read as text: it ends at a NUL byte.
    length = strnlen(folder, length);
    if (length + 2 > kPathSize) return 0;
    std::memcpy(out, folder, length);
    out[length] = '\\';
    out[length + 1] = '\0';
    return 1;
}

int LoadSaveFolder() {
    std::string path = std::string(g_szProgramFolder) + "Install.ini";
    bool found = false;
    if (GameFileHandle* h = OpenGameFile(path.c_str(), nullptr)) {
        std::vector<uint8_t> bytes(GetGameFileSize(h) <= 4 * kPathSize ? GetGameFileSize(h) : 0);
        if (!bytes.empty() && ReadGameFilePart(h, bytes.data(), 0, uint32_t(bytes.size())) &&
            GetGameFileReadCount(h) == bytes.size()) {
            found = ParseInstallIni(bytes.data(), bytes.size(), g_szSaveDir) != 0;
        }
        CloseGameFile(h);
    }
    if (!found) {
        std::memset(g_szSaveDir, 0, sizeof g_szSaveDir);
        std::strcpy(g_szSaveDir, g_szProgramFolder);
        std::strcat(g_szSaveDir, "save\\");
    }
    return 1;
}

}  // namespace engine
