// The three weather effects (rain, sakura petals, snow) as the rest of the engine meets them:
// their frame hooks in the Direct3D renderer, whether any of them is moving, and stopping or
// clearing them all. The software renderer neither moves nor draws the weather; its
// operations still work there and keep their state.
#pragma once

namespace engine {

// Joins the weather to the Direct3D frame: updating frames move snow, rain and sakura in this
// order; the back layers are drawn after the objects of priority below 4, the front layers
// after those below 8. The other hooks stay as they are.
void InstallWeatherHooks();

// True while any of the three runs: each of its frames moves it, so no frame can be kept.
bool IsWeatherRunning();

// Every effect stops where it stands (a saved game is being loaded).
void StopAllWeather();
// Every effect stops, its particles are cleared and its texture is let go of (the end of the
// game).
void ClearAllWeather();

}  // namespace engine
