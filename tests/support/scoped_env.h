// An environment variable set (or removed) for as long as the object lives, then given back as
// it was: the environment belongs to the whole test program, and to every program it starts,
// so a case that changed it would change what the cases after it run with.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    // `value` null removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* found = std::getenv(name)) found_ = found;
        Set(value);
    }
    ~ScopedEnv() { Set(found_ ? found_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const char* value) {
        value ? setenv(name_.c_str(), value, 1) : unsetenv(name_.c_str());
    }

private:
    const std::string name_;
    std::optional<std::string> found_;
};

// The local time zone (TZ) for as long as the object lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        tz_.emplace("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        tz_.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    void Set(const char* zone) {
        tz_->Set(zone);
        tzset();
    }

private:
    std::optional<ScopedEnv> tz_;
};

}  // namespace testsupport
