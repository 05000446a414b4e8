/*
 * Sends every sound-file open through one opener that can be replaced for the whole process, with
 * the game-file layer as the default, and supplies a file type that reads from memory.
 * OpenSoundFile copies the opener under the mutex and calls the copy only after unlocking. An
 * opener may therefore call SetSoundFileOpener itself, or be replaced by another thread while it
 * runs.
 */
#include "sound/sound_file.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex g_opener_mutex;
SoundFileOpener g_opener;

class MemorySoundFile : public SoundFile {
public:
    explicit MemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : bytes_(std::move(bytes)) {}

    uint32_t Size() const override { return static_cast<uint32_t>(bytes_->size()); }

    bool ReadPart(void* buffer, uint32_t bytes) override {
        // position_ never exceeds the size, since Seek and this method keep it there, so the
        // subtraction cannot wrap. For example, with size 10 and position 8, reading 3 bytes fails
        // and reading 2 succeeds.
        if (bytes > bytes_->size() - position_) return false;
        if (bytes == 0) return true;
        std::memcpy(buffer, bytes_->data() + position_, bytes);
        position_ += bytes;
        return true;
    }

    bool Seek(uint32_t position) override {
        // The end itself is a valid position; from there only a read of zero bytes succeeds.
        if (position > bytes_->size()) return false;
        position_ = position;
        return true;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    size_t position_ = 0;
};

}  // namespace

std::unique_ptr<SoundFile> MakeMemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return std::make_unique<MemorySoundFile>(std::move(bytes));
}

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& name, const std::string& archive) {
    SoundFileOpener opener;
    {
        std::lock_guard lock(g_opener_mutex);
        opener = g_opener;
    }
    if (!opener) return OpenGameSoundFile(name, archive);
    return opener(name, archive);
}

void SetSoundFileOpener(SoundFileOpener opener) {
    std::lock_guard lock(g_opener_mutex);
    g_opener = std::move(opener);
}

}  // namespace engine
