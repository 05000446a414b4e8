#include "support/sample_game_messages.h"

#include <algorithm>
#include <string>

#include "effects/anime_opcodes.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "support/anm_writer.h"
#include "support/bmp_writer.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/sample_game_saves.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_sound.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_engine.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace testsupport {
namespace {

constexpr uint32_t kCreateBox = 0x0300000B;
constexpr uint32_t kBoxRuby = 0x03001804;
constexpr uint32_t kAssignSlot = 0x80000104;
constexpr uint32_t kClickMarkFile = 0x80020302;
constexpr uint32_t kWindowBackground = 0x80020003;
constexpr uint32_t kWindowFade = 0x80020A02;
constexpr uint32_t kWindowGraphicsDelete = 0x80020501;
constexpr uint32_t kSkipIndicator = 0x80020602;
constexpr uint32_t kAutoIndicator = 0x80020802;
constexpr uint32_t kGaugeCreate = 0x80020F05;
constexpr uint32_t kTimedWait = 0x01000502;
constexpr uint32_t kIsAuto = 0x00300101;
constexpr uint32_t kAutoOn = 0x00300201;
constexpr uint32_t kAutoOff = 0x00300301;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kCompareEqual = 0x02010003;
constexpr uint32_t kSetInputHandler = 0x01000F03;
constexpr uint32_t kTypeThenClick = 0x30000;
constexpr uint32_t kHandlerUp = 5;
constexpr uint32_t kHandlerDown = 6;
// This run's clicks (bank 1 starts at 0 in every run), and a scratch word.
constexpr uint32_t kClicksThisRun = 60;

// Pictures (the definitions of the same names without "_pic" place and animate them).
constexpr const char* kWindow = "msg_window";
constexpr const char* kMark = "msg_mark";
constexpr const char* kSkip = "msg_skip";
constexpr const char* kAuto = "msg_auto";
constexpr const char* kGauge = "msg_gauge";

// The name and message boxes as the create command fills them.
struct BoxSpec {
    int32_t id, x, y, width, height, glyph, cell, line;
    uint32_t colour;
};
constexpr BoxSpec kNameBox = {300, 64, 448, 320, 32, 24, 24, 28, 0xFFE080};
constexpr BoxSpec kMessageBox = {301, 64, 482, 672, 104, 24, 24, 32, 0xFFFFFF};
constexpr int32_t kFontType = 1;
constexpr int32_t kRubySize = 12;
constexpr int32_t kRubyOffset = 13;
constexpr uint32_t kEdgeColour = 0x513974;

struct LineSpec {
    const char* name;
    const char* text;
    bool voiced;
};
constexpr LineSpec kLines[kSampleLines] = {
    {"ミナ", "ようこそ。ここは小さな\\{物語|ものがたり}の世界です。", true},
    {"ソラ", "クリックすると、次の言葉に進みます。", false},
    {"ミナ", "Ctrlキーで読んだ文章を飛ばせます。\\n上キーで、ひとりでに進みます。", true},
};

std::string Picture(const char* name) {
    return std::string(name) + "_pic";
}

void EmitCreateBox(SampleScenario& s, const BoxSpec& b) {
    s.code.Emit(kCreateBox, {Imm(b.id), Imm(b.x), Imm(b.y), Imm(b.width), Imm(b.height),
                             Imm(b.glyph), Imm(b.cell), Imm(b.line), b.colour, Imm(kFontType)});
}

engine::TInfo BoxInfo(const BoxSpec& b) {
    engine::TInfo info{};
    info.dwFontType = kFontType;
    info.dwId = uint32_t(b.id);
    info.iX = b.x;
    info.iY = b.y;
    info.iWidth = b.width;
    info.iHeight = b.height;
    info.iCellWidth = b.cell;
    info.iLineHeight = b.line;
    info.iFontSize = b.glyph;
    for (int corner = 0; corner < 4; ++corner) {
        info.stColorInfo.dwFaceColor[corner] = b.colour;
        info.stColorInfo.dwEdgeColor[corner] = kEdgeColour;
    }
    return info;
}

// A definition placing a picture, with an animation program when one is named.
void WriteDefinition(const std::filesystem::path& graph, const char* name, int32_t x, int32_t y,
                     bool animated) {
    std::string def = "src = " + Picture(name) + ".epa\r\nxpos = " + std::to_string(x) +
                      "\r\nypos = " + std::to_string(y) + "\r\n";
    if (animated) def += "anime = " + std::string(name) + ".anm\r\n";
    WriteBytes(graph / (std::string(name) + ".def"), def);
}

void WriteProgram(const std::filesystem::path& graph, const char* name,
                  std::vector<uint32_t> program) {
    AnmFile file;
    file.version = 1;  // starts when the object is made
    file.streams[0] = std::move(program);
    WriteBytes(graph / (std::string(name) + ".anm"), WriteAnm(file));
}

// A panel with a light edge.
std::vector<uint8_t> Panel(uint32_t w, uint32_t h, uint32_t fill, uint32_t edge) {
    return EpOfPixels(w, h, [=](uint32_t x, uint32_t y) {
        return x < 2 || y < 2 || x + 2 >= w || y + 2 >= h ? edge : fill;
    });
}

}  // namespace

