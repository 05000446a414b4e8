#include "effects/weather.h"

#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "graphics/graphics_hooks.h"

namespace engine {

namespace {

void UpdateWeather() {
    UpdateSnow();
    UpdateRain();
    UpdateSakura();
}

void DrawWeather(int layer) {
    if (layer == 0) {
        DrawSnowBack();
        DrawRainBack();
        DrawSakuraBack();
    } else {
        DrawSnowFront();
        DrawRainFront();
        DrawSakuraFront();
    }
}

}  // namespace

void InstallWeatherHooks() {
    GraphicsHooks& hooks = Hooks();
    hooks.update_weather = UpdateWeather;
    hooks.draw_weather = DrawWeather;
    // Every change of the weather counts in the scene changes (starting, stopping, each
    // moving frame), so a still frame may be kept while none runs.
    hooks.effects_notes_changes = true;
    NoteSceneChanged();
}

bool IsWeatherRunning() {
    return Snow().running || Rain().running || Sakura().running;
}

void StopAllWeather() {
    StopSnow();
    StopSakura();
    StopRain();
}

void ClearAllWeather() {
    ClearSnow();
    ClearSakura();
    ClearRain();
}

}  // namespace engine
