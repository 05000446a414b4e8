/*
 * Keeps two stacks of fixed capacity in file-scope state: a call stack of three parallel arrays
 * (offset, tag, level) indexed by a depth counter, and a vector of separately owned 8000-byte
 * variable snapshots. Each push checks capacity before writing and reports false instead of
 * growing, and each pop removes what it returns. InitCallStack, FreeCallStack and ClearCallStack
 * all reset both stacks; only InitCallStack also reserves room for the maximum number of
 * snapshots.
 */
#include "script/call_stack.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "script/variables.h"

namespace engine {
namespace {

// Index 255 of each array is never used: the stack holds at most 255 frames.
struct CallStack {
    std::array<uint32_t, 256> offsets{};
    std::array<uint32_t, 256> tags{};
    std::array<uint32_t, 256> levels{};
    uint32_t depth = 0;
};

using Snapshot = std::array<uint8_t, kVarSnapshotBytes>;

CallStack g_callStack;
std::vector<std::unique_ptr<Snapshot>> g_varSnapshots;

// Banks 1 and 2 fill a snapshot exactly; bank 3 is only 1024 bytes, so its snapshot carries 6976
// zero bytes after its data.
static_assert(sizeof(g_aiGameVar) == kVarSnapshotBytes);
static_assert(sizeof(g_aiSystemVar) == kVarSnapshotBytes);
static_assert(sizeof(g_aiExtraVar) == 1024);

// The bank a snapshot kind names, with its size in bytes.
bool BankOfKind(int32_t kind, void** bank, size_t* bytes) {
    switch (kind) {
        case 1:
            *bank = g_aiGameVar;
            *bytes = sizeof(g_aiGameVar);
            return true;
        case 2:
            *bank = g_aiSystemVar;
            *bytes = sizeof(g_aiSystemVar);
            return true;
        case 3:
            *bank = g_aiExtraVar;
            *bytes = sizeof(g_aiExtraVar);
            return true;
        // Any other kind leaves bank and bytes unwritten, so every caller must test the result
        // before using them.
        default:
            return false;
    }
}

}  // namespace

bool InitCallStack() {
    g_callStack = CallStack{};
    g_varSnapshots.clear();
    g_varSnapshots.reserve(kMaxVarSnapshots);
    return true;
}

void FreeCallStack() {
    g_callStack = CallStack{};
    g_varSnapshots.clear();
}

void ClearCallStack() {
    FreeCallStack();
}

bool PushCallStack(uint32_t offset, uint32_t tag, uint32_t level) {
    // Tested before the increment, so a full stack keeps its depth and frames unchanged.
    if (g_callStack.depth >= kMaxCallDepth) return false;
    const uint32_t i = g_callStack.depth++;
    g_callStack.offsets[i] = offset;
    g_callStack.tags[i] = tag;
    g_callStack.levels[i] = level;
    return true;
}

uint32_t PopCallStack(uint32_t* tag, uint32_t* level) {
    if (g_callStack.depth == 0) return 0;
    const uint32_t i = --g_callStack.depth;
    const uint32_t offset = g_callStack.offsets[i];
    *tag = g_callStack.tags[i];
    *level = g_callStack.levels[i];
    // The popped slot is cleared, so nothing of a removed frame stays above the depth.
    g_callStack.offsets[i] = g_callStack.tags[i] = g_callStack.levels[i] = 0;
    return offset;
}

bool ReplaceCallStackTag(uint32_t old_tag, uint32_t new_tag) {
    // Walks from depth-1 down to 0; the post-decrement in the condition ends the loop before i
    // wraps. With tags A, B, A only index 2 changes.
    for (uint32_t i = g_callStack.depth; i-- > 0;) {
        if (g_callStack.tags[i] == old_tag) {
            g_callStack.tags[i] = new_tag;
            return true;
        }
    }
    return false;
}

uint32_t CallStackDepth() {
    return g_callStack.depth;
}

CallFrame CallStackFrame(uint32_t index) {
    if (index >= g_callStack.depth) return CallFrame{};
    return CallFrame{g_callStack.offsets[index], g_callStack.tags[index],
                     g_callStack.levels[index]};
}

bool PushVariables(int32_t kind) {
    void* bank;
    size_t bytes;
    if (g_varSnapshots.size() >= kMaxVarSnapshots || !BankOfKind(kind, &bank, &bytes)) {
        return false;
    }
    auto snapshot = std::make_unique<Snapshot>();
    // Zero-filled first because the copy below may be shorter than the snapshot, as bank 3's 1024
    // bytes are.
    snapshot->fill(0);
    std::memcpy(snapshot->data(), bank, bytes);
    g_varSnapshots.push_back(std::move(snapshot));
    return true;
}

bool PopVariables(int32_t kind) {
    if (g_varSnapshots.empty()) return false;
    std::unique_ptr<Snapshot> snapshot = std::move(g_varSnapshots.back());
    g_varSnapshots.pop_back();
    void* bank;
    size_t bytes;
    if (!BankOfKind(kind, &bank, &bytes)) return false;
    // The copy uses the target bank's size. A bank 3 snapshot restored into bank 1 therefore
    // writes all 8000 bytes, its zero tail included.
    std::memcpy(bank, snapshot->data(), bytes);
    return true;
}

bool PushVarSnapshot(const uint8_t* bytes) {
    if (g_varSnapshots.size() >= kMaxVarSnapshots) return false;
    auto snapshot = std::make_unique<Snapshot>();
    // The caller's buffer must hold kVarSnapshotBytes bytes; no shorter copy is possible here.
    std::memcpy(snapshot->data(), bytes, kVarSnapshotBytes);
    g_varSnapshots.push_back(std::move(snapshot));
    return true;
}

uint32_t VarSnapshotCount() {
    return static_cast<uint32_t>(g_varSnapshots.size());
}

const uint8_t* VarSnapshot(uint32_t index) {
    if (index >= g_varSnapshots.size()) return nullptr;
    // Each snapshot is its own heap array, so the pointer stays valid when the vector grows, until
    // that snapshot is popped or the stacks are reset.
    return g_varSnapshots[index]->data();
}

}  // namespace engine
