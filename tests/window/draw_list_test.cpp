// What the 3-D view is given to draw: the scene's renderers, placed parent to child.

#include "app/window/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "app/window/frame_view.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "tests/director_fixture.h"
#include "tests/support/fixture.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

const DrawItem* itemOf(const std::vector<DrawItem>& items, const Renderer& r) {
  const auto it =
      std::find_if(items.begin(), items.end(), [&](const DrawItem& d) { return d.renderer == &r; });
  return it == items.end() ? nullptr : &*it;
}

TEST(DrawList, WorldMatricesComposeParentToChildWithScaleAndRotation) {
  ScriptFixture f;
  GameObject& parent = f.object("Parent");
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalRotation(angleAxis(90, kUp));
  parent.transform().setLocalScale({2, 2, 2});
  Renderer& child = f.add<Renderer>("Child", &parent);
  child.transform().setLocalPosition({1, 0, 0});
  child.transform().setLocalScale({1, 3, 1});
  f.start();
  Gathered gathered(f.engine);
  const std::vector<DrawItem>& items = gathered(f.scene()).render.items;
  ASSERT_EQ(items.size(), 1u);
  const glm::mat4& m = items[0].world;
  // The child's origin: 1 m along the parent's x, turned 90 degrees about y and doubled.
  const glm::vec4 origin = m * glm::vec4(0, 0, 0, 1);
  const Vec3 expected = child.transform().position();
  EXPECT_NEAR(origin.x, expected.x, 1e-4f);
  EXPECT_NEAR(origin.y, expected.y, 1e-4f);
  EXPECT_NEAR(origin.z, expected.z, 1e-4f);
  EXPECT_NEAR(glm::distance(Vec3(origin), Vec3{10, 0, 0}), 2, 1e-4f);
  // Scale on the child's own y after the parent's: 2 x 3 metres tall.
  EXPECT_NEAR(glm::length(Vec3(m[1])), 6, 1e-4f);
  EXPECT_NEAR(glm::length(Vec3(m[0])), 2, 1e-4f);
}

TEST(DrawList, OnlyEnabledRenderersWithAMaterialOnActiveObjectsAreListed) {
  ScriptFixture f;
  GameObject& group = f.object("Group");
  Renderer& inGroup = f.add<Renderer>("InGroup", &group);
  Renderer& alone = f.add<Renderer>("Alone");
  Renderer& second = alone.gameObject().addComponent<Renderer>();  // two on one object: both drawn
  f.start();
  Gathered gathered(f.engine);
  const std::vector<DrawItem>& items = gathered(f.scene()).render.items;
  EXPECT_EQ(items.size(), 3u);
  EXPECT_NE(itemOf(items, second), nullptr);

  group.setActive(false);  // the parent switched off hides the child
  alone.setEnabled(false);
  gathered(f.scene());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].renderer, &second);

  group.setActive(true);
  alone.setEnabled(true);
  inGroup.material.reset();  // nothing to draw it with
  gathered(f.scene());
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(itemOf(items, inGroup), nullptr);
}

TEST(DrawList, TheLevelsTimeOfDayInTheGameplaySceneAndMiddayElsewhere) {
  ScriptFixture f;
  f.object("Anything");
  f.start();
  Gathered outside(f.engine);
  EXPECT_EQ(outside(f.scene()).render.timeOfDay, gfx::TimeOfDay::Midday);
  for (int level : {0, 4, 9}) {
    DirectorScene s(level);
    s.f.start();
    Gathered gathered(s.f.engine);
    EXPECT_EQ(gathered(s.f.scene()).render.timeOfDay, gfx::timeOfDayForLevel(level)) << level;
  }
  Level_Selection::LevelNO = 0;
}

// A child made under a parent whose matrix was listed already, in the same list: the parent's
// matrix is composed once and both come out placed.
TEST(DrawList, ARenderersParentAlsoDrawnIsPlacedOnceForBoth) {
  ScriptFixture f;
  Renderer& car = f.add<Renderer>("Car");
  car.transform().setLocalPosition({5, 0, 0});
  Renderer& wheel = f.add<Renderer>("Wheel", &car.gameObject());
  wheel.transform().setLocalPosition({0, 0, 2});
  f.start();
  Gathered gathered(f.engine);
  for (int frame = 0; frame < 2; ++frame) {  // and the same again the next frame, after the car moved
    const std::vector<DrawItem>& items = gathered(f.scene()).render.items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[1].world[3].x, car.transform().position().x, 1e-5f);
    EXPECT_NEAR(items[1].world[3].z, 2, 1e-5f);
    car.transform().setLocalPosition({-3, 0, 0});
  }
}

}  // namespace
}  // namespace cr::testing
