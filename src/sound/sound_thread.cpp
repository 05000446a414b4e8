// The sound thread's set-up, its message table, its periodic step and its end. The voice
// requests are in voice_requests.cpp.
//
// | message               | wParam       | lParam  | what the thread does                        |
// |-----------------------|--------------|---------|---------------------------------------------|
// | SM_QUIT               | 0            | 0       | ends the loop                               |
// | SM_LOAD_BGM           | name         | loop    | opens the music into the stream not playing |
// | SM_START_BGM          | 0            | 0       | both stop, the loaded one plays             |
// | SM_STOP_BGM           | 0            | 0       | both stop                                   |
// | SM_PAUSE_BGM          | mode         | on      | pause bits of both                          |
// | SM_SET_BGM_VOLUME     | volume       | 0       | base volume of both                         |
// | SM_LOAD_SE            | name         | id      | loads into a free slot (slot id for 0..8)   |
// | SM_STOP_SE            | fade ms      | ch      | fade out, or 0: stop and unload; ch < 0 all |
// | SM_PLAY_SE            | loop         | ch      | rewinds and plays                           |
// | SM_FADE_OUT_SE        | ms           | ch      | fade out (0: stop); -2 the one-shots        |
// | SM_SET_SE_VOLUME      | volume       | ch      | ch < 0 all                                  |
// | SM_SET_ALL_SE_VOLUME  | volume       | 0       | all nine slots                              |
// | SM_PLAY_LV(_LIST)     | LVRequest*   | 0       | plays a voice (list)                        |
// | SM_STOP_LV            | fade ms      | id      | -1 every voice with an id >= 0              |
// | SM_TOGGLE_PAUSE_LV    | 0            | -1      | every voice toggles its user pause          |
// | SM_SET_LV_VOLUME/PAN  | volume / pan | id      | -1 every voice with an id >= 0              |
// | SM_SET_SE_PAN         | pan          | ch      | one slot                                    |
// | SM_FADE_OUT_BGM       | ms           | 0       | both fade out and stop                      |
// | SM_CROSSFADE_BGM      | 0            | ms      | the loaded one fades in, the other out      |
// | SM_QUERY_LV_PLAYING   | 0            | query   | answers whether a voice with an id >= 0 plays|
// | SM_PAUSE_ALL_SE       | on           | 0       | system pause of all slots                   |
// | SM_PAUSE_ALL          | 0            | on      | system pause of everything, on a change     |
// | SM_MUTE_ALL           | 0            | on      | mutes everything, on a change               |
// | SM_LOAD_SE_CHANNEL    | name         | ch 0..8 | loads into that slot and fixes it           |
// | SM_SET_BGM_DUCK_RATIO | 0            | ratio   | ducking level of both (0 as 1)              |
#include "sound/sound_thread.h"

#include <mutex>
#include <new>

#include "common/main_window_link.h"
#include "gamefiles/program_folder.h"
#include "platform/os/thread.h"

