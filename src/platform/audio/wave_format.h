// The wave format record of WAV files and sound buffers, and the constants of the sound-buffer
// interface the sound thread drives.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint16_t kWaveFormatPcm = 1;

// The 16-byte PCM part of a WAV "fmt " record (the extra bytes of compressed formats are kept
// by the codec helpers, not here).
struct WaveFormat {
    uint16_t format_tag = kWaveFormatPcm;
    uint16_t channels = 0;
    uint32_t samples_per_sec = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};

// PCM with the given channels, rate and sample size; block size and byte rate follow from them.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t samples_per_sec, uint16_t bits_per_sample);
// 16-bit PCM with the given channels and rate.
WaveFormat MakePcm16Format(uint16_t channels, uint32_t samples_per_sec);

// Results of the sound-buffer calls. kOk is 0; every failure is negative.
enum SoundResult : int32_t {
    kSoundOk = 0,
    kSoundInvalidParam = -1,
    kSoundInvalidCall = -2,
    kSoundControlUnavailable = -3,
    kSoundBufferLost = -4,
    kSoundOutOfMemory = -5,
    kSoundNoDriver = -6,
    kSoundGeneric = -7,
};
constexpr bool SoundSucceeded(int32_t result) {
    return result >= 0;
}

// Creation flags of a sound buffer.
constexpr uint32_t kBufferCapsPrimary = 0x00000001;
constexpr uint32_t kBufferCapsStatic = 0x00000002;
constexpr uint32_t kBufferCapsLocSoftware = 0x00000008;
constexpr uint32_t kBufferCapsCtrlPan = 0x00000040;
constexpr uint32_t kBufferCapsCtrlVolume = 0x00000080;
constexpr uint32_t kBufferCapsCtrlPositionNotify = 0x00000100;
constexpr uint32_t kBufferCapsStickyFocus = 0x00004000;
constexpr uint32_t kBufferCapsGlobalFocus = 0x00008000;

// Play flags, status bits and the stop position of a notification.
constexpr uint32_t kPlayLooping = 0x00000001;
constexpr uint32_t kStatusPlaying = 0x00000001;
constexpr uint32_t kStatusBufferLost = 0x00000002;
constexpr uint32_t kStatusLooping = 0x00000004;
constexpr uint32_t kNotifyOffsetStop = 0xFFFFFFFFu;

// Volume in hundredths of a decibel (0 = full, -10000 = silent) and pan in the same unit
// (-10000 = left only, 10000 = right only).
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

// Limits a secondary buffer accepts.
constexpr uint32_t kBufferBytesMin = 4;
constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;
constexpr uint32_t kBufferRateMin = 100;
constexpr uint32_t kBufferRateMax = 200000;

// The mixer's output: 44,100 Hz, 16-bit signed, stereo, interleaved left then right.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;

}  // namespace platform
