/*
 * Writes Ogg Vorbis test files either through the libvorbis encoder or bit by bit as a minimal
 * silent stream. It also splits files into pages with libogg's sync layer, splices in fabricated
 * packet-middle pages that break the page sequence, makes test tones, and decodes files in memory
 * through libvorbisfile as a reference. Every written stream uses serial number 1.
 */
#include "support/ogg_writer.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/ogg_memory_source.h"

namespace testsupport {
namespace {

// Copies a page's header, then its body, into the output; both lie in libogg's own storage.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The pages of a file, each header and body together.
std::vector<std::vector<uint8_t>> SplitPages(const std::vector<uint8_t>& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into the sync buffer at once.
    char* in = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    if (!file.empty()) std::memcpy(in, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    std::vector<std::vector<uint8_t>> pages;
    ogg_page page;
    // Pageout returns 1 for each whole page; the loop stops at any other result, such as an
    // unfinished page at the end.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<uint8_t> bytes;
        Append(bytes, page);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

// Page header fields (little-endian) and the checksum over the whole page.
constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kPageSequenceAt = 18;
constexpr size_t kPageSegmentsAt = 26;

uint32_t PageSequence(const std::vector<uint8_t>& page) {
    uint32_t v = 0;
    // Reads four header bytes as a little-endian number, taking the highest byte first: bytes 07
    // 00 00 00 give 7.
    for (int i = 3; i >= 0; --i) v = v << 8 | page[kPageSequenceAt + i];
    return v;
}

// A page of the file's stream that holds only the middle of a packet: continued from the page
// before, ending in a full 255-byte segment, so that no packet ends on it.
std::vector<uint8_t> PacketMiddlePage(const std::vector<uint8_t>& like, uint32_t sequence) {
    // Keeps the first 27 header bytes of the model page, so the inserted page shares its capture
    // pattern and stream serial number.
    std::vector<uint8_t> page(like.begin(), like.begin() + kPageHeaderBytes);
    // Setting only the continued flag also clears any begin- or end-of-stream flag the model page
    // had.
    page[5] = 0x01;                                        // continued packet
    std::fill(page.begin() + 6, page.begin() + 14, 0xFF);  // no granule position
    for (int i = 0; i < 4; ++i) page[kPageSequenceAt + i] = uint8_t(sequence >> (8 * i));
    // One lacing value of 255 means the packet goes on past this page, so no packet ends here.
    page[kPageSegmentsAt] = 1;
    page.push_back(255);
    for (int i = 0; i < 255; ++i) page.push_back(uint8_t(i * 37));
    ogg_page og;
    og.header = page.data();
    og.header_len = kPageHeaderBytes + 1;
    og.body = page.data() + og.header_len;
    og.body_len = 255;
    // Recomputes the checksum field over the new header and body so the page is accepted.
    ogg_page_checksum_set(&og);
    return page;
}

}  // namespace

size_t OggPageCount(const std::vector<uint8_t>& file) {
    return SplitPages(file).size();
}

// An after past the last page inserts nothing, as does a count of 0; the file is rebuilt from its
// split pages either way.
std::vector<uint8_t> InsertOggHoles(const std::vector<uint8_t>& file, size_t after, int count) {
    const auto pages = SplitPages(file);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < pages.size(); ++i) {
        out.insert(out.end(), pages[i].begin(), pages[i].end());
        if (i != after) continue;
        uint32_t sequence = PageSequence(pages[i]);
        for (int k = 0; k < count; ++k) {
            // Skips one number per page: after page 5 come 7 and 9, then the file's own page 6,
            // which is a further break.
            sequence += 2;  // one page missing before each
            const auto lost = PacketMiddlePage(pages[i], sequence);
            out.insert(out.end(), lost.begin(), lost.end());
        }
    }
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses yield an empty file.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing after the three headers ends their pages, so the first audio packet starts on a
    // fresh page as Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // A trailing partial frame is ignored: 7 samples in 2 channels give 3 frames.
    const size_t frames = samples.size() / channels;
    constexpr size_t kChunk = 1024;
    size_t at = 0;
    for (;;) {
        // Up to 1024 frames per pass: 2500 frames go as 1024, 1024, 452, then a pass of 0.
        const size_t n = std::min(kChunk, frames - at);
        if (n != 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // Deinterleaves into one float array per channel, scaling by 1/32768: -32768 becomes
            // -1.0 and 16384 becomes 0.5.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0 ends the stream
        // Drains every block ready so far; on the final pass of 0 frames this also yields the last
        // blocks.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
        // Breaking only after the zero-length pass means the end of stream was written and
        // drained; with no samples this is the first pass.
        if (n == 0) break;
        at += n;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> SilentOggVorbis(int frames, int channels, int rate) {
    // Short blocks of 256 samples only: every packet after the first gives 128 frames.
    constexpr int kBlockExponent = 8;
    constexpr int kFramesPerPacket = 128;
    // Wraps the bits written so far as a packet that points into the pack buffer, so it is handed
    // to the stream before that buffer is cleared.
    auto packet_of = [](oggpack_buffer& bits, int64_t granule, int number, bool first) {
        ogg_packet packet{};
        packet.packet = oggpack_get_buffer(&bits);
        packet.bytes = oggpack_bytes(&bits);
        packet.b_o_s = first ? 1 : 0;
        packet.granulepos = granule;
        packet.packetno = number;
        return packet;
    };
    auto put_word = [](oggpack_buffer& bits, const char* text) {
        for (const char* c = text; *c; ++c) oggpack_write(&bits, uint8_t(*c), 8);
    };
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<uint8_t> out;
    ogg_page page;

    oggpack_buffer identification;
    oggpack_writeinit(&identification);
    oggpack_write(&identification, 1, 8);
    put_word(identification, "vorbis");
    oggpack_write(&identification, 0, 32);  // version
    oggpack_write(&identification, uint32_t(channels), 8);
    oggpack_write(&identification, uint32_t(rate), 32);
    for (int i = 0; i < 3; ++i) oggpack_write(&identification, 0, 32);  // bit rates
    // Both block sizes are 2^8 = 256 samples.
    oggpack_write(&identification, kBlockExponent, 4);
    oggpack_write(&identification, kBlockExponent, 4);
    oggpack_write(&identification, 1, 1);  // framing
    // The identification header is flushed onto a page of its own.
    ogg_packet packet = packet_of(identification, 0, 0, true);
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    oggpack_writeclear(&identification);

    oggpack_buffer comment;
    oggpack_writeinit(&comment);
    // Packet type 3 marks the comment header; it is not flushed, so it shares a page with the
    // setup header.
    oggpack_write(&comment, 3, 8);
    put_word(comment, "vorbis");
    oggpack_write(&comment, 0, 32);  // no vendor
    oggpack_write(&comment, 0, 32);  // no comments
    oggpack_write(&comment, 1, 1);
    packet = packet_of(comment, 0, 1, false);
    ogg_stream_packetin(&stream, &packet);
    oggpack_writeclear(&comment);

    // One two-entry codebook, floor type 1 without partitions, residue type 0 with one
    // classification, one mapping and one mode of short blocks.
    oggpack_buffer setup;
    oggpack_writeinit(&setup);
    // Packet type 5 marks the setup header; each count field below stores its count minus one, so
    // 0 means one.
    oggpack_write(&setup, 5, 8);
    put_word(setup, "vorbis");
    oggpack_write(&setup, 0, 8);          // one codebook
    oggpack_write(&setup, 0x564342, 24);  // its sync pattern
    oggpack_write(&setup, 1, 16);         // dimensions
    oggpack_write(&setup, 2, 24);         // entries
    oggpack_write(&setup, 0, 1);          // not ordered
    oggpack_write(&setup, 0, 1);          // not sparse
    oggpack_write(&setup, 0, 5);          // both codewords one bit long
    oggpack_write(&setup, 0, 5);
    oggpack_write(&setup, 0, 4);                   // no value lookup
    oggpack_write(&setup, 0, 6);                   // one time-domain transform
    oggpack_write(&setup, 0, 16);                  // of type 0
    oggpack_write(&setup, 0, 6);                   // one floor
    oggpack_write(&setup, 1, 16);                  // of type 1
    oggpack_write(&setup, 0, 5);                   // no partitions
    oggpack_write(&setup, 0, 2);                   // multiplier 1
    oggpack_write(&setup, kBlockExponent - 1, 4);  // range bits
    oggpack_write(&setup, 0, 6);                   // one residue
    oggpack_write(&setup, 0, 16);                  // of type 0
    oggpack_write(&setup, 0, 24);                  // begin
    oggpack_write(&setup, 0, 24);                  // end
    oggpack_write(&setup, 0, 24);                  // partition size 1
    oggpack_write(&setup, 0, 6);                   // one classification
    oggpack_write(&setup, 0, 8);                   // classbook
    oggpack_write(&setup, 0, 3);                   // no cascade
    oggpack_write(&setup, 0, 1);
    oggpack_write(&setup, 0, 6);   // one mapping
    oggpack_write(&setup, 0, 16);  // of type 0
    oggpack_write(&setup, 0, 1);   // one submap
    oggpack_write(&setup, 0, 1);   // no coupling
    oggpack_write(&setup, 0, 2);   // reserved
    oggpack_write(&setup, 0, 8);   // the submap: unused time,
    oggpack_write(&setup, 0, 8);   // floor 0
    oggpack_write(&setup, 0, 8);   // and residue 0
    oggpack_write(&setup, 0, 6);   // one mode:
    oggpack_write(&setup, 0, 1);   // short blocks,
    oggpack_write(&setup, 0, 16);  // window and transform type 0,
    oggpack_write(&setup, 0, 16);
    oggpack_write(&setup, 0, 8);  // mapping 0
    oggpack_write(&setup, 1, 1);  // framing
    // Flushing here closes the header pages, so audio begins on a new page.
    packet = packet_of(setup, 0, 2, false);
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    oggpack_writeclear(&setup);

    // Audio packets: the audio flag, then for each channel a floor marked unused (silence).
    const int packets = (frames + kFramesPerPacket - 1) / kFramesPerPacket + 1;
    // One packet more than the frames need, since the first yields no frames: 300 frames give 3 +
    // 1 = 4 packets with granules 0, 128, 256 and 300.
    for (int i = 0; i < packets; ++i) {
        oggpack_buffer audio;
        oggpack_writeinit(&audio);
        // No mode number is written, as a single mode needs zero bits.
        oggpack_write(&audio, 0, 1 + channels);
        // Granules grow by 128 per packet and are capped at frames, so the last packet ends the
        // stream at exactly the requested length.
        const int64_t granule = std::min<int64_t>(int64_t(i) * kFramesPerPacket, frames);
        packet = packet_of(audio, granule, 3 + i, false);
        packet.e_o_s = i + 1 == packets ? 1 : 0;
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
        oggpack_writeclear(&audio);
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    ogg_stream_clear(&stream);
    return out;
}

std::vector<int16_t> Tone(int frames, int channels, int rate, double frequency, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // Each sample is rounded to the nearest integer and channel 1 gets the negation: at rate
        // 8000 and 2000 Hz the wave repeats every 4 frames, frame 1 giving amplitude on channel 0
        // and its negation on channel 1.
        const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(c == 1 ? -v : v));
    }
    return out;
}

std::vector<int16_t> DecodeOggVorbis(const std::vector<uint8_t>& file, int* channels, int* rate) {
    OggMemorySource source{&file};
    OggVorbis_File vf;
    // When the file does not open, the result is empty and channels and rate are left untouched.
    if (OpenOggInMemory(&source, &vf) != 0) return {};
    const vorbis_info* info = ov_info(&vf, -1);
    if (channels != nullptr) *channels = info->channels;
    if (rate != nullptr) *rate = static_cast<int>(info->rate);
    std::vector<int16_t> out;
    char buffer[4096];
    int section = 0;
    int failures = 0;
    for (;;) {
        // Requests little-endian, 16-bit signed samples, so each sample is two bytes of the
        // buffer.
        const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        // Negative results, such as a hole in the stream, are skipped; failures are never reset,
        // so the ninth in total ends decoding.
        if (got < 0) {
            if (++failures > 8) break;
            continue;
        }
        const size_t old = out.size();
        out.resize(old + got / 2);
        std::memcpy(out.data() + old, buffer, static_cast<size_t>(got));
    }
    ov_clear(&vf);
    return out;
}

}  // namespace testsupport
