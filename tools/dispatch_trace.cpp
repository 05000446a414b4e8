// Runs scenario fuzz inputs through the interpreter's dispatch or through its plain version
// and prints, per input, the number of commands run and a hash of everything they did, so that
// scripts/dispatch_differential.sh can compare the two over the seeds and the grown corpus.
// Usage: dispatch_trace fast|plain <file or folder>...
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "support/scenario_fuzz_run.h"

namespace {

std::vector<std::filesystem::path> Inputs(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "fast") != 0 && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: %s fast|plain <file or folder>...\n", argv[0]);
        return 2;
    }
    const testsupport::ExecCommand exec = std::strcmp(argv[1], "fast") == 0
                                              ? engine::ExecScriptCommand
                                              : engine::ExecScriptCommandPlain;
    for (const std::filesystem::path& file : Inputs(argc, argv)) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const testsupport::ScenarioRunTrace trace =
            testsupport::RunScenarioFuzzInput(bytes.data(), bytes.size(), exec);
        std::printf("%s %d %d %016" PRIx64 "\n", file.filename().c_str(), trace.loaded ? 1 : 0,
                    trace.steps, trace.hash);
    }
    return 0;
}
