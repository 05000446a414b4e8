#include "common/player_settings.h"

#include "common/main_window_link.h"

namespace engine {

uint32_t g_dwClickMarkFile = kNoFile;
uint32_t g_dwClickOptions = 0;
uint32_t g_dwFocusLossFlags = 0;
uint32_t g_dwAutoMarkFile = kNoFile;
uint32_t g_dwWindowAlpha = 255;
uint32_t g_dwTextSpeed = 50;
uint32_t g_dwAutoWaitParams = 0;
uint32_t g_dwMovieVolume = kFullVolume;
uint32_t g_dwBgmVolume = kFullVolume;
uint32_t g_dwVoiceVolume = kFullVolume;
uint32_t g_dwAnimVoiceVolume = kFullVolume;
uint32_t g_dwSeVolume = kFullVolume;
uint32_t g_dwDuckRatio = 0;
uint32_t g_dwDuckRatioDefault = 0;
uint32_t g_dwGraphicsOptions = 0;
uint32_t g_adwKeptSettings[kKeptSettingWords] = {};

namespace {
// Effects on, the voice pan follows the speaker, default pan 3 (centre), and bit 29.
constexpr uint32_t kDefaultSystemFlags = 0x30B00000u;
constexpr uint32_t kDefaultClickOptions =
    kClickStopsSkip | kClickStopsAuto | (1u << kClickVoiceShift);
}  // namespace

void SetDefaultSettings(int desktop_right, int desktop_bottom) {
    // Centred for the 800 x 600 client area; the division truncates like the host's.
    g_dwWindowPos.store(
        PackWindowPos((desktop_right - kClientWidth) / 2, (desktop_bottom - kClientHeight) / 2));
    g_dwSystemFlags.store(kDefaultSystemFlags);
    g_dwClickMarkFile = kNoFile;
    g_dwClickOptions = kDefaultClickOptions;
    g_dwFocusLossFlags = 0;
    g_dwAutoMarkFile = kNoFile;
    for (uint32_t& word : g_adwKeptSettings) word = 0;
    g_dwDisplayOption.store(0);
    g_dwWindowAlpha = 255;
    g_dwTextSpeed = 50;
    g_dwAutoWaitParams &= ~kAutoWaitFactorMask;
    g_dwMovieVolume = kFullVolume;
    g_dwBgmVolume = kFullVolume;
    g_dwVoiceVolume = kFullVolume;
    // Nothing sets this volume but the system data: at 0 those voices would never be heard.
    g_dwAnimVoiceVolume = kFullVolume;
    g_dwSeVolume = kFullVolume;
}

}  // namespace engine
