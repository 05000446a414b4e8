#include "script/system_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "gamefiles/startup_config.h"
#include "platform/os/fake_clock.h"
#include "platform/os/notice.h"
#include "script/system_data_scramble.h"
#include "script/variables.h"
#include "support/kept_settings.h"
#include "support/numbered_names.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Reads a little-endian 32-bit word at byte offset at, whatever the host's byte order.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

class SystemDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MapDrivesTo(folders_);
        // The save folder as the engine names it; with drives mapped it is folders_.SaveFolder().
        std::strcpy(g_szSaveDir, "G:\\save\\");
        std::memset(g_aiSystemVar, 0, sizeof(g_aiSystemVar));
    }
    void TearDown() override { FreeSystemData(); }

    fs::path SysSave() const { return folders_.SaveFolder() / "syssave.dat"; }
    std::vector<uint8_t> FileBytes() const { return testsupport::ReadHostFile(SysSave()); }
    std::vector<uint8_t> Unscrambled(const std::vector<uint8_t>& file) const {
        std::vector<uint8_t> plain(file.size());
        // A return of 0 means the bytes could not be unscrambled.
        EXPECT_NE(UnscrambleSysData(file.data(), plain.data(), uint32_t(file.size())), 0u);
        // Every 256 plain bytes take 273 in the file, plus one byte for the whole file. For
        // example, 10732 plain bytes make 42 blocks, an 11467-byte file, and 42 x 256 = 10752
        // bytes here, the last 20 being padding.
        plain.resize((file.size() - 1) / 273 * 256);
        return plain;
    }

    // 40 messages and 9 files: B is 8 bytes (5 padded to a word), C is 4.
    const SystemDataSizes counts_{2000, 40, 9};
    platform::ScopedFakeClock clock_{0x12345678};
    testsupport::TempFolders folders_;
    testsupport::KeptSettings settings_;  // loading takes the file's or the default ones
};

TEST_F(SystemDataTest, AFirstStartMakesTheSaveFolderAndTakesTheDefaults) {
    ASSERT_FALSE(fs::exists(folders_.SaveFolder()));
    g_dwTextSpeed = 3;
    // 0 means no file was read, so every setting takes its default; the text speed of 3 set above
    // becomes 50.
    EXPECT_EQ(LoadSystemData(counts_, 1920, 1080), 0u);
    EXPECT_TRUE(fs::is_directory(folders_.SaveFolder()));
    EXPECT_EQ(g_dwWindowPos.load(), PackWindowPos(560, 240));
    EXPECT_EQ(g_dwSystemFlags.load(), 0x30B00000u);
    EXPECT_EQ(g_dwClickOptions, 0x13u);
    EXPECT_EQ(g_dwTextSpeed, 50u);
    EXPECT_EQ(g_dwClickMarkFile, kNoFile);
    EXPECT_EQ(g_dwAutoMarkFile, kNoFile);
    EXPECT_EQ(g_dwWindowAlpha, 255u);
    for (uint32_t v : {g_dwMovieVolume, g_dwBgmVolume, g_dwVoiceVolume, g_dwSeVolume}) {
        EXPECT_EQ(v, 10000u);
    }
    // Nothing else ever sets the animation voices' volume: they start as loud as the others.
    EXPECT_EQ(g_dwAnimVoiceVolume, 10000u);
    EXPECT_EQ(g_dwGraphicsOptions, 0x40u);  // no pconfig.dat: only the bit that says read
}

