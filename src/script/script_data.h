// The scenario in memory: the command code (scenario.dat), the table of file names
// (filename.dat) and the text data (textdata.dat / textdata.bin).
//
// Positions that the code and the engine store are byte offsets from the start of the script
// image, its 32-byte header included; the first command sits at offset 32. Every lookup here is
// bounded by the data that was loaded: a number or offset outside it gives null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr uint32_t kScenarioHeaderBytes = 32;
inline constexpr uint32_t kFileNameHeaderBytes = 16;
inline constexpr uint32_t kFileNameEntryBytes = 32;
inline constexpr uint32_t kEndCommandWord = 0x01000001;
inline constexpr uint32_t kSavePointWord = 0x01030D02;
inline constexpr uint32_t kMessageWord = 0x80000307;
inline constexpr uint32_t kSystemVariableCount = 2000;

// What the system data is sized from: the number of system variables, the scenario's message
// count and the file-name count, in this order.
struct SystemDataSizes {
    uint32_t variables = kSystemVariableCount;
    uint32_t messages = 0;
    uint32_t files = 0;
};

// Parsing from bytes. Each returns false, leaving the loaded data as it was, when the bytes are
// not a valid file of that kind.
bool ParseScenario(const uint8_t* data, size_t size);
bool ParseFileNameTable(const uint8_t* data, size_t size);
// Takes the plain (unscrambled) text data.
void SetTextData(const uint8_t* data, size_t size);

// Frees the three images.
void FreeScriptData();

// The script image: the file as read, then the END word, then twelve zero bytes.
const uint32_t* ScriptImageBase();
// One past the last word of the image.
const uint32_t* ScriptImageLimit();
// The END word stored behind the code.
const uint32_t* ScriptEndWord();
size_t ScriptImageBytes();

const uint32_t* GetScriptStart();

// The first command and the END word of the loaded code (both null when none is loaded), kept
// in step with the image for the interpreter, which needs them for every command it runs.
struct ScriptCodeBounds {
    const uint32_t* start = nullptr;
    const uint32_t* end_word = nullptr;
};
extern ScriptCodeBounds g_scriptCodeBounds;

// The command position at a stored byte offset, or null when the offset is not a word-aligned
// position inside the code (the header and anything beyond the image are not).
const uint32_t* ScriptAt(uint32_t offset);
uint32_t ScriptOffsetOf(const uint32_t* position);

// Name number n (1-based) of the file-name table; null for 0, negative numbers and numbers
// above the table's count.
const char* GetFileName(int32_t n);
uint32_t FileNameCount();

// The zero-terminated string at a text offset; null for 0 and for offsets outside the data.
const char* GetTextData(uint32_t offset);
size_t TextDataSize();

SystemDataSizes ScriptSystemDataSizes();

// The command at which a game saved with this resume id continues: the first save point whose
// id word equals it, or the first seven-word MESSAGE whose id operand equals it. Null when the
// walk over the code finds neither. A command cut off by the end of the file is no resume point.
const uint32_t* FindResumePoint(uint32_t id);

// How many of the command words met by the same walk equal this word.
uint32_t CountScriptWord(uint32_t word);

// The in-place text-data transform: each byte is XORed with a running key byte that starts at
// `key` and advances by the step of text_data_key.h after every byte. Applied twice with the
// same key it restores the data.
void ScrambleTextData(uint8_t* buffer, size_t size, uint8_t key);

// Where LoadScriptData reads and writes its files.
class ScriptFileSource {
public:
    virtual ~ScriptFileSource() = default;
    // Reads a whole game file by name: a plain file of the program folder first, then a member
    // of the default archive archive.dat. False when it does not open or read.
    virtual bool ReadFile(std::string_view name, std::vector<uint8_t>* bytes) = 0;
    // Writes a file of the program folder atomically. False when it could not be written.
    virtual bool WriteProgramFile(std::string_view name, const uint8_t* data, size_t size) = 0;
};

// Loads scenario.dat, filename.dat and the text data. When textdata.dat is present it is
// converted into textdata.bin first. False when a file is missing or invalid; the images loaded
// before stay as they were.
bool LoadScriptData(ScriptFileSource& source);

// The same from the program folder, through the game-file layer (plain files before
// archive.dat); textdata.bin is written into the program folder.
bool LoadScriptData();

}  // namespace engine
