// The interpreter: one call executes one command of the scenario code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "script/script_host.h"
#include "script/variables.h"

namespace engine {

// Executes the command at ip and returns the position of the next one, or null when the
// script cannot go on (a word of length 0 that names no command, an operand of invalid kind,
// a command cut off by the end of the file, a target outside the code, a full call stack where
// the command needs a frame): the caller then ends the game. Commands set the wait mode through
// dwGameMode and the running-effect bits through dwEffectMode.
const uint32_t* ExecScriptCommand(const uint32_t* ip, uint32_t* dwGameMode, uint32_t* dwEffectMode);

// The same through the dispatch as it was first written (the code's bounds asked from the
// script data, the table found through its first-use guard): the reference the dispatch
// above is compared with, command by command, on the scenario fuzz corpus.
const uint32_t* ExecScriptCommandPlain(const uint32_t* ip, uint32_t* dwGameMode,
                                       uint32_t* dwEffectMode);

namespace interpreter_detail {
// Tests: where the kinds of the operands read are recorded; null when nobody asks.
extern std::string* g_operandTrace;
void TraceOperand(char kind);
}  // namespace interpreter_detail

// The operands of the command being executed, read in the order they are stored.
class CommandCursor {
public:
    CommandCursor(const uint32_t* command, uint32_t length, uint32_t* game_mode,
                  uint32_t* effect_mode);

    // The next operand word as stored.
    uint32_t Raw() {
        if (interpreter_detail::g_operandTrace != nullptr) [[unlikely]] {
            interpreter_detail::TraceOperand('r');
        }
        return *position_++;
    }
    // The next operand resolved through the banks. An invalid kind or an index outside its
    // bank gives 0 and marks the command as failed; read all operands before acting on them.
    int32_t Value() {
        if (interpreter_detail::g_operandTrace != nullptr) [[unlikely]] {
            interpreter_detail::TraceOperand('v');
        }
        int32_t value = 0;
        const OperandStatus status = GetOperand(*position_++, &value);
        if (status == OperandStatus::kOk) [[likely]]
            return value;
        return Failed(status);
    }
    bool Ok() const { return status_ == kOk; }
    // The next value operand's word, left for the caller to resolve (the arithmetic commands
    // resolve their operands in an order of their own).
    uint32_t ValueWord() {
        if (interpreter_detail::g_operandTrace != nullptr) [[unlikely]] {
            interpreter_detail::TraceOperand('v');
        }
        return *position_++;
    }
    // A slider's target: the word as stored for a variable slider (raw), else resolved.
    uint32_t SliderTarget(bool raw);

    // The position after the operands read so far: where a command that does not jump goes on.
    const uint32_t* Next() const { return position_; }
    // What a failed command of a family that tests its operands' kinds returns: null after an
    // invalid kind, else the position after the command (an index outside its bank makes the
    // command do nothing). The families that do not test the kind go on with Next().
    const uint32_t* Reject() const;

    uint32_t& GameMode() { return *game_mode_; }
    uint32_t& EffectMode() { return *effect_mode_; }
    ScriptHost& Host() { return CurrentScriptHost(); }

private:
    enum Status { kOk, kIndexOutOfRange, kInvalidKind };

    // Marks the command as failed by an operand; gives 0, the value a failed operand reads as.
    int32_t Failed(OperandStatus status);

    const uint32_t* command_;
    const uint32_t* position_;
    uint32_t length_;
    uint32_t* game_mode_;
    uint32_t* effect_mode_;
    Status status_ = kOk;
};

using CommandHandler = const uint32_t* (*)(CommandCursor& cursor);

// One line of a command family's registration table.
struct CommandRegistration {
    uint32_t word;
    CommandHandler handler;
};

// The registration tables of the families built so far.
std::span<const CommandRegistration> FlowControlCommands();
std::span<const CommandRegistration> VariableCommands();
std::span<const CommandRegistration> SettingsCommands();
std::span<const CommandRegistration> SkipAutoCommands();
std::span<const CommandRegistration> ClockCommands();
std::span<const CommandRegistration> SpriteCommands();
std::span<const CommandRegistration> SoundCommands();
std::span<const CommandRegistration> ControlCommands();
std::span<const CommandRegistration> TrackCommands();
std::span<const CommandRegistration> MessageCommands();
std::span<const CommandRegistration> TextBoxCommands();
std::span<const CommandRegistration> WindowGraphicsCommands();
std::span<const CommandRegistration> BacklogCommands();
std::span<const CommandRegistration> EffectCommands();
std::span<const CommandRegistration> ParticleCommands();
std::span<const CommandRegistration> MovieCommands();
std::span<const CommandRegistration> SaveCommands();
std::span<const CommandRegistration> SceneCommands();

// True when the dispatch runs a handler for the word (false for words skipped by length).
bool HasCommandHandler(uint32_t word);

// Tests: records the kind of every operand read ('v' or 'r') into *trace; null stops it.
void SetOperandTraceForTesting(std::string* trace);

}  // namespace engine
