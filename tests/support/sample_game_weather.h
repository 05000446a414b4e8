// The sample game's weather: at the fourth click of a run a night sky takes the place of the
// scene's background, with snow and rain falling in it, the far flakes and drops behind the
// figures and the near ones in front of them, and a snowy ground in front of it all; at the fifth
// the snow stops and sakura petals blow across a dusk sky while the scene behind them shakes from
// side to side; at the sixth the weather and the shake stop and the sky and the ground go, leaving
// the scene as it was. The ground stands in front of the weather and the shake: below its top edge
// nothing moves. The pictures, the flake and the petal sheet are written with the image writers
// when the game is written.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

struct SampleScenario;

// The clicks of a run that start the snow, start the petals and stop the weather.
inline constexpr int32_t kSampleSnowClick = 4;
inline constexpr int32_t kSamplePetalClick = 5;
inline constexpr int32_t kSampleWeatherStopClick = 6;
// The ground covers the rows from here to the bottom of the screen.
inline constexpr int32_t kSampleGroundTop = 500;
// The colours of the weather: flakes are white, petals pink (red well above green and blue);
// the rain's streaks are grey, added onto the sky.
inline constexpr uint32_t kSampleFlakeColour = 0xFFFFFF;
inline constexpr uint32_t kSamplePetalColour = 0xFF90B8;

// The night sky's colour (0xAARRGGBB) at row y of the screen, as its picture is written.
uint32_t SampleNightSkyAt(int32_t y);

// Appends the weather's routine, which the click loop calls after each click.
void AppendWeatherSection(SampleScenario& scenario);

// Writes the skies, the ground, the flake and the petal sheet into the graph folder.
void WriteSampleWeather(const std::filesystem::path& program_folder);

}  // namespace testsupport
