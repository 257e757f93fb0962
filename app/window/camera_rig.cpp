// The gameplay camera: which body it follows, and the smoothed driving and on-foot rigs.

#include "app/window/camera_rig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr double kLongestFrame = 0.25;     // seconds: a longer stall smooths as this much
constexpr float kSnapMetres = 25;          // the wanted place this far from the rig: jump, do not glide
constexpr float kBackPerSpeed = 0.06f;     // metres farther back per m/s, up to half the distance
constexpr float kLookAheadSeconds = 0.4f;  // looks where the car will be this much later, up to the distance
constexpr float kWallGap = 0.3f;           // metres kept between the camera and scenery in the way
constexpr float kMinReach = 0.8f;          // metres from the pivot the camera never comes nearer than
constexpr float kMetresPerSecondPerKmh = 1 / 3.6f;

constexpr FollowSettings kDrivingDefaults{8, 3.5f, 1, 6};
constexpr FollowSettings kOnFootDefaults{4.5f, 2.2f, 1.4f, 6};

/// `v` flattened to the ground and made unit length; `fallback` when it has no horizontal part.
Vec3 flat(Vec3 v, Vec3 fallback) {
  v.y = 0;
  const float length = glm::length(v);
  return length > 1e-4f ? v / length : fallback;
}
float yawOf(Vec3 flatDirection) { return std::atan2(flatDirection.x, flatDirection.z); }
Vec3 headingOf(float yaw) { return {std::sin(yaw), 0, std::cos(yaw)}; }
/// The same angle within -pi..pi.
float wrapped(float radians) { return std::remainder(radians, 2 * std::numbers::pi_v<float>); }

/// Looking along `direction` with the world's up (or `level` when the direction is nearly vertical).
Quat lookAlong(Vec3 direction, Vec3 level) {
  const float length = glm::length(direction);
  if (length < 1e-4f) direction = level;
  direction = glm::normalize(direction);
  const Vec3 up = std::abs(glm::dot(direction, kUp)) > 0.999f ? level : kUp;
  return glm::quatLookAtLH(direction, up);
}

FollowSettings settingsOf(const GameObject* camera, FollowSettings fallback) {
  if (camera)
    if (const FollowCamera* f = camera->getComponent<FollowCamera>())
      return {f->distance, f->height, f->lookHeight, f->follow};
  return fallback;
}

GameObject* playerCar(const DirectorView& director) {
  const TrafficSystem* traffic = director.traffic;
  Transform* player = traffic ? traffic->player.get() : nullptr;
  if (!player || !player->gameObject().getComponent<VehicleController>()) return nullptr;
  return &player->gameObject();
}

bool on(const GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

bool isCameraName(std::string_view name) {
  auto endsWith = [name](std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  return endsWith("cam") || endsWith("camera");
}

std::optional<CameraView> CameraRig::view(const FrameView& game, const CameraFrame& frame) {
  const DirectorView& director = game.director;
  const Controlled& now = game.controlled;
  GameObject* body = now.body;
  Mode mode = now.kind == Controlled::Kind::Car ? Mode::Driving : Mode::OnFoot;
  if (!body) {  // the story holds the controls: stay with what the player had, or will have
    if (GameObject* car = playerCar(director); on(target_.get())) {
      body = target_.get();
      mode = mode_;
    } else if (on(car)) {
      body = car;
      mode = Mode::Driving;
    } else if (GameObject* hero = director.hero; on(hero)) {
      body = hero;
      mode = Mode::OnFoot;
    }
  }
  if (!body) {
    target_.reset();
    return std::nullopt;
  }
  const bool driving = mode == Mode::Driving;
  float speed = 0;
  if (const VehicleController* v = body->getComponent<VehicleController>(); driving && v)
    speed = v->currentSpeedKmh() * kMetresPerSecondPerKmh;
  const GameObject* layer = driving ? director.drivingCamera : director.onFootCamera;
  CameraView v =
      follow(*body, mode, settingsOf(layer, driving ? kDrivingDefaults : kOnFootDefaults), speed, frame);
  if (layer) v.cameraName = layer->name();
  return v;
}

CameraView CameraRig::follow(GameObject& body, Mode mode, const FollowSettings& s, float speed,
                             const CameraFrame& frame) {
  const Transform& t = body.transform();
  const Vec3 at = t.position();
  // A frame of no length (or a nonsense one) leaves the rig where it is; a stall smooths as kLongestFrame.
  const auto seconds =
      static_cast<float>(std::isfinite(frame.seconds) ? std::clamp(frame.seconds, 0.0, kLongestFrame) : 0.0);
  const float k = s.follow > 0 ? 1 - std::exp(-s.follow * seconds) : 1;  // share of the way caught up
  const bool driving = mode == Mode::Driving;
  speed = driving && std::isfinite(speed) ? std::max(speed, 0.0f) : 0;
  const float facing = yawOf(flat(t.forward(), kForward));
  const float back = s.distance + std::min(speed * kBackPerSpeed, s.distance * 0.5f);
  const Vec3 pivot = at + kUp * s.lookHeight;

  // The body followed last is gone: its scene was replaced (scripts never destroy objects), and the
  // new scene's view starts at its place, even where the old one's stood close by.
  bool snap = !placed_ || (target_.wasAssigned() && !target_.get());
  if (!snap) {
    if (driving)
      yaw_ += wrapped(facing - yaw_) * k;  // turns with the car
    else
      yaw_ = yawOf(flat(at - position_, headingOf(yaw_)));  // pulled along on its string
  }
  auto wantedPlace = [&] { return at - headingOf(yaw_) * back + kUp * s.height; };
  Vec3 wanted = wantedPlace();
  if (!snap && distance(wanted, position_) > kSnapMetres) snap = true;
  if (snap) {
    yaw_ = facing;
    wanted = wantedPlace();
    position_ = wanted;
  } else {
    position_ += (wanted - position_) * k;
  }

  // Scenery between the pivot and the rig: in front of it at once, back out as smoothly as it follows.
  const Vec3 out = position_ - pivot;
  const float full = glm::length(out);
  const Vec3 outward = full > 1e-4f ? out / full : -headingOf(yaw_);
  float limit = full;
  if (frame.scenery && full > kMinReach)
    if (const std::optional<float> hit = frame.scenery(pivot, position_))
      limit = std::clamp(*hit * full - kWallGap, kMinReach, full);
  reach_ = snap || reach_ > limit ? limit : reach_ + (limit - reach_) * k;

  CameraView view;
  view.position = pivot + outward * reach_;
  const float ahead = driving ? std::min(speed * kLookAheadSeconds, s.distance) : 0;
  view.rotation = lookAlong(pivot + headingOf(yaw_) * ahead - view.position, headingOf(yaw_));
  if (!inView(view, at, frame.aspect)) view.rotation = lookAlong(at - view.position, headingOf(yaw_));

  placed_ = true;
  target_ = &body;
  mode_ = mode;
  return view;
}

}  // namespace cr
