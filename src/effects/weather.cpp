#include "effects/weather.h"

#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "effects/weather_volume.h"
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
    // A still frame may be kept while no weather runs and nothing of it changed since the
    // last frame (a stop or a clear has its frame drawn once more, without it).
    hooks.weather_moving = [] { return TakeWeatherChange() || IsWeatherRunning(); };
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
