// Sound: one frame's gather and its voices collected from the shipped gameplay scene (main thread), and one
// device buffer of 1024 frames mixed and limited (audio thread: it must stay far below the buffer's 21 ms).

#include <benchmark/benchmark.h>

#include <vector>

#include "app/lib/game_scripts.h"
#include "app/window/audio.h"
#include "app/window/frame_view.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

// Argument: the level, 1 to 10 (3 starts at the wheel with traffic, 8 on foot).
void BM_CollectVoices(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  Level_Selection::LevelNO = static_cast<int>(state.range(0)) - 1;
  if (!f.engine.loadNow("Gamplay")) state.SkipWithError("the gameplay scene did not load");
  f.advance(2);  // traffic spreads out
  VoiceCollector collector;
  const Listener camera{f.scene().find("Car") ? f.scene().find("Car")->transform().position() : Vec3(0, 0, 0),
                        Quat(1, 0, 0, 0), true};
  FrameGather gather(f.engine);
  FrameView game;
  size_t voices = 0;
  for (auto _ : state) {  // the frame's gather as the window does it, then the voices from it
    gather.gather(&f.scene(), game);
    voices = collector.collect(game, f.engine, camera, 1.0 / 60).size();
  }
  state.counters["voices"] = static_cast<double>(voices);
  Level_Selection::LevelNO = 0;
}
BENCHMARK(BM_CollectVoices)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// Argument: voices playing; the mix is over the ceiling, so the limiter works all the while.
void BM_MixBuffer(benchmark::State& state) {
  ClipBank bank;
  Mixer mixer;
  std::vector<Voice> voices;
  const char* clips[] = {"level_theme", "city_effects", "traffic_engine", "police_siren",
                         "pedestrian_scream"};
  for (int i = 0; i < state.range(0); ++i) {
    Voice v;
    v.id = static_cast<uint64_t>(i) + 1;
    v.clip = bank.get(clips[i % 5]);
    v.gain = 0.5f;
    v.pan = static_cast<float>(i % 7) / 3.5f - 1;
    v.pitch = 0.8f + 0.03f * static_cast<float>(i % 11);
    voices.push_back(v);
  }
  mixer.update(voices);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    mixer.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["limiter gain"] = mixer.limiterGain();
}
BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
