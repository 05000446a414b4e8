/*
 * Decodes EP images from a byte buffer. The header is checked and read into EpImageInfo, and a
 * layout step finds where the palette and the compressed stream begin. DecompressEP then inflates
 * the stream into all planes of the image, stacked one after another. DecodeEPImage interleaves
 * those planes into 32-bit B, G, R, A pixels, while DecodeEPMask inflates straight into the
 * caller's buffer. GetEPBitmapInfo and ConvertEPToBMP build Windows bitmap headers and a bottom-up
 * 24-bit BMP. Each public function parses the header again itself, so they can be called in any
 * order.
 */
#include "graphics/ep_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// A plain header ends at byte 16. A difference header adds x and y at 16 and 20 and the 32-byte
// base name at 24, so it ends at 56.
constexpr size_t kPlainBodyStart = 16;
constexpr size_t kDifferenceBodyStart = 56;
constexpr size_t kPaletteBytes = 768;  // always 256 entries of blue, green, red

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Where the parts of a parsed file lie.
struct EpLayout {
    EpImageInfo info;
    uint32_t pixel_type;
    uint32_t planes;
    size_t palette;  // offset of the palette (8-bit types)
    size_t stream;   // offset of the compressed stream
};

// Type 0 has one plane and type 4 adds an alpha plane. Type 1 has B, G, R, and the only other type
// the header check lets through, 2, has four planes.
uint32_t PlaneCount(uint32_t pixel_type) {
    switch (pixel_type) {
        case 0:
            return 1;
        case 4:
            return 2;
        case 1:
            return 3;
        default:
            return 4;
    }
}

bool IsEightBit(uint32_t pixel_type) {
    return pixel_type == 0 || pixel_type == 4;
}

// The info is zeroed first, so a plain image reports x, y and the base name as 0. For the 8-bit
// types the 768-byte palette lies at the body start and the stream follows it. A stream that
// starts at the very end of the file decodes to all zeros.
int ParseLayout(const uint8_t* data, size_t size, EpLayout* layout) {
    std::memset(&layout->info, 0, sizeof(layout->info));
    int result = ParseEPHeader(data, size, &layout->info);
    if (result != kEpOk) return result;
    layout->pixel_type = data[4];
    layout->planes = PlaneCount(layout->pixel_type);
    size_t body = (layout->info.flags & kEpDifference) ? kDifferenceBodyStart : kPlainBodyStart;
    layout->palette = body;
    layout->stream = IsEightBit(layout->pixel_type) ? body + kPaletteBytes : body;
    if (layout->stream > size) return kEpBadLayout;
    return kEpOk;
}

// The planes of a whole image, decompressed into one work block.
std::unique_ptr<uint8_t, decltype(&std::free)> DecompressPlanes(const uint8_t* data, size_t size,
                                                                const EpLayout& layout) {
    const EpImageInfo& info = layout.info;
    // The planes are inflated as one width-wide image of height x planes rows. A distance of w
    // therefore reaches the same column one row up, and the stream runs on from one plane into the
    // next without a break.
    size_t bytes = size_t(info.width) * info.height * layout.planes;
    std::unique_ptr<uint8_t, decltype(&std::free)> work(static_cast<uint8_t*>(std::malloc(bytes)),
                                                        &std::free);
    if (work) {
        DecompressEP(data + layout.stream, size - layout.stream, work.get(), info.width,
                     info.height * layout.planes);
    }
    return work;
}

}  // namespace

