// The shipped gameplay scene against the director's contract: it loads, the check finds nothing
// missing, and every level sets up without a missing reference.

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

// Pedestrians log their turns as error lines; what must not appear is a reference the scene left out.
TEST_P(ShippedSceneLevel, SetsUpAndRunsTenSecondsWithoutAMissingReference) {
  Level_Selection::LevelNO = GetParam();
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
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
