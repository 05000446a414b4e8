/*
 * Wraps an Ogg Vorbis file handle kept behind a private State so callers never see the codec
 * library's headers. Test or Open first clears any earlier state and marks the handle as held
 * before calling the library, so a failed attempt is still released by the next Clear or the
 * destructor. The read, seek and query methods refuse to touch a handle that is not held and
 * answer 0 or -1 instead.
 */
#include "platform/audio/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace platform {

// Whether the decoder holds anything to release: after a Test or an Open, failed or not,
// the library wants its clear call.
struct VorbisDecoder::State {
    OggVorbis_File file;
    bool holds = false;
};

namespace {

// The caller's four function pointers are copied field by field into the library's callback table.
ov_callbacks ToLibrary(const VorbisCallbacks& c) {
    ov_callbacks out;
    out.read_func = c.read;
    out.seek_func = c.seek;
    out.close_func = c.close;
    out.tell_func = c.tell;
    return out;
}

// The seek callback's int64_t offset must be the library's 64-bit type for the pointers to match.
static_assert(sizeof(ogg_int64_t) == sizeof(int64_t));

}  // namespace

VorbisDecoder::VorbisDecoder() : state_(std::make_unique<State>()) {
    // Zeroing gives the handle a known state before any Test or Open.
    std::memset(&state_->file, 0, sizeof(state_->file));
}

VorbisDecoder::~VorbisDecoder() {
    Clear();
}

int VorbisDecoder::Test(void* source, const VorbisCallbacks& callbacks) {
    Clear();
    state_->holds = true;
    return ov_test_callbacks(source, &state_->file, nullptr, 0, ToLibrary(callbacks));
}

int VorbisDecoder::Open(void* source, const VorbisCallbacks& callbacks) {
    Clear();
    state_->holds = true;
    return ov_open_callbacks(source, &state_->file, nullptr, 0, ToLibrary(callbacks));
}

void VorbisDecoder::Clear() {
    if (state_->holds) ov_clear(&state_->file);
    state_->holds = false;
    std::memset(&state_->file, 0, sizeof(state_->file));
}

long VorbisDecoder::Read(char* buffer, int bytes) {
    if (!state_->holds) return 0;
    int section = 0;
    // Arguments ask for little-endian, 2-byte, signed samples, the layout the header promises.
    return ov_read(&state_->file, buffer, bytes, 0, 2, 1, &section);
}

int VorbisDecoder::PcmSeek(int64_t sample) {
    if (!state_->holds) return -1;
    return ov_pcm_seek(&state_->file, sample);
}

double VorbisDecoder::TimeTotal() {
    if (!state_->holds) return -1.0;
    return ov_time_total(&state_->file, -1);
}

int VorbisDecoder::Channels() {
    if (!state_->holds) return 0;
    // Index -1 asks for the info of the current link of the stream.
    const vorbis_info* info = ov_info(&state_->file, -1);
    return info != nullptr ? info->channels : 0;
}

long VorbisDecoder::Rate() {
    if (!state_->holds) return 0;
    const vorbis_info* info = ov_info(&state_->file, -1);
    return info != nullptr ? info->rate : 0;
}

}  // namespace platform
