// Membership in the simulation: building each kind's Bullet object as it joins, and taking it out.

#include <cmath>

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

float bullet::dampingFor(float drag, double seconds) {
  if (!(drag > 0) || !(seconds > 0)) return 0;
  const double perStep = 1.0 / (1.0 + static_cast<double>(drag) * seconds);
  return static_cast<float>(std::clamp(1.0 - std::pow(perStep, 1.0 / seconds), 0.0, 1.0));
}

namespace {

// Builds the shape at world scale, since no scale is set on the Bullet shape afterwards. Mirrored
// scales and negative sizes count by magnitude, and each extent has a floor so that a flat or
// empty collider still has some thickness.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
  const Vec3 s = glm::abs(c.transform().lossyScale());
  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vec3 half = glm::abs(static_cast<const BoxCollider&>(c).size) * s * 0.5f;
      return std::make_unique<btBoxShape>(toBt(glm::max(half, Vec3(kMinHalfExtent))));
    }
    case ColliderShape::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale applies to the whole radius.
      const float r = std::abs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
      return std::make_unique<btSphereShape>(std::max(r, kMinHalfExtent));
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(std::abs(cap.radius) * std::max(s.x, s.z), kMinHalfExtent);
      const float total = std::abs(cap.height) * s.y;
      // Bullet's capsule height leaves out the round ends: total height 2 with radius 0.5 passes
      // 1. A capsule shorter than its diameter passes 0 and becomes a sphere.
      return std::make_unique<btCapsuleShape>(r, std::max(total - 2 * r, 0.0f));
    }
  }
  return std::make_unique<btSphereShape>(kMinHalfExtent);
}

/// The collider's shape and where it stands, for scenery and volumes alike.
void shapeFromCollider(ColliderEntry& e) {
  const Collider& c = *e.collider;
  // The entry owns the shape, because Bullet keeps only a raw pointer to it.
  e.shapes.push_back(makeShape(c));
  e.pose = poseOf(c);
  e.poseVersion = c.transform().poseVersion();
  e.center = c.center;
}

}  // namespace

void BulletPhysics::Impl::leaveWorld(Entry& e) {
  if (!e.inWorld) return;
  // The vehicle and hero models were built on this rigid body, so they go before it is removed and
  // destroyed.
  if (BodyEntry* b = asBody(&e)) {
    b->vehicle.reset();
    b->hero.reset();
  }
  // Scenery is a static rigid body, and leaves as one.
  if (btRigidBody* b = btRigidBody::upcast(e.co.get()))
    world.removeRigidBody(b);
  else
    world.removeCollisionObject(e.co.get());
  // The object goes before the shapes it points to.
  e.co.reset();
  e.shapes.clear();
  if (BodyEntry* b = asBody(&e)) b->builtParts.clear();
  e.inWorld = false;
  --inWorld;
  // Its pairs are forgotten without a leave event.
  for (auto* pairs : {&volumePairs, &contactPairs, &crossings, &sweptHits})
    for (auto it = pairs->begin(); it != pairs->end();)
      it = (it->first == e.id || it->second == e.id) ? pairs->erase(it) : std::next(it);
}

// The entry must be out of the world: nothing here checks it, and the builders append to its
// shapes. Each builder has to leave the new object in e.co, which is used straight after the
// switch.
void BulletPhysics::Impl::joinWorld(Entry& e, double seconds) {
  switch (e.kind) {
    case Kind::Body:
      joinBody(static_cast<BodyEntry&>(e), seconds);
      break;
    case Kind::Scenery:
      joinScenery(static_cast<SceneryEntry&>(e));
      break;
    case Kind::Volume:
      joinVolume(static_cast<VolumeEntry&>(e));
      break;
  }
  e.co->setUserPointer(&e);
  e.inWorld = true;
  ++inWorld;
}

void BulletPhysics::Impl::joinScenery(SceneryEntry& e) {
  shapeFromCollider(e);
  // Mass 0 makes the body static; with no motion state, its pose comes from the start transform
  // below.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shapes.back().get());
  info.m_startWorldTransform = e.pose;
  auto body = std::make_unique<btRigidBody>(info);
  world.addRigidBody(body.get(), kSceneryGroup, kSceneryMask);
  e.co = std::move(body);
}

void BulletPhysics::Impl::joinVolume(VolumeEntry& e) {
  shapeFromCollider(e);
  auto ghost = std::make_unique<btPairCachingGhostObject>();
  ghost->setCollisionShape(e.shapes.back().get());
  ghost->setWorldTransform(e.pose);
  // Overlaps are still detected, but nothing is pushed away.
  ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  ghost->setActivationState(DISABLE_DEACTIVATION);
  world.addCollisionObject(ghost.get(), e.onBody ? kBodyVolumeGroup : kVolumeGroup,
                           e.onBody ? kBodyMask : kVolumeMask);
  e.co = std::move(ghost);
}

