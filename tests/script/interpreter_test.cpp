/*
 * Tests of the interpreter, which runs one command per call to ExecScriptCommand on scenarios
 * built by ScenarioAssembler and loaded with LoadScript. Each command returns the next position,
 * or nullptr when the script must end. The tests check that unknown, cut-off or badly typed words
 * end the script before any effect or are stepped over whole. They cover jumps, calls, input
 * handlers and levels through the shared call stack, and waits and stopwatches kept per level
 * against a fake clock placed near its wrap. The fast dispatch is compared step for step with
 * ExecScriptCommandPlain through the scenario fuzz run, and each fuzz input must start without the
 * button groups left by the one before.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/shared_helpers.h"
#include "platform/os/arith.h"
#include "platform/os/fake_clock.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/flow_control.h"
#include "script/game_messages.h"
#include "script/interpreter.h"
#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/fuzz_scenario_input.h"
#include "support/scenario_assembler.h"
#include "support/scenario_fuzz_run.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::GameVar;
using testsupport::Imm;
using testsupport::Operand;
using testsupport::RunScript;
using testsupport::ScenarioAssembler;

// The fixture's host records each host call as a string. The clock starts 256 ms before the 32-bit
// counter wraps, so any wait or stopwatch longer than that is measured across the wrap.
struct InterpreterTest : ::testing::Test {
    testsupport::RecordingScriptHost host;
    platform::ScopedFakeClock clock{0xFFFFFF00u};  // near the wrap

    // One command from the first position.
    const uint32_t* Step(uint32_t* mode) {
        // The effects output is dropped here. Tests that check it call ExecScriptCommand
        // themselves.
        uint32_t effects = 0;
        return ExecScriptCommand(GetScriptStart(), mode, &effects);
    }
};

TEST_F(InterpreterTest, WordsWithoutHandlersAreSteppedOverByTheirTrueLength) {
    ScenarioAssembler code;
    // The unknown word is followed by two words that look like invalid operands. The dispatch must
    // skip them as part of the unknown word and not read them as commands.
    code.Words({0x7F123403, 0x50000000, 0x50000000})  // no such command, length 3
        .Emit(0x04020408, {1, 2, 3, 4, 5, 6, 7, 8})
        .Emit(0x80030B14, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0})
        .Emit(0x01000B02, {Imm(42)})
        .Halt();
    testsupport::LoadScript(code.Build());
    const testsupport::RunResult run = RunScript();
    ASSERT_NE(run.ip, nullptr);
    EXPECT_EQ(run.mode, WAIT_HALT);
    // 42 shows that the result command after the skipped words was read from its right start.
    EXPECT_EQ(g_iResult, 42);
    // There are five steps: the unknown word, the two handled commands, the result command and
    // HALT. So each was taken as one command.
    EXPECT_EQ(run.steps, 5u);
}

TEST_F(InterpreterTest, WordsThatCannotBeSteppedOverEndTheScript) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
    } cases[] = {
        {"length 0", {0x7F000000}},
        {"length past the image", {0x7F0000FF}},
        {"known command cut off by the end of the data", {0x80030B15, 1, 2}},
        // The END word stored behind the file is not an operand: g[0] must not become it.
        {"assignment cut off before its source", {0x02000103, GameVar(0)}},
        {"result command cut off before its value", {0x01000B02}},
        {"unknown word running over the END word", {0x7F000003, 0}},
    };
    // Each case is a script of only these words. The first step must give nullptr and leave the
    // mode, g[0] and the result as they were.
    for (const Case& c : cases) {
        ScenarioAssembler code;
        // Words are emitted one at a time, so the assembler adds no length of its own.
        for (uint32_t w : c.words) code.Words({w});
        // The last command is placed at the very end: no END word of ours behind it.
        testsupport::LoadScript(code.Build());
        uint32_t mode = 0;
        EXPECT_EQ(Step(&mode), nullptr) << c.name;
        EXPECT_EQ(mode, 0u) << c.name;
        EXPECT_EQ(g_aiGameVar[0], 0) << c.name;
        EXPECT_EQ(g_iResult, 0) << c.name;
    }
    // The END word behind the file is a command of its own: a file whose last command is
    // whole runs into it.
    testsupport::LoadScript(ScenarioAssembler().Emit(0x02000103, {GameVar(0), Imm(4)}).Build());
    const testsupport::RunResult run = RunScript();
    EXPECT_EQ(run.mode, WAIT_END);
    // The END word after the file ran as a command. The run stops one word past it with WAIT_END.
    EXPECT_EQ(run.ip, ScriptEndWord() + 1);
    EXPECT_EQ(g_aiGameVar[0], 4);
    uint32_t mode = 0, effects = 0;
    // The image base lies in the header, before the code. The image limit lies past the END word.
    // Neither is a place a command may start.
    EXPECT_EQ(ExecScriptCommand(ScriptImageBase(), &mode, &effects), nullptr);  // the header
    EXPECT_EQ(ExecScriptCommand(ScriptImageLimit(), &mode, &effects), nullptr);
}

TEST_F(InterpreterTest, JumpsOnlyToPositionsInTheCode) {
    ScenarioAssembler code;
    code.Jump("here").Emit(0x01000B02, {Imm(1)}).Label("here").Halt();
    testsupport::LoadScript(code.Build());
    // Two steps, the jump and HALT, with the result still 0, so the jump went over the result
    // command.
    EXPECT_EQ(RunScript().steps, 2u);
    EXPECT_EQ(g_iResult, 0);

    // Only 32, the first position of the code, is accepted. Every other target, in the header, off
    // that position or far past the end, ends the script.
    for (uint32_t target : {32u, 0u, 16u, 33u, 0x10000u}) {
        testsupport::LoadScript(ScenarioAssembler().Emit(0x01000202, {target}).Halt().Build());
        uint32_t mode = 0;
        const uint32_t* next = Step(&mode);
        EXPECT_EQ(next, target == 32 ? GetScriptStart() : nullptr) << target;
        testsupport::LoadScript(ScenarioAssembler().Emit(0x01000302, {target}).Halt().Build());
        EXPECT_EQ(Step(&mode), target == 32 ? GetScriptStart() : nullptr) << target;
        // The call command pushes its return frame only when its target is accepted.
        EXPECT_EQ(CallStackDepth(), target == 32 ? 1u : 0u);
    }
    // A frame that does not point into the code (a damaged saved game) ends the script too.
    testsupport::LoadScript(ScenarioAssembler().Return().Build());
    // 0x10000 lies past this one-word script, so RETURN to that frame has no code to land on.
    PushCallStack(0x10000, 0, 0);
    uint32_t mode = 0;
    EXPECT_EQ(Step(&mode), nullptr);
}

TEST_F(InterpreterTest, IfNotJumpsOnZeroOnly) {
    // -1 counts as true like 1. Only an exact 0 takes the jump past the result command.
    for (int32_t condition : {0, 1, -1}) {
        ScenarioAssembler code;
        code.IfNot(Imm(condition), "skip").Emit(0x01000B02, {Imm(5)}).Label("skip").Halt();
        testsupport::LoadScript(code.Build());
        g_iResult = 0;
        RunScript();
        EXPECT_EQ(g_iResult, condition == 0 ? 0 : 5) << condition;
    }
    // 0x50000000 is the invalid operand kind used throughout these tests. As a condition it ends
    // the script before any jump.
    testsupport::LoadScript(ScenarioAssembler().IfNot(0x50000000, "x").Label("x").Halt().Build());
    uint32_t mode = 0;
    EXPECT_EQ(Step(&mode), nullptr);
}

TEST_F(InterpreterTest, CallAndReturn) {
    ScenarioAssembler code;
    code.Call("sub").Emit(0x01000B02, {Imm(7)}).Halt();
    code.Label("sub").Emit(0x02000103, {GameVar(0), Imm(3)}).Return();
    testsupport::LoadScript(code.Build());
    const testsupport::RunResult run = RunScript();
    EXPECT_EQ(run.mode, WAIT_HALT);
    EXPECT_EQ(g_aiGameVar[0], 3);
    EXPECT_EQ(g_iResult, 7);
    EXPECT_EQ(CallStackDepth(), 0u);

    // With 255 frames the call is skipped and the stack stays as it was.
    testsupport::LoadScript(code.Build());
    // The stack is filled to kMaxCallDepth, 255 frames, before the call runs.
    for (uint32_t i = 0; i < kMaxCallDepth; ++i) PushCallStack(32, 0, 0);
    uint32_t mode = 0;
    // The call is skipped as two words, its command and its target, and nothing is pushed.
    EXPECT_EQ(Step(&mode), GetScriptStart() + 2);
    EXPECT_EQ(CallStackDepth(), 255u);

    // RETURN with no frame has nowhere to go.
    testsupport::LoadScript(ScenarioAssembler().Return().Build());
    // On an empty stack, RETURN ends the script.
    EXPECT_EQ(Step(&mode), nullptr);
}

// What the game thread does with an input handler: push the interrupted position and wait
// mode, run the handler, and RETURN brings the wait back.
TEST_F(InterpreterTest, InputHandlerPushAndReturnRestoreTheWait) {
    ScenarioAssembler code;
    // 0x01000602 is the click wait; the run stops in WAIT_CLICK at it. after_wait is the HALT
    // behind it.
    code.SetInputHandler(kHandlerRightClick, "menu").Emit(0x01000602, {Imm(0)});
    const uint32_t after_wait = code.Offset();
    code.Halt();
    code.Label("menu").Emit(0x01000B02, {Imm(9)}).Return();
    testsupport::LoadScript(code.Build());

    testsupport::RunResult run = RunScript();
    ASSERT_EQ(run.mode, WAIT_CLICK);
    ASSERT_EQ(run.offset, after_wait);

    // A nonzero offset means a handler is bound for this event.
    const uint32_t handler = GetInputHandler(GM_RBUTTONUP, 0, 0, 1);
    ASSERT_NE(handler, 0u);
    // The game thread's part is done by hand here: the interrupted offset and mode go in the
    // frame. The handler's RETURN pops the frame, so the run reports that wait again.
    ASSERT_TRUE(PushCallStack(run.offset, run.mode, g_iLevel));
    run = RunScript(100, ScriptAt(handler), WAIT_NONE);
    EXPECT_EQ(g_iResult, 9);
    EXPECT_EQ(run.mode, WAIT_CLICK);
    EXPECT_EQ(run.offset, after_wait);
}

TEST_F(InterpreterTest, InputHandlerTargetsAreChecked) {
    struct Case {
        uint32_t event;
        uint32_t offset;
        bool goes_on;
    } cases[] = {{3, 32, true}, {14, 32, true}, {0, 0, true}, {3, 6, false}, {3, 0x10000, false}};
    for (const Case& c : cases) {
        testsupport::LoadScript(
            ScenarioAssembler().Emit(0x01000F03, {Imm(c.event), Imm(c.offset)}).Halt().Build());
        uint32_t mode = 0;
        EXPECT_EQ(Step(&mode) != nullptr, c.goes_on) << c.event << " " << c.offset;
        // Only events below kInputHandlerEntries have a slot in the table to check.
        if (c.goes_on && c.event < kInputHandlerEntries) {
            EXPECT_EQ(g_aInputHandlers[0][c.event], c.offset);
        }
    }
}

TEST_F(InterpreterTest, EnterAndLeaveLevels) {
    ScenarioAssembler code;
    code.EnterLevel("menu");
    const uint32_t after_enter = code.Offset();
    code.Halt();
    code.Label("menu").Call("inner").Halt();
    // This leave command runs with the call frame of "inner" on top of the enter frame.
    code.Label("inner").Emit(0x01001001);  // leave level from inside a call of the level
    testsupport::LoadScript(code.Build());
    // Starting at level 2, the enter command must raise it to 3.
    g_iLevel = 2;

    uint32_t mode = WAIT_NONE, effects = 0;
    const uint32_t* ip = ExecScriptCommand(GetScriptStart(), &mode, &effects);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(g_iLevel, 3u);
    EXPECT_EQ(mode, WAIT_NONE);
    EXPECT_EQ(CallStackDepth(), 1u);
    testsupport::RunResult run = RunScript(100, ip, mode);
    // Leaving unwinds both the call frame and the enter frame. It returns to level 2 and to the
    // HALT behind the enter command.
    EXPECT_EQ(g_iLevel, 2u);
    EXPECT_EQ(run.mode, WAIT_HALT);  // the HALT right after the enter command ran
    // offset is the position after the HALT that ran, one 4-byte word past after_enter.
    EXPECT_EQ(run.offset, after_enter + 4);
    EXPECT_EQ(CallStackDepth(), 0u);

    // The frame of the enter command restores the caller's wait mode.
    testsupport::LoadScript(code.Build());
    g_iLevel = 2;
    // The caller's mode is saved as the enter frame's tag. The leave brings it back in place of
    // the handler's WAIT_NONE.
    mode = WAIT_CLICK;
    ip = ExecScriptCommand(GetScriptStart(), &mode, &effects);
    EXPECT_EQ(CallStackFrame(0).tag, WAIT_CLICK);
    run = RunScript(100, ip, WAIT_NONE);
    EXPECT_EQ(run.mode, WAIT_CLICK);

    // There is no sixth level, and a full stack cannot take the frame.
    testsupport::LoadScript(code.Build());
    // From level 4 the enter would reach a sixth level. Levels run from 0 to 4, so the script
    // ends.
    g_iLevel = 4;
    EXPECT_EQ(ExecScriptCommand(GetScriptStart(), &mode, &effects), nullptr);
    testsupport::LoadScript(code.Build());
    // A full stack also ends the script, as it has no room for the enter frame.
    for (uint32_t i = 0; i < kMaxCallDepth; ++i) PushCallStack(32, 0, 0);
    EXPECT_EQ(ExecScriptCommand(GetScriptStart(), &mode, &effects), nullptr);
}

TEST_F(InterpreterTest, PopFramesStopsAtTheBottom) {
    ScenarioAssembler code;
    code.Emit(0x01001102, {Imm(3)}).Halt();
    const uint32_t older = code.Offset();
    code.Emit(0x01000B02, {Imm(1)}).Halt();
    const uint32_t newer = code.Offset();
    code.Halt();
    testsupport::LoadScript(code.Build());
    // Each frame carries an offset, a wait mode and a level. Popping restores all three.
    PushCallStack(older, WAIT_TIME, 1);
    PushCallStack(newer, WAIT_CLICK, 2);
    uint32_t mode = 0;
    // Popping 3 frames with only 2 on the stack stops at the bottom. It resumes at the oldest
    // frame, with WAIT_TIME and level 1.
    EXPECT_EQ(Step(&mode), ScriptAt(older));
    EXPECT_EQ(mode, WAIT_TIME);
    EXPECT_EQ(g_iLevel, 1u);
    EXPECT_EQ(CallStackDepth(), 0u);

    testsupport::LoadScript(ScenarioAssembler().Emit(0x01001102, {Imm(0)}).Halt().Build());
    PushCallStack(32, 0, 0);
    // Popping 0 frames goes on to the next command and leaves the frame in place.
    EXPECT_EQ(Step(&mode), GetScriptStart() + 2);
    EXPECT_EQ(CallStackDepth(), 1u);
}

TEST_F(InterpreterTest, WaitsRecordTheirStartAndLengthAtTheLevel) {
    ScenarioAssembler code;
    // The commands are a time wait of 500 ms, a click wait of g[1] ms and a stopwatch wait of 70
    // ms.
    code.Emit(0x01000502, {Imm(500)}).Emit(0x01000602, {GameVar(1)}).Emit(0x01000A02, {Imm(70)});
    testsupport::LoadScript(code.End().Build());
    g_iLevel = 1;
    g_aiGameVar[1] = 250;
    host.click_mark_file = 3;
    // These times are set away from the wrap so the recorded starts are plain numbers.
    clock->Set(1000);
    uint32_t mode = 0, effects = 0;
    const uint32_t* ip = ExecScriptCommand(GetScriptStart(), &mode, &effects);
    EXPECT_EQ(mode, WAIT_TIME);
    EXPECT_EQ(g_adwWaitStart[1], 1000u);
    EXPECT_EQ(g_adwWaitLength[1], 500u);
    clock->Set(2000);
    ip = ExecScriptCommand(ip, &mode, &effects);
    EXPECT_EQ(mode, WAIT_CLICK);
    EXPECT_EQ(g_adwWaitStart[1], 2000u);
    // The click wait takes its length from a variable, here 250, and records it like a time wait.
    EXPECT_EQ(g_adwWaitLength[1], 250u);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ReloadClickMark 1"});
    ExecScriptCommand(ip, &mode, &effects);
    EXPECT_EQ(mode, WAIT_STOPWATCH);
    EXPECT_EQ(g_adwWaitLength[1], 70u);
    // Every wait wrote the slots of level 1 only. Level 0's start is untouched.
    EXPECT_EQ(g_adwWaitStart[0], 0u);
}

TEST_F(InterpreterTest, StopwatchMeasuresAcrossTheClockWrap) {
    ScenarioAssembler code;
    // The commands are a stopwatch reset, then two reads. The operand of a read is relative to the
    // current level: 0 is this level, -1 the one below.
    code.Emit(0x01000801).Emit(0x01002602, {Imm(0)}).Emit(0x01002602, {Imm(-1)}).Halt();
    testsupport::LoadScript(code.Build());
    g_iLevel = 1;
    g_adwStopwatch[0] = 0xFFFFFF00u - 10;
    uint32_t mode = 0, effects = 0;
    // The reset stores the clock 0xFFFFFF00 in level 1's stopwatch.
    const uint32_t* ip = ExecScriptCommand(GetScriptStart(), &mode, &effects);
    clock->Advance(0x200);
    ip = ExecScriptCommand(ip, &mode, &effects);
    // The clock is now 0x100 after the wrap. 0x100 - 0xFFFFFF00 in 32-bit arithmetic is 0x200.
    EXPECT_EQ(g_iResult, 0x200);
    ExecScriptCommand(ip, &mode, &effects);
    // Level 0 started 10 ms earlier, at 0xFFFFFF00 - 10. 0x100 minus that is 0x20A.
    EXPECT_EQ(g_iResult, 0x20A);  // the level below

    // A level beyond 0 to 4 does nothing.
    testsupport::LoadScript(ScenarioAssembler().Emit(0x01002602, {Imm(5)}).Halt().Build());
    g_iResult = -7;
    EXPECT_NE(Step(&mode), nullptr);
    EXPECT_EQ(g_iResult, -7);
}

TEST_F(InterpreterTest, TimedClickPostsOnceItsTimeHasCome) {
    ScenarioAssembler code;
    code.Emit(0x01001902, {Imm(0x200)}).Label("tick").Emit(0x01001801).Halt();
    testsupport::LoadScript(code.Build());
    uint32_t mode = 0, effects = 0;
    const uint32_t* tick = ExecScriptCommand(GetScriptStart(), &mode, &effects);
    // 0xFFFFFF00 + 0x200 wraps to 0x100.
    EXPECT_EQ(g_dwTimedClickTime, 0x100u);  // set past the wrap
    ExecScriptCommand(tick, &mode, &effects);
    // A plain comparison would see 0xFFFFFF00 >= 0x100 and post too early. The check must use the
    // wrapped difference.
    EXPECT_TRUE(host.calls.empty()) << "not before its time, though the clock reads higher";
    clock->Advance(0x1FF);
    ExecScriptCommand(tick, &mode, &effects);
    EXPECT_TRUE(host.calls.empty());
    clock->Advance(1);
    ExecScriptCommand(tick, &mode, &effects);
    // Once the time is reached, each later tick posts again: two ticks, two clicks.
    ExecScriptCommand(tick, &mode, &effects);
    const std::string click = "Post " + std::to_string(GM_LBUTTONUP) + " 0 -1";
    EXPECT_EQ(host.calls, (std::vector<std::string>{click, click}));
}

TEST_F(InterpreterTest, ClearAndResetLevels) {
    testsupport::LoadScript(ScenarioAssembler().Emit(0x01001201).Halt().Build());
    uint32_t mode = 0;
    Step(&mode);
    // At level 0, 0x01001201 has nothing above the base level to clear.
    EXPECT_TRUE(host.calls.empty()) << "nothing to clear at level 0";
    g_iLevel = 1;
    Step(&mode);
    // At level 1 it clears the button groups of that level and the objects from priority 30.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"DeleteButtonGroupsFromLevel 1",
                                                    "DeleteObjectsFromPriority 30"}));

    testsupport::LoadScript(ScenarioAssembler().Emit(0x01001401).Halt().Build());
    host.calls.clear();
    g_iLevel = 3;
    // One frame and one variable snapshot are left on purpose, so the reset must drop them both.
    PushCallStack(32, 1, 2);
    PushVariables(1);
    mode = WAIT_CLICK;
    // The reset is one word long; the step moves one word on.
    EXPECT_EQ(Step(&mode), GetScriptStart() + 1);
    EXPECT_EQ(g_iLevel, 0u);
    EXPECT_EQ(mode, WAIT_NONE);
    EXPECT_EQ(CallStackDepth(), 0u);
    EXPECT_EQ(VarSnapshotCount(), 0u);
    // Even from level 3 the reset clears the groups from level 1 up. Then it clears the backlog
    // mark, the timeline, group 0 and the choice list.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{
                  "DeleteButtonGroupsFromLevel 1", "DeleteObjectsFromPriority 30", "SetInBacklog 0",
                  "DeleteTimeline", "DeleteButtonGroup 0", "DeleteChoiceList"}));
}

TEST_F(InterpreterTest, CommentIsCopiedAndBounded) {
    testsupport::TextDataWriter text;
    const uint32_t short_text = text.Add("\x82\xa0 note");
    const uint32_t long_text = text.Add(std::string(300, 'x'));
    ScenarioAssembler code;
    code.Emit(0x01000D02, {short_text})
        .Emit(0x01002501)
        .Emit(0x01000D02, {long_text})
        .Emit(0x01002501)
        .Emit(0x01000D02, {0})
        .Emit(0x01002501)
        .Emit(0x01000D02, {0xFFFFFF})
        .Emit(0x01002501)
        .Halt();
    testsupport::LoadScript(code.Build(), testsupport::FileNameTableWriter().Build(),
                            text.BuildPlain());
    uint32_t mode = 0, effects = 0;
    const uint32_t* ip = GetScriptStart();
    // 7 is the two bytes before " note" plus its five. 300 characters are capped at 255. Text
    // offsets 0 and 0xFFFFFF give a length of 0.
    const int32_t expected[] = {7, 255, 0, 0};
    for (int32_t length : expected) {
        // Each turn runs two commands: the comment set, then the length query into g_iResult.
        ip = ExecScriptCommand(ExecScriptCommand(ip, &mode, &effects), &mode, &effects);
        EXPECT_EQ(g_iResult, length);
    }
}

TEST_F(InterpreterTest, CalendarResultAndSystemVariables) {
    ScenarioAssembler code;
    code.Emit(0x01000E04, {Imm(2011), Imm(4), Imm(1)})
        .Emit(0x01001502, {Imm(3)})
        .Emit(0x01001604, {Imm(13), Imm(5), Imm(9)})
        .Emit(0x01001E01)
        .Emit(0x02000103, {GameVar(0), 0x40000000})
        .Emit(0x01002201)
        .Emit(0x01000C03, {Imm(1999), Imm(-5)})
        .Emit(0x01000C03, {Imm(2000), Imm(-5)})  // outside the bank: nothing
        .Halt();
    testsupport::LoadScript(code.Build());
    RunScript();
    EXPECT_EQ(g_aiGameCalendar[0], 2011);
    EXPECT_EQ(g_aiGameCalendar[3], 3);
    EXPECT_EQ(g_aiGameCalendar[6], 9);
    EXPECT_EQ(g_aiGameVar[0], 1);
    EXPECT_EQ(g_iResult, 9);
    EXPECT_EQ(g_aiSystemVar[1999], -5);
}

TEST_F(InterpreterTest, RandomLaunchFolderAndHovers) {
    testsupport::FileNameTableWriter names;
    const uint32_t program = names.Add("next.exe");
    testsupport::TextDataWriter text;
    const uint32_t sub = text.Add("manual");
    ScenarioAssembler code;
    code.Emit(0x01001702, {Imm(6)})
        .Emit(0x01001A04, {program, Imm(1), Imm(0)})
        .Emit(0x01001A04, {program, Imm(0), Imm(1)})
        .Emit(0x01001A04, {7, Imm(0), Imm(1)})  // no such file: nothing
        .Emit(0x01001B01)
        .Emit(0x01002303, {program, sub})
        .Emit(0x01002401)
        .Emit(0x01002701, {Imm(5)})
        .Halt();
    testsupport::LoadScript(code.Build(), names.Build(), text.BuildPlain());
    // The number the shared generator gives for the same clock and call count.
    ResetRandomCounter();
    platform::CrtRandReset();
    const int32_t expected = static_cast<int32_t>(GetRandom(6));
    ResetRandomCounter();
    platform::CrtRandReset();
    RunScript();
    EXPECT_EQ(g_iResult, expected);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "SetRunOnExit next.exe 1", "SetRunOnExit next.exe 0", "RunOnExit",
                              "ClearRunOnExit", "ClearRunOnExit", "OpenFolder next.exe manual",
                              "OpenVolumeControl", "ResetChoiceHighlight", "CancelSliderHovers"}));

    // No number lies below 0: the result is 0.
    testsupport::LoadScript(ScenarioAssembler().Emit(0x01001702, {Imm(0)}).Halt().Build());
    g_iResult = 3;
    // A range of 0 gives 0 and overwrites the earlier 3.
    RunScript();
    EXPECT_EQ(g_iResult, 0);
}

TEST_F(InterpreterTest, InvalidOperandKindsEndTheScriptBeforeAnyEffect) {
    const std::vector<std::vector<uint32_t>> commands = {
        {0x01000502, 0x50000000}, {0x01000E04, Imm(1), Imm(2), 0x60000000},
        {0x01001302, 0x50000000}, {0x01001A04, 1, Imm(0), 0x50000000},
        {0x01002701, 0xF0000000},
    };
    // Each entry is one command with an invalid kind among its operands. The kind is checked
    // before any part of the command acts.
    for (const auto& command : commands) {
        ScenarioAssembler code;
        for (uint32_t w : command) code.Words({w});
        testsupport::LoadScript(code.Halt().Build());
        uint32_t mode = 0;
        EXPECT_EQ(Step(&mode), nullptr) << std::hex << command[0];
        EXPECT_EQ(mode, 0u);
        // The calendar is checked because one entry is the calendar command with its last operand
        // invalid.
        EXPECT_EQ(g_aiGameCalendar[0], 0);
        EXPECT_TRUE(host.calls.empty());
    }
}

// Every command that resolves an operand, run with one of its value operands of an invalid kind
// at a time, the others valid: the families that test the kind end the script whichever operand
// it is; the others (text boxes, messages, the message window, sprites, scenes, tracks,
// effects, particles, sound and movies) go on after the command, which does nothing. Three
// words of those families test the kind all the same.
TEST_F(InterpreterTest, AnInvalidOperandKindEndsTheScriptOnlyInTheFamiliesThatTestIt) {
    // Families are the high 16 bits of the command word.
    const std::set<uint32_t> testing_families = {
        0x0010, 0x0020, 0x0030, 0x0040,  // settings, skip and auto, clock
        0x0100,                          // flow control
        0x0101, 0x0102, 0x0104,          // choices, button groups, sliders
        0x0103,                          // saved games
        0x0200, 0x0201, 0x0202,          // variables
        0x8003,                          // backlog
    };
    const std::set<uint32_t> testing_words = {
        0x05020403, 0x05020404,  // the voice volume table
        0x80020402,              // the message window's button group slot
    };
    uint32_t commands = 0;
    uint32_t cases = 0;
    for (const OpcodeInfo& info : AllOpcodes()) {
        const std::string kinds = info.operands;
        // Only commands with a handler and at least one value operand ('v') are tried.
        if (!HasCommandHandler(info.word) || kinds.find('v') == std::string::npos) continue;
        const bool tests_kind =
            testing_families.count(info.word >> 16) != 0 || testing_words.count(info.word) != 0;
        ++commands;
        for (size_t invalid = 0; invalid < kinds.size(); ++invalid) {
            if (kinds[invalid] != 'v') continue;
            ++cases;
            ScenarioAssembler code;
            code.Words({info.word});
            for (size_t i = 0; i < kinds.size(); ++i) {
                // Raw words 0, valid values immediate 0.
                code.Words({i == invalid ? 0x50000000u : kinds[i] == 'r' ? 0u : Imm(0)});
            }
            testsupport::LoadScript(code.Halt().Build());
            uint32_t mode = 0;
            uint32_t effects = 0;
            const uint32_t* next = ExecScriptCommand(GetScriptStart(), &mode, &effects);
            const std::string what = std::string(info.mnemonic) + " operand " +
                                     std::to_string(invalid + 1) + " of " +
                                     std::to_string(kinds.size());
            if (tests_kind) {
                EXPECT_EQ(next, nullptr) << what;
            } else {
                // In families that do not test the kind, the command is passed over by its true
                // length with no effect.
                EXPECT_EQ(next, GetScriptStart() + info.true_length) << what;
            }
            EXPECT_EQ(mode, 0u) << what;
            EXPECT_EQ(effects, 0u) << what;
            EXPECT_TRUE(host.calls.empty()) << what;
        }
    }
    // These counts pin the opcode table. A command or value operand added or removed changes them.
    EXPECT_EQ(commands, 283u) << "commands with a value operand";
    EXPECT_EQ(cases, 853u) << "value operands";
}

}  // namespace

// The dispatch against its plain version (the code's bounds asked from the script data, the
// table behind its first-use guard): scenarios that loop, step over unknown words, end on
// damaged words and operands, and jump, call and change levels run alike through both.
TEST(InterpreterDispatch, RunsAsItsPlainVersion) {
    ScenarioAssembler loop;
    loop.Emit(0x02000103, {GameVar(0), Imm(0)})
        .Label("loop")
        .Emit(0x02000203, {GameVar(1), GameVar(0)})
        .Emit(0x02000403, {GameVar(1), Imm(3)})
        .Emit(0x02000603, {GameVar(1), Imm(7)})
        .Emit(0x02001205, {testsupport::ExtraVar(0), GameVar(0), GameVar(1), Imm(3)})
        .Emit(0x02000702, {GameVar(0)})
        .Emit(0x02000103, {GameVar(2), GameVar(0)})
        .Emit(0x02010103, {GameVar(2), Imm(50)})
        .IfNot(GameVar(2), "done")
        .Jump("loop")
        .Label("done")
        .Halt()
        .Emit(0x01000B02, {Imm(9)})
        .End();
    ScenarioAssembler unknown;
    unknown.Words({0x7F123403, 0x50000000, 0x50000000})
        .Emit(0x80000202, {0, Imm(100)})
        .Emit(0x04020408, {1, 2, 3, 4, 5, 6, 7, 8})
        .Emit(0x01000B02, {Imm(42)})
        .Words({0x7F000000});
    ScenarioAssembler badOperand;
    badOperand.Emit(0x01000B02, {Imm(1)}).Emit(0x02000203, {GameVar(0), 0x50000000}).End();
    ScenarioAssembler outOfBank;
    outOfBank.Emit(0x02000103, {GameVar(5000), Imm(1)})
        .Emit(0x01000B02, {GameVar(-1)})
        .Emit(0x02000103, {GameVar(1), Imm(2)})
        .End();
    ScenarioAssembler flow;
    flow.Call("sub")
        .EnterLevel("level")
        .Emit(0x01000B02, {Imm(7)})
        .Emit(0x01000202, {0x10000u})
        .Label("sub")
        .Emit(0x02000103, {GameVar(3), Imm(3)})
        .Return()
        .Label("level")
        .Emit(0x02000103, {GameVar(4), Imm(4)})
        .Emit(0x01001001)
        .Halt();
    ScenarioAssembler cut;
    cut.Emit(0x02000103, {GameVar(0), Imm(1)}).Words({0x80030B15, 1, 2});

    // Each scenario is packed as a fuzz input and run once through each dispatch. The step count
    // and the hash of the run's trace must agree.
    for (const ScenarioAssembler* code : {&loop, &unknown, &badOperand, &outOfBank, &flow, &cut}) {
        testsupport::ScenarioFuzzFiles files;
        files.scenario = code->Build();
        files.file_names = testsupport::FileNameTableWriter().Build();
        files.text = testsupport::TextDataWriter().BuildScrambled();
        const std::vector<uint8_t> input = testsupport::PackScenarioFuzzInput(files);
        const testsupport::ScenarioRunTrace plain =
            testsupport::RunScenarioFuzzInput(input.data(), input.size(), ExecScriptCommandPlain);
        const testsupport::ScenarioRunTrace fast =
            testsupport::RunScenarioFuzzInput(input.data(), input.size(), ExecScriptCommand);
        ASSERT_TRUE(plain.loaded);
        // More than one step, so the comparison goes beyond the first command.
        EXPECT_GT(plain.steps, 1);
        EXPECT_EQ(fast.steps, plain.steps);
        EXPECT_EQ(fast.hash, plain.hash);
    }

    // Positions outside the code, and no code at all.
    testsupport::RecordingScriptHost host;
    testsupport::LoadScript(loop.Build());
    uint32_t mode = 0, effects = 0;
    // nullptr, the header, one past END and the image limit must give the same answer in both
    // dispatches.
    for (const uint32_t* ip : {static_cast<const uint32_t*>(nullptr), ScriptImageBase(),
                               ScriptEndWord() + 1, ScriptImageLimit()}) {
        EXPECT_EQ(ExecScriptCommand(ip, &mode, &effects),
                  ExecScriptCommandPlain(ip, &mode, &effects));
    }
    const uint32_t* start = GetScriptStart();
    // After the data is freed, the old start pointer no longer names code, and both dispatches
    // end.
    FreeScriptData();
    EXPECT_EQ(ExecScriptCommand(start, &mode, &effects), nullptr);
    EXPECT_EQ(ExecScriptCommandPlain(start, &mode, &effects), nullptr);
}

// The scenario fuzz run starts every input as a game starts: a button group that one input made
// is gone for the next, so that no input's run (nor its time: a later input renewing 32 groups
// on every command) depends on what ran before it in the same process.
TEST(ScenarioFuzzRun, EachInputStartsWithoutTheControlsOfTheInputBefore) {
    // The first creates group 5 from two operands. The second asks whether group 5 exists.
    constexpr uint32_t kNewMaskedGroup = 0x01020603, kGroupExists = 0x01020802;
    const auto pack = [](ScenarioAssembler& code) {
        testsupport::ScenarioFuzzFiles files;
        files.scenario = code.Build();
        files.file_names = testsupport::FileNameTableWriter().Build();
        files.text = testsupport::TextDataWriter().BuildScrambled();
        return testsupport::PackScenarioFuzzInput(files);
    };
    const auto run = [](const std::vector<uint8_t>& input) {
        return testsupport::RunScenarioFuzzInput(input.data(), input.size(), ExecScriptCommand);
    };
    ScenarioAssembler make;
    make.Emit(kNewMaskedGroup, {Imm(5), 0}).End();
    ScenarioAssembler ask;
    ask.Emit(kGroupExists, {Imm(5)}).End();
    ScenarioAssembler make_and_ask;
    make_and_ask.Emit(kNewMaskedGroup, {Imm(5), 0}).Emit(kGroupExists, {Imm(5)}).End();

    const testsupport::ScenarioRunTrace alone = run(pack(ask));
    const testsupport::ScenarioRunTrace seen = run(pack(make_and_ask));
    ASSERT_TRUE(alone.loaded);
    ASSERT_TRUE(seen.loaded);
    // Asking with the group present changes the hash. Without that, the last check could not tell
    // the two cases apart.
    ASSERT_NE(seen.hash, alone.hash);  // the trace tells a group that is there from none

    run(pack(make));
    // The run of "make" left no group 5 behind once it ended.
    EXPECT_EQ(ButtonGroupAt(5), nullptr);
    const testsupport::ScenarioRunTrace after = run(pack(ask));
    // A later input that only asks must trace exactly as it does in a fresh process.
    EXPECT_EQ(after.hash, alone.hash);
}
