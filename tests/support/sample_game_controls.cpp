/*
 * Builds the sample game's question-and-settings step in three matching ways: a routine appended
 * to the scenario, the .epa pictures it names, and a direct engine replay for composing frames.
 * The routine counts clicks in a game variable and offers two choices on the third click. Each
 * branch records its number in a system variable and loads its picture under one sprite id. It
 * then creates the music-volume slider, sets it from the current music volume and activates it.
 * ShowSampleBranch repeats the picture and slider steps with the engine's own calls.
 */
#include "support/sample_game_controls.h"

#include <cstdio>
#include <string>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/image_store_folder.h"
#include "support/sample_game_scenario.h"
#include "support/text_recording_glyphs.h"
#include "text/slider.h"

namespace testsupport {
namespace {

constexpr uint32_t kChoiceStyle = 0x01010006;
constexpr uint32_t kChoiceNew = 0x01010101;
constexpr uint32_t kChoiceAdd = 0x01010203;
constexpr uint32_t kChoiceShow = 0x01010301;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kCompareEqual = 0x02010003;
constexpr uint32_t kSetSystemVar = 0x01000C03;
// This run's clicks (bank 1 starts at 0 in every run), and a scratch word.
constexpr uint32_t kClicksThisRun = 50;
constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kPositionSprite = 0x04000304;
constexpr uint32_t kSliderFull = 0x01040118;
constexpr uint32_t kSliderValue = 0x01040503;
constexpr uint32_t kSliderActivate = 0x01040302;
constexpr uint32_t kGetBgmVolume = 0x00200401;

// These names are the file-table entries the routine refers to, the .epa file names the writer
// produces and the names ShowSampleBranch passes to the engine, so changing one here keeps all
// three in step.
constexpr const char* kLine = "ctl_line";
constexpr const char* kLitLine = "ctl_line_lit";
constexpr const char* kFirstPicture = "ctl_first";
constexpr const char* kSecondPicture = "ctl_second";
constexpr const char* kBar = "ctl_bar";
constexpr const char* kKnob = "ctl_knob";
// Shared by the emitted slider command and the record ShowSampleBranch fills, so both paths build
// the same slider.
constexpr int32_t kSliderSlot = 0;
constexpr int32_t kMusicVolumeTarget = 4;
constexpr int32_t kHorizontal = 1;
// The slider's range and its line and page steps.
constexpr int32_t kSliderMaximum = 10000;
constexpr int32_t kSliderLineStep = 100;
constexpr int32_t kSliderPageStep = 2000;

}  // namespace

void AppendControlsSection(SampleScenario& s) {
    const uint32_t line = s.files.Add(kLine);
    const uint32_t lit = s.files.Add(kLitLine);
    const uint32_t first_picture = s.files.Add(kFirstPicture);
    const uint32_t second_picture = s.files.Add(kSecondPicture);
    const uint32_t bar = s.files.Add(kBar);
    const uint32_t knob = s.files.Add(kKnob);
    const uint32_t go_left = s.texts.Add(Sjis("左の道へ行く"));
    const uint32_t go_right = s.texts.Add(Sjis("右の道へ行く"));

    // The question is asked at the third click of a run (the first two belong to the pictures
    // and the animated star); each branch shows its picture and opens the settings screen with
    // the music-volume slider at the current volume.
    const uint32_t clicks = GameVar(kClicksThisRun);
    // The comparison overwrites this scratch copy, so the running count in clicks survives: at the
    // third click clicks goes from 2 to 3, third equals 3 and the choice is shown; at the fourth
    // third is 4 and the routine goes straight to ctl_done.
    const uint32_t third = GameVar(kClicksThisRun + 1);
    // The first branch jumps over the second's commands to ctl_settings, while the second falls
    // into it. File-table indices go in as plain operands to the choice and sprite commands but as
    // immediates in the slider command; the slider's value comes from the result register the
    // music-volume query leaves just before it.
    s.routines.Label("ctl_question")
        .Emit(kAdd, {clicks, Imm(1)})
        .Emit(kMove, {third, clicks})
        .Emit(kCompareEqual, {third, Imm(3)})
        .IfNot(third, "ctl_done")
        .Emit(kChoiceStyle, {line, lit, Imm(0xFFFFFF), Imm(0xFFE080), Imm(0xA0A0A0)})
        .Emit(kChoiceNew)
        .Emit(kChoiceAdd, {go_left, Operand::Label("ctl_first_branch")})
        .Emit(kChoiceAdd, {go_right, Operand::Label("ctl_second_branch")})
        .Emit(kChoiceShow)
        .Label("ctl_first_branch")
        .Emit(kSetSystemVar, {Imm(kSampleVarBranch), Imm(1)})
        .Emit(kLoadSprite, {Imm(kSampleBranchId), first_picture, Imm(3)})
        .Jump("ctl_settings")
        .Label("ctl_second_branch")
        .Emit(kSetSystemVar, {Imm(kSampleVarBranch), Imm(2)})
        .Emit(kLoadSprite, {Imm(kSampleBranchId), second_picture, Imm(3)})
        .Label("ctl_settings")
        .Emit(kPositionSprite, {Imm(kSampleBranchId), Imm(kSampleBranchX), Imm(kSampleBranchY)})
        .Emit(kSliderFull, {Imm(kSliderSlot),
                            Imm(int32_t(bar)),
                            Imm(int32_t(knob)),
                            Imm(kSampleSliderBarX),
                            Imm(kSampleSliderBarY),
                            Imm(0),
                            Imm(0),
                            Imm(300),
                            Imm(16),
                            Imm(kSampleSliderBarX),
                            Imm(kSampleSliderKnobY),
                            Imm(0),
                            Imm(0),
                            Imm(kSampleSliderKnobWidth),
                            Imm(kSampleSliderKnobHeight),
                            Imm(kSampleSliderTravel),
                            Imm(0),
                            Imm(kSliderMaximum),
                            Imm(kSliderLineStep),
                            Imm(kSliderPageStep),
                            Imm(kHorizontal),
                            Imm(kMusicVolumeTarget),
                            Imm(0)})
        .Emit(kGetBgmVolume)
        .Emit(kSliderValue, {Imm(kSliderSlot), ResultReg()})
        .Emit(kSliderActivate, {Imm(kSliderSlot)})
        .Label("ctl_done")
        .Return();
    // The click loop calls the routines in after_click after each click, so the count above grows
    // by one per click.
    s.after_click.push_back("ctl_question");
}

void WriteSampleControls(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    // The edge is a 2-pixel frame: for a 400 x 44 line, columns 0, 1, 398 and 399 and rows 0, 1,
    // 42 and 43 take the edge colour, the rest the fill.
    auto panel = [](uint32_t w, uint32_t h, uint32_t fill, uint32_t edge) {
        return EpOfPixels(w, h, [=](uint32_t x, uint32_t y) {
            return x < 2 || y < 2 || x + 2 >= w || y + 2 >= h ? edge : fill;
        });
    };
    WriteBytes(graph / (std::string(kLine) + ".epa"),
               panel(kSampleChoiceWidth, kSampleChoiceHeight, 0xE0203050, 0xFFA0B0D0));
    WriteBytes(graph / (std::string(kLitLine) + ".epa"),
               panel(kSampleChoiceWidth, kSampleChoiceHeight, 0xF0405890, 0xFFFFFFFF));
    WriteBytes(
        graph / (std::string(kFirstPicture) + ".epa"),
        EpOfColour(kSampleBranchSize, kSampleBranchSize, 0xFF000000 | kSampleFirstBranchColour));
    WriteBytes(
        graph / (std::string(kSecondPicture) + ".epa"),
        EpOfColour(kSampleBranchSize, kSampleBranchSize, 0xFF000000 | kSampleSecondBranchColour));
    // The bar's 300 x 16 matches both the size in the emitted slider command and bar_rect in
    // ShowSampleBranch.
    WriteBytes(graph / (std::string(kBar) + ".epa"), panel(300, 16, 0xFF303848, 0xFF8090A0));
    WriteBytes(graph / (std::string(kKnob) + ".epa"),
               panel(kSampleSliderKnobWidth, kSampleSliderKnobHeight, 0xFFD0D8E0, 0xFF505860));
}

// Any branch other than 1 shows the second picture, added under the same sprite id and with the
// same 3 as the routine's load command, then placed at the branch position.
std::unique_ptr<engine::CScrollBar> ShowSampleBranch(int branch, int32_t music_volume) {
    const char* picture = branch == 1 ? kFirstPicture : kSecondPicture;
    engine::GraphicObject* shown =
        engine::FindGraphicObject(engine::AddObjectRel(picture, 3, kSampleBranchId, 0));
    engine::SetObjectPosition(shown, float(kSampleBranchX), float(kSampleBranchY), 0);

    // The record starts zeroed, and flags mark which groups of fields (bar, knob, range, steps)
    // are filled in.
    engine::stSB record{};
    record.flags = engine::kSliderBarGiven | engine::kSliderKnobGiven | engine::kSliderRangeGiven |
                   engine::kSliderStepsGiven;
    record.direction = kHorizontal;
    // snprintf bounds each name by its buffer and always ends it with a terminator, cutting a name
    // that is too long.
    std::snprintf(record.bar_name, sizeof(record.bar_name), "%s", kBar);
    std::snprintf(record.knob_name, sizeof(record.knob_name), "%s", kKnob);
    record.bar_rect = engine::RECT{0, 0, 300, 16};
    record.knob_rect = engine::RECT{0, 0, kSampleSliderKnobWidth, kSampleSliderKnobHeight};
    record.bar_position = engine::POINT32{kSampleSliderBarX, kSampleSliderBarY};
    record.knob_home = engine::POINT32{kSampleSliderBarX, kSampleSliderKnobY};
    record.travel = kSampleSliderTravel;
    record.line_step = kSliderLineStep;
    record.page_step = kSliderPageStep;
    record.maximum = kSliderMaximum;
    record.minimum = 0;
    record.target_kind = kMusicVolumeTarget;
    // Create, SetValue and Activate follow the order of the routine's slider commands; the
    // returned pointer hands ownership of the slider to the caller.
    auto slider = std::make_unique<engine::CScrollBar>(0);
    slider->Create(&record);
    slider->SetValue(music_volume);
    slider->Activate(0);
    return slider;
}

}  // namespace testsupport
