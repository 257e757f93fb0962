// Finding every component of one kind in the shipped gameplay scene: by a visit() with getComponent on
// every object (what the front end did), by a read of the scene's kept list (Scene::componentsOf), the
// lists read after each frame of play, and a refill after a change of the hierarchy order.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

// The gameplay scene of `level` (1 to 10) after two seconds of play, so traffic has filled in.
void playGameplay(testing::ScriptFixture& f, benchmark::State& state, int64_t level) {
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  Level_Selection::LevelNO = static_cast<int>(level) - 1;
  if (!f.engine.loadNow("Gamplay")) state.SkipWithError("the gameplay scene did not load");
  f.advance(2);
  Level_Selection::LevelNO = 0;
}

// Argument: the level.
template <class T>
void BM_FindAllByVisit(benchmark::State& state) {
  testing::ScriptFixture f;
  playGameplay(f, state, state.range(0));
  std::vector<T*> found;
  for (auto _ : state) {
    found.clear();
    f.scene().visit([&](GameObject& o) {
      if (T* c = o.getComponent<T>()) found.push_back(c);
    });
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
  state.counters["objects"] = static_cast<double>(f.scene().objectCount());
}
BENCHMARK_TEMPLATE(BM_FindAllByVisit, Renderer)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindAllByVisit, AudioSource)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

template <class T>
void BM_FindAllByList(benchmark::State& state) {
  testing::ScriptFixture f;
  playGameplay(f, state, state.range(0));
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<T*>& list = f.scene().template componentsOf<T>();
    benchmark::DoNotOptimize(list.data());
    found = list.size();
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_TEMPLATE(BM_FindAllByList, Renderer)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindAllByList, AudioSource)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// A frame of play, then the lists the front end reads each frame: the refills counter tells how often
// the frame's changes (traffic coming and going) cost a refill. Compare with BM_GamplayFrame.
void BM_FrameThenListReads(benchmark::State& state) {
  testing::ScriptFixture f;
  playGameplay(f, state, state.range(0));
  Scene& scene = f.scene();
  const uint64_t refills = scene.componentListRefills();
  for (auto _ : state) {
    f.engine.frame(testing::ScriptFixture::kFrame);
    benchmark::DoNotOptimize(scene.componentsOf<Renderer>().data());
    benchmark::DoNotOptimize(scene.componentsOf<AudioSource>().data());
  }
  state.counters["refills/frame"] =
      static_cast<double>(scene.componentListRefills() - refills) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameThenListReads)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// The worst change for the lists: an object re-parented, after which every list is gathered again.
void BM_RendererListAfterReparent(benchmark::State& state) {
  testing::ScriptFixture f;
  playGameplay(f, state, state.range(0));
  Scene& scene = f.scene();
  GameObject& moved = scene.createObject("moved");
  GameObject& holder = scene.createObject("holder");
  bool under = false;
  for (auto _ : state) {
    under = !under;
    moved.transform().setParent(under ? &holder.transform() : nullptr);
    benchmark::DoNotOptimize(scene.componentsOf<Renderer>().data());
  }
}
BENCHMARK(BM_RendererListAfterReparent)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
