// Fuzz target: a scene file (with the files it includes) read through the component declarations, then
// the scene check on what was loaded. Nothing is started: this is what `cityrun --check` does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/lib/game_scripts.h"
#include "engine/engine.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const cr::fuzz::Files files = cr::fuzz::splitFiles(input);
  const auto folder = cr::fuzz::freshFolder("scene_load");
  cr::fuzz::writeFiles(folder, files);

  cr::EngineOptions options;
  options.echoLog = false;
  cr::Engine engine(options);
  cr::Scene& scene = engine.beginScene("Fuzz");
  std::string error;
  if (!cr::loadSceneText(scene, files.main, "Fuzz.json", folder, cr::allComponents(), error)) {
    cr::fuzz::require(!error.empty(), "a failed load must say why");
    if (std::getenv("CITYRUN_FUZZ_VERBOSE")) std::fprintf(stderr, "load: %s\n", error.c_str());
    return 0;
  }
  cr::fuzz::require(error.empty(), "a load that worked reported an error");
  for (const std::string& line : cr::checkScene(scene)) {
    cr::fuzz::require(!line.empty(), "an empty check line");
    if (std::getenv("CITYRUN_FUZZ_VERBOSE")) std::fprintf(stderr, "check: %s\n", line.c_str());
  }
  return 0;
}
