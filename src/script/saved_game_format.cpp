/*
 * Turns the script's live state into the saved-game file and back. CaptureFixedBlock copies the
 * live globals into a SaveFixedBlock, and WriteFixedBlock and ReadFixedBlock move it to and from
 * its 9992 bytes in one shared field order. SaveCallStack and SaveSnapshots write their sections,
 * or only measure them. ParseSavedGame reads every section in file order into a local SavedGame,
 * and CheckSavedGame then holds that game to the running scenario. RestoreCallStack and
 * RestoreSnapshots put the parsed stack and snapshots back in place.
 */
#include "script/saved_game_format.h"

#include <cstring>

#include "common/byte_fields.h"
#include "common/player_settings.h"
#include "graphics/soft_renderer.h"
#include "script/control_tables.h"
#include "script/effect_commands.h"
#include "script/flow_control.h"
#include "script/message_window.h"
#include "script/saved_game_names.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/sound_commands.h"
#include "script/text_box_commands.h"
#include "script/variables.h"
#include "text/backlog_view.h"
#include "text/choice_list.h"
#include "text/history.h"

namespace engine {
namespace {

// Where the fixed block's fields start: each is the one before it plus that one's size, and
// the block ends with the last.
constexpr size_t kAtCalendar = 256;
// For example, the calendar's 8 words take 32 bytes, so the game variables start at 256 + 32 =
// 288, and their 2000 words take 8000 bytes.
constexpr size_t kAtGameVars = kAtCalendar + 32;
constexpr size_t kAtExtraVars = kAtGameVars + 8000;
constexpr size_t kAtResult = kAtExtraVars + 1024;
constexpr size_t kAtNameBoxIds = kAtResult + 4;
constexpr size_t kAtMessageBoxIds = kAtNameBoxIds + 20;
constexpr size_t kAtInputHandlers = kAtMessageBoxIds + 20;
constexpr size_t kAtCurrentBgm = kAtInputHandlers + 280;
constexpr size_t kAtLoopSeFiles = kAtCurrentBgm + 4;
constexpr size_t kAtLoopSeChannels = kAtLoopSeFiles + 36;
constexpr size_t kAtDuckRatio = kAtLoopSeChannels + 36;
constexpr size_t kAtResumeId = kAtDuckRatio + 8;
constexpr size_t kAtWindowButtonSlot = kAtResumeId + 4;
constexpr size_t kAtMessageFlags = kAtWindowButtonSlot + 4;
constexpr size_t kAtShake = kAtMessageFlags + 4;
constexpr size_t kAtSnow = kAtShake + 16;
constexpr size_t kAtSakura = kAtSnow + 16;
constexpr size_t kAtRain = kAtSakura + 16;
constexpr size_t kAtBacklogParam = kAtRain + 32;
constexpr size_t kAtBacklogLayout = kAtBacklogParam + 20;
constexpr size_t kAtThumbSize = kAtBacklogLayout + 80;
constexpr size_t kAtChoiceParams = kAtThumbSize + 8;
constexpr size_t kAtFontType = kAtChoiceParams + 32;
constexpr size_t kAtChoiceLayout = kAtFontType + 8;
constexpr size_t kAtClearFlags = kAtChoiceLayout + 24;
// Pins a few points of the chain. For example, kAtInputHandlers is 288 + 8000 + 1024 + 4 + 20 + 20
// = 9356, so a field whose size changes in the chain breaks the build.
static_assert(kAtInputHandlers == 9356 && kAtResumeId == 9720 && kAtChoiceParams == 9920 &&
              kAtClearFlags == 9984);
// The two clear-flag words end the block: 9984 + 8 = 9992.
static_assert(kAtClearFlags + 8 == kSaveFixedBlockBytes);

// The memcpy copies in CaptureFixedBlock take the field's size, so each field must be exactly as
// large as the live array it mirrors.
static_assert(sizeof(SaveFixedBlock::game_vars) == sizeof(g_aiGameVar));
static_assert(sizeof(SaveFixedBlock::extra_vars) == sizeof(g_aiExtraVar));
static_assert(sizeof(SaveFixedBlock::input_handlers) == sizeof(g_aInputHandlers));
static_assert(sizeof(SaveFixedBlock::choice_params) == sizeof(g_aiChoiceParams));
static_assert(sizeof(SaveFixedBlock::choice_layout) == sizeof(g_aiChoiceLayout));
static_assert(sizeof(SaveFixedBlock::backlog_param) == sizeof(g_aiBacklogParam));
static_assert(sizeof(SaveFixedBlock::backlog_layout) == sizeof(BacklogLayout));

// A file that claims more frames than the call stack can hold is refused before any memory is
// sized from that count.
constexpr uint32_t kMaxSavedFrames = kMaxCallDepth;
// The highest slots CheckSavedGame accepts: 31 for a button group and 9 for a slider.
constexpr uint32_t kMaxButtonGroupSlot = 31;
constexpr uint32_t kMaxSliderSlot = 9;

// Writes the words in array order, one I32 each, so ReadWords reads them back by the same walk.
template <size_t N>
void WriteWords(ByteWriter& w, const int32_t (&words)[N]) {
    for (int32_t v : words) w.I32(v);
}
template <size_t N>
void ReadWords(ByteReader& in, int32_t (&words)[N]) {
    for (int32_t& v : words) v = in.I32();
}

// Both arrays share N, so a size mismatch fails to compile instead of copying short.
template <size_t N>
void CopyWords(int32_t (&to)[N], const int32_t (&from)[N]) {
    std::memcpy(to, from, sizeof(to));
}

// A script offset a saved game may hold: a command position of the running scenario.
bool IsCodeOffset(uint32_t offset) {
    return ScriptAt(offset) != nullptr;
}

// A size of 0 means no group and leaves *out empty. Block gives null when fewer than size bytes
// remain.
bool ReadButtonGroup(ByteReader& in, std::optional<ButtonGroupSaveBlock>* out) {
    const uint32_t size = in.U32();
    if (!in.Ok()) return false;
    if (size == 0) return true;
    const uint8_t* block = in.Block(size);
    ButtonGroupSaveBlock parsed;
    if (block == nullptr || !ParseButtonGroupBlock(block, size, &parsed)) return false;
    *out = std::move(parsed);
    return true;
}

// kind comes from backlog_param[0]. A block of any other kind refuses the file, but a size of 0 is
// accepted whatever the kind.
bool ReadBacklogControl(ByteReader& in, int32_t kind, SavedGame* game) {
    const uint32_t size = in.U32();
    if (!in.Ok()) return false;
    if (size == 0) return true;
    const uint8_t* block = in.Block(size);
    if (block == nullptr) return false;
    if (kind == kBacklogPages) {
        ButtonGroupSaveBlock parsed;
        if (!ParseButtonGroupBlock(block, size, &parsed)) return false;
        game->backlog_buttons = std::move(parsed);
        return true;
    }
    if (kind == kBacklogScroll) {
        SliderSaveBlock parsed;
        if (!ParseScrollBarBlock(block, size, &parsed)) return false;
        game->backlog_slider = std::move(parsed);
        return true;
    }
    // Only those two kinds of control are ever written.
    return false;
}

}  // namespace

// Only level 0's replace flags are kept, matching a game that resumes at level 0.
SaveFixedBlock CaptureFixedBlock(uint32_t resume_id) {
    SaveFixedBlock f;
    std::memcpy(f.comment, g_szSaveComment, sizeof(f.comment));
    CopyWords(f.calendar, g_aiGameCalendar);
    CopyWords(f.game_vars, g_aiGameVar);
    CopyWords(f.extra_vars, g_aiExtraVar);
    f.result = g_iResult;
    CopyWords(f.name_box_ids, g_aiNameTextId);
    CopyWords(f.message_box_ids, g_aiMessageTextId);
    std::memcpy(f.input_handlers, g_aInputHandlers, sizeof(f.input_handlers));
    f.current_bgm = g_dwCurrentBgm;
    CopyWords(f.loop_se_files, g_aiLoopSeFile);
    CopyWords(f.loop_se_channels, g_aiLoopSeChannel);
    f.duck_ratio = g_dwDuckRatio;
    f.duck_ratio_default = g_dwDuckRatioDefault;
    f.resume_id = resume_id;
    f.window_button_slot = g_iWindowButtonSlot;
    f.message_flags = g_dwMessageFlags;
    CopyWords(f.shake_params, g_aiShakeParams);
    CopyWords(f.snow_params, g_aiSnowParams);
    CopyWords(f.sakura_params, g_aiSakuraParams);
    CopyWords(f.rain_params, g_aiRainParams);
    CopyWords(f.backlog_param, g_aiBacklogParam);
    std::memcpy(f.backlog_layout, &g_aiBacklogLayout, sizeof(f.backlog_layout));
    f.thumb_width = g_iThumbWidth;
    f.thumb_height = g_iThumbHeight;
    CopyWords(f.choice_params, g_aiChoiceParams);
    f.script_font_type = g_iScriptFontType;
    f.script_font_size = g_iScriptFontSize;
    CopyWords(f.choice_layout, g_aiChoiceLayout);
    f.clear_priority1 = g_abClearPriority1[0];
    f.clear_priority4 = g_abClearPriority4[0];
    return f;
}

// out must hold kSaveFixedBlockBytes. The order of these writes must match ReadFixedBlock and the
// kAt offsets.
void WriteFixedBlock(uint8_t* out, const SaveFixedBlock& f) {
    ByteWriter w(out);
    w.Bytes(f.comment, sizeof(f.comment));
    WriteWords(w, f.calendar);
    WriteWords(w, f.game_vars);
    WriteWords(w, f.extra_vars);
    w.I32(f.result);
    WriteWords(w, f.name_box_ids);
    WriteWords(w, f.message_box_ids);
    // Five tables of 14 offsets each: 280 bytes.
    for (const auto& table : f.input_handlers) {
        for (uint32_t offset : table) w.U32(offset);
    }
    w.U32(f.current_bgm);
    WriteWords(w, f.loop_se_files);
    WriteWords(w, f.loop_se_channels);
    w.U32(f.duck_ratio);
    w.U32(f.duck_ratio_default);
    w.U32(f.resume_id);
    w.I32(f.window_button_slot);
    w.U32(f.message_flags);
    WriteWords(w, f.shake_params);
    WriteWords(w, f.snow_params);
    WriteWords(w, f.sakura_params);
    WriteWords(w, f.rain_params);
    WriteWords(w, f.backlog_param);
    WriteWords(w, f.backlog_layout);
    w.I32(f.thumb_width);
    w.I32(f.thumb_height);
    WriteWords(w, f.choice_params);
    w.I32(f.script_font_type);
    w.I32(f.script_font_size);
    WriteWords(w, f.choice_layout);
    w.U32(f.clear_priority1);
    w.U32(f.clear_priority4);
}

SaveFixedBlock ReadFixedBlock(const uint8_t* data) {
    ByteReader in(data, kSaveFixedBlockBytes);
    SaveFixedBlock f;
    in.Bytes(f.comment, sizeof(f.comment));
    ReadWords(in, f.calendar);
    ReadWords(in, f.game_vars);
    ReadWords(in, f.extra_vars);
    f.result = in.I32();
    ReadWords(in, f.name_box_ids);
    ReadWords(in, f.message_box_ids);
    for (auto& table : f.input_handlers) {
        for (uint32_t& offset : table) offset = in.U32();
    }
    f.current_bgm = in.U32();
    ReadWords(in, f.loop_se_files);
    ReadWords(in, f.loop_se_channels);
    f.duck_ratio = in.U32();
    f.duck_ratio_default = in.U32();
    f.resume_id = in.U32();
    f.window_button_slot = in.I32();
    f.message_flags = in.U32();
    ReadWords(in, f.shake_params);
    ReadWords(in, f.snow_params);
    ReadWords(in, f.sakura_params);
    ReadWords(in, f.rain_params);
    ReadWords(in, f.backlog_param);
    ReadWords(in, f.backlog_layout);
    f.thumb_width = in.I32();
    f.thumb_height = in.I32();
    ReadWords(in, f.choice_params);
    f.script_font_type = in.I32();
    f.script_font_size = in.I32();
    ReadWords(in, f.choice_layout);
    f.clear_priority1 = in.U32();
    f.clear_priority4 = in.U32();
    return f;
}

uint32_t SaveCallStack(uint8_t* buffer) {
    // A saved game always resumes at level 0: only the run of level-0 frames at the bottom of
    // the stack is kept.
    uint32_t count = 0;
    while (count < CallStackDepth() && CallStackFrame(count).level == 0) ++count;
    // The count stops at the first frame of another level. For example, frames of levels 0, 0, 1,
    // 0 keep 2 frames: 4 + 8 × 2 = 20 bytes.
    ByteWriter w(buffer);
    w.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const CallFrame frame = CallStackFrame(i);
        w.U32(frame.offset);
        w.U32(frame.tag);
    }
    return static_cast<uint32_t>(w.Written());
}

