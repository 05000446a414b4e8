// Game files for the sound readers held in memory: the files a test adds are what the
// readers open, by exact name, for as long as this object lives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class SoundMemoryFiles {
public:
    SoundMemoryFiles();
    ~SoundMemoryFiles();
    SoundMemoryFiles(const SoundMemoryFiles&) = delete;
    SoundMemoryFiles& operator=(const SoundMemoryFiles&) = delete;

    void Add(const std::string& name, std::vector<uint8_t> bytes);
    // How many times files were opened, and how many are open now.
    int Opens() const { return *opens_; }
    int OpenNow() const;

private:
    std::shared_ptr<std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>> files_;
    std::shared_ptr<int> opens_ = std::make_shared<int>(0);
    std::shared_ptr<int> open_now_ = std::make_shared<int>(0);
};

}  // namespace testsupport
