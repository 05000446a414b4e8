/*
 * Sends text to the SDL clipboard unless a test installed its own through an atomic pointer;
 * Shift-JIS text is converted to UTF-8 on the way.
 */
#include "platform/window/clipboard.h"

#include <SDL.h>

#include <atomic>

#include "platform/text/sjis.h"

namespace platform {
namespace {

class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::string& utf8) override {
        // SDL returns 0 on success, so any other result becomes false.
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    }
};

SdlClipboard g_sdl_clipboard;
std::atomic<Clipboard*> g_clipboard_for_testing{nullptr};

}  // namespace

Clipboard& GetClipboard() {
    Clipboard* clipboard = g_clipboard_for_testing.load();
    return clipboard ? *clipboard : g_sdl_clipboard;
}

void SetClipboardForTesting(Clipboard* clipboard) {
    g_clipboard_for_testing.store(clipboard);
}

bool CopyTextToClipboard(std::string_view text_sjis) {
    return GetClipboard().SetText(Cp932ToUtf8SkipUnmapped(text_sjis));
}

}  // namespace platform
