// Saved-game files built by hand: every block put together byte by byte at the offsets of the
// file format's tables, independently of the engine's own writer, so that tests can hold the
// engine's bytes against them, make damaged files field by field, and seed the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effects/particle_save_block.h"
#include "graphics/object_save_block.h"
#include "text/control_save_blocks.h"
#include "text/text_box_save_block.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Where the fixed block's fields start.
namespace fixed_at {
inline constexpr size_t kComment = 0, kCalendar = 256, kGameVars = 288, kExtraVars = 8288,
                        kResult = 9312, kNameBoxIds = 9316, kMessageBoxIds = 9336,
                        kInputHandlers = 9356, kCurrentBgm = 9636, kLoopSeFiles = 9640,
                        kLoopSeChannels = 9676, kDuckRatio = 9712, kDuckRatioDefault = 9716,
                        kResumeId = 9720, kWindowButtonSlot = 9724, kMessageFlags = 9728,
                        kShake = 9732, kSnow = 9748, kSakura = 9764, kRain = 9780,
                        kBacklogParam = 9812, kBacklogLayout = 9832, kThumbWidth = 9912,
                        kThumbHeight = 9916, kChoiceParams = 9920, kFontType = 9952,
                        kFontSize = 9956, kChoiceLayout = 9960, kClearPriority1 = 9984,
                        kClearPriority4 = 9988, kSize = 9992;
}  // namespace fixed_at

// A little-endian word into bytes at an offset (the bytes grow to hold it).
void PutWord(Bytes& bytes, size_t offset, uint32_t value);
uint32_t WordAt(const Bytes& bytes, size_t offset);

struct SaveFileParts {
    Bytes objects = Bytes(4, 0);     // the 4-byte block of no object
    Bytes text_boxes = Bytes(4, 0);  // no text box
    Bytes fixed = Bytes(fixed_at::kSize, 0);
    std::vector<std::pair<uint32_t, uint32_t>> frames;  // (return offset, tag)
    std::vector<Bytes> snapshots;                       // 8000 bytes each
    Bytes particles = Bytes(48, 0);                     // a stopped, empty system
    Bytes window_buttons;                               // empty: none
    Bytes backlog_control;                              // empty: none

    void SetFixed(size_t offset, uint32_t value) { PutWord(fixed, offset, value); }
};

// The sections in file order, each size where the format keeps one.
Bytes BuildSaveFile(const SaveFileParts& parts);

// Where the sections of a file built from these parts begin.
struct SaveFileOffsets {
    size_t objects, text_boxes, fixed, call_stack, snapshots, particles, window_buttons,
        backlog_control, end;
};
SaveFileOffsets OffsetsOf(const SaveFileParts& parts);

Bytes ObjectBlock(const std::vector<engine::ObjectSaveRecord>& records);
Bytes TextBoxBlock(const std::vector<engine::TextBoxSaveRecord>& records);
Bytes ButtonGroupBlock(const engine::ButtonGroupSaveBlock& group);
Bytes SliderBlock(const engine::SliderSaveBlock& slider);
Bytes ParticleBlock(const engine::ParticleSaveState& particles);

// A scenario for saved games to resume in: a save point of id kSaveFuzzResumeId at
// code_offset, a MESSAGE of id kSaveFuzzMessageId, and a file-name table of two sounds and
// the names SampleSaveParts uses.
inline constexpr uint32_t kSaveFuzzResumeId = 7;
inline constexpr uint32_t kSaveFuzzMessageId = 3;
struct SaveFuzzScenario {
    Bytes code, file_names, text;
    uint32_t code_offset = 0;
};
SaveFuzzScenario MakeSaveFuzzScenario();

// A visible text box record, id 300, of a grid of 8 columns 12 pixels apart and 2 rows 24
// pixels apart, at (0, 0), with every code empty and no cell present.
engine::TextBoxSaveRecord SampleTextBoxRecord();

// A small but whole saved game for a scenario whose resume id is `resume_id`: one colour
// object, one text box with two characters, two frames, one snapshot, an emitter and a camera,
// a window button group in slot 2 and a backlog slider in slot 3. The names it uses ("btn",
// "bar", "knob", "up", "spark") must be in the scenario's file-name table.
SaveFileParts SampleSaveParts(uint32_t resume_id, uint32_t code_offset);

}  // namespace testsupport
