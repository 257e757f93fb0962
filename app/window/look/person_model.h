#pragma once
// People sized to their capsule: "person:hero", "person:gangster", "person:waiter", "person:dancer",
// "person:lady", "person:pedestrian". Pose and motion follow the animator of the renderer's object or
// its parent, and the body's speed.

#include <string_view>

#include "app/window/look/part.h"

namespace cr {
class Renderer;
}

namespace cr::look {

/// The people of a scene, with what each keeps from frame to frame.
class PersonLooks {
 public:
  /// Appends the parts of the person model `renderer.model` in world space; false for a name it does not
  /// know.
  bool append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out);
  static bool known(std::string_view model);
};

}  // namespace cr::look
