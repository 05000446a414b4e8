// A clipboard double: keeps every text handed to it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/window/clipboard.h"

namespace platform {

class FakeClipboard : public Clipboard {
public:
    bool SetText(const std::string& utf8) override;
    // The texts set, oldest first, UTF-8 as given.
    std::vector<std::string> Texts() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Installs a fake for the lifetime of this object.
class ScopedFakeClipboard {
public:
    ScopedFakeClipboard() { SetClipboardForTesting(&fake_); }
    ~ScopedFakeClipboard() { SetClipboardForTesting(nullptr); }
    FakeClipboard* operator->() { return &fake_; }

private:
    FakeClipboard fake_;
};

}  // namespace platform
