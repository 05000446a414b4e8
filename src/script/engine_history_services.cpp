// The game thread's history services: the message commands' entries in the message history,
// the voices of the line on screen, and whether the backlog loop runs.
#include "script/backlog_loop.h"
#include "script/engine_services.h"
#include "script/script_data.h"
#include "text/history.h"

namespace engine {
namespace {

// The voice's file name; none for file number 0 or one the table does not name.
const char* VoiceName(uint32_t voice_file) {
    return voice_file != 0 ? GetFileName(static_cast<int32_t>(voice_file)) : nullptr;
}

}  // namespace

void EngineServices::CommitHistory() {
    ::engine::CommitHistory();
}

void EngineServices::ClearHistory() {
    ::engine::ClearHistory();
}

void EngineServices::SetInBacklog(bool in_backlog) {
    g_bInBacklog = in_backlog ? 1 : 0;
}

bool EngineServices::IsInBacklog() {
    return g_bInBacklog != 0;
}

void EngineServices::AddHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                                bool from_mark) {
    ::engine::AddHistory(static_cast<uint32_t>(name_box), static_cast<uint32_t>(message_box),
                         VoiceName(voice_file), from_mark ? 1 : 0);
}

void EngineServices::UpdateLastHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                                       bool from_mark) {
    ::engine::UpdateLastHistory(static_cast<uint32_t>(name_box), static_cast<uint32_t>(message_box),
                                VoiceName(voice_file), from_mark ? 1 : 0);
}

void EngineServices::SetMessageVoice(const char* name) {
    ::engine::SetMessageVoice(name);
}

const LVNameList* EngineServices::GetMessageVoices() {
    return ::engine::GetMessageVoices();
}

}  // namespace engine
