/*
 * Builds a test scene on the software renderer for ANM animations. The constructor empties the
 * animation slots and services, then points the owner and sound callbacks at recorders that append
 * one text line per call to calls. Define and DefinePlain write the image and ANM files and gather
 * graphic definition sections, which Start hands to SoftGraphics::Start after installing the
 * animation hooks, so definitions belong before Start. Frame advances the fake clock and then runs
 * one animation update, and the free helpers read slot and position state back for assertions.
 */
#include "support/anime_scene.h"

#include <string>

#include "effects/anime_graphics_hooks.h"
#include "effects/anime_interpreter.h"
#include "effects/anime_services.h"
#include "effects/anime_slots.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"

namespace testsupport {

// Both resets come first so that slots and services left by an earlier scene do not leak in, and
// so the recorders set below sit on the fresh services rather than being wiped by the reset.
AnimeScene::AnimeScene() {
    engine::ResetAnimationSlots();
    engine::ResetAnimationServices();
    engine::AnimationOwnerCalls& owners = engine::AnimationOwners();
    owners.set_item_state = [this](void*, uint32_t kind, uint32_t item, int32_t state,
                                   uint32_t animate) {
        calls.push_back("set_item_state " + std::to_string(kind) + " " + std::to_string(item) +
                        " " + std::to_string(state) + " " + std::to_string(animate));
    };
    owners.set_decide_animation_done = [this](void*, uint32_t kind) {
        calls.push_back("decide_done " + std::to_string(kind));
    };
    owners.reset_hover = [this](void*) { calls.push_back("reset_hover"); };
    engine::AnimationSoundCalls& sounds = engine::AnimationSounds();
    sounds.load_se = [this](const char* name, int32_t channel, int32_t pan) {
        calls.push_back("load_se " + std::string(name) + " " + std::to_string(channel) + " " +
                        std::to_string(pan));
        // Every load answers id 9, so a test can predict the id a program receives.
        return 9;
    };
    sounds.play_se = [this](int32_t id, bool loop) {
        calls.push_back("play_se " + std::to_string(id) + " " + std::to_string(loop));
        // Playing always reports success.
        return true;
    };
    sounds.load_bgm = [this](const char* name, bool loop) {
        calls.push_back("load_bgm " + std::string(name) + " " + std::to_string(loop));
    };
    sounds.crossfade_bgm = [this](int32_t ms) {
        calls.push_back("crossfade_bgm " + std::to_string(ms));
    };
    sounds.play_lv = [this](const char* name, int32_t pan, int32_t id, uint32_t volume) {
        calls.push_back("play_lv " + std::string(name) + " " + std::to_string(pan) + " " +
                        std::to_string(id) + " " + std::to_string(volume));
        // A fixed answer of 1000 keeps the value the program gets back predictable.
        return 1000u;
    };
}

// Only the services are reset here; the slots stay as the last frame left them until the next
// scene's constructor clears them.
AnimeScene::~AnimeScene() {
    engine::ResetAnimationServices();
}

// The ANM bytes come from WriteAnm and go to name.anm beside name.epa; the section lists src,
// anime and type, then extra_lines in their order. Nothing is checked, so a broken AnmFile is
// written as given.
void AnimeScene::Define(const std::string& name, const AnmFile& anm, uint32_t w, uint32_t h,
                        uint32_t colour, const std::vector<std::string>& extra_lines) {
    WriteImage(name + ".epa", w, h, colour);
    WriteGraph(name + ".anm", WriteAnm(anm));
    DefSection section{name, {"src = " + name + ".epa", "anime = " + name + ".anm", "type = 10"}};
    section.lines.insert(section.lines.end(), extra_lines.begin(), extra_lines.end());
    definitions_.push_back(section);
}

void AnimeScene::DefinePlain(const std::string& name, uint32_t w, uint32_t h, uint32_t colour) {
    WriteImage(name + ".epa", w, h, colour);
    definitions_.push_back({name, {"src = " + name + ".epa", "type = 10"}});
}

bool AnimeScene::Start() {
    engine::InstallAnimationHooks();
    // The hooks go in first, then the definitions gathered so far are passed to
    // SoftGraphics::Start as they stand.
    return SoftGraphics::Start(definitions_);
}

engine::GraphicObject* AnimeScene::Add(const std::string& name, uint32_t id) {
    // The arguments after the name are passed through unchanged, and a null result reaches the
    // caller as is.
    return engine::AddObjectRelPtr(name.c_str(), -1, id, 0);
}

void AnimeScene::Frame(uint32_t ms) {
    // The clock moves before the update, so the update sees the new time. From kClockStart, 4096
    // ms remain before the 32-bit clock wraps, so the 125th frame of 33 ms (4125 ms in all)
    // crosses it.
    clock_->Advance(ms);
    engine::UpdateAnimations();
}

void AnimeScene::Frames(uint32_t count, uint32_t ms) {
    // The clock moves count * ms in all, with one update per step: Frames(3, 33) moves it 99 ms
    // across three updates.
    for (uint32_t i = 0; i < count; ++i) Frame(ms);
}

// Scans from index from upward, skipping free slots, and returns the first whose object matches.
// Passing a previous result + 1 finds the next slot of the same object; a from at or beyond
// kAnimSlots returns -1 at once.
int SlotOf(const engine::GraphicObject* object, int from) {
    for (int i = from; i < engine::kAnimSlots; ++i) {
        if (engine::g_AnimSlots[i].state != engine::kSlotFree &&
            engine::g_AnimSlots[i].object == object) {
            return i;
        }
    }
    return -1;
}

float ObjectX(engine::GraphicObject* object) {
    float x = 0;
    // The null y pointer asks only for x; x starts at 0, which is returned if nothing is written.
    engine::GetObjectPosition(object, &x, nullptr);
    return x;
}

float ObjectY(engine::GraphicObject* object) {
    float y = 0;
    engine::GetObjectPosition(object, nullptr, &y);
    return y;
}

}  // namespace testsupport
