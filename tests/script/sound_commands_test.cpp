// The music, sound-effect, voice and volume-table commands, run through the interpreter with
// the sound calls recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "platform/audio/audio_output.h"
#include "script/engine_services.h"
#include "script/script_levels.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "sound/sound_calls.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

// The file-name table of these tests.
constexpr int32_t kTheme = 1, kCalm = 2, kClick = 3, kHello = 4, kOther = 5;

class SoundCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSoundCommandState();
        ClearNamedSettings();
        SetDefaultSettings(1920, 1080);
        g_dwInputFlags = 0;
        g_dwDuckRatio = 0;
        for (const char* name : {"theme", "calm", "se_click", "v_hello", "v_other"})
            names_.Add(name);
    }
    void TearDown() override { FreeSystemData(); }

    // Runs one command and returns what the sound calls saw, joined.
    std::string Run(uint32_t word, const std::vector<uint32_t>& operands = {}) {
        ScenarioAssembler code;
        code.Words({word});
        for (uint32_t operand : operands) code.Words({operand});
        code.Halt();
        testsupport::LoadScript(code.Build(), names_.Build());
        services_.calls.clear();
        last_ = testsupport::RunScript();
        return services_.Joined();
    }

    testsupport::FileNameTableWriter names_;
    testsupport::RecordingGameServices services_;
    testsupport::RecordingScriptHost host_;
    testsupport::RunResult last_;
};

// Music: the same piece twice plays once; a piece paused by the script is started anew; a
// cross-fade to the current piece, paused or not, does nothing.
TEST_F(SoundCommandsTest, MusicCommandsFollowTheCurrentMusicWord) {
    const struct {
        uint32_t word;
        std::vector<uint32_t> operands;
        const char* calls;
        uint32_t current;
    } steps[] = {
        {0x05000003, {Imm(kTheme), Imm(1)}, "LoadBGM theme 1, StartBGM", kTheme | kCurrentBgmLoops},
        {0x05000003, {Imm(kTheme), Imm(0)}, "", kTheme | kCurrentBgmLoops},
        {0x05000201, {}, "PauseBGM 0 0", kTheme | kCurrentBgmLoops | kCurrentBgmPaused},
        {0x05000504,
         {Imm(kTheme), Imm(500), Imm(1)},
         "",
         kTheme | kCurrentBgmLoops | kCurrentBgmPaused},
        {0x05000003, {Imm(kTheme), Imm(1)}, "LoadBGM theme 1, StartBGM", kTheme | kCurrentBgmLoops},
        {0x05000504, {Imm(kCalm), Imm(800), Imm(0)}, "LoadBGM calm 0, CrossfadeBGM 800", kCalm},
        {0x05000504, {Imm(kCalm), Imm(800), Imm(1)}, "", kCalm},
        {0x05000102, {Imm(1200)}, "FadeOutBGM 1200", 0},
        {0x05000201, {}, "", 0},  // no music: no pause
        {0x05000003, {Imm(kCalm), Imm(0)}, "LoadBGM calm 0, StartBGM", kCalm},
        {0x05000102, {Imm(0)}, "StopBGM", 0},
    };
    int row = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(Run(s.word, s.operands), s.calls) << "row " << row;
        EXPECT_EQ(g_dwCurrentBgm, s.current) << "row " << row;
        ++row;
    }
}

// Only the cross-fade marks the music's file as seen.
TEST_F(SoundCommandsTest, TheCrossFadeMarksItsFileAsSeen) {
    ASSERT_TRUE(CreateSystemDataImage({kSystemVariableCount, 0, 8}));
    Run(0x05000003, {Imm(kTheme), Imm(1)});
    EXPECT_EQ(GetFileFlag(kTheme), 0u);
    Run(0x05000504, {Imm(kCalm), Imm(100), Imm(1)});
    EXPECT_EQ(GetFileFlag(kCalm), 1u);
}

TEST_F(SoundCommandsTest, DuckRatioCommandsStoreTheRatioAndHandItOn) {
    EXPECT_EQ(Run(0x05000302, {Imm(0x30004)}), "DuckRatio");
    EXPECT_EQ(g_dwDuckRatio, 0x30004u);
    // The operand is stepped over, never resolved: a word of an invalid kind does no harm.
    EXPECT_EQ(Run(0x05000402, {0x70000000u}), "DuckRatio");
    EXPECT_EQ(g_dwDuckRatio, 0u);
    EXPECT_EQ(last_.mode, WAIT_HALT);
}

