// The character activation pass over many characters.

#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/fixture.h"
#include "triggers/CharacterActivation.h"

namespace cr {
namespace {

/// N characters scattered over a 1 km square around the player; about 7% are within 150 m.
struct Crowd {
  testing::ScriptFixture f;
  CharacterActivation* ca = nullptr;
  GameObject* player = nullptr;
  explicit Crowd(int64_t n) {
    player = &f.object("Player");
    ca = &f.add<CharacterActivation>("Activation");
    ca->player = &player->transform();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> place(-500, 500);
    for (int64_t i = 0; i < n; ++i) {
      GameObject& c = f.object("Character");
      c.transform().setPosition({place(rng), 0, place(rng)});
      ca->characters.push_back(Ref<GameObject>(&c));
    }
    f.start();
  }
};

// Steady state: the player stands still, so no flag changes.
void BM_CharacterActivationPass(benchmark::State& state) {
  Crowd crowd(state.range(0));
  crowd.ca->update();
  for (auto _ : state) crowd.ca->update();
  state.counters["per_character"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharacterActivationPass)->Arg(100000);

// The player jumps 300 m back and forth: every pass switches the characters near either spot.
void BM_CharacterActivationPassWithChanges(benchmark::State& state) {
  Crowd crowd(state.range(0));
  bool east = false;
  for (auto _ : state) {
    crowd.player->transform().setPosition({east ? 150.0f : -150.0f, 0, 0});
    east = !east;
    crowd.ca->update();
  }
  state.counters["per_character"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharacterActivationPassWithChanges)->Arg(100000);

}  // namespace
}  // namespace cr
