// Copying the message window's text to the clipboard: the visible lines of the five message
// slots, each slot's speaker name first when asked, one line break after each slot when asked.
// The text is the window's own Shift-JIS bytes; the clipboard piece hands it on as UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/main_window_link.h"
#include "platform/text/sjis.h"
#include "platform/window/clipboard.h"
#include "script/message_window.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {
namespace {

// The text goes out as one block of 260 bytes, its ending zero included. Five full boxes hold
// far more: the text stops before the first character that does not fit whole.
constexpr size_t kClipboardTextBytes = 259;

class ClipboardText {
public:
    // False once the text is full.
    bool Append(const char* bytes, size_t count) {
        if (full_ || text_.size() + count > kClipboardTextBytes) {
            full_ = true;
            return false;
        }
        text_.append(bytes, count);
        return true;
    }

    // The box's characters in grid order; empty cells hold no bytes.
    bool AppendBox(const TextBox* box) {
        const size_t cells = std::min(static_cast<size_t>(box->cells), box->codes.size());
        const uint8_t* codes = box->codes.data();
        for (size_t i = 0; i < cells; ++i) {
            if (codes[i] == 0) continue;
            size_t length = 1;
            if (i + 1 < cells && codes[i + 1] != 0 &&
                platform::IsDoubleByteCode(static_cast<uint16_t>(codes[i] | codes[i + 1] << 8))) {
                length = 2;
            }
            if (!Append(reinterpret_cast<const char*>(codes + i), length)) return false;
            i += length - 1;
        }
        return true;
    }

    const std::string& Text() const { return text_; }

private:
    std::string text_;
    bool full_ = false;
};

}  // namespace

void CopyMessageTextToClipboard(uint8_t with_name, uint8_t line_breaks) {
    ClipboardText text;
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        TextBox* message = SlotTextBox(g_aiMessageTextId[slot]);
        if (GetTextBoxVisible(message) == 0) continue;
        TextBox* name = SlotTextBox(g_aiNameTextId[slot]);
        if (with_name != 0 && GetTextBoxVisible(name) != 0 && !text.AppendBox(name)) break;
        if (!text.AppendBox(message)) break;
        if (line_breaks != 0 && !text.Append("\r\n", 2)) break;
    }
    const std::string& copied = text.Text();
    CallOnUiThread("set-clipboard", [&copied] { platform::CopyTextToClipboard(copied); });
}

}  // namespace engine
