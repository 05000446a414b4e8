/*
 * Runs the animation slots each frame. UpdateAnimations calls QueuePass, which starts slots and
 * switches to queued animation numbers, and then StepPass, which makes each running slot either
 * execute opcodes through kHandlers or step its timed command. A handler gets the slot number,
 * acts on the slot's object, moves ip past its words and says whether the slot executes another
 * opcode in the same frame. Every read of the program goes through ReadInstruction and
 * StreamOffsetInBlock, which keep ip and jump targets inside the slot's block.
 */
#include "effects/anime_interpreter.h"

#include <array>
#include <cstring>

#include "common/named_settings.h"
#include "common/player_settings.h"
#include "common/shared_helpers.h"
#include "effects/anime_image_edits.h"
#include "effects/anime_opcodes.h"
#include "effects/anime_services.h"
#include "effects/anime_timed_commands.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"

namespace engine {

namespace {

// What a slot does after an opcode: its turn ends, or it executes its next opcode at once.
enum class Turn { kEnds, kChains };

using OpcodeHandler = Turn (*)(uint32_t slot, const AnimeInstruction& op);

// No bounds check: callers pass numbers below kAnimSlots.
AnimationSlot& SlotAt(uint32_t slot) {
    return g_AnimSlots[slot];
}

void Advance(uint32_t slot, const AnimeInstruction& op) {
    // words counts the opcode word itself; for example, a 3-word opcode moves ip 12 bytes.
    SlotAt(slot).ip += size_t(op.words) * 4;
}

uint32_t ReadWord(const uint8_t* p) {
    uint32_t v;
    // memcpy allows an unaligned ip; the word is read in host byte order.
    std::memcpy(&v, p, 4);
    return v;
}

// The name in the object's name slot n; null for a slot outside the ten or an empty name.
const char* CellName(const AnimationSlot& s, int32_t n) {
    if (n < 0 || n >= kObjectCells) return nullptr;
    const char* name = GetObjectAnimName(s.object, n);
    return name && name[0] ? name : nullptr;
}

// End of a program (opcode 0), by the slot's number.
void EndProgram(uint32_t slot) {
    AnimationSlot& s = SlotAt(slot);
    // Copied first, so the owner calls below use the values the slot had when its program ended.
    void* const owner = s.owner;
    const uint32_t kind = s.owner_kind, item = s.item;
    AnimationOwnerCalls& owners = AnimationOwners();
    switch (s.number) {
        // A 3 or 6 with queued numbers waits for QueuePass; without a queue it restarts as number
        // 4 and sets the owner's item to state 1.
        case 3:
        case 6:
            if (s.queue_count != 0) {
                s.state = kSlotEnded;  // the queue pass switches it next frame
                return;
            }
            RestartSlot(slot, 4);
            if (owner && owners.set_item_state) owners.set_item_state(owner, kind, item, 1, 0);
            return;
        case 7:
            // Number 7 always restarts as number 4; which owner calls follow depends on the
            // owner's kind.
            RestartSlot(slot, 4);
            if (!owner) return;
            if (kind == kOwnerButton || kind == kOwnerScrollBar) {
                if (owners.set_decide_animation_done) owners.set_decide_animation_done(owner, kind);
                if (owners.set_item_state) owners.set_item_state(owner, kind, item, 1, 0);
                if (kind == kOwnerButton && owners.reset_hover) owners.reset_hover(owner);
            } else if (kind == kOwnerGraphicBrunch && owners.set_item_state) {
                owners.set_item_state(owner, kind, item, 1, 0);
            }
            return;
        default:
            // Every other number simply stops running.
            s.state = kSlotEnded;
            return;
    }
}

Turn OpEnd(uint32_t slot, const AnimeInstruction&) {
    EndProgram(slot);
    return Turn::kEnds;
}

Turn OpStop(uint32_t slot, const AnimeInstruction&) {
    StopSlot(slot);
    return Turn::kEnds;
}

// A jump outside the block ends the program where the jump stands.
Turn JumpTo(uint32_t slot, int32_t offset) {
    // Both the jump and the end close the turn, so a program that jumps back on itself executes
    // one jump per frame.
    const uint8_t* target = StreamOffsetInBlock(SlotAt(slot), offset);
    if (!target) {
        EndProgram(slot);
        return Turn::kEnds;
    }
    SlotAt(slot).ip = target;
    return Turn::kEnds;
}

Turn OpJump(uint32_t slot, const AnimeInstruction& op) {
    return JumpTo(slot, op.operands[0]);
}

Turn OpLoop(uint32_t slot, const AnimeInstruction&) {
    // The turn ends here too, so a loop runs once per frame at most.
    SlotAt(slot).ip = SlotAt(slot).loop_start;
    return Turn::kEnds;
}

Turn OpRandomJump(uint32_t slot, const AnimeInstruction& op) {
    // Unsigned compare: a negative percent always jumps.
    if (GetRandom(100) < uint32_t(op.operands[0])) return JumpTo(slot, op.operands[1]);
    Advance(slot, op);
    return Turn::kEnds;
}

Turn OpTimed(uint32_t slot, const AnimeInstruction& op) {
    // The command gets the opcode and its operands; ip moves past the opcode at once.
    StartTimedCommand(SlotAt(slot), op.opcode, op.operands);
    Advance(slot, op);
    return Turn::kEnds;
}

Turn CellCopy(uint32_t slot, const AnimeInstruction& op) {
    const int32_t* v = op.operands;
    // The graphics core keeps the copy inside both images and refuses other cells than the ten.
    CopyRectIntoObjectImage(SlotAt(slot).object, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    Advance(slot, op);
    return op.opcode == kAnmCellCopyChain ? Turn::kChains : Turn::kEnds;
}

Turn Parallel(uint32_t slot, const AnimeInstruction& op) {
    AnimationSlot& s = SlotAt(slot);
    // Starts another animation of the same number on the same object at the offset; a target
    // outside the block starts nothing, and the opcode is passed either way.
    if (const uint8_t* start = StreamOffsetInBlock(s, op.operands[0])) {
        StartAnimation(s.object, s.number, start);
    }
    Advance(slot, op);
    return op.opcode == kAnmParallelChain ? Turn::kChains : Turn::kEnds;
}

Turn Nothing(uint32_t slot, const AnimeInstruction& op) {
    Advance(slot, op);
    return Turn::kEnds;
}

Turn Sprite(uint32_t slot, const AnimeInstruction& op) {
    AnimationSlot& s = SlotAt(slot);
    if (const char* name = CellName(s, op.operands[0])) {
        AddChildObject(s.object, name, uint32_t(op.operands[1]));
    }
    Advance(slot, op);
    return op.opcode == kAnmSpriteChain ? Turn::kChains : Turn::kEnds;
}

Turn Sound(uint32_t slot, const AnimeInstruction& op) {
    const AnimationSoundCalls& sounds = AnimationSounds();
    if (const char* name = CellName(SlotAt(slot), op.operands[0]); name && sounds.load_se) {
        const int32_t id = sounds.load_se(name, -1, -1);
        // A sound that did not load is not played: a negative id would name every slot.
        if (id >= 0 && sounds.play_se) sounds.play_se(id, false);
    }
    Advance(slot, op);
    return Turn::kEnds;
}

// A voice whose volume comes from its named setting: none when that is 0.
Turn VoiceWithNamedVolume(uint32_t slot, const AnimeInstruction& op) {
    const AnimationSoundCalls& sounds = AnimationSounds();
    if (const char* name = CellName(SlotAt(slot), op.operands[0]); name && sounds.play_lv) {
        int32_t second = 0;
        // The setting gives the volume and fills second, which play_lv receives with the name.
        const uint32_t volume = uint32_t(GetNamedSettingByPrefix(name, &second));
        if (volume != 0) sounds.play_lv(name, -1, second, ScaledVoiceVolume(volume));
    }
    Advance(slot, op);
    return Turn::kEnds;
}

Turn Voice(uint32_t slot, const AnimeInstruction& op) {
    const AnimationSoundCalls& sounds = AnimationSounds();
    if (const char* name = CellName(SlotAt(slot), op.operands[0]); name && sounds.play_lv) {
        sounds.play_lv(name, -1, -2, g_dwAnimVoiceVolume);
    }
    Advance(slot, op);
    return Turn::kEnds;
}

Turn Music(uint32_t slot, const AnimeInstruction& op) {
    const AnimationSoundCalls& sounds = AnimationSounds();
    if (const char* name = CellName(SlotAt(slot), op.operands[0])) {
        // Loading and crossfade happen only for a name that exists; operands[1] non-zero is passed
        // as true.
        if (sounds.load_bgm) sounds.load_bgm(name, op.operands[1] != 0);
        if (sounds.crossfade_bgm) sounds.crossfade_bgm(op.operands[2]);
    }
    Advance(slot, op);
    return Turn::kEnds;
}

Turn DeleteSelf(uint32_t slot, const AnimeInstruction& op) {
    GraphicObject* object = SlotAt(slot).object;
    // A child is only marked for deletion, a top-level object is deleted at once; Advance touches
    // only the slot.
    if (object->parent) {
        MarkObjectDeleted(object);
    } else {
        DeleteObject(object);
    }
    Advance(slot, op);
    return Turn::kEnds;
}

Turn DeleteChildren(uint32_t slot, const AnimeInstruction& op) {
    MarkChildrenDeleted(SlotAt(slot).object);
    Advance(slot, op);
    return op.opcode == kAnmDeleteChildrenChain ? Turn::kChains : Turn::kEnds;
}

Turn Show(uint32_t slot, const AnimeInstruction& op) {
    SetObjectShowBits(SlotAt(slot).object, uint32_t(op.operands[0]), 1);
    Advance(slot, op);
    return Turn::kEnds;
}

Turn SourceOffset(uint32_t slot, const AnimeInstruction& op) {
    SetObjectSourceOffset(SlotAt(slot).object, op.operands[0], op.operands[1], 1);
    Advance(slot, op);
    return Turn::kEnds;
}

Turn WaitShown(uint32_t slot, const AnimeInstruction& op) {
    constexpr uint32_t kShown = kShowObject | kShowPriority;
    // ip moves on only once both bits are set, so the opcode is read again every frame until then.
    if ((SlotAt(slot).object->live.show_bits & kShown) == kShown) Advance(slot, op);
    return Turn::kEnds;
}

Turn Compose(uint32_t slot, const AnimeInstruction& op) {
    const int32_t* v = op.operands;
    ComposeCellIntoObjectImage(SlotAt(slot).object, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                               uint32_t(v[7]));
    Advance(slot, op);
    return op.opcode == kAnmComposeChain ? Turn::kChains : Turn::kEnds;
}

Turn Detach(uint32_t slot, const AnimeInstruction& op) {
    DetachObjectFromParent(SlotAt(slot).object, uint32_t(op.operands[0]));
    Advance(slot, op);
    return Turn::kEnds;
}

Turn Rest(uint32_t slot, const AnimeInstruction& op) {
    // StepPass clears kAnmRest on the next frame without executing anything, so the slot skips one
    // frame.
    SlotAt(slot).running = kAnmRest;
    Advance(slot, op);
    return Turn::kEnds;
}

// Each flag sets its group at once, absolutely, in this order; flag 2 moves only without 1.
Turn KeyFrame(uint32_t slot, const AnimeInstruction& op) {
    GraphicObject* o = SlotAt(slot).object;
    // The values follow the flags word; for example, flags 3 sets the position from v[0] and v[1]
    // and skips the move.
    const int32_t* v = op.operands + 1;
    const uint32_t flags = uint32_t(op.operands[0]);
    if (flags & 1) {
        SetObjectPosition(o, float(v[0]), float(v[1]), 0);
    } else if (flags & 2) {
        MoveObjectBy(o, float(v[0]), float(v[1]), 0);
    }
    if (flags & 4) SetObjectZoomXY(o, float(v[2]), float(v[3]), 0);
    if (flags & 8) SetObjectRotationXYZ(o, float(v[4]), float(v[5]), float(v[6]), 0);
    if (flags & 16) SetObjectAlpha(o, v[7], 0);
    if (flags & 32) SetObjectTint(o, v[8], v[9], v[10], 0);
    if (flags & 64) SetObjectSourceOffset(o, v[11], v[12], 0);
    Advance(slot, op);
    return Turn::kEnds;
}

// An opcode the engine does not know: the slot reads it again every frame.
Turn Unknown(uint32_t, const AnimeInstruction&) {
    // ip is not moved.
    return Turn::kEnds;
}

// Indexed by opcode number 0 to kAnmLastNumberedOpcode; the chaining variants share their plain
// handler, which tests the opcode to return kChains.
constexpr std::array<OpcodeHandler, kAnmLastNumberedOpcode + 1> kHandlers = {
    OpEnd,                 // 0
    OpStop,                // 1
    OpJump,                // 2
    OpLoop,                // 3
    OpRandomJump,          // 4
    OpTimed,               // 5 wait
    CellCopy,              // 6
    OpTimed,               // 7 move
    OpTimed,               // 8 zoom
    OpTimed,               // 9 rotate
    Parallel,              // 10
    Nothing,               // 11
    OpTimed,               // 12 alpha
    OpTimed,               // 13 speed and acceleration
    OpTimed,               // 14 orbit
    Sprite,                // 15
    Sound,                 // 16
    VoiceWithNamedVolume,  // 17
    Nothing,               // 18
    DeleteSelf,            // 19
    Nothing,               // 20
    Nothing,               // 21
    DeleteChildren,        // 22
    Show,                  // 23
    CellCopy,              // 24 chains
    OpTimed,               // 25 rotate x, y, z
    SourceOffset,          // 26
    WaitShown,             // 27
    Sprite,                // 28 chains
    Parallel,              // 29 chains
    OpTimed,               // 30 vibrate
    OpTimed,               // 31 move with a start speed
    OpTimed,               // 32 arc
    OpTimed,               // 33 zoom by area
    OpTimed,               // 34 zoom x
    OpTimed,               // 35 zoom y
    OpTimed,               // 36 quadratic Bezier
    OpTimed,               // 37 cubic Bezier
    OpTimed,               // 38 tint
    OpTimed,               // 39 zoom x and y
    Voice,                 // 40
    Compose,               // 41
    Compose,               // 42 chains
    OpTimed,               // 43 quake
    OpTimed,               // 44 yield
    OpTimed,               // 45 source rectangle
    Music,                 // 46
    DeleteChildren,        // 47 chains
    OpTimed,               // 48 move by a divisor
    Detach,                // 49
};

OpcodeHandler HandlerOf(uint32_t opcode) {
    // kAnmRest and kAnmKeyFrame lie past the table's range.
    if (opcode <= kAnmLastNumberedOpcode) return kHandlers[opcode];
    if (opcode == kAnmRest) return Rest;
    if (opcode == kAnmKeyFrame) return KeyFrame;
    return Unknown;
}

// The slot's opcodes for this frame: one, or a chain.
void ExecuteOpcodes(uint32_t slot) {
    for (;;) {
        AnimeInstruction op;
        // ip null, outside the block or too close to its end all end the program as opcode 0
        // would.
        if (!ReadInstruction(SlotAt(slot), &op)) {
            EndProgram(slot);
            return;
        }
        // Another opcode runs in the same frame only when the handler chains and the slot is still
        // running, so a chained stop or end closes the frame.
        const Turn turn = HandlerOf(op.opcode)(slot, op);
        // Chaining opcodes always move the instruction pointer on, so a chain ends within the
        // block.
        if (turn != Turn::kChains || SlotAt(slot).state != kSlotRunning) return;
    }
}

// The numbers whose queued successor may start at once; 3 only after its program ended, which
// EndProgram marks when a queue is waiting.
bool PlaysQueueSwitchedNumber(const AnimationSlot& s) {
    switch (s.number) {
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
            return true;
        case 3:
            return s.state == kSlotEnded;
        default:
            return false;
    }
}

void QueuePass() {
    for (uint32_t i = 0; i < uint32_t(kAnimSlots); ++i) {
        AnimationSlot& s = g_AnimSlots[i];
        // Starting slots that have a program become running before the queue step.
        if (s.state == kSlotStarting && s.ip) s.state = kSlotRunning;
        if (s.queue_count == 0 || !PlaysQueueSwitchedNumber(s)) continue;
        const uint32_t next = s.queue[0];
        // Pops the front: every later word moves left one, and the last is zeroed.
        std::memmove(s.queue, s.queue + 1, sizeof(s.queue) - sizeof(s.queue[0]));
        s.queue[kAnimQueueWords - 1] = 0;
        --s.queue_count;
        RestartSlot(i, next);
        // A number without a stream leaves the slot starting: there is nothing to run.
        if (s.ip) s.state = kSlotRunning;
    }
}

void StepPass(uint32_t now) {
    for (uint32_t i = 0; i < uint32_t(kAnimSlots); ++i) {
        AnimationSlot& s = g_AnimSlots[i];
        // Slots not running, and suspended ones, are skipped altogether.
        if (s.state != kSlotRunning || (s.running & kRunningSuspended)) continue;
        if (s.running == kAnmRest) {
            s.running = 0;
        } else if (s.running == 0) {
            ExecuteOpcodes(i);
        } else {
            StepTimedCommand(s, now);
        }
    }
}

}  // namespace

bool ReadInstruction(const AnimationSlot& s, AnimeInstruction* out) {
    const uint8_t* ip = s.ip;
    // ip must lie inside [block_begin, block_end) with a whole word left.
    if (!ip || ip < s.block_begin || ip >= s.block_end || size_t(s.block_end - ip) < 4) {
        return false;
    }
    out->opcode = ReadWord(ip);
    out->words = AnimeOpcodeWords(out->opcode);
    // An unknown opcode's word count of 0 passes this test and reads no operands.
    if (size_t(s.block_end - ip) < size_t(out->words) * 4) return false;
    // Zeroed, so operands past the opcode's words read 0.
    std::memset(out->operands, 0, sizeof(out->operands));
    for (uint32_t k = 1; k < out->words; ++k) {
        // Operand k - 1 is word k; word 0 is the opcode.
        out->operands[k - 1] = int32_t(ReadWord(ip + 4 * k));
    }
    return true;
}

const uint8_t* StreamOffsetInBlock(const AnimationSlot& s, int32_t offset) {
    if (!s.stream || !s.block_begin) return nullptr;
    // The offset counts from the stream's start, with its low two bits cleared. For example, a
    // stream at block + 16 with offset 10 lands on block + 24, and offset -6 becomes -8, landing
    // on block + 8.
    const int64_t at = int64_t(s.stream - s.block_begin) + (int64_t(offset) & ~int64_t(3));
    // The target needs a whole word inside the block.
    if (at < 0 || at + 4 > int64_t(s.block_end - s.block_begin)) return nullptr;
    return s.block_begin + at;
}

uint32_t UpdateAnimations() {
    const uint32_t now = platform::TimeMs();
    // While paused, no slot starts, switches or steps.
    if (g_bAnimPaused) return 0;
    QueuePass();
    StepPass(now);
    return 0;
}

bool AnimationsMoving() {
    if (g_bAnimPaused) return false;
    for (const AnimationSlot& s : g_AnimSlots) {
        // The same conditions QueuePass and StepPass act on.
        const bool queued = s.queue_count != 0 && PlaysQueueSwitchedNumber(s);
        const bool starts = s.state == kSlotStarting && s.ip;
        const bool runs = s.state == kSlotRunning && !(s.running & kRunningSuspended);
        if (queued || starts || runs) return true;
    }
    return false;
}

}  // namespace engine
