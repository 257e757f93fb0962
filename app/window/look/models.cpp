/*
 * Passes a renderer to the car or person builder by its model name's prefix.
 */
#include "app/window/look/models.h"

#include "platform/render.h"

namespace cr::look {

bool Models::append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out) {
  const std::string_view model = renderer.model;
  // An unknown kind, say "car:bus", also ends here: cars_ adds nothing and returns false.
  if (model.starts_with("car:")) return cars_.append(renderer, world, frame, out);
  if (model.starts_with("person:")) return people_.append(renderer, world, frame, out);
  return false;
}

bool Models::known(std::string_view model) {
  return model.empty() || CarLooks::known(model) || PersonLooks::known(model);
}

}  // namespace cr::look
