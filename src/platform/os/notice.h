// Notices to whoever started the engine: one line each on standard error. The engine keeps no
// log; a notice is written only where the player would otherwise lose something without
// learning why (a damaged file set aside, text that cannot be drawn for want of a font).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the line (UTF-8, without its end of line) and an end of line.
void WriteNotice(std::string_view line);

// While it lives, notices are kept here instead of being written.
class ScopedNoticeCapture {
public:
    ScopedNoticeCapture();
    ~ScopedNoticeCapture();
    ScopedNoticeCapture(const ScopedNoticeCapture&) = delete;
    ScopedNoticeCapture& operator=(const ScopedNoticeCapture&) = delete;

    std::vector<std::string> Lines() const;

private:
    friend void WriteNotice(std::string_view line);
    void Add(std::string_view line);
    std::vector<std::string> lines_;
};

}  // namespace platform
