// Gives back, when it goes, the player's settings that were in use when it was made. The
// settings live as long as the program; a test that loads, defaults or writes them would
// otherwise hand its text speed, text mode or volumes to the tests after it.
#pragma once

#include <array>
#include <cstdint>

#include "script/system_data.h"

namespace testsupport {

class KeptSettings {
public:
    KeptSettings() { engine::WriteSettingsBlock(block_.data()); }
    ~KeptSettings() { engine::ReadSettingsBlock(block_.data()); }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

private:
    std::array<uint8_t, engine::kSettingsBlockBytes> block_{};
};

}  // namespace testsupport
