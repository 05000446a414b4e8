// Joins the animation files and slots to the graphics core: the object maker loads an object's
// ANM file and starts its first animation, the object list stops an object's animations and
// lets go of its file when it frees the object, and both renderers' frames advance the
// animations. Installed at start-up, before graphics start; the other hooks stay as they are.
#pragma once

#include "graphics/graphic_object.h"

namespace engine {

void InstallAnimationHooks();

// What the object maker's hook does: loads the file into the object's cell tables and stream
// words; the file's version, 0 when it did not load.
uint32_t LoadObjectAnimeFile(GraphicObject* object, const char* anime_name);

}  // namespace engine