int ParseEPHeader(const uint8_t* data, size_t size, EpImageInfo* info) {
    // Bytes 0 and 1 hold the signature, 2 the version, 3 the kind (1 plain, 2 difference) and 4
    // the pixel type. Bytes 5 and 6 hold the colour counts, and 8 to 15 the width and height. Each
    // size check comes before the bytes it guards are read.
    if (size < 2 || data[0] != 'E' || data[1] != 'P') return kEpNotEp;
    if (size < 5) return kEpBadLayout;
    if (data[2] != 1) return kEpBadVersion;
    uint8_t kind = data[3];
    uint8_t pixel_type = data[4];
    if ((kind != 1 && kind != 2) || pixel_type == 3 || pixel_type > 4) return kEpBadKind;
    bool difference = kind == 2;
    if (size < (difference ? kDifferenceBodyStart : kPlainBodyStart)) return kEpBadLayout;
    uint32_t width = ReadU32(data + 8);
    uint32_t height = ReadU32(data + 12);
    if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge) {
        return kEpBadLayout;
    }

    info->flags = (pixel_type == 4 ? kEpAlphaPlane : 0) | (difference ? kEpDifference : 0);
    info->width = width;
    info->height = height;
    if (IsEightBit(pixel_type)) {
        info->bits_per_pixel = 8;
        info->colours_used = data[5] == 0 ? 256 : data[5];
        info->colours_important = data[6] == 0 ? 256 : data[6];
    } else {
        info->bits_per_pixel = pixel_type == 1 ? 24 : 32;
        info->colours_used = 0;
        info->colours_important = 0;
    }
    if (difference) {
        info->x = ReadU32(data + 16);
        info->y = ReadU32(data + 20);
        std::memcpy(info->base_name, data + 24, sizeof(info->base_name));
        info->base_name[sizeof(info->base_name) - 1] = '\0';
    }
    return kEpOk;
}

int DecompressEP(const uint8_t* in, size_t in_size, uint8_t* out, uint32_t width, uint32_t rows) {
    const size_t total = size_t(width) * rows;
    const int64_t w = width;
    // Back-reference distances by the high nibble of a token; 0 marks a literal run.
    const int64_t distance[16] = {0,         1,     w,         w + 1, 2,         w - 1,
                                  2 * w,     3,     2 * w + 2, w + 2, 2 * w + 1, 2 * w - 1,
                                  2 * w - 2, w - 2, 3 * w,     4};
    size_t pos = 0;
    size_t ip = 0;
    // A token with high nibble 0 copies as many literal bytes as its low nibble gives. Any other
    // token picks a distance by its high nibble and a length by its low three bits; bit 3 appends
    // the next byte as the length's low eight bits. For width 100, tokens 3A 05 copy 2 x 256 + 5 =
    // 517 bytes from 101 back.
    while (pos < total && ip < in_size) {
        uint8_t token = in[ip++];
        if ((token >> 4) == 0) {
            // The input pointer passes the whole run even when the output holds only part of it,
            // so the dropped bytes are not read as tokens.
            size_t run = std::min<size_t>(token, in_size - ip);
            size_t put = std::min(run, total - pos);
            std::memcpy(out + pos, in + ip, put);
            pos += put;
            ip += run;
            continue;
        }
        size_t length = token & 7;
        if (token & 8) {
            if (ip >= in_size) break;
            length = length * 256 + in[ip++];
        }
        const int64_t d = distance[token >> 4];
        const size_t put = std::min(length, total - pos);
        if (d > 0 && size_t(d) <= pos) {
            // Byte by byte: a distance below the length repeats a pattern.
            for (size_t i = 0; i < put; ++i, ++pos) out[pos] = out[pos - d];
        } else {
            // A distance of 0 or less writes zeros for the whole length; this happens with w - 1
            // or w - 2 on images 1 or 2 pixels wide. A distance reaching before the output start
            // does the same.
            for (size_t i = 0; i < put; ++i, ++pos) {
                int64_t src = int64_t(pos) - d;
                out[pos] = (d > 0 && src >= 0) ? out[src] : 0;
            }
        }
    }
    // Output the stream did not reach is zeroed, for example after a long-length token cut off at
    // the end of the input. All width x rows bytes are always written.
    std::memset(out + pos, 0, total - pos);
    return 0;
}

int DecodeEPImage(const uint8_t* data, size_t size, uint8_t* pixels) {
    EpLayout layout;
    int result = ParseLayout(data, size, &layout);
    if (result != kEpOk) return result;
    auto work = DecompressPlanes(data, size, layout);
    if (!work) return kEpNoMemory;

    const size_t count = size_t(layout.info.width) * layout.info.height;
    const uint8_t* plane0 = work.get();
    const uint8_t* plane1 = plane0 + count;
    const uint8_t* plane2 = plane1 + count;
    const uint8_t* plane3 = plane2 + count;
    const uint8_t* palette = data + layout.palette;
    uint8_t* out = pixels;
    switch (layout.pixel_type) {
        case 0:
        case 4:
            for (size_t i = 0; i < count; ++i, out += 4) {
                // Each palette entry is 3 bytes, so index 5 reads bytes 15 to 17.
                const uint8_t* entry = palette + 3 * plane0[i];
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
                out[3] = layout.pixel_type == 4 ? plane1[i] : 255;
            }
            break;
        case 1:
            for (size_t i = 0; i < count; ++i, out += 4) {
                out[0] = plane0[i];
                out[1] = plane1[i];
                out[2] = plane2[i];
                out[3] = 255;
            }
            break;
        default:
            for (size_t i = 0; i < count; ++i, out += 4) {
                out[0] = plane0[i];
                out[1] = plane1[i];
                out[2] = plane2[i];
                out[3] = plane3[i];
            }
            break;
    }
    return kEpOk;
}

