/*
 * Fakes the texture device for image-cache tests: each texture handle points at an int holding its
 * creation number, so every recorded upload, restore and release can be matched to the texture it
 * names.
 */
#include "support/image_fake_textures.h"

#include <algorithm>
#include <cstddef>

namespace testsupport {

namespace {

int IdOf(engine::ImageTexture* texture) {
    return *reinterpret_cast<int*>(texture);
}

}  // namespace

FakeTextureDevice::FakeTextureDevice() {
    // Room is reserved once and never grown, so the handles pointing into ids_ stay valid.
    ids_.reserve(4096);
    engine::SetTextureDevice(this);
}

FakeTextureDevice::~FakeTextureDevice() {
    engine::SetTextureDevice(nullptr);
}

engine::ImageTexture* FakeTextureDevice::CreateTexture(uint32_t width, uint32_t) {
    int id = int(created_edges.size());
    // Creation also fails once the reserved room is full. A failed creation records nothing, so
    // the next call gets the same number and fails again while fail_creation_at names it.
    if (id == fail_creation_at || ids_.size() == ids_.capacity()) return nullptr;
    created_edges.push_back(width);
    ids_.push_back(id);
    return reinterpret_cast<engine::ImageTexture*>(&ids_.back());
}

bool FakeTextureDevice::UploadToTexture(const uint32_t* pixels, engine::ImageTexture* texture,
                                        int32_t x, int32_t y, int32_t w, int32_t h, int32_t src_x,
                                        int32_t src_y, int32_t src_pitch, bool clear) {
    // The pitch counts bytes, so dividing by 4 gives pixels per row: pitch 64 at (2, 1) reads
    // pixel 18.
    uint32_t first = pixels[size_t(src_y) * size_t(src_pitch / 4) + size_t(src_x)];
    uploads.push_back({IdOf(texture), x, y, w, h, src_x, src_y, src_pitch, clear, first});
    return true;
}

bool FakeTextureDevice::IsTextureLost(engine::ImageTexture* texture) {
    return std::find(lost.begin(), lost.end(), IdOf(texture)) != lost.end();
}

bool FakeTextureDevice::RestoreTexture(engine::ImageTexture* texture) {
    if (restore_fails) return false;
    restored.push_back(IdOf(texture));
    lost.erase(std::remove(lost.begin(), lost.end(), IdOf(texture)), lost.end());
    return true;
}

void FakeTextureDevice::ReleaseTexture(engine::ImageTexture* texture) {
    released.push_back(IdOf(texture));
}

}  // namespace testsupport
