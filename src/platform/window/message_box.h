// Modal message boxes. Texts and captions are given in Shift-JIS, as the engine keeps them,
// and shown as UTF-8.
//
// A box is shown on the UI thread: the game thread reaches it through the UI bridge. Boxes
// before the window exists (start-up) need no bridge.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };

// Which window owns the box: none, the desktop, or the main window.
enum class MessageBoxOwner { kNone, kDesktop, kMainWindow };

enum class MessageBoxResult { kFailed = 0, kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

// The caption the system gives a box when the caller gives none.
inline constexpr std::string_view kDefaultMessageBoxCaption = "Error";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and waits for the answer; kFailed when it could not be shown.
    virtual MessageBoxResult Show(std::string_view text_sjis, std::string_view caption_sjis,
                                  MessageBoxOwner owner, MessageBoxButtons buttons) = 0;
    // Writes a box's text as one line to standard error: the place of a start-up message when
    // no box can be shown at all.
    virtual void WriteToStandardError(std::string_view text_sjis) = 0;
};

// The process's message boxes: SDL's, unless a test installed its own.
MessageBoxes& GetMessageBoxes();
void SetMessageBoxesForTesting(MessageBoxes* boxes);  // nullptr restores SDL's

}  // namespace platform
