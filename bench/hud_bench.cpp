// The HUD's draw list for one frame of play over the shipped gameplay scene: the map's roads, the
// objective's place and the way there, the speed and the objective line with its distance (ImGui only;
// no GL is needed to build the list). And the way's two costs apart: the lanes' graph, built once per
// gameplay scene, and one search over it, made when the goal changes or the player leaves the way.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/lib/game_scripts.h"
#include "app/window/frame_view.h"
#include "app/window/hud.h"
#include "app/window/road_route.h"
#include "bench/interface_context.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

// Argument: the level, 1 to 10 (3 starts at the wheel, 8 on foot).
void BM_HudDraw(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  Level_Selection::LevelNO = static_cast<int>(state.range(0)) - 1;
  if (!f.engine.loadNow("Gamplay")) state.SkipWithError("the gameplay scene did not load");
  f.advance(0.5);

  const bench::InterfaceContext imgui(false);
  Hud hud;
  CameraView view;  // looking along +z
  FrameGather gather(f.engine);
  FrameView game;
  gather.gather(&f.scene(), game);
  size_t vertices = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    hud.draw(game, view, 1280, 720);
    ImGui::Render();
    vertices = static_cast<size_t>(ImGui::GetDrawData()->TotalVtxCount);
  }
  if (!hud.last().drawn) state.SkipWithError("the HUD was not drawn");
  state.counters["roads"] = static_cast<double>(hud.last().roadSegments);
  state.counters["vertices"] = static_cast<double>(vertices);
  Level_Selection::LevelNO = 0;
}
BENCHMARK(BM_HudDraw)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

/// The shipped city's lanes, read once.
std::vector<LanePolyline> shippedLanes(benchmark::State& state) {
  testing::ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  if (!loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error))
    state.SkipWithError(error.c_str());
  return lanePolylines(scene.componentsOf<RoadLane>());
}

void BM_RoadGraphBuild(benchmark::State& state) {
  const std::vector<LanePolyline> lanes = shippedLanes(state);
  RoadGraph graph;
  for (auto _ : state) graph.build(lanes);
  state.counters["nodes"] = static_cast<double>(graph.nodeCount());
  state.counters["edges"] = static_cast<double>(graph.edgeCount());
}
BENCHMARK(BM_RoadGraphBuild)->Unit(benchmark::kMillisecond);

// From the level-1 car to the pub, and across the whole city.
void BM_RoadRoute(benchmark::State& state) {
  const std::vector<LanePolyline> lanes = shippedLanes(state);
  RoadGraph graph;
  graph.build(lanes);
  const GroundPoint from = state.range(0) ? GroundPoint{-480, -480} : GroundPoint{-2.5f, -10};
  const GroundPoint to = state.range(0) ? GroundPoint{480, 470} : GroundPoint{50, 50};
  size_t points = 0;
  for (auto _ : state) points = graph.route(from, to).size();
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_RoadRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
