// The HUD's draw list for one frame of play over the shipped gameplay scene: the map's roads, the
// objective's place, the speed and the objective line (ImGui only; no GL is needed to build the list).

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/lib/game_scripts.h"
#include "app/window/frame_view.h"
#include "app/window/hud.h"
#include "bench/interface_context.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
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

}  // namespace
}  // namespace cr
