#include "support/window_sample_game.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_text_writers.h"
#include "support/sample_game_anime.h"
#include "support/sample_game_backlog.h"
#include "support/sample_game_controls.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_movie.h"
#include "support/sample_game_particles.h"
#include "support/sample_game_saves.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_scenes.h"
#include "support/sample_game_sound.h"
#include "support/sample_game_text.h"
#include "support/sample_game_weather.h"

namespace testsupport {
void WriteSampleGame(const std::filesystem::path& program_folder) {
    std::filesystem::create_directories(program_folder);
    std::string title;
    platform::Utf8ToCp932(kSampleGameTitleUtf8, &title);
    WriteBytes(program_folder / "GAME.ini", GameIniText(title));
    // BGM.ini, BGM.dat, SE.dat and voice.dat.
    WriteSampleGameSounds(program_folder);
    // Compiled graphic definitions: the magic and a count of 0.
    WriteBytes(program_folder / "graphic.bin", std::string("MVGraphicDef\0\0\0\0", 16));
    // Pictures in the loose graph folder.
    WriteSampleGraphics(program_folder);
    // The animated sprite's image, ANM file and definition.
    WriteSampleAnimation(program_folder);
    // The choice lines, the branch pictures and the settings slider.
    WriteSampleControls(program_folder);
    // The message window, click mark, indicators and wait gauge, with their programs.
    WriteSampleMessages(program_folder);
    // The backlog's panel for voiced lines.
    WriteSampleBacklog(program_folder);
    // The skies, the ground, the snow flake and the petal sheet.
    WriteSampleWeather(program_folder);
    // The movie the Right key plays.
    WriteSampleMovie(program_folder);
    // The message window's Save and Load buttons.
    WriteSampleSaves(program_folder);
    // The scenes' pictures and the rule image.
    WriteSampleScenes(program_folder);
    // The spark the Left key's particles show.
    WriteSampleParticles(program_folder);
    // The scenario, its file-name table and its text data.
    WriteSampleScenario(program_folder);
    // The custom glyph file.
    WriteSampleText(program_folder);
}

}  // namespace testsupport
