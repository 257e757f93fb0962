#include "engine/bullet_physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine_access.h"
#include "engine/hero_model.h"
#include "engine/vehicle_model.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

namespace {

// Broad-phase groups: scenery never meets scenery, and free volumes meet only bodies and the volumes
// that bodies carry.
// Kinematic bodies (traffic, pedestrians walking their rounds) are moved by scripts: they meet moving
// bodies and volumes, but neither scenery nor each other, so that a street full of them costs no
// contact tests against the ground.
constexpr int kBodyGroup = 1, kSceneryGroup = 2, kKinematicGroup = 4, kVolumeGroup = 16, kBodyVolumeGroup = 64;
constexpr int kBodyMask = kBodyGroup | kSceneryGroup | kKinematicGroup | kVolumeGroup | kBodyVolumeGroup;
constexpr int kKinematicMask = kBodyGroup | kVolumeGroup | kBodyVolumeGroup;
constexpr int kSceneryMask = kBodyGroup | kBodyVolumeGroup;
constexpr int kVolumeMask = kBodyGroup | kKinematicGroup | kBodyVolumeGroup;
constexpr float kGravity = 9.81f;         // m/s²
constexpr float kMinMass = 0.001f;        // kilograms: a dynamic body never weighs nothing
constexpr float kMinHalfExtent = 0.05f;   // metres: thinner boxes lose their collision margin
constexpr float kDefaultCarMass = 1200;   // kilograms, for a car without a rigid body
constexpr float kTouchDistance = 0.005f;  // metres: a new contact needs points this close
constexpr float kSweepGap = 0.01f;        // metres left between a swept body and what stopped it
constexpr Vec3 kDefaultChassisHalf{0.9f, 0.55f, 2.1f};
constexpr Vec3 kDefaultChassisCenter{0, 0.85f, 0};
constexpr float kFallDepth = 20;  // metres below the lowest road point: a body this low has fallen
constexpr float kRoadLift = 1;    // metres above the road where a fallen body is put back

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

uint64_t keyOf(const Handled& h) { return (uint64_t{h.handleGeneration()} << 32) | h.handleIndex(); }

/// Bullet damps as v·(1 - d)^dt; drag slows by v / (1 + drag·dt) per step. This d makes them agree.
float dampingFor(float drag, double seconds) {
  if (!(drag > 0) || !(seconds > 0)) return 0;
  const double perStep = 1.0 / (1.0 + static_cast<double>(drag) * seconds);
  return static_cast<float>(std::clamp(1.0 - std::pow(perStep, 1.0 / seconds), 0.0, 1.0));
}

std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
  const Vec3 s = glm::abs(c.transform().lossyScale());
  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vec3 half = glm::abs(static_cast<const BoxCollider&>(c).size) * s * 0.5f;
      return std::make_unique<btBoxShape>(toBt(glm::max(half, Vec3(kMinHalfExtent))));
    }
    case ColliderShape::Sphere: {
      const float r = std::abs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
      return std::make_unique<btSphereShape>(std::max(r, kMinHalfExtent));
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(std::abs(cap.radius) * std::max(s.x, s.z), kMinHalfExtent);
      const float total = std::abs(cap.height) * s.y;
      return std::make_unique<btCapsuleShape>(r, std::max(total - 2 * r, 0.0f));
    }
  }
  return std::make_unique<btSphereShape>(kMinHalfExtent);
}

btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }
btTransform poseOf(const Collider& c) {
  return btTransform(toBt(c.transform().rotation()), toBt(c.worldCenter()));
}

/// Exact comparison (both built the same way from a transform): no quaternion is extracted.
bool samePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

enum class Kind { Body, Scenery, Volume };

struct Entry {
  uint64_t id = 0;
  Kind kind = Kind::Body;
  uint64_t source = 0;               // handle key of the body's object, or of the collider
  Ref<GameObject> object;            // receives the events
  Ref<Collider> collider;            // scenery and volumes
  bool onBody = false;               // a volume that hangs under a body
  std::vector<Ref<Collider>> parts;  // a body's solid colliders
  // A body's own components, found at each rescan (adding one changes the scene's structure).
  Ref<RigidBody> rigidBody;
  Ref<VehicleController> car;
  Ref<CharacterController> walker;
  Ref<AudioSource> engineSound;
  bool seen = false;

