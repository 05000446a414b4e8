#include "script/script_data.h"

#include <cstring>

#include "script/opcode_table.h"
#include "script/text_data_key.h"

namespace engine {
namespace {

// The image past the file: the END word and twelve zero bytes, so that a walk that steps past
// END meets a zero word.
constexpr size_t kImageTailWords = 4;
// Offsets are stored in 32 bits; larger files cannot be addressed.
constexpr size_t kMaxScenarioBytes = size_t(1) << 30;

struct ScriptData {
    std::vector<uint32_t> image;   // the scenario image as words
    size_t file_bytes = 0;         // size of scenario.dat
    uint32_t message_count = 0;    // header word 3 of scenario.dat
    std::vector<char> file_names;  // filename.dat plus a terminating zero byte
    uint32_t file_count = 0;       // header word 3 of filename.dat
    std::vector<char> text;        // the plain text data plus a terminating zero byte
};

ScriptData g_script;

uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

ScriptCodeBounds g_scriptCodeBounds;

namespace {

// Called after every change of the image.
void KeepCodeBounds() {
    g_scriptCodeBounds = ScriptCodeBounds{GetScriptStart(), ScriptEndWord()};
}

}  // namespace

bool ParseScenario(const uint8_t* data, size_t size) {
    // The header must be there, the code must be whole words (the END word is stored right
    // behind it) and the offsets must fit in 32 bits.
    if (size < kScenarioHeaderBytes || size % 4 != 0 || size > kMaxScenarioBytes) return false;
    const uint32_t message_count = LoadLe32(data + 12);
    // Every message id is carried by a command of its own, so there cannot be more ids than
    // words of code; a larger count would size the read marks from a corrupt header.
    if (message_count > (size - kScenarioHeaderBytes) / 4) return false;

    std::vector<uint32_t> image(size / 4 + kImageTailWords, 0);
    for (size_t i = 0; i < size / 4; ++i) image[i] = LoadLe32(data + 4 * i);
    image[size / 4] = kEndCommandWord;

    g_script.image = std::move(image);
    g_script.file_bytes = size;
    g_script.message_count = message_count;
    KeepCodeBounds();
    return true;
}

bool ParseFileNameTable(const uint8_t* data, size_t size) {
    if (size < kFileNameHeaderBytes) return false;
    const uint32_t count = LoadLe32(data + 12);
    if (uint64_t(count) * kFileNameEntryBytes > size - kFileNameHeaderBytes) return false;

    std::vector<char> names(size + 1, 0);
    std::memcpy(names.data(), data, size);
    g_script.file_names = std::move(names);
    g_script.file_count = count;
    return true;
}

void SetTextData(const uint8_t* data, size_t size) {
    std::vector<char> text(size + 1, 0);
    if (size != 0) std::memcpy(text.data(), data, size);
    g_script.text = std::move(text);
}

void FreeScriptData() {
    g_script = ScriptData{};
    KeepCodeBounds();
}

const uint32_t* ScriptImageBase() {
    return g_script.image.data();
}

const uint32_t* ScriptImageLimit() {
    return g_script.image.data() + g_script.image.size();
}

const uint32_t* ScriptEndWord() {
    if (g_script.image.empty()) return nullptr;
    return g_script.image.data() + g_script.file_bytes / 4;
}

size_t ScriptImageBytes() {
    return g_script.image.size() * 4;
}

const uint32_t* GetScriptStart() {
    if (g_script.image.empty()) return nullptr;
    return g_script.image.data() + kScenarioHeaderBytes / 4;
}

const uint32_t* ScriptAt(uint32_t offset) {
    if (offset % 4 != 0 || offset < kScenarioHeaderBytes || offset >= ScriptImageBytes()) {
        return nullptr;
    }
    return g_script.image.data() + offset / 4;
}

uint32_t ScriptOffsetOf(const uint32_t* position) {
    return static_cast<uint32_t>((position - g_script.image.data()) * 4);
}

const char* GetFileName(int32_t n) {
    if (n <= 0 || uint32_t(n) > g_script.file_count) return nullptr;
    return g_script.file_names.data() + kFileNameHeaderBytes + size_t(n - 1) * kFileNameEntryBytes;
}

uint32_t FileNameCount() {
    return g_script.file_count;
}

const char* GetTextData(uint32_t offset) {
    // The last byte of the buffer is the added terminator, not text.
    if (offset == 0 || offset + size_t(1) >= g_script.text.size()) return nullptr;
    return g_script.text.data() + offset;
}

size_t TextDataSize() {
    return g_script.text.empty() ? 0 : g_script.text.size() - 1;
}

SystemDataSizes ScriptSystemDataSizes() {
    return SystemDataSizes{kSystemVariableCount, g_script.message_count, g_script.file_count};
}

namespace {

// Walks the code from the first command by each command's true length, calling visit for
// every command word met: the file's commands, the END word stored behind the file and the
// zero word after it. visit is told whether the command lies whole within the file's own words
// (the END word counts as whole) and returns true to stop at that word. A command cut off by
// the end of the file ends the walk: the words behind the file are no part of it.
template <typename Visit>
const uint32_t* WalkCommands(Visit visit) {
    const uint32_t* p = GetScriptStart();
    if (p == nullptr) return nullptr;
    const uint32_t* end_word = ScriptEndWord();
    const uint32_t* limit = ScriptImageLimit();
    while (p < limit) {
        const uint32_t length = CommandLengthInWords(*p);
        const bool whole = p == end_word || (p < end_word && length <= size_t(end_word - p));
        if (visit(p, whole)) return p;
        if (*p == 0 || length == 0 || !whole) return nullptr;
        p += length;
    }
    return nullptr;
}

}  // namespace

const uint32_t* FindResumePoint(uint32_t id) {
    return WalkCommands([id](const uint32_t* p, bool whole) {
        if (!whole) return false;
        if (*p == kSavePointWord) return p[1] == id;
        if (*p == kMessageWord) return p[4] == id;
        return false;
    });
}

uint32_t CountScriptWord(uint32_t word) {
    uint32_t count = 0;
    WalkCommands([&](const uint32_t* p, bool) {
        if (*p == word) ++count;
        return false;
    });
    return count;
}

void ScrambleTextData(uint8_t* buffer, size_t size, uint8_t key) {
    uint8_t running = key;
    for (size_t i = 0; i < size; ++i) {
        buffer[i] ^= running;
        running = static_cast<uint8_t>(running + kTextDataKeyStep);
    }
}

bool LoadScriptData(ScriptFileSource& source) {
    std::vector<uint8_t> scenario, names, text;
    if (!source.ReadFile("scenario.dat", &scenario)) return false;
    if (!source.ReadFile("filename.dat", &names)) return false;

    // A plain textdata.dat is converted into textdata.bin, which is then read back. When the
    // converted file cannot be written (a read-only program folder), the converted bytes are
    // used as they are: reading back an older textdata.bin would show stale text.
    std::vector<uint8_t> plain;
    bool have_converted = false;
    if (source.ReadFile("textdata.dat", &plain)) {
        ScrambleTextData(plain.data(), plain.size(), kTextDataKey);
        have_converted = !source.WriteProgramFile("textdata.bin", plain.data(), plain.size());
        if (have_converted) text = std::move(plain);
    }
    if (!have_converted && !source.ReadFile("textdata.bin", &text)) return false;
    ScrambleTextData(text.data(), text.size(), kTextDataKey);

    // Check everything before anything loaded is replaced.
    ScriptData previous = g_script;
    if (!ParseScenario(scenario.data(), scenario.size()) ||
        !ParseFileNameTable(names.data(), names.size())) {
        g_script = std::move(previous);
        KeepCodeBounds();
        return false;
    }
    SetTextData(text.data(), text.size());
    return true;
}

}  // namespace engine
