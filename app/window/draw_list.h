#pragma once
// The parts of a RenderFrame (render_frame.h) read from a scene: what to draw and the time of day.

#include <vector>

#include "app/window/gfx/daylight.h"
#include "app/window/render_frame.h"

namespace cr {

class Scene;

/// Replaces `out` with every enabled Renderer with a material on an object active in `scene`'s
/// hierarchy, in hierarchy order, each with its object's world matrix composed parent to child. An
/// object switched off hides its whole subtree.
void collectDrawItems(Scene& scene, std::vector<DrawItem>& out);

/// The time of day `scene` is shown at: the level's in the gameplay scene (a live level director's),
/// midday elsewhere.
gfx::TimeOfDay sceneTimeOfDay(const Scene& scene);

}  // namespace cr
