#include "platform/window/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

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
        if (SDL_ShowMessageBox(&box, &pressed) != 0) return MessageBoxResult::kFailed;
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
