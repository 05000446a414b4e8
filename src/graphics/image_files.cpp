#include "graphics/image_files.h"

namespace engine {

namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsPlainImageName(std::string_view name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    size_t component_start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && IsLeadByte(uint8_t(name[i]))) {
            ++i;  // the trail byte may be 0x5C
            continue;
        }
        if (i < name.size() && name[i] == ':') return false;
        if (i == name.size() || IsSeparator(name[i])) {
            std::string_view part = name.substr(component_start, i - component_start);
            if (part == "." || part == "..") return false;
            component_start = i + 1;
        }
    }
    return true;
}

bool ReadGraphFile(std::string_view, std::vector<uint8_t>*) { return false; }

bool ReadImageFile(std::string_view, std::vector<uint8_t>*) { return false; }

}  // namespace engine
