/*
 * Decodes an image file held in memory into freshly allocated pixels that the caller frees with
 * std::free. The EP parser is always tried first. A parsed header goes to the EP decoder, where a
 * difference image is laid into its base file. A layout error stops at once, and any other result
 * falls through to the raster path. That path picks BMP, thumbnail or TGA from the first two
 * bytes, fills one Raster with the header fields, and checks the edges and the file length before
 * it copies rows. Masks follow the same steps but accept only 8-bit data and give one byte per
 * pixel.
 */
#include "graphics/image_decode.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/ep_image.h"
#include "graphics/image_files.h"

namespace engine {

namespace {

// Little-endian: bytes 0x34, 0x12 give 0x1234.
uint32_t ReadU16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t ReadU32(const uint8_t* p) {
    return ReadU16(p) | ReadU16(p + 2) << 16;
}

void Report(int32_t* width, int32_t* height, uint32_t* bpp, uint32_t w, uint32_t h, uint32_t d) {
    if (width) *width = int32_t(w);
    if (height) *height = int32_t(h);
    if (bpp) *bpp = d;
}

// Signed 64-bit, so a BMP edge read as a negative int32 fails here instead of wrapping to a huge
// unsigned size.
bool EdgesFit(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageEdge && h <= kMaxImageEdge;
}

// Zero-filled, with four spare bytes past the last pixel.
uint32_t* AllocImage(uint32_t w, uint32_t h) {
    return static_cast<uint32_t*>(std::calloc(size_t(w) * h * 4 + 4, 1));
}

// The raster fields of a BMP, thumbnail or TGA file.
struct Raster {
    int64_t width = 0;
    int64_t height = 0;
    int bits = 0;
    size_t offset = 0;
    bool top_down = false;
};

enum class RasterKind { kBmp, kThumbnail, kTga };

// False when the data is shorter than the header fields it reads, or an edge falls outside
// 1..kMaxImageEdge; depth and length are checked by the callers.
bool ReadRaster(const uint8_t* data, size_t size, RasterKind kind, Raster* r) {
    switch (kind) {
        case RasterKind::kBmp:
            if (size < 30) return false;
            r->offset = ReadU32(data + 10);
            r->width = int32_t(ReadU32(data + 18));
            r->height = int32_t(ReadU32(data + 22));  // negative heights are refused
            r->bits = int(ReadU16(data + 28));
            break;
        case RasterKind::kThumbnail:
            if (size < 16) return false;
            r->offset = 16;
            r->width = ReadU16(data + 8);
            r->height = ReadU16(data + 12);
            r->bits = 32;
            r->top_down = true;
            break;
        case RasterKind::kTga:
            if (size < 18) return false;
            r->offset = 18;
            r->width = ReadU16(data + 12);
            r->height = ReadU16(data + 14);
            // Read as a signed byte, so a depth byte above 127 turns negative and fails the depth
            // check before RowBytes ever divides it.
            r->bits = int8_t(data[16]);
            break;
    }
    return EdgesFit(r->width, r->height);
}

// Rows other than 32-bit are padded to four bytes: width 5 at 24 bits packs 15 bytes and takes 16;
// at 8 bits, 5 becomes 8.
size_t RowBytes(const Raster& r) {
    size_t packed = size_t(r.width) * size_t(r.bits / 8);
    return r.bits == 32 ? packed : (packed + 3) & ~size_t(3);
}

bool RasterFits(const Raster& r, size_t size) {
    // The offset is compared first, so size - offset cannot wrap.
    return r.offset <= size && RowBytes(r) * size_t(r.height) <= size - r.offset;
}

uint32_t* DecodeRaster(const uint8_t* data, size_t size, RasterKind kind, int32_t* width,
                       int32_t* height, uint32_t* bpp) {
    Raster r;
    if (!ReadRaster(data, size, kind, &r)) return nullptr;
    // The depth test comes before RasterFits, so RowBytes only ever sees 24 or 32 here.
    if ((r.bits != 24 && r.bits != 32) || !RasterFits(r, size)) return nullptr;
    const uint32_t w = uint32_t(r.width), h = uint32_t(r.height);
    uint32_t* pixels = AllocImage(w, h);
    if (!pixels) return nullptr;
    const size_t row_bytes = RowBytes(r);
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* src = data + r.offset + row_bytes * row;
        uint8_t* dst =
            reinterpret_cast<uint8_t*>(pixels) + size_t(r.top_down ? row : h - 1 - row) * w * 4;
        if (r.bits == 32) {
            std::memcpy(dst, src, size_t(w) * 4);
        } else {
            for (uint32_t x = 0; x < w; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                // 24-bit sources carry no alpha, so every pixel is made opaque.
                dst[3] = 255;
            }
        }
    }
    Report(width, height, bpp, w, h, uint32_t(r.bits));
    return pixels;
}

// Lays a decoded difference patch into its base image, which is read from the graph folder
// and decoded by itself. The patch must lie inside the base.
uint32_t* MergeDifference(const uint32_t* patch, const EpImageInfo& info, int32_t* width,
                          int32_t* height, uint32_t* bpp) {
    std::vector<uint8_t> base_file;
    if (!ReadGraphFile(info.base_name, &base_file)) return nullptr;
    EpImageInfo base{};
    if (ParseEPHeader(base_file.data(), base_file.size(), &base) != kEpOk) return nullptr;
    // The sums are widened to 64 bits so an offset near the 32-bit limit cannot wrap past the
    // check.
    if (uint64_t(info.x) + info.width > base.width ||
        uint64_t(info.y) + info.height > base.height) {
        return nullptr;
    }
    // Sized by the base, which decodes straight into it before the patch rows overwrite their
    // rectangle.
    uint32_t* pixels = AllocImage(base.width, base.height);
    if (!pixels) return nullptr;
    if (DecodeEPImage(base_file.data(), base_file.size(), reinterpret_cast<uint8_t*>(pixels)) !=
        kEpOk) {
        std::free(pixels);
        return nullptr;
    }
    for (uint32_t row = 0; row < info.height; ++row) {
        // The destination pitch is the base width in pixels; the patch pitch is its own width.
        std::memcpy(pixels + size_t(info.y + row) * base.width + info.x,
                    patch + size_t(row) * info.width, size_t(info.width) * 4);
    }
    Report(width, height, bpp, base.width, base.height, base.bits_per_pixel);
    return pixels;
}

uint32_t* DecodeEp(const uint8_t* data, size_t size, const EpImageInfo& info, int32_t* width,
                   int32_t* height, uint32_t* bpp) {
    uint32_t* pixels = AllocImage(info.width, info.height);
    if (!pixels) return nullptr;
    if (DecodeEPImage(data, size, reinterpret_cast<uint8_t*>(pixels)) != kEpOk) {
        std::free(pixels);
        return nullptr;
    }
    if (!(info.flags & kEpDifference)) {
        Report(width, height, bpp, info.width, info.height, info.bits_per_pixel);
        return pixels;
    }
    // The patch buffer is freed whether or not the merge succeeds; merged is null on failure.
    uint32_t* merged = MergeDifference(pixels, info, width, height, bpp);
    std::free(pixels);
    return merged;
}

}  // namespace

