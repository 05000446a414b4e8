#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/weather.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/interpreter.h"
#include "script/opcode_table.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using engine::AllOpcodes;
using engine::OpcodeInfo;

// The words whose handlers read one operand more than the length byte counts.
const std::set<uint32_t> kLongerThanLengthByte = {0x01002701, 0x80000202, 0x80030B14, 0x04020408};

TEST(OpcodeTable, Holds398DistinctWordsWithTheirTrueLengths) {
    std::set<uint32_t> words;
    uint32_t previous = 0;
    for (const OpcodeInfo& info : AllOpcodes()) {
        EXPECT_TRUE(words.insert(info.word).second) << std::hex << info.word;
        EXPECT_GT(info.word, previous) << "sorted";
        previous = info.word;
        const uint32_t length_byte = engine::LengthByte(info.word);
        const uint32_t expected =
            kLongerThanLengthByte.count(info.word) ? length_byte + 1 : length_byte;
        EXPECT_EQ(info.true_length, expected) << std::hex << info.word;
        EXPECT_EQ(engine::CommandLengthInWords(info.word), info.true_length);
        for (const char* k = info.operands; *k; ++k) {
            EXPECT_TRUE(*k == 'v' || *k == 'r' || *k == 't') << std::hex << info.word;
        }
    }
    EXPECT_EQ(words.size(), 398u);
    EXPECT_EQ(engine::FindOpcode(0x01000001)->mnemonic, std::string("END"));
    EXPECT_EQ(engine::FindOpcode(0x01000003), nullptr);
    EXPECT_EQ(engine::CommandLengthInWords(0x7F000005), 5u);  // unknown: its length byte
}

// Each handler is run on a command whose operands are all immediate 0; the operands it reads,
// and how it reads them, must be what the table says.
TEST(OpcodeTable, BuiltHandlersReadWhatTheTableSays) {
    testsupport::RecordingScriptHost host;
    uint32_t handlers = 0;
    for (const OpcodeInfo& info : AllOpcodes()) {
        if (!engine::HasCommandHandler(info.word)) continue;
        ++handlers;
        testsupport::ScenarioAssembler code;
        code.Words({info.word});
        for (uint32_t i = 1; i < info.true_length; ++i) code.Words({0});
        code.End();
        testsupport::LoadScript(code.Build());
        // Frames so that RETURN, LEAVE_LEVEL and POP_FRAMES have somewhere to go.
        engine::PushCallStack(32, 0, 0);

        std::string trace;
        engine::SetOperandTraceForTesting(&trace);
        uint32_t mode = 0, effects = 0;
        engine::ExecScriptCommand(engine::GetScriptStart(), &mode, &effects);
        engine::SetOperandTraceForTesting(nullptr);
        EXPECT_EQ(trace, info.operands) << info.mnemonic;
    }
    // The commands made groups, masks, weather and timelines on the way; later cases start
    // without them.
    engine::DeleteAllControls();
    engine::ClearAllWeather();
    engine::DeleteAllTimelines();
    EXPECT_EQ(handlers, 40u + 35u + 66u + 26u + 23u + 31u + 53u + 10u + 21u + 16u + 14u + 9u + 3u +
                            31u + 8u + 12u)
        << "flow control, variables, settings, skip and auto, clock, sprites, sound, controls, "
           "tracks, messages, text boxes, window graphics, backlog, effects, movies, saved games, "
           "scenes, particles";
}

// Words whose family is not built yet are stepped over by their true length, never by a
// length byte that undercounts, and do nothing else.
TEST(OpcodeTable, WordsWithoutHandlersAreSkippedByTheirTrueLength) {
    testsupport::RecordingScriptHost host;
    uint32_t skipped = 0;
    for (const OpcodeInfo& info : AllOpcodes()) {
        if (engine::HasCommandHandler(info.word)) continue;
        ++skipped;
        testsupport::ScenarioAssembler code;
        code.Words({info.word});
        for (uint32_t i = 1; i < info.true_length; ++i) code.Words({0x50000000});
        testsupport::LoadScript(code.End().Build());
        uint32_t mode = 0, effects = 0;
        EXPECT_EQ(engine::ExecScriptCommand(engine::GetScriptStart(), &mode, &effects),
                  engine::GetScriptStart() + info.true_length)
            << info.mnemonic;
        EXPECT_EQ(mode, 0u);
        EXPECT_TRUE(host.calls.empty());
    }
    EXPECT_EQ(skipped, 398u - 40u - 35u - 66u - 26u - 23u - 31u - 53u - 10u - 21u - 16u - 14u - 9u -
                           3u - 31u - 8u - 12u);
}

}  // namespace
