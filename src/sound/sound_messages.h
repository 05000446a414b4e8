// The requests the game thread posts to the sound thread, and the records some of them carry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Messages to the sound thread. wParam and lParam are those of the table in sound_thread.cpp.
constexpr uint32_t SM_QUIT = 0x500;
constexpr uint32_t SM_LOAD_BGM = 0x501;
constexpr uint32_t SM_START_BGM = 0x502;
constexpr uint32_t SM_STOP_BGM = 0x503;
constexpr uint32_t SM_PAUSE_BGM = 0x504;
constexpr uint32_t SM_SET_BGM_VOLUME = 0x505;
constexpr uint32_t SM_LOAD_SE = 0x506;
constexpr uint32_t SM_STOP_SE = 0x507;
constexpr uint32_t SM_PLAY_SE = 0x508;
constexpr uint32_t SM_FADE_OUT_SE = 0x509;
constexpr uint32_t SM_SET_SE_VOLUME = 0x50A;
constexpr uint32_t SM_SET_ALL_SE_VOLUME = 0x50B;
constexpr uint32_t SM_PLAY_LV = 0x50E;
constexpr uint32_t SM_STOP_LV = 0x510;
constexpr uint32_t SM_TOGGLE_PAUSE_LV = 0x511;
constexpr uint32_t SM_SET_LV_VOLUME = 0x512;
constexpr uint32_t SM_SET_SE_PAN = 0x513;
constexpr uint32_t SM_SET_LV_PAN = 0x514;
constexpr uint32_t SM_FADE_OUT_BGM = 0x515;
constexpr uint32_t SM_CROSSFADE_BGM = 0x516;
constexpr uint32_t SM_QUERY_LV_PLAYING = 0x517;
constexpr uint32_t SM_PAUSE_ALL_SE = 0x518;
constexpr uint32_t SM_PAUSE_ALL = 0x519;
constexpr uint32_t SM_PLAY_LV_LIST = 0x51A;
constexpr uint32_t SM_MUTE_ALL = 0x51B;
constexpr uint32_t SM_LOAD_SE_CHANNEL = 0x51C;
constexpr uint32_t SM_SET_BGM_DUCK_RATIO = 0x51D;

// What the sound thread reports to the main window as it ends.
constexpr uint32_t SOUND_START_ERROR = 0x80000000u;  // the sound device could not be set up
constexpr uint32_t SOUND_ALLOC_ERROR = 0x110001u;    // a sound-effect slot could not be made

constexpr int kSoundEffectSlots = 9;

// A voice list: 1 to 16 names played back to back as one voice.
constexpr int MAX_LV_LIST = 16;
struct LVNameList {
    int32_t count = 0;
    const char* names[MAX_LV_LIST] = {};
};

// The id of voices asked for with id -1; never looked up.
constexpr int32_t LV_ID_ANONYMOUS = 0x7FFFFFFF;

// A voice request. It lives on the caller's stack: the caller waits until the sound thread
// has written the length and answered.
struct LVRequest {
    const char* name = nullptr;        // PlayLV: the voice's file name
    const LVNameList* list = nullptr;  // PlayLVList: the names
    uint32_t duck_ratio = 0;           // 0: the music is not lowered
    uint32_t length = 0;               // out: the voice's length in ms
    int32_t id = -1;
    uint32_t volume = 10000;
    int32_t pan = 0;
};

// The pans of the pan codes 0 to 6; any other code is the centre.
int32_t PanOfCode(int32_t code);

// The music level (0..10000 and above) of a ducking ratio: 10000 / ratio when the high half is
// 0, else high * 10000 / low. A ratio of 0, or one with a zero low half, has no level and
// lowers nothing (10000).
int32_t DuckLevelOfRatio(uint32_t ratio);

// The names of the load requests travel as copies that the message owns (in wParam): the
// sound thread takes them over, and a request that is never handled is freed with the queue.
// A name that the caller frees once it stopped waiting is thus never read afterwards.
inline bool IsNamedSoundRequest(uint32_t message) {
    return message == SM_LOAD_BGM || message == SM_LOAD_SE || message == SM_LOAD_SE_CHANNEL;
}
uintptr_t NewSoundName(const char* name);  // null stays null
std::unique_ptr<std::string> TakeSoundName(uintptr_t word);

}  // namespace engine