TEST_F(SystemDataTest, TheFileIsLaidOutAsTheImageAndScrambledInFrames) {
    LoadSystemData(counts_, 1920, 1080);
    g_aiSystemVar[7] = -5;
    SetReadFlag(0);
    SetReadFlag(33);
    SetFileFlag(1);
    g_dwBgmVolume = 7000;
    SetNamedSetting("ab", 5000, 3);
    // 1 means the file was written.
    ASSERT_EQ(SaveSystemData(), 1u);

    const std::vector<uint8_t> file = FileBytes();
    // Header 32, variables 8000, read marks 8, file marks 4, settings block 128 and named table
    // 2560: 10732 bytes.
    const size_t plain_size = 32 + 8000 + 8 + 4 + 128 + 2560;
    EXPECT_EQ(file.size(), GetScrambledSize(plain_size));
    // (10732 + 255) / 256 = 42 blocks; 42 x 273 + 1 = 11467 bytes.
    EXPECT_EQ(file.size(), (plain_size + 255) / 256 * 273 + 1);
    const std::vector<uint8_t> plain = Unscrambled(file);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 16), "MVSYSDAT_Rev1.00");
    // The header holds the byte sizes of the variables, read marks and file marks, then a zero
    // word.
    EXPECT_EQ(Le32(plain, 16), 8000u);
    EXPECT_EQ(Le32(plain, 20), 8u);
    EXPECT_EQ(Le32(plain, 24), 4u);
    EXPECT_EQ(Le32(plain, 28), 0u);
    // Variable 7 sits at byte 28 of the variables area, stored as the 32-bit pattern of -5.
    EXPECT_EQ(Le32(plain, 32 + 28), uint32_t(-5));
    const size_t b = 32 + 8000, c = b + 8, settings = c + 4;
    EXPECT_EQ(Le32(plain, b), 1u);           // message 0 is bit 0 of the first byte
    EXPECT_EQ(Le32(plain, b + 4), 1u << 1);  // message 33: bit 1 of the second word
    EXPECT_EQ(plain[c], 1u);                 // file 1 is bit 0 of the first byte
    // The block holds the first-start defaults just set by LoadSystemData, apart from the music
    // volume set to 7000.
    EXPECT_EQ(Le32(plain, settings + 0), PackWindowPos(560, 240));
    EXPECT_EQ(Le32(plain, settings + 4), 0x30B00000u);
    EXPECT_EQ(Le32(plain, settings + 12), 0x13u);
    EXPECT_EQ(Le32(plain, settings + 44), 255u);
    EXPECT_EQ(Le32(plain, settings + 56), 50u);
    for (size_t at = 64; at < 108; at += 4) EXPECT_EQ(Le32(plain, settings + at), 0u) << at;
    EXPECT_EQ(Le32(plain, settings + 108), 10000u);  // movie
    EXPECT_EQ(Le32(plain, settings + 112), 7000u);   // music
    const size_t named = settings + 128 + 40;        // entry 1
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&plain[named])), "ab");
    // Each 40-byte entry is a 32-byte name followed by the value and the second value.
    EXPECT_EQ(Le32(plain, named + 32), 5000u);
    EXPECT_EQ(Le32(plain, named + 36), 3u);
}

TEST_F(SystemDataTest, EverySettingComesBackAtTheNextStart) {
    LoadSystemData(counts_, 1920, 1080);
    g_dwWindowPos = PackWindowPos(-3, 17);
    g_dwSystemFlags = 0x8A5000F0;
    g_dwClickMarkFile = 4;
    g_dwClickOptions = 0x321;
    g_dwFocusLossFlags = 3;
    g_dwAutoMarkFile = 5;
    for (int i = 0; i < kKeptSettingWords; ++i) g_adwKeptSettings[i] = 100 + i;
    g_dwDisplayOption = 2;
    g_dwWindowAlpha = 128;
    g_dwTextSpeed = 80;
    g_dwAutoWaitParams = 0x05000042;
    g_dwMovieVolume = 1;
    g_dwBgmVolume = 2;
    g_dwVoiceVolume = 3;
    g_dwAnimVoiceVolume = 4;
    g_dwSeVolume = 5;
    g_aiSystemVar[1999] = 42;
    SetReadFlag(39);
    SetFileFlag(9);
    // A null name sets the default entry, which answers any prefix that matches no name.
    SetNamedSetting(nullptr, 6000, 9);
    ASSERT_EQ(SaveSystemData(), 1u);
    std::vector<uint8_t> block(128);
    // The whole 128-byte block is copied before the reload, so one comparison covers every setting
    // above.
    WriteSettingsBlock(block.data());
    FreeSystemData();

    // Everything is cleared first, so only the file can bring the values back.
    SetDefaultSettings(0, 0);
    g_aiSystemVar[1999] = 0;
    ClearNamedSettings();
    // 1 means the file was read and taken.
    ASSERT_EQ(LoadSystemData(counts_, 1920, 1080), 1u);
    std::vector<uint8_t> again(128);
    WriteSettingsBlock(again.data());
    EXPECT_EQ(again, block);
    EXPECT_EQ(g_aiSystemVar[1999], 42);
    EXPECT_EQ(GetReadFlag(39), 1u);
    EXPECT_EQ(GetReadFlag(38), 0u);
    EXPECT_EQ(GetFileFlag(9), 1u);
    int32_t value2 = 0;
    // "x" matches no name, so the default entry answers with 6000 and 9.
    EXPECT_EQ(GetNamedSettingByPrefix("x", &value2), 6000);
    EXPECT_EQ(value2, 9);
}

