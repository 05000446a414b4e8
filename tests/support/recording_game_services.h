// The engine's game services with every call outside the script recorded as a line of text
// ("StopLV 0 -1"), and the answers of the neighbouring parts set by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/engine_services.h"

namespace testsupport {

class RecordingGameServices : public engine::EngineServices {
public:
    // Installs itself as the engine's game services for its whole lifetime.
    RecordingGameServices() { engine::SetGameServices(this); }
    // Resets the services to null rather than to any earlier instance, so instances must not
    // overlap.
    ~RecordingGameServices() override { engine::SetGameServices(nullptr); }

    // Recorded lines, in call order. Query calls that only answer add nothing here.
    std::vector<std::string> calls;
    // Answers.
    bool reveal_running = false;
    // has_timeline answers HasTimeline. timeline_ends answers TickTimeline for every time but
    // 0xFFFFFFFF.
    bool has_timeline = false;
    bool timeline_ends = false;
    bool has_wait_gauge = false;
    bool transition_ends = false;
    // Returned by RestoreGraphicsDevice after it records "Restore".
    bool restore_works = true;
    bool movie_starts = true;
    // Returned by every PollMovieEvent. StopMovie does not change it.
    bool movie_ended = false;
    // Button groups by slot: present, active, level, close action, result of a click or key,
    // whether the decided item plays a decide animation.
    struct Group {
        // A slot has no group until the test sets present; DeleteButtonGroup clears it again.
        bool present = false;
        bool active = true;
        uint32_t level = 0;
        uint32_t close_action = 1;
        // What a click or key on this group returns. The default matches ButtonGroupKey's answer
        // for a null anime.
        uint32_t result = 0xFFFFFFFFu;
        bool animates = false;
        // Returned by IsDecideAnimationDone for this slot.
        bool animation_done = false;
    };
    // Indexed directly by slot with no range check, so every slot passed in must be below 32.
    Group groups[32];
    // The one active slider (-1 none): it takes every press, drag and release.
    int active_slider = -1;
    // Copied into anime by SliderButtonUp. slider_animation_done answers
    // IsSliderDecideAnimationDone for any slot.
    bool slider_animates = false;
    bool slider_animation_done = false;

    std::string Joined() const;
    // Takes the line by value and moves it into calls.
    void Note(std::string call) { calls.push_back(std::move(call)); }

    void DrawFrame() override { Note("DrawFrame"); }
    void PresentToWindow() override { Note("Present"); }
    // std::to_string prints the bool as 0 or 1, for example "Release 1".
    void ReleaseGraphicsDevice(bool full) override { Note("Release " + std::to_string(full)); }
    void ReleaseGraphicsDeviceKeepDD() override { Note("ReleaseKeepDD"); }
    bool RestoreGraphicsDevice() override {
        Note("Restore");
        return restore_works;
    }
    bool DeleteFirstObjectAtPriority(int priority) override;
    uint32_t AddObject(const char* file, int32_t slot, int priority, uint32_t id) override;
    // Records nothing; only the answer reaches the caller.
    bool StepTransition(uint32_t, uint32_t) override { return transition_ends; }
    void EndTransition() override { Note("EndTransition"); }
    void FinishAllTextReveal() override { Note("FinishAllTextReveal"); }
    // Queries like this one record nothing, so calls holds only actions.
    bool IsTextRevealRunning() override { return reveal_running; }
    void CommitHistory() override { Note("CommitHistory"); }
    void WindowFade(uint32_t mode, uint32_t arg) override;
    void ShowMessageWindow(uint32_t show, uint32_t arg) override;
    bool HasWaitGauge() override { return has_wait_gauge; }
    void StartWaitGauge(uint32_t ms) override { Note("StartWaitGauge " + std::to_string(ms)); }
    void SetWaitGaugeEnabled(bool on) override { Note("WaitGaugeOn " + std::to_string(on)); }
    void StopWaitGauge() override { Note("StopWaitGauge"); }
    void ShiftWaitGaugeTimes(uint32_t ms) override { Note("ShiftGauge " + std::to_string(ms)); }
    bool HasButtonGroup(uint32_t slot) override { return groups[slot].present; }
    bool IsButtonGroupActive(uint32_t slot) override { return groups[slot].active; }
    uint32_t ButtonGroupLevel(uint32_t slot) override { return groups[slot].level; }
    uint32_t ButtonGroupCloseAction(uint32_t slot) override { return groups[slot].close_action; }
    uint32_t ButtonGroupClick(uint32_t slot, engine::LogicalPoint, bool* anime) override;
    uint32_t ButtonGroupKey(uint32_t slot, uint32_t key, bool* anime) override;
    void ButtonGroupMouseMove(uint32_t slot, engine::LogicalPoint point) override;
    // The slot is compared as an int, so the default -1 matches no slot from 0 to 31.
    bool IsSliderActive(uint32_t slot) override { return int(slot) == active_slider; }
    // Always reports success and records nothing.
    bool SliderMouseMove(uint32_t, engine::LogicalPoint) override { return true; }
    bool SliderButtonDown(uint32_t, engine::LogicalPoint, bool* hook) override;
    bool SliderButtonUp(uint32_t, engine::LogicalPoint, bool* hook, bool* anime) override;
    void SliderApplyValue(uint32_t slot) override { Note("Apply " + std::to_string(slot)); }
    bool IsSliderDecideAnimationDone(uint32_t) override { return slider_animation_done; }
    void SetButtonGroupClosing(uint32_t slot) override { Note("Closing " + std::to_string(slot)); }
    void HideButtonGroup(uint32_t slot) override { Note("Hide " + std::to_string(slot)); }
    void DeleteButtonGroup(uint32_t slot) override;
    bool IsDecideAnimationDone(uint32_t slot) override { return groups[slot].animation_done; }
    void ChangeButtonLook(uintptr_t group, uint32_t item, engine::ButtonLook look) override;
    void SetBGMVolume(uint32_t v) override { Note("BGMVolume " + std::to_string(v)); }
    void SetLVVolume(uint32_t v, int32_t id) override;
    void SetAllSEVolume(uint32_t v) override { Note("SEVolume " + std::to_string(v)); }
    void SetBGMDuckRatio() override { Note("DuckRatio"); }
    void StopLV(uint32_t fade, int32_t id) override;
    void PauseSound(bool pause) override { Note("PauseSound " + std::to_string(pause)); }
    void MuteSound(bool mute) override { Note("MuteSound " + std::to_string(mute)); }
    bool PlayMovie(const char* path, double) override;
    void StopMovie() override { Note("StopMovie"); }
    bool PollMovieEvent() override { return movie_ended; }
    void SuspendMovie(bool suspend) override { Note("SuspendMovie " + std::to_string(suspend)); }
    void StopBGMForMovie() override { Note("StopBGMForMovie"); }
    void ToggleFullscreen() override { Note("ToggleFullscreen"); }
    void PauseAnimations(bool pause) override { Note("PauseAnimations " + std::to_string(pause)); }
    bool HasTimeline() override { return has_timeline; }
    bool TickTimeline(uint32_t now) override;
    void ShiftTimelineTimes(uint32_t ms) override { Note("ShiftTimeline " + std::to_string(ms)); }
    void SaveSystemData() override { Note("SaveSystemData"); }

