// One frame of the window's front end without GL, over the shipped gameplay scene: the gather of the
// frame view, the interface's draw list, the HUD's draw list and the sound's voices, each reading the
// gathered view. The level is played by the headless autopilot until the player is on foot or at the
// wheel, as the row asks, so the frame is one of play.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <sstream>

#include "app/lib/autopilot.h"
#include "app/window/audio.h"
#include "app/window/frame_view.h"
#include "app/window/hud.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "bench/interface_context.h"
#include "engine/engine.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

/// The autopilot's hands, stopping the run in the first frame of play where the player controls
/// `wanted` (level 10's instruction panel may still be up: the autopilot drives under it).
class Reach : public autopilot::DirectActuator {
 public:
  Reach(Engine& engine, Controlled::Kind wanted)
      : DirectActuator(engine), engine_(engine), wanted_(wanted), gather_(engine) {}
  bool frame(double seconds, std::string& why) override {
    if (!DirectActuator::frame(seconds, why)) return false;
    Scene* scene = engine_.current();
    if (!scene) return true;
    gather_.gather(scene, view_);
    const bool panel = view_.panel != Panel::None && view_.panel != Panel::Instructions;
    if (view_.controlled.kind != wanted_ || panel) return true;
    reached = true;
    why = "reached";
    return false;
  }
  bool reached = false;

 private:
  Engine& engine_;
  Controlled::Kind wanted_;
  FrameGather gather_;
  FrameView view_;
};

// Arguments: the level (1 to 10), and 0 on foot or 1 at the wheel (levels 3 and 10 are played at the
// wheel only).
void BM_FrontEndFrame(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  const Controlled::Kind wanted = state.range(1) == 1 ? Controlled::Kind::Car : Controlled::Kind::Hero;
  Reach hands(f.engine, wanted);
  autopilot::Options options;
  options.level = static_cast<int>(state.range(0));
  options.capSeconds = 300;
  std::ostringstream out;
  autopilot::play(f.engine, options, out, &hands);
  if (!hands.reached || !f.engine.current()) {
    state.SkipWithError("the autopilot never reached that moment of the level");
    return;
  }
  f.frames(2);

  const bench::InterfaceContext imgui(true);
  UiLayer ui(f.engine.log(), &imgui.fonts);
  Hud hud(&imgui.fonts);
  VoiceCollector voices;
  FrameGather gather(f.engine);
  FrameView game;
  Scene& scene = f.scene();
  size_t heard = 0;
  for (auto _ : state) {
    gather.gather(&scene, game);
    CameraView view;
    if (game.controlled.body) view.position = game.controlled.body->transform().position() + Vec3(0, 3, -6);
    ImGui::NewFrame();
    ui.draw(game, 1280, 720);
    hud.draw(game, view, 1280, 720, ui.lastLayout().placement);
    ImGui::Render();
    heard = voices.collect(game, f.engine, Listener{view.position, view.rotation, true}, 1.0 / 60).size();
  }
  if (game.controlled.kind != wanted) state.SkipWithError("the player lost the controls before the frame");
  state.counters["controls"] = static_cast<double>(ui.lastLayout().controls.size());
  state.counters["hud"] = hud.last().drawn ? 1 : 0;
  state.counters["voices"] = static_cast<double>(heard);
}
BENCHMARK(BM_FrontEndFrame)
    ->ArgNames({"level", "wheel"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
