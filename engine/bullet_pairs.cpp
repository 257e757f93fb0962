// Pair events: volume overlaps and body contacts found after the step, and their enter/leave/hit events.

#include <iterator>

#include "engine/bullet_world_internal.h"

namespace cr {

using namespace bullet;

std::set<Pair> BulletPhysics::Impl::overlappingVolumes() {
  std::set<Pair> now;
  btManifoldArray manifolds;
  for (VolumeEntry* vp : volumes) {
    VolumeEntry& v = *vp;
    if (!v.inWorld) continue;
    btBroadphasePairArray& candidates = v.ghost()->getOverlappingPairCache()->getOverlappingPairArray();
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
std::set<Pair> BulletPhysics::Impl::touchingBodies() {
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
std::pair<GameObject*, GameObject*> BulletPhysics::Impl::liveObjects(const Pair& k) const {
  const Entry* a = find(k.first);
  const Entry* b = find(k.second);
  if (!a || !b || !a->inWorld || !b->inWorld || !wanted(*a) || !wanted(*b)) return {nullptr, nullptr};
  return {a->object.get(), b->object.get()};
}

/// `swept`: the volumes that fast bodies passed through in this step, whose ends the next step sees.
/// Events go out in this order: enters, volumes passed right through (enter then leave), leaves, then
/// contacts begun; within each, by pair of ids.
void BulletPhysics::Impl::detectAndDeliver(std::set<Pair> swept) {
  std::set<Pair> volumesNow = overlappingVolumes();
  // Passed through within one step: inside neither where it started nor where it ended.
  std::vector<Pair> passed;
  for (const Pair& k : crossings)
    if (!volumePairs.count(k) && !volumesNow.count(k)) passed.push_back(k);
  crossings = std::move(swept);
  std::set<Pair> contacts = touchingBodies();
  std::vector<Pair> enters, leaves, begins;
  std::set_difference(volumesNow.begin(), volumesNow.end(), volumePairs.begin(), volumePairs.end(),
                      std::back_inserter(enters));
  std::set_difference(volumePairs.begin(), volumePairs.end(), volumesNow.begin(), volumesNow.end(),
                      std::back_inserter(leaves));
  std::set_difference(contacts.begin(), contacts.end(), contactPairs.begin(), contactPairs.end(),
                      std::back_inserter(begins));
  volumePairs = std::move(volumesNow);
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

}  // namespace cr
