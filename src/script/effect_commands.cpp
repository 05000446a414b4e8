// Group 0x0402 and the words 0xF0000101 and 0xF0000201: effects and weather. The scenario
// quakes, shakes and flashes the picture, lays flat colour layers over it, and starts and
// stops snow, sakura petals and rain; the weather settings are recorded so that a loaded game
// gets its weather back. The particle commands (group 0x0403) are a family of their own
// (particle_commands.cpp).
//
// The weather and the endless shake run until the stop command; the timed quakes and the
// flash run on the script's timeline while the game waits. Operand kinds are not tested: an
// operand that cannot be read (of an invalid kind, or outside its bank) makes the command do
// nothing, and no effect command ends the game.
#include "script/effect_commands.h"

#include <new>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "platform/os/clock.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/sprite_commands.h"
#include "script/variables.h"
#include "script/wait_modes.h"

namespace engine {

int32_t g_aiShakeParams[kShakeParamWords];
int32_t g_aiSnowParams[kSnowParamWords];
int32_t g_aiSakuraParams[kSakuraParamWords];
int32_t g_aiRainParams[kRainParamWords];

namespace {

// In the effect sequence only, this operand word stands for the kind's own default.
constexpr uint32_t kOperandDefault = 0x40000001u;

enum EffectKind : int32_t {
    kShakeAll = 0,          // a timed quake of every object
    kShakeDecay = 1,        // the same, dying down
    kShakeEndless = 2,      // the endless shake of level 0's priorities
    kSnowStart = 3,         // snow
    kScreenFlash = 4,       // flashes
    kShakeEndlessBack = 5,  // the endless shake of the back priorities
};

// The defaults of a, b and c by kind: direction code, amplitude, duration for the shakes;
// pattern, tilt, fade-in time for snow; count, period, colour for the flash.
constexpr int32_t kEffectDefaults[6][3] = {
    {7, 20, 1000}, {7, 20, 1000}, {7, 20, 1000}, {4, 1000, 0}, {4, 1000, 1}, {7, 20, 1000},
};

constexpr int32_t kLastLevelPriority = 29;
constexpr int32_t kLastBackPriority = 7;
constexpr float kShakeRate = 100.0f;
constexpr uint32_t kRevert = 1;

// A shake's direction in degrees and turn rate (-1: a random direction every frame).
struct ShakeDirection {
    float degrees;
    float turn;
};

// Codes 0, 1, 4 shake up and down, 2, 3, 5 sideways, 6 round about, 7 anywhere. A code from
// outside the table (a script's, or a saved game's) shakes anywhere, as the default code does.
ShakeDirection DirectionOfCode(int32_t code) {
    switch (code) {
        case 0:
        case 1:
        case 4:
            return {90.0f, 0.0f};
        case 2:
        case 3:
        case 5:
            return {0.0f, 0.0f};
        case 6:
            return {0.0f, 150.0f};
        default:
            return {0.0f, -1.0f};
    }
}

bool EffectsOn() {
    return (g_dwSystemFlags.load() & kSystemFlagEffects) != 0;
}

// Every live object (new ones of this turn included) whose priority lies in lo .. hi, in list
// order.
template <typename Visit>
void ForEachLiveObject(int32_t lo, int32_t hi, Visit visit) {
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (!object || (object->live.flags & kStateDeleted)) continue;
        if (object->priority >= lo && object->priority <= hi) visit(object);
    }
}

void DeleteVibrateTimeline() {
    AnimManager* old = g_pVibrateTimeline;
    g_pVibrateTimeline = nullptr;
    delete old;
}

// The endless shake of the objects of priorities 0 .. last: the shake timeline is made when
// there is none and started again with the new steps. False when it cannot be made.
bool StartEndlessShake(int32_t last_priority) {
    if (!g_pVibrateTimeline) {
        // Relative: the shake's share of every position is kept apart, so a game saved while
        // it runs stores the objects where they stand without it.
        g_pVibrateTimeline = new (std::nothrow) AnimManager(1);
        if (!g_pVibrateTimeline) return false;
    }
    ForEachLiveObject(0, last_priority,
                      [](GraphicObject* object) { AddShakeToObject(object, -1); });
    const uint32_t now = platform::TimeMs();
    g_pVibrateTimeline->Start(now, now - 1);
    return true;
}

// Pattern: 100 and above let the flakes come twice as close; the rest picks count and speed.
void ApplySnowPattern(int32_t pattern) {
    static constexpr int32_t kCounts[3] = {32, 128, 256};
    static constexpr int32_t kSpeeds[3] = {60, 120, 240};
    if (pattern >= 100) SetSnowParam(8, 240);
    const int32_t choice = pattern % 100;
    if (choice < 0 || choice > 8) return;
    SetSnowParam(5, kCounts[choice % 3]);
    SetSnowParam(4, kSpeeds[choice / 3]);
}

// The petal texture and the tilt and wind of a sakura kind; other kinds change nothing.
void LoadSakuraKind(int32_t kind) {
    struct Look {
        const char* texture;
        int32_t tilt, wind;
    };
    static constexpr Look kLooks[3] = {
        {"sakura.epa", 0, 10}, {"sakura2.epa", 900, 0}, {"sakura3.epa", 0, 10}};
    if (kind < 1 || kind > 3) return;
    const Look& look = kLooks[kind - 1];
    LoadSakura(look.texture);
    SetSakuraParam(3, look.tilt);
    SetSakuraParam(8, look.wind);
}

void StartSakuraFromRecord() {
    LoadSakuraKind(g_aiSakuraParams[0]);
    SetSakuraParam(5, g_aiSakuraParams[3]);
    SetSakuraParam(4, g_aiSakuraParams[2]);
    SetSakuraParam(9, g_aiSakuraParams[1]);
    StartSakura(100);
}

// The rain parameters of the record, in the order the record keeps them; the shortest rain
// command leaves the delay range as it is.
void SetRainFromRecord(bool with_delay) {
    SetRainParam(3, g_aiRainParams[1]);
    SetRainParam(5, g_aiRainParams[2]);
    SetRainParam(8, g_aiRainParams[3]);
    SetRainParam(9, g_aiRainParams[4]);
    if (with_delay) SetRainParam(7, g_aiRainParams[5]);
    SetRainParam(4, g_aiRainParams[6]);
}

// --- The effect sequence.

struct EffectOperands {
    int32_t kind;
    int32_t a, b, c;
};

void TimedQuake(CommandCursor& c, const EffectOperands& e) {
    AnimManager* timeline = NewScriptTimeline();
    if (!timeline) return;
    const ShakeDirection direction = DirectionOfCode(e.a);
    uint32_t decay = 0;
    if (e.kind == kShakeDecay) {
        // A quake of no duration has no time to die down in; it ends at once.
        decay = e.c == 0 ? 1 : uint32_t(e.b) * 1000u / uint32_t(e.c);
        if (decay == 0) decay = 1;
    }
    uint32_t track = 0;
    ForEachLiveObject(INT32_MIN, INT32_MAX, [&](GraphicObject* object) {
        timeline->AddVibrate(track++, object, float(e.b), kShakeRate, float(decay),
                             direction.degrees, direction.turn, kRevert, 0, false);
    });
    const uint32_t now = platform::TimeMs();
    timeline->Start(now, now + uint32_t(e.c));
    c.GameMode() = WAIT_TIMELINE;
}

void EndlessShake(CommandCursor& c, const EffectOperands& e) {
    const bool back_only = e.kind == kShakeEndlessBack;
    if (!StartEndlessShake(back_only ? kLastBackPriority : kLastLevelPriority)) return;
    c.EffectMode() |= EFFECT_SHAKE | (back_only ? EFFECT_SHAKE_BACK : 0);
}

void SnowStart(CommandCursor& c, const EffectOperands& e) {
    const bool running = (c.EffectMode() & EFFECT_SNOW) != 0;
    if (!running) LoadSnow("snow.epa");
    ApplySnowPattern(e.a);
    SetSnowParam(3, e.b);
    SetSnowParam(7, e.c);
    if (!running) StartSnow(100);
    c.EffectMode() |= EFFECT_SNOW;
}

void ScreenFlash(CommandCursor& c, const EffectOperands& e) {
    AnimManager* timeline = NewScriptTimeline();
    if (!timeline) return;
    const int32_t count = e.a == 0 ? 4 : e.a;
    const int32_t period = e.b == 0 ? 1000 : e.b;
    const uint32_t colour = e.c == 1 ? 0xFFFFFFu : uint32_t(e.c);
    const uint32_t total = timeline->AddFlash(0, count, period, colour, 0, false);
    const uint32_t now = platform::TimeMs();
    timeline->Start(now, now + total);
    c.GameMode() = WAIT_TIMELINE;
}

// Reads one of a, b, c: the default word gives the kind's default, any other word is resolved.
// False when the word could not be resolved.
bool EffectOperand(CommandCursor& c, int32_t kind, int index, int32_t* out) {
    const uint32_t word = c.ValueWord();
    if (word == kOperandDefault) {
        *out = kind >= 0 && kind <= kShakeEndlessBack ? kEffectDefaults[kind][index] : 0;
        return true;
    }
    return GetOperand(word, out) == OperandStatus::kOk;
}

const uint32_t* EffectSequence(CommandCursor& c) {
    EffectOperands e{};
    e.kind = c.Value();
    bool ok = true;
    int32_t* operands[3] = {&e.a, &e.b, &e.c};
    for (int i = 0; i < 3; ++i) ok &= EffectOperand(c, e.kind, i, operands[i]);
    if (!c.Ok() || !ok) return c.Next();

    // The endless shakes and snow are recorded even while the effects are off, so that a game
    // saved now and loaded with them on gets them.
    const int32_t record[4] = {e.kind, e.a, e.b, e.c};
    if (e.kind == kShakeEndless || e.kind == kShakeEndlessBack) {
        for (uint32_t i = 0; i < kShakeParamWords; ++i) g_aiShakeParams[i] = record[i];
    } else if (e.kind == kSnowStart) {
        for (uint32_t i = 0; i < kSnowParamWords; ++i) g_aiSnowParams[i] = record[i];
    }
    if (!EffectsOn()) return c.Next();

    switch (e.kind) {
        case kShakeAll:
        case kShakeDecay:
            TimedQuake(c, e);
            break;
        case kShakeEndless:
        case kShakeEndlessBack:
            EndlessShake(c, e);
            break;
        case kSnowStart:
            SnowStart(c, e);
            break;
        case kScreenFlash:
            ScreenFlash(c, e);
            break;
        default:
            break;
    }
    return c.Next();
}

// --- Stopping.

const uint32_t* StopWeather(CommandCursor& c) {
    uint32_t& effects = c.EffectMode();
    if ((effects & EFFECT_SHAKE) && g_pVibrateTimeline) DeleteVibrateTimeline();
    if (effects & EFFECT_SNOW) {
        StopSnow();
        ClearSnow();
    }
    if (effects & EFFECT_RAIN) {
        StopRain();
        ClearRain();
    }
    if (effects & EFFECT_SAKURA) {
        StopSakura();
        ClearSakura();
    }
    g_aiShakeParams[0] = 0;
    g_aiSnowParams[0] = 0;
    g_aiSakuraParams[0] = 0;
    g_aiRainParams[0] = 0;
    effects = 0;
    c.GameMode() = WAIT_NONE;
    return c.Next();
}

// --- Colour layers.

// The graphic-definition blend values of the layers.
constexpr uint32_t kBlendMultiply = 1, kBlendScreen = 2, kBlendDodge = 3, kBlendInvert = 4,
                   kBlendAdd = 5, kBlendSubtract = 6;

int32_t ColourLayerPriority(int32_t code) {
    const int32_t level_band = kLevelPriorityBand * int32_t(g_iLevel);
    switch (code) {
        case 1:
            return 3;
        case 2:
            return 25;
        case 10:
            return level_band + 7;
        case 11:
            return level_band + 3;
        case 12:
            return level_band + 25;
        default:
            return 7;
    }
}

const uint32_t* ColourLayer(CommandCursor& c) {
    const int32_t kind = c.Value();
    const int32_t code = c.Value();
    const uint32_t colour = c.Raw();
    if (!c.Ok()) return c.Next();
    static constexpr uint32_t kTintBlends[5] = {kBlendDodge, kBlendMultiply, kBlendAdd,
                                                kBlendSubtract, kBlendScreen};
    const int32_t priority = ColourLayerPriority(code);
    if (kind == 0) {
        DeleteObjectsAtPriority(25);
        DeleteObjectsAtPriority(7);
        DeleteObjectsAtPriority(3);
    } else if (kind == 2) {
        AddColorObject(kBlendInvert, 0xFFFFFFFFu, priority, 0);
    } else if (kind >= 3 && kind <= 7) {
        AddColorObject(kTintBlends[kind - 3], colour | 0xFF000000u, priority, 0);
    }
    return c.Next();
}

// --- Sakura and rain.

const uint32_t* SakuraCommand(CommandCursor& c) {
    int32_t record[kSakuraParamWords];
    for (int32_t& word : record) word = c.Value();
    if (!c.Ok()) return c.Next();
    for (uint32_t i = 0; i < kSakuraParamWords; ++i) g_aiSakuraParams[i] = record[i];
    StartSakuraFromRecord();
    c.EffectMode() |= EFFECT_SAKURA;
    return c.Next();
}

// The rain of the record: set up afresh unless rain runs, then the parameters; a running rain
// only takes the new parameters.
void RainFromRecord(CommandCursor& c, bool with_delay, int32_t warm_up) {
    if (!(c.EffectMode() & EFFECT_RAIN)) InitRain();
    SetRainFromRecord(with_delay);
    StartRain(warm_up);
    c.EffectMode() |= EFFECT_RAIN;
}

// Value 3, count, angle, spread, and by the form: nothing more, the warm-up, or the delay
// range, speed, eighth word and warm-up.
const uint32_t* RainCommand(CommandCursor& c, uint32_t form_operands) {
    int32_t record[kRainParamWords] = {1, 0, 0, 0, 0, 200, 2000, 0};
    for (int i = 1; i <= 4; ++i) record[i] = c.Value();
    int32_t warm_up = 0;
    if (form_operands == 8) {
        for (int i = 5; i <= 7; ++i) record[i] = c.Value();
    }
    if (form_operands >= 5) warm_up = c.Value();
    if (!c.Ok()) return c.Next();
    for (uint32_t i = 0; i < kRainParamWords; ++i) g_aiRainParams[i] = record[i];
    RainFromRecord(c, form_operands != 4, warm_up);
    return c.Next();
}

const uint32_t* Rain(CommandCursor& c) {
    return RainCommand(c, 4);
}
const uint32_t* RainWithWarmUp(CommandCursor& c) {
    return RainCommand(c, 5);
}
const uint32_t* RainWithEverySetting(CommandCursor& c) {
    return RainCommand(c, 8);
}

// The fixed rain is not recorded: it does not come back in a loaded game.
const uint32_t* FixedRain(CommandCursor& c) {
    InitRain();
    SetRainParam(5, 256);
    SetRainParam(4, 2000);
    SetRainParam(3, 0);
    StartRain(0);
    c.EffectMode() |= EFFECT_RAIN;
    return c.Next();
}

// The fixed sakura records the settings it uses, so that a loaded game gets the same petals
// back (and not petals of size, speed and count left over from an earlier command, or none).
const uint32_t* FixedSakura(CommandCursor& c) {
    static constexpr int32_t kFixedRecord[kSakuraParamWords] = {1, 64, 60, 256};
    for (uint32_t i = 0; i < kSakuraParamWords; ++i) g_aiSakuraParams[i] = kFixedRecord[i];
    LoadSakura("sakura.epa");
    SetSakuraParam(5, 256);
    SetSakuraParam(4, 60);
    SetSakuraParam(3, 0);
    SetSakuraParam(8, 10);
    StartSakura(100);
    c.EffectMode() |= EFFECT_SAKURA;
    return c.Next();
}

constexpr CommandRegistration kEffectCommands[] = {
    {0x04020005, EffectSequence},       {0x04020101, StopWeather}, {0x04020204, ColourLayer},
    {0x04020305, SakuraCommand},        {0x04020405, Rain},        {0x04020406, RainWithWarmUp},
    {0x04020408, RainWithEverySetting}, {0xF0000101, FixedRain},   {0xF0000201, FixedSakura},
};

}  // namespace

