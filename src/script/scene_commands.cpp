// Group 0x8001: scenes. The scenario places the background and the characters of the current
// level, moves characters to their standing places over a time, and changes the screen with a
// timed transition: a typed one, a fade from or to a colour, or a rule image. A transition
// shows the way from the last frame shown to the objects as the script has just left them,
// while the game waits; it also marks the level's background and characters as due for
// replacement, so that the next background or character placed deletes the old ones first.
//
// No scene command ends the game or reports an error: what cannot be made gives result 0, and
// an operand that cannot be read (of an invalid kind, or outside its bank) makes the command do
// nothing.
#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "platform/os/clock.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "script/sprite_commands.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "script/wait_modes.h"

namespace engine {

namespace {

// Layers of a level's scene, at absolute priorities inside the level's band.
constexpr int32_t kBackgroundLayer = 1;
constexpr int32_t kCharacterLayer = 4;
constexpr int32_t kDefinitionSlot = -1;

int32_t LevelPriority(int32_t layer) {
    return kLevelPriorityBand * int32_t(g_iLevel) + layer;
}

bool Shaking(CommandCursor& c) {
    const SpriteShake& shake = CurrentSpriteShake();
    return (c.EffectMode() & EFFECT_SHAKE) && shake.has_timeline && shake.has_timeline();
}

// Deletes every live object of the priority, those made since the last frame included; each
// leaves the shake first.
void DeletePendingObjects(CommandCursor& c, int32_t priority) {
    while (GraphicObject* object = FindObjectByPriority(priority, nullptr)) {
        if (Shaking(c) && CurrentSpriteShake().stop_for_object) {
            CurrentSpriteShake().stop_for_object(object);
        }
        DeleteObject(object);
    }
}

// The seen mark of a placed picture: a background's, when new, is written to the system data
// at once on the first level; a character's waits for the next write.
void MarkSeen(uint32_t file, bool background) {
    if (!background) {
        SetFileFlag(file);
        return;
    }
    if (GetFileFlag(file)) return;
    SetFileFlag(file);
    if (g_iLevel == 0) SaveSystemData();
}

const uint32_t* Place(CommandCursor& c, uint32_t id, uint32_t file, int32_t slot, bool background) {
    const uint32_t level = g_iLevel;
    if (g_abClearPriority4[level]) {
        DeletePendingObjects(c, LevelPriority(kCharacterLayer));
        g_abClearPriority4[level] = 0;
    }
    if (background && g_abClearPriority1[level]) {
        DeletePendingObjects(c, LevelPriority(kBackgroundLayer));
        g_abClearPriority1[level] = 0;
    }
    const char* name = GetFileName(int32_t(file));
    const int32_t priority = LevelPriority(background ? kBackgroundLayer : kCharacterLayer);
    const uint32_t new_id = name ? AddObject(name, slot, priority, id) : 0;
    g_iResult = int32_t(new_id);
    if (new_id == 0) return c.Next();
    if (Shaking(c) && CurrentSpriteShake().add_object) {
        CurrentSpriteShake().add_object(FindGraphicObject(new_id));
    }
    MarkSeen(file, background);
    return c.Next();
}

const uint32_t* Background(CommandCursor& c) {
    const uint32_t file = c.Raw();
    return Place(c, 0, file, kDefinitionSlot, true);
}

const uint32_t* BackgroundAt(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    const uint32_t file = c.Raw();
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Next();
    return Place(c, id, file, slot, true);
}

const uint32_t* Character(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    const uint32_t file = c.Raw();
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Next();
    return Place(c, id, file, slot, false);
}

const uint32_t* MoveCharacters(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    const int32_t slot = c.Value();
    const uint32_t duration = uint32_t(c.Value());
    if (!c.Ok()) return c.Next();
    AnimManager* timeline = NewScriptTimeline();
    if (!timeline) return c.Next();
    if (id == 0) {
        // The characters of the first level, each on a track of its own, in list order.
        uint32_t cursor = 0, track = 0;
        while (GraphicObject* object = FindObjectByPriority(kCharacterLayer, &cursor)) {
            timeline->AddMoveToSlot(track++, object, slot, 0, 0, false);
        }
    } else if (GraphicObject* object = FindGraphicObject(id)) {
        timeline->AddMoveToSlot(0, object, slot, 0, 0, false);
    }
    const uint32_t now = platform::TimeMs();
    timeline->Start(now, now + duration);
    if (g_dwSystemFlags.load() & kSystemFlagEffects) {
        c.GameMode() = WAIT_TIMELINE;
    } else {
        // Effects off: every character stands at its place at once.
        timeline->Tick(kTimelineFinishNow);
        c.GameMode() = WAIT_DRAW;
    }
    return c.Next();
}

// What a transition command asks of the start.
enum class CutRule { kByOperand, kAsLeft };

// Starts a transition, or shows the change in the next frame when effects are off, there is
// nothing to show (type 0) or skipping may pass it by.
template <typename Start>
const uint32_t* Transition(CommandCursor& c, bool nothing_to_show, CutRule cut, int32_t no_cut,
                           Start start) {
    const uint32_t level = g_iLevel;
    g_abClearPriority4[level] = 1;
    g_abClearPriority1[level] = 1;
    if (cut == CutRule::kByOperand) g_bWaitCanBeCut = no_cut == 0 ? 1 : 0;
    const bool effects = (g_dwSystemFlags.load() & kSystemFlagEffects) != 0;
    if (!effects || nothing_to_show || (IsSkipping() && g_bWaitCanBeCut)) {
        c.GameMode() = WAIT_DRAW;
        return c.Next();
    }
    g_adwWaitStart[level] = start();
    c.GameMode() = WAIT_TRANSITION;
    return c.Next();
}

const uint32_t* TypedTransition(CommandCursor& c) {
    const uint32_t type = uint32_t(c.Value());
    const uint32_t duration = uint32_t(c.Value());
    const int32_t no_cut = c.Value();
    if (!c.Ok()) return c.Next();
    return Transition(c, type == 0, CutRule::kByOperand, no_cut,
                      [&] { return StartTransition(type, duration); });
}

template <bool kFromColour>
const uint32_t* ColourFade(CommandCursor& c) {
    const uint32_t type = uint32_t(c.Value());
    const uint32_t duration = uint32_t(c.Value());
    const uint32_t colour = uint32_t(c.Value());
    if (!c.Ok()) return c.Next();
    return Transition(c, type == 0, CutRule::kAsLeft, 0, [&] {
        return kFromColour ? StartFadeFromColor(type, duration, colour)
                           : StartFadeToColor(type, duration, colour);
    });
}

const uint32_t* RuleTransition(CommandCursor& c) {
    const uint32_t file = c.Raw();
    const uint32_t duration = uint32_t(c.Value());
    const int32_t no_cut = c.Value();
    if (!c.Ok()) return c.Next();
    return Transition(c, file == 0, CutRule::kByOperand, no_cut,
                      [&] { return StartRuleTransition(GetFileName(int32_t(file)), duration); });
}

constexpr CommandRegistration kSceneCommands[] = {
    {0x80010004, TypedTransition},   {0x80010102, Background},     {0x80010104, BackgroundAt},
    {0x80010204, Character},         {0x80010304, MoveCharacters}, {0x80010404, ColourFade<true>},
    {0x80010504, ColourFade<false>}, {0x80010604, RuleTransition},
};

}  // namespace

std::span<const CommandRegistration> SceneCommands() {
    return kSceneCommands;
}

}  // namespace engine
