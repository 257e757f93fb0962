#pragma once
// The physics world behind the RigidBody and Collider contracts, stepped at a fixed length.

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
};

/// Delivers events to every awake component of both objects (an escaping exception is logged).
void sendTriggerEnter(GameObject& a, GameObject& b);
void sendTriggerExit(GameObject& a, GameObject& b);
void sendCollision(GameObject& a, GameObject& b);

}  // namespace cr
