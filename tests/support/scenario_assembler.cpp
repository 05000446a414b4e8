/*
 * Turns calls into file images. Emit checks each command's operand count against the opcode table
 * and appends its words to code_, and notes in fixups_ every operand that names a label. Label
 * records the byte offset that Offset() gives at that moment, and Build patches each fixup with
 * its label's offset only at the end, so a label may be used before it is defined. Append merges
 * another assembler by shifting its offsets and fixup indexes. FileNameTableWriter and
 * TextDataWriter build their tables the same way, and WriteBytes puts any image on disk.
 */
#include "support/scenario_assembler.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/text_data_key.h"

namespace testsupport {
namespace {

// A fixture that cannot be built is a mistake in the test itself.
void Require(bool condition, const std::string& what) {
    // Throws std::invalid_argument, so a bad fixture fails the test at the call that built it.
    if (!condition) throw std::invalid_argument("scenario assembler: " + what);
}

// Appends the value as four little-endian bytes, lowest first: 0x01020304 gives 04 03 02 01.
void PutLe32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

uint32_t ScenarioAssembler::Offset() const {
    // Each code word is four bytes, so after 3 words the next command sits at 32 + 12 = 44.
    return engine::kScenarioHeaderBytes + static_cast<uint32_t>(code_.size() * 4);
}

ScenarioAssembler& ScenarioAssembler::Label(const std::string& name) {
    // A second definition would quietly move the target of every reference to the name, so it is
    // rejected.
    Require(labels_.count(name) == 0, "label defined twice: " + name);
    labels_[name] = Offset();
    return *this;
}

ScenarioAssembler& ScenarioAssembler::Emit(uint32_t word, std::initializer_list<Operand> operands) {
    return Emit(word, std::span<const Operand>(operands.begin(), operands.size()));
}

ScenarioAssembler& ScenarioAssembler::Emit(uint32_t word, std::span<const Operand> operands) {
    const engine::OpcodeInfo* info = engine::FindOpcode(word);
    // A word in the table takes its true length less one. Any other word takes its length byte
    // less one, clamped so that a length byte of 0 expects no operands instead of wrapping the
    // unsigned subtraction to a huge count.
    const size_t expected = info != nullptr ? info->true_length - 1u
                                            : std::max<uint32_t>(engine::LengthByte(word), 1) - 1;
    if (operands.size() != expected) {
        std::ostringstream what;
        what << "command 0x" << std::hex << word << " takes " << std::dec << expected
             << " operands, not " << operands.size();
        Require(false, what.str());
    }
    code_.push_back(word);
    for (const Operand& operand : operands) {
        if (!operand.label.empty()) {
            // The index is code_.size() before the push below, which is the slot the operand word
            // is about to take, so Build can overwrite that placeholder.
            fixups_.push_back(Fixup{code_.size(), operand.label, operand.immediate});
        }
        code_.push_back(operand.word);
    }
    return *this;
}

ScenarioAssembler& ScenarioAssembler::Words(std::initializer_list<uint32_t> words) {
    code_.insert(code_.end(), words.begin(), words.end());
    return *this;
}

ScenarioAssembler& ScenarioAssembler::Append(const ScenarioAssembler& other) {
    const size_t base = code_.size();
    // Labels of the other assembler are byte offsets that already include the header, so only this
    // code's bytes are added: a label at 40 there, appended behind 5 words, lands at 60.
    const uint32_t shift = static_cast<uint32_t>(base * 4);
    for (const auto& [name, offset] : other.labels_) {
        Require(labels_.count(name) == 0, "label defined twice: " + name);
        labels_[name] = offset + shift;
    }
    for (const Fixup& fixup : other.fixups_) {
        // Fixups hold word indexes, not byte offsets, so they shift by base words.
        fixups_.push_back(Fixup{fixup.word_index + base, fixup.label, fixup.immediate});
    }
    code_.insert(code_.end(), other.code_.begin(), other.code_.end());
    // The default message count in the header then covers the MESSAGE ids of both parts.
    message_ids_end_ = std::max(message_ids_end_, other.message_ids_end_);
    return *this;
}

ScenarioAssembler& ScenarioAssembler::SavePoint(uint32_t id) {
    return Emit(engine::kSavePointWord, {Imm(static_cast<int32_t>(id))});
}

ScenarioAssembler& ScenarioAssembler::Message(uint32_t voice_file, uint32_t name_text,
                                              uint32_t message_text, uint32_t id, uint32_t flags,
                                              uint32_t slot) {
    // The default count follows the highest id seen, not the number of calls: ids 0 and 5 give a
    // count of 6.
    message_ids_end_ = std::max(message_ids_end_, id + 1);
    return Emit(engine::kMessageWord, {voice_file, name_text, message_text, id, flags, slot});
}

ScenarioAssembler& ScenarioAssembler::MessageContinuation(uint32_t voice_file, uint32_t name_text,
                                                          uint32_t message_text, uint32_t flags,
                                                          uint32_t slot) {
    // This form carries no id, so message_ids_end_ is left as it is.
    return Emit(0x80000406, {voice_file, name_text, message_text, flags, slot});
}

std::vector<uint8_t> ScenarioAssembler::Build(std::optional<uint32_t> message_count) const {
    // Works on a copy, so Build stays const and can be called again, for instance with another
    // message count.
    std::vector<uint32_t> code = code_;
    for (const Fixup& fixup : fixups_) {
        auto it = labels_.find(fixup.label);
        Require(it != labels_.end(), "undefined label: " + fixup.label);
        // LabelImm operands get the offset as an immediate through Imm, and Label operands get the
        // raw offset.
        code[fixup.word_index] =
            fixup.immediate ? Imm(static_cast<int32_t>(it->second)) : it->second;
    }
    std::vector<uint8_t> bytes;
    // The header is eight words, 32 bytes, all zero except word 3, the message count.
    for (uint32_t i = 0; i < 8; ++i)
        PutLe32(&bytes, i == 3 ? message_count.value_or(message_ids_end_) : 0);
    for (uint32_t word : code) PutLe32(&bytes, word);
    return bytes;
}

uint32_t FileNameTableWriter::Add(const std::string& name) {
    // The entry must keep a terminating zero, so a name has to be shorter than an entry.
    Require(name.size() < engine::kFileNameEntryBytes, "file name too long: " + name);
    names_.push_back(name);
    // Numbers are the size after the push, so the first name added gets 1.
    return static_cast<uint32_t>(names_.size());
}

std::vector<uint8_t> FileNameTableWriter::Build(std::optional<uint32_t> count) const {
    std::vector<uint8_t> bytes;
    // A four-word header whose word 3 is the count, which defaults to the number of names; passing
    // another count makes a table that disagrees with its entries.
    for (uint32_t i = 0; i < 4; ++i) {
        PutLe32(&bytes, i == 3 ? count.value_or(static_cast<uint32_t>(names_.size())) : 0);
    }
    for (const std::string& name : names_) {
        std::vector<uint8_t> entry(engine::kFileNameEntryBytes, 0);
        // At most entry size - 1 bytes are copied, so the last byte of each entry stays zero.
        std::copy_n(name.begin(), std::min<size_t>(name.size(), entry.size() - 1), entry.begin());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

// The leading zero byte reserves offset 0, so the first string added gets offset 1.
TextDataWriter::TextDataWriter() : bytes_(1, 0) {}

uint32_t TextDataWriter::Add(const std::string& text) {
    // The offset is taken before the insert: adding "ab" and then "c" gives offsets 1 and 4.
    const uint32_t offset = static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return offset;
}

std::vector<uint8_t> TextDataWriter::BuildScrambled() const {
    // Scrambles a copy, so the plain bytes stay available to BuildPlain and to further Adds.
    std::vector<uint8_t> bytes = bytes_;
    engine::ScrambleTextData(bytes.data(), bytes.size(), engine::kTextDataKey);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Missing parent folders are created first, and trunc replaces any earlier file at the path.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failure to open and a failure to write both throw.
    Require(out.good(), "cannot write " + path.string());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // The string form copies its bytes and uses the vector overload.
    WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace testsupport
