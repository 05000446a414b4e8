/*
 * Routes notices either to stderr or to the one active ScopedNoticeCapture, with one mutex
 * serialising writes, capture installation and reads of captured lines.
 */
#include "platform/os/notice.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex g_notice_mutex;
ScopedNoticeCapture* g_capture = nullptr;

}  // namespace

void WriteNotice(std::string_view line) {
    std::lock_guard lock(g_notice_mutex);
    if (g_capture != nullptr) {
        g_capture->Add(line);
        return;
    }
    const std::string text = std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

ScopedNoticeCapture::ScopedNoticeCapture() {
    std::lock_guard lock(g_notice_mutex);
    g_capture = this;
}

ScopedNoticeCapture::~ScopedNoticeCapture() {
    std::lock_guard lock(g_notice_mutex);
    // A newer capture replaces this one, and only the current capture clears the pointer, so
    // ending an older capture leaves the newer one active.
    if (g_capture == this) g_capture = nullptr;
}

std::vector<std::string> ScopedNoticeCapture::Lines() const {
    std::lock_guard lock(g_notice_mutex);
    return lines_;
}

void ScopedNoticeCapture::Add(std::string_view line) {
    lines_.emplace_back(line);
}

}  // namespace platform
