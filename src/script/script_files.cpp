// The scenario files as the engine reads them: through the game-file layer (a plain file of
// the program folder first, then a member of archive.dat), and textdata.bin written into the
// program folder.
#include <string>

#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "platform/fs/files.h"
#include "script/script_data.h"

namespace engine {
namespace {

constexpr const char* kDefaultArchive = "archive.dat";

class GameFileScriptSource final : public ScriptFileSource {
public:
    bool ReadFile(std::string_view name, std::vector<uint8_t>* bytes) override {
        const std::string path = std::string(g_szProgramFolder) + std::string(name);
        GameFileHandle* file = OpenGameFile(path.c_str(), kDefaultArchive);
        if (file == nullptr) return false;
        const uint32_t size = GetGameFileSize(file);
        bytes->assign(size, 0);
        // A truncated file delivers fewer bytes than its size promises: that is a failed read.
        const bool read = size == 0 || (ReadGameFile(file, bytes->data()) == 1 &&
                                        GetGameFileReadCount(file) == size);
        CloseGameFile(file);
        return read;
    }

    bool WriteProgramFile(std::string_view name, const uint8_t* data, size_t size) override {
        const std::string path = std::string(g_szProgramFolder) + std::string(name);
        return platform::WriteFileAtomic(path, data, size);
    }
};

}  // namespace

bool LoadScriptData() {
    GameFileScriptSource source;
    return LoadScriptData(source);
}

}  // namespace engine
