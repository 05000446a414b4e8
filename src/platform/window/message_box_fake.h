// A message-box double: records every box and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/message_box.h"

namespace platform {

class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string text;     // Shift-JIS, as given
        std::string caption;  // Shift-JIS, as given
        MessageBoxOwner owner;
        MessageBoxButtons buttons;
    };

    MessageBoxResult Show(std::string_view text_sjis, std::string_view caption_sjis,
                          MessageBoxOwner owner, MessageBoxButtons buttons) override;
    void WriteToStandardError(std::string_view text_sjis) override;

    // Answers given in order; once they run out, OK (or Yes) is answered.
    void QueueAnswer(MessageBoxResult answer);
    std::vector<Shown> Boxes() const;
    // The texts written to standard error, Shift-JIS as given.
    std::vector<std::string> StandardErrorTexts() const;

private:
    mutable std::mutex mutex_;
    std::deque<MessageBoxResult> answers_;
    std::vector<Shown> shown_;
    std::vector<std::string> standard_error_;
};

// Installs a fake for the lifetime of this object.
class ScopedFakeMessageBoxes {
public:
    ScopedFakeMessageBoxes() { SetMessageBoxesForTesting(&fake_); }
    ~ScopedFakeMessageBoxes() { SetMessageBoxesForTesting(nullptr); }
    FakeMessageBoxes* operator->() { return &fake_; }
    FakeMessageBoxes& operator*() { return fake_; }

private:
    FakeMessageBoxes fake_;
};

}  // namespace platform
