#pragma once
// The simulated physics world (Bullet): rigid bodies, solid colliders and trigger volumes of the scene,
// stepped at the engine's fixed step, with trigger enter/leave and collision-begin events.
//
// What becomes what:
//   - an object with a RigidBody, VehicleController or CharacterController is a body; its solid
//     colliders, and those of its children that are not bodies themselves, make its shape;
//   - a solid collider with no body above it is static scenery (moved only when a script moves it);
//   - a trigger collider is a volume (a ghost object) that follows its object.
// A car (VehicleController) drives on a raycast vehicle (VehicleModel); the hero (CharacterController)
// walks as a capsule (HeroModel).
//
// Sync with the scene, each step: the RigidBody fields (mass, drag, kinematic flag, gravity, velocity)
// are read; a body whose object a script placed (movePosition/moveRotation, or its transform set)
// is teleported there; kinematic bodies, volumes and scenery follow their transforms. After the step
// moving bodies write their transform and velocity back.
//
// Events: a trigger pair or solid contact counts where at least one side is a body (or hangs under
// one); events go to the body's object (or the collider's own object when it has no body), to every
// awake component of both. A volume pair enters when the shapes first penetrate and leaves when they
// are apart; a contact begins once when two bodies touch and ends when their bounding boxes part. An
// object switched off, a collider disabled or destroyed leaves the world and its pairs are forgotten
// without a leave event. Overlaps are found at the start of a step: a body that a script placed is
// reported in that step, one that the simulation moved in the next.
//
// Fast bodies: a moving body that travels more than half its own thickness in one step is swept along
// its path after the step. It stops just short of the first solid thing it met head on (its contact
// begins in that step and the speed into that surface is taken away), and a volume it passed right
// through, inside it at neither end of the step, gets its enter and leave together in the next step.
// Placements by scripts are jumps, never swept.
//
// Falls: a moving body with a shape that ends a step more than 20 m below the lowest point of the
// scene's road lanes (RoadLane) has gone through or off the ground. It is put back on the nearest lane,
// 1 m above it, level, facing along the lane and at rest, with one warning line in the log. A scene
// without road lanes leaves its bodies to fall.

#include <cstddef>
#include <memory>

#include "engine/physics_world.h"

namespace cr {

class VehicleModel;
class HeroModel;

class BulletPhysics final : public PhysicsWorld {
 public:
  BulletPhysics();
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  void step(Scene& scene, double seconds) override;
  void sceneReplaced() override;
  std::optional<float> sceneryRay(Vec3 from, Vec3 to) const override;
  std::optional<float> solidSweep(Vec3 from, Vec3 to, float radius, const GameObject* ignore) const override;

  /// Collision objects now in the simulation: bodies, scenery colliders and volumes.
  size_t objectsInWorld() const;
  /// The driving model of the car `car`, or the walking model of the hero `hero`, while in the world.
  VehicleModel* vehicleOf(const GameObject& car) const;
  HeroModel* heroOf(const GameObject& hero) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cr
