// Saved games through the save image, the slot files and the load, on the software renderer's
// object list and the text engine with a recording glyph back end, in a private save folder:
// the image against a file built by hand section by section, files that are refused before
// anything is torn down, a save and a load of every kind of state, the skip and auto indicators
// after a load in the game thread's turns, what a failed save keeps, and the slot queries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/anime_graphics_hooks.h"
#include "effects/anime_opcodes.h"
#include "effects/anime_slots.h"
#include "effects/particles.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "platform/os/fake_clock.h"
#include "platform/os/notice.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/effect_commands.h"
#include "script/flow_control.h"
#include "script/game_thread.h"
#include "script/message_window.h"
#include "script/save_image.h"
#include "script/save_slots.h"
#include "script/saved_game_format.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/text_box_commands.h"
#include "script/variables.h"
#include "support/anm_writer.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/saved_game_writer.h"
#include "support/scoped_env.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "support/thum_writer.h"
#include "text/backlog_view.h"
#include "text/choice_list.h"
#include "text/history.h"
#include "text/text_box.h"

namespace {

using namespace engine;
using testsupport::Bytes;
using testsupport::Imm;
using testsupport::PutWord;
using testsupport::SaveFileParts;
using testsupport::WordAt;
namespace at = testsupport::fixed_at;
namespace fs = std::filesystem;

constexpr uint32_t kNameBox = 300, kMessageBox = 301;
constexpr uint32_t kShowClick = 0x10000;
constexpr uint32_t kFirstId = 1, kSecondId = 2, kPointId = 5;

class SaveServices : public testsupport::RecordingGameServices {
public:
    uint32_t AddObject(const char* file, int32_t slot, int priority, uint32_t id) override {
        return EngineServices::AddObject(file, slot, priority, id);
    }
    void FinishAllTextReveal() override { EngineServices::FinishAllTextReveal(); }
    void BuildSaveImage(uint32_t id) override { EngineServices::BuildSaveImage(id); }
    void ClearHistory() override { Note("ClearHistory"); }
    void SetInBacklog(bool in) override { Note("InBacklog " + std::to_string(in)); }
    // The game thread's turns skip by the tests' flags only.
    bool IsControlHeld() override { return false; }
};

class SavedGames : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"bg", "btn", "bar", "knob", "up"}) {
            graphics_.WriteImage(std::string(name) + ".epa", 40, 30, 0xFF305070);
        }
        ASSERT_TRUE(graphics_.Start(Definitions()));
        text_.emplace();
        // The graphics start clears the particles where their hooks are joined; not here.
        ClearAllParticles();
        ResetParticleGlobals();
        ResetMessageWindowState();
        ResetSoundCommandState();
        ResetEffectCommandState();  // other tests in this program leave weather words set
        ClearAllParticles();        // and emitters
        ResetTextBoxCommandState();
        ResetSavedGameState();
        ResetBacklogParams();
        ResetScriptLevels();
        DeleteAllControls();
        std::memset(g_aiChoiceParams, 0, sizeof(g_aiChoiceParams));
        std::memset(g_aiChoiceLayout, 0, sizeof(g_aiChoiceLayout));
        SystemDataSizes sizes;
        sizes.messages = 8;
        sizes.files = 8;
        ASSERT_TRUE(CreateSystemDataImage(sizes));
        LoadScenario();
    }
    // The pictures the tests' objects and controls are made of, in the scenario's table.
    virtual std::vector<std::string> TablePictures() const {
        return {"bg", "btn", "bar", "knob", "up", "spark"};
    }

    // The graphic definitions the game starts with.
    virtual std::vector<testsupport::DefSection> Definitions() const {
        // Buttons stand on the button layer, above what a saved game keeps of the screen.
        return {{"btn", {"src = btn.epa", "type = 20"}}};
    }

    void TearDown() override {
        g_dwInputFlags = 0;  // a case skips or runs in auto mode
        DeleteAllControls();
        text_.reset();
        FreeSaveImage();
        FreeSystemData();
        // Loads bring back the saved emitters and cameras, whose sprites name this scenario's
        // pictures: a later case's save would carry them.
        ClearAllParticles();
    }

    // Two messages, a save point, the load command, the load-and-call command and a routine;
    // a last file name of up to 32 bytes (filling its entry) when one is given.
    void LoadScenario(const std::string& more_file = "") {
        testsupport::ScenarioAssembler code;
        testsupport::FileNameTableWriter files;
        testsupport::TextDataWriter texts;
        files.Add("music");
        files.Add("rain");
        for (const std::string& picture : TablePictures()) files.Add(picture);
        if (!more_file.empty()) files.Add("more");
        const uint32_t name = texts.Add("Mina");
        first_ = code.Offset();
        code.Message(0, name, texts.Add(testsupport::Sjis("はじめ")), kFirstId, kShowClick, Imm(0));
        second_ = code.Offset();
        code.Message(0, name, texts.Add(testsupport::Sjis("つぎ")), kSecondId, kShowClick, Imm(0));
        point_ = code.Offset();
        code.SavePoint(kPointId);
        load_ = code.Offset();
        code.Emit(0x01030102, {Imm(4)});
        after_load_ = code.Offset();
        code.Halt();
        load_and_call_ = code.Offset();
        code.Emit(0x01030F03, {Imm(4), testsupport::Operand::Label("routine")});
        code.Halt();
        routine_ = code.Offset();
        code.Label("routine").Return();
        Bytes names = files.Build();
        std::copy(more_file.begin(), more_file.end(), names.end() - 32);
        testsupport::LoadScript(code.Build(), names, texts.BuildPlain());
    }

    // The message window's two boxes in slot 0.
    void MakeWindowBoxes() {
        const TInfo name = testsupport::Box24Info(kNameBox, 10, 400, 240, 24);
        const TInfo message = testsupport::Box24Info(kMessageBox, 10, 430, 600, 72);
        CreateTextBox(&name, 0);
        CreateTextBox(&message, 0);
        g_aiNameTextId[0] = int32_t(kNameBox);
        g_aiMessageTextId[0] = int32_t(kMessageBox);
    }

    // Runs commands from a position; the result as the harness gives it.
    testsupport::RunResult RunFrom(uint32_t offset, uint32_t steps = 10000) {
        return testsupport::RunScript(steps, testsupport::At(offset));
    }

    fs::path SlotFile(int32_t slot) const { return graphics_.SaveFolder() / GetSaveFileName(slot); }
    void WriteSlot(int32_t slot, const Bytes& bytes) const {
        testsupport::WriteBytes(SlotFile(slot), bytes);
    }

    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
    SaveServices services_;
    testsupport::RecordingScriptHost host_;
    uint32_t first_ = 0, second_ = 0, point_ = 0, load_ = 0, after_load_ = 0, load_and_call_ = 0,
             routine_ = 0;
};

// ---- the image against a file built by hand ---------------------------------------------

