#include "gamefiles/game_file.h"
#include "sound/sound_file.h"

namespace engine {
namespace {

// A file of the game-file layer: a plain file, an archive member or a loose file.
class GameSoundFile : public SoundFile {
public:
    explicit GameSoundFile(GameFileHandle* handle) : handle_(handle) {}
    ~GameSoundFile() override { CloseGameFile(handle_); }
    GameSoundFile(const GameSoundFile&) = delete;
    GameSoundFile& operator=(const GameSoundFile&) = delete;

    uint32_t Size() const override { return GetGameFileSize(handle_); }

    bool ReadPart(void* buffer, uint32_t bytes) override {
        // A short read of a truncated file still reports success: count what came.
        return ReadGameFilePart(handle_, buffer, 0, bytes) == 1 &&
               GetGameFileReadCount(handle_) == bytes;
    }

    bool Seek(uint32_t position) override { return SeekGameFile(handle_, position) != 0xFFFFFFFFu; }

private:
    GameFileHandle* handle_;
};

}  // namespace

std::unique_ptr<SoundFile> OpenGameSoundFile(const std::string& name, const std::string& archive) {
    GameFileHandle* handle =
        OpenGameFile(name.c_str(), archive.empty() ? nullptr : archive.c_str());
    if (handle == nullptr) return nullptr;
    return std::make_unique<GameSoundFile>(handle);
}

}  // namespace engine
