// The game thread's graphics services: the graphics core's entry points.
#include "common/main_window_link.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/engine_services.h"

namespace engine {

// The core's integer result reads as true for any nonzero value.
bool EngineServices::InitGraphics(uint32_t renderer) {
    // The colour question at start-up is captioned with the game's title.
    return ::engine::InitGraphics(GameTitle().c_str(), renderer) != 0;
}

bool EngineServices::IsGraphicsLost() {
    return ::engine::IsGraphicsLost() != 0;
}

void EngineServices::DrawFrame() {
    ::engine::DrawFrame();
}

void EngineServices::PresentToWindow() {
    ::engine::PresentToWindow();
}

// The four edges go into a Win32 RECT as given, so right and bottom are edges, not width and
// height.
bool EngineServices::PresentRect(int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    return PresentRectToWindow(&rect);
}

// The core takes full as 1 or 0.
void EngineServices::ReleaseGraphicsDevice(bool full) {
    ::engine::ReleaseGraphicsDevice(full ? 1 : 0);
}

void EngineServices::ReleaseGraphicsDeviceKeepDD() {
    ::engine::ReleaseGraphicsDeviceKeepDD();
}

bool EngineServices::RestoreGraphicsDevice() {
    return ::engine::RestoreGraphicsDevice() != 0;
}

bool EngineServices::RecreateDirectDraw() {
    return ::engine::RecreateDirectDraw() != 0;
}

void EngineServices::ToggleFullscreen() {
    ::engine::ToggleFullscreen();
}

void EngineServices::ShowObjectsAtPriority(int priority, bool show) {
    ::engine::ShowObjectsAtPriority(priority, show ? 1 : 0);
}

// The unsigned priority is passed as the int32_t the core takes.
void EngineServices::DeleteObjectsFromPriority(uint32_t priority) {
    ::engine::DeleteObjectsFromPriority(static_cast<int32_t>(priority));
}

// Deletes only the first object FindObjectByPriority finds at that priority. Gives false when
// there is none there, and then deletes nothing.
bool EngineServices::DeleteFirstObjectAtPriority(int priority) {
    GraphicObject* object = FindObjectByPriority(priority, nullptr);
    if (!object) return false;
    DeleteObject(object);
    return true;
}

uint32_t EngineServices::AddObject(const char* file_name, int32_t slot, int priority, uint32_t id) {
    return ::engine::AddObject(file_name, slot, priority, id);
}

// start and now are passed unchanged; any nonzero result from the core becomes true.
bool EngineServices::StepTransition(uint32_t start, uint32_t now) {
    return ::engine::StepTransition(start, now) != 0;
}

void EngineServices::EndTransition() {
    ::engine::EndTransition();
}

void EngineServices::ShutdownGraphics() {
    ::engine::ShutdownGraphics();
}

}  // namespace engine
