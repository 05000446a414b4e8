// The interpreter running an arithmetic loop: commands per second of ExecScriptCommand, beside
// the same loop through the plain dispatch (ExecScriptCommandPlain), and through the game
// thread's turns, as the player's game runs it.
#include <benchmark/benchmark.h>

#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using namespace testsupport;

// for (g0 = 0; g0 < n; ++g0) { g1 += g0; g3 = g1 * 3; g3 %= 7; x[g0 & 255] ^= ...
std::vector<uint8_t> ArithmeticLoop(int32_t iterations) {
    ScenarioAssembler code;
    code.Emit(0x02000103, {GameVar(0), Imm(0)})
        .Label("loop")
        .Emit(0x02000203, {GameVar(1), GameVar(0)})                       // g1 += g0
        .Emit(0x02000103, {GameVar(3), GameVar(1)})                       // g3 = g1
        .Emit(0x02000403, {GameVar(3), Imm(3)})                           // g3 *= 3
        .Emit(0x02000603, {GameVar(3), Imm(7)})                           // g3 %= 7
        .Emit(0x02000103, {GameVar(4), GameVar(0)})                       // g4 = g0
        .Emit(0x02000903, {GameVar(4), Imm(255)})                         // g4 &= 255
        .Emit(0x02001205, {ExtraVar(0), GameVar(4), GameVar(0), Imm(3)})  // x[g4] += g3
        .Emit(0x02000702, {GameVar(0)})                                   // ++g0
        .Emit(0x02000103, {GameVar(2), GameVar(0)})                       // g2 = g0
        .Emit(0x02010103, {GameVar(2), Imm(iterations)})                  // g2 = g2 < n
        .IfNot(GameVar(2), "done")
        .Jump("loop")
        .Label("done")
        .Halt();
    return code.Build();
}

using ExecCommand = const uint32_t* (*)(const uint32_t*, uint32_t*, uint32_t*);

// RunScript's loop with the dispatch to measure.
void RunLoop(benchmark::State& state, ExecCommand exec) {
    LoadScript(ArithmeticLoop(10000));
    uint64_t commands = 0;
    for (auto _ : state) {
        const uint32_t* ip = engine::GetScriptStart();
        uint32_t mode = 0, effects = 0;
        while (ip != nullptr && mode == 0) {
            ip = exec(ip, &mode, &effects);
            ++commands;
        }
        if (ip == nullptr) state.SkipWithError("the script failed");
        benchmark::DoNotOptimize(engine::g_aiExtraVar[0]);
    }
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

void BM_InterpreterArithmeticLoop(benchmark::State& state) {
    RunLoop(state, engine::ExecScriptCommand);
}
BENCHMARK(BM_InterpreterArithmeticLoop)->Unit(benchmark::kMillisecond);

void BM_InterpreterArithmeticLoop_PlainDispatch(benchmark::State& state) {
    RunLoop(state, engine::ExecScriptCommandPlain);
}
BENCHMARK(BM_InterpreterArithmeticLoop_PlainDispatch)->Unit(benchmark::kMillisecond);

// The game thread's services with nothing but the interpreter: its turns run the commands.
class InterpreterServices : public engine::GameServices {
public:
    bool IsControlHeld() override { return false; }
    bool ExecScriptCommand(engine::GameTurn& turn) override {
        ++commands;
        return engine::ExecNextCommand(turn);
    }
    uint64_t commands = 0;
};

void BM_InterpreterArithmeticLoop_GameThreadTurns(benchmark::State& state) {
    LoadScript(ArithmeticLoop(10000));
    InterpreterServices services;
    engine::SetGameServices(&services);
    for (auto _ : state) {
        engine::GameTurn turn;
        turn.ip = engine::ScriptOffsetOf(engine::GetScriptStart());
        while (turn.dwGameMode == engine::WAIT_NONE) engine::RunTurn(turn);
        if (turn.dwGameMode != engine::WAIT_HALT) state.SkipWithError("the script failed");
        benchmark::DoNotOptimize(engine::g_aiExtraVar[0]);
    }
    engine::SetGameServices(nullptr);
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(services.commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterArithmeticLoop_GameThreadTurns)->Unit(benchmark::kMillisecond);

}  // namespace
