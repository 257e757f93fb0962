// Scanning the scene into the physics world's entries (bodies, scenery, volumes), and the entry table.

#include <string_view>

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

// An entry of the same kind keeps its id and its Bullet object across rescans. The returned
// reference survives later insertions, because the vector moves only the owning pointers.
template <typename T>
T& BulletPhysics::Impl::ensure(uint64_t source) {
  if (const auto it = bySource.find(source); it != bySource.end()) {
    Entry& e = *find(it->second);
    if (e.kind == T::kKind) return static_cast<T&>(e);
    remove(e.id);
  }
  auto owned = std::make_unique<T>();
  T& e = *owned;
  e.id = nextId++;
  e.source = source;
  // The new id is the largest so far, so appending keeps the table sorted for the binary search in
  // position().
  entries.push_back(std::move(owned));
  bySource[source] = e.id;
  return e;
}

// Leaves `bodies`, `volumes` and `watchers` pointing at the destroyed entry, so reindex() must run
// before they are next used. An unknown id does nothing.
void BulletPhysics::Impl::remove(uint64_t id) {
  Entry* e = find(id);
  if (!e) return;
  leaveWorld(*e);
  bySource.erase(e->source);
  entries.erase(position(id));
}

void BulletPhysics::Impl::reindex() {
  bodies.clear();
  volumes.clear();
  watchers.clear();
  for (auto& e : entries) {
    if (BodyEntry* b = asBody(e.get())) {
      bodies.push_back(b);
      continue;
    }
    auto& follower = static_cast<ColliderEntry&>(*e);
    if (e->kind == Kind::Volume) volumes.push_back(static_cast<VolumeEntry*>(&follower));
    if (Collider* c = follower.collider.get()) {
      c->transform().setWatched(true);
      watchers[&c->transform()].push_back(&follower);
    }
  }
  // Makes the next syncIn visit every entry, so new ones join even if their transforms are not
  // reported as moved.
  readAllNext = true;
}

// Mark and sweep: clears every `seen` flag, marks what the visit finds, then removes the rest.
// Parts are collected afresh, and syncBody rebuilds a shape only if its enabled parts differ from
// the built ones.
void BulletPhysics::Impl::rescan(Scene& s) {
  for (auto& e : entries) {
    e->seen = false;
    if (BodyEntry* b = asBody(e.get())) b->parts.clear();
  }
  // The body each object belongs to (itself or its nearest body ancestor); parents come first.
  std::unordered_map<const GameObject*, BodyEntry*> bodyFor;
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
    BodyEntry* owner = nullptr;
    if (rb || car || walker) {
      owner = &ensure<BodyEntry>(keyOf(o));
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
    // Objects without a body of their own are recorded too, so looking at the direct parent is
    // enough: with body A, child B and grandchild C, C finds A's entry through B.
    if (owner) bodyFor.emplace(&o, owner);
    for (Collider* c : colliders) {
      if (c->isTrigger) {
        VolumeEntry& v = ensure<VolumeEntry>(keyOf(*c));
        v.collider = c;
        // Sharing the body's object sends events there and makes counts() reject the volume
        // against its own body.
        v.object = owner ? owner->object.get() : &o;
        v.onBody = owner != nullptr;
        v.seen = true;
      } else if (owner) {
        // Disabled colliders are kept here as well; activeParts filters them at each sync.
        owner->parts.emplace_back(c);
      } else {
        SceneryEntry& sc = ensure<SceneryEntry>(keyOf(*c));
        sc.collider = c;
        sc.object = &o;
        sc.seen = true;
      }
    }
  });
  // Ids are gathered first because remove() erases from the vector being walked.
  std::vector<uint64_t> gone;
  for (auto& e : entries)
    if (!e->seen) gone.push_back(e->id);
  for (uint64_t id : gone) remove(id);
  scene = &s;
  version = s.structureVersion();
  reindex();
  measureRoads();
}

}  // namespace cr
