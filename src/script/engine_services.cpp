#include "script/engine_services.h"

#include "effects/anime_slots.h"
#include "effects/particles.h"
#include "effects/weather.h"
#include "effects/weather_sakura.h"
#include "platform/window/events.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/effect_commands.h"
#include "script/message_window.h"
#include "script/save_image.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/text_box_commands.h"
#include "script/text_services.h"
#include "script/turn_steps.h"
#include "sound/sound_calls.h"
#include "text/backlog_view.h"
#include "text/history.h"
#include "text/text_reveal.h"

namespace engine {

// --- The script.

bool EngineServices::InitCallStack() {
    return ::engine::InitCallStack();
}

void EngineServices::FreeCallStack() {
    ::engine::FreeCallStack();
}

void EngineServices::ResetEngineState() {
    // Level 0, the five levels' wait records and stopwatches, empty handler tables.
    ResetScriptLevels();
    SetInBacklog(false);
    SetAutoWait(0, 0, 0);
    WindowFade(0, 0);  // the window-fade alphas back to opaque
    DeleteAllControls();
    InstallScriptControlCalls();
    StartTimelines();
    ResetMessageWindowState();
    ResetTextBoxCommandState();
    ResetSoundCommandState();   // the current music and the looping effects' records
    ResetEffectCommandState();  // no weather recorded; sprites join a running shake
    InitHistory();              // an empty history and the backlog's default layout
    ResetBacklogParams();       // the backlog's kind, colours, control and picture
    ResetSakura();              // the petals unturned
    ResetParticleGlobals();     // no wind, the layer point at the origin
    ResetSavedGameState();      // no save point, the thumbnail size
}

uint32_t EngineServices::ScriptStart() {
    // The code follows the scenario's header.
    return kScenarioHeaderBytes;
}

void EngineServices::ApplyVolumes() {
    ApplySettingVolumes(*this);
}

bool EngineServices::IsControlHeld() {
    return platform::IsControlKeyHeld();
}

MessageOutcome EngineServices::HandleSystemMessage(const platform::ThreadMessage& message,
                                                   GameTurn& turn) {
    return HandleGameSystemMessage(*this, message, turn);
}

bool EngineServices::IsGameFrozen() {
    return g_bGameFrozen != 0;
}

void EngineServices::ResetSkipAndAuto() {
    ResetSkipAutoState();
    SetSkipState(0, 1);  // no skip button, at unread text
    SetAutoState(0, 0);  // auto mode off
}

bool EngineServices::ExecScriptCommand(GameTurn& turn) {
    return ExecNextCommand(turn);
}

bool EngineServices::RouteInput(const platform::ThreadMessage& message, GameTurn& turn) {
    return RouteInputMessage(message, turn);
}

bool EngineServices::EnterCloseHandler(GameTurn& turn) {
    return EnterScriptCloseHandler(turn);
}

void EngineServices::RunWaitMode(GameTurn& turn) {
    RunWaitModeWork(turn);
}

void EngineServices::FreeInputHandlers() {
    ::engine::FreeInputHandlers();
}

void EngineServices::FreeScriptData() {
    ::engine::FreeScriptData();
}

// --- Effects: animation programs.

void EngineServices::PauseAnimations(bool pause) {
    ::engine::PauseAnimations(pause ? 1 : 0);
}

void EngineServices::ClearWeather() {
    ClearAllWeather();
}

// --- The system data.

void EngineServices::SaveSystemData() {
    ::engine::SaveSystemData();
}

void EngineServices::FreeSystemData() {
    ::engine::FreeSystemData();
}

// --- Sound.

void EngineServices::InitSound() {
    // Without a sound device the thread plays on a silent output; the result is not used.
    ::engine::InitSound();
}

void EngineServices::TermSound() {
    ::engine::TermSound();
}

void EngineServices::SetBGMVolume(uint32_t volume) {
    ::engine::SetBGMVolume(volume);
}

void EngineServices::SetLVVolume(uint32_t volume, int32_t id) {
    ::engine::SetLVVolume(volume, id);
}

void EngineServices::SetAllSEVolume(uint32_t volume) {
    ::engine::SetAllSEVolume(volume);
}

void EngineServices::SetBGMDuckRatio() {
    ::engine::SetBGMDuckRatio();
}

void EngineServices::StopLV(uint32_t fade_ms, int32_t id) {
    ::engine::StopLV(fade_ms, id);
}

void EngineServices::PauseSound(bool pause) {
    ::engine::PauseSound(pause ? 1 : 0);
}

void EngineServices::MuteSound(bool mute) {
    ::engine::MuteSound(mute ? 1 : 0);
}

void EngineServices::LoadBGM(const char* name, bool loop) {
    ::engine::LoadBGM(name, loop);
}

void EngineServices::StartBGM() {
    ::engine::StartBGM();
}

void EngineServices::StopBGM() {
    ::engine::StopBGM();
}

void EngineServices::FadeOutBGM(uint32_t ms) {
    ::engine::FadeOutBGM(ms);
}

void EngineServices::PauseBGM(uint32_t mode, int32_t on) {
    ::engine::PauseBGM(mode, on);
}

void EngineServices::CrossfadeBGM(int32_t ms) {
    ::engine::CrossfadeBGM(ms);
}

int32_t EngineServices::LoadSE(const char* name, int32_t ch, int32_t pan_code) {
    return ::engine::LoadSE(name, ch, pan_code);
}

void EngineServices::PlaySE(int32_t id, bool loop) {
    ::engine::PlaySE(id, loop);
}

void EngineServices::StopSE(int32_t id, uint32_t fade_ms) {
    ::engine::StopSE(id, fade_ms);
}

void EngineServices::FadeOutSE(int32_t id, uint32_t ms) {
    ::engine::FadeOutSE(id, ms);
}

uint32_t EngineServices::PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume) {
    return ::engine::PlayLV(name, pan_code, id, volume);
}

uint32_t EngineServices::PlayLVList(const LVNameList* list, int32_t pan_code, int32_t id,
                                    uint32_t volume) {
    return ::engine::PlayLVList(list, pan_code, id, volume);
}

void EngineServices::TogglePauseLV() {
    ::engine::TogglePauseLV();
}

// --- The text engine.

void EngineServices::InitTextEngine() {
    StartTextEngineForGame();
}

void EngineServices::TermTextEngine() {
    DestroyMessageWaitGauge();  // its graphic goes while graphics still run
    StopTextEngineForGame();
}

void EngineServices::FinishAllTextReveal() {
    ::engine::FinishAllTextReveal();
}

bool EngineServices::IsTextRevealRunning() {
    return ::engine::IsTextRevealRunning() != 0;
}

}  // namespace engine