  // Bullet side, while in the world (shapes before the object that uses them).
  bool inWorld = false;
  std::vector<uint64_t> builtParts;  // handle keys of the parts in the shape
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCollisionObject> co;
  std::unique_ptr<VehicleModel> vehicle;  // after co: goes first
  std::unique_ptr<HeroModel> hero;

  // What the simulation last saw or wrote, to tell script changes from its own.
  btTransform pose = btTransform::getIdentity();
  // Scenery and volumes: the transform's pose version and the collider centre that `pose` was made from.
  uint32_t poseVersion = 0;
  Vec3 center{0, 0, 0};
  uint64_t moves = 0;
  Vec3 velocity{0, 0, 0};
  float mass = 0;
  bool kinematic = false;
  bool gravity = true;
  // Moving farther than this in one step (metres) is checked by a sweep: the discrete test could
  // miss a wall or a volume thinner than the distance. Zero for bodies that are never swept.
  float sweepBeyond = 0;
  bool collides = false;  // a body with a shape: the ground can hold it

  btRigidBody* body() const { return btRigidBody::upcast(co.get()); }
};

using Pair = std::pair<uint64_t, uint64_t>;  // entry ids, smaller first

Pair ordered(uint64_t a, uint64_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

}  // namespace

struct BulletPhysics::Impl {
  btGhostPairCallback ghostCallback;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // By id, which is creation (hierarchy) order: new entries go at the end. A vector, because every
  // step walks all of them and lookups by id are rare.
  std::vector<std::unique_ptr<Entry>> entries;
  std::unordered_map<uint64_t, uint64_t> bySource;     // handle key -> entry id
  std::set<Pair> volumePairs, contactPairs;
  std::set<Pair> crossings;  // volumes a fast body swept through in the last step (volume, body)
  std::set<Pair> sweptHits;  // solid things that stopped a fast body in this step
  uint64_t nextId = 1;
  const Scene* scene = nullptr;
  uint64_t version = 0;
  // Between rescans a step reads the bodies and only the scenery and volumes whose transform moved,
  // unless some collider came or went (the scene's collider activity changed): then it reads all.
  std::vector<Entry*> bodies;
  std::unordered_map<const Transform*, std::vector<Entry*>> watchers;
  uint64_t seenActivity = 0;
  bool readAllNext = true;
  size_t inWorld = 0;
  // The scene's road lanes, found at each rescan: where a body that fell below the ground goes back.
  std::vector<Ref<RoadLane>> lanes;
  float fallenBelow = -std::numeric_limits<float>::infinity();  // no lanes: nothing counts as fallen

  Impl() {
    world.setGravity(btVector3(0, -kGravity, 0));
    world.setForceUpdateAllAabbs(false);  // scenery boxes are updated when moved, not every step
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
  }
  ~Impl() { clear(); }

  void clear() {
    for (auto& e : entries) leaveWorld(*e);
    entries.clear();
    bySource.clear();
    volumePairs.clear();
    contactPairs.clear();
    crossings.clear();
    sweptHits.clear();
    bodies.clear();
    watchers.clear();
    lanes.clear();
    fallenBelow = -std::numeric_limits<float>::infinity();
    readAllNext = true;
    scene = nullptr;
  }

  void reindex() {
    bodies.clear();
    watchers.clear();
    for (auto& e : entries) {
      if (e->kind == Kind::Body) {
        bodies.push_back(e.get());
      } else if (Collider* c = e->collider.get()) {
        c->transform().setWatched(true);
        watchers[&c->transform()].push_back(e.get());
      }
    }
    readAllNext = true;
  }

