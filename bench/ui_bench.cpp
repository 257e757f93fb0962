// The interface's draw list for one frame: the main menu (skyline backdrop, profile portraits, icon
// buttons) and the pause panel over level 3 (sliders, icon buttons, the on-screen controls), drawn
// from the theme's font ladder (ImGui only; no GL is needed to build the list).

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/lib/game_scripts.h"
#include "app/window/frame_view.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "bench/interface_context.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

// Argument: 0 the main menu, 1 the pause panel over level 3.
void BM_UiDraw(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  const bool paused = state.range(0) == 1;
  Level_Selection::LevelNO = 2;
  if (!f.engine.loadNow(paused ? "Gamplay" : "MainMenu")) state.SkipWithError("the scene did not load");
  f.advance(0.5);
  if (paused && Gamplay::instance.get()) Gamplay::instance.get()->pause();

  const bench::InterfaceContext imgui(true);
  UiLayer ui(f.engine.log(), &imgui.fonts);
  FrameGather gather(f.engine);
  FrameView game;
  gather.gather(&f.scene(), game);
  size_t vertices = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    ui.draw(game, 1280, 720);
    ImGui::Render();
    vertices = static_cast<size_t>(ImGui::GetDrawData()->TotalVtxCount);
  }
  if (ui.lastLayout().controls.empty()) state.SkipWithError("no control was drawn");
  state.counters["controls"] = static_cast<double>(ui.lastLayout().controls.size());
  state.counters["vertices"] = static_cast<double>(vertices);
  Level_Selection::LevelNO = 0;
}
BENCHMARK(BM_UiDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