int DecodeEPMask(const uint8_t* data, size_t size, uint8_t* mask) {
    EpLayout layout;
    int result = ParseLayout(data, size, &layout);
    if (result != kEpOk) return result;
    // The mask is the first width x height bytes of the stream. For type 4 only the indices are
    // decoded, not the alpha plane.
    if (!IsEightBit(layout.pixel_type)) return kEpNoMemory;
    DecompressEP(data + layout.stream, size - layout.stream, mask, layout.info.width,
                 layout.info.height);
    return kEpOk;
}

int GetEPBitmapInfo(const uint8_t* data, size_t size, uint8_t* out) {
    EpLayout layout;
    int result = ParseLayout(data, size, &layout);
    if (result != kEpOk) return result;
    const EpImageInfo& info = layout.info;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and are stored in 12.
    uint32_t row = (info.width * info.bits_per_pixel / 8 + 3) & ~3u;
    std::memset(out, 0, 40);
    WriteU32(out, 40);
    WriteU32(out + 4, info.width);
    WriteU32(out + 8, info.height);
    WriteU16(out + 12, 1);
    WriteU16(out + 14, info.bits_per_pixel);
    WriteU32(out + 20, row * info.height);
    // A full 256-colour table is written as 0, which a bitmap header reads as the full table for
    // its bit depth.
    WriteU32(out + 32, info.colours_used == 256 ? 0 : info.colours_used);
    WriteU32(out + 36, info.colours_important == 256 ? 0 : info.colours_important);
    if (IsEightBit(layout.pixel_type)) {
        const uint8_t* palette = data + layout.palette;
        for (uint32_t i = 0; i < info.colours_used; ++i) {
            uint8_t* quad = out + 40 + 4 * i;
            quad[0] = palette[3 * i];
            quad[1] = palette[3 * i + 1];
            quad[2] = palette[3 * i + 2];
            quad[3] = 0;
        }
    }
    return kEpOk;
}

int ConvertEPToBMP(const uint8_t* data, size_t size, uint8_t* out, size_t out_size) {
    EpLayout layout;
    int result = ParseLayout(data, size, &layout);
    if (result != kEpOk) return result;
    // Type 1 planes are B, G, R, the order a 24-bit BMP stores them in. With no palette, the
    // pixels start right after the 14-byte file header and the 40-byte info header.
    if (layout.pixel_type != 1) return kEpBadKind;
    const uint32_t width = layout.info.width;
    const uint32_t height = layout.info.height;
    const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t image = row * height;
    if (out_size < 54 + image) return kEpBadLayout;
    auto work = DecompressPlanes(data, size, layout);
    if (!work) return kEpNoMemory;

    out[0] = 'B';
    out[1] = 'M';
    WriteU32(out + 2, uint32_t(image + 54));
    WriteU32(out + 6, 0);
    WriteU32(out + 10, 54);
    GetEPBitmapInfo(data, size, out + 14);
    const size_t count = size_t(width) * height;
    const uint8_t* planes = work.get();
    for (uint32_t r = 0; r < height; ++r) {
        // File row r takes source row height - 1 - r; with height 4, the first stored row is the
        // image's last.
        uint8_t* dst = out + 54 + row * r;
        size_t src = size_t(height - 1 - r) * width;  // rows are stored bottom-up
        for (uint32_t x = 0; x < width; ++x, ++src) {
            *dst++ = planes[src];
            *dst++ = planes[count + src];
            *dst++ = planes[2 * count + src];
        }
        std::memset(dst, 0, row - size_t(width) * 3);
    }
    return kEpOk;
}

}  // namespace engine
