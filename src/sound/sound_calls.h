// The sound calls of the game thread: they start and end the sound thread and post it
// requests. Only the load and play requests wait for an answer; every call returns at once,
// doing nothing, while the sound thread is not running. Game thread only.
#pragma once

#include <cstdint>

#include "sound/sound_messages.h"

namespace engine {

// InitSound's result when the thread cannot be started.
constexpr uint32_t kSoundThreadStartFailed = 0x80000001u;

// Starts the sound thread (ending a running one first) and reads BGM.ini: 1, or
// kSoundThreadStartFailed.
uint32_t InitSound();
// Asks the thread to end, waits for it a while (then leaves it behind) and frees BGM.ini.
void TermSound();
bool IsSoundRunning();

// Sound effects. LoadSE: channel -1 takes a new id from 9 up; 0..8 load into that fixed slot;
// a larger number is the id. The id or channel used, -1 when the request could not be posted.
int32_t LoadSE(const char* name, int32_t ch, int32_t pan_code);
bool SetSEVolume(uint32_t volume, int32_t ch);
bool SetAllSEVolume(uint32_t volume);
bool StopSE(int32_t ch, uint32_t fade_ms);
bool PlaySE(int32_t ch, bool loop);
bool FadeOutSE(int32_t ch, uint32_t ms);
bool PauseAllSE(bool on);

// Music.
void LoadBGM(const char* name, bool loop);
void StopBGM();
void StopBGMForMovie();
void StartBGM();
void CrossfadeBGM(int32_t ms);
void FadeOutBGM(uint32_t ms);
void PauseBGM(uint32_t mode, int32_t on);
void SetBGMVolume(uint32_t volume);

// Everything.
void PauseSound(int32_t on);
void MuteSound(uint8_t on);

// Voices: the length in ms once the voice started, 0 when it did not open.
uint32_t PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume);
uint32_t PlayLVList(const LVNameList* list, int32_t pan_code, int32_t id, uint32_t volume);
void StopLV(uint32_t fade_ms, int32_t id);
void StopAllLV();
void TogglePauseLV();
void SetLVVolume(uint32_t volume, int32_t id);
// 1 when a voice with an id of 0 or more plays; 0 when none does or no answer came.
int32_t IsLVPlaying();
// Hands the thread the ducking ratio chosen by the settings.
void SetBGMDuckRatio();

// The ratio a voice request carries by the ducking mode (bits 18-19 of the system flags) and
// the script's two ratios: 0 when the mode asks for no ducking.
uint32_t DuckRatioFromSettings();

// Tests: how long the load answers and the end of the thread are waited for (3000 ms), and
// the thread's id (0 when none was started).
void SetSoundAnswerTimeoutForTesting(uint32_t ms);
uint32_t SoundThreadIdForTesting();

}  // namespace engine
