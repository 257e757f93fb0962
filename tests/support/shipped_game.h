#pragma once
// The shipped game as the command line sets it up: real physics, the scene folder's build list and its
// scenes with every component the game declares. For tests (shipped_scenes.h) and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"

namespace cr::testing {

/// Gives `engine` real physics and the shipped scenes; false, with `error` saying why, when the build
/// list cannot be read.
inline bool useShippedGame(Engine& engine, std::string& error) {
  engine.setPhysics(std::make_unique<BulletPhysics>());
  std::vector<std::string> names;
  const bool read = readBuildList(CITYRUN_SCENE_DIR, names, error);
  engine.setBuildList(names);
  engine.setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));
  return read;
}

}  // namespace cr::testing