void BulletPhysics::Impl::joinBody(BodyEntry& e, double seconds) {
  GameObject& o = *e.object;
  const Transform& t = o.transform();
  RigidBody* rb = e.rigidBody.get();
  VehicleController* car = e.car.get();
  const bool hero = e.walker.get() != nullptr;
  const HeroTuning heroTuning;

  // Shape: every enabled solid collider of the body, placed relative to the body's object.
  auto compound = std::make_unique<btCompoundShape>();
  // Child poses are relative to the body: with an unrotated body at (10, 0, 0), a collider at (10,
  // 1, 0) lands at (0, 1, 0).
  const btTransform inverse = poseOf(t).inverse();
  e.builtParts.clear();
  for (const Ref<Collider>& r : e.parts) {
    const Collider* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    e.shapes.push_back(makeShape(*c));
    compound->addChildShape(inverse * poseOf(*c), e.shapes.back().get());
    e.builtParts.push_back(keyOf(*c));
  }
  bool collides = true;
  if (compound->getNumChildShapes() == 0) {
    if (hero) {
      e.shapes.push_back(
          std::make_unique<btCapsuleShape>(heroTuning.radius, heroTuning.height - 2 * heroTuning.radius));
      // Raised by half its height, so the capsule's lowest point is at the object's origin.
      compound->addChildShape(
          btTransform(btQuaternion::getIdentity(), btVector3(0, heroTuning.height / 2, 0)),
          e.shapes.back().get());
    } else if (car) {
      e.shapes.push_back(std::make_unique<btBoxShape>(toBt(kDefaultChassisHalf)));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(kDefaultChassisCenter)),
                              e.shapes.back().get());
    } else {
      // A body with no collider falls and moves but touches nothing.
      e.shapes.push_back(std::make_unique<btSphereShape>(kMinHalfExtent));
      compound->addChildShape(btTransform::getIdentity(), e.shapes.back().get());
      collides = false;
    }
  }

  e.kinematic = rb && rb->isKinematic && !hero;
  e.gravity = !rb || rb->useGravity;
  e.freezeRotation = rb && rb->freezeRotation;
  e.freezePosition = rb && rb->freezePosition;
  e.mass = rb ? rb->mass : (hero ? heroTuning.mass : kDefaultCarMass);
  // Bullet takes mass 0 as immovable, so a body meant to move gets at least kMinMass.
  const float mass = e.kinematic ? 0 : std::max(e.mass, kMinMass);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) compound->calculateLocalInertia(mass, inertia);
  // Kept as a raw pointer because the next move empties compound; the shape itself stays at the
  // same address.
  btCollisionShape* shape = compound.get();
  e.shapes.push_back(std::move(compound));

  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = poseOf(t);
  auto body = std::make_unique<btRigidBody>(info);
  if (e.kinematic) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
  }
  if (rb) {
    body->setDamping(dampingFor(rb->drag, seconds), dampingFor(rb->angularDrag, seconds));
    if (!e.kinematic) body->setLinearVelocity(toBt(rb->velocity));
    e.moves = rb->moves();
    e.velocity = rb->velocity;
  }
  if (e.kinematic)
    world.addRigidBody(body.get(), kKinematicGroup, collides ? kKinematicMask : 0);
  else
    world.addRigidBody(body.get(), kBodyGroup, collides ? kBodyMask : 0);
  // Must follow addRigidBody, which gives the body the world's gravity. The flag keeps later
  // changes of world gravity from reaching it.
  if (!e.gravity) {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  if (e.freezeRotation) body->setAngularFactor(btVector3(0, 0, 0));
  if (e.freezePosition) body->setLinearFactor(btVector3(0, 0, 0));
  e.pose = body->getWorldTransform();
  e.collides = collides;
  e.sweepBeyond = 0;
  // Half of the smallest half extent of the bounds: half sizes 1, 0.5 and 2 give 0.25. Kinematic
  // bodies and those without a shape to collide with keep 0.
  if (mass > 0 && collides) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    e.sweepBeyond = 0.5f * std::max(std::min({half.x(), half.y(), half.z()}), kMinHalfExtent);
  }
  // An object that is both walker and car gets the hero model, and a kinematic car gets neither.
  if (hero) {
    e.hero = std::make_unique<HeroModel>(*body, heroTuning);
  } else if (car && !e.kinematic) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    e.vehicle = std::make_unique<VehicleModel>(world, *body, fromBt(lo), fromBt(hi));
  }
  // Only ownership moves, so the body the models were given stays at its address.
  e.co = std::move(body);
}

}  // namespace cr
