// The game files the sound readers read: opened by name from the loose folders or an
// archive, then read in parts from a position that can be moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class SoundFile {
public:
    virtual ~SoundFile() = default;  // closes the file
    virtual uint32_t Size() const = 0;
    // Reads exactly `bytes` bytes at the file position and moves past them; false on failure.
    virtual bool ReadPart(void* buffer, uint32_t bytes) = 0;
    // Moves the file position; false when it lies past the end.
    virtual bool Seek(uint32_t position) = 0;
};

// Opens a file through the game-file layer, which looks in the loose folders and the archives;
// null when no such file exists.
std::unique_ptr<SoundFile> OpenGameSoundFile(const std::string& name, const std::string& archive);

// Opens a file by name, with the archive it is looked for in by default; null when no such
// file exists.
using SoundFileOpener =
    std::function<std::unique_ptr<SoundFile>(const std::string& name, const std::string& archive)>;

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& name, const std::string& archive);
// Replaces where the readers open their files (an empty function restores the game-file
// layer).
void SetSoundFileOpener(SoundFileOpener opener);

// A file held in memory.
std::unique_ptr<SoundFile> MakeMemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes);

}  // namespace engine