uint32_t SaveSnapshots(uint8_t* buffer) {
    const uint32_t count = VarSnapshotCount();
    ByteWriter w(buffer);
    w.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        // With no buffer, zeros are counted in place of each snapshot, so no snapshot is read. Two
        // snapshots measure 4 + 2 × 8000 = 16004 bytes.
        if (buffer) {
            w.Bytes(VarSnapshot(i), kVarSnapshotBytes);
        } else {
            w.Zeros(kVarSnapshotBytes);
        }
    }
    return static_cast<uint32_t>(w.Written());
}

// Frames go on oldest first, at level 0. On a refusal the frames already pushed stay on the stack.
bool RestoreCallStack(const std::vector<SavedFrame>& frames) {
    for (const SavedFrame& frame : frames) {
        if (!PushCallStack(frame.offset, frame.tag, 0)) return false;
    }
    return true;
}

// Every current snapshot is popped first, so the parsed ones replace the old ones instead of
// stacking on top of them.
bool RestoreSnapshots(const std::vector<VarSnapshotBytes>& snapshots) {
    while (VarSnapshotCount() != 0) PopVariables(0);
    for (const VarSnapshotBytes& snapshot : snapshots) {
        if (!PushVarSnapshot(snapshot.data())) return false;
    }
    return true;
}

