// Writes the scenario files from C++ calls: the command code (scenario.dat) with labels and
// forward references, the file-name table (filename.dat) and the text data (textdata.dat, or
// textdata.bin in its scrambled form).
//
// Every command is checked against the engine's opcode table: a known word takes exactly the
// operands the table gives it (its true length), so fixtures cannot disagree with the
// interpreter on where a command ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

// Operand words.
constexpr uint32_t Imm(int32_t value) {
    return static_cast<uint32_t>(value) & 0x0FFFFFFFu;
}
constexpr uint32_t GameVar(uint32_t index) {
    return 0x10000000u | (index & 0x0FFFFFFFu);
}
constexpr uint32_t SystemVar(uint32_t index) {
    return 0x20000000u | (index & 0x0FFFFFFFu);
}
constexpr uint32_t ExtraVar(uint32_t index) {
    return 0x30000000u | (index & 0x0FFFFFFFu);
}
constexpr uint32_t ResultReg() {
    return 0x40000000u;
}

// One operand of Emit: a word as it stands, or the byte offset of a label, stored raw or as a
// 28-bit immediate (for the commands that resolve their target).
struct Operand {
    Operand(uint32_t w) : word(w) {}  // NOLINT: operands are mostly plain words
    static Operand Label(std::string name) { return Operand(0, std::move(name), false); }
    static Operand LabelImm(std::string name) { return Operand(0, std::move(name), true); }

    uint32_t word = 0;
    std::string label;
    bool immediate = false;

private:
    Operand(uint32_t w, std::string l, bool imm) : word(w), label(std::move(l)), immediate(imm) {}
};

class ScenarioAssembler {
public:
    // Byte offset of the next command (the code starts at 32, behind the header).
    uint32_t Offset() const;
    ScenarioAssembler& Label(const std::string& name);

    // A command word with its operands. A word of the opcode table must get exactly its
    // operands; any other word gets (length byte - 1) operands.
    ScenarioAssembler& Emit(uint32_t word, std::initializer_list<Operand> operands = {});
    ScenarioAssembler& Emit(uint32_t word, std::span<const Operand> operands);
    // The code of another assembler behind this one, its labels and references moved along
    // (a label must not be defined in both).
    ScenarioAssembler& Append(const ScenarioAssembler& other);
    // Words as they stand, unchecked (for damaged code).
    ScenarioAssembler& Words(std::initializer_list<uint32_t> words);

    // Common forms.
    ScenarioAssembler& End() { return Emit(0x01000001); }
    ScenarioAssembler& Halt() { return Emit(0x01000101); }
    ScenarioAssembler& Jump(const std::string& label) {
        return Emit(0x01000202, {Operand::Label(label)});
    }
    ScenarioAssembler& Call(const std::string& label) {
        return Emit(0x01000302, {Operand::Label(label)});
    }
    ScenarioAssembler& Return() { return Emit(0x01000401); }
    ScenarioAssembler& IfNot(uint32_t condition, const std::string& label) {
        return Emit(0x01000703, {condition, Operand::Label(label)});
    }
    ScenarioAssembler& EnterLevel(const std::string& label) {
        return Emit(0x01001302, {Operand::LabelImm(label)});
    }
    ScenarioAssembler& SetInputHandler(uint32_t event, const std::string& label) {
        return Emit(0x01000F03, {Imm(static_cast<int32_t>(event)), Operand::LabelImm(label)});
    }
    // The save point command and the seven-word MESSAGE, the two resume points.
    ScenarioAssembler& SavePoint(uint32_t id);
    ScenarioAssembler& Message(uint32_t voice_file, uint32_t name_text, uint32_t message_text,
                               uint32_t id, uint32_t flags, uint32_t slot);
    // The six-word MESSAGE CONTINUATION, which is no resume point.
    ScenarioAssembler& MessageContinuation(uint32_t voice_file, uint32_t name_text,
                                           uint32_t message_text, uint32_t flags, uint32_t slot);

    // scenario.dat: the 32-byte header (word 3 the message count: the given one, else the
    // highest MESSAGE id + 1) and the code. Throws std::invalid_argument on an undefined
    // label (as Emit does on a wrong operand count).
    std::vector<uint8_t> Build(std::optional<uint32_t> message_count = std::nullopt) const;

private:
    struct Fixup {
        size_t word_index;
        std::string label;
        bool immediate;
    };
    std::vector<uint32_t> code_;
    std::map<std::string, uint32_t> labels_;
    std::vector<Fixup> fixups_;
    uint32_t message_ids_end_ = 0;
};

// filename.dat: names numbered from 1.
class FileNameTableWriter {
public:
    // Adds a Shift-JIS name of at most 31 bytes; returns its number.
    uint32_t Add(const std::string& name);
    std::vector<uint8_t> Build(std::optional<uint32_t> count = std::nullopt) const;

private:
    std::vector<std::string> names_;
};

// The text data: zero-terminated strings addressed by byte offset; offset 0 is kept free
// (it means "no text").
class TextDataWriter {
public:
    TextDataWriter();
    // Adds a zero-terminated Shift-JIS string; returns its offset.
    uint32_t Add(const std::string& text);
    std::vector<uint8_t> BuildPlain() const { return bytes_; }
    // The textdata.bin form, scrambled with the engine's key.
    std::vector<uint8_t> BuildScrambled() const;

private:
    std::vector<uint8_t> bytes_;
};

// Writes bytes to a host file, creating its folder.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
