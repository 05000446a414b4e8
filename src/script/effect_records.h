// What the effect commands keep of their last shake and weather for saved games, and the two
// steps a load takes with the weather. The effect commands and the weather they drive come
// with their own part of the engine: until then the records stay as a new game has them (or
// as a loaded game brought them), a load has no weather to stop, and restarting the recorded
// effects starts nothing.
#pragma once

#include <cstdint>

namespace engine {

// The last shake command: type (2 or 5), direction mode, amplitude, a fourth operand.
extern int32_t g_aiShakeParams[4];
// The last snow: 3 when started, pattern, tilt, fade-in time.
extern int32_t g_aiSnowParams[4];
// The last petals: kind 1 to 3, size, speed, count.
extern int32_t g_aiSakuraParams[4];
// The last rain: 1 when started with operands, then its parameters 3, 5, 8, 9, 7, 4 and one
// more operand.
extern int32_t g_aiRainParams[8];

// Which effects RestoreWeather starts again.
inline constexpr uint32_t kRestoreShake = 1;
inline constexpr uint32_t kRestoreSnow = 2;
inline constexpr uint32_t kRestoreRain = 4;
inline constexpr uint32_t kRestoreSakura = 8;
inline constexpr uint32_t kRestoreAllEffects = 15;

// A new game: no effect recorded.
void ResetEffectRecords();

// Stops snow, petals and rain at once (the teardown of a load).
void StopWeatherForLoad();
// Starts the recorded effects of the given kinds again; the running-effect bits afterwards.
uint32_t RestoreWeather(uint32_t kinds, uint32_t effect_mode);

}  // namespace engine
