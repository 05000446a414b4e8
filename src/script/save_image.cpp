#include "script/save_image.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "common/player_settings.h"
#include "effects/weather.h"
#include "gamefiles/game_file.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"
#include "script/backlog_loop.h"
#include "script/control_tables.h"
#include "script/effect_commands.h"
#include "script/flow_control.h"
#include "script/message_window.h"
#include "script/save_slots.h"
#include "script/saved_game_format.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/text_box_commands.h"
#include "script/variables.h"
#include "text/backlog_view.h"
#include "text/history.h"
#include "text/text_box.h"
#include "text/text_engine.h"
#include "text/text_reveal.h"
#include "text/wait_gauge.h"

namespace engine {

uint32_t g_dwResumeId;

namespace {

// The image grows in steps of this many bytes and is never shrunk.
constexpr size_t kImageStep = 1024;
// The font a loaded game draws its choices with when the script never chose one.
constexpr uint32_t kDefaultFontType = 1;
constexpr int32_t kDefaultFontSize = 28;
// Thumbnails of saved games are this size until the script sets another.
constexpr int32_t kDefaultThumbWidth = 100;
constexpr int32_t kDefaultThumbHeight = 75;

// The image of the last save point, and the buffer the next one is built in: a save point
// that cannot be built whole leaves the last one as it was, and the two change places when
// one has been.
std::vector<uint8_t> g_image;
size_t g_imageUsed = 0;
std::vector<uint8_t> g_building;

struct BlockSizes {
    uint32_t objects = 0, text_boxes = 0, call_stack = 0, snapshots = 0, particles = 0;
    uint32_t window_buttons = 0, backlog_control = 0;

