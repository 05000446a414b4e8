/*
 * Turns the plain system-data image into syssave.dat's framed form and back. A 256-entry
 * permutation is built at compile time from the seed; each byte is offset by the entry at a
 * running index plus its column, and the index then moves by the row's plain sum, so decoding a
 * row depends on every row before it. ScrambleSysData and UnscrambleSysData walk the same frames
 * in the same order, and the check bytes let UnscrambleSysData refuse a frame whose bytes do not
 * add up.
 */
#include "script/system_data_scramble.h"

#include <array>

namespace engine {
namespace {

constexpr size_t kRowBytes = 16;
constexpr size_t kRowsPerBlock = 16;

// Swaps each place from the end with one drawn from the generator's upper bits, so the same seed
// always yields the same permutation.
constexpr std::array<uint8_t, 256> MakeTable(uint32_t seed) {
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    uint32_t state = seed;
    for (size_t i = table.size() - 1; i > 0; --i) {
        state = state * 1103515245u + 12345u;
        const size_t j = (state >> 16) % (i + 1);
        const uint8_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kTable = MakeTable(kSysDataScrambleSeed);

}  // namespace

uint32_t GetScrambledSize(uint32_t plain_size) {
    // 300 plain bytes make (300 + 255) >> 8 = 2 blocks, so 2 * 273 + 1 = 547 bytes, exactly what
    // ScrambleSysData writes.
    return ((plain_size + 255) >> 8) * kSysDataBlockScrambled + 1;
}

uint32_t ScrambleSysData(const uint8_t* plain, uint8_t* out, uint32_t n, uint8_t tick) {
    // The index wraps modulo 256: with tick 3 the first row uses entries 3 to 18, and a row
    // summing to 32 moves the next row to entries 35 to 50.
    uint8_t index = tick;
    uint8_t* o = out;
    *o++ = static_cast<uint8_t>(index + kSysDataLeadOffset);
    for (uint32_t block = 0; block < n; block += kSysDataBlockPlain) {
        uint8_t block_sum = 0;
        for (size_t row = 0; row < kRowsPerBlock; ++row) {
            uint8_t row_sum = 0;
            for (size_t j = 0; j < kRowBytes; ++j) {
                const uint32_t at = block + row * kRowBytes + j;
                // Bytes past n count as zeros, so the padding adds nothing to the sums.
                const uint8_t p = at < n ? plain[at] : 0;
                *o++ = static_cast<uint8_t>(p + kTable[static_cast<uint8_t>(index + j)]);
                row_sum = static_cast<uint8_t>(row_sum + p);
            }
            *o++ = row_sum;
            block_sum = static_cast<uint8_t>(block_sum + row_sum);
            index = static_cast<uint8_t>(index + row_sum);
        }
        *o++ = block_sum;
    }
    return static_cast<uint32_t>(o - out);
}

uint32_t UnscrambleSysData(const uint8_t* in, uint8_t* out, uint32_t length) {
    // Checked before in[0] is read: 547 bytes pass, since 546 is 2 * 273, while an empty or cut
    // input returns 0 with out untouched.
    if (length < 1 + kSysDataBlockScrambled || (length - 1) % kSysDataBlockScrambled != 0) {
        return 0;
    }
    uint8_t index = static_cast<uint8_t>(in[0] - kSysDataLeadOffset);
    const uint8_t* i = in + 1;
    uint8_t* o = out;
    const uint32_t blocks = (length - 1) / kSysDataBlockScrambled;
    for (uint32_t block = 0; block < blocks; ++block) {
        uint8_t block_sum = 0;
        for (size_t row = 0; row < kRowsPerBlock; ++row) {
            uint8_t row_sum = 0;
            for (size_t j = 0; j < kRowBytes; ++j) {
                const uint8_t p =
                    static_cast<uint8_t>(*i++ - kTable[static_cast<uint8_t>(index + j)]);
                *o++ = p;
                row_sum = static_cast<uint8_t>(row_sum + p);
            }
            // A failed check returns at once, leaving out filled up to that row.
            if (*i++ != row_sum) return 0;
            block_sum = static_cast<uint8_t>(block_sum + row_sum);
            index = static_cast<uint8_t>(index + row_sum);
        }
        if (*i++ != block_sum) return 0;
    }
    return 1;
}

}  // namespace engine
