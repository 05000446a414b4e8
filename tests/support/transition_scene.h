// Pictures and a scene change for the screen transitions' tests, benchmark and sample game:
// two full-screen pictures (the old scene and the new one) and a rule image, written into a
// graph folder; on started graphics, the old picture drawn and shown, then replaced in the
// live list by the new one, so that a transition can run from one to the other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/image_store_folder.h"

namespace testsupport {

inline constexpr const char* kTransitionOldPicture = "tr_old";
inline constexpr const char* kTransitionNewPicture = "tr_new";
// A wipe from the top-left corner to the bottom-right one.
inline constexpr const char* kTransitionRulePicture = "tr_rule";

// The pictures' pixels (0xAARRGGBB, opaque): the old one a soft gradient, the new one a
// checkerboard of two colours with a fine pattern, so that a frame shows which parts of each
// it takes.
uint32_t TransitionOldPixel(uint32_t x, uint32_t y);
uint32_t TransitionNewPixel(uint32_t x, uint32_t y);

// A grey rule image of the screen's size: the blue byte of each pixel is the level at which
// that pixel changes.
template <typename Level>
std::vector<uint8_t> RuleImageEp(Level level) {
    return EpOfPixels(800, 600, [&](uint32_t x, uint32_t y) {
        const uint32_t v = uint32_t(level(x, y)) & 0xFF;
        return 0xFF000000u | v << 16 | v << 8 | v;
    });
}
// The diagonal wipe of kTransitionRulePicture.
uint32_t DiagonalRuleLevel(uint32_t x, uint32_t y);

// Writes the old, new and rule pictures (EP files) into the folder.
void WriteTransitionPictures(const std::filesystem::path& graph_folder);

// Graphics up: clears the object list, shows the old picture at priority 1 (a drawn frame,
// whose snapshot is the old screen), then deletes it and places the new one, with the given
// id (0: automatic). The new object's id.
uint32_t ShowOldThenPlaceNew(uint32_t new_id = 0);

// The 800 x 600 picture the renderer drew last: the window canvas, or the top-left of the
// Direct3D renderer's back buffer.
std::vector<uint32_t> CurrentFrame();

// The number of pixels whose colour (alpha left out) differs between two frames.
size_t DifferingColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

}  // namespace testsupport