TEST_F(SystemDataTest, ACutDamagedOrOverreachingFileGivesTheDefaults) {
    LoadSystemData(counts_, 1920, 1080);
    g_dwBgmVolume = 1234;
    SaveSystemData();
    const std::vector<uint8_t> file = FileBytes();
    g_dwBgmVolume = 77;
    // Every strict prefix of the good file, from 0 bytes to one byte short, is refused.
    for (size_t n = 0; n < file.size(); ++n) {
        ASSERT_FALSE(ReadSystemDataBytes(file.data(), n)) << n;
    }
    EXPECT_EQ(g_dwBgmVolume, 77u);  // nothing was taken from a refused file

    std::vector<uint8_t> damaged = file;
    damaged[1 + 16] ^= 1;  // the first row's check byte
    EXPECT_FALSE(ReadSystemDataBytes(damaged.data(), damaged.size()));
    damaged = file;
    damaged[273] ^= 1;  // the first block's check byte
    EXPECT_FALSE(ReadSystemDataBytes(damaged.data(), damaged.size()));

    // Framed correctly, but the stored sizes put the settings past the end of the file.
    for (uint32_t a : {8400u, 0x80000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> plain = Unscrambled(file);
        std::memcpy(&plain[16], &a, 4);
        std::vector<uint8_t> forged(GetScrambledSize(uint32_t(plain.size())));
        // Scrambling anew gives correct check bytes, so the refusal can come only from the stored
        // sizes.
        ScrambleSysData(plain.data(), forged.data(), uint32_t(plain.size()), 9);
        EXPECT_FALSE(ReadSystemDataBytes(forged.data(), forged.size())) << a;
    }
    // The untouched file still reads, and only now does 1234 replace 77.
    EXPECT_TRUE(ReadSystemDataBytes(file.data(), file.size()));
    EXPECT_EQ(g_dwBgmVolume, 1234u);

    // At start such a file gives the defaults.
    const std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    // The cut file is placed where LoadSystemData looks, under save/.
    folders_.WriteProgramFile("save/syssave.dat", cut);
    FreeSystemData();
    EXPECT_EQ(LoadSystemData(counts_, 1920, 1080), 0u);
    EXPECT_EQ(g_dwBgmVolume, 10000u);
}

// A syssave.dat that does not read (a flipped bit, cut short, grown) gives the defaults for
// the running game, but is not written over: before the first write it is kept aside as
// syssave.dat.damaged (the newest such file), and one line on standard error says so.
TEST_F(SystemDataTest, ADamagedFileIsKeptAsideBeforeTheFirstWriteOverIt) {
    LoadSystemData(counts_, 1920, 1080);
    g_dwBgmVolume = 1234;
    SaveSystemData();
    const std::vector<uint8_t> good = FileBytes();
    FreeSystemData();
    std::vector<uint8_t> flipped = good;
    flipped[100] ^= 0x10;
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> grown = good;
    grown.push_back(0);
    const fs::path kept = folders_.SaveFolder() / "syssave.dat.damaged";
    // An older aside file already exists, so each case shows that the newest damaged file replaces
    // it.
    folders_.WriteProgramFile("save/syssave.dat.damaged", "an older one");
    const std::vector<uint8_t>* const damaged_files[] = {&flipped, &cut, &grown};
    for (const std::vector<uint8_t>* damaged : damaged_files) {
        platform::ScopedNoticeCapture notices;
        folders_.WriteProgramFile("save/syssave.dat", *damaged);
        EXPECT_EQ(LoadSystemData(counts_, 1920, 1080), 0u);
        EXPECT_EQ(g_dwBgmVolume, 10000u);
        // Loading alone writes nothing: the damaged bytes stay in place.
        EXPECT_EQ(FileBytes(), *damaged) << "nothing is touched before the first write";
        SetReadFlag(3);
        ASSERT_EQ(SaveSystemData(), 1u);
        // The first save moves the damaged bytes aside, then writes a fresh syssave.dat.
        EXPECT_EQ(testsupport::ReadHostFile(kept), *damaged);
        EXPECT_NE(FileBytes(), *damaged);
        // Later writes keep what was set aside.
        ASSERT_EQ(SaveSystemData(), 1u);
        EXPECT_EQ(testsupport::ReadHostFile(kept), *damaged);
        // One notice in all, across the load and both saves.
        ASSERT_EQ(notices.Lines().size(), 1u);
        EXPECT_NE(notices.Lines()[0].find("syssave.dat.damaged"), std::string::npos);
        FreeSystemData();
    }
    // A good file, and no file at all, are written over without a word.
    for (bool present : {true, false}) {
        platform::ScopedNoticeCapture notices;
        fs::remove(kept);
        if (present) {
            folders_.WriteProgramFile("save/syssave.dat", good);
        } else {
            fs::remove(SysSave());
        }
        LoadSystemData(counts_, 1920, 1080);
        ASSERT_EQ(SaveSystemData(), 1u);
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_TRUE(notices.Lines().empty());
        FreeSystemData();
    }
}

TEST_F(SystemDataTest, AFileOfOtherCountsIsCutOrExtendedAndItsSettingsStillFound) {
    // Saved with 100 messages and 50 files, then loaded below with 40 and 9.
    LoadSystemData({2000, 100, 50}, 1920, 1080);
    SetReadFlag(2);
    SetReadFlag(99);
    SetFileFlag(50);
    g_dwTextSpeed = 12;
    SaveSystemData();
    FreeSystemData();
    g_dwTextSpeed = 50;
    ASSERT_EQ(LoadSystemData(counts_, 1920, 1080), 1u);
    // The settings are still found although the marks areas before them changed size.
    EXPECT_EQ(g_dwTextSpeed, 12u);
    EXPECT_EQ(GetReadFlag(2), 1u);
    EXPECT_EQ(GetReadFlag(99), 0u);  // beyond this scenario's messages
    // Marks outside the current counts are refused with 0: message 40 of 0 to 39, and files 0 and
    // 10, since files run from 1 to 9.
    EXPECT_EQ(SetReadFlag(40), 0u);
    EXPECT_EQ(SetFileFlag(0), 0u);
    EXPECT_EQ(SetFileFlag(10), 0u);
}

TEST_F(SystemDataTest, EveryTenthReadMarkWritesTheFile) {
    LoadSystemData(counts_, 1920, 1080);
    for (int i = 1; i <= 20; ++i) {
        // The file is removed before each mark, so its presence shows that this very mark wrote
        // it: marks 10 and 20 do, the rest do not.
        fs::remove(SysSave());
        SetReadFlag(0);  // the same mark again still counts
        EXPECT_EQ(fs::exists(SysSave()), i % 10 == 0) << i;
    }
}

TEST_F(SystemDataTest, GraphicsOptionsComeFromTheSaveFoldersOwnSaveFolder) {
    // The file sits in save/save/, a folder below the save folder. Its first byte 0x09 is combined
    // with the 0x40 read bit to give 0x49.
    folders_.WriteProgramFile("save/save/pconfig.dat", std::vector<uint8_t>{0x09, 0, 0, 0});
    LoadSystemData(counts_, 1920, 1080);
    EXPECT_EQ(g_dwGraphicsOptions, 0x49u);
}

TEST(NamedSettingsTest, LookupsFollowTheTableRules) {
    ClearNamedSettings();
    int32_t value2 = 0;
    // On an empty table a prefix lookup answers with the default 10000 and -1, but a name lookup
    // answers -1.
    EXPECT_EQ(GetNamedSettingByPrefix("ab01", &value2), 10000);
    EXPECT_EQ(value2, -1);
    EXPECT_EQ(GetNamedSetting("ab", &value2), -1);

    ASSERT_EQ(SetNamedSetting("ab", 1, 11), 1u);
    ASSERT_EQ(SetNamedSetting("a", 2, 12), 1u);
    // "ab01" begins with both "ab" and "a"; the answer is "ab"'s 1 and 11.
    EXPECT_EQ(GetNamedSettingByPrefix("ab01", &value2), 1);
    EXPECT_EQ(value2, 11);
    EXPECT_EQ(GetNamedSettingByPrefix("AB01", nullptr), 10000);  // prefixes keep their case
    EXPECT_EQ(GetNamedSetting("AB", nullptr), 1);                // names ignore it
    ASSERT_EQ(SetNamedSetting("AB", 3, 13), 1u);                 // the same entry
    EXPECT_EQ(GetNamedSetting("ab", &value2), 3);

    // In a double-byte character the second byte is never folded: 0x83 0x41 and 0x83 0x61
    // are two characters.
    ASSERT_EQ(SetNamedSetting("\x83\x41", 4, 0), 1u);
    ASSERT_EQ(SetNamedSetting("\x83\x61", 5, 0), 1u);
    EXPECT_EQ(GetNamedSetting("\x83\x41", nullptr), 4);
    EXPECT_EQ(GetNamedSetting("\x83\x61", nullptr), 5);

    // A long name keeps its first 31 bytes.
    const std::string long_name(40, 'x');
    ASSERT_EQ(SetNamedSetting(long_name.c_str(), 6, 0), 1u);
    // The 40-byte name was kept as its first 31 bytes.
    EXPECT_EQ(GetNamedSetting(std::string(31, 'x').c_str(), nullptr), 6);

    // Adds numbered names until a set returns 0; the loop must stop before i reaches 63.
    for (int i = 0; SetNamedSetting(testsupport::NumberedName("n", i).c_str(), i, 0) == 1; ++i) {
        ASSERT_LT(i, 63);
    }
    // A full table refuses a new name, and lookups then cannot find it.
    EXPECT_EQ(SetNamedSetting("one more", 7, 0), 0u);
    EXPECT_EQ(GetNamedSetting("one more", nullptr), -1);
    // The default entry can still be set on a full table, and an unmatched prefix then answers
    // with it.
    ASSERT_EQ(SetNamedSetting(nullptr, 8, 18), 1u);
    EXPECT_EQ(GetNamedSettingByPrefix("zz", &value2), 8);
    EXPECT_EQ(value2, 18);
}

}  // namespace