  static Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
  }
  Entry* find(uint64_t id) const {
    const auto it = position(id);
    return it == entries.end() || (*it)->id != id ? nullptr : it->get();
  }
  std::vector<std::unique_ptr<Entry>>::const_iterator position(uint64_t id) const {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const std::unique_ptr<Entry>& e, uint64_t key) { return e->id < key; });
  }

  // ---- the scene's contents ----

  Entry& ensure(Kind kind, uint64_t source) {
    if (const auto it = bySource.find(source); it != bySource.end()) {
      Entry& e = *find(it->second);
      if (e.kind == kind) return e;
      remove(e.id);
    }
    auto owned = std::make_unique<Entry>();
    Entry& e = *owned;
    e.id = nextId++;
    e.kind = kind;
    e.source = source;
    entries.push_back(std::move(owned));
    bySource[source] = e.id;
    return e;
  }

  void remove(uint64_t id) {
    Entry* e = find(id);
    if (!e) return;
    leaveWorld(*e);
    bySource.erase(e->source);
    entries.erase(position(id));
  }

  void rescan(Scene& s) {
    for (auto& e : entries) {
      e->seen = false;
      e->parts.clear();
    }
    // The body each object belongs to (itself or its nearest body ancestor); parents come first.
    std::unordered_map<const GameObject*, Entry*> bodyFor;
    std::vector<Collider*> colliders;
    lanes.clear();
    s.visit([&](GameObject& o) {
      // One pass over the components, by name: cheaper than a cast per kind.
      RigidBody* rb = nullptr;
      VehicleController* car = nullptr;
      CharacterController* walker = nullptr;
      colliders.clear();
      for (const auto& c : o.components()) {
        const std::string_view name = c->typeName();
        if (name == RigidBody::kTypeName)
          rb = rb ? rb : static_cast<RigidBody*>(c.get());
        else if (name == VehicleController::kTypeName)
          car = car ? car : static_cast<VehicleController*>(c.get());
        else if (name == CharacterController::kTypeName)
          walker = walker ? walker : static_cast<CharacterController*>(c.get());
        else if (name == BoxCollider::kTypeName || name == SphereCollider::kTypeName ||
                 name == CapsuleCollider::kTypeName)
          colliders.push_back(static_cast<Collider*>(c.get()));
        else if (name == RoadLane::kTypeName)
          lanes.emplace_back(static_cast<RoadLane*>(c.get()));
      }
      Entry* owner = nullptr;
      if (rb || car || walker) {
        owner = &ensure(Kind::Body, keyOf(o));
        owner->object = &o;
        owner->rigidBody = rb;
        owner->car = car;
        owner->walker = walker;
        owner->engineSound = car ? VehicleModel::engineSoundOf(o) : nullptr;
        owner->seen = true;
      } else if (const GameObject* parent = o.parent()) {
        const auto it = bodyFor.find(parent);
        owner = it == bodyFor.end() ? nullptr : it->second;
      }
      if (owner) bodyFor.emplace(&o, owner);
      for (Collider* c : colliders) {
        if (c->isTrigger) {
          Entry& v = ensure(Kind::Volume, keyOf(*c));
          v.collider = c;
          v.object = owner ? owner->object.get() : &o;
          v.onBody = owner != nullptr;
          v.seen = true;
        } else if (owner) {
          owner->parts.emplace_back(c);
        } else {
          Entry& sc = ensure(Kind::Scenery, keyOf(*c));
          sc.collider = c;
          sc.object = &o;
          sc.seen = true;
        }
      }
    });
    std::vector<uint64_t> gone;
    for (auto& e : entries)
      if (!e->seen) gone.push_back(e->id);
    for (uint64_t id : gone) remove(id);
    scene = &s;
    version = s.structureVersion();
    reindex();
    float lowest = std::numeric_limits<float>::infinity();
    for (const Ref<RoadLane>& r : lanes)
      if (const RoadLane* lane = r.get())
        for (const Ref<Transform>& p : lane->points)
          if (const Transform* t = p.get()) lowest = std::min(lowest, t->position().y);
    fallenBelow = std::isinf(lowest) ? -std::numeric_limits<float>::infinity() : lowest - kFallDepth;
  }

  /// Whether the entry belongs in the simulation now (its object on, its collider enabled).
  static bool wanted(const Entry& e) {
    if (e.kind == Kind::Body) {
      const GameObject* o = e.object.get();
      return o && o->activeInHierarchy();
    }
    const Collider* c = e.collider.get();
    return c && c->isActiveAndEnabled() && e.object.get();
  }

  static std::vector<uint64_t> activeParts(const Entry& e) {
    std::vector<uint64_t> keys;
    for (const Ref<Collider>& r : e.parts)
      if (const Collider* c = r.get(); c && c->isActiveAndEnabled()) keys.push_back(keyOf(*c));
    return keys;
  }

  // ---- joining and leaving the simulation ----

  void leaveWorld(Entry& e) {
    if (!e.inWorld) return;
    e.vehicle.reset();
    e.hero.reset();
    if (btRigidBody* b = e.body())
      world.removeRigidBody(b);
    else
      world.removeCollisionObject(e.co.get());
    e.co.reset();
    e.shapes.clear();
    e.builtParts.clear();
    e.inWorld = false;
    --inWorld;
    // Its pairs are forgotten without a leave event.
    for (auto* pairs : {&volumePairs, &contactPairs, &crossings, &sweptHits})
      for (auto it = pairs->begin(); it != pairs->end();)
        it = (it->first == e.id || it->second == e.id) ? pairs->erase(it) : std::next(it);
  }

  void joinWorld(Entry& e, double seconds) {
    if (e.kind == Kind::Body)
      joinAsBody(e, seconds);
    else
      joinAsCollider(e);
    e.co->setUserPointer(&e);
    e.inWorld = true;
    ++inWorld;
  }

  void joinAsCollider(Entry& e) {
    const Collider& c = *e.collider;
    e.shapes.push_back(makeShape(c));
    e.pose = poseOf(c);
    e.poseVersion = c.transform().poseVersion();
    e.center = c.center;
    if (e.kind == Kind::Scenery) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shapes.back().get());
      info.m_startWorldTransform = e.pose;
      auto body = std::make_unique<btRigidBody>(info);
      world.addRigidBody(body.get(), kSceneryGroup, kSceneryMask);
      e.co = std::move(body);
      return;
    }
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    ghost->setCollisionShape(e.shapes.back().get());
    ghost->setWorldTransform(e.pose);
    ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost->setActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(ghost.get(), e.onBody ? kBodyVolumeGroup : kVolumeGroup,
                             e.onBody ? kBodyMask : kVolumeMask);
    e.co = std::move(ghost);
  }

  void joinAsBody(Entry& e, double seconds) {
    GameObject& o = *e.object;
    const Transform& t = o.transform();
    RigidBody* rb = e.rigidBody.get();
    VehicleController* car = e.car.get();
    const bool hero = e.walker.get() != nullptr;
    const HeroTuning heroTuning;

    // Shape: every enabled solid collider of the body, placed relative to the body's object.
    auto compound = std::make_unique<btCompoundShape>();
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
    e.mass = rb ? rb->mass : (hero ? heroTuning.mass : kDefaultCarMass);
    const float mass = e.kinematic ? 0 : std::max(e.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) compound->calculateLocalInertia(mass, inertia);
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
    if (!e.gravity) {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    e.pose = body->getWorldTransform();
    e.collides = collides;
    e.sweepBeyond = 0;
    if (mass > 0 && collides) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 half = (hi - lo) * 0.5f;
      e.sweepBeyond = 0.5f * std::max(std::min({half.x(), half.y(), half.z()}), kMinHalfExtent);
    }
    if (hero) {
      e.hero = std::make_unique<HeroModel>(*body, heroTuning);
    } else if (car && !e.kinematic) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      e.vehicle = std::make_unique<VehicleModel>(world, *body, fromBt(lo), fromBt(hi));
    }
    e.co = std::move(body);
  }

  // ---- fast bodies ----

  /// A body's pose before the step, for the bodies that may outrun the discrete test.
  struct Motion {
    Entry* entry;
    btTransform from;
  };

  std::vector<Motion> sweptBodies() const {
    std::vector<Motion> out;
    for (const auto& ep : entries) {
      Entry& e = *ep;
      if (e.kind == Kind::Body && e.inWorld && !e.kinematic && e.sweepBeyond > 0)
        out.push_back({&e, e.body()->getWorldTransform()});
    }
    return out;
  }

  /// Calls `hit(object, fraction, normal)` for each collision object that a convex part of `e`'s shape
  /// meets on the way from `from` to `to`, among those of `mask`.
  template <typename Hit>
  void sweep(const Entry& e, const btTransform& from, const btTransform& to, int mask, Hit hit) {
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

  /// Stops bodies that moved through something solid in this step where they first met it (the
  /// discrete test finds two shapes only where they overlap at the end of a step), and notes the
  /// volumes they passed through on the way.
  std::set<Pair> sweepFastBodies(const std::vector<Motion>& motions) {
    std::set<Pair> crossed;
    for (const Motion& m : motions) {
      Entry& e = *m.entry;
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
      sweep(e, m.from, to, kBodyGroup | kSceneryGroup | kKinematicGroup,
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
      sweep(e, m.from, to, kVolumeGroup | kBodyVolumeGroup,
            [&](const btCollisionObject* o, float, const btVector3&) {
              const Entry* v = entryOf(o);
              if (v && v->kind == Kind::Volume && counts(*v, e)) crossed.insert(ordered(v->id, e.id));
            });
    }
    return crossed;
  }

  // ---- bodies that fell below the ground ----

  /// The point of the scene's road lanes nearest to `at` across the ground (height left out), with the
  /// lane's direction there; false when the scene has no lane with a point.
  bool nearestRoad(Vec3 at, Vec3& point, Vec3& along) const {
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](Vec3 a, Vec3 b) {
      const Vec3 ab{b.x - a.x, 0, b.z - a.z};
      const float length2 = glm::dot(ab, ab);
      const float k = length2 > 0 ? std::clamp(glm::dot(Vec3{at.x - a.x, 0, at.z - a.z}, ab) / length2, 0.0f, 1.0f)
                                  : 0.0f;
      const Vec3 p = a + (b - a) * k;
      const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
      if (d < best) {
        best = d;
        point = p;
        along = length2 > 0 ? ab / std::sqrt(length2) : Vec3{0, 0, 1};
      }
    };
    for (const Ref<RoadLane>& r : lanes) {
      const RoadLane* lane = r.get();
      if (!lane) continue;
      std::vector<Vec3> points;
      for (const Ref<Transform>& p : lane->points)
        if (const Transform* t = p.get()) points.push_back(t->position());
      if (points.size() == 1) consider(points[0], points[0]);
      for (size_t i = 1; i < points.size(); ++i) consider(points[i - 1], points[i]);
      if (lane->loop && points.size() > 2) consider(points.back(), points.front());
    }
    return std::isfinite(best);
  }

  /// A moving body more than kFallDepth below the lowest road point has fallen through or off the
  /// ground: it is put back on the nearest road, level, facing along the lane and at rest, with one
  /// warning line. A scene without road lanes has no road to go back to and is left alone.
  void recoverFallen(Scene& s) {
    if (std::isinf(fallenBelow)) return;
    for (Entry* e : bodies) {
      if (!e->inWorld || e->kinematic || !e->collides) continue;
      GameObject* o = e->object.get();
      if (!o || !(o->transform().position().y < fallenBelow)) continue;
      const Vec3 from = o->transform().position();
      Vec3 road, along;
      if (!nearestRoad(from, road, along)) return;
      const Vec3 to = road + Vec3{0, kRoadLift, 0};
      Transform& t = o->transform();
      t.setPosition(to);
      t.setRotation(glm::angleAxis(std::atan2(along.x, along.z), Vec3{0, 1, 0}));
      btRigidBody& b = *e->body();
      const btTransform pose = poseOf(t);
      b.setWorldTransform(pose);
      b.setInterpolationWorldTransform(pose);
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
      b.clearForces();
      b.activate(true);
      world.updateSingleAabb(&b);
      e->pose = pose;
      if (RigidBody* rb = e->rigidBody.get()) rb->velocity = Vec3{0, 0, 0};
      e->velocity = Vec3{0, 0, 0};
      char line[200];
      std::snprintf(line, sizeof line, "fell below the ground at (%.1f, %.1f, %.1f); put back on the road at (%.1f, %.1f, %.1f)",
                    from.x, from.y, from.z, to.x, to.y, to.z);
      s.runtime().log().warning("\"" + o->name() + "\" " + line);
    }
  }

  // ---- one step ----

  /// Brings the simulation in line with the scene before the step.
  void syncIn(Scene& s, double seconds) {
    const std::vector<Ref<Transform>> moved = EngineAccess::takeMovedTransforms(s);
    if (readAllNext || EngineAccess::colliderActivityVersion(s) != seenActivity) {
      readAllNext = false;
      seenActivity = EngineAccess::colliderActivityVersion(s);
      syncAll(seconds);
      return;
    }
    std::vector<uint64_t> dead;
    for (Entry* e : bodies) sync(*e, seconds, dead);
    for (const Ref<Transform>& r : moved) {
      const Transform* t = r.get();
      const auto it = t ? watchers.find(t) : watchers.end();
      if (it != watchers.end())
        for (Entry* e : it->second) sync(*e, seconds, dead);
    }
    bury(dead);
  }

  void syncAll(double seconds) {
    std::vector<uint64_t> dead;
    for (auto& ep : entries) sync(*ep, seconds, dead);
    bury(dead);
  }

  /// Drops the entries whose object or collider went, and the step indices that point at them.
  void bury(const std::vector<uint64_t>& dead) {
    if (dead.empty()) return;
    for (uint64_t id : dead) remove(id);
    reindex();
  }

  /// One entry: in or out of the simulation as its object is, and where its object is. Entries whose
  /// object or collider is gone are added to `dead`.
  void sync(Entry& e, double seconds, std::vector<uint64_t>& dead) {
    if (!e.object.get() || (e.kind != Kind::Body && !e.collider.get())) {
      dead.push_back(e.id);
      return;
    }
    if (!wanted(e)) {
      leaveWorld(e);
      return;
    }
    if (e.kind == Kind::Body) {
      syncBody(e, seconds);
      return;
    }
    if (!e.inWorld) {
      joinWorld(e, seconds);
      return;
    }
    // Scenery and volumes follow their objects; most never move, and are skipped unread.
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

  void syncBody(Entry& e, double seconds) {
    GameObject& o = *e.object;
    RigidBody* rb = e.rigidBody.get();
    const bool hero = e.walker.get() != nullptr;
    if (e.inWorld) {
      // A change of shape or of kind of body rebuilds it, keeping its motion.
      const bool modeChanged = rb && ((rb->isKinematic && !hero) != e.kinematic ||
                                      rb->useGravity != e.gravity || rb->mass != e.mass);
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
  void syncOut() {
    for (auto& ep : entries) {
      Entry& e = *ep;
      if (e.kind != Kind::Body || !e.inWorld || e.kinematic) continue;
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

  static bool counts(const Entry& a, const Entry& b) {
    if (a.object.get() == b.object.get()) return false;  // parts of one body
    return a.kind == Kind::Body || a.onBody || b.kind == Kind::Body || b.onBody;
  }

  std::set<Pair> overlappingVolumes() {
    std::set<Pair> now;
    btManifoldArray manifolds;
    for (auto& ep : entries) {
      Entry& v = *ep;
      if (v.kind != Kind::Volume || !v.inWorld) continue;
      auto* ghost = static_cast<btPairCachingGhostObject*>(v.co.get());
      btBroadphasePairArray& candidates = ghost->getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < candidates.size(); ++i) {
        const btBroadphasePair& p = candidates[i];
        Entry* a = entryOf(static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject));
        Entry* b = entryOf(static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject));
        Entry* other = a == &v ? b : a;
        if (!other || !counts(v, *other)) continue;
        // The ghost's list is broad-phase only: confirm with the world's contact points.
        btBroadphasePair* confirmed = world.getPairCache()->findPair(p.m_pProxy0, p.m_pProxy1);
        if (!confirmed || !confirmed->m_algorithm) continue;
        const Pair key = ordered(v.id, other->id);
        // A pair enters on penetration and stays while any contact point is kept.
        const bool wasIn = volumePairs.count(key) > 0;
        manifolds.resize(0);
        confirmed->m_algorithm->getAllContactManifolds(manifolds);
        bool in = false;
        for (int m = 0; m < manifolds.size() && !in; ++m)
          for (int j = 0; j < manifolds[m]->getNumContacts() && !in; ++j)
            in = wasIn || manifolds[m]->getContactPoint(j).getDistance() < 0;
        if (in) now.insert(key);
      }
    }
    return now;
  }

  /// A contact begins when two bodies' points first come within touching distance, and lasts while their
  /// bounding boxes overlap in the broad phase: a body that slides along the ground keeps one contact
  /// even in steps where Bullet has dropped and remade its contact points.
  std::set<Pair> touchingBodies() {
    std::set<Pair> now = std::move(sweptHits);
    sweptHits.clear();
    for (const Pair& k : contactPairs) {
      const Entry* a = find(k.first);
      const Entry* b = find(k.second);
      if (a && b && a->inWorld && b->inWorld &&
          world.getPairCache()->findPair(a->co->getBroadphaseHandle(), b->co->getBroadphaseHandle()))
        now.insert(k);
    }
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const Entry* a = entryOf(m->getBody0());
      const Entry* b = entryOf(m->getBody1());
      if (!a || !b || a->kind == Kind::Volume || b->kind == Kind::Volume || !counts(*a, *b)) continue;
      const Pair key = ordered(a->id, b->id);
      if (now.count(key)) continue;
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() <= kTouchDistance) {
          now.insert(key);
          break;
        }
    }
    return now;
  }

  /// Both sides still in the game when the event goes out (an earlier handler may have switched one off).
  std::pair<GameObject*, GameObject*> liveObjects(const Pair& k) const {
    const Entry* a = find(k.first);
    const Entry* b = find(k.second);
    if (!a || !b || !a->inWorld || !b->inWorld || !wanted(*a) || !wanted(*b)) return {nullptr, nullptr};
    return {a->object.get(), b->object.get()};
  }

  /// `swept`: the volumes that fast bodies passed through in this step, whose ends the next step sees.
  void detectAndDeliver(std::set<Pair> swept) {
    std::set<Pair> volumes = overlappingVolumes();
    // Passed through within one step: inside neither where it started nor where it ended.
    std::vector<Pair> passed;
    for (const Pair& k : crossings)
      if (!volumePairs.count(k) && !volumes.count(k)) passed.push_back(k);
    crossings = std::move(swept);
    std::set<Pair> contacts = touchingBodies();
    std::vector<Pair> enters, leaves, begins;
    std::set_difference(volumes.begin(), volumes.end(), volumePairs.begin(), volumePairs.end(),
                        std::back_inserter(enters));
    std::set_difference(volumePairs.begin(), volumePairs.end(), volumes.begin(), volumes.end(),
                        std::back_inserter(leaves));
    std::set_difference(contacts.begin(), contacts.end(), contactPairs.begin(), contactPairs.end(),
                        std::back_inserter(begins));
    volumePairs = std::move(volumes);
    contactPairs = std::move(contacts);
    for (const Pair& k : enters)
      if (auto [a, b] = liveObjects(k); a && b) sendTriggerEnter(*a, *b);
    for (const Pair& k : passed) {
      if (auto [a, b] = liveObjects(k); a && b) sendTriggerEnter(*a, *b);
      if (auto [a, b] = liveObjects(k); a && b) sendTriggerExit(*a, *b);
    }
    for (const Pair& k : leaves)
      if (auto [a, b] = liveObjects(k); a && b) sendTriggerExit(*a, *b);
    for (const Pair& k : begins)
      if (auto [a, b] = liveObjects(k); a && b) sendCollision(*a, *b);
  }

  void step(Scene& s, double seconds) {
    if (scene != &s) clear();
    if (scene != &s || version != s.structureVersion()) rescan(s);
    syncIn(s, seconds);
    const std::vector<Motion> motions = sweptBodies();
    world.stepSimulation(static_cast<btScalar>(seconds), 0);
    std::set<Pair> swept = sweepFastBodies(motions);
    syncOut();
    recoverFallen(s);
    detectAndDeliver(std::move(swept));
  }
};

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
  const auto it = impl_->bySource.find(keyOf(car));
  const Entry* e = it == impl_->bySource.end() ? nullptr : impl_->find(it->second);
  return e ? e->vehicle.get() : nullptr;
}

HeroModel* BulletPhysics::heroOf(const GameObject& hero) const {
  const auto it = impl_->bySource.find(keyOf(hero));
  const Entry* e = it == impl_->bySource.end() ? nullptr : impl_->find(it->second);
  return e ? e->hero.get() : nullptr;
}

}  // namespace cr
