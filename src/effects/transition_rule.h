// The rule image of a rule transition, on either renderer: a grey picture of the whole screen
// whose blue byte at each pixel is the level at which that pixel changes to the new screen.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

namespace engine {

// Loads the rule image as an unregistered graphic object and finds its 32-bit pixels (800 x
// 600, rows of 3200 bytes). Null when the name is null, the image does not load, or it is not
// a picture of exactly the screen's size: a rule image is read at every screen position, so a
// smaller one would be read past its end.
GraphicObject* LoadRuleImage(const char* name, const uint32_t** pixels);

}  // namespace engine
