/*
 * Replaces the engine's control callbacks with lambdas that log each call as a text line in calls,
 * and restores the engine's calls through ResetControlCalls on destruction. The animation
 * callbacks also maintain the animated set, so start, stop and is_object_animated answer
 * consistently, while queue_slot and animations_start pick the replies. Joined and Only turn the
 * log into one comma-separated string for comparison.
 */
#include "support/control_recorder.h"

#include <sstream>

namespace testsupport {
namespace {

uint32_t Id(const engine::GraphicObject* graphic) {
    // A null graphic is logged as id 0.
    return graphic ? graphic->id : 0;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += ", ";
        joined += line;
    }
    return joined;
}

}  // namespace

RecordingControlCalls::RecordingControlCalls() {
    engine::ControlCalls& c = engine::Controls();
    // note captures this, so every lambda copying it writes into this object's calls; the recorder
    // must outlive any control call made through them.
    auto note = [this](std::string line) { calls.push_back(std::move(line)); };
    c.start_owned_animation = [this, note](engine::GraphicObject* g, void*, uint32_t kind,
                                           uint32_t item, uint32_t number) -> uint32_t {
        std::ostringstream s;
        s << "start " << Id(g) << " " << kind << " " << item << " " << number;
        note(s.str());
        // Only a successful start marks the graphic as animated; with animations_start false the
        // call is still logged but answers 0.
        if (animations_start) animated.insert(Id(g));
        return animations_start ? 1 : 0;
    };
    c.queue_animation = [this, note](engine::GraphicObject* g, uint32_t number) {
        note("queue " + std::to_string(Id(g)) + " " + std::to_string(number));
        // The same queue_slot, 7 unless the test changes it, is returned whatever number is
        // queued.
        return queue_slot;
    };
    c.stop_animations = [this, note](engine::GraphicObject* g) {
        note("stop " + std::to_string(Id(g)));
        // Erasing an id that was never marked does nothing.
        animated.erase(Id(g));
    };
    c.suspend_animations = [note](engine::GraphicObject* g, uint32_t on, uint32_t) {
        note("suspend " + std::to_string(Id(g)) + " " + std::to_string(on));
    };
    c.is_object_animated = [this](engine::GraphicObject* g) -> uint32_t {
        return animated.count(Id(g)) ? 1 : 0;
    };
    c.play_sound = [note](const char* name) { note(std::string("sound ") + name); };
    c.set_bgm_volume = [note](uint32_t v) { note("bgm " + std::to_string(v)); };
    c.set_voice_volume = [note](uint32_t v) { note("voice " + std::to_string(v)); };
    c.set_se_volume = [note](uint32_t v) { note("se " + std::to_string(v)); };
    c.set_skip_state = [note](uint32_t code, uintptr_t arg) {
        std::ostringstream s;
        // The code prints in hex and arg in decimal, with code 1 printing group instead of arg:
        // code 0x10 with arg 5 logs skip 10 5.
        s << "skip " << std::hex << code << " " << (code == 1 ? "group" : std::to_string(arg));
        note(s.str());
    };
    c.set_auto_state = [note](uint32_t code, uintptr_t arg) {
        std::ostringstream s;
        s << "auto " << std::hex << code << " " << (code == 1 ? "group" : std::to_string(arg));
        note(s.str());
    };
    c.assign_variable = [note](uint32_t word, int32_t value) {
        std::ostringstream s;
        // std::dec switches back after the word: word 0x2A with value -3 logs assign 2a -3.
        s << "assign " << std::hex << word << std::dec << " " << value;
        note(s.str());
    };
    c.set_text_line_colours = [note](void*, uint32_t colour, uint32_t parameter) {
        std::ostringstream s;
        // No std::dec follows, so the parameter prints in hex as well as the colour.
        s << "line " << std::hex << colour << " " << parameter;
        note(s.str());
    };
}

RecordingControlCalls::~RecordingControlCalls() {
    engine::ResetControlCalls();
}

std::string RecordingControlCalls::Joined() const {
    return Join(calls);
}

std::string RecordingControlCalls::Only(const std::string& prefix) const {
    std::vector<std::string> kept;
    for (const std::string& line : calls) {
        // rfind from position 0 matches only at the start, so this is a prefix test; an empty
        // prefix keeps every line.
        if (line.rfind(prefix, 0) == 0) kept.push_back(line);
    }
    return Join(kept);
}

}  // namespace testsupport
