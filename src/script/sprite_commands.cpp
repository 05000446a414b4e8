// Group 0x0400 and the word 0xF000000A: sprites. The scenario makes graphic objects from
// definitions or image files, places, turns, zooms, tints, shows, hides, reorders, copies and
// deletes them, flattens a level's picture into one image and asks whether an image was ever
// shown. No sprite command waits: the change shows in the next drawn frame. Operand kinds are
// not tested here: an operand that cannot be read makes the command do nothing.
#include "script/sprite_commands.h"
#include "effects/effect_math.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/system_data.h"
#include "script/variables.h"

namespace engine {

namespace {

// The layer FlattenLevel uses when its layer operand is 0.
constexpr int32_t kWindowLayer = 13;
// The id that makes DeleteSprite clear the whole object list instead of deleting one object.
constexpr int32_t kDeleteAll = -1;

// Callbacks installed by SetSpriteShake; each one is tested before it is called, so any of them
// may be empty.
SpriteShake g_shake;
// True only when the command's effect mode has EFFECT_SHAKE and has_timeline exists and reports
// true.
bool Shaking(CommandCursor& c) {
    return (c.EffectMode() & EFFECT_SHAKE) && g_shake.has_timeline && g_shake.has_timeline();
}

void StopShake(CommandCursor& c, GraphicObject* object) {
    if (Shaking(c) && g_shake.stop_for_object) g_shake.stop_for_object(object);
}

// Each level's objects use their own priority band starting at g_iLevel × kLevelPriorityBand.
int32_t LevelBand() {
    return kLevelPriorityBand * int32_t(g_iLevel);
}

// Reads the object id and the given number of further values; null when an operand could not
// be read or no live object has the id.
template <int N>
GraphicObject* Target(CommandCursor& c, int32_t (&values)[N]) {
    // Every operand is read before c.Ok() is tested, so the cursor moves past all of them even
    // when no object has the id.
    const uint32_t id = uint32_t(c.Value());
    for (int32_t& v : values) v = c.Value();
    return c.Ok() ? FindGraphicObject(id) : nullptr;
}

const uint32_t* LoadSprite(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    // The file operand is taken raw and not resolved as a value; the slot comes after it.
    const int32_t file = int32_t(c.Raw());
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Next();
    const char* name = GetFileName(file);
    // A file with no name gives 0, which ends the command with g_iResult 0 and no file flag set.
    const uint32_t new_id = name ? AddObjectRel(name, slot, id, LevelBand()) : 0;
    g_iResult = int32_t(new_id);
    if (new_id == 0) return c.Next();
    // Only objects loaded at level 0 join a running shake.
    if (g_iLevel == 0 && Shaking(c) && g_shake.add_object) {
        g_shake.add_object(FindGraphicObject(new_id));
    }
    // Marks the file as shown, which is the flag FileSeenQuery reports.
    SetFileFlag(uint32_t(file));
    return c.Next();
}

const uint32_t* DeleteSprite(CommandCursor& c) {
    const int32_t id = c.Value();
    if (!c.Ok()) return c.Next();
    // -1 clears the object list and hands the shake a null object.
    if (id == kDeleteAll) {
        StopShake(c, nullptr);
        ClearObjectList();
        return c.Next();
    }
    GraphicObject* object = FindGraphicObject(uint32_t(id));
    if (!object) return c.Next();
    // The shake is told while the object still exists, before DeleteObject removes it.
    StopShake(c, object);
    DeleteObject(object);
    return c.Next();
}

// Takes no operands.
const uint32_t* DeleteAllSprites(CommandCursor& c) {
    ClearObjectList();
    StopShake(c, nullptr);
    return c.Next();
}

const uint32_t* Position(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) SetObjectPosition(o, float(v[0]), float(v[1]), 0);
    return c.Next();
}

const uint32_t* PositionSlot(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectPositionSlot(o, v[0], 0);
    return c.Next();
}

const uint32_t* Alpha(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectAlpha(o, v[0], 0);
    return c.Next();
}

const uint32_t* Rotate(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectRotation(o, float(v[0]), 0);
    return c.Next();
}

const uint32_t* RotateXYZ(CommandCursor& c) {
    int32_t v[4];
    if (GraphicObject* o = Target(c, v)) {
        // The fourth operand is the divisor for all three angles, each passed through Divided.
        SetObjectRotationXYZ(o, Divided(v[0], v[3]), Divided(v[1], v[3]), Divided(v[2], v[3]), 0);
    }
    return c.Next();
}

const uint32_t* Zoom(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectZoom(o, float(v[0]), 0);
    return c.Next();
}

const uint32_t* Centre(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) SetObjectCentre(o, float(v[0]), float(v[1]));
    return c.Next();
}

const uint32_t* FileSeenQuery(CommandCursor& c) {
    const int32_t file = c.Value();
    if (!c.Ok()) return c.Next();
    g_iResult = GetFileFlag(uint32_t(file)) ? 1 : 0;
    return c.Next();
}

const uint32_t* DisplaceMesh(CommandCursor& c) {
    int32_t v[8];
    // All eight operands go through as one array; the same handler is also registered under
    // 0xF000000A.
    if (GraphicObject* o = Target(c, v)) DisplaceObjectMesh(o, v);
    return c.Next();
}

