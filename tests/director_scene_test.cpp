// The shipped gameplay scene against the director's contract: it loads, the check finds nothing
// missing, every level sets up without a missing reference, and every cut-scene root holds a camera
// and captions that last as long as the director keeps the root on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "director/story_timings.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"
#include "platform/cutscene.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"
#include "tests/director_fixture.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

::testing::AssertionResult loadShipped(Scene& scene) {
  std::string error;
  if (loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

TEST(ShippedGameplayScene, LoadsAndLeavesNothingOfTheDirectorsContractOut) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  ASSERT_TRUE(loadShipped(scene));
  EXPECT_EQ(checkScene(scene), std::vector<std::string>{});
  ASSERT_NE(scene.findComponent<Gamplay>(), nullptr);
}

// The root behind a field of the director, "f" or an array entry "f[i]"; nullptr when there is none.
const GameObject* rootOf(Gamplay& g, std::string_view ref) {
  const auto [name, element] = fieldAndElement(ref);
  const FieldInfo* fi = g.type().field(name);
  if (!fi || element >= fi->access->count(g)) return nullptr;
  return dynamic_cast<const GameObject*>(fi->access->target(g, element));
}

void expectCameraAndCaptions(const GameObject& root, double seconds) {
  const CameraPath* path = nullptr;
  const Captions* captions = nullptr;
  for (const Transform* c : root.transform().children()) {
    const GameObject& o = c->gameObject();
    if (const auto* p = o.getComponent<CameraPath>()) {
      path = p;
      EXPECT_TRUE(o.name().ends_with("Camera")) << o.name();  // the window draws from it while on
    }
    if (const auto* k = o.getComponent<Captions>()) {
      captions = k;
      EXPECT_NE(o.getComponent<UIText>(), nullptr);
      EXPECT_NE(o.getComponent<UIElement>(), nullptr);
    }
  }
  ASSERT_NE(path, nullptr);
  EXPECT_DOUBLE_EQ(path->length, seconds);
  EXPECT_GE(path->points.size(), 2u);
  for (const Ref<Transform>& p : path->points) EXPECT_TRUE(p.alive());
  EXPECT_TRUE(path->lookAt.alive());
  ASSERT_NE(captions, nullptr);
  EXPECT_DOUBLE_EQ(captions->length, seconds);
  ASSERT_FALSE(captions->lines.empty());
  ASSERT_EQ(captions->lines.size(), captions->times.size());
  EXPECT_EQ(captions->times.front(), 0);  // told from the first frame
  for (size_t k = 1; k < captions->times.size(); ++k) EXPECT_GT(captions->times[k], captions->times[k - 1]);
  EXPECT_LT(captions->times.back(), captions->length);
}

TEST(ShippedGameplayScene, EveryCutSceneRootHoldsACameraAndCaptionsLastingAsLongAsItIsOn) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  ASSERT_TRUE(loadShipped(scene));
  Gamplay& g = *scene.findComponent<Gamplay>();
  // Every root the story times: the director's openings, its mid-level scenes and level ends, and the
  // fourth pick-up and drop-off of level 9.
  for (const story::CutsceneLength& c : story::kCutsceneLengths) {
    SCOPED_TRACE(std::string(c.root));
    const GameObject* root = rootOf(g, c.root);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf());
    expectCameraAndCaptions(*root, c.seconds);
  }
}

// Level 3's end, as the player sees it: the house camera and its first caption from the first frame,
// the last caption until the frame the root goes off.
TEST(ShippedGameplayScene, TheHouseCutSceneIsToldUntilTheFrameItEnds) {
  Level_Selection::LevelNO = 2;
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  ASSERT_TRUE(loadShipped(scene));
  f.start();
  f.frames(2);
  Gamplay& g = *Gamplay::instance;
  g.HomeNathaliyan();
  GameObject& root = *g.NathaliyanhousecutScene;
  const Captions* captions = nullptr;
  for (const Transform* c : root.transform().children())
    if (const auto* k = c->gameObject().getComponent<Captions>()) captions = k;
  ASSERT_NE(captions, nullptr);
  const UIText& text = *captions->gameObject().getComponent<UIText>();
  EXPECT_EQ(text.text, captions->lines.front());
  f.advance(story::seconds("NathaliyanhousecutScene") - 2.0 / 60);
  ASSERT_TRUE(root.activeSelf());
  EXPECT_EQ(text.text, captions->lines.back());
  f.advance(3.0 / 60);
  EXPECT_FALSE(root.activeSelf());
  EXPECT_FALSE(captions->gameObject().activeInHierarchy());
  Level_Selection::LevelNO = 0;
}

