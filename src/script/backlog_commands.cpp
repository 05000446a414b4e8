// Group 0x8003: the backlog. Its settings and layout, the open command that runs the backlog
// loop over the block after it, the codes the block's handlers send the loop (toward the newest
// entry, toward older ones, close), the voice replay, the page view's graphics, and clearing the
// history. An operand of invalid kind ends the game.
#include <cstdint>
#include <cstring>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/backlog_loop.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "text/backlog_view.h"
#include "text/history.h"

namespace engine {
namespace {

constexpr int32_t kPageLayer = 16;
constexpr uint32_t kShowModePriority = 4;
constexpr int kPictureParam = 4;
constexpr int32_t kGreyBackground = -1;

// Reads n value operands into g_aiBacklogParam from its first word on; false when they cannot
// all be read.
bool SetParams(CommandCursor& c, int n) {
    int32_t values[kBacklogParams];
    for (int i = 0; i < n; ++i) values[i] = c.Value();
    if (!c.Ok()) return false;
    for (int i = 0; i < n; ++i) g_aiBacklogParam[i] = values[i];
    return true;
}

const uint32_t* Params(CommandCursor& c) {
    if (!SetParams(c, 4)) return c.Reject();
    g_aiBacklogParam[kPictureParam] = kGreyBackground;
    return c.Next();
}

const uint32_t* ParamsWithPicture(CommandCursor& c) {
    if (!SetParams(c, kBacklogParams)) return c.Reject();
    return c.Next();
}

// After a close request in the backlog the level-0 close handler runs, with the END word as its
// return address; without one the game ends.
const uint32_t* EnterCloseHandlerAfterBacklog(CommandCursor& c) {
    GameTurn turn;
    if (!EnterScriptCloseHandler(turn)) return nullptr;
    c.GameMode() = WAIT_NONE;
    return ScriptAt(turn.ip);
}

const uint32_t* Open(CommandCursor& c) {
    // One backlog at a time, and no sixth level for it: the block then runs in the story's loop,
    // where the backlog commands do nothing.
    if (g_bInBacklog || IsBacklogRunning() || g_iLevel + 1 >= kScriptLevels) return c.Next();
    g_bInBacklog = 1;
    uint32_t error = 0;
    const uint32_t* next = RunBacklog(g_aiBacklogParam[0], c.Next(), &error, &c.EffectMode());
    g_bInBacklog = 0;
    if (error == kBacklogCloseRequest) return EnterCloseHandlerAfterBacklog(c);
    return next;
}

const uint32_t* SendCode(CommandCursor& c, uint32_t code) {
    if (g_bInBacklog) c.GameMode() = code;
    return c.Next();
}

const uint32_t* Forward(CommandCursor& c) {
    return SendCode(c, WAIT_BACKLOG_FORWARD);
}

const uint32_t* Back(CommandCursor& c) {
    return SendCode(c, WAIT_BACKLOG_BACK);
}

const uint32_t* ReplayVoices(CommandCursor& c) {
    if (g_bInBacklog) ReplayCursorHistoryVoices();
    return c.Next();
}

const uint32_t* Close(CommandCursor& c) {
    if (!g_bInBacklog) return c.Next();
    c.GameMode() = WAIT_BACKLOG_CLOSE;
    g_bInBacklog = 0;
    return c.Next();
}

// A page-view graphic, made hidden; the result register holds its id (0: not made).
const uint32_t* PageGraphic(CommandCursor& c) {
    const char* name = GetFileName(static_cast<int32_t>(c.Raw()));
    const uint32_t id = name != nullptr ? AddObject(name, -1, kPageLayer, 0) : 0;
    GraphicObject* object = id != 0 ? FindGraphicObject(id) : nullptr;
    if (object) SetObjectShowBits(object, 0, kShowModePriority);
    g_iResult = object ? static_cast<int32_t>(id) : 0;
    return c.Next();
}

const uint32_t* DeletePageGraphics(CommandCursor& c) {
    DeleteObjectsAtPriority(kPageLayer);
    return c.Next();
}

// The block lets go of the backlog commands; the loop goes on.
const uint32_t* LetGo(CommandCursor& c) {
    g_bInBacklog = 0;
    return c.Next();
}

const uint32_t* InBacklog(CommandCursor& c) {
    g_iResult = static_cast<int32_t>(g_bInBacklog);
    return c.Next();
}

const uint32_t* ClearHistoryCommand(CommandCursor& c) {
    Services().ClearHistory();
    return c.Next();
}

// Both words of the layout command read twenty operands (the opcode table walks both by that
// length).
const uint32_t* Layout(CommandCursor& c) {
    int32_t words[kBacklogLayoutWords];
    for (int32_t& word : words) word = c.Value();
    if (!c.Ok()) return c.Reject();
    BacklogLayout layout{};
    static_assert(sizeof(words) == sizeof(layout));
    std::memcpy(&layout, words, sizeof(layout));
    SetBacklogLayout(&layout);
    return c.Next();
}

constexpr CommandRegistration kBacklogCommands[] = {
    {0x80030005, Params},
    {0x80030006, ParamsWithPicture},
    {0x80030101, Open},
    {0x80030201, Forward},
    {0x80030301, Back},
    {0x80030401, ReplayVoices},
    {0x80030501, Close},
    {0x80030602, PageGraphic},
    {0x80030701, DeletePageGraphics},
    {0x80030801, LetGo},
    {0x80030901, InBacklog},
    {0x80030A01, ClearHistoryCommand},
    {0x80030B14, Layout},
    {0x80030B15, Layout},
};

}  // namespace

std::span<const CommandRegistration> BacklogCommands() {
    return kBacklogCommands;
}

}  // namespace engine
