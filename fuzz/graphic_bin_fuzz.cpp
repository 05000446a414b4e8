// graphic.bin as the definitions store loads it.
#include <cstddef>
#include <cstdint>

#include "graphics/graphic_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LoadGraphicBin(data, size);
    if (engine::g_nGraphicDefs > 0) engine::FindGraphicDef(engine::g_pGraphicDefs[0].szStoreName);
    engine::FreeGraphicDefs();
    return 0;
}
