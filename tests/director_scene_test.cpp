// The shipped gameplay scene against the director's contract: it loads, the check finds nothing
// missing, and every level sets up without an error line.

#include <gtest/gtest.h>

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

TEST(ShippedGameplayScene, LoadsAndLeavesNothingOfTheDirectorsContractOut) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  EXPECT_EQ(checkScene(scene), std::vector<std::string>{});
  ASSERT_NE(scene.findComponent<Gamplay>(), nullptr);
}

class ShippedSceneLevel : public ::testing::TestWithParam<int> {
 protected:
  ~ShippedSceneLevel() override { Level_Selection::LevelNO = 0; }
};

TEST_P(ShippedSceneLevel, SetsUpAndRunsTenSecondsWithoutAnError) {
  Level_Selection::LevelNO = GetParam();
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  f.start();
  f.advance(10);
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
  ASSERT_TRUE(Gamplay::instance.alive());
  EXPECT_EQ(Gamplay::instance->Levelno->text, std::to_string(GetParam() + 1));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedSceneLevel, ::testing::Range(0, 10),
                         [](const auto& p) { return "L" + std::to_string(p.param); });

}  // namespace
}  // namespace cr::testing
