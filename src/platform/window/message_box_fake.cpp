/*
 * Records every box and standard-error text under one mutex, so a test can read them while other
 * threads show boxes; Show answers from the queue QueueAnswer fills, oldest first, and the readers
 * return copies.
 */
#include "platform/window/message_box_fake.h"

namespace platform {

MessageBoxResult FakeMessageBoxes::Show(std::string_view text_sjis, std::string_view caption_sjis,
                                        MessageBoxOwner owner, MessageBoxButtons buttons) {
    std::lock_guard lock(mutex_);
    // Recorded before the answer is chosen, so scripted and default answers alike leave a record.
    shown_.push_back({std::string(text_sjis), std::string(caption_sjis), owner, buttons});
    if (!answers_.empty()) {
        const MessageBoxResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // An OK/Cancel box also gets kOk here.
    return buttons == MessageBoxButtons::kYesNo ? MessageBoxResult::kYes : MessageBoxResult::kOk;
}

void FakeMessageBoxes::WriteToStandardError(std::string_view text_sjis) {
    std::lock_guard lock(mutex_);
    standard_error_.emplace_back(text_sjis);
}

void FakeMessageBoxes::QueueAnswer(MessageBoxResult answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<FakeMessageBoxes::Shown> FakeMessageBoxes::Boxes() const {
    std::lock_guard lock(mutex_);
    // A copy taken under the lock: boxes shown later do not change it.
    return shown_;
}

std::vector<std::string> FakeMessageBoxes::StandardErrorTexts() const {
    std::lock_guard lock(mutex_);
    return standard_error_;
}

}  // namespace platform
