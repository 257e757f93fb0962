#pragma once
// The shipped game as the command line sets it up, for tests that play it: real physics, the scene
// folder's build list and its scenes with every component the game declares.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"

namespace cr::testing {

/// Gives `engine` real physics and the shipped scenes; a build list that cannot be read fails the test.
inline void useShippedScenes(Engine& engine) {
  engine.setPhysics(std::make_unique<BulletPhysics>());
  std::vector<std::string> names;
  std::string error;
  EXPECT_TRUE(readBuildList(CITYRUN_SCENE_DIR, names, error)) << error;
  engine.setBuildList(names);
  engine.setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));
}

}  // namespace cr::testing
