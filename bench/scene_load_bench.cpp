// Loading a scene from its file: 10,000 objects with transforms, components and references.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene_file.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

/// 100 roots of 99 children each. Rich: every child has a tag, a rotation and a collider, every third
/// an audio source and a renderer, every tenth a traffic system whose player reference points at
/// another object (about 210 bytes an object). Lean: name and position only (about 50 bytes).
std::string bigScene(int roots, int children, bool rich = true) {
  std::string s = R"({"materials": {"grey": {"mainColor": [0.5, 0.5, 0.5, 1]}}, "objects": [)";
  for (int r = 0; r < roots; ++r) {
    if (r) s += ",";
    s += R"({"name": "Block)" + std::to_string(r) + R"(", "position": [)" + std::to_string(r) +
         R"(, 0, 0], "children": [)";
    for (int c = 0; c < children; ++c) {
      if (c) s += ",";
      if (!rich) {
        s += R"({"name": "Item)" + std::to_string(c) + R"(", "position": [1, 2, 3]})";
        continue;
      }
      s += R"({"name": "Item)" + std::to_string(c) +
           R"(", "tag": "prop", "position": [1, 2, 3], "rotation": [0, 45, 0],
               "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": false})";
      if (c % 3 == 0)
        s +=
            R"(, {"type": "AudioSource", "clip": "hum", "volume": 0.5}, {"type": "Renderer", "material": "grey"})";
      if (c % 10 == 0)
        s += R"(, {"type": "TrafficSystem", "player": "Block)" + std::to_string((r + 1) % roots) + "/Item" +
             std::to_string(c + 1) + R"("})";
      s += "]}";
    }
    s += "]}";
  }
  return s + "]}";
}

void BM_LoadSceneFile(benchmark::State& state) {
  const std::string text = bigScene(100, 99, state.range(0) != 0);
  ComponentRegistry registry;
  registerEngineComponents(registry);
  testing::ScriptFixture f;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    Scene& scene = f.engine.beginScene("Big");  // tears the previous one down, untimed
    state.ResumeTiming();
    if (!loadSceneText(scene, text, "Big.json", "scenes", registry, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(scene.objectCount());
  }
  state.counters["objects"] = static_cast<double>(f.scene().objectCount());
  state.counters["file_KiB"] = static_cast<double>(text.size()) / 1024.0;
}
// Argument: 1 rich objects, 0 lean ones; 10,000 objects either way.
BENCHMARK(BM_LoadSceneFile)->ArgName("rich")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The JSON library's parse of the same text alone, for comparison: the floor under the loader.
void BM_ParseOnly(benchmark::State& state) {
  const std::string text = bigScene(100, 99);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cr
