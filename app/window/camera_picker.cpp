// The camera choice of each frame.

#include "app/window/camera_picker.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "app/window/frame_view.h"
#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

/// A view that follows `target` from behind and above.
CameraView chase(const Transform& target, float back, float height) {
  CameraView view;
  Vec3 forward = target.forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-3f) forward = kForward;
  forward = glm::normalize(forward);
  view.position = target.position() - forward * back + Vec3{0, height, 0};
  const Vec3 look = glm::normalize(target.position() + Vec3{0, 1, 0} - view.position);
  view.rotation = glm::quatLookAtLH(look, kUp);
  return view;
}

}  // namespace

CameraView CameraPicker::pick(const FrameView& game, const CameraFrame& frame) {
  ++calls_;
  if (scene_ != game.scene) {
    active_.clear();
    scene_ = game.scene;
    rig_.reset();
    last_.reset();
  }
  const DirectorView& director = game.director;
  // Cameras active now, in hierarchy order (the gameplay scene's own cameras are the rig's business).
  std::vector<GameObject*> now;
  for (GameObject* o : game.cameras)
    if (!(director && director.isGameplayCamera(*o))) now.push_back(o);
  std::erase_if(active_, [&](const Seen& s) {
    GameObject* o = s.object.get();
    return !o || std::find(now.begin(), now.end(), o) == now.end();
  });
  for (GameObject* o : now) {
    const bool known =
        std::any_of(active_.begin(), active_.end(), [&](const Seen& s) { return s.object.get() == o; });
    if (!known) active_.push_back({Ref<GameObject>(o), calls_});
  }
  GameObject* best = nullptr;
  uint64_t bestSince = 0;
  for (GameObject* o : now) {  // hierarchy order: the first of the newest wins ties
    for (const Seen& s : active_)
      if (s.object.get() == o && (!best || s.since > bestSince)) {
        best = o;
        bestSince = s.since;
      }
  }
  if (best) {
    CameraView view;
    view.position = best->transform().position();
    view.rotation = best->transform().rotation();
    view.cameraName = best->name();
    rig_.reset();  // back in play, the gameplay camera starts at its place
    if (director) last_ = view;
    return view;
  }
  if (director) {
    if (std::optional<CameraView> view = rig_.view(game, frame)) last_ = *view;
    if (last_) return *last_;
  }
  if (game.lists) {
    for (const VehicleController* car : game.lists->vehicles)
      if (car->isActiveAndEnabled()) return chase(car->transform(), 8, 3.5f);
    for (const CharacterController* hero : game.lists->characters)
      if (hero->isActiveAndEnabled()) return chase(hero->transform(), 4, 2.2f);
  }
  CameraView overview;
  overview.rotation = glm::quatLookAtLH(glm::normalize(-overview.position), kUp);
  return overview;
}

bool inView(const CameraView& view, Vec3 point, float aspect) {
  // Into the camera's own axes: x right, y up, z forward.
  const Vec3 local = glm::inverse(view.rotation) * (point - view.position);
  if (local.z <= 0.1f || local.z > 2000.0f) return false;
  const float tanHalf = std::tan(glm::radians(view.fovDegrees) / 2);
  return std::abs(local.y) <= local.z * tanHalf && std::abs(local.x) <= local.z * tanHalf * aspect;
}

}  // namespace cr
