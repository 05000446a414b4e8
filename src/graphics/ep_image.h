// EP, the engine's own compressed image format: 8-bit palette indices (optionally with an alpha
// plane), 24-bit or 32-bit colour, stored as byte planes behind one LZ stream whose distances
// follow the image width. An EP file may also be a difference image: a patch with the name and
// position of the base image it belongs to.
//
// Every entry point takes the file bytes with their length; nothing is read outside them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Results of the EP operations.
constexpr int kEpOk = 0;
constexpr int kEpNotEp = -1;       // the bytes do not start with "EP"
constexpr int kEpBadVersion = -2;  // version byte is not 1
constexpr int kEpBadKind = -3;     // kind or pixel type invalid (or not 24-bit for BMP output)
constexpr int kEpNoMemory = -4;    // work buffer failed; for masks: not an 8-bit image
constexpr int kEpBadLayout = -5;   // header, palette or size do not fit the file

// Header flags.
constexpr uint32_t kEpAlphaPlane = 1;  // pixel type 4: indices plus an alpha plane
constexpr uint32_t kEpDifference = 2;  // a patch over a base image

// Largest width or height accepted from a file: far above any picture of the 800 x 600 screen,
// low enough that width x height x planes stays well inside memory.
constexpr uint32_t kMaxImageEdge = 16384;

struct EpImageInfo {
    uint32_t flags;
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel;
    uint32_t colours_used;
    uint32_t colours_important;
    char base_name[32];
    uint32_t x;
    uint32_t y;
};

// Reads the header only. Fields the header does not set keep the caller's values.
int ParseEPHeader(const uint8_t* data, size_t size, EpImageInfo* info);

// Decodes any EP image into width x height 32-bit pixels (B, G, R, A; rows top-down). For a
// difference image the output is the patch. Nothing is written unless the result is 0.
int DecodeEPImage(const uint8_t* data, size_t size, uint8_t* pixels);

// Decodes the index plane of an 8-bit EP image, one byte per pixel.
int DecodeEPMask(const uint8_t* data, size_t size, uint8_t* mask);

// Decompresses width x rows bytes. A stream that ends early leaves the rest zero, bytes that
// would pass the end of the output are dropped, and a reference before the start reads zeros.
int DecompressEP(const uint8_t* stream, size_t stream_size, uint8_t* out, uint32_t width,
                 uint32_t rows);

// The BITMAPINFOHEADER (40 bytes) of the image, followed for 8-bit images by one 4-byte colour
// entry per used palette colour; out must hold 40 + 1024 bytes.
int GetEPBitmapInfo(const uint8_t* data, size_t size, uint8_t* out);

// Writes a complete BMP file of a 24-bit EP image into out, which must hold 54 + the image size
// of its bitmap header (kEpBadLayout when out_size is smaller).
int ConvertEPToBMP(const uint8_t* data, size_t size, uint8_t* out, size_t out_size);

}  // namespace engine
