// The minimal sample game: the files start-up reads before the window opens.
#pragma once

#include <filesystem>

namespace testsupport {

inline constexpr const char* kSampleGameTitleUtf8 = "MOVRA サンプル";

// Writes the sample game's files into a program folder.
void WriteSampleGame(const std::filesystem::path& program_folder);

}  // namespace testsupport
