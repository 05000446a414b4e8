/*
 * Keeps the graphic definitions in one global table of records, shared by every function here
 * through its pointer, count and capacity; it grows in steps of 1024 zeroed records. Loading reads
 * graphic.def section by section into the table, writes the table out as graphic.bin, empties it,
 * and then fills it again only from graphic.bin. As a result, the table holds what the binary file
 * holds. Lookups scan the table by name and fall back to a single spare record parsed from a
 * per-image file.
 */
#include "graphics/graphic_defs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "graphics/image_files.h"
#include "platform/fs/files.h"
#include "platform/text/sjis.h"

namespace engine {

GraphicDef* g_pGraphicDefs = nullptr;
uint32_t g_nGraphicDefs = 0;
uint32_t g_nGraphicDefCapacity = 0;
GraphicDef g_SpareGraphicDef;

namespace {

// Reads a definition file of the program folder (or archive.dat) whole, followed by at least
// `margin` zero bytes so that the text ends with a terminator.
bool ReadDefinitionFile(const std::string& path, size_t min_size, std::vector<char>* text) {
    if (path.size() >= kPathSize) return false;
    GameFileHandle* file = OpenGameFile(path.c_str(), "archive.dat");
    if (!file) return false;
    const size_t size = GetGameFileSize(file);
    // The buffer is the larger of the file size and min_size, plus 8 bytes, all zeroed first, so
    // the text always ends in zeros.
    text->assign(std::max(size, min_size) + 8, '\0');
    bool ok = ReadGameFile(file, text->data()) != 0;
    if (ok) WaitGameFileRead(file);
    CloseGameFile(file);
    return ok;
}

std::string StoreName(const GraphicDef& def) {
    // The stored name need not be terminated when it fills its whole array.
    return std::string(def.szStoreName, strnlen(def.szStoreName, sizeof(def.szStoreName)));
}

}  // namespace

// The pointer is dropped without being freed, so the table must already be freed or held
// elsewhere.
void ClearGraphicDefs() {
    g_pGraphicDefs = nullptr;
    g_nGraphicDefs = 0;
    g_nGraphicDefCapacity = 0;
    std::memset(&g_SpareGraphicDef, 0, sizeof(g_SpareGraphicDef));
}

void FreeGraphicDefs() {
    std::free(g_pGraphicDefs);
    ClearGraphicDefs();
}

bool GrowGraphicDefs() {
    const size_t capacity = size_t(g_nGraphicDefCapacity) + kGraphicDefGrowth;
    // calloc leaves the new rows zero. On failure, the old table and its capacity stay as they
    // were. For example, capacity 1024 becomes 2048.
    auto* table = static_cast<GraphicDef*>(std::calloc(capacity, sizeof(GraphicDef)));
    if (!table) return false;
    if (g_pGraphicDefs) std::memcpy(table, g_pGraphicDefs, g_nGraphicDefs * sizeof(GraphicDef));
    std::free(g_pGraphicDefs);
    g_pGraphicDefs = table;
    g_nGraphicDefCapacity = uint32_t(capacity);
    return true;
}

bool AddGraphicDef(const char* section_name, const char* body) {
    if (g_nGraphicDefs == g_nGraphicDefCapacity && !GrowGraphicDefs()) return false;
    GraphicDef* def = &g_pGraphicDefs[g_nGraphicDefs];
    if (!ParseGraphicDef(body, def)) {
        std::memset(def, 0, sizeof(*def));  // the next section takes this slot
        return false;
    }
    // The name is cleared before copying, so the bytes after it are zero. A longer name is cut
    // short to leave a terminator.
    std::memset(def->szStoreName, 0, sizeof(def->szStoreName));
    std::strncpy(def->szStoreName, section_name, sizeof(def->szStoreName) - 1);
    ++g_nGraphicDefs;
    return true;
}

int WriteGraphicBin() {
    // Header and records go out in one atomic write: a partial graphic.bin would fail the
    // data check at the next start.
    std::vector<uint8_t> bytes(kGraphicBinHeaderBytes + size_t(g_nGraphicDefs) * kGraphicDefBytes);
    std::memcpy(bytes.data(), kGraphicBinMagic, sizeof(kGraphicBinMagic));
    // Bytes 12 to 15 hold the count, least significant byte first.
    for (int i = 0; i < 4; ++i) bytes[12 + i] = uint8_t(g_nGraphicDefs >> (8 * i));
    for (uint32_t i = 0; i < g_nGraphicDefs; ++i) {
        SerializeGraphicDef(g_pGraphicDefs[i],
                            bytes.data() + kGraphicBinHeaderBytes + size_t(i) * kGraphicDefBytes);
    }
    std::string path = std::string(g_szProgramFolder) + "graphic.bin";
    return platform::WriteFileAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int LoadGraphicBin(const uint8_t* data, size_t size) {
    // The old table goes first, so on every return the table is either empty or holds the file's
    // records. A short or empty file still returns 1.
    FreeGraphicDefs();
    if (!data || size < kGraphicBinHeaderBytes) return 1;
    uint32_t count = uint32_t(data[12]) | uint32_t(data[13]) << 8 | uint32_t(data[14]) << 16 |
                     uint32_t(data[15]) << 24;
    // The magic is not required; the count is held to the records the file really holds.
    count = uint32_t(std::min<size_t>(count, (size - kGraphicBinHeaderBytes) / kGraphicDefBytes));
    if (count == 0) return 1;
    // Rounding up keeps the capacity a multiple of 1024, so 1500 records get room for 2048.
    const size_t capacity =
        (size_t(count) + kGraphicDefGrowth - 1) & ~size_t(kGraphicDefGrowth - 1);
    auto* table = static_cast<GraphicDef*>(std::calloc(capacity, sizeof(GraphicDef)));
    if (!table) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        DeserializeGraphicDef(data + kGraphicBinHeaderBytes + size_t(i) * kGraphicDefBytes,
                              &table[i]);
    }
    g_pGraphicDefs = table;
    g_nGraphicDefs = count;
    g_nGraphicDefCapacity = uint32_t(capacity);
    return 1;
}

void LoadGraphicDefinitions() {
    FreeGraphicDefs();  // a table left from an earlier start of the store goes first
    std::vector<char> text;
    if (ReadDefinitionFile(std::string(g_szProgramFolder) + "graphic.def", 0, &text)) {
        const char* pos = text.data();
        for (;;) {
            char name[kSectionNameSize] = {};
            char body[kSectionBodySize] = {};
            pos = NextSection(pos, name, body);
            if (!pos) break;
            AddGraphicDef(name, body);
        }
        // The compiled table is freed and then read back from the file below. The write result is
        // not checked, so after a failed write, whatever graphic.bin is already there gets loaded.
        WriteGraphicBin();
        FreeGraphicDefs();
        ClearGraphicDefs();
    }
    std::vector<char> bin;
    // graphic.bin is loaded even when no graphic.def was found. Taking off the 8 padding bytes
    // leaves the file's own size.
    if (ReadDefinitionFile(std::string(g_szProgramFolder) + "graphic.bin", 0, &bin)) {
        LoadGraphicBin(reinterpret_cast<const uint8_t*>(bin.data()), bin.size() - 8);
    }
}

const GraphicDef* FindGraphicDef(const char* name) {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < g_nGraphicDefs; ++i) {
        // When several records match the name, the first one wins.
        if (platform::NamesEqualFolded(StoreName(g_pGraphicDefs[i]), name)) {
            return &g_pGraphicDefs[i];
        }
    }
    if (!IsPlainImageName(name)) return nullptr;
    std::vector<char> text;
    std::string path = std::string(g_szProgramFolder) + "graph\\" + name + ".def";
    if (!ReadDefinitionFile(path, 260, &text)) return nullptr;
    return ParseGraphicDef(text.data(), &g_SpareGraphicDef) ? &g_SpareGraphicDef : nullptr;
}

}  // namespace engine
