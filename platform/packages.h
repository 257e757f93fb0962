#pragma once
// Interfaces of the packages the game drives: the vehicle controller, the on-foot character controller,
// the city traffic system and the path follower. The engine implements their behaviour. Lengths are
// metres, speeds metres per second of scaled time unless a name says km/h.
//
// Index: VehicleController (a car's input and speed) · CharacterController (the hero on foot) ·
// RoadLane, TrafficSystem (city traffic) · PursuitDriver (a car that hunts another) · FollowCamera (the
// chase view) · PathFollower (routes)

#include <memory>
#include <vector>

#include "platform/declare.h"

namespace cr {

// --- VehicleController -----------------------------------------------------------------------------

/// A drivable car. The driving model reads its input through the global mobile input mode
/// (Runtime::vehicles()).
class VehicleController final : public Component {
  CR_COMPONENT(VehicleController)
 public:
  /// Engine-sound volumes at full throttle and at idle, 0..1.
  float maxEngineSoundVolume = 1;
  float idleEngineSoundVolume = 0.5f;
  float maxSpeedKmh = 120;  // km/h: the engine stops pushing beyond it (in reverse, beyond 25 km/h)

  /// Current speed in km/h (may be NaN if a simulation blew up: readers must cope).
  float currentSpeedKmh() const { return speedKmh_; }
  /// Set by the driving model, or by tests.
  void setCurrentSpeedKmh(float kmh) { speedKmh_ = kmh; }

  /// Driving input, read by the driving model at each physics step: throttle -1..1 (negative
  /// reverses), steering -1..1 (positive to the right), brake 0..1 (a negative brake counts as none).
  float throttle = 0, steering = 0, brake = 0;
  bool handbrake = false;
  /// The driver asks for the car to be put back on its wheels on the nearest road lane (the R key). The
  /// physics does it at its next step, unless it put this car right less than 3 s before, and clears it.
  bool putRight = false;

  static void describe(Declaration<VehicleController>& d);

 private:
  float speedKmh_ = 0;
};

// --- CharacterController ---------------------------------------------------------------------------

/// The on-foot hero's controller. The game only switches its objects on and off and places its
/// transform; movement comes from the on-foot input.
class CharacterController final : public Component {
  CR_COMPONENT(CharacterController)
 public:
  float walkSpeed = 2;      // metres per second
  float runSpeed = 6;       // metres per second, while `run`
  Vec3 moveInput{0, 0, 0};  // world x and z, -1..1 (its length, at most 1, is the share of the speed)
  bool run = false;
  static void describe(Declaration<CharacterController>& d);
};

// --- RoadLane, TrafficSystem -----------------------------------------------------------------------

namespace detail {
struct TrafficState;
}

/// A lane of road that traffic drives: its points in order, then back to the first when `loop`.
class RoadLane final : public Component {
  CR_COMPONENT(RoadLane)
 public:
  RefArray<Transform> points;
  float speed = 12;  // cruising speed, metres per second
  bool loop = false;
  static void describe(Declaration<RoadLane>& d);
};

/// City traffic managed around a player transform: cars on the scene's road lanes, spawned between
/// `minSpawnDistance` and `radius` of the player, removed beyond `radius`, at most `budget` at once;
/// each keeps its lane and slows behind what is in front of it, gives way where two would wait on each
/// other, goes round a car that stands in its lane for good and knocks the hero aside rather than carry
/// him. With no player nothing moves or spawns.
class TrafficSystem final : public Component {
  CR_COMPONENT(TrafficSystem)
 public:
  /// The vehicle (or hero) around which traffic is spawned and removed.
  Ref<Transform> player;
  int budget = 24;              // cars at most
  float radius = 150;           // metres
  float minSpawnDistance = 40;  // cars appear no nearer to the player than this, metres
  /// The traffic cars alive now.
  std::vector<GameObject*> cars() const;

  void update() override;
  static void describe(Declaration<TrafficSystem>& d);

 private:
  std::shared_ptr<detail::TrafficState> state_;
};

// --- PursuitDriver ---------------------------------------------------------------------------------

namespace detail {
struct PursuitState;
}

/// A car that hunts another through the city on its own VehicleController, with the physics every car
/// has: each frame it picks where to head and sets its pedal, brake and steering for it. It drives
/// straight at `target` when no solid scenery stands between them, else along the road lanes towards
/// it, cutting across wherever the way is clear of scenery by `clearance`; it slows for the turns ahead
/// and backs out when it stands wedged. Valid on an object with a VehicleController; it drives only
/// while on, sets off `startDelay` seconds after it comes on, and does nothing while time stands still.
class PursuitDriver final : public Component {
  CR_COMPONENT(PursuitDriver)
 public:
  Ref<Transform> target;    // the car it hunts
  float cruiseKmh = 110;    // km/h on a clear way (the car's own maxSpeedKmh still caps it)
  float cornerKmh = 40;     // km/h through a right-angle turn
  float startDelay = 1.5f;  // seconds of scaled time after it comes on before it moves
  float clearance = 2.2f;   // metres kept from scenery, the car's half-width included
  float maxThrottle = 1;    // 0..1: how hard it presses the pedal at most

  /// The point it heads for now, world metres (its own position before it first drives).
  Vec3 aim() const;
  /// Whether it last saw `target` with nothing solid between them.
  bool seesTarget() const;

  void onEnable() override;
  void update() override;
  static void describe(Declaration<PursuitDriver>& d);

 private:
  std::shared_ptr<detail::PursuitState> state_;
};

// --- FollowCamera ----------------------------------------------------------------------------------

/// A camera rig that follows a vehicle or the hero: each frame it stands `distance` behind and `height`
/// above the first of `targets` that is active in the hierarchy, looking at a point `lookHeight` above
/// it. With none active it stays where it is.
class FollowCamera final : public Component {
  CR_COMPONENT(FollowCamera)
 public:
  RefArray<Transform> targets;
  float distance = 8;    // metres behind the target
  float height = 3.5f;   // metres above it
  float lookHeight = 1;  // the point looked at, metres above the target's origin
  /// How fast it catches up, 1/s of unscaled time (it keeps moving while the game is paused); 0 snaps
  /// to the place at once.
  float follow = 6;

  void update() override;
  static void describe(Declaration<FollowCamera>& d);
};

// --- PathFollower ----------------------------------------------------------------------------------

/// Moves its object along a route of markers, once enabled, at `speed`.
class PathFollower final : public Component {
  CR_COMPONENT(PathFollower)
 public:
  RefArray<Transform> route;
  float speed = 1.5f;  // metres per second (scaled time)
  bool loop = false;
  /// Index of the marker it heads for; route.size() once the route is done.
  size_t nextMarker() const { return next_; }

  void update() override;
  static void describe(Declaration<PathFollower>& d);

 private:
  size_t next_ = 0;
};

}  // namespace cr
