// Group 0x8002 apart from show, hide and fade: the look of the message window and of the small
// indicators around it. The window's frame, backgrounds and parts are objects on priorities 11
// to 14, the skip and auto indicators on 17 and 18, all loaded hidden: the window's show and
// the game thread's indicator step make them visible. The wait gauge is made and deleted here.
//
// Only the button-slot command tests its operand's kind (an invalid kind ends the game); the
// others do nothing when an operand cannot be read.
#include <cstdint>
#include <optional>

#include "common/player_settings.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/control_tables.h"
#include "script/interpreter.h"
#include "script/message_window.h"
#include "script/script_data.h"
#include "script/skip_auto.h"
#include "script/variables.h"
#include "text/wait_gauge.h"

namespace engine {
namespace {

constexpr int32_t kWindowBackground = 11;
constexpr int32_t kWindowPart = 12;
constexpr int32_t kWindowUpper = 13;  // frame or upper background
constexpr int32_t kWindowUpperPart = 14;
constexpr int32_t kWindowLastDeleted = 15;  // deleted with the window's graphics
constexpr uint32_t kShowModePriority = 4;

const char* FileName(uint32_t file) {
    return GetFileName(static_cast<int32_t>(file));
}

// Loads a graphic file hidden at a priority of level 0, with an alpha first when one is given;
// the result register holds its id, 0 when it could not be made.
void LoadHidden(uint32_t file, int32_t priority, std::optional<int32_t> alpha = std::nullopt) {
    const char* name = FileName(file);
    const uint32_t id = name != nullptr ? AddObject(name, -1, priority, 0) : 0;
    GraphicObject* object = id != 0 ? FindGraphicObject(id) : nullptr;
    if (object == nullptr) {
        g_iResult = 0;
        return;
    }
    if (alpha) SetObjectAlpha(object, *alpha, 0);
    SetObjectShowBits(object, 0, kShowModePriority);
    g_iResult = static_cast<int32_t>(id);
}

void SetAlphaAtPriority(int32_t priority, int32_t alpha) {
    uint32_t cursor = 0;
    while (GraphicObject* object = FindObjectByPriority(priority, &cursor)) {
        SetObjectAlpha(object, alpha, 0);
    }
}

const uint32_t* Frame(CommandCursor& c) {
    LoadHidden(c.Raw(), kWindowUpper);
    return c.Next();
}

const uint32_t* Background(CommandCursor& c) {
    const uint32_t file = c.Raw();
    const int32_t upper = c.Value();
    if (!c.Ok()) return c.Next();
    LoadHidden(file, upper != 0 ? kWindowUpper : kWindowBackground,
               static_cast<int32_t>(g_dwWindowAlpha));
    return c.Next();
}

const uint32_t* Part(CommandCursor& c) {
    const uint32_t file = c.Raw();
    const int32_t upper = c.Value();
    if (!c.Ok()) return c.Next();
    LoadHidden(file, upper != 0 ? kWindowUpperPart : kWindowPart);
    return c.Next();
}

// The backgrounds (priorities 11 and 13) take the window's alpha; frames and parts on 12 and
// 14 keep their own.
const uint32_t* Alpha(CommandCursor& c) {
    const int32_t alpha = c.Value();
    if (!c.Ok()) return c.Next();
    g_dwWindowAlpha = static_cast<uint32_t>(alpha);
    SetAlphaAtPriority(kWindowBackground, alpha);
    SetAlphaAtPriority(kWindowUpper, alpha);
    return c.Next();
}

const uint32_t* GetAlpha(CommandCursor& c) {
    g_iResult = static_cast<int32_t>(g_dwWindowAlpha);
    return c.Next();
}

// Priorities 11 to 15 inclusive (the range call stops before its upper end).
const uint32_t* DeleteWindowGraphics(CommandCursor& c) {
    DeleteObjectsInRange(kWindowBackground, kWindowLastDeleted + 1);
    return c.Next();
}

const uint32_t* ClickMarkFile(CommandCursor& c) {
    const int32_t file = c.Value();
    if (!c.Ok()) return c.Next();
    g_dwClickMarkFile = static_cast<uint32_t>(file);
    return c.Next();
}

const uint32_t* AutoMarkFile(CommandCursor& c) {
    const int32_t file = c.Value();
    if (!c.Ok()) return c.Next();
    g_dwAutoMarkFile = static_cast<uint32_t>(file);
    return c.Next();
}

// The slot indexes the 32 button groups (a saved game brings it back): any other number
// means no group.
const uint32_t* ButtonSlot(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    g_iWindowButtonSlot = slot >= 0 && slot < int32_t(kButtonGroupSlots) ? slot : 0;
    return c.Next();
}

const uint32_t* SkipIndicator(CommandCursor& c) {
    LoadHidden(c.Raw(), kSkipIndicatorPriority);
    return c.Next();
}

const uint32_t* DeleteSkipIndicator(CommandCursor& c) {
    DeleteObjectsAtPriority(kSkipIndicatorPriority);
    return c.Next();
}

const uint32_t* AutoIndicator(CommandCursor& c) {
    LoadHidden(c.Raw(), kAutoIndicatorPriority);
    return c.Next();
}

const uint32_t* DeleteAutoIndicator(CommandCursor& c) {
    DeleteObjectsAtPriority(kAutoIndicatorPriority);
    return c.Next();
}

const uint32_t* CreateGauge(CommandCursor& c) {
    const int32_t kind = c.Value();
    const uint32_t file = c.Raw();
    const int32_t start = c.Value();
    const int32_t end = c.Value();
    if (!c.Ok()) return c.Next();
    DestroyMessageWaitGauge();
    g_pWaitGauge = InitWaitGauge();
    if (g_pWaitGauge == nullptr) return c.Next();
    SetWaitGaugeKind(g_pWaitGauge, static_cast<uint32_t>(kind));
    SetWaitGaugeThresholds(g_pWaitGauge, static_cast<uint32_t>(start), end);
    CreateWaitGaugeGraphic(g_pWaitGauge, FileName(file));
    return c.Next();
}

const uint32_t* DeleteGauge(CommandCursor& c) {
    DestroyMessageWaitGauge();
    return c.Next();
}

const uint32_t* GaugePart(CommandCursor& c) {
    const uint32_t file = c.Raw();
    const int32_t flag = c.Value();
    if (!c.Ok() || g_pWaitGauge == nullptr) return c.Next();
    AddWaitGaugePart(g_pWaitGauge, FileName(file), static_cast<uint32_t>(flag));
    return c.Next();
}

constexpr CommandRegistration kWindowGraphicsCommands[] = {
    {0x80020002, Frame},
    {0x80020003, Background},
    {0x80020C03, Part},
    {0x80020B02, Alpha},
    {0x80020D01, GetAlpha},
    {0x80020501, DeleteWindowGraphics},
    {0x80020302, ClickMarkFile},
    {0x80020E02, AutoMarkFile},
    {0x80020402, ButtonSlot},
    {0x80020602, SkipIndicator},
    {0x80020701, DeleteSkipIndicator},
    {0x80020802, AutoIndicator},
    {0x80020901, DeleteAutoIndicator},
    {0x80020F05, CreateGauge},
    {0x80021001, DeleteGauge},
    {0x80021103, GaugePart},
};

}  // namespace

std::span<const CommandRegistration> WindowGraphicsCommands() {
    return kWindowGraphicsCommands;
}

}  // namespace engine