// The objects of the current level below a layer become one picture at the level's
// background layer.
const uint32_t* FlattenLevel(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    int32_t layer = c.Value();
    if (!c.Ok()) return c.Next();
    // Layer 0 means everything below the window layer.
    if (layer == 0) layer = kWindowLayer;
    // A layer from a variable may be any number: the range then ends at the top priority.
    const int32_t lo = LevelBand();
    // Example: a layer of 13 gives the range from the level's band start to 13 above it; a layer
    // from a variable that would pass the int32 range stops at its maximum.
    const int32_t hi = SaturateToInt32(int64_t(lo) + layer);
    // The range is drawn before its objects are deleted, so the captured picture still contains
    // them; the capture then sits at the bottom of the level's band.
    DrawPriorityRange(lo, hi);
    DeleteObjectsInRange(lo, hi);
    g_iResult = int32_t(AddScreenCaptureObject(id, lo));
    return c.Next();
}

const uint32_t* SourceRect(CommandCursor& c) {
    int32_t v[4];
    if (GraphicObject* o = Target(c, v)) {
        // The four operands are passed in order as the rectangle's fields.
        const RECT r{v[0], v[1], v[2], v[3]};
        SetObjectSourceRect(o, &r, 0);
    }
    return c.Next();
}

const uint32_t* ZoomXY(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) SetObjectZoomXY(o, float(v[0]), float(v[1]), 0);
    return c.Next();
}

const uint32_t* Show(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectShowBits(o, uint32_t(v[0]), 3);
    return c.Next();
}

const uint32_t* MoveInPriority(CommandCursor& c) {
    const uint32_t id = uint32_t(c.Value());
    const int32_t n = c.Value();
    // The id is not checked here, and a step of 0 does nothing.
    if (c.Ok() && n != 0) MoveObjectWithinPriority(id, n);
    return c.Next();
}

const uint32_t* Priority(CommandCursor& c) {
    int32_t v[1];
    if (GraphicObject* o = Target(c, v)) SetObjectPriority(o, v[0]);
    return c.Next();
}

const uint32_t* Tint(CommandCursor& c) {
    int32_t v[3];
    if (GraphicObject* o = Target(c, v)) SetObjectTint(o, v[0], v[1], v[2], 0);
    return c.Next();
}

const uint32_t* Offset(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) SetObjectOffset(o, float(v[0]), float(v[1]));
    return c.Next();
}

const uint32_t* Quake(CommandCursor& c) {
    int32_t v[4];
    if (GraphicObject* o = Target(c, v)) {
        SetObjectQuake(o, float(v[0]), Divided(v[1], v[2]), uint32_t(v[3]));
    }
    return c.Next();
}

const uint32_t* MoveBy(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) MoveObjectBy(o, float(v[0]), float(v[1]), 0);
    return c.Next();
}

const uint32_t* SourceOffset(CommandCursor& c) {
    int32_t v[2];
    if (GraphicObject* o = Target(c, v)) SetObjectSourceOffset(o, v[0], v[1], 0);
    return c.Next();
}

const uint32_t* CopySprite(CommandCursor& c, bool fourth_operand) {
    const uint32_t new_id = uint32_t(c.Value());
    const uint32_t source_id = uint32_t(c.Value());
    // The band operand is passed as it is, not offset by LevelBand as in LoadSprite.
    const int32_t band = c.Value();
    if (fourth_operand) c.Value();  // read and not used
    if (!c.Ok()) return c.Next();
    GraphicObject* source = FindGraphicObject(source_id);
    // A missing source gives 0.
    g_iResult = source ? int32_t(AddClonedObject(source, 0, new_id, band)) : 0;
    return c.Next();
}

const uint32_t* Copy(CommandCursor& c) {
    return CopySprite(c, false);
}

const uint32_t* CopyWithFourth(CommandCursor& c) {
    return CopySprite(c, true);
}

// Copy and CopyWithFourth run the same code and differ only in reading a fourth operand.
constexpr CommandRegistration kSpriteCommands[] = {
    {0x04000004, LoadSprite},   {0x04000102, DeleteSprite},   {0x04000201, DeleteAllSprites},
    {0x04000304, Position},     {0x04000403, PositionSlot},   {0x04000503, Alpha},
    {0x04000603, Rotate},       {0x04000606, RotateXYZ},      {0x04000703, Zoom},
    {0x04000804, Centre},       {0x04000902, FileSeenQuery},  {0x04000A0A, DisplaceMesh},
    {0xF000000A, DisplaceMesh}, {0x04000B03, FlattenLevel},   {0x04000C06, SourceRect},
    {0x04000D04, ZoomXY},       {0x04000E03, Show},           {0x04000F03, MoveInPriority},
    {0x04001003, Priority},     {0x04001105, Tint},           {0x04001204, Offset},
    {0x04001306, Quake},        {0x04001504, MoveBy},         {0x04001604, SourceOffset},
    {0x04001704, Copy},         {0x04001705, CopyWithFourth},
};

}  // namespace

// Replaces every callback at once with copies from the given struct.
void SetSpriteShake(const SpriteShake& shake) {
    g_shake = shake;
}

const SpriteShake& CurrentSpriteShake() {
    return g_shake;
}

std::span<const CommandRegistration> SpriteCommands() {
    return kSpriteCommands;
}

}  // namespace engine
