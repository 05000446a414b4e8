// The sample game: the files start-up reads, and a scenario that runs in the real program.
#pragma once

#include <filesystem>

namespace testsupport {

inline constexpr const char* kSampleGameTitleUtf8 = "MOVRA サンプル";

// Writes the sample game's files into a program folder.
void WriteSampleGame(const std::filesystem::path& program_folder);

}  // namespace testsupport
