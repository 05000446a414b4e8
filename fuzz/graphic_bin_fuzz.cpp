// graphic.bin as the definitions store loads it, then a lookup of each record by its stored
// name (names in the file need not end in a NUL; the lookup takes them as a script would).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/graphic_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LoadGraphicBin(data, size);
    for (uint32_t i = 0; i < engine::g_nGraphicDefs && i < 4; ++i) {
        const char* stored = engine::g_pGraphicDefs[i].szStoreName;
        const std::string name(stored,
                               strnlen(stored, sizeof engine::g_pGraphicDefs[i].szStoreName));
        // An empty name is not looked up in the graph folder, so nothing here reads files.
        if (!name.empty()) engine::FindGraphicDef(name.c_str());
    }
    engine::FreeGraphicDefs();
    return 0;
}
