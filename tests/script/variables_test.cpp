/*
 * Exercises the script variable engine through GetOperand, single commands run by
 * ExecScriptCommand, and the direct CalcAssign and CalcUnary calls. Commands are built with
 * ScenarioAssembler and act on the global banks g_aiGameVar, g_aiSystemVar and g_aiExtraVar and on
 * the result register g_iResult. SetUp calls ResetVariables before each test, and Run parses the
 * scenario without resetting, so values a test plants survive until its command runs. A command
 * with a bad operand kind returns a null next pointer and must leave the banks unchanged. An index
 * outside a bank lets the command return a next pointer while writing nothing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "script/interpreter.h"
#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/variables.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using engine::g_aiExtraVar;
using engine::g_aiGameVar;
using engine::g_aiSystemVar;
using engine::g_iResult;
using engine::OperandStatus;
using testsupport::ExtraVar;
using testsupport::GameVar;
using testsupport::Imm;
using testsupport::ResultReg;
using testsupport::ScenarioAssembler;
using testsupport::SystemVar;

struct VariablesTest : ::testing::Test {
    void SetUp() override { engine::ResetVariables(); }

    // Runs one command; returns whether the interpreter went on after it.
    bool Run(uint32_t word, std::initializer_list<testsupport::Operand> operands) {
        // Loaded without the reset of LoadScript: the banks keep what the test put there.
        const std::vector<uint8_t> file = ScenarioAssembler().Emit(word, operands).End().Build();
        // ParseScenario must accept the one-command file; a failure is only recorded, and the
        // command still runs.
        EXPECT_TRUE(engine::ParseScenario(file.data(), file.size()));
        uint32_t mode = 0, effects = 0;
        // mode and effects are outputs this fixture ignores; only the returned pointer is checked.
        const uint32_t* next = engine::ExecScriptCommand(engine::GetScriptStart(), &mode, &effects);
        if (next != nullptr) {
            // On success the next pointer must land exactly CommandLengthInWords(word) words past
            // the start, so a command that consumed too few or too many operand words fails here.
            EXPECT_EQ(next, engine::GetScriptStart() + engine::CommandLengthInWords(word));
        }
        return next != nullptr;
    }
};

TEST_F(VariablesTest, OperandKindsAndTheSignExtensionOf28Bits) {
    // Each bank and the result register gets a distinct value, so a case that reads from the wrong
    // place shows a different number.
    g_aiGameVar[5] = 11;
    g_aiSystemVar[1999] = 22;
    g_aiExtraVar[255] = 33;
    g_iResult = -44;
    // Immediates keep the low 28 bits, sign-extended from bit 27: 0x07FFFFFF is the largest,
    // 134217727, 0x08000000 the smallest, -134217728, and 0x0FFFFFFF is -1. Index 2000 in the game
    // bank, 256 in the extra bank and a negative index all give kIndexOutOfRange. Top nibbles 5
    // and F give kInvalidKind.
    struct Case {
        uint32_t word;
        OperandStatus status;
        int32_t value;
    } cases[] = {
        {0x00000007, OperandStatus::kOk, 7},
        {0x0FFFFFFF, OperandStatus::kOk, -1},
        {0x07FFFFFF, OperandStatus::kOk, 134217727},
        {0x08000000, OperandStatus::kOk, -134217728},
        {GameVar(5), OperandStatus::kOk, 11},
        {SystemVar(1999), OperandStatus::kOk, 22},
        {ExtraVar(255), OperandStatus::kOk, 33},
        {0x4ABCDEF0, OperandStatus::kOk, -44},  // the value bits of kind 4 are ignored
        {GameVar(2000), OperandStatus::kIndexOutOfRange, 0},
        {ExtraVar(256), OperandStatus::kIndexOutOfRange, 0},
        {0x1FFFFFFF, OperandStatus::kIndexOutOfRange, 0},  // index -1
        {0x50000000, OperandStatus::kInvalidKind, 0},
        {0xF0000001, OperandStatus::kInvalidKind, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a sentinel: on any failing status GetOperand must leave out untouched.
        int32_t out = 12345;
        EXPECT_EQ(engine::GetOperand(c.word, &out), c.status) << std::hex << c.word;
        EXPECT_EQ(out, c.status == OperandStatus::kOk ? c.value : 12345) << std::hex << c.word;
    }
}

TEST_F(VariablesTest, ArithmeticAndComparisonsWrapAndTruncateTowardZero) {
    // Each case stores dest in g[3] and src in the result register, runs one command and reads
    // g[3] back. Results wrap in 32 bits: INT_MAX and 1 give INT_MIN, and 0x10000 times 0x10000 is
    // 2^32, whose low 32 bits are 0. Quotients truncate toward zero, so 7 and -2 give -3 with
    // remainder 1. INT_MIN and -1 give INT_MIN and remainder 0 without trapping. Comparisons store
    // 1 or 0.
    struct Case {
        uint32_t word;
        int32_t dest, src, expected;
    } cases[] = {
        {0x02000103, 1, 7, 7},
        {0x02000203, INT_MAX, 1, INT_MIN},
        {0x02000303, INT_MIN, 1, INT_MAX},
        {0x02000403, 0x10000, 0x10000, 0},
        {0x02000403, -3, 5, -15},
        {0x02000503, 7, -2, -3},
        {0x02000603, 7, -2, 1},
        {0x02000503, -7, 2, -3},
        {0x02000603, -7, 2, -1},
        {0x02000503, INT_MIN, -1, INT_MIN},
        {0x02000603, INT_MIN, -1, 0},
        {0x02000503, 9, 0, 9},  // division by zero changes nothing
        {0x02000603, 9, 0, 9},
        {0x02000903, 0b1100, 0b1010, 0b1000},
        {0x02000A03, 0b1100, 0b1010, 0b1110},
        {0x02010003, 5, 5, 1},
        {0x02010103, -1, 1, 1},
        {0x02010203, -1, 1, 0},
        {0x02010303, 2, 2, 1},
        {0x02010403, 1, 2, 0},
        {0x02010503, 3, 0, 0},
        {0x02010603, 0, -5, 1},
        {0x02010703, 4, 5, 1},
    };
    for (const Case& c : cases) {
        g_aiGameVar[3] = c.dest;
        g_iResult = c.src;
        // The source is always the result register, so every case also checks that a kind-4
        // operand reads g_iResult.
        EXPECT_TRUE(Run(c.word, {GameVar(3), ResultReg()})) << std::hex << c.word;
        EXPECT_EQ(g_aiGameVar[3], c.expected)
            << std::hex << c.word << " " << c.dest << " " << c.src;
    }
    // Unary commands take one operand that is both source and destination; the cases wrap INT_MAX
    // to INT_MIN and INT_MIN to INT_MAX, and turn 0 into -1.
    struct Unary {
        uint32_t word;
        int32_t dest, expected;
    } unary[] = {
        {0x02000702, INT_MAX, INT_MIN}, {0x02000802, INT_MIN, INT_MAX}, {0x02000B02, 0, -1}};
    for (const Unary& c : unary) {
        g_iResult = c.dest;  // the result register is a destination too
        EXPECT_TRUE(Run(c.word, {ResultReg()}));
        EXPECT_EQ(g_iResult, c.expected) << std::hex << c.word;
    }
}

TEST_F(VariablesTest, IndexedFormsAddressThroughTheBanks) {
    g_aiGameVar[2] = 9;
    g_aiGameVar[4] = 30;
    // [x][g[2]] := g[4] + ... : destination bank 3 at index g[2] = 9, source bank 1 at index 4.
    EXPECT_TRUE(Run(0x02001105, {ExtraVar(0), GameVar(2), GameVar(0), Imm(4)}));
    EXPECT_EQ(g_aiExtraVar[9], 30);
    // A source of kind 0 is the resolved value of its index word itself.
    EXPECT_TRUE(Run(0x02001205, {ExtraVar(77), Imm(9), Imm(0), GameVar(2)}));
    EXPECT_EQ(g_aiExtraVar[9], 39);
    // The indexed unary form takes a bank word and an index word; ~39 is 39 with every bit
    // flipped, that is -40.
    EXPECT_TRUE(Run(0x02001B03, {ExtraVar(0), Imm(9)}));
    EXPECT_EQ(g_aiExtraVar[9], ~39);
    EXPECT_TRUE(Run(0x02001505, {ExtraVar(0), Imm(9), Imm(0), Imm(0)}));  // by zero
    EXPECT_EQ(g_aiExtraVar[9], ~39);
}

// A failing command changes nothing: the interpreter stops and the game ends.
TEST_F(VariablesTest, InvalidKindsFailWithoutAnyChange) {
    g_aiGameVar[3] = 5;
    const struct {
        uint32_t word;
        std::vector<uint32_t> operands;
    } cases[] = {
        {0x02000103, {Imm(3), Imm(7)}},          // immediate destination
        {0x02000103, {0x50000003, Imm(7)}},      // invalid destination kind
        {0x02000203, {GameVar(3), 0x60000000}},  // invalid source after a valid destination
        {0x02000702, {Imm(3)}},
        {0x02001105, {GameVar(0), Imm(3), 0x70000000, Imm(0)}},
        {0x02001105, {GameVar(0), 0x50000000, Imm(0), Imm(1)}},
        {0x02001703, {Imm(0), Imm(3)}},
        {0x02020002, {0x90000000}},
        {0x02020203, {Imm(3), 0x50000000}},
    };
    for (const auto& c : cases) {
        testsupport::ScenarioAssembler code;
        code.Words({c.word});
        for (uint32_t w : c.operands) code.Words({w});
        // LoadScript resets the banks, so g[3] is planted again after it.
        testsupport::LoadScript(code.End().Build());
        g_aiGameVar[3] = 5;
        uint32_t mode = 0, effects = 0;
        // A null return is the failure signal. g[3] still being 5 shows that no case wrote its
        // destination before finding a bad operand, including the case whose source fails after a
        // valid destination.
        EXPECT_EQ(engine::ExecScriptCommand(engine::GetScriptStart(), &mode, &effects), nullptr)
            << std::hex << c.word;
        EXPECT_EQ(g_aiGameVar[3], 5);
    }
}

// Indices outside a bank make the command do nothing, and the script goes on.
TEST_F(VariablesTest, IndicesOutsideTheBanksAreIgnored) {
    g_aiGameVar[0] = 5;
    // An out-of-range destination index, then an out-of-range source index: each command returns a
    // next pointer but writes nothing.
    EXPECT_TRUE(Run(0x02000103, {GameVar(2000), Imm(7)}));
    EXPECT_TRUE(Run(0x02000103, {GameVar(0), ExtraVar(256)}));
    EXPECT_EQ(g_aiGameVar[0], 5);
    EXPECT_TRUE(Run(0x02001105, {ExtraVar(0), Imm(-1), Imm(0), Imm(1)}));
    // This form copies game variable 0 to the game index given by its second word; 2000 is past
    // the bank and changes nothing, while 1999, the last slot, receives 5.
    EXPECT_TRUE(Run(0x02020203, {Imm(0), Imm(2000)}));
    EXPECT_EQ(g_aiGameVar[0], 5);
    EXPECT_TRUE(Run(0x02020203, {Imm(0), Imm(1999)}));
    EXPECT_EQ(g_aiGameVar[1999], 5);
    g_aiSystemVar[0] = 1;
    // The next form does the same within the system bank: system slot 0, holding 1, is copied to
    // slot 1.
    EXPECT_TRUE(Run(0x02020303, {Imm(0), Imm(1)}));
    EXPECT_EQ(g_aiSystemVar[1], 1);
}

TEST_F(VariablesTest, ClearBankClearsExactlyTheNamedBank) {
    // Every game and extra slot and one system slot are filled, so a clear of the wrong bank is
    // visible.
    for (int32_t& v : g_aiGameVar) v = 1;
    for (int32_t& v : g_aiExtraVar) v = 3;
    g_aiSystemVar[0] = 2;
    // Neither the clear with number 4 nor the one with 3 touches the game or system banks. Number
    // 3 zeroes all 256 extra slots, and number 1 later zeroes the game bank.
    EXPECT_TRUE(Run(0x02000002, {4}));
    EXPECT_TRUE(Run(0x02000002, {3}));
    for (int32_t v : g_aiExtraVar) EXPECT_EQ(v, 0);
    EXPECT_EQ(g_aiGameVar[1999], 1);
    EXPECT_EQ(g_aiSystemVar[0], 2);
    EXPECT_TRUE(Run(0x02000002, {1}));
    EXPECT_EQ(g_aiGameVar[1999], 0);
}

TEST_F(VariablesTest, SnapshotCommandsRestoreIntoTheBankThePopNames) {
    // The script pushes a snapshot of bank 3, pops it into bank 1, pops again from an empty store,
    // pushes a nonexistent bank 9, then halts.
    testsupport::LoadScript(ScenarioAssembler()
                                .Emit(0x02020002, {Imm(3)})
                                .Emit(0x02020102, {Imm(1)})
                                .Emit(0x02020102, {Imm(1)})  // empty: ignored
                                .Emit(0x02020002, {Imm(9)})  // no such bank: ignored
                                .Halt()
                                .Build());
    // These values are planted after LoadScript, which resets the banks: extra slot i holds i + 1
    // and every game slot holds -1.
    for (uint32_t i = 0; i < 256; ++i) g_aiExtraVar[i] = int32_t(i) + 1;
    for (int32_t& v : g_aiGameVar) v = -1;
    const testsupport::RunResult run = testsupport::RunScript();
    ASSERT_NE(run.ip, nullptr);
    // The 256 snapshot values land in game slots 0 to 255. The other 1744 slots read 0, not -1, so
    // the restore zeroes whatever the snapshot does not cover.
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(g_aiGameVar[i], int32_t(i) + 1);
    for (uint32_t i = 256; i < 2000; ++i) ASSERT_EQ(g_aiGameVar[i], 0) << i;
}

// CalcAssign is also called by sliders, outside the interpreter.
TEST_F(VariablesTest, CalcAssignRejectsWordsThatAreNotItsOwn) {
    // A unary word given to CalcAssign, or an assign word given to CalcUnary, is refused with
    // false; a matching word stores immediate -1 into game variable 0.
    EXPECT_FALSE(engine::CalcAssign(0x02000702, GameVar(0), Imm(1)));
    EXPECT_FALSE(engine::CalcUnary(0x02000103, GameVar(0)));
    EXPECT_TRUE(engine::CalcAssign(0x02000103, GameVar(0), Imm(-1)));
    EXPECT_EQ(g_aiGameVar[0], -1);
}

}  // namespace
