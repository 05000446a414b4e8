// Lists scenario code as text, one command per line, by the engine's opcode table:
//   0x0020  JUMP 0x40
//   0x0028  MOV g[3], #7
// Value operands show their kind: #n immediate, g[i] bank 1, s[i] bank 2, x[i] bank 3,
// result, or bad(0x...) for an invalid kind; raw words are shown in hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The lines of a scenario.dat image (header included; the listing starts at offset 32 and
// stops at a zero word or the end of the data).
std::vector<std::string> DisassembleScenario(const uint8_t* data, size_t size);

// One operand word as the listing shows a value operand.
std::string FormatValueOperand(uint32_t word);

}  // namespace testsupport
