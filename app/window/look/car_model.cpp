#include "app/window/look/car_model.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace cr::look {

bool CarLooks::known(std::string_view model) {
  return model == "car:gang" || model == "car:boss" || model == "car:chase" || model == "car:police" ||
         model == "car:traffic";
}

bool CarLooks::append(const Renderer& renderer, const glm::mat4& world, const LookFrame&, Parts& out) {
  if (!known(renderer.model)) return false;
  Vec3 size{1.8f, 1.4f, 4.2f}, centre{0, 0, 0};
  if (const auto* box = renderer.gameObject().getComponent<BoxCollider>()) {
    size = box->size;
    centre = box->center;
  }
  const Color paint = renderer.material ? renderer.material->mainColor : Color{};
  Part body;
  body.transform = world * glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
  body.color = paint;
  out.push_back(body);
  return true;
}

}  // namespace cr::look
