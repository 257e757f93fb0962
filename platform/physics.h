#pragma once
// Physics contracts: rigid bodies and colliders. A physics world (built-in overlap test or the real
// simulation) reads them each fixed step and reports trigger enter/leave and collision events to every
// awake component of both objects involved. Lengths are metres; the world steps in scaled time, so
// "per second" below means per second of scaled time.
//
// Index: RigidBody (mass, damping, velocity, script moves) · Collider (trigger or solid; box, sphere,
// capsule)

#include "platform/declare.h"

namespace cr {

// --- RigidBody -------------------------------------------------------------------------------------

/// Read by the simulated world each fixed step (the built-in overlap test reads only that it is there).
class RigidBody final : public Component {
  CR_COMPONENT(RigidBody)
 public:
  float mass = 1;  // kilograms
  /// Linear and angular damping, 1/s: each step of `dt` seconds the body's velocity (angular velocity)
  /// is divided by 1 + drag·dt (1 + angularDrag·dt); 0 leaves it undamped.
  float drag = 0;
  float angularDrag = 0.05f;
  bool isKinematic = false;  // moved by scripts and animation only, not by forces (never on the hero)
  bool useGravity = true;
  /// Scene data for bodies a script walks along their facing (pedestrians): contacts never turn the
  /// body (freezeRotation) or move it (freezePosition); it still meets what it touches, and goes only
  /// where a script puts it.
  bool freezeRotation = false;
  bool freezePosition = false;
  Vec3 velocity{0, 0, 0};  // metres per second, world axes; a dynamic body's is written back each step

  /// Moves the body (and its object) to a world position (metres) / rotation at once; the simulation
  /// teleports its body there at its next step.
  void movePosition(Vec3 p);
  void moveRotation(Quat q);
  /// Counts script moves, so a simulation knows to teleport its body.
  uint64_t moves() const { return moves_; }

  static void describe(Declaration<RigidBody>& d);

 private:
  uint64_t moves_ = 0;
};

// --- Collider --------------------------------------------------------------------------------------

enum class ColliderShape { Box, Sphere, Capsule };

/// A solid collider or, with isTrigger, a trigger volume. Sizes and `center` are metres in the object's
/// own axes, before its transform's scale (lossyScale) applies.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  virtual ColliderShape shape() const = 0;
  /// Half extents of the collider's box in metres, axis-aligned in world axes (for overlap tests).
  Vec3 worldHalfExtents() const;
  Vec3 worldCenter() const;

  // Tell the scene that the set of colliders taking part changed.
  void onEnable() override;
  void onDisable() override;
};

class BoxCollider final : public Collider {
  CR_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};  // full edge lengths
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
  float height = 2;  // end to end, along the object's up axis, the caps included
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  static void describe(Declaration<CapsuleCollider>& d);
};

}  // namespace cr
