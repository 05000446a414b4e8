// What the sprite commands need beyond the graphics core and the system data: the endless
// shake of the effect commands, installed by the part that owns it; until then no shake runs.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct GraphicObject;

struct SpriteShake {
    // True while the shake timeline exists.
    std::function<bool()> has_timeline;
    // Makes a new object shake with the others.
    std::function<void(GraphicObject* object)> add_object;
    // Ends the shake steps of one object, or of every object for null.
    std::function<void(GraphicObject* object)> stop_for_object;
};
void SetSpriteShake(const SpriteShake& shake);
// The shake as installed (the scene commands place their pictures into it too).
const SpriteShake& CurrentSpriteShake();

}  // namespace engine
