#include "sound/sound_calls.h"

#include <atomic>
#include <memory>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "sound/movie_player.h"
#include "sound/sound_thread.h"
#include "sound/stream_source.h"

namespace engine {
namespace {

constexpr int kPostTries = 100;
constexpr uint32_t kRetrySleepMs = 10;
constexpr uint32_t kVoiceStopRetrySleepMs = 100;
// The voice start is waited for without a limit, but in slices, so that a thread that ended
// with the request still queued does not hold the game thread for ever.
constexpr uint32_t kVoiceWaitSliceMs = 100;
constexpr int32_t kFirstDynamicSEId = 9;
// Bits 18-19 of the system flags: the ducking mode.
constexpr int kDuckModeShift = 18;

// The game thread's record of the sound thread.
struct SoundCalls {
    bool running = false;
    std::unique_ptr<platform::Thread> thread;
    SoundAnswerEvents answers;
    int32_t next_se_id = kFirstDynamicSEId;
    uint32_t answer_timeout_ms = 3000;
    intptr_t last_query = 0;
};

SoundCalls& Calls() {
    static SoundCalls calls;
    return calls;
}

// The answer to the last voice query: its number in the high bits, the answer in bit 0. It
// lives as long as the process, so a late answer never writes into a caller that gave up.
std::atomic<uint64_t> g_voice_query_answer{0};

void AnswerVoiceQuery(intptr_t query, bool playing) {
    g_voice_query_answer.store(static_cast<uint64_t>(query) << 1 | (playing ? 1 : 0));
}

bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SoundCalls& c = Calls();
    return c.thread && platform::PostThreadMessage(c.thread->Id(), message, wParam, lParam);
}

// Posts, and while the post fails tries again, kPostTries posts in all.
bool PostRetried(uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t sleep_ms) {
    for (int i = 0; i < kPostTries; ++i) {
        if (Post(message, wParam, lParam)) return true;
        if (i + 1 < kPostTries) platform::SleepMs(sleep_ms);
    }
    return false;
}

// A load request carries its own copy of the name.
bool PostName(uint32_t message, const char* name, intptr_t lParam) {
    const uintptr_t copy = NewSoundName(name);
    if (Post(message, copy, lParam)) return true;
    TakeSoundName(copy);
    return false;
}

bool PostNameRetried(uint32_t message, const char* name, intptr_t lParam) {
    const uintptr_t copy = NewSoundName(name);
    if (PostRetried(message, copy, lParam, kRetrySleepMs)) return true;
    TakeSoundName(copy);
    return false;
}

// Waits for a voice request's answer: until the thread answers, or ends without having
// taken the request.
void WaitForVoiceStart() {
    SoundCalls& c = Calls();
    while (!c.answers.lv_started->Wait(kVoiceWaitSliceMs)) {
        if (c.thread->HasEnded()) return;
    }
}

uint32_t PlayVoiceRequest(uint32_t message, LVRequest& request, int32_t pan_code) {
    if (!IsSoundRunning()) return 0;
    request.duck_ratio = DuckRatioFromSettings();
    request.length = 0;
    request.pan = PanOfCode(pan_code);
    if (!Post(message, reinterpret_cast<uintptr_t>(&request), 0)) return 0;
    WaitForVoiceStart();
    return request.length;
}

}  // namespace

void SetSoundAnswerTimeoutForTesting(uint32_t ms) {
    Calls().answer_timeout_ms = ms;
}

uint32_t SoundThreadIdForTesting() {
    return Calls().thread ? Calls().thread->Id() : 0;
}

uint32_t DuckRatioFromSettings() {
    switch ((g_dwSystemFlags.load() >> kDuckModeShift) & 3) {
        case 1:
            return g_dwDuckRatio;
        case 2:
            return g_dwDuckRatio != 0 ? g_dwDuckRatio : g_dwDuckRatioDefault;
        default:
            // Mode 3, which the settings never write, lowers nothing.
            return 0;
    }
}

bool IsSoundRunning() {
    return Calls().running;
}

uint32_t InitSound() {
    SoundCalls& c = Calls();
    if (c.running) TermSound();
    c.answers.bgm_loaded = platform::CreateNamedEvent("DSEBGMNew");
    c.answers.lv_started = platform::CreateNamedEvent("DSELVNew");
    c.answers.se_loaded = platform::CreateNamedEvent("DSESENew");
    c.answers.info = platform::CreateNamedEvent("DSEGETInfo");
    SetBgmIniText(LoadBgmIniText());
    c.next_se_id = kFirstDynamicSEId;
    c.thread = std::make_unique<platform::Thread>();
    SoundAnswerEvents answers = c.answers;
    if (!c.thread->Start([answers] { return SoundThreadProc(answers, &AnswerVoiceQuery); })) {
        c.thread.reset();
        c.answers = {};
        SetBgmIniText(nullptr);
        return kSoundThreadStartFailed;
    }
    c.running = true;
    return 1;
}

void TermSound() {
    SoundCalls& c = Calls();
    if (!c.running) return;
    Post(SM_QUIT, 0, 0);
    // A thread that does not end in time is left behind: it holds its own references to
    // what it still uses.
    c.thread->Join(c.answer_timeout_ms);
    c.thread.reset();
    c.answers = {};
    SetBgmIniText(nullptr);
    c.running = false;
}