// A state with something in every section, and the same state laid out by hand.
class SavedGameImage : public SavedGames {
protected:
    void BuildState(SaveFileParts* parts) {
        // Objects: a colour fill, whose record the list's own values complete.
        AddColorObject(11, 0xFF336699u, 1, 42);
        const GraphicObjectState& s = FindGraphicObject(42)->live;
        ObjectSaveRecord colour;
        colour.id = 42;
        colour.blend = 11;
        colour.show_bits = kShowAll;
        colour.priority = 1;
        colour.x = s.x;
        colour.y = s.y;
        colour.centre_x = s.centre_x;
        colour.centre_y = s.centre_y;
        colour.zoom_x = colour.zoom_y = 100;
        colour.alpha = s.alpha;
        colour.source_rect = s.source_rect;
        std::strcpy(colour.name, "$CLR$ff336699");
        parts->objects = testsupport::ObjectBlock({colour});

        // A text box of 8 x 1 places with one character.
        const TInfo info = testsupport::Box24Info(kNameBox, 4, 8, 96, 24);
        CreateTextBox(&info, 0);
        PutSingleByteChar(FindTextBox(kNameBox), 'M');
        TextBoxSaveRecord box;
        box.visible = 1;
        box.id = kNameBox;
        box.font_type = 1;
        box.columns = 8;
        box.rows = 1;
        box.width = 96;
        box.height = 24;
        box.half_cell = 12;
        box.line_height = 24;
        box.x = 4;
        box.y = 8;
        box.font_size = 24;
        box.cursor = 1;
        box.codes = {'M', 0, 0, 0, 0, 0, 0, 0};
        box.cells.resize(8);
        box.cells[0].present = 1;
        parts->text_boxes = testsupport::TextBoxBlock({box});

        // The fixed block: a distinct value in every field.
        std::strcpy(g_szSaveComment, "comment");
        std::memcpy(&parts->fixed[at::kComment], "comment", 7);
        auto word = [&](size_t offset, int32_t value, int32_t* live) {
            *live = value;
            parts->SetFixed(offset, uint32_t(value));
        };
        auto uword = [&](size_t offset, uint32_t value, uint32_t* live) {
            *live = value;
            parts->SetFixed(offset, value);
        };
        for (int i = 0; i < 7; ++i) word(at::kCalendar + 4 * i, 2011 + i, &g_aiGameCalendar[i]);
        word(at::kGameVars, 1234, &g_aiGameVar[0]);
        word(at::kGameVars + 4 * 1999, -1, &g_aiGameVar[1999]);
        word(at::kExtraVars + 4 * 255, 77, &g_aiExtraVar[255]);
        word(at::kResult, 5, &g_iResult);
        for (int i = 0; i < 5; ++i) {
            word(at::kNameBoxIds + 4 * i, i == 0 ? int32_t(kNameBox) : -1, &g_aiNameTextId[i]);
            word(at::kMessageBoxIds + 4 * i, -1 - i, &g_aiMessageTextId[i]);
        }
        uword(at::kInputHandlers, second_, &g_aInputHandlers[0][0]);
        uword(at::kInputHandlers + 4 * (14 * 4 + 13), point_, &g_aInputHandlers[4][13]);
        uword(at::kCurrentBgm, 1 | kCurrentBgmLoops, &g_dwCurrentBgm);
        word(at::kLoopSeFiles + 4 * 8, 2, &g_aiLoopSeFile[8]);
        for (int i = 0; i < 9; ++i) {
            word(at::kLoopSeChannels + 4 * i, i == 8 ? 12 : -1, &g_aiLoopSeChannel[i]);
        }
        uword(at::kDuckRatio, 2, &g_dwDuckRatio);
        uword(at::kDuckRatioDefault, 3, &g_dwDuckRatioDefault);
        parts->SetFixed(at::kResumeId, kPointId);
        word(at::kWindowButtonSlot, 2, &g_iWindowButtonSlot);
        uword(at::kMessageFlags, 1, &g_dwMessageFlags);
        word(at::kShake + 12, 31, &g_aiShakeParams[3]);
        word(at::kSnow + 12, 32, &g_aiSnowParams[3]);
        word(at::kSakura + 12, 33, &g_aiSakuraParams[3]);
        word(at::kRain + 28, 34, &g_aiRainParams[7]);
        word(at::kBacklogParam, kBacklogScroll, &g_aiBacklogParam[0]);
        word(at::kBacklogParam + 12, 3, &g_aiBacklogParam[3]);
        word(at::kBacklogParam + 16, -1, &g_aiBacklogParam[4]);
        g_aiBacklogLayout = BacklogLayout{};  // the layout's other words 0, as in the file
        uword(at::kBacklogLayout + 4 * 19, 19, &g_aiBacklogLayout.dwMessageFlags);
        word(at::kThumbWidth, 120, &g_iThumbWidth);
        word(at::kThumbHeight, 90, &g_iThumbHeight);
        word(at::kChoiceParams + 4 * 7, 2, &g_aiChoiceParams[7]);
        word(at::kFontType, 1, &g_iScriptFontType);
        word(at::kFontSize, 26, &g_iScriptFontSize);
        word(at::kChoiceLayout + 4 * 5, 6, &g_aiChoiceLayout[5]);
        uword(at::kClearPriority1, 1, &g_abClearPriority1[0]);
        uword(at::kClearPriority4, 1, &g_abClearPriority4[0]);
        g_abClearPriority1[1] = 1;  // another level's: not saved

        // The call stack: the run of level-0 frames at its bottom.
        PushCallStack(first_, 0, 0);
        PushCallStack(second_, 1, 0);
        PushCallStack(point_, 0, 1);
        PushCallStack(load_, 0, 0);
        parts->frames = {{first_, 0}, {second_, 1}};

        // Three snapshots, one of bank 3.
        PushVariables(1);
        PushVariables(3);
        PushVariables(1);
        Bytes bank1(8000, 0), bank3(8000, 0);
        std::memcpy(bank1.data(), g_aiGameVar, 8000);
        std::memcpy(bank3.data(), g_aiExtraVar, 1024);
        parts->snapshots = {bank1, bank3, bank1};

        // The window's button group in slot 2 and the backlog's slider in slot 3.
        g_apButton[2] = std::make_unique<CButton>(0, nullptr);
        const stBt button{0, "btn", 10, 20, 110, 60, 1, 0x300};
        g_apButton[2]->AddButton(4, &button);
        g_apButton[2]->Show(1);
        ButtonGroupSaveBlock group;
        group.buttons.push_back({4, 0, "btn", {10, 20, 110, 60}, 1, 0x300});
        group.state = kGroupShown;
        group.show_argument = 1;
        parts->window_buttons = testsupport::ButtonGroupBlock(group);

        g_apScrollBar[3] = std::make_unique<CScrollBar>(0);
        stSB record{};
        record.flags = kSliderBarGiven;
        std::strcpy(record.bar_name, "bar");
        std::strcpy(record.knob_name, "knob");
        record.bar_rect = {0, 0, 40, 30};
        g_apScrollBar[3]->Create(&record);
        SliderSaveBlock slider;
        slider.record = *g_apScrollBar[3]->Record();
        parts->backlog_control = testsupport::SliderBlock(slider);
        // What the slider fills in when it is created: its graphics and screen rectangles.
        const CScrollBar& live = *g_apScrollBar[3];
        PutWord(parts->backlog_control, 4 + 148, live.BarGraphic());
        PutWord(parts->backlog_control, 4 + 152, live.KnobGraphic());
        const RECT rects[] = {live.BarScreenRect(), live.KnobScreenRect()};
        for (size_t r = 0; r < 2; ++r) {
            const int32_t values[] = {rects[r].left, rects[r].top, rects[r].right, rects[r].bottom};
            for (size_t i = 0; i < 4; ++i) {
                PutWord(parts->backlog_control, 4 + 156 + 16 * r + 4 * i, uint32_t(values[i]));
            }
        }
    }
};

