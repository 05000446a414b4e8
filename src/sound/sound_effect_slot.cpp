/*
 * Loads sound effects from the SE.dat archive into device buffers and runs their playback. A path
 * is tried first as Ogg Vorbis with ".ogg" added, decoded whole through COggReader. Otherwise it
 * is read as WAV, whose PCM is used in place or converted by a WaveDecoder; either way the result
 * is a SoundEffectData that owns its bytes. SoundEffectSlot copies that data into a buffer, frees
 * it, then plays, stops and pauses the buffer. UpdateSESlot notices the natural end of one-shot
 * sounds and steps fade-ins and fade-outs, with fast ticking switched on when a fade starts and
 * off when it ends or the slot stops.
 */
#include "sound/sound_effect_slot.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/riff_reader.h"
#include "platform/audio/wave_decoder.h"
#include "platform/os/arith.h"
#include "platform/os/clock.h"
#include "sound/ogg_reading.h"
#include "sound/sound_file.h"
#include "sound/sound_stream.h"

namespace engine {
namespace {

// Bytes asked of the reader per step; the PCM vector grows by at most this much per Read.
constexpr uint32_t kDecodeStep = 64 * 1024;

// Decoded PCM is gathered step by step up to the reader's estimate, so that a damaged file
// that claims an enormous length costs only what it really decodes.
bool DecodeOggEffect(const std::string& name, SoundEffectData* data) {
    COggReader reader;
    // With empty intro and outro names the effect file is the reader's loop part.
    if (!reader.Open("", name, "", "SE.dat")) return false;
    // No extra passes, so the effect decodes once and Read then ends instead of repeating.
    reader.SetLoopCount(0);
    // The reader's estimate already includes spare room; it is capped at the platform's largest
    // buffer.
    const uint32_t size = std::min(reader.GetPcmSize(), platform::kBufferBytesMax);
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> step(kDecodeStep);
    while (pcm.size() < size) {
        const uint32_t want =
            std::min<uint32_t>(kDecodeStep, size - static_cast<uint32_t>(pcm.size()));
        const uint32_t got = reader.Read(step.data(), want);
        pcm.insert(pcm.end(), step.begin(), step.begin() + got);
        // A short read means the data ended; the zero-filled rest of step is not kept, so pcm
        // holds only decoded sound, usually less than the estimate.
        if (got < want) break;
    }
    const auto channels = static_cast<uint16_t>(reader.GetChannels());
    const auto rate = static_cast<uint32_t>(reader.GetRate());
    data->format = platform::MakePcm16Format(channels, rate);
    data->length = reader.GetLengthMs();
    data->data_bytes = static_cast<uint32_t>(pcm.size());
    data->memory = std::move(pcm);
    // data points into memory, which the struct owns, so it stays valid until FreeSoundEffectData.
    data->data = data->memory.data();
    data->loaded = true;
    return true;
}

std::unique_ptr<SoundFile> OpenEffectFile(const std::string& path) {
    std::unique_ptr<SoundFile> file = OpenSoundFile(path, "SE.dat");
    // The name is tried as given, then with ".wav" added.
    if (!file) file = OpenSoundFile(path + ".wav", "SE.dat");
    return file;
}

// The PCM format of a WAV effect: the file's, with the bits per sample taken from the byte
// rate. False for a format with no channels, rate or byte rate, or whose byte rate gives a
// sample size no format field holds. The header is the file's: its fields are multiplied in
// 64 bits, where channels x rate cannot wrap to 0.
bool EffectFormat(const platform::WaveFormat& file, platform::WaveFormat* out) {
    const uint64_t samples_per_sec = uint64_t(file.channels) * file.samples_per_sec;
    if (samples_per_sec == 0 || file.avg_bytes_per_sec == 0) return false;
    // Integer division: stereo 44100 Hz at 176400 bytes/s gives 176400 / 88200 x 8 = 16 bits,
    // while mono 11025 Hz at 5512 bytes/s gives 0 and is refused.
    const uint64_t bits = file.avg_bytes_per_sec / samples_per_sec * 8;
    if (bits == 0 || bits > UINT16_MAX) return false;
    *out = file;
    out->format_tag = platform::kWaveFormatPcm;
    out->bits_per_sample = static_cast<uint16_t>(bits);
    return true;
}

// The effect's length in ms: its bytes at its byte rate, rounded to the nearest ms.
uint32_t EffectLengthMs(uint32_t data_bytes, uint32_t avg_bytes_per_sec) {
    // Adding half the rate rounds to nearest: 88200 bytes at 176400 bytes/s give (88200000 +
    // 88200) / 176400 = 500 ms. Both callers pass a rate EffectFormat has already checked to be
    // non-zero.
    const uint64_t ms = (uint64_t(data_bytes) * 1000 + avg_bytes_per_sec / 2) / avg_bytes_per_sec;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
}

bool DecodeWavEffect(const std::string& path, SoundEffectData* data) {
    std::unique_ptr<SoundFile> file = OpenEffectFile(path);
    if (!file) return false;
    std::vector<uint8_t> block(file->Size());
    // An empty file skips the read; the chunk search then decides whether anything usable is
    // there.
    if (!block.empty() && (!file->Seek(0) || !file->ReadPart(block.data(), file->Size()))) {
        return false;
    }
    // The whole file now lives in block, so the file is released before parsing.
    file.reset();
    platform::WaveChunks chunks;
    platform::WaveFormat format;
    if (!platform::FindWaveChunks(block.data(), block.size(), &chunks) ||
        !platform::ParseWaveFormat(chunks.format, &format)) {
        return false;
    }
    if (format.format_tag == platform::kWaveFormatPcm) {
        if (!EffectFormat(format, &data->format)) return false;
        // The data is used where it lies in the file's block.
        const size_t offset = static_cast<size_t>(chunks.data.data() - block.data());
        data->data_bytes = static_cast<uint32_t>(chunks.data.size());
        data->memory = std::move(block);
        data->data = data->memory.data() + offset;
    } else {
        const std::unique_ptr<platform::WaveDecoder> decoder =
            platform::WaveDecoder::Open(chunks.format);
        if (!decoder) return false;
        uint32_t size = decoder->OutputSize(chunks.data);
        // The output size is rounded up to a multiple of 4096, e.g. 5000 becomes 8192; the bytes
        // actually converted, used, become data_bytes.
        if (size % 4096 != 0) size += 4096 - size % 4096;
        std::vector<uint8_t> pcm(size);
        uint32_t used = 0;
        if (!decoder->Convert(chunks.data, pcm, &used)) return false;
        // The format comes from the decoder's output, not from the file header.
        if (!EffectFormat(decoder->PcmFormat(), &data->format)) return false;
        data->data_bytes = used;
        data->memory = std::move(pcm);
        data->data = data->memory.data();
    }
    data->length = EffectLengthMs(data->data_bytes, data->format.avg_bytes_per_sec);
    data->loaded = true;
    return true;
}

}  // namespace

bool LoadSoundEffectData(const std::string& path, SoundEffectData* data) {
    // A missing Ogg form and one that does not open as Ogg both leave the WAV form to try.
    if (DecodeOggEffect(path + ".ogg", data)) return true;
    return DecodeWavEffect(path, data);
}

void FreeSoundEffectData(SoundEffectData* data) {
    if (!data->loaded) return;
    // shrink_to_fit after clear asks the vector to give back its storage, not only its size.
    data->memory.clear();
    data->memory.shrink_to_fit();
    data->data = nullptr;
    data->loaded = false;
}

bool SoundEffectSlot::LoadSESlot(platform::SoundDevice* device, const std::string& path) {
    // A loaded slot is released first, which stops it, so a failed load leaves the slot empty
    // rather than holding the old sound.
    if (buffer_) ReleaseSESlot();
    SoundEffectData data;
    if (device == nullptr || !LoadSoundEffectData(path, &data)) {
        // Frees anything a failed decode left; FreeSoundEffectData does nothing while loaded is
        // false.
        FreeSoundEffectData(&data);
        return false;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!platform::SoundSucceeded(
            device->CreateSoundBuffer(kSoundBufferFlags, data.data_bytes, data.format, &buffer_)) ||
        !platform::SoundSucceeded(buffer_->Lock(0, data.data_bytes, &p1, &n1, &p2, &n2, 0))) {
        buffer_.reset();
        FreeSoundEffectData(&data);
        return false;
    }
    // Lock may return two regions; each copy is clamped to its region and to the bytes still left.
    const uint32_t first = std::min(n1, data.data_bytes);
    std::memcpy(p1, data.data, first);
    const uint32_t second = p2 != nullptr ? std::min(n2, data.data_bytes - first) : 0;
    if (second != 0) std::memcpy(p2, data.data + first, second);
    buffer_->Unlock(p1, first, p2, second);
    // The buffer holds its own copy now, so the decoded bytes are dropped at once.
    FreeSoundEffectData(&data);
    // The slot's stored volume and pan are applied to the new buffer.
    ApplySEVolume();
    buffer_->SetPan(pan_);
    return true;
}

void SoundEffectSlot::ReleaseSESlot() {
    StopSESlot(0);
    buffer_.reset();
    SetSEFastTick(false);
    fixed_ = false;
}

bool SoundEffectSlot::PlaySESlot(bool loop, bool rewind, uint32_t fade_in_ms) {
    if (!buffer_) return false;
    // Restarting a playing slot first stops it at once, which cancels any fade and also rewinds
    // it.
    if (playing_) StopSESlot(0);
    if (fade_in_ms != 0) {
        fade_mode_ = kFadeIn;
        fade_length_ = fade_in_ms;
        fade_start_ = platform::TimeMs();
        // A fade-in starts at factor 0, so the volume applied before Play is silent until
        // UpdateSESlot raises it.
        fade_factor_ = 0;
        SetSEFastTick(true);
    } else {
        fade_mode_ = kFadeNone;
        fade_factor_ = kFullFactor;
    }
    looping_ = loop;
    // Without rewind a stopped buffer resumes from its current position.
    if (rewind) buffer_->SetCurrentPosition(0);
    ApplySEVolume();
    if (!platform::SoundSucceeded(buffer_->Play(0, 0, looping_ ? platform::kPlayLooping : 0))) {
        return false;
    }
    playing_ = true;
    // A fresh start clears every pause bit.
    pause_bits_ = 0;
    return true;
}

void SoundEffectSlot::StopSESlot(uint32_t fade_out_ms) {
    if (!buffer_ || !playing_) return;
    if (fade_out_ms != 0) {
        // A fade-out already running starts again from full volume.
        fade_mode_ = kFadeOut;
        fade_length_ = fade_out_ms;
        fade_start_ = platform::TimeMs();
        fade_factor_ = kFullFactor;
        SetSEFastTick(true);
        // With a fade the buffer keeps playing; UpdateSESlot stops it once the factor falls below
        // 1.
        return;
    }
    buffer_->Stop();
    // An immediate stop rewinds, so the next play starts at the beginning even without rewind.
    buffer_->SetCurrentPosition(0);
    playing_ = false;
    SetSEFastTick(false);
}

void SoundEffectSlot::PlayFromCursor() {
    // Resumes from where Stop left the cursor, keeping the loop flag; the Play result is not
    // checked.
    buffer_->Play(0, 0, looping_ ? platform::kPlayLooping : 0);
}

void SoundEffectSlot::PauseSESlot(uint32_t mode, bool on) {
    const uint32_t old = pause_bits_;
    // Bits are recorded even without a buffer or while stopped; only a change between no bits and
    // some bits stops or resumes the buffer.
    pause_bits_ = PauseBitsAfter(pause_bits_, mode, on);
    if (!buffer_ || !playing_) return;
    if (old != 0 && pause_bits_ == 0) {
        // Volume is reapplied before resuming, since a fade may have moved on while paused.
        ApplySEVolume();
        PlayFromCursor();
    } else if (old == 0 && pause_bits_ != 0) {
        buffer_->Stop();
    }
}

void SoundEffectSlot::SetSESlotVolume(int32_t volume) {
    if (volume == volume_) return;
    volume_ = volume;
    ApplySEVolume();
}

void SoundEffectSlot::SetSEMute(bool on) {
    if (on == muted_) return;
    muted_ = on;
    ApplySEVolume();
}

void SoundEffectSlot::SetSESlotPan(int32_t pan) {
    if (pan == pan_) return;
    // The pan is stored even without a buffer; LoadSESlot applies it to the next buffer.
    if (buffer_) buffer_->SetPan(pan);
    pan_ = pan;
}

void SoundEffectSlot::ApplySEVolume() {
    int32_t v = 0;
    if (!muted_) {
        v = volume_;
        // Scaled by the fade factor, so half of kFullFactor halves the volume; muted gives 0
        // whatever the fade.
        if (fade_factor_ != kFullFactor) v = platform::MulDiv(v, fade_factor_, kFullFactor);
    }
    SetBufferVolume(buffer_.get(), v);
}

void SoundEffectSlot::SetSEFastTick(bool on) {
    if (on == fast_tick_) return;
    // Guarded so events_ is told only of actual changes.
    events_.SetFastTick(on);
    fast_tick_ = on;
}

void SoundEffectSlot::UpdateSESlot() {
    if (!buffer_) return;
    // Only a playing, one-shot, unpaused slot can end by itself; a paused buffer has been stopped
    // and would look finished.
    if (playing_ && !looping_ && pause_bits_ == 0) {
        uint32_t status = 0;
        if (platform::SoundSucceeded(buffer_->GetStatus(&status)) &&
            !(status & platform::kStatusPlaying)) {
            StopSESlot(0);
            return;
        }
    }
    // Fades run on the clock while the slot is paused too.
    const uint32_t elapsed = platform::TimeMs() - fade_start_;
    if (fade_mode_ == kFadeIn) {
        fade_factor_ = FadeProgress(elapsed, fade_length_);
        if (fade_factor_ >= kFullFactor) {
            fade_mode_ = kFadeNone;
            fade_factor_ = kFullFactor;
            SetSEFastTick(false);
        }
        ApplySEVolume();
    } else if (fade_mode_ == kFadeOut) {
        // The factor falls from full toward 0 as the fade progresses, clamped so it cannot go
        // below 0.
        fade_factor_ = kFullFactor - std::min(FadeProgress(elapsed, fade_length_), kFullFactor);
        if (fade_factor_ < 1) {
            StopSESlot(0);
            fade_mode_ = kFadeNone;
            // The factor stays at 0 until the next PlaySESlot sets it again.
            fade_factor_ = 0;
            SetSEFastTick(false);
        }
        ApplySEVolume();
    }
}

}  // namespace engine
