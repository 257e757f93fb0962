/*
 * Tests the world boxes of the active colliders pairwise, then compares the overlapping pairs with
 * those remembered from the previous step to decide which events to send. Pairs are remembered as
 * handle keys rather than pointers, so each collider is looked up again before an event uses it.
 * The step length is ignored, since nothing is moved here.
 */
#include "engine/overlap_physics.h"

#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace cr {

namespace {

struct Entry {
  Collider* collider;
  GameObject* body;  // object carrying the RigidBody, or nullptr
  Vec3 lo, hi;
  uint64_t key;
};

GameObject* bodyOf(GameObject& o) {
  for (GameObject* p = &o; p; p = p->parent())
    if (p->getComponent<RigidBody>()) return p;
  return nullptr;
}

// The generation fills the high 32 bits and the index the low 32: generation 2, index 5 gives
// 0x200000005. colliderOf must split it the same way.
uint64_t keyOf(const Handled& h) { return (uint64_t{h.handleGeneration()} << 32) | h.handleIndex(); }

bool overlaps(const Entry& a, const Entry& b) {
  // One separated axis rules the pair out. Touching counts as overlap: a.hi 1 against b.lo 1
  // passes, against b.lo 1.5 fails.
  for (int i = 0; i < 3; ++i)
    if (a.hi[i] < b.lo[i] || b.hi[i] < a.lo[i]) return false;
  return true;
}

Collider* colliderOf(uint64_t key) {
  Handled* h = detail::handles().resolve(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
  return dynamic_cast<Collider*>(h);
}

}  // namespace

void OverlapPhysics::step(Scene& scene, double) {
  if (cachedScene_ != &scene || cachedVersion_ != scene.structureVersion()) {
    colliders_.clear();
    scene.visit([&](GameObject& o) {
      for (Collider* c : o.getComponents<Collider>()) colliders_.emplace_back(c);
    });
    cachedScene_ = &scene;
    cachedVersion_ = scene.structureVersion();
  }
  std::vector<Entry> all;
  for (const Ref<Collider>& r : colliders_) {
    Collider* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    const Vec3 center = c->worldCenter(), half = c->worldHalfExtents();
    all.push_back({c, bodyOf(c->gameObject()), center - half, center + half, keyOf(*c)});
  }
  // With no colliders left but pairs still remembered, the pass must run on so that those pairs
  // are forgotten.
  if (all.empty() && triggers_.empty() && contacts_.empty()) return;

  std::set<Key> nowTriggers, nowContacts;
  for (size_t i = 0; i < all.size(); ++i) {
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Entry& a = all[i];
      const Entry& b = all[j];
      if (!a.body && !b.body) continue;
      if (a.body && a.body == b.body) continue;  // parts of one body
      if (!overlaps(a, b)) continue;
      // The smaller key goes first, so a pair matches its remembered self even if a rebuilt list
      // swaps the two: 7 and 3 give {3, 7} either way.
      const Key k = a.key < b.key ? Key{a.key, b.key} : Key{b.key, a.key};
      (a.collider->isTrigger || b.collider->isTrigger ? nowTriggers : nowContacts).insert(k);
    }
  }

  // Events go out after the scan; a handler may switch colliders off, which then drops their pairs.
  auto objectOf = [](uint64_t key) -> GameObject* {
    Collider* c = colliderOf(key);
    return c && c->isActiveAndEnabled() ? &c->gameObject() : nullptr;
  };
  // Events name the body's object, so a body whose two colliders enter one trigger volume gets two
  // enters, one per pair.
  auto bodyOrSelf = [](GameObject& o) -> GameObject& {
    GameObject* b = bodyOf(o);
    return b ? *b : o;
  };
  for (const Key& k : nowTriggers) {
    if (triggers_.count(k)) continue;
    GameObject* a = objectOf(k.first);
    GameObject* b = objectOf(k.second);
    if (a && b) sendTriggerEnter(bodyOrSelf(*a), bodyOrSelf(*b));
  }
  for (const Key& k : triggers_) {
    if (nowTriggers.count(k)) continue;
    GameObject* a = objectOf(k.first);
    GameObject* b = objectOf(k.second);
    if (a && b) sendTriggerExit(bodyOrSelf(*a), bodyOrSelf(*b));
  }
  for (const Key& k : nowContacts) {
    if (contacts_.count(k)) continue;
    GameObject* a = objectOf(k.first);
    GameObject* b = objectOf(k.second);
    if (a && b) sendCollision(bodyOrSelf(*a), bodyOrSelf(*b));
  }
  // Keep only pairs whose colliders are still live, so a switched-off volume never reports a leave.
  triggers_.clear();
  for (const Key& k : nowTriggers)
    if (objectOf(k.first) && objectOf(k.second)) triggers_.insert(k);
  contacts_ = std::move(nowContacts);
}

}  // namespace cr