void ResetEffectCommandState() {
    for (int32_t& word : g_aiShakeParams) word = 0;
    for (int32_t& word : g_aiSnowParams) word = 0;
    for (int32_t& word : g_aiSakuraParams) word = 0;
    for (int32_t& word : g_aiRainParams) word = 0;
    SpriteShake shake;
    shake.has_timeline = [] { return g_pVibrateTimeline != nullptr; };
    shake.add_object = [](GraphicObject* object) { AddShakeToObject(object, -1); };
    shake.stop_for_object = StopShakeForObject;
    SetSpriteShake(shake);
}

bool IsShakeRunning(uint32_t effect_mode) {
    return (effect_mode & EFFECT_SHAKE) && g_pVibrateTimeline;
}

void AddShakeToObject(GraphicObject* object, int32_t track) {
    if (!g_pVibrateTimeline || !object) return;
    const ShakeDirection direction = DirectionOfCode(g_aiShakeParams[1]);
    g_pVibrateTimeline->AddVibrate(uint32_t(track), object, float(g_aiShakeParams[2]), kShakeRate,
                                   0.0f, direction.degrees, direction.turn, kRevert, 0, false);
}

void StopShakeForObject(GraphicObject* object) {
    if (g_pVibrateTimeline) g_pVibrateTimeline->StopForObject(object);
}

