// Group 0x0100: ending and halting, jumps, calls and returns, waits and stopwatches, script
// levels, input handlers, the story calendar and comment, random numbers, the timed click and
// program launching.
#include <cstring>

#include "common/shared_helpers.h"
#include "platform/os/clock.h"
#include "script/call_stack.h"
#include "script/flow_control.h"
#include "script/game_messages.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"
#include "script/wait_modes.h"

namespace engine {

// Defined here for flow_control.h. SetComment rewrites all 256 bytes and CommentLength measures it
// bounded by its size.
char g_szSaveComment[kSaveCommentBytes];
int32_t g_aiGameCalendar[kCalendarWords];
uint32_t g_dwTimedClickTime;

// Sets an empty comment, every calendar word to 0 and a timed-click time of 0; BeginTurns later
// sets the timed-click time to its start time.
void ResetFlowControlState() {
    std::memset(g_szSaveComment, 0, sizeof(g_szSaveComment));
    std::memset(g_aiGameCalendar, 0, sizeof(g_aiGameCalendar));
    g_dwTimedClickTime = 0;
}

namespace {

// Each script level above 0 owns objects from priority 30 times its number up, so clearing level 2
// deletes every object from priority 60 on.
constexpr uint32_t kLevelPriorityBand = 30;

// Continues at the frame just popped. Frames hold positions the engine pushed or a loaded game
// restored; one that does not lie in the code, or names no level, ends the script.
const uint32_t* ResumeAtFrame(CommandCursor& c, uint32_t offset, uint32_t tag, uint32_t level) {
    // The level is checked before anything changes, so a bad frame leaves the game mode as it was;
    // the mode then becomes the frame's tag, WAIT_NONE for a Call frame and the caller's mode for
    // an EnterLevel frame.
    if (level >= kScriptLevels) return nullptr;
    c.GameMode() = tag;
    return ScriptAt(offset);
}

const uint32_t* End(CommandCursor& c) {
    // WAIT_END is the mode on which RunTurn ends the game thread after its command run.
    c.GameMode() = WAIT_END;
    return c.Next();
}

const uint32_t* Halt(CommandCursor& c) {
    c.GameMode() = WAIT_HALT;
    return c.Next();
}

const uint32_t* Jump(CommandCursor& c) {
    // A null from ScriptAt (an offset outside the code) is returned as it is and ends the script.
    return ScriptAt(c.Raw());
}

const uint32_t* Call(CommandCursor& c) {
    // The target is checked before the push, so a bad offset leaves the call stack as it was.
    const uint32_t* target = ScriptAt(c.Raw());
    if (target == nullptr) return nullptr;
    // A full stack skips the call.
    if (!PushCallStack(ScriptOffsetOf(c.Next()), WAIT_NONE, g_iLevel)) return c.Next();
    return target;
}

const uint32_t* Return(CommandCursor& c) {
    // With no frame there is nowhere to return to: the script cannot go on.
    if (CallStackDepth() == 0) return nullptr;
    uint32_t tag = 0, level = 0;
    const uint32_t offset = PopCallStack(&tag, &level);
    const uint32_t* target = ResumeAtFrame(c, offset, tag, level);
    // The level is restored only when the frame is good: a Call frame keeps the level, while an
    // EnterLevel frame brings the script back to the level below.
    if (target != nullptr) g_iLevel = level;
    return target;
}

// Shared by WaitTime and WaitClick. The operand is read before the Ok check, so a failed read
// rejects without touching the mode; start and length go into the current level's own slots.
const uint32_t* StartWait(CommandCursor& c, uint32_t mode) {
    const int32_t ms = c.Value();
    if (!c.Ok()) return c.Reject();
    c.GameMode() = mode;
    g_adwWaitStart[g_iLevel] = platform::TimeMs();
    g_adwWaitLength[g_iLevel] = static_cast<uint32_t>(ms);
    return c.Next();
}

const uint32_t* WaitTime(CommandCursor& c) {
    return StartWait(c, WAIT_TIME);
}

const uint32_t* WaitClick(CommandCursor& c) {
    const uint32_t* next = StartWait(c, WAIT_CLICK);
    // The click mark is reloaded only when the wait really began (StartWait returned the next
    // command and the read was good) and the click-mark file is not 0xFFFFFFFF.
    if (next == c.Next() && c.Ok() && c.Host().ClickMarkFile() != 0xFFFFFFFFu) {
        c.Host().ReloadClickMark(1);
    }
    return next;
}

const uint32_t* IfNot(CommandCursor& c) {
    const int32_t condition = c.Value();
    const uint32_t offset = c.Raw();
    if (!c.Ok()) return c.Reject();
    // Both operands are read before the choice, so the cursor is past them either way. Example:
    // condition 0 jumps to the offset, condition 5 goes on to the next command.
    return condition == 0 ? ScriptAt(offset) : c.Next();
}

const uint32_t* StopwatchStart(CommandCursor& c) {
    // Each level has its own stopwatch; WaitStopwatch and StopwatchElapsed measure from it.
    g_adwStopwatch[g_iLevel] = platform::TimeMs();
    return c.Next();
}

const uint32_t* Nop(CommandCursor& c) {
    return c.Next();
}

const uint32_t* WaitStopwatch(CommandCursor& c) {
    const int32_t ms = c.Value();
    if (!c.Ok()) return c.Reject();
    c.GameMode() = WAIT_STOPWATCH;
    // Only the length is stored: unlike StartWait, the level's wait start is left as it was.
    g_adwWaitLength[g_iLevel] = static_cast<uint32_t>(ms);
    return c.Next();
}

const uint32_t* SetResult(CommandCursor& c) {
    const int32_t value = c.Value();
    if (!c.Ok()) return c.Reject();
    g_iResult = value;
    return c.Next();
}

const uint32_t* SetSystemVar(CommandCursor& c) {
    const int32_t index = c.Value();
    const int32_t value = c.Value();
    if (!c.Ok()) return c.Reject();
    // An index outside 0 to kSystemVarCount - 1 is ignored, yet the command still completes.
    if (index >= 0 && uint32_t(index) < kSystemVarCount) g_aiSystemVar[index] = value;
    return c.Next();
}

const uint32_t* SetComment(CommandCursor& c) {
    const char* text = GetTextData(c.Raw());
    // Zeroed first so the copy, which stops at the text's terminator, leaves no tail of an older
    // and longer comment; a text that cannot be found leaves the comment empty.
    std::memset(g_szSaveComment, 0, sizeof(g_szSaveComment));
    // A longer text keeps its first 255 bytes.
    if (text != nullptr) std::strncpy(g_szSaveComment, text, sizeof(g_szSaveComment) - 1);
    return c.Next();
}

// Every value is read before any is stored, so a failed read leaves the calendar unchanged. The
// callers keep count within the three-value buffer: the date fills words 0 to 2, the weekday word
// 3, the time words 4 to 6.
const uint32_t* SetCalendar(CommandCursor& c, uint32_t first, uint32_t count) {
    int32_t values[3];
    for (uint32_t i = 0; i < count; ++i) values[i] = c.Value();
    if (!c.Ok()) return c.Reject();
    for (uint32_t i = 0; i < count; ++i) g_aiGameCalendar[first + i] = values[i];
    return c.Next();
}

const uint32_t* SetDate(CommandCursor& c) {
    return SetCalendar(c, 0, 3);
}
const uint32_t* SetWeekday(CommandCursor& c) {
    return SetCalendar(c, 3, 1);
}
const uint32_t* SetTime(CommandCursor& c) {
    return SetCalendar(c, 4, 3);
}

const uint32_t* SetInputHandler(CommandCursor& c) {
    const int32_t event = c.Value();
    const int32_t offset = c.Value();
    // Offset 0 skips the code check and is stored as it is. A nonzero offset outside the code ends
    // the script even when the event number is out of range; an out-of-range event is otherwise
    // ignored.
    if (!c.Ok()) return c.Reject();
    // A handler must lie in the code, or the input that fires it would jump outside.
    if (offset != 0 && ScriptAt(static_cast<uint32_t>(offset)) == nullptr) return nullptr;
    if (event >= 0 && uint32_t(event) < kInputHandlerEntries) {
        g_aInputHandlers[g_iLevel][event] = static_cast<uint32_t>(offset);
    }
    return c.Next();
}

// Pops frames until one names another level and resumes there with its mode, so calls made inside
// the current level go with it. Example: at level 2 with two call frames above the EnterLevel
// frame of level 1, three pops end at level 1 just after the EnterLevel. An empty stack just goes
// on.
const uint32_t* LeaveLevel(CommandCursor& c) {
    const uint32_t* position = c.Next();
    while (CallStackDepth() != 0) {
        uint32_t tag = 0, level = 0;
        const uint32_t offset = PopCallStack(&tag, &level);
        position = ResumeAtFrame(c, offset, tag, level);
        if (position == nullptr) return nullptr;
        if (level != g_iLevel) {
            g_iLevel = level;
            break;
        }
    }
    return position;
}

const uint32_t* PopFrames(CommandCursor& c) {
    const int32_t n = c.Value();
    if (!c.Ok()) return c.Reject();
    const uint32_t* position = c.Next();
    // Pops at most n frames (none when n is 0 or below) and resumes at the last one, with its
    // level and mode; it stops early when the stack runs dry.
    for (int32_t i = 0; i < n && CallStackDepth() != 0; ++i) {
        uint32_t tag = 0, level = 0;
        const uint32_t offset = PopCallStack(&tag, &level);
        position = ResumeAtFrame(c, offset, tag, level);
        if (position == nullptr) return nullptr;
        g_iLevel = level;
    }
    return position;
}

const uint32_t* ClearLevel(CommandCursor& c) {
    // Level 0 keeps its groups and objects. Otherwise the current level's button groups and
    // objects go, together with those of every level above it.
    if (g_iLevel != 0) {
        c.Host().DeleteButtonGroupsFromLevel(g_iLevel);
        c.Host().DeleteObjectsFromPriority(kLevelPriorityBand * g_iLevel);
    }
    return c.Next();
}

const uint32_t* EnterLevel(CommandCursor& c) {
    const int32_t offset = c.Value();
    if (!c.Ok()) return c.Reject();
    const uint32_t* target = ScriptAt(static_cast<uint32_t>(offset));
    // There are five levels; a sixth has no records to run on.
    if (target == nullptr || g_iLevel + 1 >= kScriptLevels) return nullptr;
    // The frame keeps the caller's wait mode and level so Return or LeaveLevel brings both back;
    // unlike Call, a failed push ends the script.
    if (!PushCallStack(ScriptOffsetOf(c.Next()), c.GameMode(), g_iLevel)) return nullptr;
    ++g_iLevel;
    c.GameMode() = WAIT_NONE;
    return target;
}

const uint32_t* ResetLevels(CommandCursor& c) {
    ScriptHost& host = c.Host();
    // Back to level 0 from any depth: the stack is emptied, everything above level 0 is deleted
    // (button groups from level 1, objects from priority 30), and the backlog state, script
    // timeline, button group 0 and choice list are dropped.
    ClearCallStack();
    if (g_iLevel != 0) {
        host.DeleteButtonGroupsFromLevel(1);
        host.DeleteObjectsFromPriority(kLevelPriorityBand);
    }
    g_iLevel = 0;
    c.GameMode() = WAIT_NONE;
    host.SetInBacklog(false);
    host.DeleteTimeline();
    host.DeleteButtonGroup(0);
    host.DeleteChoiceList();
    return c.Next();
}

const uint32_t* Random(CommandCursor& c) {
    const int32_t n = c.Value();
    if (!c.Ok()) return c.Reject();
    // No number lies below 0.
    g_iResult = n == 0 ? 0 : static_cast<int32_t>(GetRandom(static_cast<uint32_t>(n)));
    return c.Next();
}

const uint32_t* TimedClick(CommandCursor& c) {
    // Compared as a difference, so that a time set just before the clock wraps is not taken
    // as long past.
    if (static_cast<int32_t>(platform::TimeMs() - g_dwTimedClickTime) >= 0) {
        // Posted each time the command runs once the time is reached; the time is not cleared, so
        // a repeated run posts again.
        c.Host().PostToGameThread(GM_LBUTTONUP, 0, -1);
    }
    return c.Next();
}

const uint32_t* SetTimedClick(CommandCursor& c) {
    const int32_t ms = c.Value();
    if (!c.Ok()) return c.Reject();
    // The sum wraps past 2^32, which TimedClick's signed difference absorbs. Example: now
    // 4294967000 plus 500 gives 204; TimeMs minus 204 stays negative (-500 at first) until the
    // clock wraps round to 204.
    g_dwTimedClickTime = platform::TimeMs() + static_cast<uint32_t>(ms);
    return c.Next();
}

const uint32_t* Launch(CommandCursor& c) {
    // The file is a raw word while flag and now are evaluated. An unknown file name makes the
    // command do nothing.
    const uint32_t file = c.Raw();
    const int32_t flag = c.Value();
    const int32_t now = c.Value();
    if (!c.Ok()) return c.Reject();
    const char* name = GetFileName(static_cast<int32_t>(file));
    if (name == nullptr) return c.Next();
    ScriptHost& host = c.Host();
    // With now set, the program is stored, run through RunOnExit and the entry cleared, so nothing
    // is left for exit; otherwise it is stored for exit with the flag passed on.
    if (now != 0) {
        host.SetRunOnExit(name, false);
        host.RunOnExit();
        host.ClearRunOnExit();
    } else {
        host.SetRunOnExit(name, flag != 0);
    }
    return c.Next();
}

const uint32_t* ClearLaunch(CommandCursor& c) {
    c.Host().ClearRunOnExit();
    return c.Next();
}

// One instance per calendar word 0 to 6, each under its own code; word 7 has no getter.
template <uint32_t kIndex>
const uint32_t* GetCalendar(CommandCursor& c) {
    g_iResult = g_aiGameCalendar[kIndex];
    return c.Next();
}

const uint32_t* OpenFolder(CommandCursor& c) {
    // Both operands are raw words with no evaluation and no Ok check; the looked-up name and text
    // are handed on as they come.
    const uint32_t file = c.Raw();
    const uint32_t text = c.Raw();
    c.Host().OpenFolderInExplorer(GetFileName(static_cast<int32_t>(file)), GetTextData(text));
    return c.Next();
}

const uint32_t* OpenVolume(CommandCursor& c) {
    c.Host().OpenVolumeControl();
    return c.Next();
}

const uint32_t* CommentLength(CommandCursor& c) {
    // Bounded by the buffer, so the count is at most 256.
    g_iResult = static_cast<int32_t>(strnlen(g_szSaveComment, sizeof(g_szSaveComment)));
    return c.Next();
}

const uint32_t* StopwatchElapsed(CommandCursor& c) {
    const int32_t distance = c.Value();
    if (!c.Ok()) return c.Reject();
    // Reads the stopwatch of a level relative to the current one: distance -1 at level 2 reads
    // level 1. The sum is taken in 64 bits so no distance overflows it; an out-of-range level
    // leaves g_iResult unchanged, and the unsigned subtraction stays right across a clock wrap.
    const int64_t level = int64_t(g_iLevel) + distance;
    if (level >= 0 && level < kScriptLevels) {
        g_iResult = static_cast<int32_t>(platform::TimeMs() - g_adwStopwatch[level]);
    }
    return c.Next();
}

// Its length byte says 1, yet it takes the flags operand: two words in all.
const uint32_t* CancelHovers(CommandCursor& c) {
    const int32_t flags = c.Value();
    if (!c.Ok()) return c.Reject();
    ScriptHost& host = c.Host();
    if (flags & 1) host.ResetChoiceHighlight();
    if (flags & 2) host.ResetButtonHovers();
    if (flags & 4) host.CancelSliderHovers();
    return c.Next();
}

// Each code's low byte is the length byte the CancelHovers note speaks of, counting the code word:
// Jump's 02 is its code and its offset, SetDate's 04 the code and three values.
constexpr CommandRegistration kFlowControlCommands[] = {
    {0x01000001, End},
    {0x01000101, Halt},
    {0x01000202, Jump},
    {0x01000302, Call},
    {0x01000401, Return},
    {0x01000502, WaitTime},
    {0x01000602, WaitClick},
    {0x01000703, IfNot},
    {0x01000801, StopwatchStart},
    {0x01000901, Nop},
    {0x01000A02, WaitStopwatch},
    {0x01000B02, SetResult},
    {0x01000C03, SetSystemVar},
    {0x01000D02, SetComment},
    {0x01000E04, SetDate},
    {0x01000F03, SetInputHandler},
    {0x01001001, LeaveLevel},
    {0x01001102, PopFrames},
    {0x01001201, ClearLevel},
    {0x01001302, EnterLevel},
    {0x01001401, ResetLevels},
    {0x01001502, SetWeekday},
    {0x01001604, SetTime},
    {0x01001702, Random},
    {0x01001801, TimedClick},
    {0x01001902, SetTimedClick},
    {0x01001A04, Launch},
    {0x01001B01, ClearLaunch},
    {0x01001C01, GetCalendar<0>},
    {0x01001D01, GetCalendar<1>},
    {0x01001E01, GetCalendar<2>},
    {0x01001F01, GetCalendar<3>},
    {0x01002001, GetCalendar<4>},
    {0x01002101, GetCalendar<5>},
    {0x01002201, GetCalendar<6>},
    {0x01002303, OpenFolder},
    {0x01002401, OpenVolume},
    {0x01002501, CommentLength},
    {0x01002602, StopwatchElapsed},
    {0x01002701, CancelHovers},
};

}  // namespace

std::span<const CommandRegistration> FlowControlCommands() {
    // The span views this static table, so it stays valid for the life of the program.
    return kFlowControlCommands;
}

}  // namespace engine
