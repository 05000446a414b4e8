/*
 * Keeps the window's text and marks aside in one shared record and puts them back: the save copies
 * the first visible name box and message box of the five slots and notes whether the frame and
 * click mark were shown; the restore reads whatever the last save kept.
 */
#include "script/message_window_state.h"

#include <memory>

#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/message_window.h"
#include "script/skip_auto.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {
namespace {

constexpr int32_t kWindowFrame = 13;
constexpr int32_t kClickMark = 19;

struct KeptWindow {
    std::unique_ptr<TextCopy> name;
    std::unique_ptr<TextCopy> message;
    bool frame_shown = false;
    bool mark_shown = false;
};

KeptWindow& Kept() {
    // Built on first use and shared by both calls, so each save replaces what the previous one
    // kept.
    static KeptWindow kept;
    return kept;
}

// The whole grid of the first visible box among the slots' boxes.
std::unique_ptr<TextCopy> CopyFirstVisible(const int32_t (&ids)[kMessageSlots]) {
    for (int32_t id : ids) {
        TextBox* box = SlotTextBox(id);
        if (box && GetTextBoxVisible(box)) return CopyTextBoxText(box->id, 0);
    }
    return nullptr;
}

bool IsShownAt(int32_t priority) {
    GraphicObject* object = FindObjectByPriority(priority, nullptr);
    return object && IsObjectPriorityShown(object);
}

}  // namespace

uint32_t SaveMessageWindowState() {
    KeptWindow& kept = Kept();
    kept.name = CopyFirstVisible(g_aiNameTextId);
    kept.message = CopyFirstVisible(g_aiMessageTextId);
    kept.frame_shown = IsShownAt(kWindowFrame);
    kept.mark_shown = IsShownAt(kClickMark);
    // A name without a message is dropped too, so a name never comes back alone.
    if (!kept.message) {
        kept.name.reset();
        return 0;
    }
    return 1;
}

void RestoreMessageWindowState() {
    const KeptWindow& kept = Kept();
    // Restore 0 shows the window without bringing back remembered slot boxes.
    if (kept.frame_shown) ShowMessageWindow(1, 0);
    if (kept.mark_shown) ReloadClickMark(1);
    PutTextCopy(kept.name.get());
    PutTextCopy(kept.message.get());
}

}  // namespace engine
