#include "app/engine_script_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/launch.h"
#include "common/player_settings.h"
#include "platform/os/thread.h"
#include "script/game_messages.h"
#include "support/recording_game_services.h"

namespace {

using namespace engine;

TEST(EngineScriptHostTest, CommandsReachTheQueueTheLaunchRequestAndTheServices) {
    testsupport::RecordingGameServices services;
    EngineScriptHost host;

    // The timed click lands in the game thread's own queue for a later turn.
    ASSERT_TRUE(host.PostToGameThread(GM_LBUTTONUP, 0, -1));
    platform::ThreadMessage message;
    ASSERT_TRUE(platform::CurrentThreadQueue().TryTake(&message));
    EXPECT_EQ(message.message, GM_LBUTTONUP);
    EXPECT_EQ(message.lParam, -1);

    host.SetRunOnExit("next.exe", true);
    EXPECT_EQ(g_bRunOnExit, 1u);
    EXPECT_EQ(g_bRunOnExitFlag, 1u);
    EXPECT_STREQ(g_szRunOnExitName, "next.exe");
    host.ClearRunOnExit();
    EXPECT_EQ(g_bRunOnExit, 0u);

    g_dwClickMarkFile = 3;
    EXPECT_EQ(host.ClickMarkFile(), 3u);
    host.DeleteButtonGroup(4);
    host.DeleteObjectsFromPriority(30);  // nothing records it: no object list is joined yet
    EXPECT_EQ(services.Joined(), "Delete 4");
}

}  // namespace