namespace engine {
namespace {

constexpr uint32_t kCooperativePriority = 2;

std::mutex g_device_factory_mutex;
SoundDeviceFactory g_device_factory;

int32_t CreateSoundDevice(std::unique_ptr<platform::SoundDevice>* out) {
    SoundDeviceFactory factory;
    {
        std::lock_guard lock(g_device_factory_mutex);
        factory = g_device_factory;
    }
    return factory ? factory(out) : platform::SoundDevice::Create(out);
}

// The output of the device set up last, while it lives.
std::mutex g_output_mixer_mutex;
std::shared_ptr<platform::Mixer> g_output_mixer;

void PublishOutputMixer(std::shared_ptr<platform::Mixer> mixer) {
    std::lock_guard lock(g_output_mixer_mutex);
    g_output_mixer = std::move(mixer);
}

void WithdrawOutputMixer(const platform::SoundDevice* device) {
    std::lock_guard lock(g_output_mixer_mutex);
    if (device != nullptr && g_output_mixer == device->OutputMixer()) g_output_mixer.reset();
}

int32_t Low(intptr_t word) {
    return static_cast<int32_t>(word);
}

uint32_t Low(uintptr_t word) {
    return static_cast<uint32_t>(word);
}

}  // namespace

void SetSoundDeviceFactoryForTesting(SoundDeviceFactory factory) {
    std::lock_guard lock(g_device_factory_mutex);
    g_device_factory = std::move(factory);
}

std::shared_ptr<platform::Mixer> SoundOutputMixer() {
    std::lock_guard lock(g_output_mixer_mutex);
    return g_output_mixer;
}

void FreeSoundMessage(const platform::ThreadMessage& message) {
    if (IsNamedSoundRequest(message.message)) TakeSoundName(message.wParam);
}

SoundThread::SoundThread(platform::MessageQueue* queue, SoundAnswerEvents answers,
                         VoiceQueryAnswer answer_query)
    : queue_(queue),
      answers_(std::move(answers)),
      answer_query_(std::move(answer_query)),
      events_([this](SoundStream* channel, int32_t segment) { return Refill(channel, segment); },
              queue) {}

SoundThread::~SoundThread() {
    TearDown();
}

bool SoundThread::Refill(SoundStream* channel, int32_t segment) {
    return channel->WriteStreamSegment(segment) && channel->DecodeStreamChunk();
}

uint32_t SoundThread::SetUp() {
    if (!platform::SoundSucceeded(CreateSoundDevice(&device_)) || !device_ ||
        !platform::SoundSucceeded(device_->SetCooperativeLevel(kCooperativePriority)) ||
        !platform::SoundSucceeded(device_->CreatePrimaryBuffer(&primary_))) {
        TearDown();
        return SOUND_START_ERROR;
    }
    primary_->SetFormat(platform::MakePcm16Format(2, 44100));
    PublishOutputMixer(device_->OutputMixer());
    events_.InitStreamEvents();
    bgm_[0] = std::make_unique<SoundStream>(events_);
    bgm_[1] = std::make_unique<SoundStream>(events_);
    for (auto& slot : slots_) {
        slot.reset(new (std::nothrow) SoundEffectSlot(events_));
        if (!slot) {
            TearDown();
            return SOUND_ALLOC_ERROR;
        }
    }
    bgm_[0]->CreateStreamBuffer(device_.get());
    bgm_[1]->CreateStreamBuffer(device_.get());
    playing_bgm_ = 0;
    loaded_bgm_ = 1;
    return 0;
}

void SoundThread::TearDown() {
    for (auto& slot : slots_) slot.reset();
    bgm_[0].reset();
    bgm_[1].reset();
    while (voice_head_ != nullptr) DestroyVoice(voice_head_);
    events_.RemoveStreamEvents(nullptr);
    primary_.reset();
    WithdrawOutputMixer(device_.get());
    device_.reset();
}

bool SoundThread::DrainMessages() {
    platform::ThreadMessage message;
    while (queue_->TryTake(&message)) {
        if (!HandleMessage(message)) return false;
    }
    return true;
}

bool SoundThread::HandleMessage(const platform::ThreadMessage& m) {
    const uint32_t w = Low(m.wParam);
    const int32_t l = Low(m.lParam);
    switch (m.message) {
        case SM_QUIT:
            return false;
        case SM_LOAD_BGM: {
            const std::unique_ptr<std::string> name = TakeSoundName(m.wParam);
            LoadBgm(name ? name->c_str() : nullptr, l != 0);
            Answer(answers_.bgm_loaded);
            break;
        }
        case SM_START_BGM:
            StartBgm();
            break;
        case SM_STOP_BGM:
            ForBothBgm([](SoundStream& s) { s.StopStream(0); });
            break;
        case SM_PAUSE_BGM:
            ForBothBgm([&](SoundStream& s) { s.PauseStream(w, l != 0); });
            break;
        case SM_SET_BGM_VOLUME:
            ForBothBgm([&](SoundStream& s) { s.SetStreamVolume(static_cast<int32_t>(w)); });
            break;
        case SM_LOAD_SE: {
            const std::unique_ptr<std::string> name = TakeSoundName(m.wParam);
            LoadSoundEffect(SlotForLoad(l), name ? name->c_str() : nullptr, l, false);
            Answer(answers_.se_loaded);
            break;
        }
        case SM_LOAD_SE_CHANNEL: {
            const std::unique_ptr<std::string> name = TakeSoundName(m.wParam);
            if (l >= 0 && l < kSoundEffectSlots) {
                LoadSoundEffect(slots_[l].get(), name ? name->c_str() : nullptr, l, true);
            }
            Answer(answers_.se_loaded);
            break;
        }
        case SM_STOP_SE:
            ForSlots(l, [&](SoundEffectSlot& s) { w != 0 ? s.StopSESlot(w) : s.ReleaseSESlot(); });
            break;
        case SM_PLAY_SE:
            // A negative channel names no slot.
            if (SoundEffectSlot* slot = l >= 0 ? SlotOf(l) : nullptr)
                slot->PlaySESlot(w != 0, true, 0);
            break;
        case SM_FADE_OUT_SE:
            if (l == -2) {
                for (auto& slot : slots_) {
                    if (!slot->IsLooping()) slot->StopSESlot(w);
                }
            } else {
                ForSlots(l, [&](SoundEffectSlot& s) { s.StopSESlot(w); });
            }
            break;
        case SM_SET_SE_VOLUME:
            ForSlots(l, [&](SoundEffectSlot& s) { s.SetSESlotVolume(static_cast<int32_t>(w)); });
            break;
        case SM_SET_ALL_SE_VOLUME:
            ForSlots(-1, [&](SoundEffectSlot& s) { s.SetSESlotVolume(static_cast<int32_t>(w)); });
            break;
        case SM_SET_SE_PAN:
            if (SoundEffectSlot* slot = l >= 0 ? SlotOf(l) : nullptr) {
                slot->SetSESlotPan(static_cast<int32_t>(w));
            }
            break;
        case SM_PLAY_LV:
        case SM_PLAY_LV_LIST:
            PlayVoice(reinterpret_cast<LVRequest*>(m.wParam), m.message == SM_PLAY_LV_LIST);
            break;
        case SM_STOP_LV:
            ForVoices(l, [&](SoundStream& s) { s.StopStream(w); });
            break;
        case SM_TOGGLE_PAUSE_LV:
            for (SoundStream* s = voice_head_; s != nullptr; s = s->Next())
                s->PauseStream(0, false);
            break;
        case SM_SET_LV_VOLUME:
            ForVoices(l, [&](SoundStream& s) { s.SetStreamVolume(static_cast<int32_t>(w)); });
            break;
        case SM_SET_LV_PAN:
            ForVoices(l, [&](SoundStream& s) { s.SetStreamPan(static_cast<int32_t>(w)); });
            break;
        case SM_FADE_OUT_BGM:
            ForBothBgm([&](SoundStream& s) { s.StopStream(w); });
            break;
        case SM_CROSSFADE_BGM:
            CrossfadeBgm(static_cast<uint32_t>(l));
            break;
        case SM_QUERY_LV_PLAYING:
            if (w == 0 && answer_query_) answer_query_(m.lParam, IsVoicePlaying());
            Answer(answers_.info);
            break;
        case SM_PAUSE_ALL_SE:
            ForSlots(-1, [&](SoundEffectSlot& s) { s.PauseSESlot(1, w != 0); });
            break;
        case SM_PAUSE_ALL:
            PauseAll(l != 0);
            break;
        case SM_MUTE_ALL:
            MuteAll(l != 0);
            break;
        case SM_SET_BGM_DUCK_RATIO: {
            const uint32_t ratio = l == 0 ? 1u : static_cast<uint32_t>(l);
            ForBothBgm([&](SoundStream& s) { s.SetStreamDuckLevel(ratio); });
            break;
        }
        default:
            break;
    }
    return true;
}

void SoundThread::PeriodicStep() {
    uint32_t status = 0;
    if (primary_ && platform::SoundSucceeded(primary_->GetStatus(&status)) &&
        (status & platform::kStatusBufferLost)) {
        primary_->Restore();
    }
    for (auto& slot : slots_) slot->UpdateSESlot();
    SweepVoices();
    const bool voice_playing = IsVoicePlaying();
    ForBothBgm([&](SoundStream& s) { s.UpdateStream(voice_playing); });
}

// ---- music -------------------------------------------------------------------------------

void SoundThread::LoadBgm(const char* name, bool loop) {
    // The music that plays goes on while the next one is opened into the other stream.
    const int32_t target = playing_bgm_ == 1 ? 2 : 1;
    SoundStream& stream = *bgm_[target - 1];
    if (stream.OpenStream(name, loop)) stream.DecodeStreamChunk();
    loaded_bgm_ = target;
}

void SoundThread::StartBgm() {
    ForBothBgm([](SoundStream& s) { s.StopStream(0); });
    SoundStream& loaded = *bgm_[loaded_bgm_ - 1];
    if (loaded.IsChunkReady() && loaded.WriteStreamSegment(0) && loaded.PlayStream(0)) {
        playing_bgm_ = loaded_bgm_;
        loaded.DecodeStreamChunk();
    }
}

void SoundThread::CrossfadeBgm(uint32_t ms) {
    SoundStream& loaded = *bgm_[loaded_bgm_ - 1];
    SoundStream& other = *bgm_[2 - loaded_bgm_];
    if (loaded.IsChunkReady() && loaded.WriteStreamSegment(0) && loaded.PlayStream(ms)) {
        other.StopStream(ms);
        playing_bgm_ = loaded_bgm_;
        loaded.DecodeStreamChunk();
    }
}

// ---- sound effects -----------------------------------------------------------------------

SoundEffectSlot* SoundThread::SlotOf(int32_t ch) {
    if (ch >= 0 && ch < kSoundEffectSlots) return slots_[ch].get();
    for (auto& slot : slots_) {
        if (slot->Id() == ch) return slot.get();
    }
    return nullptr;
}

SoundEffectSlot* SoundThread::SlotForLoad(int32_t id) {
    if (id >= 0 && id < kSoundEffectSlots) return slots_[id].get();
    for (auto& slot : slots_) {
        if (!slot->IsFixed() && slot->IsSESlotIdle()) return slot.get();
    }
    return slots_[kSoundEffectSlots - 1].get();
}

void SoundThread::LoadSoundEffect(SoundEffectSlot* slot, const char* name, int32_t id, bool fixed) {
    slot->ReleaseSESlot();
    if (name == nullptr) return;
    const std::string path = std::string(g_szProgramFolder) + "se\\" + name;
    if (!slot->LoadSESlot(device_.get(), path)) return;
    slot->SetSEMute(all_muted_);
    slot->SetId(id);
    if (fixed) slot->SetFixed(true);
}

// ---- all sound ---------------------------------------------------------------------------

void SoundThread::PauseAll(bool on) {
    if (on == all_paused_) return;
    ForBothBgm([&](SoundStream& s) { s.PauseStream(1, on); });
    ForSlots(-1, [&](SoundEffectSlot& s) { s.PauseSESlot(1, on); });
    for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) s->PauseStream(1, on);
    all_paused_ = on;
}

void SoundThread::MuteAll(bool on) {
    if (on == all_muted_) return;
    ForBothBgm([&](SoundStream& s) { s.SetStreamMute(on); });
    ForSlots(-1, [&](SoundEffectSlot& s) { s.SetSEMute(on); });
    for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) s->SetStreamMute(on);
    all_muted_ = on;
}

// ---- the thread --------------------------------------------------------------------------

uint32_t SoundThreadProc(SoundAnswerEvents answers, VoiceQueryAnswer answer_query) {
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    uint32_t code = 0;
    {
        SoundThread thread(&queue, std::move(answers), std::move(answer_query));
        code = thread.SetUp();
        if (code == 0) {
            for (;;) {
                if (thread.Wait() == 1 && !thread.DrainMessages()) break;
                thread.PeriodicStep();
            }
        }
    }
    // Requests behind SM_QUIT are never handled; what they carry is freed, and no more are
    // taken.
    queue.Close();
    platform::ThreadMessage message;
    while (queue.TryTake(&message)) FreeSoundMessage(message);
    PostMainWindowMessage(UM_SOUND_THREAD_END, code, 0);
    return code;
}

}  // namespace engine
