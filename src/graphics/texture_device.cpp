/*
 * Holds the one texture device the cache uses, putting the null device in its place whenever none
 * is installed, so GetTextureDevice always has an object to return.
 */
#include "graphics/texture_device.h"

namespace engine {

namespace {

NullTextureDevice g_NullTextureDevice;
TextureDevice* g_pTextureDevice = &g_NullTextureDevice;

}  // namespace

void SetTextureDevice(TextureDevice* device) {
    g_pTextureDevice = device ? device : &g_NullTextureDevice;
}

TextureDevice& GetTextureDevice() {
    return *g_pTextureDevice;
}

}  // namespace engine
