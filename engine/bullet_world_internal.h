#pragma once
// The simulated physics world's private side, shared by engine/bullet_*.cpp: the three kinds of entry,
// the Bullet world and the bookkeeping of one step. Nothing outside those files includes this.
//
// Where each job lives:
//   bullet_physics.cpp     the public class: one step in order, the view's ray and sweep, the models' lookups
//   bullet_scan.cpp        scanning the scene into entries; the entry table and its step indices
//   bullet_membership.cpp  joining and leaving the simulation: each kind's Bullet object
//   bullet_sync.cpp        syncing the scene into the simulation before the step and back after it
//   bullet_sweep.cpp       sweeping fast bodies along their path after the step
//   bullet_falls.cpp       putting bodies that fell below the ground back on the road
//   bullet_pairs.cpp       finding volume overlaps and contacts, and reporting their events
//
// Entries of every kind share one id sequence, which is creation (hierarchy) order. Pairs are ids, so
// the order of ids is the order in which events are reported; walks over all kinds go in id order too,
// because the order of joining and leaving is the order of Bullet's own object list.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/bullet_physics.h"
#include "engine/hero_model.h"
#include "engine/vehicle_model.h"
#include "platform/audio.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace cr::bullet {

// Broad-phase groups: scenery never meets scenery, and free volumes meet only bodies and the volumes
// that bodies carry.
// Kinematic bodies (traffic, pedestrians walking their rounds) are moved by scripts: they meet moving
// bodies and volumes, but neither scenery nor each other, so that a street full of them costs no
// contact tests against the ground.
constexpr int kBodyGroup = 1, kSceneryGroup = 2, kKinematicGroup = 4, kVolumeGroup = 16,
              kBodyVolumeGroup = 64;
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

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline uint64_t keyOf(const Handled& h) { return (uint64_t{h.handleGeneration()} << 32) | h.handleIndex(); }

inline btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }
inline btTransform poseOf(const Collider& c) {
  return btTransform(toBt(c.transform().rotation()), toBt(c.worldCenter()));
}

/// Exact comparison (both built the same way from a transform): no quaternion is extracted.
inline bool samePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

/// Bullet damps as v·(1 - d)^dt; drag slows by v / (1 + drag·dt) per step. This d makes them agree.
float dampingFor(float drag, double seconds);

enum class Kind { Body, Scenery, Volume };

/// What every kind of entry has: its id, what it stands for in the scene and, while it is in the
/// simulation, its Bullet object (the shapes before the object that uses them).
struct Entry {
  explicit Entry(Kind k) : kind(k) {}
  virtual ~Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  uint64_t id = 0;
  const Kind kind;
  uint64_t source = 0;     // handle key of the body's object, or of the collider
  Ref<GameObject> object;  // receives the events
  bool seen = false;       // found by the rescan under way

  bool inWorld = false;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCollisionObject> co;
  // What the simulation last saw or wrote, to tell script changes from its own.
  btTransform pose = btTransform::getIdentity();
};

/// An object with a RigidBody, VehicleController or CharacterController: a rigid body whose shape is
/// its solid colliders and those of its children that are not bodies themselves.
struct BodyEntry final : Entry {
  static constexpr Kind kKind = Kind::Body;
  BodyEntry() : Entry(kKind) {}

  std::vector<Ref<Collider>> parts;  // its solid colliders
  // Its own components, found at each rescan (adding one changes the scene's structure).
  Ref<RigidBody> rigidBody;
  Ref<VehicleController> car;
  Ref<CharacterController> walker;
  Ref<AudioSource> engineSound;

  // Bullet side, while in the world (the models go before the object they drive).
  std::vector<uint64_t> builtParts;  // handle keys of the parts in the shape
  std::unique_ptr<VehicleModel> vehicle;
  std::unique_ptr<HeroModel> hero;

  // The RigidBody fields as last read or written.
  uint64_t moves = 0;
  Vec3 velocity{0, 0, 0};
  float mass = 0;
  bool kinematic = false;
  bool gravity = true;
  bool freezeRotation = false, freezePosition = false;
  // A driven car's time on its side or roof, and held still while asked to move (bullet_righting.cpp).
  float tippedSeconds = 0, stuckSeconds = 0;
  float sinceRighted = 1e9f;  // seconds since it was last put right
  // Moving farther than this in one step (metres) is checked by a sweep: the discrete test could
  // miss a wall or a volume thinner than the distance. Zero for bodies that are never swept.
  float sweepBeyond = 0;
  bool collides = false;  // a body with a shape: the ground can hold it

  btRigidBody* body() const { return btRigidBody::upcast(co.get()); }
};

/// A collider that follows its own transform: scenery or a volume.
struct ColliderEntry : Entry {
  using Entry::Entry;

  Ref<Collider> collider;
  // The transform's pose version and the collider centre that `pose` was made from.
  uint32_t poseVersion = 0;
  Vec3 center{0, 0, 0};
};

/// A solid collider with no body above it: a static rigid body, moved only when a script moves it.
struct SceneryEntry final : ColliderEntry {
  static constexpr Kind kKind = Kind::Scenery;
  SceneryEntry() : ColliderEntry(kKind) {}
};

/// A trigger collider: a ghost object that reports what it overlaps.
struct VolumeEntry final : ColliderEntry {
  static constexpr Kind kKind = Kind::Volume;
  VolumeEntry() : ColliderEntry(kKind) {}

  bool onBody = false;  // hangs under a body

  btPairCachingGhostObject* ghost() const { return static_cast<btPairCachingGhostObject*>(co.get()); }
};

inline BodyEntry* asBody(Entry* e) {
  return e && e->kind == Kind::Body ? static_cast<BodyEntry*>(e) : nullptr;
}

