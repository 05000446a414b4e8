/*
 * Implements the recording services' out-of-line calls. Each call appends one text line to calls
 * through Note and answers from fields the test has set: groups by slot, slider_animates,
 * movie_starts and timeline_ends. Objects added at priority 19 are counted in marks_, which
 * AddObject raises and DeleteFirstObjectAtPriority lowers, so a delete succeeds only after a
 * matching add. Joined flattens the record for one string comparison.
 */
#include "support/recording_game_services.h"

namespace testsupport {

using engine::ButtonLook;

// Entries are separated by ", " with no leading separator, so an empty record gives an empty
// string, and {"Tick", "StopLV 0 -1"} gives "Tick, StopLV 0 -1".
std::string RecordingGameServices::Joined() const {
    std::string all;
    for (const std::string& call : calls) {
        if (!all.empty()) all += ", ";
        all += call;
    }
    return all;
}

bool RecordingGameServices::DeleteFirstObjectAtPriority(int priority) {
    // Only priority 19 is counted. Any other priority, or a delete with no marks left, returns
    // false and records nothing.
    if (priority != 19 || marks_ == 0) return false;
    --marks_;
    Note("DeleteMark");
    return true;
}

// The slot and id are not recorded. Every object gets the same handle 0x80000001, and file must be
// non-null because it is turned into a std::string.
uint32_t RecordingGameServices::AddObject(const char* file, int32_t, int priority, uint32_t) {
    Note("AddObject " + std::string(file) + " " + std::to_string(priority));
    if (priority == 19) ++marks_;
    return 0x80000001u;
}

void RecordingGameServices::WindowFade(uint32_t mode, uint32_t arg) {
    Note("WindowFade " + std::to_string(mode) + " " + std::to_string(arg));
}

void RecordingGameServices::ShowMessageWindow(uint32_t show, uint32_t arg) {
    Note("ShowMessageWindow " + std::to_string(show) + " " + std::to_string(arg));
}

uint32_t RecordingGameServices::ButtonGroupClick(uint32_t slot, engine::LogicalPoint point,
                                                 bool* anime) {
    // The point is recorded as "x,y", for example "Click 3 100,200". Unlike ButtonGroupKey, anime
    // is written without a null check.
    Note("Click " + std::to_string(slot) + " " + std::to_string(point.x) + "," +
         std::to_string(point.y));
    *anime = groups[slot].animates;
    return groups[slot].result;
}

uint32_t RecordingGameServices::ButtonGroupKey(uint32_t slot, uint32_t key, bool* anime) {
    Note("Key " + std::to_string(slot) + " " + std::to_string(key));
    // With a null anime the key is still recorded, and 0xFFFFFFFF is returned, the same value as a
    // Group's default result.
    if (anime == nullptr) return 0xFFFFFFFFu;
    *anime = groups[slot].animates;
    return groups[slot].result;
}

void RecordingGameServices::ButtonGroupMouseMove(uint32_t slot, engine::LogicalPoint point) {
    Note("Move " + std::to_string(slot) + " " + std::to_string(point.x) + "," +
         std::to_string(point.y));
}

// Nothing is recorded. The hook is always set here and cleared again by SliderButtonUp.
bool RecordingGameServices::SliderButtonDown(uint32_t, engine::LogicalPoint, bool* hook) {
    *hook = true;
    return true;
}

bool RecordingGameServices::SliderButtonUp(uint32_t, engine::LogicalPoint, bool* hook,
                                           bool* anime) {
    *hook = false;
    *anime = slider_animates;
    return true;
}

void RecordingGameServices::DeleteButtonGroup(uint32_t slot) {
    Note("Delete " + std::to_string(slot));
    // Only present is cleared, so later HasButtonGroup(slot) calls report false while the group's
    // other answers stay as set.
    groups[slot].present = false;
}

void RecordingGameServices::ChangeButtonLook(uintptr_t group, uint32_t item, ButtonLook look) {
    // The name is picked by the ButtonLook value, so the enum's order must match these four names;
    // the group handle is printed as a plain number.
    static const char* const kNames[] = {"Check", "Uncheck", "ResetState", "ResetToIntro"};
    Note(std::string(kNames[static_cast<int>(look)]) + " " + std::to_string(group) + "/" +
         std::to_string(item));
}

void RecordingGameServices::SetLVVolume(uint32_t v, int32_t id) {
    Note("LVVolume " + std::to_string(v) + " " + std::to_string(id));
}

void RecordingGameServices::StopLV(uint32_t fade, int32_t id) {
    Note("StopLV " + std::to_string(fade) + " " + std::to_string(id));
}

bool RecordingGameServices::PlayMovie(const char* path, double) {
    // A null path is recorded as "(none)", and the answer is movie_starts either way.
    Note("PlayMovie " + std::string(path ? path : "(none)"));
    return movie_starts;
}

bool RecordingGameServices::TickTimeline(uint32_t now) {
    // A time of 0xFFFFFFFF is recorded as "TickToEnd" and always reports the end; any other time
    // reports timeline_ends.
    Note(now == 0xFFFFFFFFu ? "TickToEnd" : "Tick");
    return timeline_ends || now == 0xFFFFFFFFu;
}

}  // namespace testsupport
