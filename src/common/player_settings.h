// The player's settings: kept in syssave.dat, changed by the option screens through the
// script's settings commands, and read wherever the engine behaves by them (the text reveal,
// the sound volumes, the graphics options). The words the UI thread shares (system flags,
// window position, display option) are in main_window_link.h.
//
// Game thread only, unless a line says otherwise.
#pragma once

#include <cstdint>

namespace engine {

// Bits of g_dwSystemFlags besides the full-screen bit.
constexpr uint32_t kSystemFlagEffects = 0x10000000u;          // transitions and timelines run
constexpr uint32_t kSystemFlagAutoWaitShift = 24;             // bits 24-27: auto-wait setting
constexpr uint32_t kSystemFlagAutoWaitMask = 0x0F000000u;     //
constexpr uint32_t kSystemFlagVoicePanFollows = 0x00800000u;  // bit 23
constexpr uint32_t kSystemFlagVoicePanShift = 20;             // bits 20-22: default voice pan
constexpr uint32_t kSystemFlagVoicePanMask = 0x00700000u;     //
constexpr uint32_t kSystemFlagDuckingMask = 0x000C0000u;      // bits 18-19: music ducking
constexpr uint32_t kSystemFlagDuckBit18 = 0x00040000u;        //
constexpr uint32_t kSystemFlagDuckBit19 = 0x00080000u;        //
constexpr uint32_t kSystemFlagTextModeShift = 4;              // bits 4-7: text display mode
constexpr uint32_t kSystemFlagTextModeMask = 0x000000F0u;     //

// Bits of g_dwClickOptions.
constexpr uint32_t kClickStopsSkip = 0x1;
constexpr uint32_t kClickStopsAuto = 0x2;
constexpr uint32_t kClickVoiceShift = 4;  // bits 4-7: 1 stop the voice, 2 fade it out
constexpr uint32_t kClickVoiceMask = 0xF0;
constexpr uint32_t kSkipStopsAtUnread = 0x100;    // bit 8
constexpr uint32_t kChoiceStopsHeldSkip = 0x200;  // bit 9
constexpr uint32_t kClickSkipBitsMask = 0xF00;    // bits 8-11

// Bits of g_dwFocusLossFlags.
constexpr uint32_t kFocusLossFreeze = 0x1;
constexpr uint32_t kFocusLossSound = 0x2;  // with the freeze: pause the sound; alone: mute it

// g_dwAutoWaitParams: the per-character factor and the voice-choice flags.
constexpr uint32_t kAutoWaitFactorMask = 0x00FFFFFFu;
constexpr uint32_t kAutoWaitVoiceWhenShorter = 0x01000000u;  // bit 24
constexpr uint32_t kAutoWaitBit25 = 0x02000000u;             // only stored
constexpr uint32_t kAutoWaitVoiceWhenLonger = 0x04000000u;   // bit 26

constexpr uint32_t kNoFile = 0xFFFFFFFFu;
constexpr uint32_t kFullVolume = 10000;

extern uint32_t g_dwClickMarkFile;  // file number of the click mark, kNoFile for none
extern uint32_t g_dwClickOptions;
extern uint32_t g_dwFocusLossFlags;
extern uint32_t g_dwAutoMarkFile;  // the click mark shown in auto mode, kNoFile for none
extern uint32_t g_dwWindowAlpha;   // message-window alpha
extern uint32_t g_dwTextSpeed;     // 0 to 100, 0 = all at once
extern uint32_t g_dwAutoWaitParams;
extern uint32_t g_dwMovieVolume;
extern uint32_t g_dwBgmVolume;
extern uint32_t g_dwVoiceVolume;

// A voice's volume from its table volume and the player's voice volume, in unsigned 32-bit
// arithmetic.
inline uint32_t ScaledVoiceVolume(uint32_t table_volume) {
    return table_volume * g_dwVoiceVolume / kFullVolume;
}

extern uint32_t g_dwAnimVoiceVolume;  // voices started by animation programs
extern uint32_t g_dwSeVolume;
// The music's ducking ratios while a voice plays (encoding: sound/sound_messages.h): the
// script's own, and the second one of the ducking mode that falls back to it. Both are saved
// with each game, not in syssave.dat.
extern uint32_t g_dwDuckRatio;
extern uint32_t g_dwDuckRatioDefault;
// Graphics option bits from save\pconfig.dat: bit 0 antialiasing, bit 3 full screen at
// 800 x 600 through the host's display settings, bit 4 the glyph blend, bit 5 texture uploads
// by lock; bit 6 is always set once read.
extern uint32_t g_dwGraphicsOptions;

// Words of the settings block that no code reads: kept as read and written back unchanged.
constexpr int kKeptSettingWords = 6;
extern uint32_t g_adwKeptSettings[kKeptSettingWords];

// The settings of a first start (no syssave.dat): windowed, the window centred on a desktop
// whose right and bottom edges are given, full volumes, text speed 50, a click stops skipping
// and auto mode and stops the voice.
void SetDefaultSettings(int desktop_right, int desktop_bottom);

}  // namespace engine
