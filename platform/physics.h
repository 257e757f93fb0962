#pragma once
// Physics contracts: rigid bodies and colliders. A physics world (built-in overlap test or the real
// simulation) reads them each fixed step and reports trigger enter/leave and collision events to every
// awake component of both objects involved.

#include "platform/declare.h"

namespace cr {

class RigidBody final : public Component {
  CR_COMPONENT(RigidBody)
 public:
  float mass = 1;  // kilograms
  float drag = 0;  // linear damping, 1/s
  float angularDrag = 0.05f;
  bool isKinematic = false;  // moved by scripts and animation only, not by forces
  bool useGravity = true;
  Vec3 velocity{0, 0, 0};  // world units per second

  /// Moves the body (and its object) to a world position / rotation at once.
  void movePosition(Vec3 p);
  void moveRotation(Quat q);
  /// Counts script moves, so a simulation knows to teleport its body.
  uint64_t moves() const { return moves_; }

  static void describe(Declaration<RigidBody>& d);

 private:
  uint64_t moves_ = 0;
};

enum class ColliderShape { Box, Sphere, Capsule };

/// A solid collider or, with isTrigger, a trigger volume. Sizes are in the object's own units
/// (scaled by its transform).
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  virtual ColliderShape shape() const = 0;
  /// Half extents of the collider's box in world units, axis-aligned (for overlap tests).
  Vec3 worldHalfExtents() const;
  Vec3 worldCenter() const;

  // Tell the scene that the set of colliders taking part changed.
  void onEnable() override;
  void onDisable() override;
};

class BoxCollider final : public Collider {
  CR_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  ColliderShape shape() const override { return ColliderShape::Box; }
  static void describe(Declaration<BoxCollider>& d);
};

class SphereCollider final : public Collider {
  CR_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  static void describe(Declaration<SphereCollider>& d);
};

class CapsuleCollider final : public Collider {
  CR_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;  // end to end, along the object's up axis
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  static void describe(Declaration<CapsuleCollider>& d);
};

}  // namespace cr
