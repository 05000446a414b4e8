// A program folder with graph and save folders for the image store tests; the store is shut
// down when the test ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gamefiles/startup_config.h"
#include "graphics/image_cache.h"
#include "support/ep_writer.h"
#include "support/gamefiles_program_folder.h"

namespace testsupport {

class ImageStoreFolder : public GameFolder {
public:
    ImageStoreFolder() {
        std::strcpy(engine::g_szSaveDir, "G:\\save\\");
        std::filesystem::create_directories(SaveFolder());
    }
    ~ImageStoreFolder() { engine::ShutdownImageStore(); }

    void WriteGraph(const std::string& name, const std::vector<uint8_t>& bytes) const {
        WriteProgramFile("graph/" + name, bytes);
    }
};

// A 32-bit EP file of w x h pixels whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
template <typename Colour>
std::vector<uint8_t> EpOfPixels(uint32_t w, uint32_t h, Colour colour) {
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            std::memcpy(&bgra[(size_t(y) * w + x) * 4], &c, 4);
        }
    }
    EpFile file;
    file.pixel_type = kEpRgba;
    file.width = w;
    file.height = h;
    file.planes = PlanesFromPixels(bgra, kEpRgba);
    return WriteEp(file);
}

inline std::vector<uint8_t> EpOfColour(uint32_t w, uint32_t h, uint32_t colour) {
    return EpOfPixels(w, h, [colour](uint32_t, uint32_t) { return colour; });
}

}  // namespace testsupport
