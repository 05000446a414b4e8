// The sample game's pictures: a background and three sprites drawn with the image writers when
// the game is written, and the frames the software renderer composes of them. The game shows
// the background and two sprites through the sprite commands, moves one of them, and changes
// the other's picture after a click (see the graphics section of the sample scenario).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// File names (without extension: the engine finds the .epa files) and sprite ids.
inline constexpr const char* kSampleBackground = "gfx_back";
inline constexpr const char* kSampleLeftSprite = "gfx_left";
inline constexpr const char* kSampleRightSprite = "gfx_right";
inline constexpr const char* kSampleRightSpriteClicked = "gfx_right2";
inline constexpr int32_t kSampleBackgroundId = 100;
inline constexpr int32_t kSampleLeftId = 101;
inline constexpr int32_t kSampleRightId = 102;
inline constexpr int32_t kSampleLeftSlot = 2;
inline constexpr int32_t kSampleRightSlot = 4;
// How far the left sprite is moved after it is shown.
inline constexpr int32_t kSampleMoveX = 30;
inline constexpr int32_t kSampleMoveY = -40;

// The names the graphics section adds to the file-name table.
inline constexpr uint32_t kSampleGraphicsFiles = 4;

// Writes the pictures into the program folder's graph folder.
void WriteSampleGraphics(const std::filesystem::path& program_folder);

// What the sprite commands of the sample scenario show before the first click, or after it (with
// the timeline's figure where its timeline leaves it), made with the graphics core's own calls
// at level 0 (graphics started, the sample game's pictures reachable).
void AddSampleSprites(bool after_click);

// The 800 x 600 frame (0xAARRGGBB, rows top-down) the game shows before the first click, or
// after it (with the timeline's figure where its timeline leaves it), composed by the software
// renderer of this process (or, with direct3d, by the Direct3D renderer on the device layer) from
// the pictures in the program folder. Graphics are started and shut down on the way.
std::vector<uint32_t> ComposeSampleFrame(const std::filesystem::path& program_folder,
                                         bool after_click, bool direct3d = false);

}  // namespace testsupport
