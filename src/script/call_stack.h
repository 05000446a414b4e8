// The call stack of return frames and the stack of variable snapshots.
//
// A frame is (return offset, tag, level): the byte offset from the image start to continue at,
// the wait mode to restore and the script level to restore. At most 255 frames and 255
// snapshots are kept.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kMaxCallDepth = 255;
inline constexpr uint32_t kMaxVarSnapshots = 255;
inline constexpr uint32_t kVarSnapshotBytes = 8000;

struct CallFrame {
    uint32_t offset = 0;
    uint32_t tag = 0;
    uint32_t level = 0;
};

bool InitCallStack();
void FreeCallStack();
// Empties the call stack and drops every snapshot.
void ClearCallStack();

// False, with nothing changed, when 255 frames are in use.
bool PushCallStack(uint32_t offset, uint32_t tag, uint32_t level);
// The newest frame's offset, with its tag and level stored through the pointers; the frame is
// zeroed and removed. 0, with nothing stored, on an empty stack.
uint32_t PopCallStack(uint32_t* tag, uint32_t* level);
// Gives the newest frame tagged `old_tag` the tag `new_tag`; false when there is none.
bool ReplaceCallStackTag(uint32_t old_tag, uint32_t new_tag);

uint32_t CallStackDepth();
// Frame i, oldest first (i below the depth), for the saved-game writer and tests.
CallFrame CallStackFrame(uint32_t index);

// A copy of bank 1, 2 or 3 on the snapshot stack; false when the stack is full or the kind
// names no bank.
bool PushVariables(int32_t kind);
// The newest snapshot copied into the bank named by `kind` (whatever bank it was taken of),
// then dropped. Another kind drops it without restoring and gives false; an empty stack gives
// false.
bool PopVariables(int32_t kind);
// A snapshot of kVarSnapshotBytes bytes as a saved game stored it, pushed whole; false when
// the stack is full.
bool PushVarSnapshot(const uint8_t* bytes);
uint32_t VarSnapshotCount();
// Snapshot i (oldest first): kVarSnapshotBytes bytes.
const uint8_t* VarSnapshot(uint32_t index);

}  // namespace engine
