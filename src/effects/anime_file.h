// ANM animation files: the loader that fills an object's cell images, cell names and program
// streams, the rule by which an animation number picks a stream, and the scanners that tell
// the graphics core whether a program pastes cells into the object's image.
//
// An ANM file is untrusted data (a loose file in the graph folder replaces the archive's):
// every count, offset and index is checked against the file before anything is loaded, and a
// file that fails a check does not load. The loaded programs live in one zero-filled block per
// file; the block is registered here so that the interpreter can keep every read inside it,
// and it is freed when the last object holding it lets go.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

constexpr int kAnimeCells = 10;
constexpr int kAnimeStreams = 6;
constexpr size_t kAnimeEntrySize = 32;
constexpr size_t kAnimeNameBufferSize = 32;
constexpr uint32_t kAnimeHeaderSize1 = 16;
constexpr uint32_t kAnimeHeaderSize2 = 32;

// Entry kinds of the file's table (bits 4 to 7 of an entry's first byte).
constexpr uint32_t kAnimeEntryImage = 0;
constexpr uint32_t kAnimeEntryName = 1;
constexpr uint32_t kAnimeEntryName2 = 2;

// What the loader hands to the object's maker: the file's version (0 none, 1, 2) and the six
// stream pointers into the loaded block (null = absent).
struct AnimeDesc {
    uint32_t version;
    const uint8_t* streams[kAnimeStreams];
};

// The object's tables the loader fills: ten cell images (image-cache pixels) with their
// pitches, and ten name buffers of 32 bytes each (pointers to zero-filled buffers; a null
// pointer takes no name).
struct AnimeTables {
    void** images;
    char** names;
    uint32_t* pitches;
};

// Loads graph\<name> from the program folder (archive.dat or the loose graph folder). 1 when
// it loaded: the tables and the descriptor are filled and the block is held once for the
// caller (give it back with ReleaseAnimeData on any of its streams, or ReleaseAnimeDesc).
// 0 when the file does not open (descriptor version 0) or fails a check (descriptor
// unchanged); nothing is loaded then.
int LoadAnimeFile(const char* name, void* images[kAnimeCells], char* names[kAnimeCells],
                  AnimeDesc* desc, uint32_t pitches[kAnimeCells]);

// The same for a file already in memory (the fuzz target's entry).
int LoadAnimeFromMemory(const uint8_t* data, size_t size, const AnimeTables& tables,
                        AnimeDesc* desc);

// Gives back the hold a load took; nothing for a descriptor without streams.
void ReleaseAnimeDesc(const AnimeDesc* desc);

// Holding the loaded block by a pointer into it (any stream of the file). A clone holds the
// block of the object it copies; the block is freed when its last holder releases it.
// Pointers outside every block are ignored.
void HoldAnimeData(const void* pointer);
void ReleaseAnimeData(const void* pointer);

// The loaded block that holds pointer: true with [*begin, *end) its bytes; false for a
// pointer outside every block.
bool FindAnimeBlock(const void* pointer, const uint8_t** begin, const uint8_t** end);
// Number of loaded blocks (tests).
size_t CountAnimeBlocks();

// Index 0 to 5 of the stream that animation number 1 to 9 runs; -1 for other numbers.
int AnimeStreamOfNumber(uint32_t number);

// 1 when the stream holds a cell copy (opcode 6 or 24) before its first opcode 0, else 0. The
// walk steps over each opcode by its length and ends at the end of the block; an opcode it
// does not know ends the walk with 1, since what follows cannot be read and the safe answer
// for image sharing is that the program may paste cells.
uint32_t FindCellOp(const uint8_t* stream);

// 1 when no stream of the descriptor holds a cell copy, or for a null descriptor; else 0.
uint32_t HasNoCellOps(const AnimeDesc* desc);

}  // namespace engine
