// Groups 0x0500, 0x0501, 0x0505 and 0x0502: music, sound effects on new ids and on given
// channels, voices and the per-voice volume table. They post requests to the sound thread
// (the load and voice calls wait for its answer) and keep the script's own record of the
// music and the looping effects for saved games.
#include "script/sound_commands.h"

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/system_data.h"
#include "script/variables.h"

namespace engine {

uint32_t g_dwCurrentBgm;
int32_t g_aiLoopSeFile[kLoopSeRecords];
int32_t g_aiLoopSeChannel[kLoopSeRecords] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

void FreeAllLoopRecords() {
    for (int i = 0; i < kLoopSeRecords; ++i) {
        g_aiLoopSeFile[i] = 0;
        g_aiLoopSeChannel[i] = -1;
    }
}

void FreeLoopRecordOf(int32_t id) {
    for (int i = 0; i < kLoopSeRecords; ++i) {
        if (g_aiLoopSeChannel[i] == id) {
            g_aiLoopSeFile[i] = 0;
            g_aiLoopSeChannel[i] = -1;
            return;
        }
    }
}

void RecordLoopingEffect(int32_t file, int32_t id) {
    for (int i = 0; i < kLoopSeRecords; ++i) {
        if (g_aiLoopSeFile[i] == 0) {
            g_aiLoopSeFile[i] = file;
            g_aiLoopSeChannel[i] = id;
            return;
        }
    }
}

// ---- music -------------------------------------------------------------------------------

const uint32_t* PlayMusic(CommandCursor& c) {
    const int32_t file = c.Value();
    const int32_t loop = c.Value();
    if (!c.Ok()) return c.Next();
    // The same music, not paused by the script, goes on as it is.
    if ((g_dwCurrentBgm & ~kCurrentBgmLoops) == static_cast<uint32_t>(file)) return c.Next();
    Services().LoadBGM(GetFileName(file), loop != 0);
    Services().StartBGM();
    g_dwCurrentBgm = static_cast<uint32_t>(file) | (loop != 0 ? kCurrentBgmLoops : 0);
    return c.Next();
}

const uint32_t* StopMusic(CommandCursor& c) {
    const int32_t fade = c.Value();
    if (!c.Ok()) return c.Next();
    if (fade != 0) {
        Services().FadeOutBGM(static_cast<uint32_t>(fade));
    } else {
        Services().StopBGM();
    }
    g_dwCurrentBgm = 0;
    return c.Next();
}

const uint32_t* ToggleMusicPause(CommandCursor& c) {
    if (g_dwCurrentBgm == 0) return c.Next();
    Services().PauseBGM(0, 0);
    g_dwCurrentBgm ^= kCurrentBgmPaused;
    return c.Next();
}

const uint32_t* SetDuckRatio(CommandCursor& c) {
    const int32_t ratio = c.Value();
    if (!c.Ok()) return c.Next();
    g_dwDuckRatio = static_cast<uint32_t>(ratio);
    Services().SetBGMDuckRatio();
    return c.Next();
}

const uint32_t* ClearDuckRatio(CommandCursor& c) {
    c.Raw();  // stepped over, never resolved
    g_dwDuckRatio = 0;
    Services().SetBGMDuckRatio();
    return c.Next();
}

const uint32_t* CrossfadeMusic(CommandCursor& c) {
    const int32_t file = c.Value();
    const int32_t fade = c.Value();
    const int32_t loop = c.Value();
    if (!c.Ok()) return c.Next();
    // The current music, paused or not, goes on as it is.
    if ((g_dwCurrentBgm & kCurrentBgmFileMask) == static_cast<uint32_t>(file)) return c.Next();
    Services().LoadBGM(GetFileName(file), loop != 0);
    Services().CrossfadeBGM(fade);
    SetFileFlag(static_cast<uint32_t>(file));
    g_dwCurrentBgm = static_cast<uint32_t>(file) | (loop != 0 ? kCurrentBgmLoops : 0);
    return c.Next();
}

// ---- sound effects on new ids ------------------------------------------------------------

const uint32_t* PlayEffect(CommandCursor& c) {
    const int32_t file = c.Value();
    const int32_t loop = c.Value();
    const int32_t pan = c.Value();
    if (!c.Ok()) return c.Next();
    const int32_t id = Services().LoadSE(GetFileName(file), -1, pan);
    g_iResult = id;
    if (id != -1) Services().PlaySE(id, loop != 0);
    SetFileFlag(static_cast<uint32_t>(file));
    // Looping effects started at level 0 come back with a loaded game.
    if (loop != 0 && g_iLevel == 0) RecordLoopingEffect(file, id);
    return c.Next();
}

const uint32_t* StopAllEffects(CommandCursor& c) {
    Services().StopSE(-1, 0);
    FreeAllLoopRecords();
    return c.Next();
}

const uint32_t* FadeAllEffects(CommandCursor& c) {
    const int32_t fade = c.Value();
    if (!c.Ok()) return c.Next();
    Services().StopSE(-1, static_cast<uint32_t>(fade));
    FreeAllLoopRecords();
    return c.Next();
}

const uint32_t* StopEffect(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t fade = c.Value();
    if (!c.Ok()) return c.Next();
    Services().StopSE(id, static_cast<uint32_t>(fade));
    if (id < 0) {
        FreeAllLoopRecords();
    } else {
        FreeLoopRecordOf(id);
    }
    return c.Next();
}

// ---- sound effects on given channels -----------------------------------------------------

// The effect is loaded, not played. No looping-effect record is written: this command names
// no loop, and a record of the channel as a file number would bring back an unrelated file
// with a loaded game.
const uint32_t* LoadEffectOnChannel(CommandCursor& c) {
    const int32_t channel = c.Value();
    const int32_t file = static_cast<int32_t>(c.Raw());
    const int32_t pan = c.Value();
    if (!c.Ok()) return c.Next();
    g_iResult = Services().LoadSE(GetFileName(file), channel, pan);
    SetFileFlag(static_cast<uint32_t>(file));
    return c.Next();
}

const uint32_t* UnloadEffect(CommandCursor& c) {
    const int32_t id = c.Value();
    if (!c.Ok()) return c.Next();
    Services().StopSE(id, 0);
    FreeLoopRecordOf(id);
    return c.Next();
}

const uint32_t* PlayEffectById(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t loop = c.Value();
    c.Value();  // read and not used
    if (!c.Ok()) return c.Next();
    Services().PlaySE(id, loop != 0);
    return c.Next();
}

const uint32_t* FadeOutEffect(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t fade = c.Value();
    if (!c.Ok()) return c.Next();
    Services().FadeOutSE(id, static_cast<uint32_t>(fade));
    return c.Next();
}

// ---- voices ------------------------------------------------------------------------------

const uint32_t* PlayVoice(CommandCursor& c) {
    const int32_t file = c.Value();
    const int32_t pan = c.Value();
    if (!c.Ok()) return c.Next();
    // File 0 (or one the table does not name) is a voice without a name: nothing plays.
    const char* name = file != 0 ? GetFileName(file) : nullptr;
    if (name != nullptr) {
        int32_t id = -1;
        const int32_t table_volume = GetNamedSettingByPrefix(name, &id);
        if (table_volume != 0 && !IsSkipping())
            Services().PlayLV(name, pan, id,
                              ScaledVoiceVolume(static_cast<uint32_t>(table_volume)));
    }
    Services().SetMessageVoice(name);
    return c.Next();
}

const uint32_t* StopVoices(CommandCursor& c) {
    Services().StopLV(0, -1);
    return c.Next();
}

const uint32_t* FadeVoices(CommandCursor& c) {
    const int32_t fade = c.Value();
    if (!c.Ok()) return c.Next();
    Services().StopLV(static_cast<uint32_t>(fade), -1);
    return c.Next();
}

const uint32_t* ToggleVoicePause(CommandCursor& c) {
    Services().TogglePauseLV();
    return c.Next();
}

const uint32_t* ClearVoiceVolumes(CommandCursor& c) {
    ClearNamedSettings();
    return c.Next();
}

// The volume-table commands end the game on an operand of invalid kind.
const uint32_t* SetVoiceVolume(CommandCursor& c) {
    const int32_t file = static_cast<int32_t>(c.Raw());
    const int32_t volume = c.Value();
    if (!c.Ok()) return c.Reject();
    SetNamedSetting(GetFileName(file), volume, -1);
    return c.Next();
}

const uint32_t* SetVoiceVolumeAndId(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t file = static_cast<int32_t>(c.Raw());
    const int32_t volume = c.Value();
    if (!c.Ok()) return c.Reject();
    SetNamedSetting(GetFileName(file), volume, id);
    return c.Next();
}

const uint32_t* ReplayVoices(CommandCursor& c) {
    const LVNameList* list = Services().GetMessageVoices();
    if (list == nullptr || list->count < 1 || list->names[0] == nullptr) return c.Next();
    int32_t id = -1;
    const int32_t table_volume = GetNamedSettingByPrefix(list->names[0], &id);
    if (table_volume != 0)
        Services().PlayLVList(list, -1, id, ScaledVoiceVolume(static_cast<uint32_t>(table_volume)));
    return c.Next();
}

const uint32_t* GetVoiceVolume(CommandCursor& c) {
    const int32_t file = static_cast<int32_t>(c.Raw());
    g_iResult = GetNamedSetting(GetFileName(file), nullptr);
    return c.Next();
}

constexpr CommandRegistration kSoundCommands[] = {
    {0x05000003, PlayMusic},           {0x05000102, StopMusic},
    {0x05000201, ToggleMusicPause},    {0x05000302, SetDuckRatio},
    {0x05000402, ClearDuckRatio},      {0x05000504, CrossfadeMusic},
    {0x05010004, PlayEffect},          {0x05010101, StopAllEffects},
    {0x05010102, FadeAllEffects},      {0x05010103, StopEffect},
    {0x05050004, LoadEffectOnChannel}, {0x05050102, UnloadEffect},
    {0x05050204, PlayEffectById},      {0x05050303, FadeOutEffect},
    {0x05020003, PlayVoice},           {0x05020101, StopVoices},
    {0x05020102, FadeVoices},          {0x05020201, ToggleVoicePause},
    {0x05020301, ClearVoiceVolumes},   {0x05020403, SetVoiceVolume},
    {0x05020404, SetVoiceVolumeAndId}, {0x05020501, ReplayVoices},
    {0x05020502, GetVoiceVolume},
};

}  // namespace

void ResetSoundCommandState() {
    g_dwCurrentBgm = 0;
    FreeAllLoopRecords();
}

std::span<const CommandRegistration> SoundCommands() {
    return kSoundCommands;
}

}  // namespace engine
