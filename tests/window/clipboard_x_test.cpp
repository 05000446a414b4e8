// SDL's clipboard on a real X server (see clipboard_x.sh): text that a game thread copies
// through the UI thread, as the message window's copy does, is what another X client pastes,
// in UTF-8.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/main_window_link.h"
#include "platform/window/clipboard.h"
#include "platform/window/ui_bridge.h"
#include "platform/window/window.h"
#include "support/text_recording_glyphs.h"
#include "window/end_to_end_run.h"

namespace {

// What xclip pastes from the clipboard; "(xclip failed)" when it could not.
std::string Paste() {
    FILE* pipe = popen("timeout 30 xclip -o -selection clipboard", "r");
    if (pipe == nullptr) return "(xclip failed)";
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    return pclose(pipe) == 0 ? text : "(xclip failed)";
}

TEST(ClipboardOnX, AnotherProgramPastesTheCopiedTextAsUtf8) {
    if (std::getenv("CLIPBOARD_X_SERVER") == nullptr) {
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        const int status = testsupport::RunEndToEndScript("clipboard_x.sh",
                                                          {self, "--gtest_filter=ClipboardOnX.*"});
        if (status == 77) GTEST_SKIP() << "no X server or no xclip here";
        EXPECT_EQ(status, 0);
        return;
    }

    // On the X server: this thread is the UI thread, as in the program.
    std::unique_ptr<platform::WindowSystem> windows = platform::CreateSdlWindowSystem();
    ASSERT_TRUE(windows->Start());
    platform::UiTaskQueue bridge([&windows] { windows->Wake(); });
    platform::SetCurrentUiBridge(&bridge);

    // A line with its speaker, a special glyph (no character: left out) and a line break.
    const std::string line = testsupport::Sjis("アリス「いい天気ですね」") + "\x05\xFF" + "\r\n";
    std::atomic<bool> done{false};
    bool copied = false;
    std::string pasted;
    std::thread game([&] {
        engine::CallOnUiThread("set-clipboard",
                               [&] { copied = platform::CopyTextToClipboard(line); });
        // X hands the text over through the owner's event loop: the UI thread keeps waiting
        // for events while xclip asks for it.
        pasted = Paste();
        done = true;
        windows->Wake();
    });
    while (!done) {
        std::vector<platform::WindowMessage> messages;
        windows->WaitMessages(&messages);
        bridge.RunPending();
    }
    game.join();
    bridge.Shutdown();
    platform::SetCurrentUiBridge(nullptr);
    windows->Stop();

    EXPECT_TRUE(copied);
    EXPECT_EQ(pasted, "アリス「いい天気ですね」\r\n");
}

}  // namespace
