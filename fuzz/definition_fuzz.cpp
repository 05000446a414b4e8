// Definition files (graphic.def, BGM.ini, archive.ini) from arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/def_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy ends in a NUL, which the raw input lacks; a NUL inside the input ends the text
    // early for every C-string call below.
    std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy

    char name[engine::kSectionNameSize];
    char body[engine::kSectionBodySize];
    const char* pos = text.c_str();
    // Each pass gives the next section's name and body, until NextSection returns null; each body
    // is parsed as a graphic entry.
    while ((pos = engine::NextSection(pos, name, body)) != nullptr) {
        engine::GraphicDef def;
        engine::ParseGraphicDef(body, &def);
        std::vector<char> out(engine::kSectionBodySize, '\0');
        // Looks the name up again from the start of the text; only a section it finds is parsed as
        // a sound entry.
        if (engine::FindSection(text.c_str(), name, out.data(), out.size())) {
            engine::SoundDef sound;
            engine::ParseSoundDef(out.data(), &sound);
        }
    }
    // The whole text is also parsed as one graphic body, an archive list and single values.
    engine::GraphicDef whole;
    engine::ParseGraphicDef(text.c_str(), &whole);
    std::vector<std::string> archives;
    engine::ParseArchiveList(text.c_str(), &archives);
    uint32_t number = 0;
    float real = 0;
    engine::ParseIntValue(text.c_str(), &number);
    engine::ParseFloatValue(text.c_str(), &real);
    return 0;
}
