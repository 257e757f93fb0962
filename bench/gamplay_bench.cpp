// The shipped gameplay scene: its load from the scene files, and one frame of each level with its
// scripts, traffic, pedestrians and the real physics.

#include <benchmark/benchmark.h>

#include "app/lib/game_scripts.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

void BM_GamplaySceneLoad(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    Scene& scene = f.engine.beginScene("Gamplay");  // the previous one is torn down untimed
    state.ResumeTiming();
    if (!loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error))
      state.SkipWithError(error.c_str());
  }
  state.counters["objects"] = static_cast<double>(f.scene().objectCount());
}
BENCHMARK(BM_GamplaySceneLoad)->Unit(benchmark::kMillisecond);

// Argument: the level, 1 to 10. Two seconds of play first, so the opening runs and traffic fills in.
void BM_GamplayFrame(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  Level_Selection::LevelNO = static_cast<int>(state.range(0)) - 1;
  if (!f.engine.loadNow("Gamplay")) state.SkipWithError("the gameplay scene did not load");
  f.advance(2);
  for (auto _ : state) f.engine.frame(testing::ScriptFixture::kFrame);
  Level_Selection::LevelNO = 0;
}
BENCHMARK(BM_GamplayFrame)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
