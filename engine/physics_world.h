#pragma once
// The physics world behind the RigidBody and Collider contracts, stepped at a fixed length.

#include <optional>

#include "platform/math.h"
#include "platform/object.h"

namespace cr {

class Scene;

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  /// Advances `scene` by one fixed step of `seconds` and delivers its trigger and collision events.
  virtual void step(Scene& scene, double seconds) = 0;
  /// Forgets everything about the scene that is being replaced.
  virtual void sceneReplaced() = 0;
  /// How far along the segment from `from` to `to` (world units) the first solid piece of scenery lies
  /// (a collider with no body; not a trigger volume, car or hero), as a share of the segment, 0..1;
  /// nullopt when the way is clear. Sees the world as the last step left it; a world that keeps no
  /// shapes sees nothing. For views that must not look through walls.
  virtual std::optional<float> sceneryRay(Vec3 /*from*/, Vec3 /*to*/) const { return std::nullopt; }
  /// How far along the way from `from` to `to` (world units) a ball of `radius` metres first touches a
  /// solid collider, as a share of the way, 0..1: scenery and bodies alike (buildings, walls, cars,
  /// people), not trigger volumes, and not the body of `ignore` nor a body under it in the hierarchy.
  /// nullopt when the way is clear. Sees the world as the last step left it; a world that keeps no shapes
  /// sees nothing. For a camera that keeps what it follows in sight.
  virtual std::optional<float> solidSweep(Vec3 /*from*/, Vec3 /*to*/, float /*radius*/,
                                          const GameObject* /*ignore*/) const {
    return std::nullopt;
  }
};

/// Delivers events to every awake component of both objects (an escaping exception is logged).
void sendTriggerEnter(GameObject& a, GameObject& b);
void sendTriggerExit(GameObject& a, GameObject& b);
void sendCollision(GameObject& a, GameObject& b);

}  // namespace cr
