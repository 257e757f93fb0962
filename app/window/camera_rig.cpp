// The gameplay camera: which body it follows, and the smoothed driving and on-foot rigs.

#include "app/window/camera_rig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "engine/physics_world.h"
#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr double kLongestFrame = 0.25;     // seconds: a longer stall smooths as this much
constexpr float kSnapMetres = 25;          // the wanted place this far from the rig: jump, do not glide
constexpr float kBackPerSpeed = 0.06f;     // metres farther back per m/s, up to half the distance
constexpr float kLookAheadSeconds = 0.4f;  // looks where the car will be this much later, up to the distance
constexpr float kMinReach = 0.4f;          // metres: a rig nearer the pivot than this looks for no walls
constexpr float kComfortReach = 1.5f;      // metres: with less room than this the rig swings round a wall
constexpr float kSwingRate = 4;            // 1/s: how fast it swings round then
constexpr float kWalkingInput = 0.05f;     // on foot: a move input this long walks (the hero's dead zone)
constexpr float kWalkAwayTurnRate = 2;     // 1/s: on foot, how fast the rig turns behind a hero walking away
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
/// `v` turned round the vertical by `radians` (positive from +z toward +x, as the yaw turns).
Vec3 turnedBy(Vec3 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}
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

void CameraRig::turn(const CameraTurn& turn, Mode mode, float facing, bool heldBack, float seconds) {
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  if (turn.any()) {
    sinceTurn_ = 0;
    if (mode == Mode::Driving) {
      lookYaw_ = wrapped(lookYaw_ + finite(turn.yawRadians));
    } else {
      yaw_ = wrapped(yaw_ + finite(turn.yawRadians));
      turned_ = true;
    }
    lookPitch_ += finite(turn.pitchRadians);
    return;
  }
  sinceTurn_ += seconds;
  if (sinceTurn_ < kReturnAfterSeconds) return;
  const float k = 1 - std::exp(-kReturnRate * seconds);
  lookPitch_ -= lookPitch_ * k;
  lookYaw_ -= lookYaw_ * k;
  if (mode == Mode::OnFoot && turned_ && !heldBack) {
    const float behind = wrapped(facing - yaw_);
    yaw_ = wrapped(yaw_ + behind * k);
    if (std::abs(behind) < 0.01f) turned_ = false;
  }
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
  // How far out along `way` (from the pivot) the camera may stand, metres.
  auto roomAlong = [&](Vec3 way) {
    const float length = glm::length(way);
    const std::optional<float> hit = frame.solids(pivot, pivot + way, kCameraRadius, &body);
    return hit ? std::clamp(*hit * length - kWallGap, 0.0f, length) : length;
  };
  // On foot: where the hero is asked to walk (world axes), and whether that is away from the rig.
  Vec3 walk{0, 0, 0};
  if (const CharacterController* c = driving ? nullptr : body.getComponent<CharacterController>())
    if (std::isfinite(c->moveInput.x) && std::isfinite(c->moveInput.z))
      walk = {c->moveInput.x, 0, c->moveInput.z};
  const bool walking = glm::length(walk) > kWalkingInput;
  const bool away = walking && std::abs(wrapped(yawOf(walk / glm::length(walk)) - yaw_)) <= kAheadRadians;

  // The body followed last is gone: its scene was replaced (scripts never destroy objects), and the
  // new scene's view starts at its place, even where the old one's stood close by.
  bool snap = !placed_ || (target_.wasAssigned() && !target_.get());
  if (!snap) {
    if (mode != mode_) {  // out of the car or into it: the player's turn becomes the rig's own heading
      yaw_ = wrapped(yaw_ + lookYaw_);
      lookYaw_ = 0;
    }
    if (driving)
      yaw_ += wrapped(facing - yaw_) * k;  // turns with the car
    else if (away)
      yaw_ = wrapped(yaw_ + wrapped(facing - yaw_) * (1 - std::exp(-kWalkAwayTurnRate * seconds)));
    turn(frame.turn, mode, facing, walking && !away, seconds);
    // The player's turn swings the smoothed place round the pivot with it, rather than cutting across;
    // one that would push the rig into a wall it is close to stops there.
    if (const float by = frame.turn.yawRadians; std::isfinite(by) && by != 0) {
      const Vec3 before = position_ - pivot, after = turnedBy(before, by);
      const float wanted = std::min(kComfortReach, glm::length(after));
      float now = 0;
      if (frame.solids && (now = roomAlong(after)) < wanted && now < roomAlong(before)) {
        if (driving)
          lookYaw_ = wrapped(lookYaw_ - by);
        else
          yaw_ = wrapped(yaw_ - by);
      } else {
        position_ = pivot + after;
      }
    }
  }
  const float rise = s.height - s.lookHeight;
  const float radius = std::hypot(back, rise);
  const float usual = std::atan2(rise, back);  // radians above the pivot's level, with no raise
  lookPitch_ =
      std::clamp(lookPitch_, std::min(kMinElevation, usual) - usual, std::max(kMaxElevation, usual) - usual);
  auto wantedPlace = [&] {
    const float elevation = usual + lookPitch_;
    return pivot - headingOf(heading()) * (radius * std::cos(elevation)) +
           kUp * (radius * std::sin(elevation));
  };
  Vec3 wanted = wantedPlace();
  if (!snap && distance(wanted, position_) > kSnapMetres) snap = true;
  if (snap) {
    yaw_ = facing;
    lookYaw_ = lookPitch_ = 0;
    turned_ = false;
    sinceTurn_ = kReturnAfterSeconds;
    wanted = wantedPlace();
    position_ = wanted;
  } else {
    position_ += (wanted - position_) * k;
  }

  // Anything solid between the pivot and the rig: in front of it at once, back out as smoothly as it
  // follows.
  const Vec3 out = position_ - pivot;
  const float full = glm::length(out);
  const Vec3 outward = full > 1e-4f ? out / full : -headingOf(heading());
  float limit = full;
  if (frame.solids && full > kMinReach) {
    limit = roomAlong(out);
    // Squeezed (the body against a wall the rig looks into): it swings round to the nearest heading
    // with room enough, as if slid along the wall.
    if (limit < std::min(kComfortReach, full) && !snap) {
      float best = limit, swing = 0;
      for (const float degrees :
           {30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f, 120.0f, -120.0f, 150.0f, -150.0f}) {
        const float r = roomAlong(turnedBy(out, glm::radians(degrees)));
        if (r > best + 0.25f) {
          best = r;
          swing = glm::radians(degrees);
        }
        if (r >= std::min(kComfortReach, full)) break;
      }
      const float by = swing * (1 - std::exp(-kSwingRate * seconds));
      if (driving)
        lookYaw_ = wrapped(lookYaw_ + by);
      else
        yaw_ = wrapped(yaw_ + by);
      position_ = pivot + turnedBy(out, by);
    }
  }
  reach_ = snap || reach_ > limit ? limit : reach_ + (limit - reach_) * k;

  CameraView view;
  view.position = pivot + outward * reach_;
  // Looking ahead of the car along its way, less as the player turns the rig off its back.
  const float ahead =
      driving ? std::min(speed * kLookAheadSeconds, s.distance) * std::max(0.0f, std::cos(lookYaw_)) : 0;
  view.rotation = lookAlong(pivot + headingOf(yaw_) * ahead - view.position, headingOf(heading()));
  // Close in (a wall pulled it there), the feet may fall out below: looking between them and the pivot
  // keeps the whole figure in sight, and looking at the feet keeps them at least.
  if (!inView(view, at, frame.aspect))
    view.rotation = lookAlong((at + pivot) * 0.5f - view.position, headingOf(heading()));
  if (!inView(view, at, frame.aspect)) view.rotation = lookAlong(at - view.position, headingOf(heading()));

  placed_ = true;
  target_ = &body;
  mode_ = mode;
  return view;
}

SolidSweep solidSweepOf(const PhysicsWorld* physics) {
  if (!physics) return {};
  return [physics](Vec3 from, Vec3 to, float radius, const GameObject* ignore) {
    return physics->solidSweep(from, to, radius, ignore);
  };
}

}  // namespace cr
