// The scenario fuzz target's input: the three scenario files in one byte string, so that the
// fuzzer mutates them together. Two little-endian 16-bit lengths (filename.dat, then the text
// data), those two files, then scenario.dat up to the end. Lengths that run past the input are
// cut to what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct ScenarioFuzzFiles {
    std::vector<uint8_t> scenario;
    std::vector<uint8_t> file_names;
    std::vector<uint8_t> text;
};

ScenarioFuzzFiles SplitScenarioFuzzInput(const uint8_t* data, size_t size);

// The input that splits into these files (each of the two tables at most 65535 bytes).
std::vector<uint8_t> PackScenarioFuzzInput(const ScenarioFuzzFiles& files);

}  // namespace testsupport
