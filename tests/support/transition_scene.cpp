/*
 * Builds the transition test scene. The pixel functions feed EpOfPixels to write the two pictures
 * and the rule image, and ShowOldThenPlaceNew drives the engine's object list so that the old
 * picture is presented before the new one is placed. CurrentFrame and DifferingColours then read
 * and compare what the renderer drew.
 */
#include "support/transition_scene.h"

#include <algorithm>

#include "graphics/d3d_back_end.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"
#include "support/gamefiles_program_folder.h"
#include "support/scenario_assembler.h"

namespace testsupport {

uint32_t TransitionOldPixel(uint32_t x, uint32_t y) {
    // Red runs from 0 at y 0 to 255 at y 599, and blue from 0 at x 0 to 255 at x 799, with green
    // fixed at 0x30; for example (799, 599) gives 0xFFFF30FF.
    return 0xFF000000u | (y * 255 / 599) << 16 | 0x3000u | (x * 255 / 799);
}

uint32_t TransitionNewPixel(uint32_t x, uint32_t y) {
    // 50-pixel squares alternate by the parity of x / 50 + y / 50. The low five bits are then
    // XORed with a pattern: (0, 0) stays 0xE0C040, while (50, 0) gives 0x2060C0 ^ 23, which is
    // 0x2060D7.
    const uint32_t base = ((x / 50 + y / 50) & 1) ? 0x2060C0u : 0xE0C040u;
    return 0xFF000000u | (base ^ (((x * 7 + y * 3) >> 2) & 0x1F));
}

uint32_t DiagonalRuleLevel(uint32_t x, uint32_t y) {
    // 0 at the top-left and 255 at (799, 599), since the divisor 1398 is the largest x + y; (400,
    // 300) gives 178500 / 1398, which is 127.
    return (x + y) * 255 / (799 + 599);
}

void WriteTransitionPictures(const std::filesystem::path& graph) {
    std::filesystem::create_directories(graph);
    WriteBytes(graph / (std::string(kTransitionOldPicture) + ".epa"),
               EpOfPixels(800, 600, TransitionOldPixel));
    WriteBytes(graph / (std::string(kTransitionNewPicture) + ".epa"),
               EpOfPixels(800, 600, TransitionNewPixel));
    WriteBytes(graph / (std::string(kTransitionRulePicture) + ".epa"),
               RuleImageEp(DiagonalRuleLevel));
}

uint32_t ShowOldThenPlaceNew(uint32_t new_id) {
    using namespace engine;
    ClearObjectList();
    const uint32_t old_id = AddObject(kTransitionOldPicture, -1, 1, 0);
    // The old picture is drawn and presented before it is deleted, so the last shown frame is the
    // old scene.
    DrawFrame();
    PresentToWindow();
    DeleteObject(FindGraphicObject(old_id));
    // The new object is only placed, not drawn here.
    return AddObject(kTransitionNewPicture, -1, 1, new_id);
}

std::vector<uint32_t> CurrentFrame() {
    using namespace engine;
    std::vector<uint32_t> frame(size_t(kScreenWidth) * kScreenHeight);
    if (IsDirect3DRenderer()) {
        // A failed read-back, like a missing canvas, yields an empty frame rather than stale
        // pixels.
        if (!Direct3D().ReadBackFrame(frame.data())) frame.clear();
    } else if (g_pWindowCanvas) {
        frame.assign(g_pWindowCanvas->pixels, g_pWindowCanvas->pixels + frame.size());
    } else {
        frame.clear();
    }
    return frame;
}

size_t DifferingColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // A size mismatch counts every pixel of the larger frame, so an empty frame never compares as
    // equal to a real one.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += ((a[i] ^ b[i]) & 0xFFFFFFu) != 0;
    return n;
}

}  // namespace testsupport
