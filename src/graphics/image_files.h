// Where the image store finds its files: save-game thumbnails (".gra") in the save folder,
// everything else in the graph folder of the program folder, each read whole through the
// game-file layer (plain file, archive.dat or the loose-file index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for a name that stays inside its folder: not empty, no drive, no leading separator and
// no "." or ".." component. Names come from data files and scripts.
bool IsPlainImageName(std::string_view name);

// Reads graph\<name> of the program folder whole. False when the name is not plain, or the
// file cannot be opened or read.
bool ReadGraphFile(std::string_view name, std::vector<uint8_t>* bytes);

// Reads an image by the image store's rule: names ending in ".gra" (compared case-sensitively)
// from the save folder, every other name from the graph folder.
bool ReadImageFile(std::string_view name, std::vector<uint8_t>* bytes);

}  // namespace engine