bool SampleLineVoiced(int line) {
    return line >= 0 && line < kSampleLines && kLines[line].voiced;
}

void AppendMessageSection(SampleScenario& s) {
    const uint32_t window = s.files.Add(kWindow);
    const uint32_t mark = s.files.Add(kMark);
    const uint32_t skip = s.files.Add(kSkip);
    const uint32_t automatic = s.files.Add(kAuto);
    const uint32_t gauge = s.files.Add(kGauge);
    const uint32_t voice = s.files.Add(kSampleVoiceName);

    EmitCreateBox(s, kNameBox);
    EmitCreateBox(s, kMessageBox);
    s.code.Emit(kBoxRuby, {Imm(kMessageBox.id), Imm(kRubySize), Imm(kRubyOffset)})
        .Emit(kAssignSlot, {Imm(0), Imm(kNameBox.id), Imm(kMessageBox.id)})
        .Emit(kSkipIndicator, {skip})
        .Emit(kAutoIndicator, {automatic})
        .Emit(kGaugeCreate, {Imm(2), gauge, Imm(3000), Imm(0)})
        .SetInputHandler(kHandlerUp, "msg_auto_toggle")
        .SetInputHandler(kHandlerDown, "msg_replay");

    s.routines.Label("msg_auto_toggle")
        .Emit(kIsAuto)
        .IfNot(ResultReg(), "msg_auto_on")
        .Emit(kAutoOff)
        .Return()
        .Label("msg_auto_on")
        .Emit(kAutoOn)
        .Return();

    // The story comes at the third click of a run, after that click's question.
    const uint32_t clicks = GameVar(kClicksThisRun);
    const uint32_t third = GameVar(kClicksThisRun + 1);
    // Down plays it again at once, so that a long run can go through it over and over.
    s.routines.Label("msg_replay").Emit(kMove, {clicks, Imm(2)}).Call("msg_story").Return();
    s.routines.Label("msg_story")
        .Emit(kAdd, {clicks, Imm(1)})
        .Emit(kMove, {third, clicks})
        .Emit(kCompareEqual, {third, Imm(3)})
        .IfNot(third, "msg_not_yet")
        // An input handler runs during any wait, the lines' and the window's fade included:
        // while the story plays, Down has none, so that no second story starts over this
        // one's window (a save keeps the handlers, so a load in the story keeps it away too).
        .Emit(kSetInputHandler, {Imm(kHandlerDown), Imm(0)})
        // The click mark is the story's own: the other click waits of the game show none.
        .Emit(kClickMarkFile, {Imm(int32_t(mark))})
        // The window's picture is made hidden; its program makes it clear while it waits to
        // be shown, then fades it in.
        .Emit(kWindowBackground, {window, Imm(0)})
        .Emit(kTimedWait, {Imm(100)});
    for (uint32_t i = 0; i < uint32_t(kSampleLines); ++i) {
        const LineSpec& line = kLines[i];
        s.routines.Message(line.voiced ? voice : 0, s.texts.Add(Sjis(line.name)),
                           s.texts.Add(Sjis(line.text)), i, kTypeThenClick, Imm(0));
    }
    s.routines.Emit(kWindowFade, {Imm(300)})
        .Emit(kWindowGraphicsDelete)
        .Emit(kClickMarkFile, {Imm(-1)})
        .Emit(kAdd, {SystemVar(kSampleVarStoryEnds), Imm(1)})
        .SetInputHandler(kHandlerDown, "msg_replay")
        .Label("msg_not_yet")
        .Return();
    s.after_click.push_back("msg_story");
}

