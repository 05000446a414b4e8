/*
 * Maps each CP932 code (a single byte, or lead << 8 | trail) to its Unicode code point through a
 * 65536-entry table built with iconv on the first lookup; codes that fail to convert, or convert
 * to more than one character, map to 0.
 */
#include "platform/font/cp932_table.h"

#include <iconv.h>

#include <vector>

#include "platform/text/sjis.h"

namespace platform {

namespace {

// One character through the converter; 0 when it does not convert to exactly one character.
char32_t ConvertOne(iconv_t cd, const char* bytes, size_t length) {
    char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
    char* in_pos = in;
    size_t in_left = length;
    unsigned char out[8] = {};
    char* out_pos = reinterpret_cast<char*>(out);
    size_t out_left = sizeof(out);
    // Resets the converter's shift state so an earlier failed conversion cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_pos, &in_left, &out_pos, &out_left) == static_cast<size_t>(-1)) return 0;
    // Exactly four output bytes with all input consumed means one UTF-32 character.
    if (in_left != 0 || sizeof(out) - out_left != 4) return 0;
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                 (uint32_t(out[3]) << 24));
}

// Built once with a single converter: every single byte and every lead/trail pair.
std::vector<char32_t> BuildTable() {
    std::vector<char32_t> table(0x10000, 0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    // Without a converter every entry stays 0.
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (uint32_t byte = 1; byte < 0x100; ++byte) {
        if (IsSjisLeadByte(static_cast<uint8_t>(byte))) continue;
        const char one = static_cast<char>(byte);
        table[byte] = ConvertOne(cd, &one, 1);
    }
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // The lead byte goes high, so 0x82 then 0xA0 lands at 0x82A0.
            table[(lead << 8) | trail] = ConvertOne(cd, pair, 2);
        }
    }
    iconv_close(cd);
    return table;
}

}  // namespace

char32_t UnicodeOfCp932(uint32_t character) {
    // The local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const std::vector<char32_t> table = BuildTable();
    return character < table.size() ? table[character] : 0;
}

}  // namespace platform
