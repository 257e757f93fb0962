// The walk over the scene that lists what the 3-D view draws.

#include "app/window/draw_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include "director/Gamplay.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"

namespace cr {
namespace {

void walk(GameObject& o, const glm::mat4& parent, std::vector<DrawItem>& out) {
  if (!o.activeSelf()) return;
  const Transform& t = o.transform();
  glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
  local = glm::scale(local, t.localScale());
  const glm::mat4 world = parent * local;
  for (Renderer* r : o.getComponents<Renderer>())
    if (r->enabled() && r->material) out.push_back({r, world});
  for (Transform* c : t.children()) walk(c->gameObject(), world, out);
}

}  // namespace

void collectDrawItems(Scene& scene, std::vector<DrawItem>& out) {
  out.clear();
  for (GameObject* root : scene.roots()) walk(*root, glm::mat4(1.0f), out);
}

gfx::TimeOfDay sceneTimeOfDay(const Scene& scene) {
  const Gamplay* director = Gamplay::instance.get();
  if (director && &director->gameObject().scene() == &scene)
    return gfx::timeOfDayForLevel(Level_Selection::LevelNO);
  return gfx::TimeOfDay::Midday;
}

}  // namespace cr