void JoinRunningShake(uint32_t effect_mode, GraphicObject* object) {
    if (IsShakeRunning(effect_mode)) AddShakeToObject(object, -1);
}

void LeaveRunningShake(uint32_t effect_mode, GraphicObject* object) {
    if (IsShakeRunning(effect_mode)) StopShakeForObject(object);
}

uint32_t RestoreWeather(int32_t flags, uint32_t bits) {
    if (!EffectsOn()) return bits;
    if ((flags & 1) && g_aiShakeParams[0] != 0) {
        const int32_t kind = g_aiShakeParams[0];
        if ((kind == 1 || kind == kShakeEndless) && StartEndlessShake(kLastLevelPriority)) {
            bits |= EFFECT_SHAKE;
        } else if (kind == kShakeEndlessBack && StartEndlessShake(kLastBackPriority)) {
            bits |= EFFECT_SHAKE | EFFECT_SHAKE_BACK;
        }
    }
    if ((flags & 2) && g_aiSnowParams[0] != 0) {
        LoadSnow("snow.epa");
        ApplySnowPattern(g_aiSnowParams[1]);
        SetSnowParam(3, g_aiSnowParams[2]);
        SetSnowParam(7, g_aiSnowParams[3]);
        StartSnow(100);
        bits |= EFFECT_SNOW;
    }
    if ((flags & 4) && g_aiRainParams[0] != 0) {
        InitRain();
        SetRainFromRecord(true);
        StartRain(0);
        bits |= EFFECT_RAIN;
    }
    if ((flags & 8) && g_aiSakuraParams[0] != 0) {
        StartSakuraFromRecord();
        bits |= EFFECT_SAKURA;
    }
    return bits;
}

std::span<const CommandRegistration> EffectCommands() {
    return kEffectCommands;
}

}  // namespace engine
