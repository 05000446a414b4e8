/*
 * Builds the two golden images pixel by pixel and adds the scene's objects through the graphics
 * object functions.
 */
#include "support/golden_scene.h"

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"

namespace testsupport {

namespace {

engine::GraphicObject* Add(const char* name, float x, float y) {
    // Returns null when the new id finds no object; the position is set only on an object that
    // exists.
    engine::GraphicObject* o = engine::FindGraphicObject(engine::AddObject(name, 0, 5, 0));
    if (o) engine::SetObjectPosition(o, x, y, 0);
    return o;
}

}  // namespace

void WriteGoldenSceneImages(const ImageStoreFolder& folder) {
    folder.WriteGraph("grad.epa", EpOfPixels(800, 600, [](uint32_t x, uint32_t y) {
                          // Red runs from 0 to 255 across x (x = 799 gives 255), green from 0 to
                          // 255 down y, and blue is the low byte of x XOR y.
                          return 0xFF000000u | ((x * 255 / 799) << 16) | ((y * 255 / 599) << 8) |
                                 ((x ^ y) & 0xFF);
                      }));
    folder.WriteGraph("disc.epa", EpOfPixels(64, 64, [](uint32_t x, uint32_t y) {
                          const int dx = int(x) - 32, dy = int(y) - 32;
                          // Pixels closer than 30 to (32, 32) are opaque and the rest have alpha
                          // 40: (32, 61) has dy = 29 and lies inside, while (32, 62) with dy = 30
                          // does not.
                          const uint32_t a = dx * dx + dy * dy < 900 ? 255u : 40u;
                          return (a << 24) | 0x00C04010u;
                      }));
}

void AddGoldenSceneObjects() {
    using namespace engine;
    AddObject("grad", 3, 1, 0);
    SetObjectAlpha(Add("disc", 100, 80), 128, 0);
    SetObjectZoom(Add("disc", 300, 200), 150, 0);
    SetObjectTint(Add("disc", 500, 100), 255, 128, 0, 0);
    AddColorObject(1, 0x80FF8000, 8, 0);
    Add("disc", 770, 570);
}

}  // namespace testsupport
