#pragma once
// Car models sized to the car's box collider: "car:gang", "car:boss", "car:chase", "car:police",
// "car:traffic".

#include <string_view>

#include "app/window/look/part.h"

namespace cr {
class Renderer;
}

namespace cr::look {

/// The cars of a scene, with what each keeps from frame to frame.
class CarLooks {
 public:
  /// Appends the parts of the car model `renderer.model` in world space; false for a name it does not
  /// know.
  bool append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out);
  static bool known(std::string_view model);
};

}  // namespace cr::look
