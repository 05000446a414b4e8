/*
 * Holds the two process-wide call tables that ANM programs use. The owner calls start empty, and
 * the sound calls start as lambdas that forward to the sound thread's functions. The accessors
 * return references, so callers replace entries in place.
 */
#include "effects/anime_services.h"

#include "sound/sound_calls.h"

namespace engine {

namespace {

AnimationSoundCalls SoundThreadCalls() {
    AnimationSoundCalls calls;
    calls.load_se = [](const char* name, int32_t channel, int32_t pan_code) {
        return LoadSE(name, channel, pan_code);
    };
    calls.play_se = [](int32_t id, bool loop) { return PlaySE(id, loop); };
    calls.load_bgm = [](const char* name, bool loop) { LoadBGM(name, loop); };
    calls.crossfade_bgm = [](int32_t ms) { CrossfadeBGM(ms); };
    calls.play_lv = [](const char* name, int32_t pan_code, int32_t id, uint32_t volume) {
        return PlayLV(name, pan_code, id, volume);
    };
    return calls;
}

AnimationOwnerCalls g_owners;
AnimationSoundCalls g_sounds = SoundThreadCalls();

}  // namespace

AnimationOwnerCalls& AnimationOwners() {
    return g_owners;
}

AnimationSoundCalls& AnimationSounds() {
    return g_sounds;
}

// Builds the sound table again, so any recorders a test installed are dropped.
void ResetAnimationServices() {
    g_owners = AnimationOwnerCalls();
    g_sounds = SoundThreadCalls();
}

}  // namespace engine
