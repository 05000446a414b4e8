#include "support/sample_game_backlog.h"

#include <string>

#include "graphics/canvas.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_saves.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_sound.h"
#include "text/backlog_view.h"
#include "text/graphic_choice.h"
#include "text/history.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_engine.h"

namespace testsupport {
namespace {

constexpr uint32_t kBacklogParams = 0x80030006;
constexpr uint32_t kBacklogLayout = 0x80030B15;
constexpr uint32_t kBacklogOpen = 0x80030101;
constexpr uint32_t kBacklogForward = 0x80030201;
constexpr uint32_t kBacklogBack = 0x80030301;
constexpr uint32_t kPageGraphic = 0x80030602;
constexpr uint32_t kPageGraphicsDelete = 0x80030701;
constexpr uint32_t kInBacklog = 0x80030901;
constexpr uint32_t kPopFrames = 0x01001102;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kSetInputHandler = 0x01000F03;
constexpr uint32_t kWheelAway = 8;    // input-handler entries
constexpr uint32_t kWheelToward = 9;  // (any other wheel turn)
constexpr uint32_t kClick = 0;

constexpr int32_t kScrolling = 1;
constexpr int32_t kGreyPercent = 40;
constexpr int32_t kGreyBackground = -1;
constexpr int32_t kBacklogLevel = 1;

// The voiced lines' panel: the entry template, stretched over each entry that has a voice.
constexpr const char* kVoicePanel = "bl_voice";
constexpr uint32_t kVoicePanelColour = 0x50406090;

// Left and right edges, the message's and the name's cells, rows, sizes, faces and colours,
// the margins, the name in brackets on a row of its own, no indent.
constexpr engine::BacklogLayout kLayout = {
    40, 760, 24,       30,       24, 1,  0xFFFFFF, 0xFFE080, 22,      28,
    22, 1,   0xA0C8FF, 0xFFE080, 16, 10, 16,       10,       0x1FFFF, 0,
};

// The handler of an input-handler entry on the current level taken away.
ScenarioAssembler& NoHandler(ScenarioAssembler& code, uint32_t entry) {
    return code.Emit(kSetInputHandler, {Imm(int32_t(entry)), Imm(0)});
}

std::vector<Operand> LayoutOperands() {
    const auto* words = reinterpret_cast<const int32_t*>(&kLayout);
    std::vector<Operand> operands;
    for (int i = 0; i < engine::kBacklogLayoutWords; ++i) operands.emplace_back(Imm(words[i]));
    return operands;
}

}  // namespace

void AppendBacklogSection(SampleScenario& s) {
    const uint32_t panel = s.files.Add(kVoicePanel);
    const std::vector<Operand> layout = LayoutOperands();
    s.code
        .Emit(kBacklogParams,
              {Imm(kScrolling), Imm(0xFFFFFF), Imm(kGreyPercent), Imm(0), Imm(kGreyBackground)})
        .Emit(kBacklogLayout, std::span<const Operand>(layout))
        .SetInputHandler(kWheelAway, "bl_open");

    // The backlog's block waits on its own level for the wheel; a click goes to the voices.
    ScenarioAssembler& r = s.routines;
    r.Label("bl_open")
        .Emit(kPageGraphic, {panel})
        .Emit(kBacklogOpen)
        .Emit(kInBacklog)
        .IfNot(ResultReg(), "bl_nothing");
    NoHandler(r, kClick)
        .SetInputHandler(kWheelAway, "bl_back")
        .SetInputHandler(kWheelToward, "bl_forward")
        .Halt()
        .Label("bl_back")
        .Emit(kBacklogBack)
        .Return()
        // Past the newest line the backlog closes; its level's wheel handlers go first, so
        // that no other screen on that level finds them.
        .Label("bl_forward");
    NoHandler(r, kWheelAway);
    NoHandler(r, kWheelToward)
        .Emit(kBacklogForward)
        .Emit(kInBacklog)
        .IfNot(ResultReg(), "bl_closed")
        .SetInputHandler(kWheelAway, "bl_back")
        .SetInputHandler(kWheelToward, "bl_forward")
        .Return()
        // Back in the story: the block's frame and the wheel handler's go, and the game goes
        // on where the wheel found it.
        .Label("bl_closed")
        .Emit(kPageGraphicsDelete)
        .Emit(kAdd, {SystemVar(kSampleVarBacklogCloses), Imm(1)})
        .Emit(kPopFrames, {Imm(2)})
        .Label("bl_nothing")
        .Emit(kPageGraphicsDelete)
        .Return();
}

void WriteSampleBacklog(const std::filesystem::path& program_folder) {
    WriteBytes(program_folder / "graph" / (std::string(kVoicePanel) + ".epa"),
               EpOfColour(16, 16, kVoicePanelColour));
}

std::vector<uint32_t> ComposeSampleBacklogFrameD3D(const std::filesystem::path& program_folder,
                                                   const std::vector<uint8_t>& backdrop) {
    using namespace engine;
    constexpr const char* kBackdrop = "e2e_backlog_backdrop";
    std::vector<uint32_t> frame;
    if (!WriteBackdropPicture(program_folder, kBackdrop, backdrop)) return frame;
    D3DRendererHost device;
    InstallDirect3DRenderer();
    if (InitGraphics("sample", RENDERER_D3D) != 1) return frame;
    AddObject(kBackdrop, -1, 0, 0);
    InitTextEngine();

    // The story's three lines, each entered as the game enters it, and clicked away.
    InitHistory();
    SetBacklogLayout(&kLayout);
    g_aiBacklogParam[0] = kScrolling;
    g_aiBacklogParam[2] = kGreyPercent;
    g_aiBacklogParam[4] = kGreyBackground;
    for (int line = 0; line < kSampleLines; ++line) {
        // The window's name box and message box, the only boxes, in the order they were made.
        ShowSampleMessageLine(line, false);
        const uint32_t name = uint32_t(g_apTextBoxes[g_nTextBoxCount - 2]->id);
        const uint32_t message = uint32_t(g_apTextBoxes[g_nTextBoxCount - 1]->id);
        AddHistory(name, message, SampleLineVoiced(line) ? kSampleVoiceName : nullptr, 0);
        CommitHistory();
    }
    // After the story the window's pictures and its buttons are gone and its boxes hidden.
    DeleteObjectsAtPriority(11);
    HideSampleSaveButtons();
    for (int32_t i = 0; i < g_nTextBoxCount; ++i) SetTextBoxVisible(g_apTextBoxes[i], 0);

    const uint32_t panel = AddObject(kVoicePanel, -1, 16, 0);
    SetObjectShowBits(FindGraphicObject(panel), 0, kShowPriority);
    {
        CGraphicBrunch icons;
        if (OpenHistoryView(&icons, nullptr, kBacklogLevel) > 0) {
            DrawFrame();
            frame.resize(size_t(kScreenWidth) * kScreenHeight);
            if (!Direct3D().ReadBackFrame(frame.data())) frame.clear();
        }
        CloseHistoryView();
    }
    ClearHistory();
    TermTextEngine();
    ShutdownGraphics();
    SetDirect3DBackEnd(nullptr);
    return frame;
}

}  // namespace testsupport
