// Fuzz target: a scene file (with the files it includes, and other scenes it may load) loaded into an
// engine with the real physics, started, and run for a couple of seconds of game time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "shell/Level_Selection.h"

namespace {
constexpr int kFrames = 120;
constexpr double kFrameSeconds = 1.0 / 60.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const cr::fuzz::Files files = cr::fuzz::splitFiles(input);
  const auto folder = cr::fuzz::freshFolder("scene_run");
  cr::fuzz::writeFiles(folder, files);

  // The build: the input's main file as "Fuzz", then every top-level file it carries as a scene.
  std::vector<std::string> build{"Fuzz"};
  for (const auto& [name, text] : files.others) {
    const std::string_view n(name);
    if (n.size() > 5 && n.substr(n.size() - 5) == ".json") {
      std::string scene(n.substr(0, n.size() - 5));
      if (cr::isSceneName(scene) && scene != "Fuzz") build.push_back(scene);
    }
  }

  cr::Level_Selection::LevelNO = 0;  // game state a previous input may have left
  cr::EngineOptions options;
  options.echoLog = std::getenv("CITYRUN_FUZZ_VERBOSE") != nullptr;
  cr::Engine engine(options);
  engine.setPhysics(std::make_unique<cr::BulletPhysics>());
  engine.setBuildList(build);
  const std::string mainText = files.main;
  engine.setSceneSource([&, build](const std::string& name) -> std::optional<cr::SceneSource> {
    if (name == "Fuzz")
      return cr::SceneSource([&](cr::Scene& scene, std::string& error) {
        return cr::loadSceneText(scene, mainText, "Fuzz.json", folder, cr::allComponents(), error);
      });
    if (std::find(build.begin(), build.end(), name) == build.end()) return std::nullopt;
    return cr::SceneSource([&, name](cr::Scene& scene, std::string& error) {
      return cr::loadSceneFile(scene, folder, name, cr::allComponents(), error);
    });
  });
  if (engine.loadNow("Fuzz"))
    for (int n = 0; n < kFrames && !engine.deviceServices().quitRequested(); ++n) engine.frame(kFrameSeconds);
  for (const cr::LogLine& line : engine.log().lines())
    cr::fuzz::require(cr::fuzz::printableLine(line.text), "a log line holds a control character");
  return 0;
}