TEST_F(SavedGameImage, IsTheHandBuiltFileSectionBySection) {
    SaveFileParts parts;
    BuildState(&parts);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    const Bytes image(SaveImageBytes().begin(), SaveImageBytes().end());
    const Bytes expected = testsupport::BuildSaveFile(parts);
    const testsupport::SaveFileOffsets o = testsupport::OffsetsOf(parts);

    ASSERT_EQ(image.size(), o.end);
    struct Section {
        const char* name;
        size_t from, to;
    };
    const Section sections[] = {
        {"sizes G and T", 0, o.objects},
        {"objects", o.objects, o.text_boxes},
        {"text boxes", o.text_boxes, o.fixed},
        {"fixed block", o.fixed, o.call_stack},
        {"call stack", o.call_stack, o.snapshots},
        {"snapshots", o.snapshots, o.particles},
        {"particles", o.particles, o.window_buttons},
        {"window buttons", o.window_buttons, o.backlog_control},
        {"backlog control", o.backlog_control, o.end},
    };
    for (const Section& s : sections) {
        const auto differ =
            std::mismatch(image.begin() + s.from, image.begin() + s.to, expected.begin() + s.from);
        EXPECT_TRUE(differ.first == image.begin() + s.to)
            << s.name << " at " << s.from << ": first differing byte at +"
            << (differ.first - image.begin() - s.from);
    }
    EXPECT_EQ(o.particles - o.snapshots, 24004u);
    EXPECT_EQ(o.snapshots - o.call_stack, 4u + 2 * 8);
    EXPECT_EQ(WordAt(image, o.fixed + at::kResumeId), kPointId);
}

TEST_F(SavedGameImage, EveryFixedFieldIsReadFromItsOffset) {
    SaveFileParts parts;
    BuildState(&parts);
    const Bytes file = testsupport::BuildSaveFile(parts);
    SavedGame game;
    ASSERT_TRUE(ParseSavedGame(file.data(), file.size(), &game));
    const SaveFixedBlock& f = game.fixed;
    struct Field {
        size_t offset;
        int64_t read;
    };
    const Field fields[] = {
        {at::kCalendar + 24, f.calendar[6]},
        {at::kGameVars, f.game_vars[0]},
        {at::kGameVars + 4 * 1999, f.game_vars[1999]},
        {at::kExtraVars + 4 * 255, f.extra_vars[255]},
        {at::kResult, f.result},
        {at::kNameBoxIds, f.name_box_ids[0]},
        {at::kMessageBoxIds + 16, f.message_box_ids[4]},
        {at::kInputHandlers, f.input_handlers[0][0]},
        {at::kInputHandlers + 4 * 69, f.input_handlers[4][13]},
        {at::kCurrentBgm, f.current_bgm},
        {at::kLoopSeFiles + 32, f.loop_se_files[8]},
        {at::kLoopSeChannels + 32, f.loop_se_channels[8]},
        {at::kDuckRatio, f.duck_ratio},
        {at::kDuckRatioDefault, f.duck_ratio_default},
        {at::kResumeId, f.resume_id},
        {at::kWindowButtonSlot, f.window_button_slot},
        {at::kMessageFlags, f.message_flags},
        {at::kShake + 12, f.shake_params[3]},
        {at::kSnow + 12, f.snow_params[3]},
        {at::kSakura + 12, f.sakura_params[3]},
        {at::kRain + 28, f.rain_params[7]},
        {at::kBacklogParam + 12, f.backlog_param[3]},
        {at::kBacklogLayout + 76, f.backlog_layout[19]},
        {at::kThumbWidth, f.thumb_width},
        {at::kThumbHeight, f.thumb_height},
        {at::kChoiceParams + 28, f.choice_params[7]},
        {at::kFontType, f.script_font_type},
        {at::kFontSize, f.script_font_size},
        {at::kChoiceLayout + 20, f.choice_layout[5]},
        {at::kClearPriority1, f.clear_priority1},
        {at::kClearPriority4, f.clear_priority4},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(uint32_t(field.read), WordAt(parts.fixed, field.offset)) << field.offset;
        EXPECT_NE(WordAt(parts.fixed, field.offset), 0u) << field.offset;
    }
    EXPECT_STREQ(f.comment, "comment");
    ASSERT_EQ(game.call_stack.size(), 2u);
    EXPECT_EQ(game.call_stack[1].offset, second_);
    EXPECT_EQ(game.call_stack[1].tag, 1u);
    ASSERT_EQ(game.snapshots.size(), 3u);
    EXPECT_EQ(game.snapshots[1][1020], uint8_t(77));
    EXPECT_TRUE(game.window_buttons.has_value());
    EXPECT_TRUE(game.backlog_slider.has_value());
    EXPECT_FALSE(game.backlog_buttons.has_value());
    EXPECT_TRUE(CheckSavedGame(game));
}

// ---- the save point, the slot files and what a failed save keeps -------------------------

TEST_F(SavedGames, ASaveBeforeAnySavePointKeepsTheSlotsOldSave) {
    const Bytes good = {1, 2, 3};
    WriteSlot(3, good);
    EXPECT_EQ(SaveGame(3), 0u);
    EXPECT_EQ(testsupport::ReadHostFile(SlotFile(3)), good);
    EXPECT_FALSE(fs::exists(graphics_.SaveFolder() / "thumb003.gra"));
}

TEST_F(SavedGames, SlotsNameTheirFilesAndOnlyNumberedSlotsGetThumbnails) {
    EXPECT_EQ(GetSaveFileName(7), "save007.sav");
    EXPECT_EQ(GetThumbnailFileName(7), "thumb007.gra");
    EXPECT_EQ(GetSaveFileName(999), "save999.sav");
    EXPECT_EQ(GetSaveFileName(1000), "qsave.sav");
    EXPECT_EQ(GetSaveFileName(-1), "qsave.sav");

    AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    EXPECT_EQ(SaveGame(7), 1u);
    EXPECT_EQ(SaveGame(1000), 1u);
    const Bytes image(SaveImageBytes().begin(), SaveImageBytes().end());
    EXPECT_EQ(testsupport::ReadHostFile(SlotFile(7)), image);
    EXPECT_EQ(testsupport::ReadHostFile(graphics_.SaveFolder() / "qsave.sav"), image);
    EXPECT_TRUE(fs::exists(graphics_.SaveFolder() / "thumb007.gra"));
    // The quick save has no thumbnail; nothing else is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(graphics_.SaveFolder())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"qsave.sav", "save007.sav", "thumb007.gra"}));
    EXPECT_EQ(SaveFileExists(7), 1u);
    EXPECT_EQ(SaveFileExists(-5), 1u);
    EXPECT_EQ(SaveFileExists(8), 0u);
}

TEST_F(SavedGames, ASavePointThatCannotBeBuiltLeavesTheLastOne) {
    AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_EQ(BuildSaveImage(kFirstId), 1u);
    const Bytes first(SaveImageBytes().begin(), SaveImageBytes().end());
    ShutdownGraphics();  // no object block can be written now
    EXPECT_EQ(BuildSaveImage(kSecondId), 0u);
    EXPECT_EQ(Bytes(SaveImageBytes().begin(), SaveImageBytes().end()), first);
}

TEST_F(SavedGames, ASaveThatCannotBeWrittenKeepsTheOldSaveWholeAndLeavesNoFile) {
    const Bytes good(5000, 0x42);
    WriteSlot(2, good);
    const Bytes thumb = {'T', 'H'};
    testsupport::WriteBytes(graphics_.SaveFolder() / "thumb002.gra", thumb);
    for (int i = 0; i < 20; ++i) AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    ASSERT_GT(SaveImageBytes().size(), 12000u);

    // A full disk: the file system takes no file larger than 12,000 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = 12000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const uint32_t saved = SaveGame(2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(testsupport::ReadHostFile(SlotFile(2)), good);
    EXPECT_EQ(testsupport::ReadHostFile(graphics_.SaveFolder() / "thumb002.gra"), thumb);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(graphics_.SaveFolder())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u) << "a temporary file was left";
}

