/*
 * Produces EP files as bytes: a greedy encoder turns byte planes into a stream of literal runs and
 * back references, EpStream appends tokens by hand, and WriteEpWithStream puts the header, the
 * difference fields and the palette in front of either stream. PutReference and FlushLiteral are
 * the only token writers, so both kinds of stream use the same byte forms.
 */
#include "support/ep_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// Gives the distance for each nibble at plane width w; entry 0 is 0 and is never chosen. With w =
// 16, nibble 2 gives 16 and nibble 5 gives 15; for small widths some entries are zero or negative
// (w = 1 makes nibble 13 give -1), and the encoder skips those.
int64_t Distance(int nibble, int64_t w) {
    const int64_t table[16] = {0,         1,     w,         w + 1,     2,         w - 1, 2 * w, 3,
                               2 * w + 2, w + 2, 2 * w + 1, 2 * w - 1, 2 * w - 2, w - 2, 3 * w, 4};
    return table[nibble];
}

void PutReference(std::vector<uint8_t>* out, int nibble, int length, bool long_form) {
    if (length < 0 || length > 2047) throw std::invalid_argument("EP reference length");
    if (length <= 7 && !long_form) {
        out->push_back(uint8_t(nibble << 4 | length));
    } else {
        // The long form puts 8 plus the length's top three bits in the low nibble, then the low
        // eight bits: nibble 3 with length 300 gives 0x39 0x2C.
        out->push_back(uint8_t(nibble << 4 | 8 | (length >> 8)));
        out->push_back(uint8_t(length & 0xFF));
    }
}

void FlushLiteral(std::vector<uint8_t>* out, const uint8_t* bytes, size_t count) {
    // Each run byte of 1..15 comes before its bytes: 20 bytes become a run of 15 and a run of 5,
    // and a count of 0 writes nothing.
    while (count > 0) {
        size_t run = std::min<size_t>(count, 15);
        out->push_back(uint8_t(run));
        out->insert(out->end(), bytes, bytes + run);
        bytes += run;
        count -= run;
    }
}

}  // namespace

EpStream& EpStream::Literal(const std::vector<uint8_t>& bytes) {
    FlushLiteral(&bytes_, bytes.data(), bytes.size());
    return *this;
}

EpStream& EpStream::Reference(int nibble, int length, bool long_form) {
    PutReference(&bytes_, nibble, length, long_form);
    return *this;
}

EpStream& EpStream::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> CompressEpPlanes(const std::vector<uint8_t>& data, uint32_t width) {
    std::vector<uint8_t> out;
    const size_t n = data.size();
    size_t pos = 0;
    size_t literal_start = 0;
    while (pos < n) {
        int best_nibble = 0;
        size_t best_length = 0;
        for (int nibble = 1; nibble < 16; ++nibble) {
            int64_t d = Distance(nibble, width);
            // Skips distances that would reach before the first byte.
            if (d <= 0 || size_t(d) > pos) continue;
            size_t limit = std::min<size_t>(2047, n - pos);
            size_t length = 0;
            while (length < limit && data[pos + length] == data[pos + length - d]) ++length;
            if (length > best_length) {
                best_length = length;
                best_nibble = nibble;
            }
        }
        // Matches shorter than 2 stay in the pending literal run. A match first flushes those
        // literals, and PutReference picks the two-byte form itself when the length is over 7.
        if (best_length >= 2) {
            FlushLiteral(&out, data.data() + literal_start, pos - literal_start);
            PutReference(&out, best_nibble, int(best_length), false);
            pos += best_length;
            literal_start = pos;
        } else {
            ++pos;
        }
    }
    FlushLiteral(&out, data.data() + literal_start, pos - literal_start);
    return out;
}

std::vector<uint8_t> WriteEpWithStream(const EpFile& file, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> out = {'E',
                                'P',
                                file.version,
                                file.kind,
                                file.pixel_type,
                                file.colours_used,
                                file.colours_important,
                                0};
    PutU32(&out, file.width);
    PutU32(&out, file.height);
    // Only kind 2 carries the position and a 32-byte name, cut to 31 characters so that it always
    // ends in a NUL.
    if (file.kind == 2) {
        PutU32(&out, file.x);
        PutU32(&out, file.y);
        char name[32] = {};
        std::strncpy(name, file.base_name.c_str(), sizeof(name) - 1);
        out.insert(out.end(), name, name + sizeof(name));
    }
    if (file.pixel_type == kEpIndexed || file.pixel_type == kEpIndexedAlpha) {
        std::vector<uint8_t> palette = file.palette;
        // resize pads a short palette with zeros and cuts a longer one to 768 bytes.
        palette.resize(768, 0);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

std::vector<uint8_t> WriteEp(const EpFile& file) {
    return WriteEpWithStream(file, CompressEpPlanes(file.planes, file.width));
}

std::vector<uint8_t> PlanesFromPixels(const std::vector<uint8_t>& bgra, uint8_t pixel_type) {
    size_t count = bgra.size() / 4;
    int planes = pixel_type == kEpRgb ? 3 : 4;
    std::vector<uint8_t> out(count * planes);
    for (size_t i = 0; i < count; ++i) {
        // Bytes left over after the last whole pixel are dropped; plane p gathers byte p of every
        // pixel, so two pixels give B0 B1 G0 G1 R0 R1 A0 A1.
        for (int p = 0; p < planes; ++p) out[p * count + i] = bgra[4 * i + p];
    }
    return out;
}

}  // namespace testsupport
