/*
 * Loads ANM files into an object's cell tables and a private copy of their program data, and keeps
 * a registry of those copies keyed by their first byte with a holder count. A load checks the
 * layout (ReadLayout) before anything is allocated, copies the data area into a zero-padded block,
 * fills images and names (LoadEntries) and points the descriptor's streams into the block.
 * HoldAnimeData and ReleaseAnimeData move the count and free the block when it reaches zero.
 * FindAnimeBlock gives the bounds of the block around any pointer into it, which FindCellOp uses
 * to keep its walk inside the block.
 */
#include "effects/anime_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "effects/anime_opcodes.h"
#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "graphics/image_cache.h"

namespace engine {

namespace {

// The loaded blocks by their first byte.
struct AnimeBlock {
    // The whole file's size, not only the data area's.
    size_t size;
    // The block is freed when this drops to 0.
    uint32_t holders;
};

std::map<const uint8_t*, AnimeBlock>& Blocks() {
    // A function-local static, built on first use.
    static std::map<const uint8_t*, AnimeBlock> blocks;
    return blocks;
}

std::map<const uint8_t*, AnimeBlock>::iterator BlockHolding(const void* pointer) {
    auto& blocks = Blocks();
    const auto* p = static_cast<const uint8_t*>(pointer);
    if (!p || blocks.empty()) return blocks.end();
    // The first block starting after p; only the block before it can contain p. For example, with
    // blocks at 1000 (size 50) and 2000, p = 1030 finds the first block at offset 30, while p =
    // 1060 is at offset 60, outside it.
    auto it = blocks.upper_bound(p);
    if (it == blocks.begin()) return blocks.end();
    --it;
    const auto offset = size_t(p - it->first);
    return offset < it->second.size ? it : blocks.end();
}

uint32_t ReadU32(const uint8_t* p) {
    // Little-endian, whatever the host's order or the pointer's alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What the header and the table say, once checked against the file's size.
struct AnimeLayout {
    uint32_t version;
    uint32_t header_size;
    uint32_t entry_count;
    uint32_t table_end;                      // T: the data area begins here
    uint32_t stream_offsets[kAnimeStreams];  // file offsets; stream 1's is T when present
};

bool IsKnownKind(uint32_t kind) {
    return kind == kAnimeEntryImage || kind == kAnimeEntryName || kind == kAnimeEntryName2;
}

// Checks the header, the table and the stream offsets; false for a file that must not load.
bool ReadLayout(const uint8_t* data, size_t size, AnimeLayout* layout) {
    // Every offset is read as 32 bits, so a larger file cannot be described.
    if (size < 4 || size > 0xFFFFFFFFu) return false;
    if (std::memcmp(data, "ANM1", 4) == 0) {
        layout->version = 1;
        layout->header_size = kAnimeHeaderSize1;
    } else if (std::memcmp(data, "ANM2", 4) == 0) {
        layout->version = 2;
        layout->header_size = kAnimeHeaderSize2;
    } else {
        return false;
    }
    if (size < layout->header_size) return false;
    layout->entry_count = ReadU32(data + 4);
    // Dividing the remaining space avoids overflowing entry_count * kAnimeEntrySize. For example,
    // a version-1 file of 100 bytes allows (100 - 16) / 32 = 2 entries.
    if (layout->entry_count > (size - layout->header_size) / kAnimeEntrySize) return false;
    // Cannot overflow: the bound above keeps the table inside a file of at most 0xFFFFFFFF bytes.
    layout->table_end = layout->header_size + layout->entry_count * uint32_t(kAnimeEntrySize);

    // The words read are data + 8 + 4 * k, which stay inside the 16-byte version-1 header for k <
    // 2 and inside the 32-byte version-2 header for k < 6.
    const int streams = layout->version == 1 ? 2 : kAnimeStreams;
    std::memset(layout->stream_offsets, 0, sizeof(layout->stream_offsets));
    // Stream 0's word only says whether it exists; it always begins at T.
    if (ReadU32(data + 8) != 0) layout->stream_offsets[0] = layout->table_end;
    for (int k = 1; k < streams; ++k) {
        const uint32_t offset = ReadU32(data + 8 + 4 * k);
        if (offset == 0) continue;
        // A stream must begin inside the data area.
        if (offset < layout->table_end || offset >= size) return false;
        layout->stream_offsets[k] = offset;
    }
    // The objects have ten cells and ten names: an entry that would fill an eleventh is refused.
    for (uint32_t e = 0; e < layout->entry_count; ++e) {
        const uint8_t tag = data[layout->header_size + e * kAnimeEntrySize];
        // Unknown kinds are skipped here because LoadEntries ignores them too.
        if (IsKnownKind(tag >> 4) && (tag & 15) >= kAnimeCells) return false;
    }
    return true;
}

// The entry's name, at most 31 characters, always terminated.
void EntryName(const uint8_t* entry, char out[kAnimeNameBufferSize]) {
    // The name is bytes 1 to 31 of the entry; strnlen stops at 31 when no zero is found, leaving
    // room for the terminator.
    const size_t length = strnlen(reinterpret_cast<const char*>(entry + 1), kAnimeEntrySize - 1);
    std::memcpy(out, entry + 1, length);
    std::memset(out + length, 0, kAnimeNameBufferSize - length);
}

void LoadEntries(const uint8_t* data, const AnimeLayout& layout, const AnimeTables& tables) {
    // Only an image loaded by this same file is released on replacement; whatever the table held
    // before the load is left to the caller.
    bool loaded_here[kAnimeCells] = {};
    for (uint32_t e = 0; e < layout.entry_count; ++e) {
        const uint8_t* entry = data + layout.header_size + e * kAnimeEntrySize;
        const uint32_t kind = entry[0] >> 4;
        const uint32_t index = entry[0] & 15;
        if (!IsKnownKind(kind)) continue;
        char name[kAnimeNameBufferSize];
        EntryName(entry, name);
        if (kind == kAnimeEntryImage) {
            // A later entry of the same index replaces the image this file loaded before.
            if (loaded_here[index] && tables.images[index]) ReleaseImage(tables.images[index]);
            int32_t width = 0;
            uint32_t* pixels = LoadCachedImage(name, 1, 0, &width, nullptr);
            tables.images[index] = pixels;
            // Four bytes per pixel; an image that did not load leaves a null image and pitch 0.
            tables.pitches[index] = pixels ? uint32_t(width) * 4 : 0;
            loaded_here[index] = true;
        } else if (tables.names[index]) {
            std::memcpy(tables.names[index], name, kAnimeNameBufferSize);
        }
    }
}

const uint8_t* RegisterBlock(uint8_t* block, size_t size) {
    // One hold, for the caller of the load; assignment replaces any record at the same address.
    Blocks()[block] = AnimeBlock{size, 1};
    return block;
}

}  // namespace

int LoadAnimeFromMemory(const uint8_t* data, size_t size, const AnimeTables& tables,
                        AnimeDesc* desc) {
    AnimeLayout layout;
    // The layout is checked before any allocation, so a refused file leaves the tables and the
    // descriptor untouched.
    if (!data || !desc || !ReadLayout(data, size, &layout)) return 0;

    // The data area moves to the start of a zero-filled block of the file's size, so that
    // every stream is followed by at least T zero bytes, which read as opcode 0.
    auto* block = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!block) return 0;
    // For example, a 200-byte file with T = 80 copies 120 bytes to block[0..120), and
    // block[120..200) stays zero.
    std::memcpy(block, data + layout.table_end, size - layout.table_end);
    // The tables are filled only once the block exists.
    LoadEntries(data, layout, tables);