TEST_F(SavedGames, AReadOnlySaveFolderKeepsTheOldSave) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    const Bytes good = {9, 9, 9};
    WriteSlot(2, good);
    AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    chmod(graphics_.SaveFolder().c_str(), 0555);
    const uint32_t saved = SaveGame(2);
    chmod(graphics_.SaveFolder().c_str(), 0755);
    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(testsupport::ReadHostFile(SlotFile(2)), good);
}

// A save or the system data that cannot be written is said once a run on standard error,
// naming the first file; the old files stay as they were. A file's name taken by a folder
// makes the write fail as a full disk or a read-only folder would.
TEST_F(SavedGames, AFileThatCannotBeWrittenIsSaidOnceARun) {
    const fs::path blocked_save = SlotFile(2),
                   blocked_data = graphics_.SaveFolder() / "syssave.dat";
    for (const fs::path& blocked : {blocked_save, blocked_data}) {
        fs::create_directories(blocked);
        testsupport::WriteBytes(blocked / "inside", Bytes{1});
    }
    AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    platform::ScopedNoticeCapture notices;
    EXPECT_EQ(SaveGame(2), 0u);
    EXPECT_EQ(SaveGame(2), 0u);
    EXPECT_EQ(SaveSystemData(), 0u);
    ASSERT_EQ(notices.Lines().size(), 1u);
    EXPECT_NE(notices.Lines()[0].find(blocked_save.string()), std::string::npos)
        << notices.Lines()[0];
    EXPECT_NE(notices.Lines()[0].find("could not be written"), std::string::npos);
    EXPECT_EQ(SaveGame(3), 1u) << "a slot that can be written still is";
    EXPECT_TRUE(fs::is_directory(blocked_save));

    // The next run says it again, of the system data written at its end.
    SystemDataSizes sizes;
    ASSERT_TRUE(CreateSystemDataImage(sizes));
    EXPECT_EQ(SaveSystemData(), 0u);
    ASSERT_EQ(notices.Lines().size(), 2u);
    EXPECT_NE(notices.Lines()[1].find(blocked_data.string()), std::string::npos)
        << notices.Lines()[1];
}

// ---- loading --------------------------------------------------------------------------

TEST_F(SavedGames, TwoMessagesThenASaveResumeAtTheSecond) {
    MakeWindowBoxes();
    AddColorObject(0, 0xFF000000u, 0, 0);
    testsupport::RunResult r = RunFrom(first_);
    ASSERT_EQ(r.offset, second_);
    r = RunFrom(second_);
    ASSERT_EQ(r.offset, point_);
    ASSERT_EQ(SaveGame(4), 1u);

    // The game goes on and changes; the load brings back the state before the second
    // message, which runs again.
    g_aiGameVar[3] = 99;
    g_dwMessageFlags = 1;
    services_.calls.clear();
    r = RunFrom(load_, 1);
    EXPECT_EQ(r.offset, second_);
    EXPECT_EQ(g_aiGameVar[3], 0);
    EXPECT_EQ(g_dwMessageFlags, 0u);
    EXPECT_EQ(g_dwResumeId, kSecondId);
    // The first message's text stands in the message box, whole.
    TextBox* message = FindTextBox(kMessageBox);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message->codes.data()), 6),
              testsupport::Sjis("はじめ"));
    EXPECT_EQ(services_.Joined(), "StopBGM, DuckRatio, StopSE -1 0, ClearHistory, InBacklog 0");
}

TEST_F(SavedGames, ALoadRebuildsEveryKindOfStateAndPlaysTheSoundAgain) {
    SaveFileParts parts = testsupport::SampleSaveParts(kSecondId, second_);
    parts.SetFixed(at::kCurrentBgm, 1 | kCurrentBgmLoops | kCurrentBgmPaused);
    parts.SetFixed(at::kLoopSeFiles + 4, 2);
    parts.SetFixed(at::kLoopSeChannels + 4, 11);
    WriteSlot(4, testsupport::BuildSaveFile(parts));
    AddColorObject(0, 0xFF000000u, 5, 77);
    g_aiGameVar[0] = -5;

    const testsupport::RunResult r = RunFrom(load_, 1);
    EXPECT_EQ(r.offset, second_);
    EXPECT_EQ(FindGraphicObject(77), nullptr);
    ASSERT_NE(FindGraphicObject(42), nullptr);
    EXPECT_STREQ(FindGraphicObject(42)->name, "$CLR$ff336699");
    TextBox* box = FindTextBox(300);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->codes[2], 'a');
    ASSERT_NE(text_->glyphs().Get(box->glyphs[2]), nullptr);
    EXPECT_EQ(text_->glyphs().Get(box->glyphs[2])->face_colors[0], 0x445566u);
    EXPECT_EQ(g_aiGameVar[0], 1234);
    ASSERT_EQ(CallStackDepth(), 2u);
    EXPECT_EQ(CallStackFrame(1).tag, 1u);
    EXPECT_EQ(CallStackFrame(1).level, 0u);
    EXPECT_EQ(VarSnapshotCount(), 1u);
    EXPECT_EQ(VarSnapshot(0)[7999], 0x5A);
    ASSERT_NE(ButtonGroupAt(2), nullptr);
    EXPECT_EQ(ButtonGroupAt(2)->Button(4)->value, 0x1234u);
    EXPECT_EQ(ButtonGroupAt(2)->GetLevel(), 0u);
    ASSERT_NE(SliderAt(3), nullptr);
    EXPECT_EQ(SliderAt(3)->IsActive(), 0u);  // the backlog's slider waits for the backlog
    EXPECT_EQ(g_iLevel, 0u);
    // The particles' definitions, stopped as they were saved.
    EXPECT_EQ(GetEmitterCount(), 1);
    EXPECT_EQ(g_pEmitterList->id, 7);
    ASSERT_NE(FindCamera(9), nullptr);
    EXPECT_EQ(FindCamera(9)->focal_length, 2.5f);
    EXPECT_EQ(g_dwParticleRunning, 0u);
    EXPECT_EQ(services_.Joined(),
              "LoadBGM music 1, StartBGM, PauseBGM 0 0, DuckRatio, StopSE -1 0, "
              "LoadSE rain 11 3, PlaySE 11 1, ClearHistory, InBacklog 0");
}

// A script may name any number as a file (from a variable, or -1 for none): the game plays no
// file for it, and its save loads and plays none again.
TEST_F(SavedGames, ASaveNamingFilesTheTableDoesNotHoldLoadsAndPlaysNothingForThem) {
    AddColorObject(0, 0xFF000000u, 0, 0);
    g_dwCurrentBgm = 30 | kCurrentBgmLoops;  // the table holds eight files
    g_aiLoopSeFile[0] = -1;
    g_aiLoopSeChannel[0] = 6;
    g_aiChoiceParams[1] = 30;
    g_aiChoiceParams[7] = -1;
    g_aiBacklogParam[4] = 30;
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    ASSERT_EQ(SaveGame(4), 1u);
    g_dwCurrentBgm = 0;
    g_aiChoiceParams[7] = 0;

    ASSERT_EQ(LoadGame(4), LoadResult::kLoaded);
    EXPECT_EQ(g_dwCurrentBgm, 30 | kCurrentBgmLoops);
    EXPECT_EQ(g_aiChoiceParams[7], -1);
    EXPECT_EQ(g_aiBacklogParam[4], 30);
    EXPECT_EQ(services_.Joined(), "");
}

