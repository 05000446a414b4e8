/*
 * Builds save-file byte images for tests. Words and floats are written little-endian into byte
 * vectors that grow as needed, and each kind of record is packed at fixed offsets. BuildSaveFile
 * joins the sections in a fixed order with a length or count word in front of most of them, and
 * OffsetsOf computes where each section starts under the same layout. SampleSaveParts fills every
 * section once. MakeSaveFuzzScenario builds the small script whose file names and save point those
 * parts refer to.
 */
#include "support/saved_game_writer.h"

#include <algorithm>
#include <cstring>

#include "support/scenario_assembler.h"

namespace testsupport {
namespace {

// Stores the float's bit pattern through PutWord, so it lands in the same little-endian byte order
// as the words.
void PutFloat(Bytes& bytes, size_t offset, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutWord(bytes, offset, bits);
}

// Grows the vector to cover the whole field and copies at most field - 1 bytes. In the zero-filled
// records here the field therefore ends in a zero byte, and a 40-character name in a 32-byte field
// keeps only its first 31.
void PutName(Bytes& bytes, size_t offset, const char* name, size_t field) {
    if (bytes.size() < offset + field) bytes.resize(offset + field, 0);
    std::memcpy(&bytes[offset], name, std::min(std::strlen(name), field - 1));
}

void PutRect(Bytes& bytes, size_t offset, const engine::RECT& r) {
    PutWord(bytes, offset, uint32_t(r.left));
    PutWord(bytes, offset + 4, uint32_t(r.top));
    PutWord(bytes, offset + 8, uint32_t(r.right));
    PutWord(bytes, offset + 12, uint32_t(r.bottom));
}

void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

Bytes Word(uint32_t value) {
    Bytes bytes;
    PutWord(bytes, 0, value);
    return bytes;
}

// A fixed 132-byte record. The nine floats fill 20 to 55, the quake flag is a single byte at 84,
// and the name takes 100 to 131.
Bytes ObjectRecord(const engine::ObjectSaveRecord& r) {
    Bytes b(132, 0);
    PutWord(b, 0, r.clone);
    PutWord(b, 4, r.id);
    PutWord(b, 8, r.blend);
    PutWord(b, 12, r.show_bits);
    PutWord(b, 16, uint32_t(r.priority));
    const float floats[] = {r.x,          r.y,          r.centre_x, r.centre_y, r.rotation_x,
                            r.rotation_y, r.rotation_z, r.zoom_x,   r.zoom_y};
    for (size_t i = 0; i < 9; ++i) PutFloat(b, 20 + 4 * i, floats[i]);
    PutWord(b, 56, uint32_t(r.alpha));
    PutWord(b, 60, uint32_t(r.source_x));
    PutWord(b, 64, uint32_t(r.source_y));
    PutRect(b, 68, r.source_rect);
    b[84] = r.quake_on;
    PutFloat(b, 88, r.quake_amplitude_x);
    PutFloat(b, 92, r.quake_amplitude_y);
    PutWord(b, 96, r.quake_period);
    PutName(b, 100, r.name, 32);
    return b;
}

// A 128-byte header followed by the raw codes and then 20 bytes per cell. SampleTextBoxRecord's 16
// codes and 16 cells give 128 + 16 + 320 = 464 bytes.
Bytes TextBoxRecord(const engine::TextBoxSaveRecord& r) {
    Bytes b(128, 0);
    PutWord(b, 0, r.visible);
    PutWord(b, 4, r.id);
    PutWord(b, 8, r.font_type);
    PutWord(b, 12, r.flags);
    PutWord(b, 16, uint32_t(r.columns));
    PutWord(b, 20, uint32_t(r.rows));
    PutWord(b, 24, uint32_t(r.width));
    PutWord(b, 28, uint32_t(r.height));
    for (int i = 0; i < 4; ++i) {
        PutWord(b, 32 + 4 * i, r.style.dwFaceColor[i]);
        PutWord(b, 48 + 4 * i, r.style.dwEdgeColor[i]);
        PutWord(b, 64 + 4 * i, r.style.dwShadowColor[i]);
    }
    b[80] = r.style.bShadow;
    PutFloat(b, 84, r.style.fShadowX);
    PutFloat(b, 88, r.style.fShadowY);
    PutFloat(b, 92, r.half_cell);
    PutWord(b, 96, uint32_t(r.line_height));
    PutWord(b, 100, uint32_t(r.x));
    PutWord(b, 104, uint32_t(r.y));
    PutWord(b, 108, uint32_t(r.font_size));
    PutWord(b, 112, uint32_t(r.cursor));
    PutWord(b, 116, uint32_t(r.ruby_size));
    PutWord(b, 120, uint32_t(r.ruby_offset));
    b[124] = r.ruby_on;
    Append(b, r.codes);
    for (const engine::TextBoxSaveCell& cell : r.cells) {
        Bytes c(20, 0);
        PutWord(c, 0, cell.present);
        for (int i = 0; i < 4; ++i) PutWord(c, 4 + 4 * i, cell.face_colors[i]);
        Append(b, c);
    }
    return b;
}

}  // namespace

// Least significant byte first, so 0x11223344 is written as 44 33 22 11. The vector grows
// zero-filled when the offset lies past its end.
void PutWord(Bytes& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// at() throws std::out_of_range when fewer than four bytes remain at the offset.
uint32_t WordAt(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(bytes.at(offset + i)) << (8 * i);
    return value;
}

// Mirrors BuildSaveFile's order: 8 bytes for the two leading size words, then each section's bytes
// plus the count word in front of it. With a 136-byte object block, the text boxes start at 144.
SaveFileOffsets OffsetsOf(const SaveFileParts& p) {
    SaveFileOffsets o{};
    o.objects = 8;
    o.text_boxes = o.objects + p.objects.size();
    o.fixed = o.text_boxes + p.text_boxes.size();
    o.call_stack = o.fixed + p.fixed.size();
    o.snapshots = o.call_stack + 4 + 8 * p.frames.size();
    // Counts every snapshot as 8000 bytes, the size SampleSaveParts gives its one snapshot.
    o.particles = o.snapshots + 4 + 8000 * p.snapshots.size();
    o.window_buttons = o.particles + p.particles.size();
    o.backlog_control = o.window_buttons + 4 + p.window_buttons.size();
    o.end = o.backlog_control + 4 + p.backlog_control.size();
    return o;
}

// The two leading words and those before the window buttons and the backlog control are byte
// lengths of blocks. The frame and snapshot words count entries, and each frame takes 8 bytes.
Bytes BuildSaveFile(const SaveFileParts& p) {
    Bytes file;
    Append(file, Word(uint32_t(p.objects.size())));
    Append(file, Word(uint32_t(p.text_boxes.size())));
    Append(file, p.objects);
    Append(file, p.text_boxes);
    Append(file, p.fixed);
    Append(file, Word(uint32_t(p.frames.size())));
    for (const auto& [offset, tag] : p.frames) {
        Append(file, Word(offset));
        Append(file, Word(tag));
    }
    Append(file, Word(uint32_t(p.snapshots.size())));
    for (const Bytes& snapshot : p.snapshots) Append(file, snapshot);
    Append(file, p.particles);
    Append(file, Word(uint32_t(p.window_buttons.size())));
    Append(file, p.window_buttons);
    Append(file, Word(uint32_t(p.backlog_control.size())));
    Append(file, p.backlog_control);
    return file;
}

// A record count followed by one 132-byte record per object.
Bytes ObjectBlock(const std::vector<engine::ObjectSaveRecord>& records) {
    Bytes b = Word(uint32_t(records.size()));
    for (const engine::ObjectSaveRecord& r : records) Append(b, ObjectRecord(r));
    return b;
}

Bytes TextBoxBlock(const std::vector<engine::TextBoxSaveRecord>& records) {
    Bytes b = Word(uint32_t(records.size()));
    for (const engine::TextBoxSaveRecord& r : records) Append(b, TextBoxRecord(r));
    return b;
}

// A fixed 16364-byte block whose button slots sit at 36 + 64 × index, so index 4 starts at 292.
// Slots with no button stay zero. The 255 slots end exactly at 16356, where the state word
// follows.
Bytes ButtonGroupBlock(const engine::ButtonGroupSaveBlock& group) {
    Bytes b(16364, 0);
    PutWord(b, 0, 255);
    PutName(b, 4, group.mask_name, 32);
    for (const engine::ButtonSaveRecord& r : group.buttons) {
        const size_t at = 36 + 64 * size_t(r.index);
        PutWord(b, at, 1);
        PutWord(b, at + 4, r.kind);
        PutName(b, at + 8, r.name, 32);
        PutRect(b, at + 40, r.rect);
        PutWord(b, at + 56, r.show_kind);
        PutWord(b, at + 60, r.value);
    }
    PutWord(b, 16356, group.state);
    PutWord(b, 16360, group.show_argument);
    return b;
}

// Layout: the button count, a 188-byte record, 92 bytes per button carrying its position in the
// list, then the active word.
Bytes SliderBlock(const engine::SliderSaveBlock& slider) {
    const engine::stSB& r = slider.record;
    Bytes b = Word(uint32_t(slider.buttons.size()));
    Bytes record(188, 0);
    PutWord(record, 0, r.flags);
    PutWord(record, 4, r.direction);
    PutName(record, 8, r.bar_name, 32);
    PutRect(record, 40, r.bar_rect);
    PutName(record, 56, r.knob_name, 32);
    PutRect(record, 88, r.knob_rect);
    PutWord(record, 104, uint32_t(r.bar_position.x));
    PutWord(record, 108, uint32_t(r.bar_position.y));
    PutWord(record, 112, uint32_t(r.knob_home.x));
    PutWord(record, 116, uint32_t(r.knob_home.y));
    PutWord(record, 120, uint32_t(r.travel));
    PutWord(record, 124, uint32_t(r.line_step));
    PutWord(record, 128, uint32_t(r.page_step));
    PutWord(record, 132, uint32_t(r.maximum));
    PutWord(record, 136, uint32_t(r.minimum));
    PutWord(record, 140, r.target_kind);
    PutWord(record, 144, r.target);
    Append(b, record);
    for (size_t i = 0; i < slider.buttons.size(); ++i) {
        const engine::stSCE& s = slider.buttons[i];
        Bytes button(92, 0);
        PutWord(button, 0, uint32_t(i));
        PutWord(button, 4, s.flags);
        PutWord(button, 8, s.action);
        PutName(button, 12, s.name, 32);
        PutRect(button, 44, s.rect);
        PutWord(button, 60, uint32_t(s.position.x));
        PutWord(button, 64, uint32_t(s.position.y));
        Append(b, button);
    }
    Append(b, Word(slider.active));
    return b;
}

// A 40-byte head of the running word and nine floats. Then come a count and 176 bytes per emitter,
// and a count and 60 bytes per camera (an id and 14 floats).
Bytes ParticleBlock(const engine::ParticleSaveState& p) {
    Bytes b(40, 0);
    PutWord(b, 0, p.running);
    for (size_t i = 0; i < 9; ++i) PutFloat(b, 4 + 4 * i, p.globals[i]);
    Append(b, Word(uint32_t(p.emitters.size())));
    for (const engine::ParticleEmitterEntry& e : p.emitters) {
        Bytes entry(176, 0);
        PutWord(entry, 0, uint32_t(e.id));
        PutName(entry, 4, e.sprite, 128);
        PutWord(entry, 132, uint32_t(e.maximum));
        for (size_t i = 0; i < 3; ++i) {
            PutFloat(entry, 136 + 4 * i, e.centre[i]);
            PutFloat(entry, 148 + 4 * i, e.spread[i]);
        }
        PutFloat(entry, 160, e.fall_rate);
        PutFloat(entry, 164, e.fall_speed);
        PutFloat(entry, 168, e.drift_weight);
        PutFloat(entry, 172, e.scatter);
        Append(b, entry);
    }
    Append(b, Word(uint32_t(p.cameras.size())));
    for (const engine::ParticleCameraEntry& c : p.cameras) {
        Bytes entry(60, 0);
        PutWord(entry, 0, uint32_t(c.id));
        const float floats[] = {c.position[0],  c.position[1],    c.position[2],   c.rotation[0],
                                c.rotation[1],  c.rotation[2],    c.near_distance, c.near_fade_end,
                                c.far_distance, c.far_fade_start, c.focal_length,  c.far_scale,
                                c.near_scale,   c.scalar};
        for (size_t i = 0; i < 14; ++i) PutFloat(entry, 4 + 4 * i, floats[i]);
        Append(b, entry);
    }
    return b;
}

SaveFuzzScenario MakeSaveFuzzScenario() {
    ScenarioAssembler code;
    FileNameTableWriter files;
    TextDataWriter texts;
    files.Add("music");
    files.Add("effect");
    // The pictures, mask and sprite names of SampleSaveParts.
    for (const char* name : {"btn", "bar", "knob", "up", "spark"}) files.Add(name);
    SaveFuzzScenario out;
    // Taken before anything is emitted, so it is the offset where the save point begins.
    // SampleSaveParts uses it for its call-stack frames.
    out.code_offset = code.Offset();
    code.SavePoint(kSaveFuzzResumeId)
        .Message(0, texts.Add("name"), texts.Add("text"), kSaveFuzzMessageId, 0, Imm(0))
        .Halt();
    out.code = code.Build();
    out.file_names = files.Build();
    out.text = texts.BuildPlain();
    return out;
}

// Sixteen codes and sixteen cells, one for each of the 8 × 2 grid positions.
engine::TextBoxSaveRecord SampleTextBoxRecord() {
    engine::TextBoxSaveRecord box;
    box.visible = 1;
    box.id = 300;
    box.font_type = 1;
    box.columns = 8;
    box.rows = 2;
    box.width = 96;
    box.height = 48;
    box.half_cell = 12;
    box.line_height = 24;
    box.font_size = 24;
    box.codes.assign(16, 0);
    box.cells.resize(16);
    return box;
}

SaveFileParts SampleSaveParts(uint32_t resume_id, uint32_t code_offset) {
    SaveFileParts p;
    engine::ObjectSaveRecord colour;
    colour.id = 42;
    colour.blend = 11;
    colour.show_bits = 7;
    colour.priority = 1;
    std::strcpy(colour.name, "$CLR$ff336699");
    p.objects = ObjectBlock({colour});

    engine::TextBoxSaveRecord box = SampleTextBoxRecord();
    box.cursor = 3;
    // "あ" then "a"
    box.codes[0] = 0x82;
    box.codes[1] = 0xA0;
    box.codes[2] = 'a';
    box.cells[0] = {1, {0x112233, 0x112233, 0x112233, 0x112233}};
    box.cells[2] = {1, {0x445566, 0x445566, 0x445566, 0x445566}};
    p.text_boxes = TextBoxBlock({box});

    p.SetFixed(fixed_at::kResumeId, resume_id);
    p.SetFixed(fixed_at::kGameVars, 1234);
    p.SetFixed(fixed_at::kFontType, 1);
    p.SetFixed(fixed_at::kFontSize, 24);
    p.SetFixed(fixed_at::kThumbWidth, 100);
    p.SetFixed(fixed_at::kThumbHeight, 75);
    p.SetFixed(fixed_at::kWindowButtonSlot, 2);
    p.SetFixed(fixed_at::kBacklogParam, 1);       // a scrolling view with a slider
    p.SetFixed(fixed_at::kBacklogParam + 12, 3);  // in slot 3
    // Five name-box id slots and nine looping-effect channel slots are all set to -1.
    for (int i = 0; i < 5; ++i) p.SetFixed(fixed_at::kNameBoxIds + 4 * i, uint32_t(-1));
    for (int i = 0; i < 9; ++i) p.SetFixed(fixed_at::kLoopSeChannels + 4 * i, uint32_t(-1));
    // Two frames at the same code offset, told apart only by their tags 0 and 1.
    p.frames = {{code_offset, 0}, {code_offset, 1}};
    p.snapshots = {Bytes(8000, 0x5A)};

    engine::ParticleSaveState particles;
    particles.globals[0] = 1.5f;
    particles.emitters.resize(1);
    particles.emitters[0].id = 7;
    std::strcpy(particles.emitters[0].sprite, "spark");
    particles.cameras.resize(1);
    particles.cameras[0].id = 9;
    particles.cameras[0].focal_length = 2.5f;
    p.particles = ParticleBlock(particles);

    engine::ButtonGroupSaveBlock group;
    // A button at index 4, which lands at byte 292 of the window-button block.
    group.buttons.push_back({4, 0, "btn", {10, 20, 110, 60}, 1, 0x1234});
    group.state = 1;
    group.show_argument = 1;
    p.window_buttons = ButtonGroupBlock(group);

    engine::SliderSaveBlock slider;
    slider.record.flags = 15;
    std::strcpy(slider.record.bar_name, "bar");
    std::strcpy(slider.record.knob_name, "knob");
    slider.record.travel = 100;
    slider.record.maximum = 10000;
    slider.buttons.resize(1);
    slider.buttons[0].action = 1;
    std::strcpy(slider.buttons[0].name, "up");
    slider.active = 1;
    p.backlog_control = SliderBlock(slider);
    return p;
}

}  // namespace testsupport
