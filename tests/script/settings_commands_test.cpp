// The settings, skip-and-auto and clock command groups, run through the interpreter.
#include <gtest/gtest.h>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/local_time.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/variables.h"
#include "support/kept_settings.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

class SettingsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultSettings(1920, 1080);
        g_dwInputFlags = 0;
        ResetSkipAutoState();
    }
    // Runs one command (with its operand, when given) and returns the result register.
    int32_t Run(uint32_t word, std::optional<uint32_t> operand = std::nullopt) {
        ScenarioAssembler code;
        if (operand) {
            code.Emit(word, {*operand});
        } else {
            code.Emit(word);
        }
        code.Halt();
        testsupport::LoadScript(code.Build());
        g_iResult = -99;
        last_ = testsupport::RunScript();
        return g_iResult;
    }
    testsupport::KeptSettings settings_;  // the commands write them
    testsupport::RecordingGameServices services_;
    testsupport::RecordingScriptHost host_;
    testsupport::RunResult last_;
};

TEST_F(SettingsCommandsTest, EveryWriteIsReadBackByItsReadCommand) {
    struct Case {
        uint32_t write, read;
        int32_t value, expected;
    } cases[] = {
        {0x00100402, 0x00200401, 7000, 7000},    // music volume
        {0x00100502, 0x00200501, 6000, 6000},    // voice volume
        {0x00100602, 0x00200601, 12000, 12000},  // not ranged: stored as given
        {0x00100702, 0x00200701, 0, 0},         {0x00100702, 0x00200701, 5, 1},
        {0x00100802, 0x00200801, 13, 5},  // three bits
        {0x00100902, 0x00200901, 18, 2},  // four bits
        {0x00100A02, 0x00200A01, 3, 3},         {0x00100E02, 0x00200E01, 4, 4},
        {0x00100B02, 0x00200B01, 1, 1},  // ducking 1 is bit 19 alone
        {0x00100B02, 0x00200B01, 2, 2},         {0x00100B02, 0x00200B01, 3, 0},
        {0x00100C02, 0x00200C02, 0, 0},         {0x00100D02, 0x00200D01, 40, 40},
        {0x00100F02, 0x00200F01, 0, 0},         {0x00101002, 0x00201001, 0, 0},
        {0x00101102, 0x00201101, 500, 500},     {0x00101202, 0x00201201, 2, 2},
        {0x00101302, 0x00201301, 30, 30},       {0x00101402, 0x00201401, 0x1234567, 0x234567},
        {0x00101502, 0x00201501, 9, 1},         {0x00101602, 0x00201601, 1, 1},
        {0x00101702, 0x00201701, 1, 1},         {0x00101802, 0x00201801, 1, 1},
        {0x00101A02, 0x00201A01, 1, 1},         {0x00101B02, 0x00201B02, 0x13, 3},
        {0x00102002, 0x00202001, 2, 2},
    };
    for (const Case& c : cases) {
        Run(c.write, Imm(c.value));
        const uint32_t operand_word = 0;  // the two reads of length 2 step over a word
        const int32_t got = (c.read & 0xFF) == 2 ? Run(c.read, operand_word) : Run(c.read);
        EXPECT_EQ(got, c.expected) << std::hex << c.write;
    }
}

TEST_F(SettingsCommandsTest, WritesReachTheSoundAndTheConstantReadsAnswer) {
    Run(0x00100402, Imm(7000));
    Run(0x00100502, Imm(6000));
    Run(0x00100602, Imm(5000));
    Run(0x00100B02, Imm(1));
    EXPECT_EQ(services_.Joined(), "BGMVolume 7000, LVVolume 6000 -1, SEVolume 5000, DuckRatio");
    EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagDuckingMask, kSystemFlagDuckBit19);
    EXPECT_EQ(Run(0x00200001), 1);
    EXPECT_EQ(Run(0x00200201), 0);
    EXPECT_EQ(Run(0x00200301), 1);
    // The operand of 0x00100002 is never read, so not even an invalid kind stops it.
    Run(0x00100002, 0x50000000u);
    EXPECT_NE(last_.ip, nullptr);
    Run(0x00100402, 0x50000000u);
    EXPECT_EQ(last_.ip, nullptr);
}

TEST_F(SettingsCommandsTest, TextSpeedClearsTheDisplayModeAndTheCharacterWaitTheSteppedSetting) {
    Run(0x00100902, Imm(3));
    Run(0x00101302, Imm(20));
    EXPECT_EQ(Run(0x00200901), 0);
    Run(0x00100902, Imm(3));
    EXPECT_EQ(Run(0x00200901), 3);
    Run(0x00100A02, Imm(2));
    Run(0x00101402, Imm(7));
    EXPECT_EQ(Run(0x00200A01), 0);
    Run(0x00100A02, Imm(5));
    EXPECT_EQ(Run(0x00200A01), 5);
}

TEST_F(SettingsCommandsTest, TheScreenModeSwitchesOnlyWhenItChanges) {
    Run(0x00100102, Imm(0));
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_EQ(Run(0x00200101), 0);
    Run(0x00100102, Imm(1));
    EXPECT_EQ(services_.Joined(), "Release 1, Restore");
    // In full screen the read gives bit 31 as it stands: below 0 in the script's arithmetic.
    EXPECT_EQ(Run(0x00200101), static_cast<int32_t>(0x80000000u));
    services_.calls.clear();
    Run(0x00101202, Imm(2));  // display option, in full screen: restyled
    Run(0x00101202, Imm(2));  // unchanged: nothing
    EXPECT_EQ(services_.Joined(), "Release 1, Restore");
    services_.restore_works = false;
    Run(0x00100102, Imm(0));  // a failed restore is ignored: nothing freezes
    EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagFullScreen, 0u);
    EXPECT_EQ(g_bGameFrozen, 0);
}

TEST_F(SettingsCommandsTest, SkipAndAutoCommandsSwitchAndAnswer) {
    EXPECT_EQ(Run(0x00300001), 0);
    g_bAtUnreadText = 0;  // read text
    Run(0x00100202, Imm(1));
    EXPECT_EQ(Run(0x00300001), 1);
    Run(0x00100202, Imm(0));
    EXPECT_EQ(Run(0x00300001), 0);
    Run(0x00100202, Imm(3));
    EXPECT_EQ(g_dwInputFlags.load() & kSkipSources, kSkipAll);
    Run(0x00100202, Imm(9));  // other values: nothing
    EXPECT_EQ(g_dwInputFlags.load() & kSkipSources, kSkipAll);

    EXPECT_EQ(Run(0x00300101), 0);
    Run(0x00300201);
    EXPECT_EQ(g_adwWaitLength[g_iLevel], 1u);  // a click wait ends at the next turn
    EXPECT_EQ(Run(0x00300101), 1);
    Run(0x00300301);
    EXPECT_EQ(Run(0x00300101), 0);
}

TEST_F(SettingsCommandsTest, ClockCommandsGiveTheLocalDateAndTime) {
    const platform::LocalDateTime now = platform::GetLocalDateTime();
    EXPECT_EQ(Run(0x00400001), now.year);
    EXPECT_EQ(Run(0x00400101), now.month);
    EXPECT_EQ(Run(0x00400201), now.day);
    EXPECT_GE(Run(0x00400301), 0);
    EXPECT_LE(Run(0x00400401), 59);
    EXPECT_LE(Run(0x00400501), 60);
}

}  // namespace