bool ParseSavedGame(const uint8_t* data, size_t size, SavedGame* game) {
    // The size cap comes before any read. The parse fills out, and *game changes only when every
    // section has passed.
    if (data == nullptr || size > kMaxSaveFileBytes) return false;
    ByteReader in(data, size);
    SavedGame out;
    const uint32_t objects_size = in.U32();
    const uint32_t text_size = in.U32();
    // Both blocks are taken before either is parsed. Block gives null when its size runs past the
    // data.
    const uint8_t* objects = in.Block(objects_size);
    const uint8_t* text = in.Block(text_size);
    if (objects == nullptr || !ParseObjectBlock(objects, objects_size, &out.objects)) return false;
    if (text == nullptr || !ParseTextBoxBlock(text, text_size, &out.text_boxes)) return false;

    const uint8_t* fixed = in.Block(kSaveFixedBlockBytes);
    if (fixed == nullptr) return false;
    out.fixed = ReadFixedBlock(fixed);

    const uint32_t frames = in.U32();
    // The frame count is checked before the resize, so a corrupt count cannot ask for a huge
    // vector.
    if (!in.Ok() || frames > kMaxSavedFrames) return false;
    out.call_stack.resize(frames);
    for (SavedFrame& frame : out.call_stack) {
        frame.offset = in.U32();
        frame.tag = in.U32();
    }
    const uint32_t snapshots = in.U32();
    // Besides the count limit, the bytes must already be there before the snapshots are sized.
    if (!in.Ok() || snapshots > kMaxVarSnapshots ||
        size_t(snapshots) * kVarSnapshotBytes > in.Remaining()) {
        return false;
    }
    out.snapshots.resize(snapshots);
    for (VarSnapshotBytes& snapshot : out.snapshots) in.Bytes(snapshot.data(), snapshot.size());
    if (!in.Ok()) return false;

    size_t particles = 0;
    // The particle parser reports how many bytes it used, and the reader is moved past them.
    if (!ParseParticleBlock(data + in.Position(), in.Remaining(), &out.particles, &particles)) {
        return false;
    }
    in.Skip(particles);

    if (!ReadButtonGroup(in, &out.window_buttons)) return false;
    // The backlog's kind is read from the fixed block parsed above, so the fixed block must come
    // first.
    if (!ReadBacklogControl(in, out.fixed.backlog_param[0], &out)) return false;
    // Trailing bytes refuse the file.
    if (!in.AtEnd()) return false;
    *game = std::move(out);
    return true;
}

