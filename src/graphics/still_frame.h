// Still frames: a game that waits with an unchanging picture draws it once and hands it to the
// window once. Before each frame of the live list, DrawFrame asks here whether the frame the
// renderer holds may stand for the next one. It may when nothing has drawn into the renderer's
// target since, no layer says that its part of the picture is moving (GraphicsHooks), and what
// the frame would draw is what it drew: the record of the drawn objects (their own fields and
// their live state, in drawing order) and of what the layers' passes draw from equals the
// record made after that frame. So no change has to announce itself: a setter, an animation
// step, a timeline or a new effect that changes what is drawn is seen by the comparison.
// Game thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

// What a frame draws from, as words; equal records draw equal frames. Values are added by
// their bits (a float's -0 and 0 differ, which only costs a frame); a pointer stands for what
// it points to while that does not change.
struct FrameRecord {
    std::vector<uint32_t> words;

    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_class_v<T>,
                      "add the fields of a record one by one: padding has no value");
        if constexpr (sizeof(T) < 4) {
            words.push_back(uint32_t(value));
        } else {
            static_assert(sizeof(T) % 4 == 0);
            uint32_t bits[sizeof(T) / 4];
            std::memcpy(bits, &value, sizeof(T));
            words.insert(words.end(), bits, bits + sizeof(T) / 4);
        }
    }

    // n values of an array of words (floats or 32-bit integers, no padding).
    template <typename T>
    void AddArray(const T* values, size_t n) {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        const size_t at = words.size();
        words.resize(at + n);
        if (n) std::memcpy(&words[at], values, n * 4);
    }
};

// Whether the frame DrawFrame drew last may stand for the next one. target_version: the
// drawing of the renderer's target that holds a whole frame of the live list, 0 when it holds
// none (see HeldFrameVersion of the renderers).
bool StillFrameHolds(uint32_t target_version, bool direct3d);

// After DrawFrame has drawn and finished a frame: remembers the target's drawing and the record
// of what the frame drew.
void RememberDrawnFrame(uint32_t target_version, bool direct3d);

// The next DrawFrame draws afresh (graphics start and stop; benchmarks of a busy frame).
void ForgetStillFrame();

// The record of what a frame of the live list draws now, and whether a drawn object moves by
// itself (a quake, which only the Direct3D renderer draws).
void RecordFrame(FrameRecord* record, bool direct3d, bool* moving);

}  // namespace engine
