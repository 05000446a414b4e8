// GAME.ini and Install.ini from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gamefiles/startup_config.h"

// Only 0 or 1 is ever returned, so the sum of bitmap bytes never changes the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // At most one byte less than the buffer is copied, so the last zero stays and the text is
    // always terminated.
    std::vector<char> buffer(engine::kGameIniBufferSize, '\0');
    std::memcpy(buffer.data(), data, size < buffer.size() - 1 ? size : buffer.size() - 1);
    const char* title = nullptr;
    const char* second = nullptr;
    engine::ParseGameIniText(buffer.data(), &title, &second);

    char folder[engine::kPathSize];
    // Install.ini gets the raw bytes and their length, with no terminator added.
    engine::ParseInstallIni(data, size, folder);
    return 0;
}