void WriteSampleMessages(const std::filesystem::path& program_folder) {
    using namespace engine;
    const std::filesystem::path graph = program_folder / "graph";
    std::filesystem::create_directories(graph);
    WriteBytes(graph / (Picture(kWindow) + ".epa"),
               EpOfPixels(800, 160, [](uint32_t x, uint32_t y) {
                   if (y < 3) return 0xFFA0B0D0u;
                   return 0xC0182848u + ((x / 4 + y) % 2 ? 0x00040404u : 0u);
               }));
    WriteBytes(graph / (Picture(kMark) + ".epa"),
               EpOfPixels(kSampleMarkSize, kSampleMarkSize, [](uint32_t x, uint32_t y) {
                   // A triangle pointing down.
                   const int32_t half = kSampleMarkSize / 2, dx = int32_t(x) - half;
                   return y >= 4 && y < 20 && dx * dx < int32_t((20 - y) * (20 - y) / 2)
                              ? 0xFFFFF0C0u
                              : 0u;
               }));
    WriteBytes(graph / (Picture(kSkip) + ".epa"), Panel(80, 24, 0xE0803020, 0xFFFFC080));
    WriteBytes(graph / (Picture(kAuto) + ".epa"), Panel(80, 24, 0xE0207040, 0xFF80FFC0));
    WriteBytes(graph / (Picture(kGauge) + ".epa"), Panel(300, 8, 0xFF60A0FF, 0xFFC0E0FF));

    WriteDefinition(graph, kWindow, 0, kSampleWindowTop, true);
    WriteDefinition(graph, kMark, kSampleMarkX, kSampleMarkY, true);
    WriteDefinition(graph, kSkip, 710, 8, false);
    WriteDefinition(graph, kAuto, 620, 8, false);
    WriteDefinition(graph, kGauge, 436, 586, false);
    // The window: clear at once, then, once shown, opaque over 400 ms.
    WriteProgram(graph, kWindow,
                 AnmProgram({AnmOp(kAnmAlpha, {-255, 0}), AnmOp(kAnmWaitShown),
                             AnmOp(kAnmAlpha, {255, 400}), AnmOp(kAnmEnd)}));
    // The click mark blinks: shown 600 ms, hidden 300 ms.
    WriteProgram(graph, kMark,
                 AnmProgram({AnmOp(kAnmWait, {600}), AnmOp(kAnmShow, {0}), AnmOp(kAnmWait, {300}),
                             AnmOp(kAnmShow, {1}), AnmOp(kAnmLoop)}));
}

void ShowSampleMessageLine(int line, bool mark_shown) {
    using namespace engine;
    // The pictures without their definitions: placed where those put them, with the window
    // at the end of its fade and the mark in one phase of its blink.
    SetObjectPosition(FindGraphicObject(AddObject(Picture(kWindow).c_str(), -1, 11, 0)), 0,
                      float(kSampleWindowTop), 0);
    if (mark_shown) {
        SetObjectPosition(FindGraphicObject(AddObject(Picture(kMark).c_str(), -1, 19, 0)),
                          float(kSampleMarkX), float(kSampleMarkY), 0);
    }
    // The window's button group shows with it.
    ShowSampleSaveButtons();
    const TInfo name_info = BoxInfo(kNameBox), message_info = BoxInfo(kMessageBox);
    TextBox* name = FindTextBox(uint32_t(CreateTextBox(&name_info, 0)));
    TextBox* message = FindTextBox(uint32_t(CreateTextBox(&message_info, 0)));
    SetTextBoxRuby(message, kRubySize, kRubyOffset);
    ClearTextBox(name);
    ClearTextBox(message);
    PutTextMarkup(name, Sjis(kLines[line].name).c_str());
    PutTextMarkup(message, Sjis(kLines[line].text).c_str());
    FinishAllTextReveal();
}

