/*
 * Runs the graphics system with the window canvas for tests and reads its pixels back; the
 * destructor shuts graphics down and clears the hooks.
 */
#include "support/graphics_scene.h"

#include <gtest/gtest.h>

#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"

namespace testsupport {

SoftGraphics::~SoftGraphics() {
    engine::ShutdownGraphics();
    engine::InstallGraphicsHooks({});
}

bool SoftGraphics::Start(const std::vector<DefSection>& definitions, uint32_t renderer) {
    if (!definitions.empty()) WriteProgramFile("graphic.def", GraphicDefText(definitions));
    // Writes graphic.def only when sections are given; any result from InitGraphics other than 1
    // counts as failure.
    return engine::InitGraphics("test", renderer) == 1;
}

void SoftGraphics::WriteImage(const std::string& name, uint32_t w, uint32_t h,
                              uint32_t colour) const {
    WriteGraph(name, EpOfColour(w, h, colour));
}

uint32_t SoftGraphics::Pixel(int x, int y) const {
    // The canvas is row-major with kScreenWidth pixels per row, and the coordinates are not
    // checked.
    return engine::g_pWindowCanvas->pixels[y * engine::kScreenWidth + x];
}

const uint32_t* SoftGraphics::Canvas() const {
    return engine::g_pWindowCanvas->pixels;
}

engine::GraphicObject* Object(uint32_t id) {
    engine::GraphicObject* object = engine::FindGraphicObject(id);
    // A missing object records a nonfatal test failure and still returns null, so callers need to
    // check before using it.
    EXPECT_NE(object, nullptr) << "no object " << std::hex << id;
    return object;
}

}  // namespace testsupport
