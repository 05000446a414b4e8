// Where the image store finds its files: save-game thumbnails (".gra") in the save folder,
// everything else in the graph folder of the program folder, each read whole through the
// game-file layer (plain file, archive.dat or the loose-file index).
#pragma once

#include <cstddef>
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
// from the save folder, every other name from the graph folder. A ".gra" file is a save-game
// thumbnail: only its header and pixels are read, and only when the file is exactly as long as
// a thumbnail of its header's size (ThumbnailFileBytes).
bool ReadImageFile(std::string_view name, std::vector<uint8_t>* bytes);

// True when a thumbnail of width x height fits the 800 x 600 screen it is made from.
bool ThumbnailSizeFits(int32_t width, int32_t height);
// The length of a thumbnail file of width x height: the header, the pixels, and as many zero
// bytes again.
size_t ThumbnailFileBytes(int32_t width, int32_t height);

// Writes a save-game thumbnail into the save folder as file_name: a 16-byte header ("THUM",
// the width at byte 8, the height at byte 12), then the 800 x 600 frame (pitch in bytes)
// resampled with filtering to width x height. 1 when the file was written.
uint32_t WriteThumbnailFile(const char* file_name, const uint32_t* frame, int32_t pitch,
                            int32_t width, int32_t height);

}  // namespace engine
