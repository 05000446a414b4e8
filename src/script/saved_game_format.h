// The saved-game file: the save image of a save point written byte for byte. Its sections, in
// order: the sizes G and T, the objects' block (G bytes), the text boxes' block (T bytes), the
// fixed block of the script's own state (9992 bytes), the call stack's level-0 frames, the
// variable snapshots, the particle block, then the message window's button group and the
// backlog's control, each behind its size (0 = none).
//
// A file is read in two steps: ParseSavedGame turns the bytes into a SavedGame and refuses
// anything that is not laid out as this engine writes it (sizes, counts, names), and
// CheckSavedGame refuses what the running scenario cannot resume (offsets outside its code, a
// resume id it does not hold, control slots past their tables, names of the controls' masks
// and pictures its file-name table does not give).
// Only a game that passed both is applied, so a damaged or foreign file never touches the
// running game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "effects/particle_save_block.h"
#include "graphics/object_save_block.h"
#include "script/call_stack.h"
#include "text/control_save_blocks.h"
#include "text/text_box_save_block.h"

namespace engine {

inline constexpr size_t kSaveFixedBlockBytes = 9992;
// The objects a saved game keeps: level 0 up to the click-mark layer.
inline constexpr int32_t kSavedMaxPriority = 19;
// Larger files are no saved game of this engine: the largest it can write holds the most
// text boxes at their largest grids.
inline constexpr size_t kMaxSaveFileBytes = size_t(256) << 20;

// The script's own state in a saved game, field by field as the fixed block holds it.
struct SaveFixedBlock {
    char comment[256] = {};
    int32_t calendar[8] = {};
    int32_t game_vars[2000] = {};
    int32_t extra_vars[256] = {};
    int32_t result = 0;
    int32_t name_box_ids[5] = {};
    int32_t message_box_ids[5] = {};
    uint32_t input_handlers[5][14] = {};
    uint32_t current_bgm = 0;
    int32_t loop_se_files[9] = {};
    int32_t loop_se_channels[9] = {};
    uint32_t duck_ratio = 0;
    uint32_t duck_ratio_default = 0;
    uint32_t resume_id = 0;
    int32_t window_button_slot = 0;
    uint32_t message_flags = 0;
    int32_t shake_params[4] = {};
    int32_t snow_params[4] = {};
    int32_t sakura_params[4] = {};
    int32_t rain_params[8] = {};
    int32_t backlog_param[5] = {};
    int32_t backlog_layout[20] = {};
    int32_t thumb_width = 0;
    int32_t thumb_height = 0;
    int32_t choice_params[8] = {};
    int32_t script_font_type = 0;
    int32_t script_font_size = 0;
    int32_t choice_layout[6] = {};
    uint32_t clear_priority1 = 0;  // level 0's replace flags
    uint32_t clear_priority4 = 0;
};

struct SavedFrame {
    uint32_t offset = 0;
    uint32_t tag = 0;
};

using VarSnapshotBytes = std::array<uint8_t, kVarSnapshotBytes>;

struct SavedGame {
    std::vector<ObjectSaveRecord> objects;
    std::vector<TextBoxSaveRecord> text_boxes;
    SaveFixedBlock fixed;
    std::vector<SavedFrame> call_stack;  // level-0 frames, oldest first
    std::vector<VarSnapshotBytes> snapshots;
    ParticleSaveState particles;
    std::optional<ButtonGroupSaveBlock> window_buttons;
    // The backlog's control: a button group or a slider, as backlog_param[0] says.
    std::optional<ButtonGroupSaveBlock> backlog_buttons;
    std::optional<SliderSaveBlock> backlog_slider;
};

// The fixed block of the live state with this resume id.
SaveFixedBlock CaptureFixedBlock(uint32_t resume_id);
// 9992 bytes.
void WriteFixedBlock(uint8_t* out, const SaveFixedBlock& fixed);
SaveFixedBlock ReadFixedBlock(const uint8_t* in);

// The call-stack block of the live stack (4 + 8 x frames: the run of level-0 frames at its
// bottom), or only its size when buffer is null.
uint32_t SaveCallStack(uint8_t* buffer);
// The snapshot block (4 + 8000 x snapshots, oldest first), or only its size.
uint32_t SaveSnapshots(uint8_t* buffer);
// Puts parsed frames on the call stack as level-0 frames; replaces every snapshot by the parsed
// ones. False when the stack cannot take them.
bool RestoreCallStack(const std::vector<SavedFrame>& frames);
bool RestoreSnapshots(const std::vector<VarSnapshotBytes>& snapshots);

// Whole-file parse; false for anything this engine would not have written.
bool ParseSavedGame(const uint8_t* data, size_t size, SavedGame* game);
// False when the running scenario and the engine's tables cannot take the game.
bool CheckSavedGame(const SavedGame& game);

}  // namespace engine