// Looping effects started at level 0 are recorded, at most nine; stops free their records.
TEST_F(SoundCommandsTest, LoopingEffectsAtLevelZeroAreRecordedForSavedGames) {
    ASSERT_TRUE(CreateSystemDataImage({kSystemVariableCount, 0, 8}));
    EXPECT_EQ(Run(0x05010004, {Imm(kClick), Imm(0), Imm(3)}), "LoadSE se_click -1 3, PlaySE 9 0");
    EXPECT_EQ(g_iResult, 9);
    EXPECT_EQ(GetFileFlag(kClick), 1u);
    EXPECT_EQ(g_aiLoopSeFile[0], 0) << "a one-shot effect is not recorded";
    for (int i = 0; i < 10; ++i) Run(0x05010004, {Imm(kClick), Imm(1), Imm(-1)});
    for (int i = 0; i < kLoopSeRecords; ++i) {
        EXPECT_EQ(g_aiLoopSeFile[i], kClick);
        EXPECT_EQ(g_aiLoopSeChannel[i], 10 + i);
    }
    // The tenth plays but is not recorded.
    EXPECT_EQ(services_.calls.back(), "PlaySE 19 1");

    EXPECT_EQ(Run(0x05010103, {Imm(12), Imm(300)}), "StopSE 12 300");
    EXPECT_EQ(g_aiLoopSeFile[2], 0);
    EXPECT_EQ(g_aiLoopSeChannel[2], -1);
    EXPECT_EQ(Run(0x05050102, {Imm(13)}), "StopSE 13 0");
    EXPECT_EQ(g_aiLoopSeChannel[3], -1);
    Run(0x05010004, {Imm(kClick), Imm(1), Imm(3)});
    EXPECT_EQ(g_aiLoopSeChannel[2], 20) << "the first free record";
    EXPECT_EQ(Run(0x05010102, {Imm(500)}), "StopSE -1 500");
    for (int i = 0; i < kLoopSeRecords; ++i) EXPECT_EQ(g_aiLoopSeFile[i], 0);

    Run(0x05010004, {Imm(kClick), Imm(1), Imm(3)});
    EXPECT_EQ(Run(0x05010101), "StopSE -1 0");
    EXPECT_EQ(g_aiLoopSeFile[0], 0);
    Run(0x05010004, {Imm(kClick), Imm(1), Imm(3)});
    Run(0x05010103, {Imm(-1), Imm(0)});
    EXPECT_EQ(g_aiLoopSeFile[0], 0) << "a negative id frees every record";

    // At level 1 nothing is recorded.
    ScenarioAssembler code;
    code.EnterLevel("one")
        .Halt()
        .Label("one")
        .Emit(0x05010004, {Imm(kClick), Imm(1), Imm(3)})
        .Halt();
    testsupport::LoadScript(code.Build(), names_.Build());
    testsupport::RunScript();
    EXPECT_EQ(g_iLevel, 1u);
    EXPECT_EQ(services_.calls.back(), "PlaySE 23 1");
    EXPECT_EQ(g_aiLoopSeFile[0], 0);

    // A load that could not be made plays nothing.
    services_.next_se_id = -1;
    EXPECT_EQ(Run(0x05010004, {Imm(kClick), Imm(0), Imm(3)}), "LoadSE se_click -1 3");
    EXPECT_EQ(g_iResult, -1);
}

TEST_F(SoundCommandsTest, ChannelEffectsLoadPlayAndFadeByChannelOrId) {
    EXPECT_EQ(Run(0x05050004, {Imm(4), static_cast<uint32_t>(kClick), Imm(5)}),
              "LoadSE se_click 4 5");
    EXPECT_EQ(g_iResult, 4);
    // No looping-effect record: the command names no loop, and its channel is no file.
    EXPECT_EQ(g_aiLoopSeFile[0], 0);
    EXPECT_EQ(Run(0x05050204, {Imm(4), Imm(1), Imm(77)}), "PlaySE 4 1");
    EXPECT_EQ(Run(0x05050303, {Imm(-2), Imm(250)}), "FadeOutSE -2 250");
    EXPECT_EQ(Run(0x05050102, {Imm(4)}), "StopSE 4 0");
}

TEST_F(SoundCommandsTest, AVoicePlaysAtItsTableVolumeTimesThePlayersVoiceVolume) {
    SetNamedSetting("v_h", 8000, 6);
    g_dwVoiceVolume = 5000;
    EXPECT_EQ(Run(0x05020003, {Imm(kHello), Imm(3)}),
              "PlayLV v_hello 3 6 4000, SetMessageVoice v_hello");

    // A table volume of 0, or skipping, plays nothing; the voice is still the message's.
    SetNamedSetting("v_o", 0, 2);
    EXPECT_EQ(Run(0x05020003, {Imm(kOther), Imm(3)}), "SetMessageVoice v_other");
    g_dwInputFlags = 2;
    EXPECT_EQ(Run(0x05020003, {Imm(kHello), Imm(3)}), "SetMessageVoice v_hello");
    g_dwInputFlags = 0;
    // File 0 is a voice without a name: nothing is looked up or played.
    EXPECT_EQ(Run(0x05020003, {Imm(0), Imm(3)}), "SetMessageVoice (null)");
    // Without a matching entry the default volume 10000 and id -1 apply.
    EXPECT_EQ(Run(0x05020003, {Imm(kCalm), Imm(9)}), "PlayLV calm 9 -1 5000, SetMessageVoice calm");
}

