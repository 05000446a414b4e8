// Graphics started with the software renderer on a test's program folder, with helpers to
// write images and definitions and to read the window canvas. Graphics are shut down and the
// hooks emptied when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphic_object.h"
#include "support/gamefiles_text_writers.h"
#include "support/image_store_folder.h"

namespace testsupport {

class SoftGraphics : public ImageStoreFolder {
public:
    SoftGraphics() = default;
    ~SoftGraphics();

    // Writes graphic.def (when there are sections) and starts graphics; false when they did
    // not start.
    bool Start(const std::vector<DefSection>& definitions = {}, uint32_t renderer = 4);

    // A 32-bit EP image of one colour in the graph folder.
    void WriteImage(const std::string& name, uint32_t w, uint32_t h, uint32_t colour) const;

    // The window canvas.
    uint32_t Pixel(int x, int y) const;
    const uint32_t* Canvas() const;
};

// An object that is registered and found by id (fails the test otherwise).
engine::GraphicObject* Object(uint32_t id);

}  // namespace testsupport
