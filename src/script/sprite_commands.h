// What the sprite commands need beyond the graphics core: the endless shake of the effect
// commands and the file-seen flags of the system data. Both are installed by the parts that
// own them; until then no shake runs and the flags live in memory for the session.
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

struct FileSeenFlags {
    std::function<bool(int32_t file)> get;
    std::function<void(int32_t file)> set;
};
void SetFileSeenFlags(const FileSeenFlags& flags);
// Forgets the flags kept in memory when no system data is installed.
void ResetSessionFileSeenFlags();

}  // namespace engine
