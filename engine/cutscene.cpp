/*
 * Runs two timed parts of a cutscene: a transform moved through a list of points, and caption
 * lines shown at set times. Both reset their clock when enabled, advance it by the scaled frame
 * time, and derive what to show from the elapsed time alone.
 */
#include "platform/cutscene.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "platform/ui.h"

namespace cr {

void CameraPath::describe(Declaration<CameraPath>& d) {
  d.optional("points", &CameraPath::points)
      .optional("lookAt", &CameraPath::lookAt)
      .field("length", &CameraPath::length);
}

void CameraPath::onEnable() {
  elapsed_ = 0;
  place();
}

void CameraPath::update() {
  // The clock stops at length, so the path holds its last point; a negative length counts as 0.
  elapsed_ = std::min<double>(elapsed_ + time().deltaTime(), std::max(length, 0.0f));
  place();
}

void CameraPath::place() {
  std::vector<const Transform*> route;
  for (const Ref<Transform>& p : points)
    if (const Transform* t = p.get()) route.push_back(t);
  if (route.empty()) return;
  const double f = length > 0 ? std::clamp(elapsed_ / length, 0.0, 1.0) : 1.0;
  // Every leg takes equal time whatever its distance, and missing points are left out of the
  // count. With 4 points, length 6 and 3 s elapsed, along is 1.5: halfway from the second point to
  // the third.
  const double along = f * static_cast<double>(route.size() - 1);
  const size_t i = std::min(static_cast<size_t>(along), route.size() - 1);
  const size_t j = std::min(i + 1, route.size() - 1);
  const float k = static_cast<float>(along - static_cast<double>(i));
  const Vec3 here = route[i]->position() + (route[j]->position() - route[i]->position()) * k;
  transform().setPosition(here);
  if (const Transform* target = lookAt.get()) {
    const Vec3 look = target->position() - here;
    if (glm::length(look) > 1e-4f)
      transform().setRotation(glm::quatLookAt(-glm::normalize(look), kUp));  // +z towards it
  } else {
    transform().setRotation(glm::slerp(route[i]->rotation(), route[j]->rotation(), k));
  }
}

void Captions::describe(Declaration<Captions>& d) {
  d.field("lines", &Captions::lines).field("times", &Captions::times).field("length", &Captions::length);
}

void Captions::onEnable() {
  elapsed_ = 0;
  // show() yields -1 or a line index, so -2 matches neither and forces a write.
  current_ = -2;  // whatever the text held, it is rewritten
  show();
}

void Captions::onDisable() {
  current_ = -1;
  if (UIText* text = gameObject().getComponent<UIText>()) text->text.clear();
}

void Captions::update() {
  elapsed_ += time().deltaTime();
  show();
}

void Captions::show() {
  int line = -1;
  if (elapsed_ <= length)
    for (size_t k = 0; k < lines.size() && k < times.size(); ++k)
      if (elapsed_ >= times[k]) line = static_cast<int>(k);
  if (line == current_) return;
  current_ = line;
  if (UIText* text = gameObject().getComponent<UIText>())
    text->text = line < 0 ? std::string() : lines[static_cast<size_t>(line)];
}

}  // namespace cr
