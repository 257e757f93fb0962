#pragma once
// The on-foot hero's movement: an upright capsule body (Bullet) driven by its CharacterController. Each
// physics step the capsule takes the walk or run speed in the direction of the move input, keeps
// whatever gravity gives it vertically (so it stays on the ground and is stopped by solid boxes), and
// turns to face where it walks. Created and owned by the physics world while the hero is in it.
//
// The move input is read in world axes: x along +x, z along +z. A camera-relative front end turns its
// stick into world axes before writing it. Steps are fixed lengths of scaled time.

#include "platform/math.h"

class btRigidBody;

namespace cr {

class CharacterController;

struct HeroTuning {
  float turnDegreesPerSecond = 720;  // degrees per second of scaled time
  float deadZone = 0.05f;            // input length under which the hero stands; 1 is full speed
  float radius = 0.3f;               // capsule used when the hero has no enabled solid collider, metres
  float height = 1.8f;               // that capsule's height end to end, caps included, metres
  float mass = 70;                   // kilograms, when the hero has no rigid body
};

class HeroModel {
 public:
  /// Makes `body` an upright capsule that only the model turns, without friction against walls.
  explicit HeroModel(btRigidBody& body, HeroTuning tuning = {});
  HeroModel(const HeroModel&) = delete;
  HeroModel& operator=(const HeroModel&) = delete;

  /// Sets the body's horizontal velocity and facing from the controller for a step of `seconds` (scaled).
  void beforeStep(const CharacterController& input, float seconds);
  /// Stops walking (a switched-off controller): no horizontal velocity, gravity still acts.
  void stand();

  /// Horizontal speed the model asked for in the last step, metres per second.
  float requestedSpeed() const { return requestedSpeed_; }
  const HeroTuning& tuning() const { return tuning_; }

 private:
  btRigidBody& body_;
  HeroTuning tuning_;
  float requestedSpeed_ = 0;
};

}  // namespace cr