int32_t LoadSE(const char* name, int32_t ch, int32_t pan_code) {
    SoundCalls& c = Calls();
    if (!c.running) return -1;
    int32_t used = ch;
    uint32_t message = SM_LOAD_SE;
    if (ch < 0) {
        used = c.next_se_id;
        c.next_se_id = used == INT32_MAX ? kFirstDynamicSEId : used + 1;
    } else if (ch < kSoundEffectSlots) {
        message = SM_LOAD_SE_CHANNEL;
    }
    if (!PostName(message, name, used)) return -1;
    // A late answer is not a failure: the requests that follow are handled after the load.
    c.answers.se_loaded->Wait(c.answer_timeout_ms);
    Post(SM_SET_SE_PAN, static_cast<uint32_t>(PanOfCode(pan_code)), used);
    return used;
}

bool SetSEVolume(uint32_t volume, int32_t ch) {
    return IsSoundRunning() && Post(SM_SET_SE_VOLUME, volume, ch);
}

bool SetAllSEVolume(uint32_t volume) {
    return IsSoundRunning() && Post(SM_SET_ALL_SE_VOLUME, volume, 0);
}

bool StopSE(int32_t ch, uint32_t fade_ms) {
    return IsSoundRunning() && Post(SM_STOP_SE, fade_ms, ch);
}

bool PlaySE(int32_t ch, bool loop) {
    return IsSoundRunning() && Post(SM_PLAY_SE, loop ? 1 : 0, ch);
}

bool FadeOutSE(int32_t ch, uint32_t ms) {
    return IsSoundRunning() && Post(SM_FADE_OUT_SE, ms, ch);
}

bool PauseAllSE(bool on) {
    return IsSoundRunning() && Post(SM_PAUSE_ALL_SE, on ? 1 : 0, 0);
}

void LoadBGM(const char* name, bool loop) {
    SoundCalls& c = Calls();
    if (!c.running) return;
    if (PostNameRetried(SM_LOAD_BGM, name, loop ? 1 : 0)) {
        c.answers.bgm_loaded->Wait(c.answer_timeout_ms);
    }
}

void StopBGM() {
    if (IsSoundRunning()) PostRetried(SM_STOP_BGM, 0, 0, kRetrySleepMs);
}

void StopBGMForMovie() {
    StopBGM();
}

void StartBGM() {
    if (IsSoundRunning()) PostRetried(SM_START_BGM, 0, 0, kRetrySleepMs);
}

void CrossfadeBGM(int32_t ms) {
    if (IsSoundRunning()) PostRetried(SM_CROSSFADE_BGM, 0, ms, kRetrySleepMs);
}

void FadeOutBGM(uint32_t ms) {
    if (IsSoundRunning()) PostRetried(SM_FADE_OUT_BGM, ms, 0, kRetrySleepMs);
}

void PauseBGM(uint32_t mode, int32_t on) {
    if (IsSoundRunning()) PostRetried(SM_PAUSE_BGM, mode, on, kRetrySleepMs);
}

void SetBGMVolume(uint32_t volume) {
    if (IsSoundRunning()) PostRetried(SM_SET_BGM_VOLUME, volume, 0, kRetrySleepMs);
}

void PauseSound(int32_t on) {
    if (IsSoundRunning()) PostRetried(SM_PAUSE_ALL, 0, on, kRetrySleepMs);
}

void MuteSound(uint8_t on) {
    if (!IsSoundRunning()) return;
    // The movie's sound is the game thread's own; the rest is the sound thread's.
    SetMovieMute(on);
    PostRetried(SM_MUTE_ALL, 0, on, kRetrySleepMs);
}

uint32_t PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume) {
    LVRequest request;
    request.name = name;
    request.id = id;
    request.volume = volume;
    return PlayVoiceRequest(SM_PLAY_LV, request, pan_code);
}

uint32_t PlayLVList(const LVNameList* list, int32_t pan_code, int32_t id, uint32_t volume) {
    LVRequest request;
    request.list = list;
    request.id = id;
    request.volume = volume;
    return PlayVoiceRequest(SM_PLAY_LV_LIST, request, pan_code);
}

void StopLV(uint32_t fade_ms, int32_t id) {
    if (IsSoundRunning()) PostRetried(SM_STOP_LV, fade_ms, id, kVoiceStopRetrySleepMs);
}

void StopAllLV() {
    StopLV(0, -1);
}

void TogglePauseLV() {
    if (IsSoundRunning()) PostRetried(SM_TOGGLE_PAUSE_LV, 0, -1, kRetrySleepMs);
}

void SetLVVolume(uint32_t volume, int32_t id) {
    if (IsSoundRunning()) PostRetried(SM_SET_LV_VOLUME, volume, id, kRetrySleepMs);
}

int32_t IsLVPlaying() {
    SoundCalls& c = Calls();
    // Without a sound thread no voice plays.
    if (!c.running) return 0;
    const intptr_t query = ++c.last_query;
    if (!PostRetried(SM_QUERY_LV_PLAYING, 0, query, kRetrySleepMs)) return 0;
    // An answer left behind by an earlier query that timed out is passed over.
    const uint32_t start = platform::RealTimeMs();
    for (;;) {
        const uint32_t waited = platform::RealTimeMs() - start;
        if (waited >= c.answer_timeout_ms || !c.answers.info->Wait(c.answer_timeout_ms - waited)) {
            return 0;
        }
        const uint64_t answer = g_voice_query_answer.load();
        if (static_cast<intptr_t>(answer >> 1) == query) return static_cast<int32_t>(answer & 1);
    }
}

void SetBGMDuckRatio() {
    if (!IsSoundRunning() || ((g_dwSystemFlags.load() >> kDuckModeShift) & 3) == 3) return;
    Post(SM_SET_BGM_DUCK_RATIO, 0, static_cast<intptr_t>(DuckRatioFromSettings()));
}

}  // namespace engine
