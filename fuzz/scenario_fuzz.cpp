// The scenario as the engine loads and runs it (support/scenario_fuzz_run.h): the three files
// in one input, loaded through LoadScriptData, then a bounded run of the interpreter. The
// commands that select the game's font or make a text box open fonts; they open the fake fonts,
// set once for the run, so that no input reaches the machine's own font configuration.
#include <cstddef>
#include <cstdint>

#include "platform/font/fake_font_provider.h"
#include "remembered_fonts.h"
#include "script/interpreter.h"
#include "support/scenario_fuzz_run.h"

namespace {

struct Fonts {
    Fonts() { platform::SetFontProvider(&remembered); }
    platform::FakeFontProvider fonts;
    RememberedFontProvider remembered{fonts};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the life of the process: the game's font an input selects stays open after it.
    static Fonts* fonts = new Fonts;
    (void)fonts;
    testsupport::RunScenarioFuzzInput(data, size, engine::ExecScriptCommand);
    return 0;
}
