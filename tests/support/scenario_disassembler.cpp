/*
 * Renders scenario code as text for test output. DisassembleScenario walks the code from the end
 * of the header one command at a time, stepping by each command's length in words. For each
 * operand it uses the opcode table's operand kinds to choose between FormatValueOperand and plain
 * hexadecimal.
 */
#include "support/scenario_disassembler.h"

#include <cstdio>

#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/variables.h"

namespace testsupport {
namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// Offsets are padded to four hex digits so that the listing's columns line up.
std::string Offset(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", offset);
    return text;
}

// Reads the word byte by byte, which needs no alignment of the data pointer.
uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::string FormatValueOperand(uint32_t word) {
    // Formatted with snprintf: string concatenation here trips a false overlap warning of g++ 12.
    const int32_t value = engine::OperandValue(word);
    char text[32];
    // OperandValue gives the operand's number, and each case prefixes it by its kind.
    switch (engine::OperandKind(word)) {
        case engine::kOperandImmediate:
            std::snprintf(text, sizeof(text), "#%d", value);
            break;
        case engine::kOperandGameVar:
            std::snprintf(text, sizeof(text), "g[%d]", value);
            break;
        case engine::kOperandSystemVar:
            std::snprintf(text, sizeof(text), "s[%d]", value);
            break;
        case engine::kOperandExtraVar:
            std::snprintf(text, sizeof(text), "x[%d]", value);
            break;
        case engine::kOperandResult:
            return "result";
        // Any other kind prints the whole word, because the value part alone would not show what
        // was wrong.
        default:
            std::snprintf(text, sizeof(text), "bad(0x%X)", word);
            break;
    }
    return text;
}

std::vector<std::string> DisassembleScenario(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    // Trailing bytes short of a whole word are ignored.
    const size_t words = size / 4;
    size_t i = engine::kScenarioHeaderBytes / 4;
    while (i < words) {
        const uint32_t word = LoadLe32(data + 4 * i);
        if (word == 0) break;
        std::string line = Offset(static_cast<uint32_t>(4 * i)) + "  ";
        const engine::OpcodeInfo* info = engine::FindOpcode(word);
        const uint32_t length = engine::CommandLengthInWords(word);
        if (info != nullptr) {
            line += info->mnemonic;
        } else {
            line += ".word " + Hex(word);
        }
        // A length of 0 would never advance i, so the command is listed with a note and the
        // listing stops there.
        if (length == 0) {
            lines.push_back(line + "  ; length 0");
            break;
        }
        for (uint32_t k = 1; k < length; ++k) {
            line += k == 1 ? " " : ", ";
            // A command cut off by the end of the data shows the first missing operand as
            // <missing> and drops the rest.
            if (i + k >= words) {
                line += "<missing>";
                break;
            }
            const uint32_t operand = LoadLe32(data + 4 * (i + k));
            // Words missing from the table have no operand kinds, so all their operands print raw.
            const char kind = info != nullptr ? info->operands[k - 1] : engine::kOperandRaw;
            line += kind == engine::kOperandValue ? FormatValueOperand(operand) : Hex(operand);
        }
        lines.push_back(line);
        i += length;
    }
    return lines;
}

}  // namespace testsupport