TEST_F(SoundCommandsTest, VoiceStopPauseAndReplay) {
    EXPECT_EQ(Run(0x05020101), "StopLV 0 -1");
    EXPECT_EQ(Run(0x05020102, {Imm(1000)}), "StopLV 1000 -1");
    EXPECT_EQ(Run(0x05020201), "TogglePauseLV");
    EXPECT_EQ(Run(0x05020501), "") << "no voices to replay";
    LVNameList list{2, {"v_hello", "v_other"}};
    services_.message_voices = &list;
    SetNamedSetting("v_hello", 3000, 8);
    EXPECT_EQ(Run(0x05020501), "PlayLVList v_hello v_other -1 8 3000");
    // Skipping is not consulted by the replay.
    g_dwInputFlags = 1;
    EXPECT_EQ(Run(0x05020501), "PlayLVList v_hello v_other -1 8 3000");
    SetNamedSetting("v_hello", 0, 8);
    EXPECT_EQ(Run(0x05020501), "");
    LVNameList unnamed{1, {nullptr}};
    services_.message_voices = &unnamed;
    EXPECT_EQ(Run(0x05020501), "");
}

TEST_F(SoundCommandsTest, VolumeTableCommandsSetReadAndClearEntries) {
    Run(0x05020403, {static_cast<uint32_t>(kHello), Imm(7000)});
    int32_t id = 0;
    EXPECT_EQ(GetNamedSetting("V_HELLO", &id), 7000);
    EXPECT_EQ(id, -1);
    Run(0x05020404, {Imm(4), static_cast<uint32_t>(kOther), Imm(2500)});
    EXPECT_EQ(GetNamedSetting("v_other", &id), 2500);
    EXPECT_EQ(id, 4);
    Run(0x05020502, {static_cast<uint32_t>(kOther)});
    EXPECT_EQ(g_iResult, 2500);
    // Only a whole name answers; a prefix does not.
    SetNamedSetting("v_", 100, -1);
    Run(0x05020502, {static_cast<uint32_t>(kCalm)});
    EXPECT_EQ(g_iResult, -1);
    // File 0 names the default entry.
    Run(0x05020403, {0u, Imm(900)});
    EXPECT_EQ(GetNamedSettingByPrefix("calm", nullptr), 900);
    Run(0x05020301);
    EXPECT_EQ(GetNamedSetting("v_hello", nullptr), -1);
}

// The volume-table setters end the game on an operand of invalid kind; the other sound
// commands do nothing with one and go on.
TEST_F(SoundCommandsTest, InvalidOperandKinds) {
    const uint32_t invalid = 0x70000000u;
    Run(0x05020403, {static_cast<uint32_t>(kHello), invalid});
    EXPECT_EQ(last_.ip, nullptr);
    Run(0x05020404, {invalid, static_cast<uint32_t>(kHello), Imm(1)});
    EXPECT_EQ(last_.ip, nullptr);
    EXPECT_EQ(Run(0x05000003, {invalid, Imm(1)}), "");
    EXPECT_EQ(last_.mode, WAIT_HALT);
    EXPECT_EQ(Run(0x05010004, {Imm(kClick), invalid, Imm(3)}), "");
    EXPECT_EQ(last_.mode, WAIT_HALT);
    // A file number the table does not hold names nothing.
    EXPECT_EQ(Run(0x05000003, {Imm(99), Imm(1)}), "LoadBGM (null) 1, StartBGM");
}

// The engine's services start the real sound thread with the game, give it the stored volumes
// and end it with the game.
TEST(SoundJoin, TheGameThreadsServicesStartAndEndTheSoundThread) {
    platform::SetAudioOutputFactoryForTesting([] { return platform::MakeSilentAudioOutput(); });
    EngineServices services;
    services.InitSound();
    EXPECT_TRUE(IsSoundRunning());
    services.ApplyVolumes();
    services.LoadSE("none", -1, 3);
    EXPECT_EQ(services.LoadSE("none", -1, 3), 10);
    services.TermSound();
    EXPECT_FALSE(IsSoundRunning());
    platform::SetAudioOutputFactoryForTesting(nullptr);
}

}  // namespace