TEST_F(SavedGames, LoadAndCallPushesTheSavePointAndRunsTheRoutine) {
    SaveFileParts parts = testsupport::SampleSaveParts(kSecondId, second_);
    WriteSlot(4, testsupport::BuildSaveFile(parts));
    testsupport::RunResult r = RunFrom(load_and_call_, 1);
    EXPECT_EQ(r.offset, routine_);
    ASSERT_EQ(CallStackDepth(), 3u);
    EXPECT_EQ(CallStackFrame(2).offset, second_);
    r = RunFrom(routine_, 1);
    EXPECT_EQ(r.offset, second_);
}

// The state a refused load must leave exactly as it was.
struct Fingerprint {
    std::vector<uint32_t> objects;
    std::vector<uint8_t> box_codes;
    std::vector<int32_t> vars;
    uint32_t frames = 0, snapshots = 0, bgm = 0, level = 0, resume = 0;
    int32_t window_slot = 0;
    bool group = false;
    int32_t emitters = 0, cameras = 0;
    uint32_t particles_running = 0;

    static Fingerprint Take() {
        Fingerprint f;
        for (uint32_t i = 0; i < g_nObjects; ++i) f.objects.push_back(g_apObjects[i]->id);
        if (TextBox* box = FindTextBox(kMessageBox)) f.box_codes = box->codes;
        f.vars.assign(g_aiGameVar, g_aiGameVar + 10);
        f.frames = CallStackDepth();
        f.snapshots = VarSnapshotCount();
        f.bgm = g_dwCurrentBgm;
        f.level = g_iLevel;
        f.resume = g_dwResumeId;
        f.window_slot = g_iWindowButtonSlot;
        f.group = ButtonGroupAt(5) != nullptr;
        f.emitters = GetEmitterCount();
        f.cameras = GetCameraCount();
        f.particles_running = g_dwParticleRunning;
        return f;
    }
    bool operator==(const Fingerprint&) const = default;
};

TEST_F(SavedGames, DamagedOrForeignFilesAreRefusedBeforeAnythingIsTornDown) {
    const SaveFileParts good = testsupport::SampleSaveParts(kSecondId, second_);
    const Bytes good_file = testsupport::BuildSaveFile(good);
    const testsupport::SaveFileOffsets o = testsupport::OffsetsOf(good);
    auto file = [&](std::function<void(Bytes&)> change) {
        Bytes bytes = good_file;
        change(bytes);
        return bytes;
    };
    auto word = [&](size_t offset, uint32_t value) {
        return file([=](Bytes& b) { PutWord(b, offset, value); });
    };
    auto fixed = [&](size_t offset, uint32_t value) { return word(o.fixed + offset, value); };
    auto parts = [&](std::function<void(SaveFileParts&)> change) {
        SaveFileParts p = good;
        change(p);
        return testsupport::BuildSaveFile(p);
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"an empty file", {}},
        {"a file cut short", file([](Bytes& b) { b.pop_back(); })},
        {"a byte left over", file([](Bytes& b) { b.push_back(0); })},
        {"G past the file", word(0, uint32_t(good_file.size()))},
        {"T past the file", word(4, 0xFFFFFFF0u)},
        {"an object count past the block", word(o.objects, 2)},
        {"an object name without its end",
         file([&](Bytes& b) { std::memset(&b[o.objects + 4 + 100], 'x', 32); })},
        {"a colour that is not hexadecimal",
         file([&](Bytes& b) { std::memcpy(&b[o.objects + 4 + 105], "12g4", 5); })},
        {"more text boxes than can live", word(o.text_boxes, 128)},
        {"a text grid of negative columns", word(o.text_boxes + 4 + 16, uint32_t(-4))},
        {"a text grid past its block", word(o.text_boxes + 4 + 20, 3)},
        {"256 call frames", word(o.call_stack, 256)},
        {"a call frame past the file", word(o.call_stack, 3)},
        {"256 snapshots", word(o.snapshots, 256)},
        {"an emitter count past the file", word(o.particles + 40, 1000)},
        {"more emitters than the system holds", parts([](SaveFileParts& p) {
             ParticleSaveState particles;
             particles.emitters.resize(kMaxParticleEmitters + 1);
             p.particles = testsupport::ParticleBlock(particles);
         })},
        {"more cameras than the system holds", parts([](SaveFileParts& p) {
             ParticleSaveState particles;
             particles.cameras.resize(kMaxParticleCameras + 1);
             p.particles = testsupport::ParticleBlock(particles);
         })},
        {"a window group of another size", word(o.window_buttons, 100)},
        {"a window group of 254 buttons", word(o.window_buttons + 4, 254)},
        {"a backlog slider past its buttons", word(o.backlog_control + 4, 5)},
        {"a backlog control of no kind", fixed(at::kBacklogParam, 2)},
        {"a resume id the scenario does not hold", fixed(at::kResumeId, 99)},
        {"a call frame outside the code", word(o.call_stack + 4, 0x100000)},
        {"a call frame inside a word", word(o.call_stack + 4, second_ + 2)},
        {"a call frame in the header", word(o.call_stack + 4, 8)},
        {"an input handler outside the code", fixed(at::kInputHandlers + 4 * 20, 0xFFFFFF00u)},
        {"a window group slot past the table", fixed(at::kWindowButtonSlot, 32)},
        {"a negative window group slot", fixed(at::kWindowButtonSlot, uint32_t(-1))},
        {"a window group without a slot", fixed(at::kWindowButtonSlot, 0)},
        {"a backlog slider slot past the table", fixed(at::kBacklogParam + 12, 10)},
        {"a backlog slider without a slot", fixed(at::kBacklogParam + 12, 0)},
        {"a window group's mask name that is no name",
         file([&](Bytes& b) { std::memset(&b[o.window_buttons + 4 + 4], 0xFF, 4); })},
        {"a window group's mask the table does not hold", parts([](SaveFileParts& p) {
             ButtonGroupSaveBlock group;
             std::strcpy(group.mask_name, "gone");
             p.window_buttons = testsupport::ButtonGroupBlock(group);
         })},
        {"a button picture the table does not hold", parts([](SaveFileParts& p) {
             ButtonGroupSaveBlock group;
             group.buttons.push_back({4, 0, "gone", {10, 20, 110, 60}, 1, 0});
             p.window_buttons = testsupport::ButtonGroupBlock(group);
         })},
        {"a slider knob the table does not hold", file([&](Bytes& b) {
             // Behind the block's size, the button count, the flags, the direction, the bar's
             // name and its rectangle.
             std::memcpy(&b[o.backlog_control + 4 + 4 + 8 + 32 + 16], "gone", 5);
         })},
        {"an emitter sprite without its end", file([&](Bytes& b) {
             std::memset(&b[o.particles + 44 + 4], 'x', kParticleSpriteNameBytes);
         })},
        {"a backlog group slot past the table", parts([](SaveFileParts& p) {
             p.SetFixed(at::kBacklogParam, kBacklogPages);
             p.SetFixed(at::kBacklogParam + 12, 32);
             p.backlog_control = testsupport::ButtonGroupBlock({});
         })},
    };

    // The running game: objects, the window's boxes with a line, variables, frames, a
    // snapshot, music, a button group and running particles.
    MakeWindowBoxes();
    AddColorObject(0, 0xFF000000u, 3, 88);
    RunFrom(first_);
    g_aiGameVar[2] = 17;
    PushCallStack(point_, 0, 0);
    PushVariables(1);
    g_dwCurrentBgm = 2;
    g_apButton[5] = std::make_unique<CButton>(0, nullptr);
    const stFPOP emitter{};
    const stCP camera{};
    SetEmitter(3, &emitter);
    SetCamera(4, &camera);
    StartParticles();
    const Fingerprint before = Fingerprint::Take();
    ASSERT_FALSE(before.box_codes.empty());

    for (const Case& c : cases) {
        WriteSlot(4, c.bytes);
        services_.calls.clear();
        EXPECT_EQ(LoadGame(4), LoadResult::kRefused) << c.what;
        EXPECT_TRUE(Fingerprint::Take() == before) << c.what;
        EXPECT_TRUE(services_.calls.empty()) << c.what;
    }
    // Through the command: the script goes on after it and nothing plays.
    WriteSlot(4, cases[1].bytes);
    const testsupport::RunResult r = RunFrom(load_, 1);
    EXPECT_EQ(r.offset, after_load_);
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_TRUE(Fingerprint::Take() == before);
    // No file at all is refused the same way.
    fs::remove(SlotFile(4));
    EXPECT_EQ(LoadGame(4), LoadResult::kRefused);
    // Nor is a good save that goes on past 4 GB (sparse: nothing is written past it), though
    // the low 32 bits of its length are the good file's; the slot queries do not read it either.
    WriteSlot(4, good_file);
    fs::resize_file(SlotFile(4), (uint64_t(1) << 32) + good_file.size());
    EXPECT_EQ(LoadGame(4), LoadResult::kRefused);
    uint32_t resume_id = 0;
    EXPECT_EQ(ReadSaveField(4, &resume_id, kSaveFieldResumeId), 0u);
    EXPECT_TRUE(Fingerprint::Take() == before);

    // And the good file loads.
    WriteSlot(4, good_file);
    EXPECT_EQ(LoadGame(4), LoadResult::kLoaded);
}

