// The system clipboard, for text. The engine hands over its own Shift-JIS text; the clipboard
// holds UTF-8, the text other programs paste.
//
// UI thread only, like the rest of the window system: the game thread reaches it through the
// UI bridge.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces what the clipboard holds; false when it could not be set.
    virtual bool SetText(const std::string& utf8) = 0;
};

// The process's clipboard: SDL's, unless a test installed its own.
Clipboard& GetClipboard();
void SetClipboardForTesting(Clipboard* clipboard);  // nullptr restores SDL's

// Puts the Shift-JIS text on the clipboard as UTF-8. Characters without a UTF-8 form (inline
// special glyph codes, bytes the code page does not define) are left out: the rest of the
// text is still worth pasting.
bool CopyTextToClipboard(std::string_view text_sjis);

}  // namespace platform
