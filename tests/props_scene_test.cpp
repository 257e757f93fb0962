// The shipped props of the gameplay scene: they load, their contracts are filled, and once switched on
// the pedestrians walk and fall, the dancers react and the neon signs own their materials. (Each
// level's typewriter line lives with the level's story: story_scene_test.cpp.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/physics_world.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "props/EnableRagdolls.h"
#include "props/Punch.h"
#include "props/TGUtilsMaterialInstance.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// Knows the engine's components and the prop scripts only, which is what the props are loaded with
// here. It is built on the first call and then shared by the tests of this program.
const ComponentRegistry& propRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    registerEngineComponents(r);
    registerPropScripts(r);
    return r;
  }();
  return registry;
}

class ShippedProps : public ::testing::Test {
 protected:
  // Loads a small wrapper scene that includes just the props. The outcome is stored because
  // gtest's ASSERT macros cannot be used in a constructor, so each test must begin by asserting
  // `loaded`.
  ShippedProps() {
    Scene& scene = f.engine.beginScene("Gamplay");
    loaded = loadSceneText(scene, R"({"objects": [{"include": "gamplay/props.json"}]})", "props-only.json",
                           CITYRUN_SCENE_DIR, propRegistry(), error);
  }
  // Throws on an unknown path, so a renamed prop fails the test with its path instead of through a
  // null reference.
  GameObject& at(const std::string& path) {
    GameObject* o = f.scene().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Looks at the group's direct children and skips those without the script. It works on groups
  // that are still switched off.
  std::vector<EnableRagdolls*> pedestrians(int group) {
    std::vector<EnableRagdolls*> out;
    GameObject& g = at("WalkingPeoples" + std::to_string(group));
    for (size_t i = 0; i < g.childCount(); ++i)
      if (auto* p = g.child(i).getComponent<EnableRagdolls>()) out.push_back(p);
    return out;
  }

  ScriptFixture f;
  std::string error;
  bool loaded = false;
};

TEST_F(ShippedProps, LoadAndLeaveNoContractOpen) {
  ASSERT_TRUE(loaded) << error;
  // The tags the props react to are carried by the cars and the hero elsewhere in the gameplay scene,
  // whose whole check is in the director's scene test; everything else must be complete here.
  std::vector<std::string> open;
  // The filter goes by the wording of the message. If the checker phrases it differently, these
  // lines count as open contracts and the test fails.
  for (const std::string& line : checkScene(f.scene()))
    if (line.find(" reacts to the tag ") == std::string::npos) open.push_back(line);
  EXPECT_EQ(open, std::vector<std::string>{});
}

TEST_F(ShippedProps, TenPedestrianGroupsStayOffUntilALevelSwitchesThemOn) {
  ASSERT_TRUE(loaded) << error;
  for (int g = 1; g <= 10; ++g) {
    SCOPED_TRACE(g);
    EXPECT_FALSE(at("WalkingPeoples" + std::to_string(g)).activeSelf());
    const auto group = pedestrians(g);
    ASSERT_GE(group.size(), 2u);
    for (EnableRagdolls* p : group) {
      // Must be fatal, as the next line dereferences the rig.
      ASSERT_TRUE(p->ThisGuyRig);
      EXPECT_GE(p->ThisGuyRig->getComponents<RigidBody>().size() + p->ThisGuyRig->childCount(), 2u);
      EXPECT_NE(p->gameObject().getComponent<RigidBody>(), nullptr);
    }
  }
  // The groups are numbered without an eleventh, so the loops from 1 to 10 in these tests cover
  // them all.
  EXPECT_FALSE(f.scene().find("WalkingPeoples11"));
}

// The groups are switched on after the start, as a level would do it, and then watched for 40 s
// before one pedestrian is hit.
TEST_F(ShippedProps, SwitchedOnPedestriansShuttleWithinTheirLimitsAndFallWhenACarHitsThem) {
  ASSERT_TRUE(loaded) << error;
  f.start();
  for (int g = 1; g <= 10; ++g) at("WalkingPeoples" + std::to_string(g)).setActive(true);
  f.frames(1);
  std::vector<EnableRagdolls*> all;
  for (int g = 1; g <= 10; ++g)
    for (EnableRagdolls* p : pedestrians(g)) all.push_back(p);
  for (int second = 0; second < 40; ++second) {
    f.advance(1);
    for (EnableRagdolls* p : all) {
      // Checked once a second. A walker may pass its limit by the step of one frame before it
      // turns round, so speed * kFrame is added to the allowed distance.
      const float d = distance(p->startingPosition, p->transform().position());
      EXPECT_LE(d, p->distanceToMove + p->speed * ScriptFixture::kFrame + 1e-3f) << p->gameObject().path();
    }
  }
  // The pedestrians log these two words at error level while walking. Both must occur, which shows
  // that the walk reached both of its turning branches, and no other error may.
  EXPECT_GT(f.logCount(LogLevel::Error, "distanceformal"), 0u);
  EXPECT_GT(f.logCount(LogLevel::Error, "distanceincomplete"), 0u);
  for (const std::string& e : f.errors())
    EXPECT_TRUE(e == "distanceformal" || e == "distanceincomplete") << e;

  GameObject& car = f.object("PlayerCar");
  car.setTag("Car");
  EnableRagdolls& victim = *all.front();
  // The collision is delivered by hand, so the outcome does not depend on the car's movement or on
  // physics contacts.
  sendCollision(victim.gameObject(), car);
  EXPECT_FALSE(victim.AllowMoving);
  EXPECT_FALSE(victim.mainCollider->enabled());
  EXPECT_TRUE(victim.gameObject().getComponent<RigidBody>()->isKinematic);
  // The count covers the whole run, so it also proves that nobody reacted during the 40 s of
  // walking and that only the victim did now.
  EXPECT_EQ(f.logCount(LogLevel::Info, "Attacking"), 1u);
}

TEST_F(ShippedProps, DancersAndNeonsWork) {
  ASSERT_TRUE(loaded) << error;
  f.start();
  GameObject& dancers = at("PubDancers");
  // Without at least one dancer the loop below would pass without checking anything.
  ASSERT_GE(dancers.childCount(), 1u);
  GameObject& fist = f.object("Fist");
  fist.setTag("Hit");
  for (size_t i = 0; i < dancers.childCount(); ++i) {
    GameObject& d = dancers.child(i);
    ASSERT_NE(d.getComponent<Punch>(), nullptr);
    sendTriggerEnter(d, fist);
    // Read with no frame in between, so the trigger itself must switch the animator's layer 0 to
    // the reaction.
    EXPECT_EQ(d.getComponent<Animator>()->current(0), "Standingreact");
  }

  Renderer& pub = *at("AmbientProps/PubNeon").getComponent<Renderer>();
  Renderer& shop = *at("AmbientProps/ShopNeon").getComponent<Renderer>();
  EXPECT_TRUE(pub.hasOwnMaterial());
  EXPECT_TRUE(shop.hasOwnMaterial());
  // The signs must not share a material, or recolouring one would recolour the other.
  EXPECT_NE(pub.material, shop.material);
  pub.gameObject().getComponent<TGUtilsMaterialInstance>()->EmissionColor = {0, 1, 0, 1};
  // The script hands its colour to the material in its frame work, so the change is read one frame
  // later.
  f.frames(1);
  EXPECT_EQ(pub.material->color("_EmissionColor"), (Color{0, 1, 0, 1}));
  // The shop sign keeps the colour it has in the scene data, so changing that data means changing
  // this value.
  EXPECT_EQ(shop.material->color("_EmissionColor"), (Color{0.8f, 0.1f, 0.4f, 1}));
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace cr::testing
