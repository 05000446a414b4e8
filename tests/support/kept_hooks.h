// Gives back, when it goes, the graphics hooks and the timeline links that were in use when it
// was made. For tests that join a layer to the frame (its Install...Hooks) without graphics of
// their own, whose end would otherwise take the hooks out again: the hooks live as long as the
// program, and the next test would find the layer joined.
#pragma once

#include "effects/timeline.h"
#include "graphics/graphics_hooks.h"

namespace testsupport {

class KeptHooks {
public:
    KeptHooks() : hooks_(engine::Hooks()), links_(engine::CurrentTimelineLinks()) {}
    ~KeptHooks() {
        engine::InstallGraphicsHooks(hooks_);
        engine::SetTimelineLinks(links_);
    }
    KeptHooks(const KeptHooks&) = delete;
    KeptHooks& operator=(const KeptHooks&) = delete;

private:
    const engine::GraphicsHooks hooks_;
    const engine::TimelineLinks links_;
};

}  // namespace testsupport
