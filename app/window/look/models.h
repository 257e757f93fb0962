#pragma once
// Models the renderer draws in place of a Renderer's shape, chosen by its `model` field in scene data:
// "car:<kind>" (car_model.h) and "person:<kind>" (person_model.h). Scripts never read the field.

#include <string_view>

#include "app/window/look/car_model.h"
#include "app/window/look/part.h"
#include "app/window/look/person_model.h"

namespace cr {
class Renderer;
}

namespace cr::look {

class Models {
 public:
  /// When `renderer.model` names a model, appends its parts in world space, placed by `world` (the world
  /// matrix of the renderer's object, scale included), and returns true; otherwise returns false and the
  /// renderer draws its shape. Call once per drawn frame per renderer: models keep their motion (wheels
  /// turned, steps taken) from frame to frame.
  bool append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out);

  /// Whether `model` is "" or a name append() draws.
  static bool known(std::string_view model);

 private:
  CarLooks cars_;
  PersonLooks people_;
};

}  // namespace cr::look
