/*
 * Keeps the system data as one plain image in memory and moves it between that image, the engine's
 * global settings and variables, and the scrambled syssave.dat. LoadSystemData first sizes the
 * image with CreateSystemDataImage, then either ReadSystemDataBytes fills it from the file or
 * SetDefaults fills the globals. SaveSystemData copies the globals back into the image, scrambles
 * it and writes it. Every section pointer is found from the sizes held in g_data, so those sizes
 * must always describe the image. The flag, clear and save functions return 0 and change nothing
 * when there is no image.
 */
#include "script/system_data.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "gamefiles/startup_config.h"
#include "platform/fs/files.h"
#include "platform/os/clock.h"
#include "platform/os/notice.h"
#include "script/system_data_scramble.h"
#include "script/variables.h"

namespace engine {
namespace {

// Bit 6 of the graphics options is set once the options were read.
constexpr uint32_t kGraphicsOptionsRead = 0x40;
// 2688 bytes: the settings block and the named settings follow section C in every image, and are
// counted both in the size of a new image and in the check on a stored one.
constexpr size_t kPlainTrailerBytes = kSettingsBlockBytes + kNamedSettingsBytes;
// What a syssave.dat that does not read is renamed to before it would be written over.
constexpr char kDamagedSuffix[] = ".damaged";

// The one loaded image and its bookkeeping. CreateSystemDataImage and FreeSystemData replace it
// whole, which also resets the read-mark counter and both notice flags.
struct SystemData {
    std::vector<uint8_t> image;    // the plain image; empty without system data
    // Byte sizes of the sections as this run lays them out; a stored file may carry other sizes in
    // its header.
    uint32_t a = 0, b = 0, c = 0;  // section sizes
    // Counts of read marks and file marks, in bits, that bound the flag ids; b and c are these
    // counts rounded up to whole words.
    uint32_t messages = 0, files = 0;
    // Counts each SetReadFlag call with a valid id; reaching kReadMarksPerSave writes the file and
    // starts the count again at 0.
    uint32_t read_marks_since_save = 0;
    // syssave.dat was there but did not read: it is set aside before anything is written
    // over it, so that the player's marks and settings are not lost for good.
    bool damaged_file = false;
    // A file of the player's could not be written in this run, and the player was told.
    bool told_of_unwritten_file = false;
};

SystemData g_data;

// Little-endian whatever the host, so the file reads the same on any machine.
uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The sections lie back to back after the header, each starting where the one before ends by its
// size in g_data; the callers in this file check for an image before using these pointers.
uint8_t* SectionA() {
    return g_data.image.data() + kSystemDataHeaderBytes;
}
uint8_t* SectionB() {
    return SectionA() + g_data.a;
}
uint8_t* SectionC() {
    return SectionB() + g_data.b;
}
// The settings block follows section C, and the named settings follow its 128 bytes.
uint8_t* SettingsBlock() {
    return SectionC() + g_data.c;
}

std::string SaveFolderPath(const char* name) {
    return std::string(g_szSaveDir) + name;
}

// The sizes go at bytes 16, 20 and 24, just after the 16-byte magic, where ReadSystemDataBytes
// looks for them.
void WriteHeaderSizes() {
    StoreLe32(g_data.image.data() + 16, g_data.a);
    StoreLe32(g_data.image.data() + 20, g_data.b);
    StoreLe32(g_data.image.data() + 24, g_data.c);
}

// Section A holds one little-endian word per system variable, in order, stored unsigned and read
// back as signed.
void ReadSystemVariables() {
    for (uint32_t i = 0; i < kSystemVarCount; ++i) {
        g_aiSystemVar[i] = static_cast<int32_t>(LoadLe32(SectionA() + 4 * i));
    }
}

// Only the globals are reset: the settings centred on the given desktop, every system variable 0,
// the named settings cleared. The image sections keep what they hold.
void SetDefaults(int desktop_right, int desktop_bottom) {
    SetDefaultSettings(desktop_right, desktop_bottom);
    std::memset(g_aiSystemVar, 0, sizeof(g_aiSystemVar));
    ClearNamedSettings();
}

// At most 4096 bytes are read and only the first 4 count; a missing or shorter file gives 0.
// Either way the read bit is then set, so the options are never 0 after this.
void ReadGraphicsOptions() {
    std::vector<uint8_t> bytes;
    g_dwGraphicsOptions = 0;
    if (platform::ReadWholeFile(SaveFolderPath(kGraphicsOptionsFileName), &bytes, 4096) &&
        bytes.size() >= 4) {
        g_dwGraphicsOptions = LoadLe32(bytes.data());
    }
    g_dwGraphicsOptions |= kGraphicsOptionsRead;
}

// Offsets of the settings block's words.
enum SettingOffset : size_t {
    kWindowPos = 0,
    kSystemFlags = 4,
    kClickMark = 8,
    kClickOptions = 12,
    kFocusLoss = 16,
    kAutoMark = 20,
    kKept0 = 24,  // four kept words
    kDisplayOption = 40,
    kWindowAlpha = 44,
    kKept4 = 48,  // two kept words
    kTextSpeed = 56,
    kAutoWaitParams = 60,
    kMovieVolume = 108,
    kBgmVolume = 112,
    kVoiceVolume = 116,
    kAnimVoiceVolume = 120,
    kSeVolume = 124,
};

// Renames the syssave.dat that did not read at start to syssave.dat.damaged (an older one
// of that name goes), and says so once on standard error: the player's settings and read
// marks were in it, and the game went on without them.
void KeepDamagedFileAside() {
    // Cleared first, so the rename is tried only once a run even when it fails; a failed rename
    // gives no notice.
    g_data.damaged_file = false;
    const std::string path = SaveFolderPath(kSystemDataFileName);
    const std::string kept = path + kDamagedSuffix;
    if (!platform::ReplaceFile(path, kept)) return;
    std::string host;
    // The notice names the host's path when it resolves, else the engine path.
    if (!platform::ResolveHostPath(kept, &host)) host = kept;
    platform::WriteNotice(
        "movra: syssave.dat could not be read, so the settings and read marks "
        "started from their defaults; the damaged file was kept as " +
        host);
}

}  // namespace

void NoteUnwrittenPlayerFile(const std::string& engine_path) {
    // Only the first unwritten file of a run is reported; CreateSystemDataImage resets the flag.
    if (g_data.told_of_unwritten_file) return;
    g_data.told_of_unwritten_file = true;
    std::string host;
    if (!platform::ResolveHostPath(engine_path, &host)) host = engine_path;
    platform::WriteNotice("movra: " + host +
                          " could not be written (is the disk full, or the folder read-only?), "
                          "so this run's saved games and settings may not be kept");
}

// Example: 100 bits give (100 + 7) >> 3 = 13 bytes, rounded up to 16; 0 bits give 0. Working in 64
// bits keeps a count near UINT32_MAX from wrapping.
uint32_t SystemDataSectionBytes(uint32_t count_of_bits) {
    // One bit each, padded up to whole 32-bit words.
    const uint64_t bytes = (uint64_t(count_of_bits) + 7) >> 3;
    return static_cast<uint32_t>((bytes + 3) & ~uint64_t(3));
}

void WriteSettingsBlock(uint8_t* block) {
    // Zeroing first writes bytes 64 to 107, which no setting uses, as zeros.
    std::memset(block, 0, kSettingsBlockBytes);
    StoreLe32(block + kWindowPos, g_dwWindowPos.load());
    StoreLe32(block + kSystemFlags, g_dwSystemFlags.load());
    StoreLe32(block + kClickMark, g_dwClickMarkFile);
    StoreLe32(block + kClickOptions, g_dwClickOptions);
    StoreLe32(block + kFocusLoss, g_dwFocusLossFlags);
    StoreLe32(block + kAutoMark, g_dwAutoMarkFile);
    for (int i = 0; i < 4; ++i) StoreLe32(block + kKept0 + 4 * i, g_adwKeptSettings[i]);
    StoreLe32(block + kDisplayOption, g_dwDisplayOption.load());
    StoreLe32(block + kWindowAlpha, g_dwWindowAlpha);
    for (int i = 0; i < 2; ++i) StoreLe32(block + kKept4 + 4 * i, g_adwKeptSettings[4 + i]);
    StoreLe32(block + kTextSpeed, g_dwTextSpeed);
    StoreLe32(block + kAutoWaitParams, g_dwAutoWaitParams);
    StoreLe32(block + kMovieVolume, g_dwMovieVolume);
    StoreLe32(block + kBgmVolume, g_dwBgmVolume);
    StoreLe32(block + kVoiceVolume, g_dwVoiceVolume);
    StoreLe32(block + kAnimVoiceVolume, g_dwAnimVoiceVolume);
    StoreLe32(block + kSeVolume, g_dwSeVolume);
}

void ReadSettingsBlock(const uint8_t* block) {
    // Every word comes back from the offset WriteSettingsBlock used for it; the atomic settings
    // are stored rather than assigned.
    g_dwWindowPos.store(LoadLe32(block + kWindowPos));
    g_dwSystemFlags.store(LoadLe32(block + kSystemFlags));
    g_dwClickMarkFile = LoadLe32(block + kClickMark);
    g_dwClickOptions = LoadLe32(block + kClickOptions);
    g_dwFocusLossFlags = LoadLe32(block + kFocusLoss);
    g_dwAutoMarkFile = LoadLe32(block + kAutoMark);
    for (int i = 0; i < 4; ++i) g_adwKeptSettings[i] = LoadLe32(block + kKept0 + 4 * i);
    g_dwDisplayOption.store(LoadLe32(block + kDisplayOption));
    g_dwWindowAlpha = LoadLe32(block + kWindowAlpha);
    for (int i = 0; i < 2; ++i) g_adwKeptSettings[4 + i] = LoadLe32(block + kKept4 + 4 * i);
    g_dwTextSpeed = LoadLe32(block + kTextSpeed);
    g_dwAutoWaitParams = LoadLe32(block + kAutoWaitParams);
    g_dwMovieVolume = LoadLe32(block + kMovieVolume);
    g_dwBgmVolume = LoadLe32(block + kBgmVolume);
    g_dwVoiceVolume = LoadLe32(block + kVoiceVolume);
    g_dwAnimVoiceVolume = LoadLe32(block + kAnimVoiceVolume);
    g_dwSeVolume = LoadLe32(block + kSeVolume);
}

bool ReadSystemDataBytes(const uint8_t* data, size_t size) {
    // Needs an image from CreateSystemDataImage for the target sizes, and a size that fits the
    // 32-bit length of UnscrambleSysData; size 0 is refused before unscrambling.
    if (g_data.image.empty() || size > UINT32_MAX) return false;
    std::vector<uint8_t> plain(size);
    if (size == 0 || UnscrambleSysData(data, plain.data(), static_cast<uint32_t>(size)) == 0) {
        return false;
    }
    // Only whole 273-byte frames decode, each to 256 bytes: 547 bytes give (546 / 273) * 256 = 512
    // plain bytes.
    const size_t plain_size = (size - 1) / kSysDataBlockScrambled * kSysDataBlockPlain;
    // The stored sizes locate everything after section A: they must leave the settings and
    // the named settings inside what the file holds.
    const uint64_t a = LoadLe32(plain.data() + 16);
    const uint64_t b = LoadLe32(plain.data() + 20);
    const uint64_t c = LoadLe32(plain.data() + 24);
    // The sums run in 64 bits so stored sizes near UINT32_MAX cannot wrap past the check; failing
    // it returns before the image or any global is touched.
    if (kSystemDataHeaderBytes + a + b + c + kPlainTrailerBytes > plain_size) return false;

    const uint8_t* stored_a = plain.data() + kSystemDataHeaderBytes;
    // Each section is zeroed, then gets the overlap of its stored and current size: a stored B of
    // 16 bytes in a current B of 32 fills the first 16 and leaves the rest 0, while a longer
    // stored section is cut. A file thus still reads after the scenario's counts change.
    std::memset(SectionA(), 0, g_data.a + g_data.b + g_data.c);
    std::memcpy(SectionA(), stored_a, std::min<uint64_t>(a, g_data.a));
    std::memcpy(SectionB(), stored_a + a, std::min<uint64_t>(b, g_data.b));
    std::memcpy(SectionC(), stored_a + a + b, std::min<uint64_t>(c, g_data.c));
    ReadSystemVariables();
    // The settings and named settings sit after the stored sections, not the current ones, since
    // the file's own sizes place them.
    ReadSettingsBlock(stored_a + a + b + c);
    ReadNamedSettings(stored_a + a + b + c + kSettingsBlockBytes);
    return true;
}

bool CreateSystemDataImage(const SystemDataSizes& counts) {
    // Resetting first means refused counts leave no image, so later saves and flag calls return 0.
    g_data = SystemData{};
    const uint64_t plain_size = uint64_t(kSystemDataHeaderBytes) + 4 * uint64_t(counts.variables) +
                                SystemDataSectionBytes(counts.messages) +
                                SystemDataSectionBytes(counts.files) + kPlainTrailerBytes;
    // Section A must hold exactly the engine's bank, and the image must stay addressable.
    if (counts.variables != kSystemVarCount || plain_size > (uint64_t(1) << 30)) return false;
    g_data.a = 4 * counts.variables;
    g_data.b = SystemDataSectionBytes(counts.messages);
    g_data.c = SystemDataSectionBytes(counts.files);
    g_data.messages = counts.messages;
    g_data.files = counts.files;
    g_data.image.assign(plain_size, 0);
    std::memcpy(g_data.image.data(), kSystemDataMagic, sizeof(kSystemDataMagic));
    WriteHeaderSizes();
    return true;
}

uint32_t LoadSystemData(const SystemDataSizes& counts, int desktop_right, int desktop_bottom) {
    // With counts that cannot be held, the globals get their defaults, neither syssave.dat nor
    // pconfig.dat is read, and the result is 0.
    if (!CreateSystemDataImage(counts)) {
        SetDefaults(desktop_right, desktop_bottom);
        return 0;
    }

    // A save folder that is not there would make every write of the player's data fail
    // without a word.
    platform::CreateFolders(g_szSaveDir);

    std::vector<uint8_t> bytes;
    const std::string path = SaveFolderPath(kSystemDataFileName);
    const bool read = platform::ReadWholeFile(path, &bytes, size_t(1) << 30) &&
                      ReadSystemDataBytes(bytes.data(), bytes.size());
    if (!read) SetDefaults(desktop_right, desktop_bottom);
    // Only a file that exists but failed to read is marked damaged; a missing one is not, so
    // nothing is renamed on the first save.
    g_data.damaged_file = !read && platform::FileExists(path);
    // The graphics options are read whether or not syssave.dat was.
    ReadGraphicsOptions();
    return read ? 1 : 0;
}

uint32_t SaveSystemData() {
    if (g_data.image.empty()) return 0;
    // The globals are the live copy; writing them into the image here carries what changed since
    // the load into the file.
    for (uint32_t i = 0; i < kSystemVarCount; ++i) {
        StoreLe32(SectionA() + 4 * i, static_cast<uint32_t>(g_aiSystemVar[i]));
    }
    WriteSettingsBlock(SettingsBlock());
    WriteNamedSettings(SettingsBlock() + kSettingsBlockBytes);

    const auto plain_size = static_cast<uint32_t>(g_data.image.size());
    std::vector<uint8_t> scrambled(GetScrambledSize(plain_size), 0);
    // The low byte of the clock sets the starting index, so the same image scrambles differently
    // from one save to the next; UnscrambleSysData reads it back from the leading byte.
    const uint8_t tick = static_cast<uint8_t>(platform::TimeMs());
    ScrambleSysData(g_data.image.data(), scrambled.data(), plain_size, tick);
    platform::CreateFolders(g_szSaveDir);
    // The damaged file is moved aside before the write that would replace it.
    if (g_data.damaged_file) KeepDamagedFileAside();
    const std::string path = SaveFolderPath(kSystemDataFileName);
    if (!platform::WriteFileAtomic(path, scrambled.data(), scrambled.size())) {
        NoteUnwrittenPlayerFile(path);
        return 0;
    }
    return 1;
}

void FreeSystemData() {
    g_data = SystemData{};
}

bool HasSystemData() {
    return !g_data.image.empty();
}

const std::vector<uint8_t>& SystemDataImage() {
    return g_data.image;
}

namespace {

uint32_t GetBit(const uint8_t* section, uint32_t bit) {
    // Bit n is in the little-endian word n / 32, at bit n % 32: mark 37 is bit 5 of the word at
    // byte 4.
    return (LoadLe32(section + 4 * (bit >> 5)) >> (bit & 31)) & 1;
}

void SetBit(uint8_t* section, uint32_t bit) {
    uint8_t* word = section + 4 * (bit >> 5);
    StoreLe32(word, LoadLe32(word) | (1u << (bit & 31)));
}

}  // namespace

uint32_t GetReadFlag(uint32_t id) {
    if (g_data.image.empty() || id >= g_data.messages) return 0;
    return GetBit(SectionB(), id);
}

uint32_t SetReadFlag(uint32_t id) {
    if (g_data.image.empty() || id >= g_data.messages) return 0;
    SetBit(SectionB(), id);
    // Every call counts, also for a message already marked.
    if (++g_data.read_marks_since_save >= kReadMarksPerSave) {
        // The counter goes back to 0 after the write, whether or not the write succeeded.
        SaveSystemData();
        g_data.read_marks_since_save = 0;
    }
    return 1;
}

uint32_t GetFileFlag(uint32_t n) {
    // File numbers start at 1, so number n is bit n - 1 and 0 is refused.
    if (g_data.image.empty() || n == 0 || n > g_data.files) return 0;
    return GetBit(SectionC(), n - 1);
}

uint32_t SetFileFlag(uint32_t n) {
    if (g_data.image.empty() || n == 0 || n > g_data.files) return 0;
    SetBit(SectionC(), n - 1);
    return 1;
}

uint32_t ClearSystemVariables() {
    if (g_data.image.empty()) return 0;
    // Zeroes section A of the image only; the values in g_aiSystemVar are not touched here.
    std::memset(SectionA(), 0, g_data.a);
    return 1;
}

uint32_t ClearReadFlags() {
    if (g_data.image.empty()) return 0;
    std::memset(SectionB(), 0, g_data.b);
    return 1;
}

uint32_t ClearFileFlags() {
    if (g_data.image.empty()) return 0;
    std::memset(SectionC(), 0, g_data.c);
    return 1;
}

}  // namespace engine
