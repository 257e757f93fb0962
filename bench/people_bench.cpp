// The people of the shipped gameplay scene built from parts for one drawn frame: every active person's
// pose, build and parts, as the renderer asks for them (no GL is needed to build the parts).

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/lib/game_scripts.h"
#include "app/window/look/person_model.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "platform/render.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"

namespace cr {
namespace {

struct Drawn {
  const Renderer* renderer;
  glm::mat4 world;
};

void collect(GameObject& o, const glm::mat4& parent, std::vector<Drawn>& out) {
  if (!o.activeSelf()) return;
  const Transform& t = o.transform();
  const glm::mat4 world = glm::scale(
      parent * glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()),
      t.localScale());
  for (Renderer* r : o.getComponents<Renderer>())
    if (r->enabled() && look::PersonLooks::known(r->model)) out.push_back({r, world});
  for (Transform* c : t.children()) collect(c->gameObject(), world, out);
}

// Argument: the level, 1 to 10.
void BM_PeopleParts(benchmark::State& state) {
  testing::ScriptFixture f;
  std::string error;
  if (!testing::useShippedGame(f.engine, error)) state.SkipWithError(error.c_str());
  Level_Selection::LevelNO = static_cast<int>(state.range(0)) - 1;
  if (!f.engine.loadNow("Gamplay")) state.SkipWithError("the gameplay scene did not load");
  f.advance(0.5);

  std::vector<Drawn> people;
  for (GameObject* root : f.scene().roots()) collect(*root, glm::mat4(1.0f), people);
  look::PersonLooks looks;
  look::Parts parts;
  double time = 1;
  size_t total = 0;
  for (auto _ : state) {
    time += 1.0 / 60;
    total = 0;
    for (const Drawn& d : people) {
      parts.clear();
      looks.append(*d.renderer, d.world, {time, 1.0f / 60, 0}, parts);
      total += parts.size();
    }
    benchmark::DoNotOptimize(parts.data());
  }
  if (people.empty()) state.SkipWithError("no people in the level");
  state.counters["people"] = static_cast<double>(people.size());
  state.counters["parts"] = static_cast<double>(total);
  Level_Selection::LevelNO = 0;
}
BENCHMARK(BM_PeopleParts)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
