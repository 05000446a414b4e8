#include "support/window_sample_game.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_text_writers.h"
#include "support/sample_game_scenario.h"

namespace testsupport {
namespace {

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

void WriteSampleGame(const std::filesystem::path& program_folder) {
    std::filesystem::create_directories(program_folder);
    std::string title;
    platform::Utf8ToCp932(kSampleGameTitleUtf8, &title);
    WriteBytes(program_folder / "GAME.ini", GameIniText(title));
    // No music is defined yet: the music list is empty and the sound archives hold nothing.
    WriteBytes(program_folder / "BGM.ini", BgmIniText({}));
    const std::vector<uint8_t> empty_archive = BuildArchive({});
    const std::string archive(empty_archive.begin(), empty_archive.end());
    WriteBytes(program_folder / "BGM.dat", archive);
    WriteBytes(program_folder / "SE.dat", archive);
    // Compiled graphic definitions: the magic and a count of 0.
    WriteBytes(program_folder / "graphic.bin", std::string("MVGraphicDef\0\0\0\0", 16));
    // The scenario, its file-name table and its text data.
    WriteSampleScenario(program_folder);
}

}  // namespace testsupport