// Ground-plan rectangles of the story's solid buildings and walls (under the "Story" root).
struct Footprint {
  std::string name;
  float x0, x1, z0, z1;
};
std::vector<Footprint> storyFootprints(Scene& scene) {
  std::vector<Footprint> out;
  GameObject* story = scene.find("Story");
  if (!story) return out;
  Scene::visitFrom(*story, [&](GameObject& o) {
    if (!o.getComponent<BoxCollider>()) return;
    const Vec3 c = o.transform().position();
    const Vec3 half = o.transform().lossyScale() * 0.5f;
    out.push_back({o.path(), c.x - half.x, c.x + half.x, c.z - half.z, c.z + half.z});
  });
  return out;
}

TEST(ShippedGameplayScene, StoryBuildingsStandOnTheirLotsWithTheirDoorsOnTheirFronts) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  ASSERT_TRUE(loadShipped(scene));
  const std::vector<Footprint> buildings = storyFootprints(scene);
  ASSERT_GE(buildings.size(), 8u);
  // The generated road grid: carriageways 16 m wide on every multiple of 100 m.
  constexpr float kSpacing = 100, kHalfRoad = 8;
  const auto onRoad = [&](float lo, float hi) {
    for (float c = -500; c <= 500; c += kSpacing)
      if (lo < c + kHalfRoad && hi > c - kHalfRoad) return true;
    return false;
  };
  for (const Footprint& b : buildings) {
    EXPECT_FALSE(onRoad(b.x0, b.x1) && onRoad(b.z0, b.z1)) << b.name << " stands on a crossing";
    EXPECT_FALSE(onRoad(b.x0, b.x1) && b.z1 - b.z0 > 2 * kHalfRoad) << b.name << " stands across a road";
    EXPECT_FALSE(onRoad(b.z0, b.z1) && b.x1 - b.x0 > 2 * kHalfRoad) << b.name << " stands across a road";
  }
  const Gamplay& g = *scene.findComponent<Gamplay>();
  for (const auto& [name, door] : {std::pair{"PubDoor", g.PubDoor},
                                   {"VillaHouseDoor", g.VillaHouseDoor},
                                   {"NathalyainHouseDoor", g.NathalyainHouseDoor},
                                   {"HouseDoor", g.HouseDoor},
                                   {"MainDoor", g.MainDoor},
                                   {"ThiefHouseDoor", g.ThiefHouseDoor}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(door.alive());
    const Vec3 p = door->transform().position();
    float nearest = 1e9f;
    for (const Footprint& b : buildings) {
      const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1}),
                  dz = std::max({b.z0 - p.z, 0.0f, p.z - b.z1});
      nearest = std::min(nearest, std::hypot(dx, dz));
    }
    EXPECT_LT(nearest, 2.5f);  // on a facade, or in a doorway or gate (half its width from the wall)
  }
}

class ShippedSceneLevel : public ::testing::TestWithParam<int> {
 protected:
  ~ShippedSceneLevel() override { Level_Selection::LevelNO = 0; }
};

// Pedestrians log their turns as error lines; what must not appear is a reference the scene left out.
TEST_P(ShippedSceneLevel, SetsUpAndRunsTenSecondsWithoutAMissingReference) {
  Level_Selection::LevelNO = GetParam();
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  ASSERT_TRUE(loadShipped(scene));
  f.start();
  f.advance(10);
  for (const std::string& line : f.errors()) EXPECT_EQ(line.find("not assigned"), std::string::npos) << line;
  ASSERT_TRUE(Gamplay::instance.alive());
  EXPECT_EQ(Gamplay::instance->Levelno->text, std::to_string(GetParam() + 1));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedSceneLevel, ::testing::Range(0, 10),
                         [](const auto& p) { return "L" + std::to_string(p.param); });

}  // namespace
}  // namespace cr::testing
