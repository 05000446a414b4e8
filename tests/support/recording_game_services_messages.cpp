/*
 * Records the message-side calls as text lines. HistoryArguments formats the four history
 * arguments as space-separated numbers, with from_mark printed as 0 or 1, so AddHistory and
 * UpdateLastHistory lines differ only in their first word. For example, AddHistory(2, 3, 0, true)
 * records "AddHistory 2 3 0 1".
 */
#include <string>

#include "support/recording_game_services.h"

namespace testsupport {
namespace {

std::string HistoryArguments(int32_t name_box, int32_t message_box, uint32_t voice,
                             bool from_mark) {
    return std::to_string(name_box) + " " + std::to_string(message_box) + " " +
           std::to_string(voice) + " " + std::to_string(from_mark);
}

}  // namespace

void RecordingGameServices::AddHistory(int32_t name_box, int32_t message_box, uint32_t voice,
                                       bool from_mark) {
    Note("AddHistory " + HistoryArguments(name_box, message_box, voice, from_mark));
}

void RecordingGameServices::UpdateLastHistory(int32_t name_box, int32_t message_box, uint32_t voice,
                                              bool from_mark) {
    Note("UpdateLastHistory " + HistoryArguments(name_box, message_box, voice, from_mark));
}

void RecordingGameServices::BuildSaveImage(uint32_t resume_id) {
    // Recorded under the word "SavePoint", not the method's name.
    Note("SavePoint " + std::to_string(resume_id));
}

void RecordingGameServices::ShowButtonGroup(uint32_t slot, uint32_t close_action) {
    // Only records the call. groups[slot].present is left unchanged, so HasButtonGroup keeps the
    // test's answer.
    Note("ShowGroup " + std::to_string(slot) + " " + std::to_string(close_action));
}

}  // namespace testsupport
