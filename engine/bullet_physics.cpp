// The simulated physics world's public face: one step's jobs in order, the scenery ray, the models.

#include "engine/bullet_physics.h"

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

BulletPhysics::Impl::Impl() {
  world.setGravity(btVector3(0, -kGravity, 0));
  world.setForceUpdateAllAabbs(false);  // scenery boxes are updated when moved, not every step
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
}

BulletPhysics::Impl::~Impl() { clear(); }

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
  readAllNext = true;
  scene = nullptr;
}

void BulletPhysics::Impl::step(Scene& s, double seconds) {
  if (scene != &s) clear();
  if (scene != &s || version != s.structureVersion()) rescan(s);
  syncIn(s, seconds);
  const std::vector<Motion> motions = sweptBodies();
  world.stepSimulation(static_cast<btScalar>(seconds), 0);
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
  return std::clamp(static_cast<float>(hit.m_closestHitFraction), 0.0f, 1.0f);
}

VehicleModel* BulletPhysics::vehicleOf(const GameObject& car) const {
  const BodyEntry* e = impl_->bodyOf(car);
  return e ? e->vehicle.get() : nullptr;
}

HeroModel* BulletPhysics::heroOf(const GameObject& hero) const {
  const BodyEntry* e = impl_->bodyOf(hero);
  return e ? e->hero.get() : nullptr;
}

}  // namespace cr
