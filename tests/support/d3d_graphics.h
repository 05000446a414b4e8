// Graphics started with the Direct3D renderer on the device layer, on a test's program folder:
// the renderer host (device configuration, fault plan, capturing presenter, fake clock), the
// renderer installed behind the dispatchers, and helpers to read the back buffer. Graphics are
// shut down, the renderer taken out and the hooks emptied when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/d3d_renderer_host.h"
#include "support/gamefiles_text_writers.h"
#include "support/image_store_folder.h"

namespace testsupport {

class D3DGraphics : public ImageStoreFolder {
public:
    D3DGraphics();
    ~D3DGraphics();

    // Writes graphic.def (when there are sections) and starts graphics with the Direct3D
    // renderer (full screen with the flag); false when they did not start.
    bool Start(const std::vector<DefSection>& definitions = {}, bool full_screen = false);

    void WriteImage(const std::string& name, uint32_t w, uint32_t h, uint32_t colour) const;

    uint32_t Pixel(int x, int y) const;
    // The top-left 800 x 600 of the back buffer, rows packed.
    std::vector<uint32_t> Frame() const;

    D3DRendererHost host;
};

}  // namespace testsupport
