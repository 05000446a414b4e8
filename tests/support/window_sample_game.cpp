#include "support/window_sample_game.h"

#include <fstream>
#include <string>

#include "platform/text/sjis.h"

namespace testsupport {

void WriteSampleGame(const std::filesystem::path& program_folder) {
    std::filesystem::create_directories(program_folder);
    std::string title;
    platform::Utf8ToCp932(kSampleGameTitleUtf8, &title);
    std::ofstream(program_folder / "GAME.ini", std::ios::binary) << title << "\r\nsample\r\n";
}

}  // namespace testsupport