    // Cleared so that absent streams are null.
    std::memset(desc, 0, sizeof(*desc));
    desc->version = layout.version;
    bool any_stream = false;
    for (int k = 0; k < kAnimeStreams; ++k) {
        if (layout.stream_offsets[k] == 0) continue;
        // File offsets are rebased on T; for example, offset 96 with T = 80 points at block + 16.
        desc->streams[k] = block + (layout.stream_offsets[k] - layout.table_end);
        any_stream = true;
    }
    // The block is held through its streams; a file without any has nothing to keep.
    if (any_stream) {
        RegisterBlock(block, size);
    } else {
        std::free(block);
    }
    // A file without streams still counts as loaded, with every stream null.
    return 1;
}

int LoadAnimeFile(const char* name, void* images[kAnimeCells], char* names[kAnimeCells],
                  AnimeDesc* desc, uint32_t pitches[kAnimeCells]) {
    if (!name || !desc) return 0;
    char path[kPathSize];
    // A path that is cut short or cannot be formatted opens nothing.
    const int length =
        std::snprintf(path, sizeof(path), "%s%s\\%s", g_szProgramFolder, "graph", name);
    GameFileHandle* file =
        length > 0 && size_t(length) < sizeof(path) ? OpenGameFile(path, "archive.dat") : nullptr;
    if (!file) {
        // Only a file that does not open sets version 0; a failed read returns 0 with the
        // descriptor as it was.
        desc->version = 0;
        return 0;
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadWholeGameFile(file, &bytes);
    CloseGameFile(file);
    if (!read) return 0;
    return LoadAnimeFromMemory(bytes.data(), bytes.size(), AnimeTables{images, names, pitches},
                               desc);
}

void ReleaseAnimeDesc(const AnimeDesc* desc) {
    if (!desc) return;
    // Every stream of a descriptor lies in the same block, so releasing through the first non-null
    // one gives back exactly the one hold the load took.
    for (const uint8_t* stream : desc->streams) {
        if (stream) {
            ReleaseAnimeData(stream);
            return;
        }
    }
}

void HoldAnimeData(const void* pointer) {
    auto it = BlockHolding(pointer);
    if (it != Blocks().end()) ++it->second.holders;
}

void ReleaseAnimeData(const void* pointer) {
    auto it = BlockHolding(pointer);
    if (it == Blocks().end()) return;
    if (--it->second.holders > 0) return;
    // The key is stored const; the memory came from calloc.
    std::free(const_cast<uint8_t*>(it->first));
    Blocks().erase(it);
}

bool FindAnimeBlock(const void* pointer, const uint8_t** begin, const uint8_t** end) {
    auto it = BlockHolding(pointer);
    if (it == Blocks().end()) return false;
    if (begin) *begin = it->first;
    if (end) *end = it->first + it->second.size;
    return true;
}

size_t CountAnimeBlocks() {
    return Blocks().size();
}

int AnimeStreamOfNumber(uint32_t number) {
    static constexpr int kStreamOfNumber[10] = {-1, 0, 1, 0, 1, 2, 3, 4, 5, 4};
    // Index 0 and numbers of 10 and above give -1.
    return number < 10 ? kStreamOfNumber[number] : -1;
}

uint32_t FindCellOp(const uint8_t* stream) {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    if (!FindAnimeBlock(stream, &begin, &end)) return 0;
    // A stream outside every block gives 0; the walk runs while a whole opcode word is left.
    for (const uint8_t* p = stream; size_t(end - p) >= 4;) {
        const uint32_t opcode = ReadU32(p);
        if (opcode == kAnmEnd) return 0;
        if (opcode == kAnmCellCopy || opcode == kAnmCellCopyChain) return 1;
        const uint32_t words = AnimeOpcodeWords(opcode);
        // A word count of 0 marks an opcode that AnimeOpcodeWords does not know.
        if (words == 0) return 1;
        // An opcode whose operands run past the block ends the walk with 0.
        if (size_t(end - p) < size_t(words) * 4) return 0;
        p += size_t(words) * 4;
    }
    return 0;
}

uint32_t HasNoCellOps(const AnimeDesc* desc) {
    if (!desc) return 1;
    for (const uint8_t* stream : desc->streams) {
        if (stream && FindCellOp(stream)) return 0;
    }
    return 1;
}

}  // namespace engine
