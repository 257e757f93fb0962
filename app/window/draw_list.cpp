// The renderers to draw this frame, each placed by its world matrix.

#include "app/window/draw_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render.h"
#include "platform/scene.h"

namespace cr {

const glm::mat4& DrawListBuilder::worldOf(const Transform& t) {
  const size_t slot = t.handleIndex();
  if (slot >= stamp_.size()) {
    stamp_.resize(slot + 1, 0);
    world_.resize(slot + 1);
  }
  if (stamp_[slot] == build_) return world_[slot];
  glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
  local = glm::scale(local, t.localScale());
  const Transform* parent = t.parent();
  // The parent's matrix first: resizing above may move the vector, so nothing is held across it.
  const glm::mat4 world = parent ? worldOf(*parent) * local : local;
  stamp_[slot] = build_;
  world_[slot] = world;
  return world_[slot];
}

void DrawListBuilder::build(const std::vector<Renderer*>& renderers, std::vector<DrawItem>& out) {
  out.clear();
  if (++build_ == 0) {  // the stamps wrapped round: none may read as this build's
    std::fill(stamp_.begin(), stamp_.end(), 0);
    build_ = 1;
  }
  for (const Renderer* r : renderers)
    if (r->enabled() && r->material && r->gameObject().activeInHierarchy())
      out.push_back({r, worldOf(r->transform())});
}

}  // namespace cr
