// The simulated physics world's public face: one step's jobs in order, the view queries, the models.

#include "engine/bullet_physics.h"

#include <cmath>

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

BulletPhysics::Impl::Impl() {
  world.setGravity(btVector3(0, -kGravity, 0));
  world.setForceUpdateAllAabbs(false);  // scenery boxes are updated when moved, not every step
  // Bullet fills each ghost object's own pair list through this callback; without it
  // overlappingVolumes would find no candidates.
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
}

BulletPhysics::Impl::~Impl() { clear(); }

// Entries leave the world before they are destroyed, because Bullet keeps plain pointers to their
// collision objects. The pair sets are emptied without sending any leave events.
void BulletPhysics::Impl::clear() {
  for (auto& e : entries) leaveWorld(*e);
  entries.clear();
  bySource.clear();
  volumePairs.clear();
  contactPairs.clear();
  crossings.clear();
  sweptHits.clear();
  bodies.clear();
  volumes.clear();
  watchers.clear();
  lanes.clear();
  fallenBelow = -std::numeric_limits<float>::infinity();
  // Makes the next syncIn go through every entry instead of just the bodies and the transforms
  // that moved.
  readAllNext = true;
  scene = nullptr;
}

void BulletPhysics::Impl::step(Scene& s, double seconds) {
  // clear() resets `scene` to null, so the next test also holds for a new scene and rescans it
  // even if its structure version equals the old one.
  if (scene != &s) clear();
  if (scene != &s || version != s.structureVersion()) rescan(s);
  syncIn(s, seconds);
  // Start poses are taken after syncIn, so a script's placement is not part of the path to sweep,
  // and before the simulation moves anything.
  const std::vector<Motion> motions = sweptBodies();
  // Zero substeps makes Bullet advance once by exactly `seconds`, with no time carried over and no
  // interpolated poses.
  world.stepSimulation(static_cast<btScalar>(seconds), 0);
  // Runs before syncOut so that a body stopped on its way is written back at the corrected place.
  std::set<Pair> swept = sweepFastBodies(motions);
  syncOut();
  recoverFallen(s);
  rightCars(s, seconds);
  detectAndDeliver(std::move(swept));
}

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::step(Scene& scene, double seconds) { impl_->step(scene, seconds); }
void BulletPhysics::sceneReplaced() { impl_->clear(); }
size_t BulletPhysics::objectsInWorld() const { return impl_->inWorld; }

std::optional<float> BulletPhysics::sceneryRay(Vec3 from, Vec3 to) const {
  if (distance(from, to) < 1e-4f) return std::nullopt;
  btCollisionWorld::ClosestRayResultCallback hit(toBt(from), toBt(to));
  // Cast as a body that meets only scenery: volumes, cars, the hero and traffic are passed through.
  hit.m_collisionFilterGroup = kBodyGroup;
  hit.m_collisionFilterMask = kSceneryGroup;
  impl_->world.rayTest(toBt(from), toBt(to), hit);
  if (!hit.hasHit()) return std::nullopt;
  // The result is a share of the way, not a distance: a hit 2.5 m along a 10 m ray gives 0.25.
  return std::clamp(static_cast<float>(hit.m_closestHitFraction), 0.0f, 1.0f);
}

std::optional<float> BulletPhysics::solidSweep(Vec3 from, Vec3 to, float radius,
                                               const GameObject* ignore) const {
  // A NaN radius would pass through std::clamp unchanged, so it is refused here.
  if (distance(from, to) < 1e-4f || !std::isfinite(radius)) return std::nullopt;
  // Solid things only: a collision object without contact response is a volume; the ignored body's
  // own shape (and any body hanging under it, such as a carried prop) is passed through.
  struct Closest final : btCollisionWorld::ClosestConvexResultCallback {
    Closest(const btVector3& a, const btVector3& b, const GameObject* skip)
        : ClosestConvexResultCallback(a, b), ignored(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!o->hasContactResponse()) return false;
      const Entry* e = entryOf(o);
      // The parent walk below applies to bodies alone; scenery blocks the sweep even when its
      // object hangs under `ignore`.
      if (!ignored || !e || e->kind != Kind::Body) return true;
      for (const GameObject* up = e->object.get(); up; up = up->parent())
        if (up == ignored) return false;
      return true;
    }
    const GameObject* ignored;
  };
  const btSphereShape ball(std::clamp(radius, 0.01f, 10.0f));
  Closest hit(toBt(from), toBt(to), ignore);
  hit.m_collisionFilterGroup = kBodyGroup;
  hit.m_collisionFilterMask = kSceneryGroup | kBodyGroup | kKinematicGroup;
  const btQuaternion level(0, 0, 0, 1);
  impl_->world.convexSweepTest(&ball, btTransform(level, toBt(from)), btTransform(level, toBt(to)), hit);
  if (!hit.hasHit()) return std::nullopt;
  // Measures the travel of the ball's centre: with radius 0.5, a wall met squarely 4 m along a 10
  // m path gives 0.35.
  return std::clamp(static_cast<float>(hit.m_closestHitFraction), 0.0f, 1.0f);
}

// Null when the object has no body entry or its body is not a car. The pointer is borrowed from
// the entry, so look it up again after a step or a scene change.
VehicleModel* BulletPhysics::vehicleOf(const GameObject& car) const {
  const BodyEntry* e = impl_->bodyOf(car);
  return e ? e->vehicle.get() : nullptr;
}

HeroModel* BulletPhysics::heroOf(const GameObject& hero) const {
  const BodyEntry* e = impl_->bodyOf(hero);
  return e ? e->hero.get() : nullptr;
}

}  // namespace cr