    size_t Total() const {
        return size_t(objects) + text_boxes + kSaveFixedBlockBytes + call_stack + snapshots +
               particles + window_buttons + backlog_control + 16;
    }
};

const CButton* WindowButtonGroup() {
    return g_iWindowButtonSlot != 0 ? ButtonGroupAt(uint32_t(g_iWindowButtonSlot)) : nullptr;
}

// The backlog's control is saved when its slot (never 0) holds a control of its kind.
const CButton* BacklogButtonGroup() {
    const int32_t slot = g_aiBacklogParam[3];
    if (slot == 0 || g_aiBacklogParam[0] != kBacklogPages) return nullptr;
    return ButtonGroupAt(uint32_t(slot));
}

const CScrollBar* BacklogSlider() {
    const int32_t slot = g_aiBacklogParam[3];
    if (slot == 0 || g_aiBacklogParam[0] != kBacklogScroll) return nullptr;
    return SliderAt(uint32_t(slot));
}

uint32_t BacklogControlBlock(uint8_t* buffer) {
    if (const CButton* group = BacklogButtonGroup()) return SaveButtonGroup(*group, buffer);
    if (const CScrollBar* slider = BacklogSlider()) return SaveScrollBar(*slider, buffer);
    return 0;
}

bool MeasureBlocks(BlockSizes* sizes) {
    sizes->objects = SaveObjects(nullptr, kSavedMaxPriority);
    if (sizes->objects == 0) return false;
    sizes->text_boxes = SaveTextBoxes(nullptr);
    sizes->call_stack = SaveCallStack(nullptr);
    sizes->snapshots = SaveSnapshots(nullptr);
    sizes->particles = SaveParticles(nullptr);
    if (const CButton* group = WindowButtonGroup()) {
        sizes->window_buttons = SaveButtonGroup(*group, nullptr);
    }
    sizes->backlog_control = BacklogControlBlock(nullptr);
    return true;
}

// Writes each block in file order; false when a block's writer does not give what the sizing
// pass asked for.
bool WriteBlocks(uint8_t* out, const BlockSizes& sizes, uint32_t resume_id) {
    ByteWriter w(out);
    w.U32(sizes.objects);
    w.U32(sizes.text_boxes);
    size_t at = w.Written();
    auto block = [&](uint32_t expected, uint32_t written) {
        at += written;
        return written == expected;
    };
    if (!block(sizes.objects, SaveObjects(out + at, kSavedMaxPriority))) return false;
    if (!block(sizes.text_boxes, SaveTextBoxes(out + at))) return false;
    WriteFixedBlock(out + at, CaptureFixedBlock(resume_id));
    at += kSaveFixedBlockBytes;
    if (!block(sizes.call_stack, SaveCallStack(out + at))) return false;
    if (!block(sizes.snapshots, SaveSnapshots(out + at))) return false;
    if (!block(sizes.particles, SaveParticles(out + at))) return false;
    ByteWriter window_size(out + at);
    window_size.U32(sizes.window_buttons);
    at += 4;
    if (const CButton* group = WindowButtonGroup()) {
        if (!block(sizes.window_buttons, SaveButtonGroup(*group, out + at))) return false;
    }
    ByteWriter backlog_size(out + at);
    backlog_size.U32(sizes.backlog_control);
    at += 4;
    if (!block(sizes.backlog_control, BacklogControlBlock(out + at))) return false;
    return at == sizes.Total();
}

// The current game goes, all of it but the sound (the load command sees to that).
void TearDownGame() {
    // A backlog's views show the running game: they go while it is still there.
    EndBacklogForLoad();
    DeleteAllTimelines();
    DeleteAllControls();
    if (g_pWaitGauge != nullptr) DeleteWaitGaugeLayers(g_pWaitGauge);
    ClearParticles();
    DestroyAllObjects();
    DeleteAllTextBoxes();
    SweepGlyphObjects();
    StopAllWeather();
    ClearCallStack();
}

// The script state that the text boxes and the choices are made with.
void TakeScriptState(const SaveFixedBlock& f) {
    std::memcpy(g_szSaveComment, f.comment, sizeof(g_szSaveComment));
    g_szSaveComment[sizeof(g_szSaveComment) - 1] = 0;
    std::memcpy(g_aiGameCalendar, f.calendar, sizeof(g_aiGameCalendar));
    std::memcpy(g_aiGameVar, f.game_vars, sizeof(g_aiGameVar));
    std::memcpy(g_aiExtraVar, f.extra_vars, sizeof(g_aiExtraVar));
    g_iResult = f.result;
    std::memcpy(g_aiNameTextId, f.name_box_ids, sizeof(g_aiNameTextId));
    std::memcpy(g_aiMessageTextId, f.message_box_ids, sizeof(g_aiMessageTextId));
    std::memcpy(g_aInputHandlers, f.input_handlers, sizeof(g_aInputHandlers));
    g_dwCurrentBgm = f.current_bgm;
    std::memcpy(g_aiLoopSeFile, f.loop_se_files, sizeof(g_aiLoopSeFile));
    std::memcpy(g_aiLoopSeChannel, f.loop_se_channels, sizeof(g_aiLoopSeChannel));
    g_dwDuckRatio = f.duck_ratio;
    g_dwDuckRatioDefault = f.duck_ratio_default;
    g_dwResumeId = f.resume_id;
    g_iWindowButtonSlot = f.window_button_slot;
    g_dwMessageFlags = f.message_flags;
    std::memcpy(g_aiChoiceParams, f.choice_params, sizeof(g_aiChoiceParams));
    g_iScriptFontType = f.script_font_type;
    g_iScriptFontSize = f.script_font_size;
    std::memcpy(g_aiChoiceLayout, f.choice_layout, sizeof(g_aiChoiceLayout));
}

// The records of the effects, the backlog and the thumbnails, and the level-0 replace flags.
void TakeRecords(const SaveFixedBlock& f) {
    std::memcpy(g_aiShakeParams, f.shake_params, sizeof(g_aiShakeParams));
    std::memcpy(g_aiSnowParams, f.snow_params, sizeof(g_aiSnowParams));
    std::memcpy(g_aiSakuraParams, f.sakura_params, sizeof(g_aiSakuraParams));
    std::memcpy(g_aiRainParams, f.rain_params, sizeof(g_aiRainParams));
    std::memcpy(g_aiBacklogParam, f.backlog_param, sizeof(g_aiBacklogParam));
    BacklogLayout layout;
    static_assert(sizeof(layout) == sizeof(f.backlog_layout));
    std::memcpy(&layout, f.backlog_layout, sizeof(layout));
    SetBacklogLayout(&layout);
    g_iThumbWidth = f.thumb_width;
    g_iThumbHeight = f.thumb_height;
    g_abClearPriority1[0] = f.clear_priority1;
    g_abClearPriority4[0] = f.clear_priority4;
}

// A new group of level 0 in a slot, rebuilt from its block.
void RestoreGroupInto(uint32_t slot, const ButtonGroupSaveBlock& block) {
    g_apButton[slot] = std::make_unique<CButton>(0, block.mask_name);
    RestoreButtonGroup(*g_apButton[slot], block);
}

void RestoreControls(const SavedGame& game) {
    const SaveFixedBlock& f = game.fixed;
    if (game.window_buttons && f.window_button_slot != 0) {
        RestoreGroupInto(uint32_t(f.window_button_slot), *game.window_buttons);
    }
    const uint32_t backlog_slot = uint32_t(f.backlog_param[3]);
    if (game.backlog_buttons) RestoreGroupInto(backlog_slot, *game.backlog_buttons);
    if (game.backlog_slider) {
        g_apScrollBar[backlog_slot] = std::make_unique<CScrollBar>(0);
        RestoreScrollBar(*g_apScrollBar[backlog_slot], *game.backlog_slider);
        g_apScrollBar[backlog_slot]->Deactivate();
    }
}

// Builds the state of a checked game on the emptied engine; false when it cannot be built.
bool ApplySavedGame(const SavedGame& game) {
    if (RestoreObjects(game.objects) == 0) return false;
    const SaveFixedBlock& f = game.fixed;
    TakeScriptState(f);
    if (f.script_font_type != 0) {
        SelectGameFont(uint32_t(f.script_font_type), f.script_font_size);
    } else {
        SelectGameFont(kDefaultFontType, kDefaultFontSize);
    }
    RestoreTextBoxes(game.text_boxes);
    // The text stood whole at the save point: it shows whole at once.
    FinishAllTextReveal();
    TakeRecords(f);
    if (!RestoreCallStack(game.call_stack) || !RestoreSnapshots(game.snapshots)) return false;
    LoadParticles(game.particles);
    RestoreControls(game);
    if (g_pWaitGauge != nullptr) RebuildWaitGauge(g_pWaitGauge);
    return true;
}

}  // namespace

void ResetSaveImage() {
    g_image.clear();
    g_building.clear();
    g_imageUsed = 0;
    g_dwResumeId = 0;
}

void ResetSavedGameState() {
    ResetSaveImage();
    g_iThumbWidth = kDefaultThumbWidth;
    g_iThumbHeight = kDefaultThumbHeight;
}

void FreeSaveImage() {
    std::vector<uint8_t>().swap(g_image);
    std::vector<uint8_t>().swap(g_building);
    g_imageUsed = 0;
}

uint32_t BuildSaveImage(uint32_t resume_id) {
    g_dwResumeId = resume_id;
    BlockSizes sizes;
    if (!MeasureBlocks(&sizes)) return 0;
    const size_t total = sizes.Total();
    if (total > g_building.size()) {
        try {
            g_building.resize((total + kImageStep - 1) / kImageStep * kImageStep);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    if (!WriteBlocks(g_building.data(), sizes, resume_id)) return 0;
    g_image.swap(g_building);
    g_imageUsed = total;
    return 1;
}

std::span<const uint8_t> SaveImageBytes() {
    return std::span<const uint8_t>(g_image.data(), g_imageUsed);
}

uint32_t SaveGame(int32_t slot) {
    // Before the first save point there is nothing to save: a good save in the slot must not
    // give way to an empty file.
    if (g_imageUsed == 0) return 0;
    const std::string path = SlotPath(slot);
    if (!WriteWholeFile(path.c_str(), g_image.data(), uint32_t(g_imageUsed))) {
        NoteUnwrittenPlayerFile(path);
        return 0;
    }
    // The thumbnail goes with the save it shows: a save that failed keeps its old one.
    if (IsNumberedSlot(slot)) SaveThumbnail(GetThumbnailFileName(slot).c_str());
    return 1;
}

LoadResult LoadGame(int32_t slot) {
    std::vector<uint8_t> bytes;
    if (!ReadSlotFile(slot, &bytes)) return LoadResult::kRefused;
    SavedGame game;
    if (!ParseSavedGame(bytes.data(), bytes.size(), &game) || !CheckSavedGame(game)) {
        return LoadResult::kRefused;
    }
    TearDownGame();
    return ApplySavedGame(game) ? LoadResult::kLoaded : LoadResult::kBroken;
}

}  // namespace engine
