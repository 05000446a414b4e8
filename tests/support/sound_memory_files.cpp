/*
 * Installs an opener for the sound readers that looks names up in a map of in-memory files and
 * counts each successful open and each file still open. The map and both counters are shared
 * pointers held by the opener lambda and by every open file, so the counts stay valid for as long
 * as any holder lives.
 */
#include "support/sound_memory_files.h"

#include "sound/sound_file.h"

namespace testsupport {
namespace {

// Counts itself while it is open.
class CountedFile : public engine::SoundFile {
public:
    // Wraps a reader so open_now_ rises here and falls in the destructor, which shows a test any
    // file a reader has not closed.
    CountedFile(std::unique_ptr<engine::SoundFile> inner, std::shared_ptr<int> open_now)
        : inner_(std::move(inner)), open_now_(std::move(open_now)) {
        ++*open_now_;
    }
    ~CountedFile() override { --*open_now_; }
    uint32_t Size() const override { return inner_->Size(); }
    bool ReadPart(void* buffer, uint32_t bytes) override { return inner_->ReadPart(buffer, bytes); }
    bool Seek(uint32_t position) override { return inner_->Seek(position); }

private:
    std::unique_ptr<engine::SoundFile> inner_;
    std::shared_ptr<int> open_now_;
};

}  // namespace

SoundMemoryFiles::SoundMemoryFiles()
    : files_(
          std::make_shared<std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>>()) {
    engine::SetSoundFileOpener(
        [files = files_, opens = opens_, open_now = open_now_](
            const std::string& name, const std::string&) -> std::unique_ptr<engine::SoundFile> {
            auto it = files->find(name);
            // An unknown name opens nothing and is not counted in opens.
            if (it == files->end()) return nullptr;
            ++*opens;
            return std::make_unique<CountedFile>(engine::MakeMemorySoundFile(it->second), open_now);
        });
}

SoundMemoryFiles::~SoundMemoryFiles() {
    engine::SetSoundFileOpener(nullptr);
}

void SoundMemoryFiles::Add(const std::string& name, std::vector<uint8_t> bytes) {
    (*files_)[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

int SoundMemoryFiles::OpenNow() const {
    return *open_now_;
}

}  // namespace testsupport