// Names the engine gives objects itself (a colour fill, a captured screen, a thumbnail
// moved down among the saved layers), the blank mask, and names cut to their fields as the
// commands copy them, load.
TEST_F(SavedGames, NamesTheGameGaveItselfLoad) {
    testsupport::WriteBytes(graphics_.SaveFolder() / "thumb003.gra",
                            testsupport::WriteThum(4, 3, Bytes(4 * 3 * 4, 0xFF)));
    AddColorObject(0, 0xFF000000u, 0, 0);
    ASSERT_NE(AddScreenCaptureObject(0, 0), 0u);
    const uint32_t thumbnail = AddObject("thumb003.gra", -1, 21, 0);
    ASSERT_NE(thumbnail, 0u);
    SetObjectPriority(FindGraphicObject(thumbnail), 5);
    g_apButton[2] = std::make_unique<CButton>(0, nullptr);  // the blank mask
    g_iWindowButtonSlot = 2;
    stFPOP emitter{};  // no sprite: its file number was none of the table's
    SetEmitter(1, &emitter);
    std::strcpy(emitter.name, "spark");
    SetEmitter(2, &emitter);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    ASSERT_EQ(SaveGame(4), 1u);
    ASSERT_EQ(LoadGame(4), LoadResult::kLoaded);
    // The captured screen has no file to be made again from, and is left out.
    EXPECT_NE(FindGraphicObject(thumbnail), nullptr);
    EXPECT_EQ(GetEmitterCount(), 2);

    // A table entry of all 32 bytes: the 32-byte fields keep 31 of them, a sprite all 32.
    SaveFileParts parts = testsupport::SampleSaveParts(kSecondId, second_);
    const std::string long_name(32, 'w');
    LoadScenario(long_name);
    ObjectSaveRecord record;
    std::memcpy(record.name, long_name.data(), 31);
    parts.objects = testsupport::ObjectBlock({record});
    ParticleSaveState particles;
    particles.emitters.resize(1);
    std::memcpy(particles.emitters[0].sprite, long_name.data(), 32);
    parts.particles = testsupport::ParticleBlock(particles);
    WriteSlot(4, testsupport::BuildSaveFile(parts));
    EXPECT_EQ(LoadGame(4), LoadResult::kLoaded);
}

// The saved games of a game whose animation files are joined to its graphics, with the
// pictures of objects that ordinary play puts at the top of the list under names of no file of
// the scenario's table: "sprout" takes its parent's place as soon as it is made a child (its
// number 3 detaches it), "face" lists it among its children, "tree" makes it from a cell of its
// animation, and "bush" makes a "leaf" of its own in its band, which outlives it.
class SavedGamesInPlay : public SavedGames {
protected:
    void SetUp() override {
        ResetAnimationSlots();
        InstallAnimationHooks();
        using testsupport::AnmOp;
        using testsupport::AnmProgram;
        testsupport::AnmFile sprout;
        sprout.streams[0] = AnmProgram({AnmOp(kAnmDetach, {0}), AnmOp(kAnmEnd)});
        // Programs that start as their objects are made.
        testsupport::AnmFile tree;
        tree.version = 1;
        tree.entries = {{1, 0, "sprout"}};
        tree.streams[0] =
            AnmProgram({AnmOp(kAnmSprite, {0, int32_t(kInheritPlacement)}), AnmOp(kAnmEnd)});
        testsupport::AnmFile bush = tree;
        bush.entries = {{1, 0, "leaf"}};
        bush.streams[0] = AnmProgram({AnmOp(kAnmSprite, {0, -1}), AnmOp(kAnmEnd)});
        for (const auto& [name, anm] :
             {std::pair{"sprout", sprout}, {"tree", tree}, {"bush", bush}}) {
            graphics_.WriteGraph(std::string(name) + ".anm", testsupport::WriteAnm(anm));
        }
        for (const char* name : {"sprout", "face", "tree", "bush", "leaf"}) {
            graphics_.WriteImage(std::string(name) + ".epa", 20, 10, 0xFF70A040);
        }
        SavedGames::SetUp();
    }

    // The scenario names the parents; what play makes of them it does not.
    std::vector<std::string> TablePictures() const override {
        std::vector<std::string> pictures = SavedGames::TablePictures();
        pictures.insert(pictures.end(), {"face", "tree", "bush"});
        return pictures;
    }

    std::vector<testsupport::DefSection> Definitions() const override {
        std::vector<testsupport::DefSection> definitions = SavedGames::Definitions();
        definitions.push_back({"sprout", {"src = sprout.epa", "anime = sprout.anm"}});
        definitions.push_back({"face", {"src = face.epa", "child = sprout, 1"}});
        definitions.push_back({"tree", {"src = tree.epa", "anime = tree.anm"}});
        definitions.push_back({"bush", {"src = bush.epa", "anime = bush.anm"}});
        definitions.push_back({"leaf", {"src = leaf.epa", "type = 6"}});
        return definitions;
    }

    // Frames of play; at each a save point is recorded, whose image a load must take.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            DrawFrame();
            ASSERT_EQ(BuildSaveImage(kPointId), 1u);
            const std::span<const uint8_t> image = SaveImageBytes();
            SavedGame game;
            ASSERT_TRUE(ParseSavedGame(image.data(), image.size(), &game));
            EXPECT_TRUE(CheckSavedGame(game)) << "the save point of frame " << i;
        }
    }
};

