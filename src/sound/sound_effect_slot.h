// Sound-effect slots: an effect is decoded whole into memory (Ogg Vorbis, PCM WAV, or a
// compressed WAV converted to PCM) and copied into a buffer of its own format, then played
// from there as often as asked, with volume, fade, pan, pause and mute. Sound thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"
#include "sound/stream_events.h"

namespace engine {

// A decoded effect.
struct SoundEffectData {
    bool loaded = false;
    uint32_t data_bytes = 0;
    uint32_t length = 0;  // ms
    platform::WaveFormat format;
    std::vector<uint8_t> memory;  // holds the PCM data
    const uint8_t* data = nullptr;
};

// Decodes the effect of a path (the program folder, "se\" and its name): name.ogg, else the
// name, else name.wav, each as a loose file of the se folder or a member of SE.dat.
bool LoadSoundEffectData(const std::string& path, SoundEffectData* data);
void FreeSoundEffectData(SoundEffectData* data);

class SoundEffectSlot {
public:
    explicit SoundEffectSlot(StreamEvents& events) : events_(events) {}
    ~SoundEffectSlot() { ReleaseSESlot(); }
    SoundEffectSlot(const SoundEffectSlot&) = delete;
    SoundEffectSlot& operator=(const SoundEffectSlot&) = delete;

    bool LoadSESlot(platform::SoundDevice* device, const std::string& path);
    // Stops and unloads; the id, volume and pan stay.
    void ReleaseSESlot();
    bool PlaySESlot(bool loop, bool rewind, uint32_t fade_in_ms);
    void StopSESlot(uint32_t fade_out_ms);
    void PauseSESlot(uint32_t mode, bool on);
    void SetSESlotVolume(int32_t volume);
    void SetSEMute(bool on);
    void SetSESlotPan(int32_t pan);
    void ApplySEVolume();
    void SetSEFastTick(bool on);
    // The per-tick step: the end of a one-shot effect, fades.
    void UpdateSESlot();
    bool IsSESlotIdle() const { return !buffer_ || !playing_; }

    int32_t Id() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    bool IsLooping() const { return looping_; }
    bool IsFixed() const { return fixed_; }
    void SetFixed(bool fixed) { fixed_ = fixed; }

    // Seen by tests.
    platform::SoundBuffer* Buffer() const { return buffer_.get(); }
    bool IsPlaying() const { return playing_; }
    int32_t FadeFactor() const { return fade_factor_; }
    uint32_t PauseBits() const { return pause_bits_; }

private:
    void PlayFromCursor();

    StreamEvents& events_;
    std::unique_ptr<platform::SoundBuffer> buffer_;
    int32_t volume_ = 10000;
    int32_t fade_factor_ = 10000;
    uint32_t fade_length_ = 0;
    uint32_t fade_start_ = 0;
    int32_t fade_mode_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    uint32_t pause_bits_ = 0;
    int32_t id_ = 0;
    int32_t pan_ = 0;
    bool fast_tick_ = false;
    bool muted_ = false;
    bool fixed_ = false;
};

}  // namespace engine
