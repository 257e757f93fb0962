#pragma once
// A physics world without dynamics: each step it tests trigger volumes and solid colliders for overlap
// (as axis-aligned boxes) and reports enter, leave and collision-begin events. Serves headless scenes
// and tests that need no simulation.
//
// Pairs count only where at least one side's object (or an ancestor) carries a RigidBody. A pair whose
// collider is switched off, disabled or destroyed is forgotten without a leave event.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics_world.h"
#include "platform/physics.h"

namespace cr {

class OverlapPhysics final : public PhysicsWorld {
 public:
  void step(Scene& scene, double seconds) override;
  void sceneReplaced() override {
    triggers_.clear();
    contacts_.clear();
    colliders_.clear();
    cachedScene_ = nullptr;
  }

 private:
  using Key = std::pair<uint64_t, uint64_t>;  // collider handles, smaller first
  std::set<Key> triggers_;
  std::set<Key> contacts_;
  // Every collider of the scene, rebuilt only when the scene's contents change.
  std::vector<Ref<Collider>> colliders_;
  const Scene* cachedScene_ = nullptr;
  uint64_t cachedVersion_ = 0;
};

}  // namespace cr
