/*
 * Splits one fuzz input into the three scenario files and packs files back into such an input.
 * PackScenarioFuzzInput writes the lengths and parts in the order SplitScenarioFuzzInput reads
 * them.
 */
#include "support/fuzz_scenario_input.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr size_t kLengthBytes = 4;

std::vector<uint8_t> TakePart(const uint8_t*& data, size_t& size, size_t wanted) {
    // Takes no more than what remains: after the lengths, 6 bytes with a names length of 5 and a
    // text length of 3 give 5 name bytes, 1 text byte and an empty scenario.
    size_t count = std::min(wanted, size);
    std::vector<uint8_t> part(data, data + count);
    data += count;
    size -= count;
    return part;
}

void PutLength(std::vector<uint8_t>& out, size_t length) {
    // Two bytes hold each length, so longer tables throw std::invalid_argument.
    if (length > 0xFFFF) throw std::invalid_argument("scenario fuzz input: table too long");
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
}

}  // namespace

ScenarioFuzzFiles SplitScenarioFuzzInput(const uint8_t* data, size_t size) {
    ScenarioFuzzFiles files;
    // An input too short for the two length fields gives three empty files.
    if (size < kLengthBytes) return files;
    size_t names_length = size_t(data[0]) | size_t(data[1]) << 8;
    size_t text_length = size_t(data[2]) | size_t(data[3]) << 8;
    data += kLengthBytes;
    size -= kLengthBytes;
    files.file_names = TakePart(data, size, names_length);
    files.text = TakePart(data, size, text_length);
    files.scenario.assign(data, data + size);
    return files;
}

std::vector<uint8_t> PackScenarioFuzzInput(const ScenarioFuzzFiles& files) {
    std::vector<uint8_t> out;
    PutLength(out, files.file_names.size());
    PutLength(out, files.text.size());
    out.insert(out.end(), files.file_names.begin(), files.file_names.end());
    out.insert(out.end(), files.text.begin(), files.text.end());
    out.insert(out.end(), files.scenario.begin(), files.scenario.end());
    return out;
}

}  // namespace testsupport
