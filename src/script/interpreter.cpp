#include "script/interpreter.h"

#include <array>
#include <atomic>

#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/variables.h"

namespace engine {
namespace {

// Every family whose commands are built registers here.
std::span<const CommandRegistration> (*const kFamilies[])() = {
    FlowControlCommands, VariableCommands, SettingsCommands, SkipAutoCommands,
    ClockCommands,       SpriteCommands,   SoundCommands,    ControlCommands,
    TrackCommands,       MessageCommands,  TextBoxCommands,  WindowGraphicsCommands,
    BacklogCommands,     EffectCommands,   MovieCommands,    SaveCommands,
    ParticleCommands,    SceneCommands,
};

// The dispatch: an open-addressed hash over the 398 words, built once. Each slot holds the
// word's true length and its handler (null for words whose family is not built: they are
// stepped over).
struct DispatchSlot {
    uint32_t word = 0;
    uint32_t length = 0;  // 0 = empty slot
    CommandHandler handler = nullptr;
};

constexpr uint32_t kDispatchBits = 11;
constexpr uint32_t kDispatchSize = 1u << kDispatchBits;

uint32_t DispatchHash(uint32_t word) {
    return (word * 0x9E3779B1u) >> (32 - kDispatchBits);
}

class DispatchTable {
public:
    DispatchTable() {
        for (const OpcodeInfo& info : AllOpcodes()) Slot(info.word) = {info.word, info.true_length};
        for (auto family : kFamilies) {
            for (const CommandRegistration& entry : family()) {
                DispatchSlot& slot = Slot(entry.word);
                // A registration for a word the table does not know is a build mistake; it
                // stays unreachable rather than guessing its length.
                if (slot.length != 0) slot.handler = entry.handler;
            }
        }
    }

    const DispatchSlot* Find(uint32_t word) const {
        for (uint32_t i = DispatchHash(word);; i = (i + 1) & (kDispatchSize - 1)) {
            const DispatchSlot& slot = slots_[i];
            if (slot.length == 0) return nullptr;
            if (slot.word == word) return &slot;
        }
    }

private:
    DispatchSlot& Slot(uint32_t word) {
        for (uint32_t i = DispatchHash(word);; i = (i + 1) & (kDispatchSize - 1)) {
            DispatchSlot& slot = slots_[i];
            if (slot.length == 0 || slot.word == word) {
                slot.word = word;
                return slot;
            }
        }
    }

    std::array<DispatchSlot, kDispatchSize> slots_{};
};

// The table as first reached: through the guard of a local static.
const DispatchTable& Dispatch() {
    static const DispatchTable table;
    return table;
}

// The same table without the guard's call on every command: its address, once it is made.
std::atomic<const DispatchTable*> g_dispatch{nullptr};

[[gnu::noinline]] const DispatchTable& FirstDispatch() {
    const DispatchTable& table = Dispatch();
    g_dispatch.store(&table, std::memory_order_release);
    return table;
}

inline const DispatchTable& FastDispatch() {
    if (const DispatchTable* table = g_dispatch.load(std::memory_order_acquire)) [[likely]] {
        return *table;
    }
    return FirstDispatch();
}

// One command, given the code's first command and END word and the dispatch table.
[[gnu::always_inline]] inline const uint32_t* RunCommand(const uint32_t* ip, const uint32_t* start,
                                                         const uint32_t* end_word,
                                                         const DispatchTable& dispatch,
                                                         uint32_t* dwGameMode,
                                                         uint32_t* dwEffectMode) {
    if (ip == nullptr || start == nullptr || ip < start || ip > end_word) return nullptr;

    // A command takes only words of the file; the END word stored behind the file is a
    // command of its own. A command cut off by the end of the file would otherwise read that
    // END word and the zeros after it as operands: it fails like an invalid operand, before
    // any effect, and the game ends.
    const uint32_t word = *ip;
    const uint32_t room = ip == end_word ? 1 : static_cast<uint32_t>(end_word - ip);
    if (const DispatchSlot* slot = dispatch.Find(word)) [[likely]] {
        if (slot->length > room) return nullptr;
        if (slot->handler == nullptr) return ip + slot->length;
        CommandCursor cursor(ip, slot->length, dwGameMode, dwEffectMode);
        return slot->handler(cursor);
    }
    // A word that names no command is stepped over by its length byte.
    const uint32_t length = LengthByte(word);
    if (length == 0 || length > room) return nullptr;
    return ip + length;
}

}  // namespace

namespace interpreter_detail {

std::string* g_operandTrace = nullptr;

void TraceOperand(char kind) {
    g_operandTrace->push_back(kind);
}

}  // namespace interpreter_detail

CommandCursor::CommandCursor(const uint32_t* command, uint32_t length, uint32_t* game_mode,
                             uint32_t* effect_mode)
    : command_(command),
      position_(command + 1),
      length_(length),
      game_mode_(game_mode),
      effect_mode_(effect_mode) {}

int32_t CommandCursor::Failed(OperandStatus status) {
    if (status == OperandStatus::kInvalidKind) {
        status_ = kInvalidKind;
    } else if (status_ == kOk) {
        status_ = kIndexOutOfRange;
    }
    return 0;
}

uint32_t CommandCursor::SliderTarget(bool raw) {
    std::string* trace = interpreter_detail::g_operandTrace;
    interpreter_detail::g_operandTrace = nullptr;
    const uint32_t word = raw ? Raw() : static_cast<uint32_t>(Value());
    interpreter_detail::g_operandTrace = trace;
    if (trace != nullptr) interpreter_detail::TraceOperand('t');
    return word;
}

const uint32_t* CommandCursor::Reject() const {
    return status_ == kInvalidKind ? nullptr : command_ + length_;
}

const uint32_t* ExecScriptCommand(const uint32_t* ip, uint32_t* dwGameMode,
                                  uint32_t* dwEffectMode) {
    const ScriptCodeBounds& code = g_scriptCodeBounds;
    return RunCommand(ip, code.start, code.end_word, FastDispatch(), dwGameMode, dwEffectMode);
}

const uint32_t* ExecScriptCommandPlain(const uint32_t* ip, uint32_t* dwGameMode,
                                       uint32_t* dwEffectMode) {
    return RunCommand(ip, GetScriptStart(), ScriptEndWord(), Dispatch(), dwGameMode, dwEffectMode);
}

bool HasCommandHandler(uint32_t word) {
    const DispatchSlot* slot = Dispatch().Find(word);
    return slot != nullptr && slot->handler != nullptr;
}

void SetOperandTraceForTesting(std::string* trace) {
    interpreter_detail::g_operandTrace = trace;
}

}  // namespace engine
