#include "support/sample_game_saves.h"

#include <string>
#include <vector>

#include "effects/anime_opcodes.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "support/anm_writer.h"
#include "support/image_store_folder.h"
#include "support/sample_game_scenario.h"

namespace testsupport {
namespace {

constexpr uint32_t kAddRectButton = 0x0102010A;
constexpr uint32_t kShowGroup = 0x01020203;
constexpr uint32_t kWindowButtonSlot = 0x80020402;
constexpr uint32_t kSave = 0x01030002;
constexpr uint32_t kLoad = 0x01030102;
constexpr uint32_t kSaveExists = 0x01030202;
constexpr int32_t kAppears = 1;     // show kind: the button's appear program
constexpr int32_t kStaysShown = 1;  // a decision leaves the group as it is
constexpr int32_t kButtonLayer = 20;

constexpr const char* kSaveButton = "sav_save";
constexpr const char* kLoadButton = "sav_load";
constexpr const char* kProgram = "sav_button";

// A panel with a light edge and an arrow in its middle, pointing down (into the slot) or up.
std::vector<uint8_t> ButtonPicture(uint32_t fill, bool down) {
    const uint32_t w = kSampleSaveButtonWidth, h = kSampleSaveButtonHeight;
    return EpOfPixels(w, h, [=](uint32_t x, uint32_t y) {
        if (x < 2 || y < 2 || x + 2 >= w || y + 2 >= h) return 0xFFE0E8F0u;
        const int32_t row = int32_t(down ? y : h - 1 - y) - 6;
        const int32_t dx = int32_t(x) - int32_t(w / 2);
        const bool arrow = row >= 0 && row < 16 && (dx < 0 ? -dx : dx) <= 8 - row / 2;
        return arrow ? 0xFFFFFFFFu : fill;
    });
}

}  // namespace

// The item states' programs. Appearing, leaving and the press show the picture as it is and
// end at once (a decision acts a frame later); the looks a button holds (normal, hovered,
// disabled) run on until the next state's program takes their place, which also undoes what
// they did: the hover dims the picture, a disabled button is dimmer still.
AnmFile SampleSaveButtonProgram() {
    using namespace engine;
    // A look held: the program waits on, and the queue of the next state can take over.
    auto holding = [](std::vector<uint32_t> look) {
        const int32_t hold = AnmHere(look);
        return AnmProgram({look, AnmOp(kAnmWait, {1000}), AnmOp(kAnmJump, {hold})});
    };
    AnmFile file;
    file.version = 2;
    file.streams[0] = AnmOp(kAnmEnd);                        // appear
    file.streams[1] = holding({});                           // normal
    file.streams[2] = holding(AnmOp(kAnmAlpha, {-72, 80}));  // hover
    file.streams[3] = AnmOp(kAnmEnd);                        // leave
    file.streams[4] = AnmOp(kAnmEnd);                        // press
    file.streams[5] = holding(AnmOp(kAnmAlpha, {-128, 0}));  // disabled
    return file;
}

namespace {

void EmitButton(SampleScenario& s, uint32_t index, int32_t x, uint32_t file, const char* routine) {
    s.code.Emit(kAddRectButton, {Imm(int32_t(kSampleSaveGroup)), Imm(int32_t(index)), Imm(x),
                                 Imm(kSampleSaveButtonsY), Imm(x + kSampleSaveButtonWidth),
                                 Imm(kSampleSaveButtonsY + kSampleSaveButtonHeight), Imm(kAppears),
                                 file, Operand::Label(routine)});
}

}  // namespace

void AppendSaveSection(SampleScenario& s) {
    const uint32_t save = s.files.Add(kSaveButton);
    const uint32_t load = s.files.Add(kLoadButton);
    EmitButton(s, 0, kSampleSaveButtonX, save, "sav_save");
    EmitButton(s, 1, kSampleLoadButtonX, load, "sav_load");
    s.code.Emit(kWindowButtonSlot, {Imm(int32_t(kSampleSaveGroup))})
        .Emit(kSaveExists, {Imm(kSampleSaveSlot)})
        .IfNot(ResultReg(), "sav_nothing_saved")
        .Emit(kShowGroup, {Imm(int32_t(kSampleSaveGroup)), Imm(kStaysShown)})
        .Label("sav_nothing_saved");

    // A load that succeeds goes on at the saved line; one that is refused comes back here.
    s.routines.Label("sav_save").Emit(kSave, {Imm(kSampleSaveSlot)}).Return();
    s.routines.Label("sav_load").Emit(kLoad, {Imm(kSampleSaveSlot)}).Return();
}

void WriteSampleSaves(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    std::filesystem::create_directories(graph);
    WriteBytes(graph / (std::string(kProgram) + ".anm"), WriteAnm(SampleSaveButtonProgram()));
    struct Button {
        const char* name;
        int32_t x;
        uint32_t fill;
        bool down;
    };
    for (const Button& b : {Button{kSaveButton, kSampleSaveButtonX, 0xE0306838u, true},
                            Button{kLoadButton, kSampleLoadButtonX, 0xE0304878u, false}}) {
        const std::string picture = std::string(b.name) + "_pic";
        WriteBytes(graph / (picture + ".epa"), ButtonPicture(b.fill, b.down));
        const std::string def = "src = " + picture + ".epa\r\nanime = " + kProgram +
                                ".anm\r\ntype = " + std::to_string(kButtonLayer) +
                                "\r\nxpos = " + std::to_string(b.x) +
                                "\r\nypos = " + std::to_string(kSampleSaveButtonsY) + "\r\n";
        WriteBytes(graph / (std::string(b.name) + ".def"), def);
    }
}

namespace {
std::vector<uint32_t> g_shown_buttons;
}  // namespace

void ShowSampleSaveButtons() {
    g_shown_buttons.push_back(engine::AddObjectRel(kSaveButton, -1, 0, 0));
    g_shown_buttons.push_back(engine::AddObjectRel(kLoadButton, -1, 0, 0));
}

void HideSampleSaveButtons() {
    for (uint32_t id : g_shown_buttons) {
        if (id != 0) engine::DeleteObject(engine::FindGraphicObject(id));
    }
    g_shown_buttons.clear();
}

}  // namespace testsupport
