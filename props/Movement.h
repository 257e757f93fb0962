#pragma once
// Movement: drifts an object at a constant velocity in world space, whatever its rotation.

#include "platform/declare.h"

namespace cr {

class Movement final : public Component {
  CR_COMPONENT(Movement)

 public:
  Vec3 movementVector{0, 0, 0};  // world units per second of scaled time, world axes

  void update() override;

  static void describe(Declaration<Movement>& d);
};

}  // namespace cr
