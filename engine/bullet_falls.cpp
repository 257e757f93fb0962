// Falls: a moving body that dropped far below the scene's road lanes is put back on the nearest lane.

#include <cmath>
#include <cstdio>

#include "engine/bullet_world_internal.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace cr {

using namespace bullet;

/// Where a body counts as fallen: kFallDepth below the lowest point of the lanes the rescan found.
void BulletPhysics::Impl::measureRoads() {
  float lowest = std::numeric_limits<float>::infinity();
  for (const Ref<RoadLane>& r : lanes)
    if (const RoadLane* lane = r.get())
      for (const Ref<Transform>& p : lane->points)
        if (const Transform* t = p.get()) lowest = std::min(lowest, t->position().y);
  fallenBelow = std::isinf(lowest) ? -std::numeric_limits<float>::infinity() : lowest - kFallDepth;
}

/// The point of the scene's road lanes nearest to `at` across the ground (height left out), with the
/// lane's direction there; false when the scene has no lane with a point.
bool BulletPhysics::Impl::nearestRoad(Vec3 at, Vec3& point, Vec3& along) const {
  float best = std::numeric_limits<float>::infinity();
  auto consider = [&](Vec3 a, Vec3 b) {
    const Vec3 ab{b.x - a.x, 0, b.z - a.z};
    const float length2 = glm::dot(ab, ab);
    const float k =
        length2 > 0 ? std::clamp(glm::dot(Vec3{at.x - a.x, 0, at.z - a.z}, ab) / length2, 0.0f, 1.0f) : 0.0f;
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
void BulletPhysics::Impl::recoverFallen(Scene& s) {
  if (std::isinf(fallenBelow)) return;
  for (BodyEntry* e : bodies) {
    if (!e->inWorld || e->kinematic || !e->collides) continue;
    GameObject* o = e->object.get();
    if (!o || !(o->transform().position().y < fallenBelow)) continue;
    const Vec3 from = o->transform().position();
    Vec3 road, along;
    if (!nearestRoad(from, road, along)) return;
    const Vec3 to = road + Vec3{0, kRoadLift, 0};
    placeAtRest(*e, to, along);
    char line[200];
    std::snprintf(line, sizeof line,
                  "fell below the ground at (%.1f, %.1f, %.1f); put back on the road at (%.1f, %.1f, %.1f)",
                  from.x, from.y, from.z, to.x, to.y, to.z);
    s.runtime().log().warning("\"" + o->name() + "\" " + line);
  }
}

void BulletPhysics::Impl::placeAtRest(BodyEntry& e, Vec3 to, Vec3 along) {
  Transform& t = e.object->transform();
  t.setPosition(to);
  t.setRotation(glm::angleAxis(std::atan2(along.x, along.z), Vec3{0, 1, 0}));
  btRigidBody& b = *e.body();
  const btTransform pose = poseOf(t);
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.clearForces();
  b.activate(true);
  world.updateSingleAabb(&b);
  e.pose = pose;
  if (RigidBody* rb = e.rigidBody.get()) rb->velocity = Vec3{0, 0, 0};
  e.velocity = Vec3{0, 0, 0};
}

}  // namespace cr
