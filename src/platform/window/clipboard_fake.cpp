/*
 * Records each text under a mutex; Texts returns a copy, so callers read it without holding the
 * lock.
 */
#include "platform/window/clipboard_fake.h"

namespace platform {

bool FakeClipboard::SetText(const std::string& utf8) {
    std::lock_guard lock(mutex_);
    texts_.push_back(utf8);
    return true;
}

std::vector<std::string> FakeClipboard::Texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

}  // namespace platform