uint32_t* DecodeImageFile(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                          uint32_t* bits_per_pixel) {
    if (!data) return nullptr;
    EpImageInfo info{};
    int ep = ParseEPHeader(data, size, &info);
    if (ep == kEpOk) return DecodeEp(data, size, info, width, height, bits_per_pixel);
    // Any other non-OK result means the data is not EP and it is tried as a raster.
    if (ep == kEpBadLayout) return nullptr;  // an EP file that does not hold its header
    RasterKind kind = RasterKind::kTga;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        kind = RasterKind::kBmp;
    } else if (size >= 2 && data[0] == 'T' && data[1] == 'H') {
        kind = RasterKind::kThumbnail;
    }
    return DecodeRaster(data, size, kind, width, height, bits_per_pixel);
}

uint8_t* DecodeMaskFile(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                        uint32_t* bits_per_pixel) {
    if (!data) return nullptr;
    EpImageInfo info{};
    int ep = ParseEPHeader(data, size, &info);
    if (ep == kEpOk) {
        // Allocated before decoding so that a kEpNoMemory result can still return the zeroed
        // block.
        auto* mask = static_cast<uint8_t*>(std::calloc(size_t(info.width) * info.height, 1));
        if (!mask) return nullptr;
        int result = DecodeEPMask(data, size, mask);
        if (result != kEpOk && result != kEpNoMemory) {  // kEpNoMemory: not 8-bit, zeros stay
            std::free(mask);
            return nullptr;
        }
        Report(width, height, bits_per_pixel, info.width, info.height, info.bits_per_pixel);
        return mask;
    }
    if (ep == kEpBadLayout) return nullptr;
    Raster r;
    bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    // Only BMP and TGA are read as masks; thumbnail data is taken as TGA and then fails the 8-bit
    // check.
    if (!ReadRaster(data, size, bmp ? RasterKind::kBmp : RasterKind::kTga, &r)) return nullptr;
    if (r.bits != 8 || !RasterFits(r, size)) return nullptr;
    const uint32_t w = uint32_t(r.width), h = uint32_t(r.height);
    auto* mask = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 1));
    if (!mask) return nullptr;
    const size_t row_bytes = RowBytes(r);
    for (uint32_t row = 0; row < h; ++row) {
        // Copies w bytes per row, leaving out the padding that RowBytes counts, and flips the
        // bottom-up rows.
        std::memcpy(mask + size_t(h - 1 - row) * w, data + r.offset + row_bytes * row, w);
    }
    Report(width, height, bits_per_pixel, w, h, 8);
    return mask;
}

}  // namespace engine
