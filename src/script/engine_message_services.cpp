// The game thread's message-window and wait-gauge services: the message window of this layer
// and the one wait gauge.
#include "script/engine_services.h"
#include "script/message_window.h"
#include "text/wait_gauge.h"

namespace engine {

void EngineServices::WindowFade(uint32_t mode, uint32_t ms) {
    ::engine::WindowFade(mode, ms);
}

void EngineServices::ShowMessageWindow(uint32_t show, uint32_t restore) {
    ::engine::ShowMessageWindow(show, restore);
}

void EngineServices::HideMessageTextBoxes() {
    ::engine::HideMessageTextBoxes();
}

// The gauge exists only while g_pWaitGauge is set, and the update, stop and shift services do
// nothing without it.
bool EngineServices::HasWaitGauge() {
    return g_pWaitGauge != nullptr;
}

void EngineServices::UpdateWaitGauge() {
    if (g_pWaitGauge != nullptr) ::engine::UpdateWaitGauge(g_pWaitGauge);
}

// Goes through the message wait-gauge function, which takes no gauge pointer and is called even
// when no gauge exists; SetWaitGaugeEnabled does the same.
void EngineServices::StartWaitGauge(uint32_t ms) {
    StartMessageWaitGauge(ms);
}

void EngineServices::SetWaitGaugeEnabled(bool enabled) {
    EnableMessageWaitGauge(enabled);
}

void EngineServices::StopWaitGauge() {
    if (g_pWaitGauge != nullptr) ::engine::StopWaitGauge(g_pWaitGauge);
}

void EngineServices::ShiftWaitGaugeTimes(uint32_t ms) {
    if (g_pWaitGauge != nullptr) ::engine::ShiftWaitGaugeTimes(g_pWaitGauge, ms);
}

}  // namespace engine
