// Syncing poses and fields: the scene into the simulation before the step, moving bodies back after it.

#include "engine/bullet_world_internal.h"
#include "engine/engine_access.h"

namespace cr {

using namespace bullet;

namespace {

/// Handle keys of the body's solid colliders that are enabled now, to compare with those in its shape.
std::vector<uint64_t> activeParts(const BodyEntry& e) {
  std::vector<uint64_t> keys;
  for (const Ref<Collider>& r : e.parts)
    if (const Collider* c = r.get(); c && c->isActiveAndEnabled()) keys.push_back(keyOf(*c));
  return keys;
}

}  // namespace

/// Brings the simulation in line with the scene before the step.
void BulletPhysics::Impl::syncIn(Scene& s, double seconds) {
  const std::vector<Ref<Transform>> moved = EngineAccess::takeMovedTransforms(s);
  if (readAllNext || EngineAccess::colliderActivityVersion(s) != seenActivity) {
    readAllNext = false;
    seenActivity = EngineAccess::colliderActivityVersion(s);
    syncAll(seconds);
    return;
  }
  std::vector<uint64_t> dead;
  for (BodyEntry* e : bodies) sync(*e, seconds, dead);
  for (const Ref<Transform>& r : moved) {
    const Transform* t = r.get();
    const auto it = t ? watchers.find(t) : watchers.end();
    if (it != watchers.end())
      for (ColliderEntry* e : it->second) sync(*e, seconds, dead);
  }
  bury(dead);
}

void BulletPhysics::Impl::syncAll(double seconds) {
  std::vector<uint64_t> dead;
  for (auto& ep : entries) sync(*ep, seconds, dead);
  bury(dead);
}

/// Drops the entries whose object or collider went, and the step indices that point at them.
void BulletPhysics::Impl::bury(const std::vector<uint64_t>& dead) {
  if (dead.empty()) return;
  for (uint64_t id : dead) remove(id);
  reindex();
}

/// One entry: in or out of the simulation as its object is, and where its object is. Entries whose
/// object or collider is gone are added to `dead`.
void BulletPhysics::Impl::sync(Entry& e, double seconds, std::vector<uint64_t>& dead) {
  if (e.kind == Kind::Body) {
    auto& b = static_cast<BodyEntry&>(e);
    if (!b.object.get()) {
      dead.push_back(b.id);
    } else if (!wanted(b)) {
      leaveWorld(b);
    } else {
      syncBody(b, seconds);
    }
    return;
  }
  auto& c = static_cast<ColliderEntry&>(e);
  if (!c.object.get() || !c.collider.get()) {
    dead.push_back(c.id);
  } else if (!wanted(c)) {
    leaveWorld(c);
  } else if (!c.inWorld) {
    joinWorld(c, seconds);
  } else {
    follow(c);
  }
}

/// Scenery and volumes follow their objects; most never move, and are skipped unread.
void BulletPhysics::Impl::follow(ColliderEntry& e) {
  const Collider& c = *e.collider;
  if (c.transform().poseVersion() == e.poseVersion && c.center == e.center) return;
  const btTransform pose = poseOf(c);
  e.poseVersion = c.transform().poseVersion();
  e.center = c.center;
  if (!samePose(pose, e.pose)) {
    e.co->setWorldTransform(pose);
    world.updateSingleAabb(e.co.get());
    e.pose = pose;
  }
}

void BulletPhysics::Impl::syncBody(BodyEntry& e, double seconds) {
  GameObject& o = *e.object;
  RigidBody* rb = e.rigidBody.get();
  const bool hero = e.walker.get() != nullptr;
  if (e.inWorld) {
    // A change of shape or of kind of body rebuilds it, keeping its motion.
    const bool modeChanged =
        rb &&
        ((rb->isKinematic && !hero) != e.kinematic || rb->useGravity != e.gravity || rb->mass != e.mass ||
         rb->freezeRotation != e.freezeRotation || rb->freezePosition != e.freezePosition);
    if (modeChanged || activeParts(e) != e.builtParts) {
      const btVector3 v = e.body()->getLinearVelocity(), w = e.body()->getAngularVelocity();
      leaveWorld(e);
      joinWorld(e, seconds);
      if (!e.kinematic) {
        e.body()->setLinearVelocity(v);
        e.body()->setAngularVelocity(w);
      }
    }
  } else {
    joinWorld(e, seconds);
  }
  btRigidBody& b = *e.body();
  if (rb) b.setDamping(dampingFor(rb->drag, seconds), dampingFor(rb->angularDrag, seconds));

  const btTransform pose = poseOf(o.transform());
  const bool moved = (rb && rb->moves() != e.moves) || !samePose(pose, e.pose);
  if (e.kinematic) {
    // Bullet derives the kinematic velocity from the last step's transform.
    if (moved) b.setWorldTransform(pose);
  } else if (moved) {
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    b.clearForces();
    // A body a script puts somewhere (RigidBody::movePosition/moveRotation) starts there without spin.
    if (rb && rb->moves() != e.moves) b.setAngularVelocity(btVector3(0, 0, 0));
    b.activate(true);
  }
  e.pose = pose;
  if (rb) {
    e.moves = rb->moves();
    if (!e.kinematic && rb->velocity != e.velocity) {
      b.setLinearVelocity(toBt(rb->velocity));
      b.activate(true);
    }
    e.velocity = rb->velocity;
  }
  const float dt = static_cast<float>(seconds);
  if (e.vehicle)
    if (VehicleController* car = e.car.get()) e.vehicle->beforeStep(*car, dt);
  if (e.hero) {
    CharacterController* cc = e.walker.get();
    if (cc && cc->isActiveAndEnabled())
      e.hero->beforeStep(*cc, dt);
    else
      e.hero->stand();
  }
}

/// Writes moving bodies back to their objects after the step.
void BulletPhysics::Impl::syncOut() {
  for (BodyEntry* ep : bodies) {
    BodyEntry& e = *ep;
    if (!e.inWorld || e.kinematic) continue;
    GameObject* o = e.object.get();
    if (!o) continue;
    const btRigidBody& b = *e.body();
    if (b.isActive()) {
      const btTransform& pose = b.getWorldTransform();
      Transform& t = o->transform();
      t.setPosition(fromBt(pose.getOrigin()));
      t.setRotation(fromBt(pose.getRotation()));
      e.pose = poseOf(t);  // read back: the transform may round what it was given
    }
    if (RigidBody* rb = e.rigidBody.get()) {
      rb->velocity = fromBt(b.getLinearVelocity());
      e.velocity = rb->velocity;
    }
    if (e.vehicle)
      if (VehicleController* car = e.car.get()) e.vehicle->afterStep(*car, e.engineSound.get());
  }
}

}  // namespace cr