/// A body, or a volume that a body carries: a pair counts only where one side is either.
inline bool ridesBody(const Entry& e) {
  return e.kind == Kind::Body || (e.kind == Kind::Volume && static_cast<const VolumeEntry&>(e).onBody);
}

/// Whether a pair of entries gives events: not two parts of one body, and a body on at least one side.
inline bool counts(const Entry& a, const Entry& b) {
  if (a.object.get() == b.object.get()) return false;  // parts of one body
  return ridesBody(a) || ridesBody(b);
}

using Pair = std::pair<uint64_t, uint64_t>;  // entry ids, smaller first

inline Pair ordered(uint64_t a, uint64_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

inline Entry* entryOf(const btCollisionObject* o) {
  return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
}

/// Whether the entry belongs in the simulation now (its object on, its collider enabled).
inline bool wanted(const Entry& e) {
  if (e.kind == Kind::Body) {
    const GameObject* o = e.object.get();
    return o && o->activeInHierarchy();
  }
  const Collider* c = static_cast<const ColliderEntry&>(e).collider.get();
  return c && c->isActiveAndEnabled() && e.object.get();
}

/// A body's pose before the step, for the bodies that may outrun the discrete test.
struct Motion {
  BodyEntry* entry;
  btTransform from;
};

}  // namespace cr::bullet

namespace cr {

struct BulletPhysics::Impl {
  using Entry = bullet::Entry;
  using BodyEntry = bullet::BodyEntry;
  using ColliderEntry = bullet::ColliderEntry;
  using SceneryEntry = bullet::SceneryEntry;
  using VolumeEntry = bullet::VolumeEntry;
  using Pair = bullet::Pair;
  using Motion = bullet::Motion;

  btGhostPairCallback ghostCallback;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // By id, which is creation (hierarchy) order: new entries go at the end. A vector, because every
  // step walks all of them and lookups by id are rare.
  std::vector<std::unique_ptr<Entry>> entries;
  std::unordered_map<uint64_t, uint64_t> bySource;  // handle key -> entry id
  std::set<Pair> volumePairs, contactPairs;
  std::set<Pair> crossings;  // volumes a fast body swept through in the last step (volume, body)
  std::set<Pair> sweptHits;  // solid things that stopped a fast body in this step
  uint64_t nextId = 1;
  const Scene* scene = nullptr;
  uint64_t version = 0;
  // Between rescans a step reads the bodies and only the scenery and volumes whose transform moved,
  // unless some collider came or went (the scene's collider activity changed): then it reads all.
  // The indices by kind keep id order.
  std::vector<BodyEntry*> bodies;
  std::vector<VolumeEntry*> volumes;
  std::unordered_map<const Transform*, std::vector<ColliderEntry*>> watchers;
  uint64_t seenActivity = 0;
  bool readAllNext = true;
  size_t inWorld = 0;
  // The scene's road lanes, found at each rescan: where a body that fell below the ground goes back.
  std::vector<Ref<RoadLane>> lanes;
  float fallenBelow = -std::numeric_limits<float>::infinity();  // no lanes: nothing counts as fallen

  Impl();
  ~Impl();
  void clear();
  void step(Scene& s, double seconds);

  // ---- the entry table (bullet_scan.cpp) ----
  Entry* find(uint64_t id) const {
    const auto it = position(id);
    return it == entries.end() || (*it)->id != id ? nullptr : it->get();
  }
  std::vector<std::unique_ptr<Entry>>::const_iterator position(uint64_t id) const {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const std::unique_ptr<Entry>& e, uint64_t key) { return e->id < key; });
  }
  /// The body entry of `o`, while there is one.
  BodyEntry* bodyOf(const GameObject& o) const {
    const auto it = bySource.find(bullet::keyOf(o));
    return it == bySource.end() ? nullptr : bullet::asBody(find(it->second));
  }
  /// The entry of `source`, made anew when there is none or it was of another kind.
  template <typename T>
  T& ensure(uint64_t source);
  void remove(uint64_t id);
  void reindex();
  void rescan(Scene& s);

  // ---- joining and leaving the simulation (bullet_membership.cpp) ----
  void leaveWorld(Entry& e);
  void joinWorld(Entry& e, double seconds);
  void joinBody(BodyEntry& e, double seconds);
  void joinScenery(SceneryEntry& e);
  void joinVolume(VolumeEntry& e);

  // ---- syncing in and out (bullet_sync.cpp) ----
  void syncIn(Scene& s, double seconds);
  void syncAll(double seconds);
  void bury(const std::vector<uint64_t>& dead);
  void sync(Entry& e, double seconds, std::vector<uint64_t>& dead);
  void follow(ColliderEntry& e);
  void syncBody(BodyEntry& e, double seconds);
  void syncOut();

  // ---- fast bodies (bullet_sweep.cpp) ----
  std::vector<Motion> sweptBodies() const;
  std::set<Pair> sweepFastBodies(const std::vector<Motion>& motions);

  // ---- bodies that fell below the ground (bullet_falls.cpp) ----
  void measureRoads();
  bool nearestRoad(Vec3 at, Vec3& point, Vec3& along) const;
  void recoverFallen(Scene& s);
  /// Puts `e` at `to`, level, facing along `along`, at rest, as the simulation will see it next step.
  void placeAtRest(BodyEntry& e, Vec3 to, Vec3 along);

  // ---- cars put back on their wheels (bullet_righting.cpp) ----
  void rightCars(Scene& s, double seconds);

  // ---- pair events (bullet_pairs.cpp) ----
  std::set<Pair> overlappingVolumes();
  std::set<Pair> touchingBodies();
  std::pair<GameObject*, GameObject*> liveObjects(const Pair& k) const;
  void detectAndDeliver(std::set<Pair> swept);
};

}  // namespace cr
