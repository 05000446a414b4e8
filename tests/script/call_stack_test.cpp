/*
 * Checks the script call stack and its helpers: a frame stack capped at kMaxCallDepth, in-place
 * tag replacement, variable-bank snapshots with their own cap, and the lookup of input-handler
 * offsets by message and script level. Each test starts from SetUp's reset of the stack, script
 * levels and variables, so no state carries over between tests.
 */
#include <gtest/gtest.h>

#include "script/call_stack.h"
#include "script/game_messages.h"
#include "script/script_levels.h"
#include "script/variables.h"

namespace {

using namespace engine;

struct CallStackTest : ::testing::Test {
    void SetUp() override {
        InitCallStack();
        ResetScriptLevels();
        ResetVariables();
    }
};

TEST_F(CallStackTest, HoldsAt255FramesAndZeroesPoppedOnes) {
    // Frame i holds offset 32 + 4i, tag i and level i % 5, so every popped value can be traced
    // back to the frame that stored it.
    for (uint32_t i = 0; i < kMaxCallDepth; ++i) ASSERT_TRUE(PushCallStack(32 + 4 * i, i, i % 5));
    // The 256th push is refused and leaves the depth at 255.
    EXPECT_FALSE(PushCallStack(1, 2, 3));
    EXPECT_EQ(CallStackDepth(), 255u);
    EXPECT_EQ(CallStackFrame(254).offset, 32u + 4 * 254);

    uint32_t tag = 99, level = 99;
    // The newest frame comes back first: 32 + 4·254 = 1048, with tag 254 and level 254 % 5 = 4.
    EXPECT_EQ(PopCallStack(&tag, &level), 32u + 4 * 254);
    EXPECT_EQ(tag, 254u);
    EXPECT_EQ(level, 254u % 5);
    // Pops the remaining 254 frames, leaving the stack empty.
    for (uint32_t i = 1; i < kMaxCallDepth; ++i) PopCallStack(&tag, &level);
    tag = level = 77;
    EXPECT_EQ(PopCallStack(&tag, &level), 0u);  // empty: nothing stored
    EXPECT_EQ(tag, 77u);
    EXPECT_EQ(level, 77u);
    // No trace of the old frames: a frame read beyond the depth is empty.
    ASSERT_TRUE(PushCallStack(40, 0, 0));
    EXPECT_EQ(CallStackFrame(1).offset, 0u);
}

TEST_F(CallStackTest, ReplaceTagChangesOnlyTheNewestMatch) {
    PushCallStack(32, 11, 0);
    PushCallStack(36, 0, 0);
    PushCallStack(40, 11, 0);
    EXPECT_TRUE(ReplaceCallStackTag(11, 19));
    EXPECT_EQ(CallStackFrame(0).tag, 11u);
    EXPECT_EQ(CallStackFrame(2).tag, 19u);
    EXPECT_FALSE(ReplaceCallStackTag(5, 6));
}

TEST_F(CallStackTest, SnapshotsPushAnyBankAndPopIntoTheNamedOne) {
    g_aiExtraVar[255] = 7;
    g_aiGameVar[1999] = 8;
    ASSERT_TRUE(PushVariables(3));
    // Pushing the extra bank (3) and popping into the game bank (1) copies the snapshot over game
    // vars: index 255 gets 7, and 1999, set to 8 before, reads 0.
    ASSERT_TRUE(PopVariables(1));
    EXPECT_EQ(g_aiGameVar[255], 7);
    EXPECT_EQ(g_aiGameVar[1999], 0);
    EXPECT_FALSE(PushVariables(4));
    EXPECT_FALSE(PopVariables(1));  // empty

    for (uint32_t i = 0; i < kMaxVarSnapshots; ++i) ASSERT_TRUE(PushVariables(2));
    EXPECT_FALSE(PushVariables(1));
    EXPECT_EQ(VarSnapshotCount(), 255u);
    // Popping into a bank kind other than the pushed one fails but still removes the snapshot.
    EXPECT_FALSE(PopVariables(0));  // another kind drops the snapshot
    EXPECT_EQ(VarSnapshotCount(), 254u);
    ClearCallStack();
    EXPECT_EQ(VarSnapshotCount(), 0u);
}

TEST_F(CallStackTest, InputHandlersByEventAndLevel) {
    for (uint32_t level = 0; level < kScriptLevels; ++level) {
        for (uint32_t entry = 0; entry < kInputHandlerEntries; ++entry) {
            // The value 1000·(level+1)+entry encodes both indices, so level 2 entry 3 reads 3003.
            g_aInputHandlers[level][entry] = 1000 * (level + 1) + entry;
        }
    }
    // With the level at 2, every expected handler is in the 3000s except GM_CLOSE's.
    g_iLevel = 2;
    struct Case {
        uint32_t msg, wParam, from_queue, expected;
    } cases[] = {
        {GM_LBUTTONUP, 0, 1, 3000},
        {GM_RBUTTONUP, 0, 1, 3001},
        {GM_MBUTTONUP, 0, 1, 3002},
        {GM_KEYDOWN, 13, 1, 3000},
        {GM_KEYDOWN, 32, 1, 3000},
        {GM_KEYDOWN, 37, 1, 3003},
        {GM_KEYDOWN, 39, 1, 3004},
        {GM_KEYDOWN, 38, 1, 3005},
        {GM_KEYDOWN, 40, 1, 3006},
        {GM_KEYDOWN, 65, 1, 0},
        {GM_MOUSEWHEEL, 120u << 16, 1, 3008},
        {GM_MOUSEWHEEL, 240u << 16, 1, 3008},
        {GM_MOUSEWHEEL, 119u << 16, 1, 3009},
        {GM_MOUSEWHEEL, 0xFF88u << 16, 1, 3009},  // -120
        {GM_MOUSEWHEEL, 120u << 16, 0, 0},        // not from the queue
        {GM_XBUTTONUP, 0x10000, 1, 3010},
        {GM_XBUTTONUP, 0x20000, 1, 3011},
        {GM_XBUTTONUP, 0x10001, 1, 0},
        {GM_TOGGLE_FULLSCREEN, 0, 1, 3012},
        {GM_CLOSE, 0xFFFFFFFF, 0, 1013},  // level 0's table, whatever the level
        {GM_CLOSE, 0, 0, 0},
        {GM_MOUSEMOVE, 0, 1, 0},
        {GM_LBUTTONDOWN, 0, 1, 0},
        {GM_PAUSE, 1, 1, 0},
        {0x600, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetInputHandler(c.msg, c.wParam, 0, c.from_queue), c.expected)
            << std::hex << c.msg << " " << c.wParam;
    }
    // After re-initialising, every lookup returns 0.
    InitInputHandlers();
    EXPECT_EQ(GetInputHandler(GM_LBUTTONUP, 0, 0, 1), 0u);
}

}  // namespace
