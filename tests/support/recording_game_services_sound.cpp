// The sound calls of the recording game services.
#include "support/recording_game_services.h"

namespace testsupport {
namespace {

std::string Name(const char* name) {
    // A null name is recorded as "(null)", because building a std::string from a null pointer is
    // not allowed.
    return name != nullptr ? name : "(null)";
}

// Each value gets a leading space, so "PauseBGM" + Numbers({1, 0}) gives "PauseBGM 1 0". Widening
// to int64_t prints unsigned and negative values exactly.
std::string Numbers(std::initializer_list<int64_t> values) {
    std::string out;
    for (int64_t v : values) {
        out += ' ';
        out += std::to_string(v);
    }
    return out;
}

}  // namespace

void RecordingGameServices::LoadBGM(const char* name, bool loop) {
    Note("LoadBGM " + Name(name) + Numbers({loop}));
}

void RecordingGameServices::PauseBGM(uint32_t mode, int32_t on) {
    Note("PauseBGM" + Numbers({mode, on}));
}

int32_t RecordingGameServices::LoadSE(const char* name, int32_t ch, int32_t pan_code) {
    Note("LoadSE " + Name(name) + Numbers({ch, pan_code}));
    // With next_se_id at -1, every load fails with -1, whatever channel is asked for.
    if (next_se_id == -1) return -1;
    // A negative ch asks for a dynamic id: next_se_id is returned and then incremented, so from
    // the default 9 two loads give 9 and then 10. A channel of 0 or more is returned as is.
    return ch < 0 ? next_se_id++ : ch;
}

void RecordingGameServices::PlaySE(int32_t id, bool loop) {
    Note("PlaySE" + Numbers({id, loop}));
}

void RecordingGameServices::StopSE(int32_t id, uint32_t fade_ms) {
    Note("StopSE" + Numbers({id, fade_ms}));
}

void RecordingGameServices::FadeOutSE(int32_t id, uint32_t ms) {
    Note("FadeOutSE" + Numbers({id, ms}));
}

uint32_t RecordingGameServices::PlayLV(const char* name, int32_t pan_code, int32_t id,
                                       uint32_t volume) {
    Note("PlayLV " + Name(name) + Numbers({pan_code, id, volume}));
    return voice_length;
}

uint32_t RecordingGameServices::PlayLVList(const engine::LVNameList* list, int32_t pan_code,
                                           int32_t id, uint32_t volume) {
    std::string names;
    // Stops at count or MAX_LV_LIST, whichever comes first. A null list records no names, only the
    // numbers.
    for (int i = 0; list != nullptr && i < list->count && i < engine::MAX_LV_LIST; ++i) {
        names += ' ';
        names += Name(list->names[i]);
    }
    Note("PlayLVList" + names + Numbers({pan_code, id, volume}));
    return voice_length;
}

void RecordingGameServices::SetMessageVoice(const char* name) {
    Note("SetMessageVoice " + Name(name));
}

}  // namespace testsupport