bool CheckSavedGame(const SavedGame& game) {
    const SaveFixedBlock& f = game.fixed;
    // The game resumes at the message or save point that recorded it.
    if (FindResumePoint(f.resume_id) == nullptr) return false;
    // An offset of 0 marks an unset handler and is allowed. Any other offset must be a code
    // position.
    for (const auto& table : f.input_handlers) {
        for (uint32_t offset : table) {
            if (offset != 0 && !IsCodeOffset(offset)) return false;
        }
    }
    for (const SavedFrame& frame : game.call_stack) {
        if (!IsCodeOffset(frame.offset)) return false;
    }
    // The music, the looping effects, the choice list's graphics and sounds and the history
    // view's background are not checked against the scenario's table: the script may name any
    // number (from a variable, or -1 for none), the running game keeps it as it was given, and
    // every use looks it up by GetFileName, which finds no file for it, as it did when it was
    // played. Refusing them would refuse saves the game wrote itself.
    // Control slots: the window's group lies in slots 1 to 31 (0 none); the backlog's control
    // in a slot of its own table, never 0.
    const int32_t window_slot = f.window_button_slot;
    // The window's slot ranges from 0 to 31, and a saved group needs a slot other than 0.
    if (window_slot < 0 || uint32_t(window_slot) > kMaxButtonGroupSlot) return false;
    if (game.window_buttons && window_slot == 0) return false;
    // backlog_param[3] is the backlog control's slot, bounded by the table of whichever control
    // was saved.
    const int32_t backlog_slot = f.backlog_param[3];
    if (game.backlog_buttons &&
        (backlog_slot <= 0 || uint32_t(backlog_slot) > kMaxButtonGroupSlot)) {
        return false;
    }
    if (game.backlog_slider && (backlog_slot <= 0 || uint32_t(backlog_slot) > kMaxSliderSlot)) {
        return false;
    }
    // Names come last, once the structure and the slots have passed.
    return SavedControlNamesAreTheGames(game);
}

}  // namespace engine
