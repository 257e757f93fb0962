// A traffic car that meets the hero on foot, through the real physics: it stops short of him where any
// part of him is in its path, knocks him aside and stops when he steps in front of its bumper, and never
// carries him down the road.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

class TrafficMeetsHero : public PhysicsFixture {
 protected:
  TrafficMeetsHero() {
    ground(0, 5000);
    laneAlongX(0, {-100, 500, 1000, 1500, 2000});
    GameObject& h = f.object("Gangster1");
    h.transform().setPosition({0, 0, 40});
    CapsuleCollider& capsule = h.addComponent<CapsuleCollider>();
    capsule.radius = 0.4f;  // as the shipped hero's
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    hero = &h.addComponent<CharacterController>();
    centre = &f.object("Player");  // off the road, where the traffic is kept around
    centre->transform().setPosition({0, 0, 60});
    traffic = &f.add<TrafficSystem>("Traffic");
    traffic->player = &centre->transform();
    traffic->budget = 1;
    traffic->radius = 150;
    traffic->minSpawnDistance = 1;
    f.start();
  }

  CharacterController* hero = nullptr;
  GameObject* centre = nullptr;
  TrafficSystem* traffic = nullptr;
};

TEST_F(TrafficMeetsHero, ItStopsForHimOrKnocksHimAsideAndNeverCarriesHim) {
  GameObject* car = nullptr;
  for (int i = 0; i < 60 * 60 && !car; ++i) {
    f.frames(1);
    for (GameObject* c : traffic->cars())
      if (c->transform().position().x < 40) car = c;
  }
  ASSERT_NE(car, nullptr);
  struct Case {
    const char* what;
    float ahead;    // metres from the car's centre to where he is put, along the lane
    float beside;   // metres from the lane's line
    bool knocked;   // put where its bumper reaches, he is knocked aside rather than waited for
    bool controls;  // his on-foot controls on (off while the story holds him)
  };
  const Case cases[] = {
      {"standing in the middle of the lane", 40, 0, false, true},
      {"standing with his controls off", 40, 0, false, false},
      // Only his capsule's edge in the path of the car's corner: pushed by its front face, he would
      // be carried along.
      {"standing at the edge of its path", 40, 1.25f, false, true},
      {"stepping into its front as it comes", 1.95f, 0.5f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.advance(4);  // up to speed again
    const Vec3 from = car->transform().position();
    ASSERT_NEAR(from.z, 0, 1e-3f);
    centre->transform().setPosition({from.x, 0, 60});
    const Vec3 put{from.x + c.ahead, 0, c.beside};
    hero->transform().setPosition(put);
    hero->setEnabled(c.controls);
    float farthest = 0, slowest = 1e9f, widest = 0;
    Vec3 last = car->transform().position();
    for (int i = 0; i < 12 * 60; ++i) {
      f.frames(1);
      const Vec3 h = hero->transform().position(), p = car->transform().position();
      farthest = std::max(farthest, std::abs(h.x - put.x));
      widest = std::max(widest, std::abs(h.z));
      slowest = std::min(slowest, distance(p, last) * 60);
      last = p;
    }
    EXPECT_LT(farthest, 0.5f) << "he is not carried along the road";
    EXPECT_LT(slowest, 0.05f) << "the car stopped";
    if (c.knocked) {
      EXPECT_GT(widest, 0.9f + 0.4f) << "knocked out past its side";
    } else {
      EXPECT_LT(widest, c.beside + 0.05f) << "not touched";
      EXPECT_LT(car->transform().position().x, put.x - 2.1f - 0.4f - 2) << "it waits short of him";
    }
    hero->transform().setPosition({put.x, 0, 40});  // off the road again
  }
}

}  // namespace
}  // namespace cr::testing
