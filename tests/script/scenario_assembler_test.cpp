/*
 * Checks the helper that assembles scenario files: a 32-byte header, then little-endian code
 * words, with labels resolved to byte offsets from the file start and each command checked against
 * its true operand count. The disassembler's listing of such a file is compared line by line.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "script/script_data.h"
#include "support/scenario_assembler.h"
#include "support/scenario_disassembler.h"

namespace {

using testsupport::ExtraVar;
using testsupport::GameVar;
using testsupport::Imm;
using testsupport::Operand;
using testsupport::ScenarioAssembler;

uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

TEST(ScenarioAssembler, ResolvesForwardAndBackwardLabelsRawOrImmediate) {
    ScenarioAssembler code;
    // Jump and EnterLevel take two words each, so the commands start at 32, 40 and 48, bottom
    // resolves to 48, and the file is 56 bytes.
    code.Label("top").Jump("bottom").EnterLevel("bottom").Label("bottom").Jump("top");
    const std::vector<uint8_t> bytes = code.Build();
    ASSERT_EQ(bytes.size(), 32u + 6 * 4);
    EXPECT_EQ(WordAt(bytes, 36), 48u);      // raw forward reference
    EXPECT_EQ(WordAt(bytes, 44), Imm(48));  // resolved target as an immediate
    EXPECT_EQ(WordAt(bytes, 52), 32u);      // backward reference
    // An unresolved label fails only at Build, while a repeated label fails at once.
    EXPECT_THROW(ScenarioAssembler().Jump("nowhere").Build(), std::invalid_argument);
    EXPECT_THROW(ScenarioAssembler().Label("a").Label("a"), std::invalid_argument);
}

TEST(ScenarioAssembler, HeaderCountsMessagesAndCommandsTakeTheirTrueOperandCount) {
    ScenarioAssembler code;
    code.Message(0, 0, 0, 4, 0, Imm(0)).Message(0, 0, 0, 2, 0, Imm(0));
    // The header word at byte 12 holds the highest message id plus one, here 4 + 1; Build's
    // argument replaces it.
    EXPECT_EQ(WordAt(code.Build(), 12), 5u);
    EXPECT_EQ(WordAt(code.Build(9), 12), 9u);

    EXPECT_THROW(ScenarioAssembler().Emit(0x01000202), std::invalid_argument);
    EXPECT_THROW(ScenarioAssembler().Emit(0x01002701), std::invalid_argument);  // takes flags
    EXPECT_NO_THROW(ScenarioAssembler().Emit(0x01002701, {Imm(1)}));
    EXPECT_NO_THROW(ScenarioAssembler().Emit(0x7F000003, {1, 2}));  // unknown: by length byte
}

TEST(ScenarioDisassembler, ListsCommandsWithTheirOperandKinds) {
    ScenarioAssembler code;
    code.Emit(0x02000103, {GameVar(3), Imm(-7)})
        .Emit(0x02001105, {ExtraVar(0), 0x2000000A, 0x40000000, 0x50000001})
        .Emit(0x01002701, {Imm(2)})
        .Words({0x7F000002, 0xABC})
        .End();
    const std::vector<uint8_t> bytes = code.Build();
    // Offsets step by each command's words: MOV takes 12 bytes, MOV_INDEXED 20, and CANCEL_HOVERS
    // 8 although its length byte says 1.
    const std::vector<std::string> expected = {
        "0x0020  MOV 0x10000003, #-7",
        "0x002C  MOV_INDEXED 0x30000000, s[10], 0x40000000, bad(0x50000001)",
        "0x0040  CANCEL_HOVERS #2",
        "0x0048  .word 0x7F000002 0xABC",
        "0x0050  END",
    };
    EXPECT_EQ(testsupport::DisassembleScenario(bytes.data(), bytes.size()), expected);
}

}  // namespace
