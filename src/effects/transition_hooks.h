// Joins the screen transitions to the graphics core: its transition front end and the
// renderers' start, end and device loss reach the Direct3D and software transitions through
// the graphics hooks. Installed at start-up, before graphics start; the other hooks stay as
// they are.
#pragma once

namespace engine {

void InstallTransitionHooks();

// True from a transition's start to its end, on either renderer: its steps draw every frame
// while it runs.
bool IsTransitionRunning();

}  // namespace engine