// The objects at the top of the list, as a save keeps them: id, priority and name.
using TopObjects = std::vector<std::tuple<uint32_t, int32_t, std::string>>;
TopObjects LiveTopObjects() {
    TopObjects objects;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        const GraphicObject* o = g_apObjects[i];
        if (!IsObjectDeleted(o) && o->owner == nullptr) {
            objects.emplace_back(o->id, o->priority, o->name);
        }
    }
    return objects;
}

// Each way play puts such an object at the top of the list, and a copy of one: the game's
// saves load, and the objects come back from their names.
TEST_F(SavedGamesInPlay, ObjectsPlayPutAtTheTopOfTheListSaveAndLoadBack) {
    struct Way {
        const char* what;
        std::function<void()> play;
        std::vector<std::string> names;  // of the objects at the top of the list afterwards
    };
    const Way ways[] = {
        {"a definition's child takes its parent's place",
         [&] {
             ASSERT_NE(AddObject("face", -1, 3, 60), 0u);
             Play(2);
         },
         {"sprout"}},
        {"a child made from an animation cell takes its parent's place",
         [&] {
             ASSERT_NE(AddObject("tree", -1, 3, 61), 0u);
             Play(3);
         },
         {"sprout"}},
        {"an object of its own outlives the background that made it",
         [&] {
             ASSERT_NE(AddObject("bush", -1, 2, 62), 0u);
             Play(2);
             ASSERT_NE(AddObject("bg", -1, 2, 62), 0u);  // the background replaced
             Play(3);                                    // its deletion drawn, then purged
         },
         {"bg", "leaf"}},
        {"a copy of a detached child",
         [&] {
             ASSERT_NE(AddObject("face", -1, 3, 63), 0u);
             Play(2);
             ASSERT_EQ(AddClonedObject(FindGraphicObject(63), 0, 64, 0), 64u);
             Play(1);
         },
         {"sprout", "sprout"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        DestroyAllObjects();
        way.play();
        const TopObjects before = LiveTopObjects();
        std::vector<std::string> names;
        for (const auto& object : before) names.push_back(std::get<2>(object));
        ASSERT_EQ(names, way.names);
        ASSERT_EQ(SaveGame(4), 1u);
        EXPECT_EQ(LoadGame(4), LoadResult::kLoaded);
        EXPECT_EQ(LiveTopObjects(), before);
    }
}

// A picture that no file matches any more (an update of the game gave it another name, in the
// table as in the folder): the saves made before load, without what cannot be made again.
TEST_F(SavedGames, APictureNoFileMatchesAnyMoreIsLeftOutOfALoad) {
    const fs::path graph = graphics_.ProgramFolder() / "graph";
    for (const bool sprite : {false, true}) {
        SCOPED_TRACE(sprite ? "an emitter's sprite" : "an object's picture");
        DestroyAllObjects();
        ClearAllParticles();
        graphics_.WriteImage("old.epa", 40, 30, 0xFF102030);
        LoadScenario("old");
        ASSERT_NE(AddObject("bg", -1, 2, 71), 0u);
        if (sprite) {
            stFPOP emitter{};
            std::strcpy(emitter.name, "old");
            ASSERT_TRUE(SetEmitter(1, &emitter));
        } else {
            ASSERT_NE(AddObject("old", -1, 3, 70), 0u);
        }
        ASSERT_EQ(BuildSaveImage(kPointId), 1u);
        ASSERT_EQ(SaveGame(4), 1u);

        fs::rename(graph / "old.epa", graph / "new.epa");
        LoadScenario("new");
        EXPECT_EQ(LoadGame(4), LoadResult::kLoaded);
        EXPECT_EQ(FindGraphicObject(70), nullptr);
        EXPECT_NE(FindGraphicObject(71), nullptr);
        EXPECT_EQ(GetEmitterCount(), sprite ? 1 : 0);
    }
}

// The most emitters and cameras the commands can make are saved and load back: the bound a
// load holds a file to is the one the running game is held to.
TEST_F(SavedGames, TheFullestParticleSystemLoadsBack) {
    AddColorObject(0, 0xFF000000u, 0, 0);
    const stFPOP emitter{};
    const stCP camera{};
    for (int32_t id = 0; id < kMaxParticleEmitters + 1; ++id) SetEmitter(id, &emitter);
    for (int32_t id = 0; id < kMaxParticleCameras + 1; ++id) SetCamera(id, &camera);
    ASSERT_EQ(BuildSaveImage(kPointId), 1u);
    ASSERT_EQ(SaveGame(4), 1u);
    ClearAllParticles();
    ASSERT_EQ(LoadGame(4), LoadResult::kLoaded);
    EXPECT_EQ(GetEmitterCount(), kMaxParticleEmitters);
    EXPECT_EQ(GetCameraCount(), kMaxParticleCameras);
}

TEST_F(SavedGames, AHiddenWindowStaysHiddenAfterALoad) {
    MakeWindowBoxes();
    const uint32_t window = AddObject("bg", -1, 11, 0);
    SetObjectShowBits(FindGraphicObject(window), 0, 4);  // the window hidden
    RunFrom(point_, 1);
    ASSERT_EQ(SaveGame(4), 1u);
    RunFrom(load_, 1);
    EXPECT_EQ(g_bMessageWindowShown, 0u);
    SetObjectShowBits(FindGraphicObject(window), 1, 4);
    ShowMessageWindow(1, 0);
    RunFrom(point_, 1);
    ASSERT_EQ(SaveGame(4), 1u);
    ShowMessageWindow(0, 0);
    RunFrom(load_, 1);
    EXPECT_EQ(g_bMessageWindowShown, 1u);
}

// Neither skipping nor auto mode is kept in a saved game, but their indicators are objects of
// the screen it keeps, and come back shown as they were at the save. After a load, in the game
// thread's turns, they show the modes as they are: off for a game saved skipping or in auto
// mode and loaded in neither, on for one loaded in both.
TEST_F(SavedGames, AfterALoadTheIndicatorsShowTheModesAsTheyAre) {
    struct Case {
        const char* what;
        uint32_t saved_in;   // the modes while the game is saved
        uint32_t loaded_in;  // and while it is loaded
    };
    const Case cases[] = {
        {"saved in auto mode", kAutoMode, 0},
        {"saved skipping", kSkipAll, 0},
        {"loaded skipping and in auto mode", 0, kSkipAll | kAutoMode},
    };
    platform::ScopedFakeClock clock;
    MakeWindowBoxes();
    for (const int32_t priority : {kSkipIndicatorPriority, kAutoIndicatorPriority}) {
        const uint32_t id =
            AddObject(priority == kSkipIndicatorPriority ? "bg" : "up", -1, priority, 0);
        ASSERT_NE(id, 0u);
        SetObjectShowBits(FindGraphicObject(id), 0, 4);  // loaded hidden, as the commands do
    }
    auto shown = [](int32_t priority) {
        GraphicObject* indicator = FindObjectByPriority(priority, nullptr);
        return indicator != nullptr && IsObjectPriorityShown(indicator) != 0;
    };
    for (const Case& c : cases) {
        // A new game's turns, halted, show the modes of the save.
        ShowObjectsAtPriority(kSkipIndicatorPriority, 0);
        ShowObjectsAtPriority(kAutoIndicatorPriority, 0);
        GameTurn turn;
        turn.ip = after_load_;
        g_dwInputFlags = c.saved_in;
        RunTurn(turn);
        ASSERT_EQ(shown(kSkipIndicatorPriority), (c.saved_in & kSkipSources) != 0) << c.what;
        ASSERT_EQ(shown(kAutoIndicatorPriority), (c.saved_in & kAutoMode) != 0) << c.what;
        ASSERT_EQ(BuildSaveImage(kSecondId), 1u);
        ASSERT_EQ(SaveGame(4), 1u);

        // The modes change, and a turn shows it; then the game is loaded.
        g_dwInputFlags = c.loaded_in;
        RunTurn(turn);
        turn.ip = load_;
        turn.dwGameMode = WAIT_NONE;
        RunTurn(turn);
        EXPECT_EQ(g_dwResumeId, kSecondId) << c.what;
        EXPECT_EQ(shown(kSkipIndicatorPriority), IsSkipping()) << c.what;
        EXPECT_EQ(shown(kAutoIndicatorPriority), IsAutoMode()) << c.what;
        if (c.loaded_in == 0) {
            EXPECT_FALSE(shown(kSkipIndicatorPriority)) << c.what;
            EXPECT_FALSE(shown(kAutoIndicatorPriority)) << c.what;
            EXPECT_EQ(turn.dwGameMode, WAIT_CLICK) << c.what << ": the line waits for a click";
        }
    }
}

// ---- slot queries ------------------------------------------------------------------------

void SetWriteTime(const fs::path& path, int64_t unix_seconds) {
    const timespec times[2] = {{time_t(unix_seconds), 0}, {time_t(unix_seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A text box the script placed at the far end of the coordinates comes back there: its
// characters' places wrap around as a move of the box would wrap them.
TEST_F(SavedGames, ATextBoxAtTheEndOfTheCoordinatesComesBackWithItsText) {
    struct Case {
        const char* what;
        int32_t x, y;
        size_t cell;  // of a grid of 8 columns, 12 pixels each, rows 24 pixels apart
    };
    const Case cases[] = {
        {"the last column", INT32_MAX, 0, 2},
        {"the last row", 0, INT32_MAX - 10, 10},
        {"both", INT32_MAX - 5, INT32_MAX, 13},
    };
    for (const Case& c : cases) {
        TextBoxSaveRecord box = testsupport::SampleTextBoxRecord();
        box.x = c.x;
        box.y = c.y;
        box.codes[c.cell] = 'a';
        box.cells[c.cell].present = 1;
        SaveFileParts parts = testsupport::SampleSaveParts(kSecondId, second_);
        parts.text_boxes = testsupport::TextBoxBlock({box});
        WriteSlot(4, testsupport::BuildSaveFile(parts));

        ASSERT_EQ(LoadGame(4), LoadResult::kLoaded) << c.what;
        TextBox* loaded = FindTextBox(300);
        ASSERT_NE(loaded, nullptr) << c.what;
        ASSERT_NE(loaded->glyphs[c.cell], nullptr) << c.what;
        int32_t x = 0, y = 0;
        GetGlyphPos(loaded->glyphs[c.cell], &x, &y);
        const uint32_t column = uint32_t(c.cell % 8), row = uint32_t(c.cell / 8);
        EXPECT_EQ(x, int32_t(uint32_t(c.x) + 12 * column)) << c.what;
        EXPECT_EQ(y, int32_t(uint32_t(c.y) + 24 * row)) << c.what;
    }
}

TEST_F(SavedGames, TheNewestSaveIsFoundAmongTheFilesThatCanBeRead) {
    EXPECT_EQ(FindNewestSave(), -1);
    WriteSlot(3, {1});
    WriteSlot(10, {1});
    SetWriteTime(SlotFile(3), 1000000);
    SetWriteTime(SlotFile(10), 2000000);
    // Names that are no numbered save, and a folder of a save's name, even newer.
    for (const char* name : {"saveabc.sav", "save01x.sav", "SAVE5.sav"}) {
        testsupport::WriteBytes(graphics_.SaveFolder() / name, Bytes{1});
        SetWriteTime(graphics_.SaveFolder() / name, 3000000);
    }
    fs::create_directory(graphics_.SaveFolder() / "save020.sav");

    struct Case {
        int32_t lo, hi, newest;
    };
    for (const Case& c : {Case{0, 1000, 10}, Case{0, 10, 3}, Case{11, 20, -1}, Case{3, 4, 3},
                          Case{10, 11, 10}, Case{-5, 3, -1}}) {
        EXPECT_EQ(FindNewestSaveInRange(c.lo, c.hi), c.newest) << c.lo << ".." << c.hi;
    }
    EXPECT_EQ(FindNewestSave(), 10);
    // Upper-case names count; of equal times the first name wins.
    testsupport::WriteBytes(graphics_.SaveFolder() / "SAVE002.SAV", Bytes{1});
    SetWriteTime(graphics_.SaveFolder() / "SAVE002.SAV", 2000000);
    EXPECT_EQ(FindNewestSave(), 2);
}

TEST_F(SavedGames, FileTimesAreLocalTimes) {
    const testsupport::ScopedTimeZone zone("JST-9");
    WriteSlot(6, {1});
    SetWriteTime(SlotFile(6), 1301497200);  // 2011-03-30 15:00:00 UTC
    platform::LocalDateTime time;
    ASSERT_TRUE(GetSaveFileTime(6, &time));
    EXPECT_EQ(time.year, 2011);
    EXPECT_EQ(time.month, 3);
    EXPECT_EQ(time.day, 31);
    EXPECT_EQ(time.hour, 0);
    EXPECT_EQ(time.minute, 0);
    EXPECT_FALSE(GetSaveFileTime(7, &time));
}

TEST_F(SavedGames, ReadingASlotsVariablesReplacesOnlyBankOne) {
    SaveFileParts parts;
    parts.SetFixed(at::kGameVars + 8, 55);
    parts.SetFixed(at::kResumeId, kSecondId);
    parts.SetFixed(at::kCalendar, 2011);
    parts.SetFixed(at::kComment, 'c');
    WriteSlot(8, testsupport::BuildSaveFile(parts));
    g_aiGameVar[0] = 9;
    g_aiExtraVar[0] = 8;
    g_iResult = 7;
    EXPECT_EQ(ReadSaveField(8, nullptr, kSaveFieldGameVars), 1u);
    EXPECT_EQ(g_aiGameVar[2], 55);
    EXPECT_EQ(g_aiGameVar[0], 0);
    EXPECT_EQ(g_aiExtraVar[0], 8);
    EXPECT_EQ(g_iResult, 7);

    char comment[256] = {};
    int32_t calendar[8] = {};
    uint32_t resume = 0;
    EXPECT_EQ(ReadSaveField(8, comment, kSaveFieldComment), 1u);
    EXPECT_STREQ(comment, "c");
    EXPECT_EQ(ReadSaveField(8, calendar, kSaveFieldCalendar), 1u);
    EXPECT_EQ(calendar[0], 2011);
    EXPECT_EQ(ReadSaveField(8, &resume, kSaveFieldResumeId), 1u);
    EXPECT_EQ(resume, kSecondId);
    EXPECT_EQ(ReadSaveField(8, nullptr, 9), 1u);
    // A file too short for its fixed block is no saved game.
    WriteSlot(8, Bytes(8 + 4 + 4 + 100, 0));
    g_aiGameVar[2] = 1;
    EXPECT_EQ(ReadSaveField(8, nullptr, kSaveFieldGameVars), 0u);
    EXPECT_EQ(g_aiGameVar[2], 1);
}

}  // namespace
