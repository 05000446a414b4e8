// What the effect commands keep for the rest of the script: the weather records a saved game
// holds, the effect bits beside EFFECT_SHAKE, the endless shake that newly placed objects
// join, and the restart of the recorded weather after a saved game is loaded.
#pragma once

#include <cstdint>

namespace engine {

struct GraphicObject;

// Effect bits of dwEffectMode (EFFECT_SHAKE, bit 0, is the game thread's own).
constexpr uint32_t EFFECT_SNOW = 2;
constexpr uint32_t EFFECT_RAIN = 4;
constexpr uint32_t EFFECT_SAKURA = 8;
constexpr uint32_t EFFECT_SHAKE_BACK = 0x10;  // the shake covers only the back priorities

constexpr uint32_t kShakeParamWords = 4;
constexpr uint32_t kSnowParamWords = 4;
constexpr uint32_t kSakuraParamWords = 4;
constexpr uint32_t kRainParamWords = 8;

// The last weather and shake commands' settings, kept in saved games in this order. Word 0
// names what ran (0: none).
// Shake: kind (2 all priorities of level 0, 5 the back ones), direction code, amplitude in
// pixels, duration operand (recorded only).
extern int32_t g_aiShakeParams[kShakeParamWords];
// Snow: 3, pattern, tilt (snow parameter 3), fade-in time in ms (snow parameter 7).
extern int32_t g_aiSnowParams[kSnowParamWords];
// Sakura: kind (1 to 3 choose the petal texture), size (parameter 9), speed in tenths
// (parameter 4), count (parameter 5).
extern int32_t g_aiSakuraParams[kSakuraParamWords];
// Rain: 1, rain parameters 3, 5 (count), 8 (angle), 9 (spread), 7, 4 (speed in tenths), and
// an eighth operand that is recorded only.
extern int32_t g_aiRainParams[kRainParamWords];

// A new game: no weather recorded. Also joins the sprite commands to the endless shake.
void ResetEffectCommandState();

// The endless shake runs: its bit is set in the effect bits and its timeline exists.
bool IsShakeRunning(uint32_t effect_mode);
// Makes the object shake with the others (track -1: the first free one), with the recorded
// amplitude and direction. Nothing without the shake timeline.
void AddShakeToObject(GraphicObject* object, int32_t track);
// The object's shake steps end (null: every object's); nothing without the shake timeline.
void StopShakeForObject(GraphicObject* object);

// The step of the commands that place and delete objects: a newly placed object joins a
// running shake, and an object about to be deleted leaves it first.
void JoinRunningShake(uint32_t effect_mode, GraphicObject* object);
void LeaveRunningShake(uint32_t effect_mode, GraphicObject* object);

// After a saved game is loaded (the timelines deleted, the weather stopped and the records
// read back): starts again, with the effects switch on, the shake (flags bit 0), snow (bit 1),
// rain (bit 2) and sakura (bit 3) that the records name. Returns bits with the effect bits of
// what was started added; these become dwEffectMode. The load commands pass flags -1 and
// bits 0.
uint32_t RestoreWeather(int32_t flags, uint32_t bits);

}  // namespace engine
