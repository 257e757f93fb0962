// The fast-body sweep: bodies that outran the discrete test are stopped at what they met on the way.

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

namespace {

/// Calls `hit(object, fraction, normal)` for each collision object that a convex part of `e`'s shape
/// meets on the way from `from` to `to`, among those of `mask`.
template <typename Hit>
void sweep(btCollisionWorld& world, const BodyEntry& e, const btTransform& from, const btTransform& to,
           int mask, Hit hit) {
  struct Collect final : btCollisionWorld::ConvexResultCallback {
    Collect(const btCollisionObject* s, Hit& h) : self(s), onHit(h) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != self && ConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const btVector3 n = normalInWorld
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      onHit(r.m_hitCollisionObject, static_cast<float>(r.m_hitFraction), n);
      return m_closestHitFraction;  // keep every hit: the caller chooses
    }
    const btCollisionObject* self;
    Hit& onHit;
  };
  const auto* compound = static_cast<const btCompoundShape*>(e.co->getCollisionShape());
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* part = compound->getChildShape(i);
    if (!part->isConvex()) continue;
    const btTransform& local = compound->getChildTransform(i);
    Collect cb(e.co.get(), hit);
    cb.m_collisionFilterGroup = kBodyGroup;
    cb.m_collisionFilterMask = mask;
    world.convexSweepTest(static_cast<const btConvexShape*>(part), from * local, to * local, cb);
  }
}

}  // namespace

std::vector<Motion> BulletPhysics::Impl::sweptBodies() const {
  std::vector<Motion> out;
  for (BodyEntry* e : bodies)
    if (e->inWorld && !e->kinematic && e->sweepBeyond > 0) out.push_back({e, e->body()->getWorldTransform()});
  return out;
}

/// Stops bodies that moved through something solid in this step where they first met it (the
/// discrete test finds two shapes only where they overlap at the end of a step), and notes the
/// volumes they passed through on the way.
std::set<Pair> BulletPhysics::Impl::sweepFastBodies(const std::vector<Motion>& motions) {
  std::set<Pair> crossed;
  for (const Motion& m : motions) {
    BodyEntry& e = *m.entry;
    btRigidBody& b = *e.body();
    btTransform to = b.getWorldTransform();
    const btVector3 path = to.getOrigin() - m.from.getOrigin();
    const float length = static_cast<float>(path.length());
    if (!(length > e.sweepBeyond)) continue;
    const btVector3 dir = path / length;
    float first = 1;
    btVector3 normal(0, 0, 0);
    const Entry* stopper = nullptr;
    // Scenery and kinematic bodies approached head on; one merely slid along (the ground under a
    // car) does not stop it. Moving bodies meet in the solver as usual (a ragdoll's limbs among them).
    sweep(world, e, m.from, to, kBodyGroup | kSceneryGroup | kKinematicGroup,
          [&](const btCollisionObject* o, float fraction, const btVector3& n) {
            if (!o->hasContactResponse() || !o->isStaticOrKinematicObject() || n.dot(dir) > -0.1f) return;
            if (fraction < first) {
              first = fraction;
              normal = n;
              stopper = entryOf(o);
            }
          });
    if (first < 1) {
      const float back = std::max(0.0f, first - kSweepGap / length);
      to.setOrigin(m.from.getOrigin() + path * back);
      b.setWorldTransform(to);
      b.setInterpolationWorldTransform(to);
      const btVector3 v = b.getLinearVelocity();
      const btScalar into = v.dot(normal);
      if (into < 0) b.setLinearVelocity(v - normal * into);
      world.updateSingleAabb(&b);
      // Left just short of it: the contact begins now, as if the discrete test had found it.
      if (stopper && stopper->kind != Kind::Volume && counts(e, *stopper))
        sweptHits.insert(ordered(e.id, stopper->id));
    }
    sweep(world, e, m.from, to, kVolumeGroup | kBodyVolumeGroup,
          [&](const btCollisionObject* o, float, const btVector3&) {
            const Entry* v = entryOf(o);
            if (v && v->kind == Kind::Volume && counts(*v, e)) crossed.insert(ordered(v->id, e.id));
          });
  }
  return crossed;
}

}  // namespace cr
