#include "sound/sound_messages.h"

namespace engine {

int32_t PanOfCode(int32_t code) {
    static constexpr int32_t kPans[7] = {-10000, -100, -10, 0, 10, 100, 10000};
    return code >= 0 && code < 7 ? kPans[code] : 0;
}

int32_t DuckLevelOfRatio(uint32_t ratio) {
    const uint32_t high = ratio >> 16;
    if (high == 0) return ratio == 0 ? 10000 : static_cast<int32_t>(10000 / ratio);
    const uint32_t low = ratio & 0xFFFF;
    // No level can be had from a zero denominator: the music is left as it is.
    if (low == 0) return 10000;
    return static_cast<int32_t>(high * 10000 / low);
}

uintptr_t NewSoundName(const char* name) {
    if (name == nullptr) return 0;
    return reinterpret_cast<uintptr_t>(new std::string(name));
}

std::unique_ptr<std::string> TakeSoundName(uintptr_t word) {
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(word));
}

}  // namespace engine
