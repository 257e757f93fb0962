#include "app/window/look/person_model.h"

#include "platform/render.h"

namespace cr::look {

bool PersonLooks::known(std::string_view model) {
  return model == "person:hero" || model == "person:gangster" || model == "person:waiter" ||
         model == "person:dancer" || model == "person:lady" || model == "person:pedestrian";
}

bool PersonLooks::append(const Renderer& renderer, const glm::mat4& world, const LookFrame&, Parts& out) {
  if (!known(renderer.model)) return false;
  Part body;
  body.shape = Shape::Capsule;
  body.transform = world;
  body.color = renderer.material ? renderer.material->mainColor : Color{};
  out.push_back(body);
  return true;
}

}  // namespace cr::look