    // Sound (recording_game_services_sound.cpp). Answers: the id the next dynamic LoadSE
    // gives (counting up; -1 always fails), the length voices answer with, and the current
    // message's voices (null: none).
    int32_t next_se_id = 9;
    // Returned by both PlayLV and PlayLVList.
    uint32_t voice_length = 0;
    // Returned as is by GetMessageVoices; the pointed-to list is not copied.
    const engine::LVNameList* message_voices = nullptr;
    void LoadBGM(const char* name, bool loop) override;
    void StartBGM() override { Note("StartBGM"); }
    void StopBGM() override { Note("StopBGM"); }
    void FadeOutBGM(uint32_t ms) override { Note("FadeOutBGM " + std::to_string(ms)); }
    void PauseBGM(uint32_t mode, int32_t on) override;
    void CrossfadeBGM(int32_t ms) override { Note("CrossfadeBGM " + std::to_string(ms)); }
    int32_t LoadSE(const char* name, int32_t ch, int32_t pan_code) override;
    void PlaySE(int32_t id, bool loop) override;
    void StopSE(int32_t id, uint32_t fade_ms) override;
    void FadeOutSE(int32_t id, uint32_t ms) override;
    uint32_t PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume) override;
    uint32_t PlayLVList(const engine::LVNameList* list, int32_t pan_code, int32_t id,
                        uint32_t volume) override;
    void TogglePauseLV() override { Note("TogglePauseLV"); }
    void SetMessageVoice(const char* name) override;
    const engine::LVNameList* GetMessageVoices() override { return message_voices; }

    // Messages (recording_game_services_messages.cpp). Answer: the history loop is running.
    bool in_backlog = false;
    // Returns in_backlog unrecorded.
    bool IsInBacklog() override { return in_backlog; }
    void AddHistory(int32_t name_box, int32_t message_box, uint32_t voice, bool from_mark) override;
    void UpdateLastHistory(int32_t name_box, int32_t message_box, uint32_t voice,
                           bool from_mark) override;
    void BuildSaveImage(uint32_t resume_id) override;
    void ShowButtonGroup(uint32_t slot, uint32_t close_action) override;
    void HideChoiceList() override { Note("HideChoiceList"); }

private:
    // Priority-19 objects added and not yet deleted. It starts at 0, so deletes fail until an add
    // at priority 19.
    int marks_ = 0;
};

}  // namespace testsupport
