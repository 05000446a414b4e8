// A texture device for tests of the image cache: it records every texture made, every upload,
// every restore and every release, and can be told to fail the creation of the n-th texture,
// to report textures lost and to refuse restores.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/texture_device.h"

namespace testsupport {

class FakeTextureDevice : public engine::TextureDevice {
public:
    struct Upload {
        int texture;  // creation number, from 0
        int32_t x, y, w, h, src_x, src_y, src_pitch;
        bool clear;
        uint32_t first_pixel;  // the source pixel at (src_x, src_y)
    };

    // Installs itself as the cache's device; the destructor puts the null device back.
    FakeTextureDevice();
    ~FakeTextureDevice() override;

    engine::ImageTexture* CreateTexture(uint32_t width, uint32_t height) override;
    bool UploadToTexture(const uint32_t* pixels, engine::ImageTexture* texture, int32_t x,
                         int32_t y, int32_t w, int32_t h, int32_t src_x, int32_t src_y,
                         int32_t src_pitch, bool clear) override;
    bool IsTextureLost(engine::ImageTexture* texture) override;
    bool RestoreTexture(engine::ImageTexture* texture) override;
    void ReleaseTexture(engine::ImageTexture* texture) override;

    // Creation number n (from 0) fails; -1 for none.
    int fail_creation_at = -1;
    // Creation numbers of the textures that report themselves lost until restored.
    std::vector<int> lost;
    bool restore_fails = false;
    std::vector<int> restored;  // creation numbers, in restore order

    std::vector<uint32_t> created_edges;
    std::vector<Upload> uploads;
    std::vector<int> released;  // creation numbers, in release order
    int Live() const { return int(created_edges.size() - released.size()); }

private:
    std::vector<int> ids_;  // storage the texture handles point into
};

}  // namespace testsupport
