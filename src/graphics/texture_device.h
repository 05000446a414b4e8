// The seam between the image cache and the device that holds textures. The Direct3D-style
// renderer installs its device here; without one the null device stands in, which can create
// no texture, so textured requests fail as they would on a device without textures.
#pragma once

#include <cstdint>

namespace engine {

// A square texture tile as the device gives it out; the cache only passes it back.
struct ImageTexture;

class TextureDevice {
public:
    virtual ~TextureDevice() = default;
    // An edge x edge texture, or null.
    virtual ImageTexture* CreateTexture(uint32_t width, uint32_t height) = 0;
    // Copies the w x h block at (src_x, src_y) of 32-bit pixels (pitch in bytes) to (x, y) of
    // the texture, clearing the whole texture first when asked. False on failure.
    virtual bool UploadToTexture(const uint32_t* pixels, ImageTexture* texture, int32_t x,
                                 int32_t y, int32_t w, int32_t h, int32_t src_x, int32_t src_y,
                                 int32_t src_pitch, bool clear) = 0;
    // True when the texture's contents were lost with the device.
    virtual bool IsTextureLost(ImageTexture* texture) = 0;
    // Gets a lost texture back (its contents must be uploaded again); false on failure.
    virtual bool RestoreTexture(ImageTexture* texture) = 0;
    virtual void ReleaseTexture(ImageTexture* texture) = 0;
};

// Creates nothing; everything else is a no-op.
class NullTextureDevice final : public TextureDevice {
public:
    ImageTexture* CreateTexture(uint32_t, uint32_t) override { return nullptr; }
    bool UploadToTexture(const uint32_t*, ImageTexture*, int32_t, int32_t, int32_t, int32_t,
                         int32_t, int32_t, int32_t, bool) override {
        return false;
    }
    bool IsTextureLost(ImageTexture*) override { return false; }
    bool RestoreTexture(ImageTexture*) override { return false; }
    void ReleaseTexture(ImageTexture*) override {}
};

// The device the cache uses; null puts the null device back.
void SetTextureDevice(TextureDevice* device);
TextureDevice& GetTextureDevice();

}  // namespace engine
