#include "platform/window/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/text/sjis.h"
#include "platform/window/window_sdl.h"

namespace platform {
namespace {

// A text that does not convert is shown with its bytes dropped rather than not at all.
std::string ToUtf8(std::string_view sjis) {
    std::string utf8;
    if (Cp932ToUtf8(sjis, &utf8)) return utf8;
    std::string ascii;
    for (char c : sjis) {
        if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    }
    return ascii;
}

// On X11 the system shows a box in a child process of its own, which the engine's end does not
// take along: killed while a box is up, the engine would leave the box on the screen. A child
// forked while this thread shows a box is given the engine's end as its own.
thread_local bool t_showing_box = false;
pid_t g_box_parent = 0;

void EndWithTheEngine() {
    if (!t_showing_box) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The engine may have ended before the line above took effect.
    if (getppid() != g_box_parent) _exit(1);
}

// Marks the calling thread as showing a box for as long as it lives.
class ShowingBox {
public:
    ShowingBox() {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &EndWithTheEngine); });
        g_box_parent = getpid();
        t_showing_box = true;
    }
    ~ShowingBox() { t_showing_box = false; }
    ShowingBox(const ShowingBox&) = delete;
    ShowingBox& operator=(const ShowingBox&) = delete;
};

class SdlMessageBoxes : public MessageBoxes {
public:
    MessageBoxResult Show(std::string_view text_sjis, std::string_view caption_sjis,
                          MessageBoxOwner owner, MessageBoxButtons buttons) override {
        const std::string text = ToUtf8(text_sjis);
        const std::string caption = ToUtf8(caption_sjis);
        SDL_MessageBoxButtonData data[2] = {};
        int count = 1;
        switch (buttons) {
            case MessageBoxButtons::kOk:
                data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                               SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                           static_cast<int>(MessageBoxResult::kOk), "OK"};
                break;
            case MessageBoxButtons::kOkCancel:
                data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT,
                           static_cast<int>(MessageBoxResult::kOk), "OK"};
                data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                           static_cast<int>(MessageBoxResult::kCancel), "Cancel"};
                count = 2;
                break;
            case MessageBoxButtons::kYesNo:
                data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT,
                           static_cast<int>(MessageBoxResult::kYes), "Yes"};
                data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                           static_cast<int>(MessageBoxResult::kNo), "No"};
                count = 2;
                break;
        }
        SDL_MessageBoxData box = {};
        box.flags =
            buttons == MessageBoxButtons::kOk ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        box.window = owner == MessageBoxOwner::kMainWindow ? MainSdlWindow() : nullptr;
        box.title = caption.c_str();
        box.message = text.c_str();
        box.numbuttons = count;
        box.buttons = data;
        int pressed = -1;
        int shown = -1;
        {
            ShowingBox showing;
            shown = SDL_ShowMessageBox(&box, &pressed);
        }
        if (shown != 0) return MessageBoxResult::kFailed;
        // Closing the box without a button counts as its escape button.
        if (pressed < 0) pressed = data[count - 1].buttonid;
        return static_cast<MessageBoxResult>(pressed);
    }

    void WriteToStandardError(std::string_view text_sjis) override {
        const std::string line = ToUtf8(text_sjis) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
};

SdlMessageBoxes g_sdl_boxes;
std::atomic<MessageBoxes*> g_boxes_for_testing{nullptr};

}  // namespace

MessageBoxes& GetMessageBoxes() {
    MessageBoxes* boxes = g_boxes_for_testing.load();
    return boxes ? *boxes : g_sdl_boxes;
}

void SetMessageBoxesForTesting(MessageBoxes* boxes) {
    g_boxes_for_testing.store(boxes);
}

}  // namespace platform