std::vector<uint32_t> ComposeSampleMessageFrame(const std::vector<uint8_t>& backdrop, int line,
                                                bool mark_shown) {
    using namespace engine;
    std::vector<uint32_t> frame;
    if (backdrop.size() != size_t(kScreenWidth) * kScreenHeight * 3 || line < 0 ||
        line >= kSampleLines || InitGraphics("sample", RENDERER_SOFT) != 1) {
        return frame;
    }
    // The frame starts as the backdrop: the hook that runs after the canvas is cleared and
    // before the objects are drawn puts it there. Of the scene's objects only the window's lie
    // where the window, the text and the mark are drawn, so drawing those over the finished
    // scene gives the engine's frame.
    std::vector<uint32_t> pixels(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | uint32_t(backdrop[3 * i]) << 16 |
                    uint32_t(backdrop[3 * i + 1]) << 8 | backdrop[3 * i + 2];
    }
    Hooks().update_animations = [&pixels] {
        std::copy(pixels.begin(), pixels.end(), g_pWindowCanvas->pixels);
    };
    InitTextEngine();
    ShowSampleMessageLine(line, mark_shown);
    DrawFrame();
    frame.assign(g_pWindowCanvas->pixels,
                 g_pWindowCanvas->pixels + size_t(kScreenWidth) * kScreenHeight);
    TermTextEngine();
    ShutdownGraphics();
    Hooks().update_animations = nullptr;
    return frame;
}

bool WriteBackdropPicture(const std::filesystem::path& program_folder, const char* name,
                          const std::vector<uint8_t>& backdrop) {
    if (backdrop.size() != size_t(engine::kScreenWidth) * engine::kScreenHeight * 3) return false;
    // A 24-bit picture (blue, green, red) is opaque and drawn texel for pixel.
    std::vector<uint8_t> bgr(backdrop.size());
    for (size_t i = 0; i < backdrop.size(); i += 3) {
        bgr[i] = backdrop[i + 2];
        bgr[i + 1] = backdrop[i + 1];
        bgr[i + 2] = backdrop[i];
    }
    WriteBytes(program_folder / "graph" / (std::string(name) + ".bmp"),
               WriteBmp(engine::kScreenWidth, engine::kScreenHeight, 24, bgr));
    return true;
}

std::vector<uint32_t> ComposeSampleMessageFrameD3D(const std::filesystem::path& program_folder,
                                                   const std::vector<uint8_t>& backdrop, int line,
                                                   bool mark_shown) {
    using namespace engine;
    constexpr const char* kBackdrop = "e2e_backdrop";
    std::vector<uint32_t> frame;
    if (line < 0 || line >= kSampleLines) return frame;
    if (!WriteBackdropPicture(program_folder, kBackdrop, backdrop)) return frame;
    D3DRendererHost device;
    InstallDirect3DRenderer();
    if (InitGraphics("sample", RENDERER_D3D) != 1) return frame;
    AddObject(kBackdrop, -1, 0, 0);
    InitTextEngine();
    ShowSampleMessageLine(line, mark_shown);
    DrawFrame();
    frame.resize(size_t(kScreenWidth) * kScreenHeight);
    if (!Direct3D().ReadBackFrame(frame.data())) frame.clear();
    TermTextEngine();
    ShutdownGraphics();
    SetDirect3DBackEnd(nullptr);
    return frame;
}

}  // namespace testsupport
